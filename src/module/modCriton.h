// Criton library: enumerates every text of the criton length (and of the
// end length), drops those that break a strand constraint on their own,
// and sorts the rest into the first, basis and last master vectors.
// Critons are held in their compact code form: the enumeration number k,
// whose base-4 digits below the leading 1 are the letters (first letter in
// the lowest digit); CritonText turns a code back into its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The criton order and uiCritonMax, which every user of criton codes needs.
#include "modCoding.h"

// A master criton vector as a bit per criton of one length L: bit d stands
// for the criton of code 4^L + d. The masters are the enumeration order
// filtered by the criton tests, and that order is ascending code order, so
// the set bits, read upwards, are the vector element by element: one bit
// per criton instead of a four-byte code.
struct CritonSet {
    uint32_t uiLength = 0;         // letters of its critons; 0 while it has no storage
    std::vector<uint64_t> vuiBits; // 4^uiLength bits (at least one word)
    size_t uiSize = 0;             // critons it holds
};

// Longest criton for which the probe lists the passing candidates of a
// position at once (the position map of a vector holds 4^L entries); the
// memory estimate counts those maps up to this length.
constexpr uint32_t uiProbeListMaxLength = 10;

extern CritonSet csFirstCr0; // critons that may open a strand (GC ends only)
extern CritonSet csBasisCr0; // every criton of length L_c that passed
extern CritonSet csLastCr0;  // end critons of length uiShortEndNumber

extern uint32_t uiLastInOrderLength; // end length from which the search's last vector stays a bit set (11; tests lower)

// Empties the three master vectors and restores the thread count, the
// cgroup paths and the last-vector length.
void ResetCriton();

// Empties a criton set and frees its storage.
void CritonSetClear(CritonSet& cs);

// Removes the criton uiCode when the set holds it.
void CritonSetRemove(CritonSet& cs, uint32_t uiCode);

// True when the set holds the criton uiCode.
bool CritonSetHolds(const CritonSet& cs, uint32_t uiCode);

// Code of the first criton of the set at or after digits uiFrom (code
// 4^L + uiFrom), 0 when there is none.
uint32_t CritonSetNext(const CritonSet& cs, size_t uiFrom);

// Appends the critons of the set to vuiCodes in master order.
void CritonSetAppendTo(const CritonSet& cs, std::vector<uint32_t>& vuiCodes);

// Sets li_min/li_max to 4^n and 2*4^n - 1 for n in 1..uiCritonMax; otherwise no change.
void SwitchFour(uint32_t n);

// Number of letters of a criton code.
uint32_t CritonLength(uint32_t uiCode);

// Appends the letters of a criton code to sText.
void AppendCriton(std::string& sText, uint32_t uiCode);

// Code of a text of A, T, G, C of at most uiCritonMax letters; any other
// byte counts as A.
uint32_t CritonCode(std::string_view sText);

// Runs both enumeration passes: length L_c, then the end length.
void BasisSeq();

// Estimated peak memory of the criton library, its working copies and the
// search's tables that grow with 4^L_c, in bytes: the master bit sets, the
// working first and basis vectors at full size, the working last vector as
// a bit set when its length reads it in master order (a restart that
// shuffles it checks its memory then) and as a vector otherwise (and under
// --balanced-ends), the probe's
// position maps and the forbidden-window bitset, and the program itself.
uint64_t LibraryMemoryNeed();

// Memory this process may still use: the least of the memory the system
// reports available, the address-space limit and CgroupMemoryLeft.
uint64_t MemoryAvailable();

// Ends the process with status 4 and a message on standard error when the
// criton library of the validated settings cannot fit into the memory that
// this process may use; called before anything is allocated for it.
void CheckLibraryMemory();
