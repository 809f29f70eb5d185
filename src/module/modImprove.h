// Set improvement (--improve): once the greedy search has finished a set,
// a local search takes one to three strands out, lists every valid strand
// that fits into the windows then free, and puts back the best packing of
// those, keeping a move only when the set does not shrink. The improved
// set replaces the set file (and the exports) atomically before the set's
// closing records, so an interrupted run leaves one whole set; a signal
// during the moves keeps the best set found so far, finishes the set with
// it and ends the run after it.
//
// This module coordinates the search and writes its outcome; the work is
// done by modImproveRules (the strand rules, safe on threads), modImproveDeadlines
// (the neighbour pieces each position must avoid), modImprovePacking (window
// classes and the best packing) and modImproveMoves (the moves on --jobs threads).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Gives the improvement state its program-start values.
void ResetImprove();

// Records the neighbour state at the start of a set; the run driver calls it
// before the first strand when --improve is given.
void ImproveSetBegin();

// The largest set the improvement takes: its owner tables, the copies of
// the set in the final checks and a move's marks grow with the set.
inline constexpr uint32_t uiImproveMostStrands = 100000;

// Improves the finished set uiSet, made of the uiStartCount strands vsStart (the
// search's, ImproveGreedyStrands, or the walk's), rewrites its set file and
// exports when it grew, prints and logs the outcome, sets uiSeqCount to the
// final size and returns it. A signal stops the moves: the best set so far
// is written all the same and the stop recorded (RecordImprovementStopped),
// the signal left noted for the end of the set. Ends the process with
// status 3 when a file cannot be rewritten.
uint32_t ImproveSet(uint32_t uiSet, const std::vector<std::string>& vsStart, uint32_t uiStartCount);

// The strands of the current set as SuccessDel recorded them in vsForb.
std::vector<std::string> ImproveGreedyStrands();
