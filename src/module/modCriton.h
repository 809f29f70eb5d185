// Criton library: enumerates every text of the criton length (and of the
// end length), drops those that break a strand constraint on their own,
// and sorts the rest into the first, basis and last master vectors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern std::vector<std::string> vsFirstCr0; // critons that may open a strand (GC ends only)
extern std::vector<std::string> vsBasisCr0; // every criton of length L_c that passed
extern std::vector<std::string> vsLastCr0;  // end critons of length uiShortEndNumber

// Empties the three master vectors.
void ResetCriton();

// Sets li_min/li_max to 4^n and 2*4^n - 1 for n in 1..14; otherwise no change.
void SwitchFour(uint32_t n);

// Letter of a base-4 digit: 0 A, 1 T, 2 G, 3 C, anything else a space.
char int2base(int iDigit);

// Enumerates first..last as critons, classifies each with crit_check, then
// prints the sizes of the vectors that pass fills.
void four(long liFirst, long liLast, bool bLastPass);

// Appends the criton to the master vectors it qualifies for, or to none.
void crit_check(const std::string& sCriton, bool bLastPass);

// Runs both enumeration passes: length L_c, then the end length.
void BasisSeq();
