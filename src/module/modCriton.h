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

extern std::vector<uint32_t> vsFirstCr0; // critons that may open a strand (GC ends only)
extern std::vector<uint32_t> vsBasisCr0; // every criton of length L_c that passed
extern std::vector<uint32_t> vsLastCr0;  // end critons of length uiShortEndNumber
extern std::string sCgroupRoot;          // where the cgroup hierarchies are mounted; tests point it elsewhere
extern std::string sProcCgroup;          // file listing this process's cgroups (/proc/self/cgroup)

// Empties the three master vectors and restores the cgroup paths.
void ResetCriton();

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

// Enumerates first..last as critons, classifies each with crit_check, then
// prints the sizes of the vectors that pass fills.
void four(long liFirst, long liLast, bool bLastPass);

// Appends the criton to the master vectors it qualifies for, or to none.
void crit_check(const std::string& sCriton, bool bLastPass);

// Runs both enumeration passes: length L_c, then the end length.
void BasisSeq();

// Estimated peak memory of the criton library and its working copies, in bytes.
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
