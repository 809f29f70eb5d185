// Strand acceptance and the set level of the engine: the pruning of every
// window of an accepted strand, its console and set-file lines, and the
// working vectors restored from the masters, with small hand-made settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_support.h"
#include "test_support.h"

namespace {

using namespace engine_support;

class UnitGener : public EngineFixture {};

TEST_F(UnitGener, SuccessDelPrunesEveryWindowKeepingOrder)
{
    Lengths(7, 3);
    bFraying = true;
    vsBasisCr = {CritonCode("AAA"), CritonCode("GAT"), CritonCode("ATT"),
                 CritonCode("CCC"), CritonCode("TTC"), CritonCode("AAT")};
    vsFirstCr = {CritonCode("GAT"), CritonCode("CCC")};
    vsLastCr = {CritonCode("ATT")};
    testing::internal::CaptureStdout();
    SuccessDel("GATTCC", true, true, "GATTCC", 1);
    std::string sOut = testing::internal::GetCapturedStdout();
    // Windows GAT, ATT, TTC, TCC: every one removed where present.
    EXPECT_EQ(Texts(vsBasisCr), Split("AAA CCC AAT"));
    EXPECT_EQ(Texts(vsFirstCr), Split("CCC"));
    EXPECT_EQ(Texts(vsLastCr), Split("ATT")) << "last vector untouched unless L_s is a multiple of L_c";
    EXPECT_EQ(vsForb, Split("GAT ATT TTC TCC"));
    EXPECT_EQ(uiSeqCount, 1u);
    EXPECT_EQ(sOut, "1. sequence: GATTCC\n");
    EXPECT_EQ(SetFile(1), "GATTCC\n");
}

TEST_F(UnitGener, SuccessDelWithoutDeleteOrWrite)
{
    Lengths(4, 2);
    bSameLength = true;
    vsBasisCr = {CritonCode("AC"), CritonCode("CG")};
    vsLastCr = vsBasisCr;
    testing::internal::CaptureStdout();
    SuccessDel("ACGT", false, true, "ACGT", 1);
    EXPECT_EQ(vsBasisCr.size(), 2u);
    EXPECT_TRUE(vsForb.empty());
    SuccessDel("ACGT", true, false, "ACGT", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(vsBasisCr.empty());
    EXPECT_TRUE(vsLastCr.empty());
    EXPECT_EQ(vsForb, Split("AC CG GT"));
    EXPECT_EQ(uiSeqCount, 0u);
    EXPECT_FALSE(std::filesystem::exists(sDir / "Set1.txt"));
}

TEST_F(UnitGener, SuccessDelNeighbourLineAndDeltaG)
{
    Lengths(10, 5);
    bNeighboringsequences = true;
    bPostProcess = true;
    FillPostProcessVectors();
    uiSeqCount = 2;
    testing::internal::CaptureStdout();
    SuccessDel("ACGTACGTAC", true, true, "TTTTCCCC", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "3. sequence: TTTTCCCC ACGTACGTAC\n");
    EXPECT_EQ(SetFile(1), "TTTTCCCC ACGTACGTAC\n" + DeltaGLine(PostProcess("ACGTACGTAC")) + "\n");
}

// The single-pass pruning of large vectors against the plain find-and-erase.
TEST_F(UnitGener, LargeVectorPruningMatchesWindowByWindow)
{
    Lengths(16, 8);
    bSameLength = true;
    std::vector<uint32_t> vuiAll;
    for (uint32_t k = 1u << 16; k < (2u << 16); ++k) vuiAll.push_back(k);
    std::srand(7);
    ResetRandom();
    shuffle_vec(vuiAll);
    vsBasisCr = vuiAll;
    vsLastCr = vuiAll;
    const std::string sStrand = "ACGTTGCAGGATCCAA";
    std::vector<uint32_t> vuiExpected = vuiAll;
    for (size_t i = 0; i + 8 <= sStrand.size(); ++i) {
        auto it = std::find(vuiExpected.begin(), vuiExpected.end(), CritonCode(sStrand.substr(i, 8)));
        if (it != vuiExpected.end()) vuiExpected.erase(it);
    }
    SuccessDel(sStrand, true, false, sStrand, 1);
    EXPECT_EQ(vsBasisCr, vuiExpected);
    EXPECT_EQ(vsLastCr, vuiExpected);
    EXPECT_EQ(vsBasisCr.size(), vuiAll.size() - 9);
}

// A basis master of one element is restored and used (it used to be
// skipped, leaving every set empty).
TEST_F(UnitGener, SingleElementMastersAreRestored)
{
    Lengths(4, 2);
    uiSeqMax = 5;
    uiMaxAttempt = 50;
    uiTerminationFactor = 1;
    SetMaster(csBasisCr0, {CritonCode("GA")});
    SetMaster(csLastCr0, {CritonCode("TC")});
    vsForb0 = {"CCCC"};
    testing::internal::CaptureStdout();
    SeqGener(1);
    std::string sOut = testing::internal::GetCapturedStdout();
    EXPECT_NE(sOut.find("Shuffle sequences in base-vector (contain: 1 sequences).\nDone!\n"), std::string::npos);
    EXPECT_NE(sOut.find("1. sequence: GATC\n"), std::string::npos) << sOut;
    EXPECT_EQ(vsForb.front(), "CCCC");
}

} // namespace
