#include "modCode.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <sstream>
#include <vector>

#include "modCheck.h"
#include "modChecks.h"
#include "modCodeDraw.h"
#include "modCodeLinear.h"
#include "modCodeOrbit.h"
#include "modConfig.h"
#include "modDistance.h"
#include "modEnergyWindows.h"
#include "modImproveRules.h"
#include "modOptions.h"
#include "modProgress.h"
#include "modRandom.h"
#include "modRecords.h"
#include "modSeqFiles.h"
#include "modShared.h"

// Longest strands the builder takes: a word of 2-bit digits in 64 bits.
static const uint32_t uiCodeMostLength = 32;
// Largest distance of the edit metrics: the balls grow about 9-fold per unit.
static const uint32_t uiCodeMostEditDistance = 6;
// Most rows of a linear code (its syndrome table holds 4^rows words).
static const uint32_t uiCodeMostRows = 10;
// Cosets and digit maps of a linear code are compared on this many words each.
static const uint32_t uiCosetSample = 128;
// Cosets compared per digit map, at most.
static const uint32_t uiCosetsTried = 64;
// Groups of symmetries the orbit search (--code-orbits) draws per set.
static const uint32_t uiOrbitGroups = 32;
// Moves without a gain between two kicks (moves that may lose a strand).
static const uint64_t uiCodeKickEvery = 2000;

// The four field elements assigned to bases, every order (digit x of a
// code word becomes base auiMaps[m][x] of the window code).
static uint8_t aauiMaps[24][4];

// State of the set being built.
static CodeBitmap bmAdmissible;         // words that pass every strand rule (up to 14 bases)
static std::vector<uint64_t> vuiListed; // the same words in rising order
static uint64_t uiAdmissibleCount;      // how many words pass (all 4^L_s tried)
static std::string sConstruction;       // the construction's line for the console and log

void ResetCode()
{
    bmAdmissible.vuiBits.clear();
    vuiListed.clear();
    uiAdmissibleCount = 0;
    sConstruction.clear();
}

CodeRule CodeRuleOfOptions()
{
    CodeRule rule;
    rule.uiLength = uiLength;
    if (uiOptMinHamming > 0) {
        rule.eMetric = dkHamming;
        rule.uiDistance = uiOptMinHamming;
    } else if (uiOptMinEdit > 0) {
        rule.eMetric = dkEdit;
        rule.uiDistance = uiOptMinEdit;
    } else if (uiOptMinSeqLev > 0) {
        rule.eMetric = dkSeqLev;
        rule.uiDistance = uiOptMinSeqLev;
    }
    rule.bRevComp = bOptDistanceRc;
    return rule;
}

std::string CodeRuleText(const CodeRule& rule)
{
    return std::string(DistanceKindName(rule.eMetric)) + " distance >= " + std::to_string(rule.uiDistance) +
           (rule.bRevComp ? " (also to reverse complements)" : "");
}

[[noreturn]] static void RefuseCode(const std::string& sWhy)
{
    std::cout.flush();
    std::cerr << "varno: " << sWhy << std::endl;
    ExitProgram(2);
}

void CheckCodeSettings()
{
    if (!bOptCode) return;
    const int iKinds = (uiOptMinHamming > 0) + (uiOptMinEdit > 0) + (uiOptMinSeqLev > 0);
    if (iKinds == 0) RefuseCode("--code needs a distance: give '--min-hamming D', '--min-edit D' or '--min-seqlev D'");
    if (iKinds > 1)
        RefuseCode("--code builds a code of one distance: give only one of '--min-hamming', '--min-edit' and "
                   "'--min-seqlev'");
    if (bOptWalk) RefuseCode("--code cannot be used with --walk (the builder makes the set itself)");
    if (bOptImprove) RefuseCode("--code cannot be used with --improve (the builder improves its sets itself)");
    if (bOptDimerMin || bOptDimerTmMax)
        RefuseCode("--code cannot be used with --dimer-min or --dimer-tm-max (its sets are too large to compare "
                   "every pair)");
    if (bNeighboringsequences)
        RefuseCode("--code cannot be used with neighbouring sequences (leave the Neighboring line blank)");
    const CodeRule rule = CodeRuleOfOptions();
    if (uiLength > uiCodeMostLength)
        RefuseCode("--code takes strands of at most " + std::to_string(uiCodeMostLength) + " bases (L_s is " +
                   std::to_string(uiLength) + ")");
    const bool bDrawn = rule.eMetric != dkHamming && uiLength > uiCodeMostBitmapLength;
    if (uiOptCodeDraws > 0 && !bDrawn)
        RefuseCode("--code-draws takes '--min-edit' or '--min-seqlev' and strands of more than " +
                   std::to_string(uiCodeMostBitmapLength) + " bases");
    if (bDrawn && uiOptCodeDraws == 0)
        RefuseCode("--code with '--min-edit' or '--min-seqlev' takes strands of at most " +
                   std::to_string(uiCodeMostBitmapLength) + " bases (L_s is " + std::to_string(uiLength) + ")");
    if (rule.eMetric != dkHamming && rule.uiDistance > uiCodeMostEditDistance)
        RefuseCode("--code with '--min-edit' or '--min-seqlev' takes distances of at most " +
                   std::to_string(uiCodeMostEditDistance));
    if (bOptCodeOrbits && (rule.eMetric != dkHamming || uiLength > uiCodeOrbitMostLength))
        RefuseCode("--code-orbits takes '--min-hamming' and strands of at most " +
                   std::to_string(uiCodeOrbitMostLength) + " bases");
    LinearCode lc;
    if (rule.eMetric == dkHamming && uiLength > uiCodeMostBitmapLength &&
        !LinearCodeBuild(uiLength, rule.uiDistance, 1, uiCodeMostRows, lc))
        RefuseCode("--code finds no linear code of length " + std::to_string(uiLength) + " at Hamming distance " +
                   std::to_string(rule.uiDistance) + " (choose a smaller distance or L_s of at most " +
                   std::to_string(uiCodeMostBitmapLength) + ")");
}

// ------------------------------------------------------------ strand rules

// The rules a word of 2-bit digits can be tested on without its text: the
// GC window, GC ends, the longest run and the first two letters.
static bool FastPasses(uint64_t w)
{
    const uint32_t n = uiLength;
    const uint64_t uiMask = n >= 32 ? ~uint64_t(0) : (uint64_t(1) << (2 * n)) - 1;
    // C and G are the digits whose two bits differ.
    if (bGCCount) {
        const uint32_t uiGC = uint32_t(__builtin_popcountll((w ^ (w >> 1)) & 0x5555555555555555ull & uiMask));
        if (uiGC < uiGCmin || uiGC > uiGCmax) return false;
    }
    if (bFraying) {
        const uint64_t uiFirst = (w >> (2 * (n - 1))) & 3, uiLast = w & 3;
        if (uiFirst == 0 || uiFirst == 3 || uiLast == 0 || uiLast == 3) return false;
    }
    // --two-channel: the first two letters are not both G (digit 2).
    if (bOptTwoChannel && n >= 2 && ((w >> (2 * (n - 2))) & 15) == 10) return false;
    if (uiOptMaxRun > 0 && uiOptMaxRun < n) {
        // Bit 2i is set where digit i equals digit i + 1; a run longer than
        // the bound is that many such places in a row.
        const uint64_t e = ~(w ^ (w >> 2));
        uint64_t uiRun = e & (e >> 1) & 0x5555555555555555ull & (uiMask >> 2);
        for (uint32_t k = 1; k < uiOptMaxRun && uiRun != 0; ++k) uiRun &= uiRun >> 2;
        if (uiRun != 0) return false;
    }
    return true;
}

// The rules on the text: self-complementarity, hairpin, sliding (InSeqTest,
// which repeats the GC window), forbidden and included sequences, and the
// Tm and hairpin windows.
static bool SlowRulesOn()
{
    return bSelfCompl || bHairpin || bSliding || !vsForb0.empty() || WindowsGiven();
}

static bool SlowPasses(const std::string& s)
{
    return InSeqTest(s) && !ForbiddenEntryFrom(s, 0) && WindowsStrandPasses(s);
}

// True when a word may stand in a code under the rule: every strand rule,
// and far enough from its own reverse complement.
static bool Admissible(const CodeRule& rule, uint64_t w)
{
    if (!FastPasses(w)) return false;
    if (SlowRulesOn() && !SlowPasses(CodeText(w, rule.uiLength))) return false;
    return CodeSelfFits(rule, w);
}

// Tries every word of up to 14 bases: the admissible ones into the bitmap
// and the list.
static void ListAdmissible(const CodeRule& rule)
{
    const uint64_t uiWords = uint64_t(1) << (2 * rule.uiLength);
    bmAdmissible.vuiBits.assign(size_t(uiWords / 64 + 1), 0);
    vuiListed.clear();
    for (uint64_t w = 0; w < uiWords; ++w)
        if (Admissible(rule, w)) {
            bmAdmissible.Set(w);
            vuiListed.push_back(w);
        }
    uiAdmissibleCount = vuiListed.size();
}

// ------------------------------------------------------------ constructions

static void FillMaps()
{
    uint8_t auiOrder[4] = {0, 1, 2, 3};
    for (int m = 0; m < 24; ++m) {
        std::copy(auiOrder, auiOrder + 4, aauiMaps[m]);
        std::next_permutation(auiOrder, auiOrder + 4);
    }
}

// The coset of lc and the digit map whose sampled words pass the rules most often.
static void BestCoset(const CodeRule& rule, const LinearCode& lc, uint64_t& uiState, uint64_t& uiSyndrome, int& iMap)
{
    const uint32_t n = rule.uiLength;
    const uint64_t uiMask = n >= 32 ? ~uint64_t(0) : (uint64_t(1) << (2 * n)) - 1;
    const size_t k = lc.vuiInfo.size();
    const uint64_t uiInfoMask = k >= 32 ? ~uint64_t(0) : (uint64_t(1) << (2 * k)) - 1;
    uint32_t uiBest = 0;
    uiSyndrome = 0;
    iMap = 0;
    for (int m = 0; m < 24; ++m)
        for (uint32_t c = 0; c < uiCosetsTried; ++c) {
            const uint64_t uiS = LinearSyndrome(lc, SplitMixDraw(uiState) & uiMask);
            uint32_t uiPass = 0;
            for (uint32_t t = 0; t < uiCosetSample; ++t) {
                const uint64_t w = LinearCosetWord(lc, uiS, SplitMixDraw(uiState) & uiInfoMask);
                if (Admissible(rule, MapDigits(w, n, aauiMaps[m]))) ++uiPass;
            }
            if (uiPass > uiBest) {
                uiBest = uiPass;
                uiSyndrome = uiS;
                iMap = m;
            }
        }
}

// The admissible words of the best coset of a linear code of the rule's
// length and Hamming distance, at most uiMost of them.
static std::vector<uint64_t> LinearConstruction(const CodeRule& rule, uint64_t uiMost, uint64_t& uiState,
                                                uint32_t& uiRows)
{
    LinearCode lc;
    uiRows = 0;
    if (!LinearCodeBuild(rule.uiLength, rule.uiDistance, uiState, uiCodeMostRows, lc)) return {};
    uiRows = lc.uiRedundancy;
    uint64_t uiSyndrome = 0;
    int iMap = 0;
    BestCoset(rule, lc, uiState, uiSyndrome, iMap);
    std::vector<uint64_t> vuiWords;
    const bool bListed = !bmAdmissible.vuiBits.empty();
    LinearCosetWords(lc, uiSyndrome, aauiMaps[iMap], [&](uint64_t w) {
        if (bListed ? bmAdmissible.Test(w) : Admissible(rule, w)) vuiWords.push_back(w);
        return vuiWords.size() < uiMost && iInterruptSignal == 0;
    });
    sConstruction = "coset of a linear [" + std::to_string(rule.uiLength) + "," + std::to_string(lc.vuiInfo.size()) +
                    "," + std::to_string(rule.uiDistance) + "] code over GF(4), " + std::to_string(vuiWords.size()) +
                    " of its words pass the rules";
    return vuiWords;
}

// Random orders tried per number of rows of an additive code.
static const uint32_t uiAdditiveTries = 16;

// Words within radius t of one word of n bases.
static double BallSize(uint32_t n, uint32_t t)
{
    double dSum = 0, dTerm = 1;
    for (uint32_t i = 0; i <= t && i <= n; ++i) {
        dSum += dTerm;
        dTerm = dTerm * (n - i) / (i + 1) * 3;
    }
    return dSum;
}

// An additive code with fewer syndrome bits than the linear code's 2 *
// uiLinearRows, when one is found: of its cosets the one that holds the
// most listed words, which are returned in rising order.
static std::vector<uint64_t> AdditiveConstruction(const CodeRule& rule, uint32_t uiLinearRows, uint64_t& uiState)
{
    const uint32_t n = rule.uiLength, D = rule.uiDistance;
    // No code holds more words than 4^n over the ball of radius (D - 1) / 2.
    uint32_t uiLeast = 0;
    while (double(uint64_t(1) << uiLeast) < BallSize(n, (D - 1) / 2)) ++uiLeast;
    AdditiveCode ac;
    if (uiLinearRows == 0 ||
        !AdditiveCodeBuild(n, D, SplitMixDraw(uiState), uiLeast, 2 * uiLinearRows - 1, uiAdditiveTries, ac))
        return {};
    std::vector<uint32_t> vuiCount(size_t(1) << ac.uiRows, 0);
    for (uint64_t w : vuiListed) ++vuiCount[AdditiveSyndrome(ac, w)];
    const uint32_t uiBest = uint32_t(std::max_element(vuiCount.begin(), vuiCount.end()) - vuiCount.begin());
    std::vector<uint64_t> vuiWords;
    for (uint64_t w : vuiListed)
        if (AdditiveSyndrome(ac, w) == uiBest) vuiWords.push_back(w);
    sConstruction = "coset of an additive code of length " + std::to_string(n) + " and 2^" +
                    std::to_string(2 * n - ac.uiRows) + " words, " + std::to_string(vuiWords.size()) +
                    " of them pass the rules";
    return vuiWords;
}

// Up to 14 bases: the greedy code over every admissible word in rising
// order, and for the Hamming distance also the one that starts from the
// linear construction; the larger of the two.
static std::vector<uint64_t> GreedyConstruction(const CodeRule& rule, uint64_t uiMost, uint64_t& uiState)
{
    CodeBitmap bmBlocked;
    bmBlocked.vuiBits.assign(bmAdmissible.vuiBits.size(), 0);
    std::vector<uint64_t> vuiCode = CodeGreedy(rule, vuiListed, bmBlocked, uiMost);
    std::string sLine = "lexicographic greedy code: " + std::to_string(vuiCode.size()) + " strands";
    if (rule.eMetric == dkHamming && rule.uiDistance > 1) {
        uint32_t uiRows = 0;
        std::vector<uint64_t> vuiOrder = LinearConstruction(rule, uiMost, uiState, uiRows);
        const std::string sLinear = sConstruction;
        std::vector<uint64_t> vuiAdditive = AdditiveConstruction(rule, uiRows, uiState);
        if (vuiAdditive.size() > vuiOrder.size()) vuiOrder.swap(vuiAdditive);
        else sConstruction = sLinear;
        vuiOrder.insert(vuiOrder.end(), vuiListed.begin(), vuiListed.end());
        std::fill(bmBlocked.vuiBits.begin(), bmBlocked.vuiBits.end(), 0);
        std::vector<uint64_t> vuiFilled = CodeGreedy(rule, vuiOrder, bmBlocked, uiMost);
        sLine += "; " + sConstruction + ", greedy from them on: " + std::to_string(vuiFilled.size()) + " strands";
        if (vuiFilled.size() > vuiCode.size()) vuiCode.swap(vuiFilled);
    }
    sConstruction = sLine;
    return vuiCode;
}

// ------------------------------------------------------------ improvement

// Moves in a row without a gain that end the search of a code of uiSize.
static uint64_t CodePatience(size_t uiSize)
{
    if (uiOptCodePatience != 0) return uiOptCodePatience;
    return std::max<uint64_t>(uiCodePatienceFloor, uint64_t(uiCodePatiencePerStrand) * uiSize);
}

// The local search from vuiCode until SeqMax, a signal, the time bound or
// the patience ends it; returns the outcome line.
static std::string ImproveCode(const CodeRule& rule, std::vector<uint64_t>& vuiCode, uint32_t uiSet)
{
    const auto tStart = std::chrono::steady_clock::now();
    const size_t uiBefore = vuiCode.size();
    CodeSearch cs;
    CodeSearchBegin(cs, rule, bmAdmissible, vuiCode, SplitMixSetSeed(uiSet));
    uint64_t uiMoves = 0, uiIdle = 0;
    std::vector<uint64_t> vuiBest = vuiCode;
    std::string sStop;
    double dSeconds = 0;
    while (true) {
        if (cs.vuiCode.size() >= uiSeqMax) sStop = "SeqMax reached";
        else if (iInterruptSignal != 0) sStop = "signal";
        else if (uiIdle >= CodePatience(vuiBest.size())) sStop = "no gain in " + std::to_string(uiIdle) + " moves";
        if ((uiMoves & 255) == 0 || !sStop.empty()) {
            dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
            if (sStop.empty() && dSeconds >= uiOptCodeTime)
                sStop = "time bound " + std::to_string(uiOptCodeTime) + " s";
        }
        if (!sStop.empty()) break;
        ++uiMoves;
        // Long without a gain, a move may lose a strand: the search leaves
        // the code it is stuck on, and the best code seen is kept.
        const bool bKick = uiIdle > 0 && uiIdle % uiCodeKickEvery == 0;
        if (CodeSearchMove(cs, bKick) > 0 && cs.vuiCode.size() > vuiBest.size()) {
            uiIdle = 0;
            vuiBest = cs.vuiCode;
        } else {
            ++uiIdle;
        }
    }
    vuiCode.swap(vuiBest);
    std::ostringstream os;
    os.precision(3);
    os << "Code improvement: " << uiBefore << " -> " << vuiCode.size() << " strands (+" << vuiCode.size() - uiBefore
       << "), stopped: " << sStop << "; " << uiMoves << " moves after " << dSeconds << " s";
    return os.str();
}

// ------------------------------------------------------------ the set

// Most strands whose pairs the plain check compares one by one (about 8 s
// for the edit distances of 12-mers, with the distance report that the
// check measures beside them); a larger Hamming code has its pairs
// measured by the distance module's exact index instead, a larger edit
// code at meeting points.
static const size_t uiPlainPairsMost = 10000;

// Ends the process with status 6: the set is not written.
[[noreturn]] static void CodeFailed(uint64_t uiViolations, const std::string& sFirst)
{
    std::cout.flush();
    std::cerr << "varno: the code failed the plain check (" << uiViolations << " violations); it is not written"
              << std::endl
              << sFirst;
    ExitProgram(6);
}

// Most radius (D - 1) the meeting-point check takes, and the bits of its
// entries' owners (strands and their reverse complements).
static const uint32_t uiMeetMostRadius = 2;
static const uint32_t uiOwnerBits = 22;

// A text of at most 15 bases as one key of 34 bits: its length above its digits.
static uint64_t TextKey(std::string_view sv)
{
    uint64_t uiKey = 0;
    for (char c : sv) uiKey = (uiKey << 2) | uint64_t(c == 'A' ? 0 : c == 'C' ? 1 : c == 'G' ? 2 : 3);
    return uiKey | (uint64_t(sv.size()) << 30);
}

// Appends the keys of every text one edit (or none) away from sv.
static void OneEditKeys(const std::string& sv, std::vector<uint64_t>& vuiOut)
{
    static const char acBase[4] = {'A', 'C', 'G', 'T'};
    vuiOut.push_back(TextKey(sv));
    std::string t;
    for (size_t p = 0; p <= sv.size(); ++p)
        for (char c : acBase) {
            t = sv;
            t.insert(t.begin() + long(p), c);
            vuiOut.push_back(TextKey(t));
            if (p < sv.size() && c != sv[p]) {
                t = sv;
                t[p] = c;
                vuiOut.push_back(TextKey(t));
            }
        }
    for (size_t p = 0; p < sv.size(); ++p) {
        t = sv;
        t.erase(t.begin() + long(p));
        vuiOut.push_back(TextKey(t));
    }
}

// The pairs of an edit or Sequence-Levenshtein code of more strands than
// the plain check compares, for D - 1 = r of at most 2, by meeting points:
// two texts within two edits have a text within one edit of each (the
// middle of the edits). For the
// Sequence-Levenshtein distance a strand's tail is free, so its prefixes of
// n - r .. n bases meet too. Every strand (and with reverse complements
// every reverse complement) files the keys of its meeting texts; strands
// that file one key are measured by the distance module's plain distance.
// Returns the first pair below D as a violation line; empty when none.
std::string CodeMeetingPointFault(const CodeRule& rule, const std::vector<std::string>& vsStrands)
{
    const uint32_t r = rule.uiDistance - 1, n = rule.uiLength;
    const size_t uiCount = vsStrands.size();
    // Entries: the key above the owner (strand k, or uiCount + k for the
    // reverse complement of strand k) in the low 22 bits.
    std::vector<uint64_t> vuiEntries;
    std::vector<uint64_t> vuiKeys;
    const uint32_t uiShortest = rule.eMetric == dkSeqLev ? n - r : n;
    for (size_t k = 0; k < (rule.bRevComp ? 2 : 1) * uiCount; ++k) {
        const std::string s = k < uiCount ? vsStrands[k] : DistanceRevComp(vsStrands[k - uiCount]);
        vuiKeys.clear();
        for (uint32_t j = uiShortest; j <= n; ++j) OneEditKeys(s.substr(0, j), vuiKeys);
        std::sort(vuiKeys.begin(), vuiKeys.end());
        vuiKeys.erase(std::unique(vuiKeys.begin(), vuiKeys.end()), vuiKeys.end());
        for (uint64_t uiKey : vuiKeys) vuiEntries.push_back((uiKey << uiOwnerBits) | k);
    }
    std::sort(vuiEntries.begin(), vuiEntries.end());
    const uint64_t uiOwnerMask = (uint64_t(1) << uiOwnerBits) - 1;
    for (size_t a = 0; a < vuiEntries.size();) {
        size_t b = a + 1;
        while (b < vuiEntries.size() && (vuiEntries[b] >> uiOwnerBits) == (vuiEntries[a] >> uiOwnerBits)) ++b;
        for (size_t i = a; i < b; ++i)
            for (size_t j = i + 1; j < b; ++j) {
                const uint32_t x = uint32_t(vuiEntries[i] & uiOwnerMask), y = uint32_t(vuiEntries[j] & uiOwnerMask);
                // Strand with strand, or strand with a reverse complement
                // (its own included); two reverse complements are the pair
                // of their strands.
                if (x >= uiCount) continue;
                const std::string& sY = y < uiCount ? vsStrands[y] : DistanceRevComp(vsStrands[y - uiCount]);
                if (DistanceOf(rule.eMetric, vsStrands[x], sY) < rule.uiDistance)
                    return std::string(DistanceKindName(rule.eMetric)) + " distance below " +
                           std::to_string(rule.uiDistance) + " between strand " + std::to_string(x + 1) + " and " +
                           (y < uiCount ? "strand " : "the reverse complement of strand ") +
                           std::to_string(y % uiCount + 1) + "\n";
            }
        a = b;
    }
    return "";
}

// The plain check of --check on the strands: every per-strand rule and,
// for up to uiPlainPairsMost strands, the distance rule pair by pair. A
// larger set has its pairs measured by DistanceMeasure (modDistance):
// exact, through an index for the Hamming distance, independent of the
// shadows the builder packed by. Ends the process with status 6 when the
// set fails.
static void VerifyCode(const CodeRule& rule, const std::vector<std::string>& vsStrands)
{
    const bool bPairsPlain = vsStrands.size() <= uiPlainPairsMost;
    const bool abGiven[3] = {bOptMinHamming, bOptMinEdit, bOptMinSeqLev};
    if (!bPairsPlain) bOptMinHamming = bOptMinEdit = bOptMinSeqLev = false;
    CheckRead cr;
    cr.vsStrands = vsStrands;
    cr.vsNeighbours.assign(vsStrands.size(), std::string());
    std::ostringstream os;
    const CheckOutcome co = CheckSet(std::move(cr), os);
    bOptMinHamming = abGiven[0];
    bOptMinEdit = abGiven[1];
    bOptMinSeqLev = abGiven[2];
    if (co.uiViolations != 0) CodeFailed(co.uiViolations, os.str().substr(0, os.str().find('\n') + 1));
    if (!bPairsPlain && rule.eMetric != dkHamming && rule.uiDistance - 1 <= uiMeetMostRadius &&
        2 * vsStrands.size() < (size_t(1) << uiOwnerBits)) {
        const std::string sFault = CodeMeetingPointFault(rule, vsStrands);
        if (!sFault.empty()) CodeFailed(1, sFault);
    } else if (!bPairsPlain) {
        for (bool bRc : {false, true}) {
            if (bRc && !rule.bRevComp) continue;
            const DistanceFigures df = DistanceMeasure(vsStrands, rule.eMetric, bRc);
            if (df.uiMin < rule.uiDistance && !df.vPairsAtMin.empty())
                CodeFailed(df.uiPairsAtMin, std::string(DistanceKindName(rule.eMetric)) + " distance " +
                                                std::to_string(df.uiMin) + " between strands " +
                                                std::to_string(df.vPairsAtMin[0].first + 1) + " and " +
                                                std::to_string(df.vPairsAtMin[0].second + 1) + "\n");
        }
    }
    std::cout << "Plain check: " << vsStrands.size() << " strands, every rule holds"
              << (bPairsPlain                 ? ""
                  : rule.eMetric == dkHamming ? " (distances by the exact index)"
                                              : " (distances at meeting points)")
              << std::endl;
}

void CodeAnnounce()
{
    ProgressQuiet();
    FillMaps();
    ImproveRulesBegin();
    const CodeRule rule = CodeRuleOfOptions();
    std::cout << "Code builder: strands of " << uiLength << " bases at " << CodeRuleText(rule) << ", no criton library"
              << std::endl;
}

void CodeSet(uint32_t uiSet)
{
    ProgressQuiet();
    const CodeRule rule = CodeRuleOfOptions();
    uint64_t uiState = SplitMixSetSeed(uiSet);
    std::vector<uint64_t> vuiCode;
    std::string sImproved;
    size_t uiBefore = 0;
    if (uiSeqMax > 0 && uiLength <= uiCodeMostBitmapLength) {
        if (bmAdmissible.vuiBits.empty()) ListAdmissible(rule);
        std::cout << "Strands that pass the rules: " << uiAdmissibleCount << " of " << (uint64_t(1) << (2 * uiLength))
                  << std::endl;
        vuiCode = GreedyConstruction(rule, uiSeqMax, uiState);
        std::cout << "Construction: " << sConstruction << std::endl;
        if (bOptCodeOrbits) {
            std::string sOrbits;
            std::vector<uint64_t> vuiOrbits =
                CodeOrbitSearch(rule, bmAdmissible, uiState, uiOrbitGroups, uiOptCodeTime, uiSeqMax, sOrbits);
            std::cout << "Orbit search: " << sOrbits << std::endl;
            sConstruction += "; " + sOrbits;
            if (vuiOrbits.size() > vuiCode.size()) vuiCode.swap(vuiOrbits);
        }
        uiBefore = vuiCode.size();
        if (uiLength <= uiCodeMostCountLength && vuiCode.size() < uiSeqMax) {
            sImproved = ImproveCode(rule, vuiCode, uiSet);
            std::cout << sImproved << std::endl;
        }
    } else if (uiSeqMax > 0 && rule.eMetric != dkHamming) {
        vuiCode = CodeDrawGreedy(
            rule, [&](uint64_t w) { return Admissible(rule, w); }, uiState, uiOptCodeDraws, uiOptCodeTime, uiSeqMax,
            sConstruction);
        std::cout << "Construction: " << sConstruction << std::endl;
    } else if (uiSeqMax > 0) {
        uint32_t uiRows = 0;
        vuiCode = LinearConstruction(rule, uiSeqMax, uiState, uiRows);
        std::cout << "Construction: " << sConstruction << std::endl;
    }
    std::sort(vuiCode.begin(), vuiCode.end());
    std::vector<std::string> vsStrands;
    vsStrands.reserve(vuiCode.size());
    for (uint64_t w : vuiCode) vsStrands.push_back(CodeText(w, uiLength));
    VerifyCode(rule, vsStrands);
    RecordBlocksBegin();
    for (size_t k = 0; k < vsStrands.size(); ++k) RecordBlockStrand(uiSet, uint32_t(k + 1), vsStrands[k], "");
    RecordFlushBlocks(uiSet);
    if (!sImproved.empty()) RecordImprovementOutcome(uiSet, sConstruction + "; " + sImproved, uint32_t(uiBefore));
    std::cout << vsStrands.size() << " sequences generated. Maximum numbers of sequences was set to " << uiSeqMax << "."
              << std::endl;
    RecordSetCount(uiSet, uint32_t(vsStrands.size()));
}
