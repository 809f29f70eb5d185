// Generation engine, set level: restores the working vectors from their
// masters, asks strand assembly for strand after strand, and accepts each
// finished strand (count, print, write, prune its windows).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modChecks.h"
#include "modCriton.h"

extern std::vector<uint32_t> vsFirstCr; // working first-criton vector of the set (criton codes)
extern std::vector<uint32_t> vsBasisCr; // working basis vector of the set (criton codes)
extern std::vector<uint32_t> vsLastCr;  // working last-criton vector of the set (criton codes), unless bLastInOrder
extern bool bLastInOrder;               // the working last vector is csLastCr, read upwards, not vsLastCr
extern std::vector<std::string> vsForb; // working forbidden list; grows with accepted strands
extern SubstringIndex idxForb;          // index of vsForb for the probe test
extern uint32_t uiSeqCount;             // strands accepted in the current set

// Empties the working vectors and their index and sets uiSeqCount to 0.
void ResetGener();

// Critons in the working last vector, in either form.
size_t LastCrSize();

// Element i of the working last vector, in either form. Read upwards (i
// from 0, one by one) a bit set costs a step to the next bit.
uint32_t LastCrAt(size_t i);

// Makes the working last vector a plain vector (vsLastCr) in the same
// order, before it is shuffled. Ends the process with status 4 and a
// message on standard error when the memory for it is not available.
void LastCrToVector();

// The search of set uiSet: restores and shuffles the working vectors and
// calls BaseComb until SeqMax strands, an empty basis vector or bReady.
void SearchSet(uint32_t uiSet);

// The end of set uiSet: its size (uiSeqCount) on the console and as the
// count line of its set file.
void SummariseSet(uint32_t uiSet);

// Generates set uiSet: SearchSet, then SummariseSet. (The run driver calls
// the two itself when the improvement runs between them.)
void SeqGener(uint32_t uiSet);

// The same as SuccessDel(sStrand, true, true, sNeighbor, uiSet) followed by
// SuccessDel(Comp(sStrand), true, false, sStrand, uiSet), with the windows
// of both pruned in one pass per criton vector.
void SuccessDelStrandAndComplement(const std::string& sStrand, const std::string& sNeighbor, uint32_t uiSet);
