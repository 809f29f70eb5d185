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

// During the search for a strand of set uiSet (the shuffles included);
// reads the engine's counters.
void ProgressSearch(uint32_t uiSet);

// During the window walk of set uiSet: the generator (pcPhase, "trail
// cover" and so on), strands made, windows in use of all; with uiWalked
// not 0, also the walked windows traced back into strands (uiTraced).
void ProgressWalk(uint32_t uiSet, const char* pcPhase, uint64_t uiStrands, uint64_t uiInUse, uint64_t uiWindows,
                  uint64_t uiTraced = 0, uint64_t uiWalked = 0);

// Between two rounds of the improvement of set uiSet (main thread only):
// its size now and at the start, the moves tried, the seconds left.
void ProgressImprove(uint32_t uiSet, uint64_t uiSize, uint64_t uiStartSize, uint64_t uiMoves, double dLeft);

// The closing summary on standard error, when the status line is on: the
// result directory sDir, one line per set (vsSets), the wall time since
// ProgressInit.
void ProgressSummary(const std::string& sDir, const std::vector<std::string>& vsSets);
