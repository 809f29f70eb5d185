// The code builder's compact forms against plain ones: balls against every
// word measured by the distance module, greedy codes, linear codes and the
// local search against a plain pairwise distance loop on small lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "modCodeBuild.h"
#include "modCodeDraw.h"
#include "modCodeLinear.h"
#include "modCodeOrbit.h"
#include "modDistance.h"
#include "test_hooks.h"

namespace {

const DistanceKind aeKinds[] = {dkHamming, dkEdit, dkSeqLev};

// The plain rule: every two distinct strands at least D apart, and with
// reverse complements every strand at least D from every reverse
// complement, its own included. Returns the first pair that breaks it.
std::string PlainCodeFault(const CodeRule& rule, const std::vector<uint64_t>& vuiCode)
{
    std::vector<std::string> vs;
    for (uint64_t w : vuiCode) vs.push_back(CodeText(w, rule.uiLength));
    for (size_t i = 0; i < vs.size(); ++i)
        for (size_t j = 0; j < vs.size(); ++j) {
            if (j > i && DistanceOf(rule.eMetric, vs[i], vs[j]) < rule.uiDistance) return vs[i] + " " + vs[j];
            if (rule.bRevComp && DistanceRcOf(rule.eMetric, vs[i], vs[j]) < rule.uiDistance)
                return vs[i] + " rc " + vs[j];
        }
    return "";
}

// True when a word outside the code is too near a member under the plain rule.
bool PlainTooNear(const CodeRule& rule, const std::vector<uint64_t>& vuiCode, uint64_t w)
{
    const std::string s = CodeText(w, rule.uiLength);
    for (uint64_t c : vuiCode) {
        const std::string sC = CodeText(c, rule.uiLength);
        if (DistanceOf(rule.eMetric, s, sC) < rule.uiDistance) return true;
        if (rule.bRevComp && (DistanceRcOf(rule.eMetric, s, sC) < rule.uiDistance ||
                              DistanceRcOf(rule.eMetric, sC, s) < rule.uiDistance))
            return true;
    }
    return false;
}

uint64_t Words(uint32_t n)
{
    return uint64_t(1) << (2 * n);
}

TEST(UnitCode, CompactDistanceAndReverseComplementAsThePlainOnes)
{
    std::mt19937_64 rng(7);
    for (uint32_t n : {1u, 5u, 12u, 32u})
        for (int k = 0; k < 300; ++k) {
            const uint64_t a = rng() & (n == 32 ? ~uint64_t(0) : Words(n) - 1);
            const uint64_t b = rng() & (n == 32 ? ~uint64_t(0) : Words(n) - 1);
            const std::string sA = CodeText(a, n), sB = CodeText(b, n);
            ASSERT_EQ(CodeWordOf(sA), a);
            ASSERT_EQ(CodeText(CodeRevComp(a, n), n), DistanceRevComp(sA));
            for (DistanceKind eKind : aeKinds)
                ASSERT_EQ(CodeDistance(eKind, a, b, n), DistanceOf(eKind, sA, sB)) << sA << " " << sB;
        }
}

// The ball of every metric is exactly the words within its radius.
TEST(UnitCode, BallsHoldExactlyTheWordsWithinTheRadius)
{
    std::mt19937_64 rng(11);
    for (DistanceKind eKind : aeKinds)
        for (uint32_t n : {4u, 6u})
            for (uint32_t r : {0u, 1u, 2u, 3u})
                for (int k = 0; k < 3; ++k) {
                    const uint64_t x = rng() % Words(n);
                    std::vector<uint64_t> vuiBall;
                    CodeBall(eKind, x, n, r, vuiBall);
                    const std::set<uint64_t> setBall(vuiBall.begin(), vuiBall.end());
                    std::set<uint64_t> setPlain;
                    for (uint64_t y = 0; y < Words(n); ++y)
                        if (DistanceOf(eKind, CodeText(x, n), CodeText(y, n)) <= r) setPlain.insert(y);
                    ASSERT_EQ(setBall, setPlain) << DistanceKindName(eKind) << " n " << n << " r " << r;
                }
}

// Greedy codes keep the rule and are maximal: every word left out is too
// near a member (or to its own reverse complement).
TEST(UnitCode, GreedyCodesKeepTheRuleAndLeaveNoWordThatFits)
{
    struct Case {
        uint32_t n, D;
        DistanceKind eKind;
        bool bRc;
    };
    const Case aCases[] = {{5, 3, dkHamming, false}, {6, 3, dkHamming, true}, {6, 3, dkEdit, false},
                           {6, 3, dkSeqLev, true},   {7, 4, dkEdit, true},    {6, 1, dkHamming, true}};
    for (const Case& c : aCases) {
        const CodeRule rule{c.n, c.D, c.eKind, c.bRc};
        std::vector<uint64_t> vuiOrder;
        for (uint64_t w = 0; w < Words(c.n); ++w)
            if (CodeSelfFits(rule, w)) vuiOrder.push_back(w);
        CodeBitmap blocked;
        blocked.vuiBits.assign(Words(c.n) / 64 + 1, 0);
        const std::vector<uint64_t> vuiCode = CodeGreedy(rule, vuiOrder, blocked, UINT64_MAX);
        ASSERT_FALSE(vuiCode.empty());
        EXPECT_EQ(PlainCodeFault(rule, vuiCode), "") << c.n << " " << c.D;
        for (uint64_t w : vuiOrder) {
            if (std::find(vuiCode.begin(), vuiCode.end(), w) != vuiCode.end()) continue;
            ASSERT_TRUE(PlainTooNear(rule, vuiCode, w)) << CodeText(w, c.n) << " fits";
        }
    }
}

// Hamming codes have three rows up to 21 positions, and the lexicographic
// greedy columns give the known distance-4 and -5 codes of these lengths.
TEST(UnitCode, LinearCodesHaveTheirRowsAndDistanceInEveryCoset)
{
    struct Case {
        uint32_t n, D, uiRows;
    };
    const Case aCases[] = {{5, 3, 2}, {6, 3, 3}, {8, 3, 3}, {21, 3, 3}, {22, 3, 4},
                           {6, 4, 3}, {8, 4, 4}, {6, 5, 5}, {7, 2, 1},  {4, 1, 0}};
    std::mt19937_64 rng(5);
    for (const Case& c : aCases) {
        LinearCode lc;
        ASSERT_TRUE(LinearCodeBuild(c.n, c.D, 1, 10, lc)) << c.n << " " << c.D;
        EXPECT_EQ(lc.uiRedundancy, c.uiRows) << c.n << " " << c.D;
        EXPECT_EQ(lc.vuiInfo.size() + lc.vuiPivot.size(), c.n);
        if (c.n > 8) continue;
        const uint64_t uiSyndrome = LinearSyndrome(lc, rng() % Words(c.n));
        const uint8_t auiMap[4] = {2, 0, 3, 1};
        std::vector<uint64_t> vuiCoset;
        LinearCosetWords(lc, uiSyndrome, auiMap, [&](uint64_t w) {
            vuiCoset.push_back(w);
            return true;
        });
        EXPECT_EQ(vuiCoset.size(), uint64_t(1) << (2 * lc.vuiInfo.size()));
        EXPECT_EQ(std::set<uint64_t>(vuiCoset.begin(), vuiCoset.end()).size(), vuiCoset.size());
        EXPECT_EQ(PlainCodeFault(CodeRule{c.n, c.D, dkHamming, false}, vuiCoset), "") << c.n << " " << c.D;
        // The words are mapped back before their syndrome is taken.
        const uint8_t auiBack[4] = {1, 3, 0, 2};
        for (size_t k = 0; k < vuiCoset.size() && k < 64; ++k)
            EXPECT_EQ(LinearSyndrome(lc, MapDigits(vuiCoset[k], c.n, auiBack)), uiSyndrome);
    }
}

// Additive codes: each coset keeps the distance, and the partial spreads
// of lines give the codes of 2^6 5-mers, 2^11 8-mers and 2^13 9-mers at
// distance 3.
TEST(UnitCode, AdditiveCodesKeepTheirDistanceInEveryCoset)
{
    struct Case {
        uint32_t n, D, uiRows;
    };
    const Case aCases[] = {{8, 3, 5}, {9, 3, 5}, {5, 3, 4}};
    for (const Case& c : aCases) {
        AdditiveCode ac;
        ASSERT_TRUE(AdditiveCodeBuild(c.n, c.D, 1, c.uiRows, c.uiRows, 16, ac)) << c.n << " " << c.D;
        std::vector<std::vector<uint64_t>> vvuiCoset(size_t(1) << ac.uiRows);
        for (uint64_t w = 0; w < Words(c.n); ++w) vvuiCoset[AdditiveSyndrome(ac, w)].push_back(w);
        for (size_t s : {size_t(0), size_t(5), vvuiCoset.size() - 1}) {
            EXPECT_EQ(vvuiCoset[s].size(), Words(c.n) >> ac.uiRows);
            EXPECT_EQ(PlainCodeFault(CodeRule{c.n, c.D, dkHamming, false}, vvuiCoset[s]), "") << c.n << " " << c.D;
        }
    }
}

// Moves never shrink the code, keep it valid, and grow a poor start.
TEST(UnitCode, LocalSearchGrowsAValidCode)
{
    const CodeRule rule{6, 3, dkHamming, true};
    CodeBitmap admissible;
    admissible.vuiBits.assign(Words(6) / 64 + 1, 0);
    std::vector<uint64_t> vuiOrder;
    for (uint64_t w = 0; w < Words(6); ++w)
        if (CodeSelfFits(rule, w)) {
            admissible.Set(w);
            vuiOrder.push_back(w);
        }
    // A random order's greedy code is the poor start.
    std::mt19937_64 rng(3);
    std::shuffle(vuiOrder.begin(), vuiOrder.end(), rng);
    CodeBitmap blocked;
    blocked.vuiBits.assign(Words(6) / 64 + 1, 0);
    const std::vector<uint64_t> vuiStart = CodeGreedy(rule, vuiOrder, blocked, UINT64_MAX);
    CodeSearch cs;
    CodeSearchBegin(cs, rule, admissible, vuiStart, 42);
    size_t uiSize = cs.vuiCode.size();
    for (int k = 0; k < 20000; ++k) {
        CodeSearchMove(cs, false);
        ASSERT_GE(cs.vuiCode.size(), uiSize);
        uiSize = cs.vuiCode.size();
    }
    EXPECT_GT(uiSize, vuiStart.size());
    EXPECT_EQ(PlainCodeFault(rule, cs.vuiCode), "");
}

// Codes of whole orbits keep the rule pair by pair (one word of an orbit
// stands for all of it only if every symmetry keeps the distance and
// commutes with the reverse complement), hold admissible words only, and
// come out the same for the same stream.
TEST(UnitCode, OrbitCodesKeepTheRuleWordByWord)
{
    struct Case {
        CodeRule rule;
        int iGC; // exact G/C count of an admissible word; -1: any
    };
    const Case aCases[] = {{{6, 3, dkHamming, true}, -1}, {{7, 3, dkHamming, true}, 3}, {{6, 3, dkHamming, false}, -1}};
    for (const Case& c : aCases) {
        const uint32_t n = c.rule.uiLength;
        CodeBitmap admissible;
        admissible.vuiBits.assign(Words(n) / 64 + 1, 0);
        for (uint64_t w = 0; w < Words(n); ++w) {
            const std::string s = CodeText(w, n);
            const int iGC = int(std::count(s.begin(), s.end(), 'G') + std::count(s.begin(), s.end(), 'C'));
            if (CodeSelfFits(c.rule, w) && (c.iGC < 0 || iGC == c.iGC)) admissible.Set(w);
        }
        std::vector<uint64_t> avuiCodes[2];
        for (std::vector<uint64_t>& vuiCode : avuiCodes) {
            uint64_t uiState = 7;
            std::string sWhat;
            vuiCode = CodeOrbitSearch(c.rule, admissible, uiState, 3, 1e9, UINT64_MAX, sWhat);
            EXPECT_NE(sWhat.find("orbits of 3 groups"), std::string::npos) << sWhat;
        }
        const std::vector<uint64_t>& vuiCode = avuiCodes[0];
        EXPECT_EQ(vuiCode, avuiCodes[1]);
        ASSERT_GT(vuiCode.size(), 4u) << n;
        EXPECT_EQ(std::set<uint64_t>(vuiCode.begin(), vuiCode.end()).size(), vuiCode.size());
        for (uint64_t w : vuiCode) EXPECT_TRUE(admissible.Test(w)) << CodeText(w, n);
        EXPECT_EQ(PlainCodeFault(c.rule, vuiCode), "") << n;
    }
}

// Drawn greedy codes of strands too long to list keep the rule pair by pair
// for both edit metrics, take only words the rules admit, and repeat with
// the stream.
TEST(UnitCode, DrawnCodesKeepTheRuleAndRepeat)
{
    for (DistanceKind eKind : {dkEdit, dkSeqLev})
        for (bool bRc : {false, true}) {
            const CodeRule rule{15, 4, eKind, bRc};
            // Admitted: self-fitting words that do not start with A.
            auto bPasses = [&](uint64_t w) { return (w >> 28) != 0 && CodeSelfFits(rule, w); };
            std::vector<uint64_t> avuiCodes[2];
            for (std::vector<uint64_t>& vuiCode : avuiCodes) {
                uint64_t uiState = 11;
                std::string sWhat;
                vuiCode = CodeDrawGreedy(rule, bPasses, uiState, 500, 1e9, UINT64_MAX, sWhat);
                EXPECT_NE(sWhat.find("from 500 draws"), std::string::npos) << sWhat;
            }
            EXPECT_EQ(avuiCodes[0], avuiCodes[1]);
            ASSERT_GT(avuiCodes[0].size(), 50u);
            for (uint64_t w : avuiCodes[0]) EXPECT_TRUE(bPasses(w));
            EXPECT_EQ(PlainCodeFault(rule, avuiCodes[0]), "") << DistanceKindName(eKind) << bRc;
        }
}

// The meeting-point check of large edit codes finds a pair below D exactly
// when the plain pairwise loop does, on small random sets near the bound.
TEST(UnitCode, MeetingPointsFindExactlyThePairsThePlainLoopFinds)
{
    std::mt19937_64 rng(13);
    int aiFound[2] = {0, 0};
    for (int k = 0; k < 600; ++k) {
        const CodeRule rule{7, 2 + uint32_t(k % 2), k % 3 == 0 ? dkEdit : dkSeqLev, k % 4 < 2};
        // A greedy code of a random order, then a random word or two, so
        // that about half the sets break the rule.
        std::vector<uint64_t> vuiOrder;
        for (int t = 0; t < 400; ++t) vuiOrder.push_back(rng() % Words(7));
        CodeBitmap blocked;
        blocked.vuiBits.assign(Words(7) / 64 + 1, 0);
        std::vector<uint64_t> vuiCode = CodeGreedy(rule, vuiOrder, blocked, 40);
        if (k % 2 == 0) vuiCode.push_back(rng() % Words(7));
        std::vector<std::string> vs;
        for (uint64_t w : vuiCode) vs.push_back(CodeText(w, 7));
        const bool bPlain = !PlainCodeFault(rule, vuiCode).empty();
        ASSERT_EQ(!CodeMeetingPointFault(rule, vs).empty(), bPlain) << k;
        ++aiFound[bPlain];
    }
    EXPECT_GT(aiFound[0], 100);
    EXPECT_GT(aiFound[1], 100);
}

} // namespace
