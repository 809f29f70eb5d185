// Random settings and strands for the tests that compare the program's
// checks, and the improvement's forms of them, with the plain versions of
// literal_checks.h: settings that validation lets through (the edges of
// every range drawn more often), strands with structures planted into
// them, and a tally that notices a comparison that never sees one answer.
// Each test seeds rng itself.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "literal_checks.h"
#include "modConfig.h"

namespace random_checks {

// Settings of the structural tests; a length of 0 switches a test off.
inline void SetStructure(uint32_t uiSc, uint32_t uiHp, uint32_t uiSl)
{
    bSelfCompl = uiSc != 0;
    uiSelfCompl = uiSc;
    bHairpin = uiHp != 0;
    uiStem = uiHp;
    bSliding = uiSl != 0;
    uiSlidingLength = uiSl;
}

inline std::mt19937 rng; // the draws of the case makers; each test seeds it

inline uint32_t Draw(uint32_t uiLo, uint32_t uiHi)
{
    return std::uniform_int_distribution<uint32_t>(uiLo, uiHi)(rng);
}

inline bool Chance(double dP)
{
    return std::bernoulli_distribution(dP)(rng);
}

// A value in lo..hi, the two edges drawn more often than the rest.
inline uint32_t DrawWithEdges(uint32_t uiLo, uint32_t uiHi)
{
    switch (Draw(0, 3)) {
    case 0: return uiLo;
    case 1: return uiHi;
    default: return Draw(uiLo, uiHi);
    }
}

// Random strand; now and then with letters outside A, T, G, C.
inline std::string RandomStrand(size_t n)
{
    static const char acBases[] = "ACGT";
    static const char acOdd[] = "ACGTNacg \r";
    const bool bOdd = Chance(0.05);
    std::string s(n, 'A');
    for (char& c : s) c = bOdd ? acOdd[Draw(0, 9)] : acBases[Draw(0, 3)];
    return s;
}

// Settings that validation lets through, the edges of every range included.
inline void RandomSettings()
{
    uiLength = Chance(0.3) ? DrawWithEdges(1, 40) : Draw(1, 40);
    SetStructure(0, 0, 0);
    if (uiLength >= 2 && Chance(0.6)) {
        bSelfCompl = true;
        uiSelfCompl = 2 * DrawWithEdges(1, uiLength / 2);
    }
    if (uiLength >= 2 && Chance(0.6)) {
        bHairpin = true;
        uiStem = DrawWithEdges(1, uiLength / 2);
    }
    if (bSelfCompl && bHairpin && 2 * uiStem <= uiSelfCompl) bSelfCompl = false;
    if (uiLength >= 2 && Chance(0.6)) {
        bSliding = true;
        uiSlidingLength = DrawWithEdges(1, uiLength - 1);
    }
    uiGCmax = DrawWithEdges(0, uiLength);
    uiGCmin = DrawWithEdges(0, uiGCmax);
    bGCCount = !(uiGCmin == 0 && uiGCmax == uiLength);
}

// Overwrites s from uiPos with sPiece as far as it fits.
inline void Plant(std::string& s, size_t uiPos, const std::string& sPiece)
{
    for (size_t t = 0; t < sPiece.size() && uiPos + t < s.size(); ++t) s[uiPos + t] = sPiece[t];
}

// A strand for the structural checks: random, or with a palindrome, a stem
// pair or a repeat of about the lengths in force planted into it.
inline std::string StructuredStrand()
{
    size_t n;
    switch (Draw(0, 3)) {
    case 0: n = uiLength; break;
    case 1: n = Draw(0, 40); break;
    default: n = Draw(0, uiLength); break;
    }
    std::string s = RandomStrand(n);
    if (n == 0 || Chance(0.4)) return s;
    const auto Around = [](uint32_t uiLen) { return size_t(std::max<int64_t>(1, int64_t(uiLen) + Draw(0, 2) - 1)); };
    switch (Draw(0, 2)) {
    case 0: {
        const std::string sHalf = RandomStrand(Around(std::max<uint32_t>(1, uiSelfCompl / 2)));
        Plant(s, Draw(0, uint32_t(n - 1)), sHalf + literal::Comp(sHalf));
        break;
    }
    case 1: {
        const std::string sArm = RandomStrand(Around(std::max<uint32_t>(1, uiStem)));
        const size_t uiFirst = Draw(0, uint32_t(n - 1));
        Plant(s, uiFirst, sArm);
        Plant(s, Draw(uint32_t(uiFirst), uint32_t(n - 1 + sArm.size())), literal::Comp(sArm));
        break;
    }
    default: {
        const std::string sRep = RandomStrand(Around(std::max<uint32_t>(1, uiSlidingLength)));
        Plant(s, Draw(0, uint32_t(n - 1)), sRep);
        Plant(s, Draw(0, uint32_t(n - 1)), sRep);
        break;
    }
    }
    return s;
}

inline std::string Describe(const std::string& s)
{
    return "strand \"" + s + "\" L_s " + std::to_string(uiLength) + " L_sc " +
           (bSelfCompl ? std::to_string(uiSelfCompl) : "off") + " L_hp " + (bHairpin ? std::to_string(uiStem) : "off") +
           " L_sl " + (bSliding ? std::to_string(uiSlidingLength) : "off") + " GC " +
           (bGCCount ? std::to_string(uiGCmin) + ".." + std::to_string(uiGCmax) : "off");
}

// Results of one check over all cases, so that a comparison that never
// sees one of the two answers is noticed.
struct Tally {
    size_t uiTrue = 0, uiFalse = 0;
};

inline void Count(Tally& tally, bool b)
{
    ++(b ? tally.uiTrue : tally.uiFalse);
}

} // namespace random_checks
