// Strand assembly: the neighbour pieces, strands of one criton, forbidden
// entries across critons, the attempt limit, restarts and the bound of the
// dead-end store, with small hand-made settings.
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

class UnitBaseComb : public EngineFixture {};

// No last criton fits after either first criton, so every strand runs
// into a dead end at position 1, which exceeds a budget of 0 at once.
std::string RunDeadEndSet(uint32_t uiAttempts)
{
    uiSeqMax = 5;
    uiMaxAttempt = uiAttempts;
    uiTerminationFactor = 0;
    SetMaster(csBasisCr0, {CritonCode("GA"), CritonCode("CA")});
    SetMaster(csLastCr0, {CritonCode("TC")});
    vsForb0 = {"ATC", "GATC"};
    testing::internal::CaptureStdout();
    SeqGener(1);
    return testing::internal::GetCapturedStdout();
}

TEST_F(UnitBaseComb, CutToForbTempWindowsOfReverseComplement)
{
    Lengths(10, 5);
    uiHairpinStartsequences = 4;
    CutToForbTemp("AACCGT");
    EXPECT_EQ(vsForbTemp, Split("ACGG CGGT GGTT"));
    CutToForbTemp("AACCGT");
    EXPECT_EQ(vsForbTemp.size(), 3u) << "with L_ni <= L_c each distinct window is held once";
    EXPECT_TRUE(ForbiddenInProbe("TTCGGTA"));
    uiHairpinStartsequences = 6;
    CutToForbTemp("AACCAAGGA");
    CutToForbTemp("AACCAAGGA");
    // Reverse complement TCCTTGGTT: TTGGTT holds the short piece GGTT and
    // is blocked; the other windows are held once however often they come.
    EXPECT_EQ(vsForbTemp, Split("ACGG CGGT GGTT TCCTTG CCTTGG CTTGGT"));
    EXPECT_TRUE(ForbiddenInProbe("ACTTGGTA"));
    EXPECT_FALSE(ForbiddenInProbe("AAAAAAAA"));
    uiHairpinStartsequences = 10;
    CutToForbTemp("ACGTACGT");
    EXPECT_EQ(vsForbTemp.size(), 6u) << "a neighbour shorter than L_ni adds no piece";
}

// One strand of a single criton vector: strands come from the last vector
// only when a strand is one criton long.
TEST_F(UnitBaseComb, BaseCombOneCritonStrandsAndExhaustion)
{
    Lengths(3, 3);
    uiSeqMax = 100;
    uiMaxAttempt = 50;
    uiTerminationFactor = 1;
    SetMaster(csBasisCr0, {CritonCode("AAA")});
    SetMaster(csLastCr0, {CritonCode("GGG"), CritonCode("CCC"), CritonCode("GCA")});
    testing::internal::CaptureStdout();
    SeqGener(1);
    std::string sOut = testing::internal::GetCapturedStdout();
    // The last vector keeps the master order, ascending codes: GCA, GGG,
    // CCC. GCA prunes nothing else; GGG prunes CCC through its reverse
    // complement.
    EXPECT_NE(sOut.find("1. sequence: GCA\n"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("2. sequence: GGG\n"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("2 sequences generated. Maximum numbers of sequences was set to 100.\n"), std::string::npos);
    EXPECT_TRUE(bReady);
}

// A single forbidden entry longer than L_c is enforced across criton
// boundaries.
TEST_F(UnitBaseComb, SingleForbiddenEntryEnforcedAcrossCritons)
{
    Lengths(4, 2);
    uiSeqMax = 5;
    uiMaxAttempt = 50;
    uiTerminationFactor = 1;
    SetMaster(csBasisCr0, {CritonCode("GA"), CritonCode("TT")});
    SetMaster(csLastCr0, {CritonCode("TC"), CritonCode("AT")});
    vsForb0 = {"GATC"};
    std::srand(1);
    testing::internal::CaptureStdout();
    SeqGener(1);
    std::string sOut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sOut.find("GATC"), std::string::npos) << sOut;
}

TEST_F(UnitBaseComb, AttemptLimitWritesNoGuaranteeLine)
{
    Lengths(4, 2);
    // With MaxAttempt 2 no restart is made.
    const std::string sOut = RunDeadEndSet(2);
    EXPECT_NE(sOut.find("Maximum attempts reached\n"), std::string::npos) << sOut;
    EXPECT_EQ(sOut.find("Starting 2. attempt"), std::string::npos);
    EXPECT_EQ(SetFile(1), "No guarantee for completeness of the set!\n\n0 sequences generated.\n");
    EXPECT_EQ(uiCount, 1u);
}

// Past its bound the dead-end store ends the run with status 4 and a
// message, instead of growing until the kernel kills the process.
TEST_F(UnitBaseComb, DeadEndStoreBeyondItsBoundEndsTheRun)
{
    Lengths(4, 2);
    uiDeadEndLimit = 100;
    uiSeqMax = 5;
    uiMaxAttempt = 50;
    SetMaster(csBasisCr0, {CritonCode("GA"), CritonCode("CA")});
    SetMaster(csLastCr0, {CritonCode("TC")});
    vsForb0 = {"ATC", "GATC"};
    const varno_unit::Outcome outcome = varno_unit::RunCaptured([] { SeqGener(1); });
    EXPECT_TRUE(outcome.bExited);
    EXPECT_EQ(outcome.iStatus, 4);
    EXPECT_NE(outcome.sErr.find("Not enough memory for the dead ends of the search"), std::string::npos)
        << outcome.sErr;
    EXPECT_EQ(setForbTemp.size(), 2u);
}

TEST_F(UnitBaseComb, RestartReshufflesAndKeepsDeadEnds)
{
    Lengths(4, 2);
    const std::string sOut = RunDeadEndSet(4);
    EXPECT_NE(sOut.find("Starting 2. attempt\nShuffle sequences in base-vector (contain: 2 sequences).\n"
                        "Shuffle sequences in last-vector (contain: 1 sequences).\nDone!\n"),
              std::string::npos)
        << sOut;
}

} // namespace
