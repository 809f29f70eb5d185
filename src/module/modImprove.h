// Set improvement (--improve): once the greedy search has finished a set,
// a local search takes one to three strands out, lists every valid strand
// that fits into the windows then free, and puts back the best packing of
// those, keeping a move only when the set does not shrink. The improved
// set replaces the set file (and the exports) atomically before the set's
// closing records, so an interrupted run leaves one whole set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern uint32_t uiImproveBefore;      // strands of the last improved set before the search
extern uint32_t uiImproveAfter;       // strands of it after the search
extern uint64_t uiImproveMoves;       // moves tried by the last search
extern double dImproveToFinal;        // seconds the last search took to reach its final size
extern std::string sImproveStop;      // why the last search stopped, as the console shows it

// Gives the improvement state its program-start values.
void ResetImprove();

// Records the neighbour state at the start of a set; SeqGener calls it
// before the first strand when --improve is given.
void ImproveSetBegin();

// Improves the finished set uiSet in the engine's state (the strands are
// read back from vsForb), rewrites its set file and exports when it grew,
// prints and logs the outcome, and sets uiSeqCount to the final size.
// Ends the process with status 3 when a file cannot be rewritten.
void ImproveSet(uint32_t uiSet);

// The strands of the current set as SuccessDel recorded them in vsForb.
std::vector<std::string> ImproveGreedyStrands();

