// The trail cover of the walk: where no strand test can fail on more than
// one window (WalkTrailCoverApplies), strands are cut from trails through
// the free window classes of the bitmap (modWalkShared) instead of grown
// and tested one by one. Below half of the class bound the trail is cut as
// it is walked forward; else the cover walks every class into trails with
// Hierholzer's steps back, tunes their lengths by swapping tails, and only
// then cuts them.
#pragma once

#include <cstdint>

// Room for the places and trails of the trail tuning, which the memory
// check of the walk counts.
inline constexpr uint64_t uiTuneRoom = uint64_t(96) << 20;

// The forward walk alone, cut into strands as it goes: every L_s - L_c + 1
// windows walked make a strand, which ends where the next begins; where it
// gets stuck, the piece begun is lost (counted in uiWalkWasted) and a new
// walk starts at the cursor. Ends at SeqMax or when no window is free.
void TrailStream(uint32_t uiSet);

// Walks the cover, tunes its trails and cuts them into strands of set
// uiSet until SeqMax; the rests of the trails are counted in uiWalkWasted.
void TrailCover(uint32_t uiSet);
