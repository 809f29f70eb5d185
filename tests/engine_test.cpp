// Criton library, strand acceptance and strand assembly, exercised through
// the module functions with small hand-made settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "modBaseComb.h"
#include "modChecks.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modGener.h"
#include "modOutput.h"
#include "modRandom.h"
#include "modSeqFiles.h"
#include "modShared.h"
#include "modThermo.h"
#include "test_support.h"

namespace {

std::vector<std::string> Texts(const std::vector<uint32_t>& vuiCodes)
{
    std::vector<std::string> vsTexts;
    for (uint32_t uiCode : vuiCodes) vsTexts.push_back(CritonText(uiCode));
    return vsTexts;
}

// Makes a master vector hold exactly the critons given (of one length).
void SetMaster(CritonSet& cs, const std::vector<uint32_t>& vuiCodes)
{
    CritonSetClear(cs);
    for (uint32_t uiCode : vuiCodes) CritonSetAdd(cs, uiCode);
}

std::vector<std::string> Split(const std::string& sText)
{
    std::vector<std::string> vsWords;
    std::istringstream iss(sText);
    std::string sWord;
    while (iss >> sWord) vsWords.push_back(sWord);
    return vsWords;
}

// Every module at its program-start state, settings as after validation
// of a configuration with all structure tests off.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        varno_unit::ResetAllModules();
        bFraying = false;
        bGCCount = false;
        sDir =
            std::filesystem::temp_directory_path() / ("varno-engine-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(sDir);
        std::filesystem::create_directories(sDir);
        Name = sDir.string() + "/";
    }
    void TearDown() override { std::filesystem::remove_all(sDir); }

    void Lengths(uint32_t uiS, uint32_t uiC)
    {
        uiLength = uiS;
        uiCriton = uiC;
        puiLength = &uiLength;
        puiCriton = &uiCriton;
        FinishConfigFile();
    }

    std::string SetFile(uint32_t uiSet) const
    {
        std::ifstream ifs(sDir / ("Set" + std::to_string(uiSet) + ".txt"));
        std::stringstream ss;
        ss << ifs.rdbuf();
        return ss.str();
    }

    std::filesystem::path sDir;
};

TEST_F(EngineTest, CritonTextAndCodeRoundTrip)
{
    EXPECT_EQ(CritonText(4), "A");
    EXPECT_EQ(CritonText(7), "C");
    EXPECT_EQ(CritonText(16 + 1), "TA");
    for (uint32_t uiCode : {4u, 19u, 1024u, 2047u, 1500u, 268435456u, 536870911u})
        EXPECT_EQ(CritonCode(CritonText(uiCode)), uiCode);
    EXPECT_EQ(CritonLength(1u << 28), 14u);
}

TEST_F(EngineTest, EnumerationOrderFirstLetterFastest)
{
    Lengths(4, 2);
    testing::internal::CaptureStdout();
    BasisSeq();
    std::string sOut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Texts(CritonSetCodes(csBasisCr0)),
              (std::vector<std::string>{"AA", "TA", "GA", "CA", "AT", "TT", "GT", "CT", "AG", "TG", "GG", "CG", "AC",
                                        "TC", "GC", "CC"}));
    EXPECT_EQ(sOut, "16 sequences stored in Basis-Vector\n16 sequences stored in Last-Vector\n");
}

TEST_F(EngineTest, LengthTwoSelfComplementaryWithGCEnds)
{
    Lengths(4, 2);
    bSelfCompl = true;
    uiSelfCompl = 2;
    bFraying = true;
    testing::internal::CaptureStdout();
    BasisSeq();
    std::string sOut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Texts(CritonSetCodes(csFirstCr0)), Split("GA CA GT CT GG CC"));
    EXPECT_EQ(Texts(CritonSetCodes(csBasisCr0)), Split("AA GA CA TT GT CT AG TG GG AC TC CC"));
    EXPECT_EQ(Texts(CritonSetCodes(csLastCr0)), Split("AG TG GG AC TC CC"));
    EXPECT_EQ(sOut, "6 sequences stored in First-Vector\n12 sequences stored in Basis-Vector\n"
                    "6 sequences stored in Last-Vector\n");
}

TEST_F(EngineTest, LengthTwoWithoutGCEndsLastEqualsBasis)
{
    Lengths(4, 2);
    bSelfCompl = true;
    uiSelfCompl = 2;
    testing::internal::CaptureStdout();
    BasisSeq();
    std::string sOut = testing::internal::GetCapturedStdout();
    EXPECT_TRUE((csFirstCr0.uiSize == 0));
    EXPECT_EQ(CritonSetCodes(csLastCr0), CritonSetCodes(csBasisCr0));
    EXPECT_EQ(sOut.find("First-Vector"), std::string::npos);
}

// A strand of one criton takes it from the last vector alone: under GC
// ends that criton must begin and end with G or C. With two critons or
// more only the last base is the last vector's business.
TEST_F(EngineTest, OneCritonStrandUnderGCEndsHasBothEnds)
{
    struct Case {
        uint32_t uiS;
        const char* pcLast;
    };
    for (const Case& c : {Case{2, "GG CG GC CC"}, Case{4, "AG TG GG CG AC TC GC CC"}}) {
        SCOPED_TRACE(c.uiS);
        varno_unit::ResetAllModules();
        Lengths(c.uiS, 2);
        bFraying = true;
        testing::internal::CaptureStdout();
        BasisSeq();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Texts(CritonSetCodes(csLastCr0)), Split(c.pcLast));
    }
}

TEST_F(EngineTest, ForbiddenEntryAWithShortEnd)
{
    Lengths(5, 2);
    bFraying = true;
    WriteToForb("A");
    testing::internal::CaptureStdout();
    BasisSeq();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Texts(CritonSetCodes(csFirstCr0)), Split("GT CT GG CG GC CC"));
    EXPECT_EQ(Texts(CritonSetCodes(csBasisCr0)), Split("TT GT CT TG GG CG TC GC CC"));
    EXPECT_EQ(Texts(CritonSetCodes(csLastCr0)), Split("G C"));
}

TEST_F(EngineTest, EmptyForbiddenEntryRejectsEveryCriton)
{
    Lengths(6, 3);
    WriteToForb("");
    testing::internal::CaptureStdout();
    BasisSeq();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE((csBasisCr0.uiSize == 0));
    EXPECT_TRUE((csLastCr0.uiSize == 0));
}

TEST_F(EngineTest, ForbiddenEntriesLongerThanCritonAreIgnoredByLibrary)
{
    Lengths(6, 3);
    WriteToForb("AAAA");
    WriteToForb("GATTACA");
    testing::internal::CaptureStdout();
    BasisSeq();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(csBasisCr0.uiSize, 64u);
}

// Library sizes of the default settings, with and without GC ends.
TEST_F(EngineTest, DefaultLibrarySizes)
{
    struct Case {
        bool bEnds;
        std::string sExpected;
    };
    for (const Case& c : {Case{false, "900 sequences stored in Basis-Vector\n240 sequences stored in Last-Vector\n"},
                          Case{true, "450 sequences stored in First-Vector\n900 sequences stored in Basis-Vector\n"
                                     "120 sequences stored in Last-Vector\n"}}) {
        ResetCriton();
        Lengths(24, 5);
        bSelfCompl = true;
        uiSelfCompl = 4;
        bHairpin = true;
        uiStem = 3;
        bFraying = c.bEnds;
        testing::internal::CaptureStdout();
        BasisSeq();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.sExpected);
        EXPECT_EQ(li_min, 256);
        EXPECT_EQ(li_max, 511);
    }
}

TEST_F(EngineTest, SuccessDelPrunesEveryWindowKeepingOrder)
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

TEST_F(EngineTest, SuccessDelWithoutDeleteOrWrite)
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

TEST_F(EngineTest, SuccessDelNeighbourLineAndDeltaG)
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
TEST_F(EngineTest, LargeVectorPruningMatchesWindowByWindow)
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

TEST_F(EngineTest, CutToForbTempWindowsOfReverseComplement)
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
TEST_F(EngineTest, BaseCombOneCritonStrandsAndExhaustion)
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

// A basis master of one element is restored and used (it used to be
// skipped, leaving every set empty).
TEST_F(EngineTest, SingleElementMastersAreRestored)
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

// A single forbidden entry longer than L_c is enforced across criton
// boundaries.
TEST_F(EngineTest, SingleForbiddenEntryEnforcedAcrossCritons)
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

TEST_F(EngineTest, AttemptLimitWritesNoGuaranteeLine)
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
TEST_F(EngineTest, DeadEndStoreBeyondItsBoundEndsTheRun)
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

TEST_F(EngineTest, RestartReshufflesAndKeepsDeadEnds)
{
    Lengths(4, 2);
    const std::string sOut = RunDeadEndSet(4);
    EXPECT_NE(sOut.find("Starting 2. attempt\nShuffle sequences in base-vector (contain: 2 sequences).\n"
                        "Shuffle sequences in last-vector (contain: 1 sequences).\nDone!\n"),
              std::string::npos)
        << sOut;
}

// The cgroup limits from a hand-made tree: the least room over the cgroup
// and its ancestors, for the unified (v2) and the memory (v1) hierarchy.
TEST_F(EngineTest, CgroupMemoryLeftFromAFakeTree)
{
    const std::filesystem::path pathRoot = sDir / "cgroup";
    auto Put = [&](const std::string& sFile, const std::string& sText) {
        std::filesystem::create_directories((pathRoot / sFile).parent_path());
        std::ofstream(pathRoot / sFile) << sText;
    };
    sCgroupRoot = pathRoot.string();
    sProcCgroup = (sDir / "proc-cgroup").string();
    struct Case {
        const char* pcName;
        std::string sProc;
        std::vector<std::pair<std::string, std::string>> vFiles;
        uint64_t uiLeft;
    };
    const std::vector<Case> vCases = {
        {"no limit anywhere", "0::/job\n", {{"job/memory.max", "max"}, {"job/memory.current", "5000"}}, UINT64_MAX},
        {"v2, the parent is tighter",
         "0::/job/step\n",
         {{"job/memory.max", "1000000"},
          {"job/memory.current", "400000"},
          {"job/step/memory.max", "900000"},
          {"job/step/memory.current", "100000"}},
         600000},
        {"v2, page cache counts as free",
         "0::/job\n",
         {{"job/memory.max", "1000000"},
          {"job/memory.current", "700000"},
          {"job/memory.stat", "anon 100000\ninactive_file 300000\n"}},
         600000},
        {"v2, over the limit", "0::/job\n", {{"job/memory.max", "1000"}, {"job/memory.current", "2000"}}, 0},
        {"v1 memory line among others",
         "5:cpu,cpuacct:/x\n4:memory:/slurm/job\n0::/\n",
         {{"memory/slurm/memory.limit_in_bytes", "9223372036854771712"},
          {"memory/slurm/job/memory.limit_in_bytes", "1073741824"},
          {"memory/slurm/job/memory.usage_in_bytes", "73741824"}},
         1000000000},
        {"hybrid: v2 under unified",
         "0::/unit\n",
         {{"unified/unit/memory.max", "5000"}, {"unified/unit/memory.current", "1000"}},
         4000},
        {"namespaced: the own cgroup is the mount's root",
         "0::/\n",
         {{"memory.max", "8000"}, {"memory.current", "3000"}},
         5000},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pcName);
        std::filesystem::remove_all(pathRoot);
        std::filesystem::create_directories(pathRoot);
        std::ofstream(sProcCgroup) << c.sProc;
        for (const auto& [sFile, sText] : c.vFiles) Put(sFile, sText);
        EXPECT_EQ(CgroupMemoryLeft(), c.uiLeft);
    }
    sProcCgroup = (sDir / "missing").string();
    EXPECT_EQ(CgroupMemoryLeft(), UINT64_MAX);
}

} // namespace

namespace {

using varno_unit::ConfigWith;
using varno_unit::ReadConfigLines;
using varno_unit::RunCaptured;

// A strand length beyond what the checks and the dead ends can handle is a
// configuration error, not a run that never ends.
TEST(EngineLimits, OverlongStrandIsAConfigurationError)
{
    struct Case {
        const char* pcLength;
        bool bError;
    };
    // A sign or a number beyond 32 bits is refused by the reader instead
    // (unit_config_test.cpp).
    for (const Case& c :
         {Case{"L_s[bases]=10000", false}, Case{"L_s[bases]=10001", true}, Case{"L_s[bases]=4294967295", true}}) {
        varno_unit::ResetAllModules();
        const varno_unit::Outcome outcome = RunCaptured([&] {
            // L_sl 7: 4^7 windows leave room for a strand of 10000 bases.
            ReadConfigLines(ConfigWith({c.pcLength, "GC_min[bases]=", "GC_max[bases]=", "L_sl[bases]=7"}));
            CheckValidConfigFile();
        });
        EXPECT_EQ(outcome.bExited, c.bError) << c.pcLength << outcome.sErr;
        EXPECT_EQ(outcome.sErr.find("Sequence-length must not be bigger than 10000 bases!") != std::string::npos,
                  c.bError)
            << c.pcLength << outcome.sErr;
    }
    varno_unit::ResetAllModules();
}

// A strand with more windows of L_sl bases than there are texts of that
// length cannot pass the sliding test: a configuration error.
TEST(EngineLimits, SlidingThatNoStrandCanMeetIsAConfigurationError)
{
    struct Case {
        const char* pcLength;
        const char* pcSliding;
        bool bError;
    };
    for (const Case& c :
         {Case{"300", "4", true}, Case{"259", "4", false}, Case{"18", "2", true}, Case{"17", "2", false},
          Case{"5", "1", true}, Case{"300", "", false}, Case{"10000", "6", true}, Case{"10000", "7", false}}) {
        SCOPED_TRACE(std::string(c.pcLength) + "/" + c.pcSliding);
        varno_unit::ResetAllModules();
        const varno_unit::Outcome outcome = RunCaptured([&] {
            ReadConfigLines(
                ConfigWith({std::string("L_s[bases]=") + c.pcLength, std::string("L_sl[bases]=") + c.pcSliding,
                            "GC_min[bases]=", "GC_max[bases]=", "L_hp[base pairs]=", "L_c[bases]=1"}));
            CheckValidConfigFile();
        });
        EXPECT_EQ(outcome.bExited, c.bError) << outcome.sErr;
        EXPECT_EQ(outcome.sErr.find("No strand can be made: a strand of ") != std::string::npos, c.bError)
            << outcome.sErr;
    }
    varno_unit::ResetAllModules();
}

} // namespace
