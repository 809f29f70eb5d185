// Progress: a one-line status on standard error while the program works
// for more than about a second without console output (the criton
// enumeration, a long search). Only when standard error is a terminal and
// --no-progress is not given; the line is erased before the next console
// line, so that the console text stays exactly as without it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Status line off, nothing shown, clocks cleared.
void ResetProgress();

// Switches the status line on when standard error is a terminal and the
// option does not forbid it.
void ProgressInit();

// Console output is about to follow (or just came): erases a shown status
// line and starts a new quiet stretch.
void ProgressQuiet();

// During pass uiPass (1 or 2) of the enumeration: uiDone of uiTotal
// critons of uiLen letters.
void ProgressEnumeration(uint32_t uiPass, uint32_t uiLen, uint64_t uiDone, uint64_t uiTotal);

// The search of set uiSet begins: the line's set and its elapsed time.
void ProgressSetStart(uint32_t uiSet);

// The search's figures that the status line shows, as strand assembly
// hands them over: strands of the set, the attempt at the strand and the
// attempts made at most, dead ends since the last restart and their budget.
struct SearchFigures {
    uint32_t uiStrands = 0;  // strands accepted in the set so far
    uint32_t uiAttempt = 0;  // number of the current attempt at the strand
    uint32_t uiAttempts = 0; // attempts made at most
    uint32_t uiDeadEnds = 0; // dead ends since the last restart
    uint32_t uiBudget = 0;   // dead ends allowed before the next restart
};

// During the search for a strand of set uiSet, with the search's figures.
void ProgressSearch(uint32_t uiSet, const SearchFigures& figures);

// Before a shuffle of the search's vectors: the figures that the status
// line shows while the shuffle runs (the search stands still meanwhile).
void ProgressShuffleFigures(const SearchFigures& figures);

// During the window walk of set uiSet: the generator (pcPhase, "trail
// cover" and so on), strands made, windows in use of all; with uiWalked
// not 0, also the walked windows traced back into strands (uiTraced).
void ProgressWalk(uint32_t uiSet, const char* pcPhase, uint64_t uiStrands, uint64_t uiInUse, uint64_t uiWindows,
                  uint64_t uiTraced = 0, uint64_t uiWalked = 0);

// Between two rounds of the improvement of set uiSet (main thread only):
// its size now and at the start, the moves tried, the seconds left.
void ProgressImprove(uint32_t uiSet, uint64_t uiSize, uint64_t uiStartSize, uint64_t uiMoves, double dLeft);

// While reads are demultiplexed: the reads read so far, the assigned ones
// among them, and the compressed bytes read of the first file.
void ProgressDemux(uint64_t uiReads, uint64_t uiAssigned, uint64_t uiBytes);

// The closing summary on standard error, when the status line is on: the
// result directory sDir, one line per set (vsSets), the wall time since
// ProgressInit.
void ProgressSummary(const std::string& sDir, const std::vector<std::string>& vsSets);
