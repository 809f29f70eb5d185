// The fast forms that replace plain scans in the hot paths, compared with
// the plain forms on many random inputs: the inline generator against the
// C library's rand, the incremental strand checks against the full ones,
// and the substring index against a scan of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "literal_checks.h"
#include "modBaseComb.h"
#include "modChecks.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modGener.h"
#include "modProbe.h"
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
            const std::string s = iProbe % 7 == 0 && !setForbTemp.empty()
                                      ? *setForbTemp.begin()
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

} // namespace

namespace {

// The letter-wise decision of strand assembly against the plain checks: a
// prefix that passed, every criton of a short vector as candidate, decided
// one by one (ProbeCandidate) and listed at once (ProbeNextPassing, which
// must hand out exactly the passing indexes in the vector's order). The
// forbidden lists hold entries of many lengths, longer than 32 letters and
// in lower case among them.
TEST(FastForms, LetterWiseDecisionMatchesPlainChecks)
{
    std::mt19937 rng(31);
    size_t uiPassing = 0;
    for (int iCase = 0; iCase < 3000; ++iCase) {
        ResetBaseComb();
        ResetGener();
        ResetProbe();
        RandomSettings(rng);
        vsForbTemp = RandomList(rng, rng() % 10);
        vsForb = RandomList(rng, rng() % 60);
        if (iCase % 5 == 0) vsForb.push_back(RandomStrand(rng, 33 + rng() % 6, false));
        const uint32_t L = 1 + rng() % 4;
        std::vector<uint32_t> vuiVector;
        for (uint32_t k = 0; k < (1u << (2 * L)); ++k)
            if (rng() % 4 != 0) vuiVector.push_back((1u << (2 * L)) | k);
        std::shuffle(vuiVector.begin(), vuiVector.end(), rng);
        std::string sPrefix = RandomStrand(rng, rng() % 30, false);
        while (!sPrefix.empty() &&
               !(literal::InSeqTest(sPrefix) && !literal::ForbiddenInProbe(sPrefix, vsForbTemp, setForbTemp, vsForb)))
            sPrefix.pop_back();
        // Some candidates are dead ends already.
        for (int k = 0; k < 3 && !vuiVector.empty(); ++k)
            setForbTemp.insert(sPrefix + CritonText(vuiVector[rng() % vuiVector.size()]));
        if (!ProbeUsable()) continue;
        ProbeBeginCall();
        ProbeSetPrefix(sPrefix);
        std::vector<size_t> vuiPlain;
        for (size_t i = 0; i < vuiVector.size(); ++i) {
            const std::string s = sPrefix + CritonText(vuiVector[i]);
            const bool bPlain = literal::InSeqTest(s) && !literal::ForbiddenInProbe(s, vsForbTemp, setForbTemp, vsForb);
            ASSERT_EQ(ProbeCandidate(vuiVector[i]), bPlain) << s;
            if (bPlain) vuiPlain.push_back(i);
        }
        uiPassing += vuiPlain.size();
        uiProbeScanFirst = rng() % 3 == 0 ? 48 : rng() % 4;
        ProbePosition pos;
        pos.uiNext = rng() % 3 == 0 ? rng() % (vuiVector.size() + 1) : 0;
        vuiPlain.erase(vuiPlain.begin(), std::lower_bound(vuiPlain.begin(), vuiPlain.end(), pos.uiNext));
        std::vector<size_t> vuiFast;
        for (size_t i; (i = ProbeNextPassing(vuiVector, iCase % 3, pos)) != SIZE_MAX;) vuiFast.push_back(i);
        ASSERT_EQ(vuiFast, vuiPlain) << "prefix " << sPrefix << " L " << L;
    }
    EXPECT_GT(uiPassing, 10000u);
}

} // namespace
