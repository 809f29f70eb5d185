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

extern CritonSet csFirstCr0;     // critons that may open a strand (GC ends only)
extern CritonSet csBasisCr0;     // every criton of length L_c that passed
extern CritonSet csLastCr0;      // end critons of length uiShortEndNumber
extern uint32_t uiCritonThreads; // threads of the enumeration; 0: every core of the CPU affinity
extern std::string sCgroupRoot;  // where the cgroup hierarchies are mounted; tests point it elsewhere
extern std::string sProcCgroup;  // file listing this process's cgroups (/proc/self/cgroup)

extern uint32_t uiLastInOrderLength; // end length from which the search's last vector stays a bit set (11; tests lower)

// Empties the three master vectors and restores the thread count, the
// cgroup paths and the last-vector length.
void ResetCriton();

// Empties a criton set and frees its storage.
void CritonSetClear(CritonSet& cs);

// Adds the criton uiCode; an empty set takes the criton's length and gets
// its storage. A criton of another length than the set's is not added.
void CritonSetAdd(CritonSet& cs, uint32_t uiCode);

// Removes the criton uiCode when the set holds it.
void CritonSetRemove(CritonSet& cs, uint32_t uiCode);

// True when the set holds the criton uiCode.
bool CritonSetHolds(const CritonSet& cs, uint32_t uiCode);

// Code of the first criton of the set at or after digits uiFrom (code
// 4^L + uiFrom), 0 when there is none.
uint32_t CritonSetNext(const CritonSet& cs, size_t uiFrom);

// The critons of the set in master order (ascending codes).
std::vector<uint32_t> CritonSetCodes(const CritonSet& cs);

// Appends the critons of the set to vuiCodes in master order.
void CritonSetAppendTo(const CritonSet& cs, std::vector<uint32_t>& vuiCodes);

// Cores this process may run on (its CPU affinity), at least 1.
uint32_t UsableCores();

// Sets li_min/li_max to 4^n and 2*4^n - 1 for n in 1..uiCritonMax; otherwise no change.
void SwitchFour(uint32_t n);

// Letter of a base-4 digit in the criton order (acCritonLetter), anything
// else a space.
char int2base(int iDigit);

// Number of letters of a criton code.
uint32_t CritonLength(uint32_t uiCode);

// Text of a criton code.
std::string CritonText(uint32_t uiCode);

// Appends the letters of a criton code to sText.
void AppendCriton(std::string& sText, uint32_t uiCode);

// Code of a text of A, T, G, C of at most uiCritonMax letters; any other
// byte counts as A.
uint32_t CritonCode(std::string_view sText);

// Enumerates first..last (a range of one length, as SwitchFour sets it) as
// critons, classifies each as crit_check does, then prints the sizes of the
// vectors that pass fills. The range is split into blocks of whole words
// that uiCritonThreads threads test side by side; each block's bits depend
// on its critons alone, so the masters are the same for any thread count.
// The threads read the settings, vsForb0 through idxForb0 (synced before
// they start) and nothing else; a signal stops them between blocks and is
// acted on once all have ended.
void four(long liFirst, long liLast, bool bLastPass);

// True when the criton fails the forbidden or the structure test: the
// answer of IndexFindIn on idxForb0 (entries up to L_c letters) and of
// SelfCompAndStem, computed without their caches, so that threads may call
// it side by side once idxForb0 is synced.
bool CritonRejectedAlone(std::string_view sCriton);

// Appends the criton to the master vectors it qualifies for, or to none.
void crit_check(const std::string& sCriton, bool bLastPass);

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

// Memory the cgroups of this process still allow: over v2 (memory.max
// less memory.current) and v1 (memory.limit_in_bytes less
// memory.usage_in_bytes), the least room at the cgroup or an ancestor,
// reclaimable page cache counted as free. UINT64_MAX when nothing limits.
uint64_t CgroupMemoryLeft();

// Memory this process may still use: the least of the memory the system
// reports available, the address-space limit and CgroupMemoryLeft.
uint64_t MemoryAvailable();

// Ends the process with status 4 and a message on standard error when the
// criton library of the validated settings cannot fit into the memory that
// this process may use; called before anything is allocated for it.
void CheckLibraryMemory();
