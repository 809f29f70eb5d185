// Large libraries (--walk): strands are built over the L_c windows that are
// still free in the set, kept as one bit per window (4^L_c bits) instead of
// criton vectors, so the cost per strand does not grow with the library.
// Windows are edges of the de Bruijn graph on (L_c-1)-mers and a strand is
// a walk of L_s - L_c + 1 of them; taking a window takes its reverse
// complement too.
//
// Two generators share the bitmap. When no strand test can fail on more
// than one window (no GC window, GC ends, self-complementarity, hairpin,
// sliding, neighbours, energy windows, or forbidden entries longer than
// L_c) and there are
// at least 64 times as many windows as a strand holds, the trail cover
// walks Euler-like trails through the free window classes and cuts them
// into strands: as it walks forward when SeqMax strands take at most half
// of the classes; else it walks every class into trails with Hierholzer's
// steps back, no more trails than the unbalanced nodes force, swaps trail
// tails until nearly every trail is a whole number of strands long, and
// only then cuts them. Otherwise
// the strand walk grows each strand base by base with the engine's
// incremental checks, bounded backtracking, and a preference for windows
// whose end has the fewest free continuations (then, under a GC window,
// for windows of extreme G/C share); a strand that cannot follow the last
// one starts, where it can, at a node with more free windows out than in.
// For a whole library the windows no strand may hold (a short forbidden
// entry inside, or a strand test failed on their own when few fail) are
// barred from the start.
// Once the strand walk of a whole library (L_c up to 12, no neighbours,
// few windows failing on their own) has ended short of SeqMax, a repair
// adds strands through the windows it left free, taking out a strand
// where two fit in its place, and the set file is replaced by the
// repaired set.
//
// The walk is a family of rooms over one shared lower piece: modWalkShared
// (the bitmap, the set's state and the window tests), modWalkCover (the
// trail cover and its tuning), modWalkStrand (the strand walk) and
// modWalkRepair (the repair); this module is the set driver above them and
// the only one of them the rest of the program includes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Gives the walk state its program-start values and frees the bitmap.
void ResetWalk();

// Ends the process with status 4 and a message on standard error when the
// walk of the validated settings cannot fit into the memory available.
void CheckWalkMemory();

// With --improve, ends the process with status 2 and a message on standard
// error before any work when the walk's set may hold more strands than the
// improvement takes: SeqMax, or for the trail cover, which takes each
// window class once, the strands the classes hold where that is fewer.
void CheckWalkImproveLimit();

// Prints, in place of the criton library's lines, what the walk uses.
void WalkAnnounce();

// Makes set uiSet: clears the bitmap, bars the windows of vsForb0, walks
// strands until SeqMax, no start left, or the bound on failed starts (then
// "No guarantee for completeness of the set!"); writes the strands in
// blocks (set file, exports; the trail cover of a whole library once its
// trails are tuned, or at a signal the strands walked so far), repairs a whole library of the strand walk
// (replacing the set's records when it grew) and, without --improve,
// writes the summary to the console and the set file (with it the run
// driver calls WalkSummarise once the improvement has run).
void WalkSet(uint32_t uiSet);

// Strands the walk made in the current set.
uint32_t WalkSetCount();

// With --improve, the strands of the current set in the order made, when
// there are at most uiImproveMostStrands of them (else empty).
const std::vector<std::string>& WalkKeptStrands();

// The summary of set uiSet with uiStrands strands: the count and window
// lines on the console, the count line in the set file.
void WalkSummarise(uint32_t uiSet, uint32_t uiStrands);
