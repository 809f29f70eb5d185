// Strand assembly: builds one strand by depth-first search over the
// criton vectors, with dead ends, a work budget, restarts and an attempt
// limit, and pairs it with the next neighbouring sequence when in use.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "modChecks.h"
#include "modProgress.h"

extern std::vector<std::string> vsForbTemp;            // pieces of used neighbours' reverse complements; never cleared
extern SubstringIndex idxForbTemp;                     // index of vsForbTemp for the probe test
extern std::set<std::string, std::less<>> setForbTemp; // dead ends of the strand being built
extern uint32_t uiStartsequences;                      // index of the next neighbouring sequence; kept across sets
extern uint32_t uiCount;                               // dead ends since the last restart; kept across strands and sets
extern uint32_t uiAttempt;                             // number of the current attempt at this strand
extern bool bReady;                                    // the current set is finished

// Gives the assembly state its program-start values.
void ResetBaseComb();

// Sets uiDeadEndLimit to half the memory this process may still use beside
// the criton library (MemoryAvailable less LibraryMemoryNeed).
void BoundDeadEnds();

// The search's figures for the status line as they stand now: strands of
// the set (uiSeqCount), uiAttempt of at most MaxAttempt - 1 (at least one),
// uiCount dead ends of the budget (basis vector size times TerminationFactor).
SearchFigures SearchFiguresNow();

// Assembles one strand for set uiSet and hands it, and its reverse
// complement, to strand acceptance (SuccessDelStrandAndComplement);
// sets bReady when no strand can be started or the attempts are used up.
// Returns bReady. Ends the process with status 4 and a message on standard
// error when the dead ends of the strand outgrow uiDeadEndLimit.
bool BaseComb(uint32_t uiSet);

// Appends every L_ni piece of the reverse complement of sNeighbour
// (NeighbourPieces: codes expanded) to vsForbTemp, unless an element of at
// most L_c letters occurs in it or an equal element is held already.
void CutToForbTemp(std::string sNeighbour);
