// The lower piece of the walk (--walk) that its rooms share: the bitmap of
// the L_c windows taken in the set, the state of the set being made, and
// the window tests and counts that the trail cover (modWalkCover), the
// strand walk (modWalkStrand), the repair (modWalkRepair) and the set
// driver (modWalk) all use. Only the rooms of the walk and their tests
// include it; the rest of the program calls modWalk.h.
//
// Nothing here runs on more than one thread: the walk is single-threaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modCoding.h"
#include "modConfig.h"
#include "modRandom.h"

// ---- The bitmap and the set being made (the driver starts each set) ----
extern std::vector<uint64_t> vuiWalkUsed; // one bit per window code: taken by a strand of the set, or barred
extern uint64_t uiWalkInUse;              // bits set in vuiWalkUsed
extern uint64_t uiWalkWasted;             // window classes the trail cover walked into no strand (set so far)
extern uint32_t uiWalkSeqCount;           // strands accepted in the current set
extern bool bShortEntries;                // vsForb0 holds an entry shorter than L_c
extern bool bWalkGCFirst;                 // the strand walk prefers windows of extreme G/C share
extern bool bWalkRepair;                  // the strand walk's set is repaired once the walk is stuck

// With the repair, the letters of the strands of the current set, L_s
// each, and the windows barred from the start (one bit per window code),
// which stay barred when a strand that holds their reverse complement is
// taken out.
extern std::string sWalkLetters;            // L_s letters per strand accepted, in the order made
extern std::vector<uint64_t> vuiWalkBarred; // copy of vuiWalkUsed once the windows are barred

// With --improve, the strands of the current set for the improvement, as
// long as there are no more than it takes (uiImproveMostStrands).
extern std::vector<std::string> vsWalkKept; // strands in the order made, or empty

// Gives the shared state its program-start values and frees the bitmap.
void ResetWalkShared();

// True when window uiCode is taken or barred in vuiWalkUsed.
inline bool IsUsed(uint32_t uiCode)
{
    return (vuiWalkUsed[uiCode >> 6] >> (uiCode & 63)) & 1;
}

// Sets the bit of window uiCode, counting it in uiWalkInUse once.
inline void TakeWindow(uint32_t uiCode)
{
    uint64_t& uiWord = vuiWalkUsed[uiCode >> 6];
    const uint64_t uiBit = uint64_t(1) << (uiCode & 63);
    if (uiWord & uiBit) return;
    uiWord |= uiBit;
    ++uiWalkInUse;
}

// A window taken into a strand takes its reverse complement with it.
inline void TakeClass(uint32_t uiCode)
{
    TakeWindow(uiCode);
    TakeWindow(WindowRevComp(uiCode, uiCriton));
}

// A draw of the seeded generator of the search (modRandom).
inline uint32_t WalkDraw()
{
    return uint32_t(pfnDraw == &DrawFast ? DrawFastInline() : pfnDraw());
}

// Windows of L_c letters: 4^L_c.
inline uint64_t WindowCount()
{
    return uint64_t(1) << (2 * uiCriton);
}

// True for the window digits of G and C.
inline bool IsGCDigit(uint32_t x)
{
    return x == 1 || x == 2;
}

// Next window at or after the cursor (wrapping) whose bit is clear; the
// number of windows passed over is added to uiScanned. False when a whole
// round found none.
bool NextFreeWindow(uint64_t& uiCursor, uint64_t& uiScanned, uint32_t& uiWindow);

// Counts the strand and hands it to the set's records, which write it in
// blocks; keeps it for --improve (vsWalkKept) and the repair (sWalkLetters).
void AcceptWalkStrand(const std::string& sStrand, const std::string& sNeighbour, uint32_t uiSet);

// Window classes of the set: a window with its reverse complement.
uint64_t ClassCount();

// True when SeqMax strands take at most half of the window classes: then
// the trail is cut into strands as it is walked forward, so that the time
// grows with the strands made, not with the windows there are; the strands
// lost where it gets stuck do not matter below half of the bound.
bool TrailStreams();

// Windows of a strand: L_s - L_c + 1.
uint32_t StrandWindows();

// Tests the probe sStrand, whose first uiOld letters passed before, with
// the engine's incremental checks: GC window, sliding, self-complementarity
// and hairpin, the neighbours' pieces and the forbidden list.
bool WalkProbePasses(const std::string& sStrand, size_t uiOld);

// How near the GC window's middle the G/C share of a window lies: L_c for
// a window of the middle's share, down to 0 for one all G/C or all A/T
// when the middle is half. The lower comes first.
uint32_t GCNearness(uint32_t uiWindow);

// True when the settings let the trail cover make the sets: no strand test
// applies beyond windows of L_c letters (no energy window either), and 4^L_c
// is at least 64 times L_s - L_c + 1 (reads the settings, the options and
// vsForb0).
bool WalkTrailCoverApplies();
