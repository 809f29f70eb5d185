// Distances between strands: the banded, bounded forms against the whole
// tables written out literally, on known pairs and on many random ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "modDistance.h"
#include "test_hooks.h"

namespace {

// The whole Levenshtein table, with the free end (least cell of the last
// row and column) when asked. A plain array: the sets below take millions
// of tables, and checked vectors of the sanitizer build would take minutes.
uint32_t LiteralTable(const std::string& a, const std::string& b, bool bFreeEnd)
{
    static uint32_t d[400][400];
    if (a.size() >= 400 || b.size() >= 400) throw std::length_error("strand too long for the literal table");
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = uint32_t(i);
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = uint32_t(j);
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            d[i][j] = std::min({d[i - 1][j - 1] + (a[i - 1] != b[j - 1]), d[i - 1][j] + 1, d[i][j - 1] + 1});
    if (!bFreeEnd) return d[a.size()][b.size()];
    uint32_t uiBest = d[a.size()][b.size()];
    for (size_t i = 0; i <= a.size(); ++i) uiBest = std::min(uiBest, d[i][b.size()]);
    for (size_t j = 0; j <= b.size(); ++j) uiBest = std::min(uiBest, d[a.size()][j]);
    return uiBest;
}

uint32_t LiteralHamming(const std::string& a, const std::string& b)
{
    uint32_t uiCount = uint32_t(std::max(a.size(), b.size()) - std::min(a.size(), b.size()));
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) uiCount += a[i] != b[i];
    return uiCount;
}

uint32_t Literal(DistanceKind eKind, const std::string& a, const std::string& b)
{
    if (eKind == dkHamming) return LiteralHamming(a, b);
    return LiteralTable(a, b, eKind == dkSeqLev);
}

std::string RandomStrand(std::mt19937& rng, size_t uiLen, int iLetters)
{
    std::string s(uiLen, 'A');
    for (char& c : s) c = "ACGT"[rng() % iLetters];
    return s;
}

TEST(UnitDistance, KnownValues)
{
    struct Case {
        const char* a;
        const char* b;
        uint32_t uiHamming, uiEdit, uiSeqLev;
    };
    const Case aCases[] = {
        {"", "", 0, 0, 0},
        {"ACGT", "ACGT", 0, 0, 0},
        {"", "ACG", 3, 3, 0},
        {"ACGT", "TGCA", 4, 4, 3},
        // One letter inserted: the tail shifts, Hamming counts it all, the
        // free end forgives the letter pushed out.
        {"ACGTACGT", "AACGTACG", 7, 2, 1},
        {"ACGTAC", "CGTACA", 6, 2, 1},
        {"GATTACA", "GATTACA", 0, 0, 0},
        {"KITTEN", "SITTING", 3, 3, 2},
        {"AAAA", "AAAAT", 1, 1, 0},
        {"ACGTTT", "ACGAAA", 3, 3, 3},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(HammingDistance(c.a, c.b), c.uiHamming);
        EXPECT_EQ(EditDistance(c.a, c.b), c.uiEdit);
        EXPECT_EQ(SeqLevDistance(c.a, c.b), c.uiSeqLev);
        EXPECT_EQ(SeqLevDistance(c.b, c.a), c.uiSeqLev);
    }
    EXPECT_EQ(DistanceRevComp("AACGTN"), "NACGTT");
    EXPECT_EQ(DistanceRcOf(dkHamming, "AACG", "CGTT"), 0u);
    EXPECT_EQ(std::string(DistanceKindName(dkSeqLev)), "Sequence-Levenshtein");
}

// Every kind and bound on random pairs of equal and of different lengths,
// over two and four letters (two letters make close pairs common): the
// bounded form is min(literal, bound), the exact form the literal value.
TEST(UnitDistance, BoundedFormsEqualTheLiteralTables)
{
    std::mt19937 rng(7);
    for (int t = 0; t < 20000; ++t) {
        const int iLetters = t % 2 ? 4 : 2;
        const size_t uiLenA = rng() % 20, uiLenB = t % 3 ? uiLenA : rng() % 20;
        const std::string a = RandomStrand(rng, uiLenA, iLetters), b = RandomStrand(rng, uiLenB, iLetters);
        for (DistanceKind eKind : {dkHamming, dkEdit, dkSeqLev}) {
            const uint32_t uiLiteral = Literal(eKind, a, b);
            SCOPED_TRACE(a + " " + b + " " + DistanceKindName(eKind));
            ASSERT_EQ(DistanceOf(eKind, a, b), uiLiteral);
            for (uint32_t uiBound = 0; uiBound <= 8; ++uiBound)
                ASSERT_EQ(DistanceWithin(eKind, a, b, uiBound), std::min(uiLiteral, uiBound)) << uiBound;
            ASSERT_EQ(DistanceRcWithin(eKind, a, b, 6), std::min(Literal(eKind, a, DistanceRevComp(b)), 6u));
        }
    }
}

// Strands longer than the rows kept on the stack.
TEST(UnitDistance, LongStrandsTakeTheirRowsFromTheHeap)
{
    std::mt19937 rng(11);
    for (int t = 0; t < 20; ++t) {
        const std::string a = RandomStrand(rng, 300, 2);
        std::string b = a;
        b.erase(rng() % b.size(), 1);
        b.insert(b.begin() + long(rng() % b.size()), 'T');
        b[rng() % b.size()] = 'G';
        for (DistanceKind eKind : {dkEdit, dkSeqLev}) {
            ASSERT_EQ(DistanceOf(eKind, a, b), Literal(eKind, a, b));
            ASSERT_EQ(DistanceWithin(eKind, a, b, 2), std::min(Literal(eKind, a, b), 2u));
        }
    }
}

TEST(UnitDistance, PackedStrands)
{
    std::mt19937 rng(3);
    for (int t = 0; t < 5000; ++t) {
        const size_t uiLen = 1 + rng() % uiDistancePackMax;
        const std::string a = RandomStrand(rng, uiLen, 4), b = RandomStrand(rng, uiLen, 4);
        ASSERT_TRUE(DistancePacks(a));
        ASSERT_EQ(HammingPacked(DistancePack(a), DistancePack(b)), LiteralHamming(a, b));
        ASSERT_EQ(DistancePackedRevComp(DistancePack(a), uint32_t(uiLen)), DistancePack(DistanceRevComp(a)));
    }
    EXPECT_FALSE(DistancePacks(std::string(33, 'A')));
    EXPECT_FALSE(DistancePacks("ACGN"));
}

TEST(UnitDistance, WindowRuleDistanceAndLongestRun)
{
    // ceil((L_s - L_c + 1) / L_c): 12 letters, windows of 4 give 3 edits.
    EXPECT_EQ(WindowRuleDistance(12, 4), 3u);
    EXPECT_EQ(WindowRuleDistance(16, 4), 4u);
    EXPECT_EQ(WindowRuleDistance(16, 5), 3u);
    EXPECT_EQ(WindowRuleDistance(4, 4), 1u);
    EXPECT_EQ(WindowRuleDistance(3, 4), 0u);
    EXPECT_EQ(LongestRun(""), 0u);
    EXPECT_EQ(LongestRun("ACGT"), 1u);
    EXPECT_EQ(LongestRun("AACCCGTTTT"), 4u);
}

// Two strands that share no window of L_c letters are at least the window
// rule's edit distance apart: random pairs of 10 letters over four
// letters, windows of 3 to 5.
TEST(UnitDistance, WindowRuleDistanceHoldsForPairsSharingNoWindow)
{
    std::mt19937 rng(5);
    int iChecked = 0;
    for (int t = 0; t < 200000 && iChecked < 2000; ++t) {
        const uint32_t uiWindow = 3 + rng() % 3;
        const std::string a = RandomStrand(rng, 10, 4), b = RandomStrand(rng, 10, 4);
        bool bShared = false;
        for (size_t i = 0; i + uiWindow <= a.size() && !bShared; ++i)
            bShared = b.find(a.substr(i, uiWindow)) != std::string::npos;
        if (bShared) continue;
        ++iChecked;
        ASSERT_GE(EditDistance(a, b), WindowRuleDistance(10, uiWindow)) << a << " " << b;
    }
}

// The figures of a set written out: every pair, literal distances (the
// pairs at the least in a second pass, so that no list of all pairs is held).
DistanceFigures LiteralFigures(const std::vector<std::string>& vs, DistanceKind eKind, bool bRc)
{
    DistanceFigures df;
    const size_t n = vs.size();
    std::vector<std::string> vsRc;
    for (const std::string& s : vs) vsRc.push_back(DistanceRevComp(s));
    const auto Pair = [&](size_t i, size_t j) {
        if (!bRc) return Literal(eKind, vs[i], vs[j]);
        return std::min(Literal(eKind, vs[i], vsRc[j]), Literal(eKind, vs[j], vsRc[i]));
    };
    df.vuiNearest.assign(n, UINT32_MAX);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = bRc ? i : i + 1; j < n; ++j) {
            const uint32_t d = Pair(i, j);
            df.vuiNearest[i] = std::min(df.vuiNearest[i], d);
            df.vuiNearest[j] = std::min(df.vuiNearest[j], d);
        }
    df.uiMin = *std::min_element(df.vuiNearest.begin(), df.vuiNearest.end());
    for (size_t i = 0; i < n; ++i)
        for (size_t j = bRc ? i : i + 1; j < n && df.vuiNearest[i] == df.uiMin; ++j)
            if (Pair(i, j) == df.uiMin) {
                ++df.uiPairsAtMin;
                df.vPairsAtMin.emplace_back(uint32_t(i), uint32_t(j));
            }
    return df;
}

// A set of random strands around a few seeds (so that close pairs are
// common), each seed changed in a few random places.
std::vector<std::string> ClusteredSet(std::mt19937& rng, size_t n, size_t uiLen, bool bIndels)
{
    std::vector<std::string> vsSeeds(1 + rng() % 20), vs;
    for (std::string& s : vsSeeds) s = RandomStrand(rng, uiLen, 4);
    for (size_t k = 0; k < n; ++k) {
        std::string s = vsSeeds[rng() % vsSeeds.size()];
        for (uint32_t e = rng() % (uiLen / 2 + 1); e-- > 0;) {
            const size_t p = rng() % s.size();
            if (bIndels && rng() % 3 == 0) {
                s.erase(p, 1);
                s.insert(s.begin() + long(rng() % (s.size() + 1)), "ACGT"[rng() % 4]);
            } else {
                s[p] = "ACGT"[rng() % 4];
            }
        }
        vs.push_back(s);
    }
    return vs;
}

// The set figures against every pair written out: small sets of every
// kind, and sets large enough for the Hamming index to take its rings.
TEST(UnitDistanceSets, FiguresEqualThoseOfEveryPair)
{
    std::mt19937 rng(13);
    struct Shape {
        size_t n, uiLen;
        int iTrials;
    };
    for (const Shape& sh : {Shape{2, 6, 300}, Shape{9, 8, 200}, Shape{40, 10, 40}, Shape{3000, 16, 3},
                            Shape{2500, 13, 3}, Shape{2000, 32, 2}, Shape{1500, 1, 1}}) {
        for (int t = 0; t < sh.iTrials; ++t) {
            const std::vector<std::string> vs = ClusteredSet(rng, sh.n, sh.uiLen, t % 2 == 1);
            for (DistanceKind eKind : {dkHamming, dkEdit, dkSeqLev}) {
                if (eKind != dkHamming && sh.n > 100) continue;
                for (bool bRc : {false, true}) {
                    SCOPED_TRACE(std::to_string(sh.n) + " " + DistanceKindName(eKind) + (bRc ? " rc" : ""));
                    const DistanceFigures dfFast = DistanceMeasure(vs, eKind, bRc);
                    const DistanceFigures dfPlain = LiteralFigures(vs, eKind, bRc);
                    ASSERT_EQ(dfFast.vuiNearest, dfPlain.vuiNearest);
                    ASSERT_EQ(dfFast.uiMin, dfPlain.uiMin);
                    ASSERT_EQ(dfFast.uiPairsAtMin, dfPlain.uiPairsAtMin);
                    auto vFast = dfFast.vPairsAtMin, vPlain = dfPlain.vPairsAtMin;
                    std::sort(vFast.begin(), vFast.end());
                    vPlain.resize(std::min(vPlain.size(), uiDistancePairsKept));
                    if (dfPlain.uiPairsAtMin <= uiDistancePairsKept) {
                        ASSERT_EQ(vFast, vPlain);
                    }
                    uint64_t uiCounted = 0;
                    for (size_t d = 0; d < dfFast.vuiHistogram.size(); ++d) {
                        const auto uiAt = std::count(dfPlain.vuiNearest.begin(), dfPlain.vuiNearest.end(), d);
                        ASSERT_EQ(dfFast.vuiHistogram[d], uint64_t(uiAt)) << d;
                        uiCounted += dfFast.vuiHistogram[d];
                    }
                    ASSERT_EQ(uiCounted, vs.size());
                }
            }
        }
    }
    // Edit distances of sets large enough for the deletion index, among the
    // strands and to the reverse complements.
    for (const auto& [n, uiLen, bRc] :
         {std::tuple{size_t(2000), size_t(14), false}, std::tuple{size_t(2000), size_t(13), true}}) {
        SCOPED_TRACE(std::to_string(uiLen) + " edit" + (bRc ? " rc" : ""));
        // Clustered strands, and uniformly random ones, whose nearest Hamming
        // partners lie 4 to 6 apart.
        std::vector<std::string> vs = ClusteredSet(rng, n, uiLen, true);
        if (bRc)
            for (std::string& s : vs) s = RandomStrand(rng, uiLen, 4);
        const DistanceFigures dfFast = DistanceMeasure(vs, dkEdit, bRc);
        const DistanceFigures dfPlain = LiteralFigures(vs, dkEdit, bRc);
        ASSERT_EQ(dfFast.vuiNearest, dfPlain.vuiNearest);
        ASSERT_EQ(dfFast.uiMin, dfPlain.uiMin);
        ASSERT_EQ(dfFast.uiPairsAtMin, dfPlain.uiPairsAtMin);
        // Also with the candidates of far strands looked up first, as in
        // sets of tens of thousands.
        const size_t uiLookUpFirst = uiEditLookUpFirst;
        uiEditLookUpFirst = 0;
        const DistanceFigures dfAfter = DistanceMeasureAfter(vs, dkEdit, DistanceMeasure(vs, dkHamming, bRc));
        uiEditLookUpFirst = uiLookUpFirst;
        ASSERT_EQ(dfAfter.vuiNearest, dfPlain.vuiNearest);
        ASSERT_EQ(dfAfter.uiPairsAtMin, dfPlain.uiPairsAtMin);
    }
    // One strand has no partner but its own reverse complement.
    EXPECT_TRUE(DistanceMeasure({"ACGT"}, dkEdit, false).vuiNearest.empty());
    EXPECT_EQ(DistanceMeasure({"ACGT"}, dkHamming, true).uiMin, 0u);
}

} // namespace
