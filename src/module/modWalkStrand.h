// The strand walk of the walk: where strand tests apply beyond single
// windows, each strand is grown base by base over the free windows of the
// bitmap (modWalkShared) with the engine's incremental checks, bounded
// backtracking, and a preference for windows whose end has the fewest
// free continuations (then, under a GC window, for windows of extreme G/C
// share).
#pragma once

#include <cstddef>
#include <cstdint>

// Candidate tests the strand walk may spend without accepting a strand
// before it ends the set as not proven complete.
inline constexpr uint64_t uiWalkPatience = uint64_t(1) << 22;

// Nodes the strand walk keeps as starts at most (16 MiB); beyond it the
// starts are found by the cursor alone.
inline constexpr size_t uiSurplusRoom = size_t(1) << 22;

// Gives the strand walk's buffers their program-start values.
void ResetWalkStrand();

// Strand after strand: first from the end of the previous strand (its last
// L_c - 1 letters), so that consecutive strands follow one trail through
// the free windows; else, as the trail cover jumps, from a node with more
// free windows out than in, where a trail has to begin (a strand leaves
// such a node at the reverse complement of its first node); else from the
// next free window after a drawn cursor. Starting where no free window
// leads in leaves no stranded piece before the strand. The set ends at
// SeqMax, when a whole round of the cursor since the last strand found no
// start, or at the patience bound: then it returns true.
bool StrandWalk(uint32_t uiSet);
