// The fast forms that replace plain scans in the hot paths, compared with
// the plain forms on many random inputs: the inline generator against the
// C library's rand, the incremental strand checks against the full ones,
// and the substring index against a scan of the list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "literal_checks.h"
#include "modBaseComb.h"
#include "modChecks.h"
#include "modConfig.h"
#include "modGener.h"
#include "modRandom.h"

namespace {

TEST(FastForms, DrawFastYieldsTheNumbersOfRand)
{
    for (uint32_t uiSeed : {0u, 1u, 2u, 42u, 12345u, 2147483647u, 2147483648u, 3000000000u, 4294967295u}) {
        std::srand(uiSeed);
        std::vector<int> viRand(2000000);
        for (int& i : viRand) i = std::rand();
        SeedRandom(uiSeed);
        for (size_t k = 0; k < viRand.size(); ++k) {
            ASSERT_EQ(DrawFast(), viRand[k]) << "seed " << uiSeed << " draw " << k;
        }
    }
    ResetRandom();
}

TEST(FastForms, ShuffleWithDrawFastMatchesShuffleWithRand)
{
    std::vector<uint32_t> vA(100000), vB;
    for (uint32_t k = 0; k < vA.size(); ++k) vA[k] = k;
    vB = vA;
    std::srand(99);
    ResetRandom();
    shuffle_vec(vA);
    SeedRandom(99);
    shuffle_vec(vB);
    EXPECT_EQ(vA, vB);
    ResetRandom();
}

std::string RandomStrand(std::mt19937& rng, size_t n, bool bOdd)
{
    static const char acBases[] = "ACGT";
    static const char acOdd[] = "ACGTacN\r ";
    std::string s;
    for (size_t k = 0; k < n; ++k) s += bOdd ? acOdd[rng() % 9] : acBases[rng() % 4];
    return s;
}

void RandomSettings(std::mt19937& rng)
{
    uiLength = 4 + rng() % 30;
    bSelfCompl = rng() % 2;
    uiSelfCompl = 2 * (1 + rng() % 4);
    bHairpin = rng() % 2;
    uiStem = 1 + rng() % 5;
    bSliding = rng() % 2;
    uiSlidingLength = 1 + rng() % 7;
    bGCCount = rng() % 2;
    uiGCmin = rng() % (uiLength + 1);
    uiGCmax = uiGCmin + rng() % (uiLength - uiGCmin + 1);
}

// For every prefix length that passed the full test, the incremental test
// of the whole strand from that prefix must give the full test's answer.
TEST(FastForms, IncrementalStrandChecksMatchPlainChecks)
{
    std::mt19937 rng(2024);
    for (int iCase = 0; iCase < 60000; ++iCase) {
        RandomSettings(rng);
        const std::string s = RandomStrand(rng, rng() % 36, iCase % 10 == 0);
        ASSERT_EQ(Sliding(s), literal::Sliding(s)) << s;
        ASSERT_EQ(SelfCompAndStem(s), literal::SelfCompAndStem(s)) << s;
        ASSERT_EQ(GCWindowTest(s), literal::GCWindowTest(s)) << s;
        ASSERT_EQ(InSeqTest(s), literal::InSeqTest(s)) << s;
        for (size_t m = 1; m < s.size(); ++m) {
            const std::string sPrefix = s.substr(0, m);
            if (literal::Sliding(sPrefix) || literal::SelfCompAndStem(sPrefix)) break;
            ASSERT_EQ(SlidingFrom(s, m), literal::Sliding(s)) << s << " from " << m;
            ASSERT_EQ(SelfCompAndStemFrom(s, m), literal::SelfCompAndStem(s)) << s << " from " << m;
        }
    }
}

std::vector<std::string> RandomList(std::mt19937& rng, size_t uiCount)
{
    std::vector<std::string> vs;
    for (size_t k = 0; k < uiCount; ++k) {
        size_t uiLen = rng() % 100 == 0 ? 0 : (rng() % 3 == 0 ? 1 + rng() % 20 : 3 + rng() % 3);
        vs.push_back(RandomStrand(rng, uiLen, rng() % 15 == 0));
    }
    return vs;
}

TEST(FastForms, ForbiddenInProbeMatchesPlainScans)
{
    std::mt19937 rng(77);
    for (int iCase = 0; iCase < 3000; ++iCase) {
        ResetBaseComb();
        ResetGener();
        vsForbTemp = RandomList(rng, rng() % 40);
        vsForb = RandomList(rng, rng() % 200);
        for (int k = 0; k < 5; ++k) setForbTemp.insert(RandomStrand(rng, 2 + rng() % 8, false));
        for (int iProbe = 0; iProbe < 60; ++iProbe) {
            const std::string s = iProbe % 7 == 0 && !setForbTemp.empty() ? *setForbTemp.begin()
                                                                            : RandomStrand(rng, rng() % 30, iProbe % 9 == 0);
            ASSERT_EQ(ForbiddenInProbe(s), literal::ForbiddenInProbe(s, vsForbTemp, setForbTemp, vsForb)) << s;
            // Appending to the lists between probes must be picked up.
            if (iProbe % 10 == 0) vsForb.push_back(RandomStrand(rng, 4, false));
            if (iProbe % 13 == 0) vsForbTemp.push_back(RandomStrand(rng, 5, false));
        }
    }
}

// The incremental probe test, as strand assembly uses it: a prefix that
// passed, extended by a criton, against the plain test of the whole probe.
TEST(FastForms, IncrementalForbiddenInProbeMatchesPlainScan)
{
    std::mt19937 rng(5);
    for (int iCase = 0; iCase < 2000; ++iCase) {
        ResetBaseComb();
        ResetGener();
        vsForbTemp = RandomList(rng, rng() % 30);
        vsForb = RandomList(rng, rng() % 300);
        for (int iProbe = 0; iProbe < 40; ++iProbe) {
            const std::string sPrefix = RandomStrand(rng, rng() % 20, false);
            if (literal::ForbiddenInProbe(sPrefix, vsForbTemp, setForbTemp, vsForb)) continue;
            const std::string s = sPrefix + RandomStrand(rng, 1 + rng() % 8, false);
            ASSERT_EQ(ForbiddenInProbeFrom(s, sPrefix.size()),
                      literal::ForbiddenInProbe(s, vsForbTemp, setForbTemp, vsForb))
                << s << " from " << sPrefix.size();
        }
    }
}

}  // namespace
