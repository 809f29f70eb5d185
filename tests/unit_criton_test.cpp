// The criton library as bit sets: the enumeration on several threads
// against one thread and against crit_check criton by criton, the
// thread-safe criton test against the plain checks, the working last vector
// read from its bit set against the plain vector, and the memory estimate;
// then the criton codes, the enumeration order, the masters of small
// hand-made settings and the cgroup memory limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine_support.h"
#include "literal_checks.h"
#include "modChecks.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modGener.h"
#include "modOptions.h"
#include "modRandom.h"
#include "modSeqFiles.h"
#include "test_support.h"

namespace {

// The three masters and the console lines of one enumeration.
struct Library {
    std::vector<uint32_t> vuiFirst, vuiBasis, vuiLast;
    std::string sOut;
};

Library Masters(const std::string& sOut)
{
    return {CritonSetCodes(csFirstCr0), CritonSetCodes(csBasisCr0), CritonSetCodes(csLastCr0), sOut};
}

// BasisSeq on uiThreads threads, from empty masters.
Library Enumerate(uint32_t uiThreads)
{
    ResetCriton();
    uiCritonThreads = uiThreads;
    SwitchFour(uiCriton);
    testing::internal::CaptureStdout();
    BasisSeq();
    return Masters(testing::internal::GetCapturedStdout());
}

// Both passes criton by criton through crit_check, which tests with the
// engine's own SelfCompAndStem.
Library EnumerateOneByOne()
{
    ResetCriton();
    for (long k = long(1) << (2 * uiCriton); k < long(2) << (2 * uiCriton); ++k) crit_check(CritonText(k), false);
    for (long k = long(1) << (2 * uiShortEndNumber); k < long(2) << (2 * uiShortEndNumber); ++k)
        crit_check(CritonText(k), true);
    return Masters("");
}

// Settings of the criton tests: strand length as a function of L_c, GC
// ends, L_sc and L_hp (0: off), forbidden entries.
struct Setting {
    const char* pcName;
    uint32_t uiTimes, uiPlus; // L_s = uiTimes * L_c + uiPlus
    bool bEnds;
    uint32_t uiSc, uiHp;
    std::vector<std::string> vsForbidden;
};

const std::vector<Setting> vSettings = {
    {"nothing to test", 2, 0, false, 0, 0, {}},
    {"GC ends, L_sc 4, L_hp 2, end length 1", 2, 1, true, 4, 2, {}},
    {"GC ends, one criton per strand, L_sc 3", 1, 0, true, 3, 0, {}},
    {"forbidden entries, L_sc 6, L_hp 3", 3, 2, false, 6, 3, {"ACG", "TT", "GATTACAGATTACA", "ccg", "GGNC"}},
    {"GC ends, forbidden entries, L_hp 1", 2, 0, true, 0, 1, {"CA", "GGG"}},
};

class UnitCriton : public varno_unit::VarnoTest {
protected:
    void Apply(const Setting& s, uint32_t uiLc)
    {
        varno_unit::ResetAllModules();
        uiCriton = uiLc;
        uiLength = s.uiTimes * uiLc + s.uiPlus;
        puiLength = &uiLength;
        puiCriton = &uiCriton;
        FinishConfigFile();
        bFraying = s.bEnds;
        bSelfCompl = s.uiSc != 0;
        uiSelfCompl = s.uiSc;
        bHairpin = s.uiHp != 0;
        uiStem = s.uiHp;
        vsForb0 = s.vsForbidden;
    }
};

// The masters do not depend on the number of threads, and equal those of
// crit_check criton by criton, vector by vector, for every L_c to 10.
TEST_F(UnitCriton, ParallelEnumerationEqualsSequential)
{
    for (uint32_t uiLc = 1; uiLc <= 10; ++uiLc) {
        for (const Setting& s : vSettings) {
            SCOPED_TRACE("L_c " + std::to_string(uiLc) + ", " + s.pcName);
            Apply(s, uiLc);
            const Library one = Enumerate(1);
            const Library many = Enumerate(7);
            const Library plain = EnumerateOneByOne();
            ASSERT_EQ(many.vuiBasis, one.vuiBasis);
            ASSERT_EQ(many.vuiFirst, one.vuiFirst);
            ASSERT_EQ(many.vuiLast, one.vuiLast);
            ASSERT_EQ(many.sOut, one.sOut);
            ASSERT_EQ(plain.vuiBasis, one.vuiBasis);
            ASSERT_EQ(plain.vuiFirst, one.vuiFirst);
            ASSERT_EQ(plain.vuiLast, one.vuiLast);
            ASSERT_EQ(Enumerate(0).vuiBasis, one.vuiBasis) << "every usable core";
        }
    }
}

// The criton test the threads call gives the answers of the plain checks
// on random critons and settings, edge lengths (0 and 1, odd L_sc)
// included.
TEST_F(UnitCriton, CritonTestOfTheThreadsEqualsThePlainChecks)
{
    std::mt19937 rng(77);
    for (int iCase = 0; iCase < 400; ++iCase) {
        varno_unit::ResetAllModules();
        uiCriton = 1 + rng() % uiCritonMax;
        bSelfCompl = rng() % 3 != 0;
        uiSelfCompl = rng() % 17;
        bHairpin = rng() % 3 != 0;
        uiStem = rng() % 9;
        for (int k = 0, n = int(rng() % 4); k < n; ++k) {
            std::string sEntry;
            for (size_t t = 0, m = 1 + rng() % 5; t < m; ++t) sEntry += "ATGC"[rng() % 4];
            vsForb0.push_back(sEntry);
        }
        IndexSync(idxForb0, vsForb0);
        for (int iCriton = 0; iCriton < 200; ++iCriton) {
            std::string sCriton;
            for (uint32_t t = 0; t < uiCriton; ++t) sCriton += "ATGC"[rng() % 4];
            bool bPlain = literal::SelfCompAndStem(sCriton);
            for (const std::string& sEntry : vsForb0)
                bPlain = bPlain || (sEntry.size() <= uiCriton && sCriton.find(sEntry) != std::string::npos);
            ASSERT_EQ(CritonRejectedAlone(sCriton), bPlain)
                << sCriton << " L_sc " << bSelfCompl << "/" << uiSelfCompl << " L_hp " << bHairpin << "/" << uiStem;
        }
    }
}

// Pruned and read at random places, the last vector held as a bit set is
// the plain vector element by element, and becomes it when turned into
// one before a shuffle.
TEST_F(UnitCriton, LastVectorInMasterOrderEqualsThePlainVector)
{
    std::mt19937 rng(5);
    for (uint32_t uiLc : {1u, 3u, 5u}) {
        SCOPED_TRACE(uiLc);
        Apply(vSettings[3], uiLc);
        uiLength = 2 * uiLc;
        FinishConfigFile();
        ASSERT_TRUE(bSameLength);
        Enumerate(1);
        uiLastInOrderLength = 1;
        csLastCr = csLastCr0;
        bLastInOrder = true;
        std::vector<uint32_t> vuiPlain = CritonSetCodes(csLastCr0);
        while (!vuiPlain.empty()) {
            ASSERT_EQ(LastCrSize(), vuiPlain.size());
            // Upwards from 0 as the search reads it, then a few jumps.
            for (size_t i = 0; i < vuiPlain.size(); ++i) ASSERT_EQ(LastCrAt(i), vuiPlain[i]) << i;
            for (int k = 0; k < 20; ++k) {
                const size_t i = rng() % vuiPlain.size();
                ASSERT_EQ(LastCrAt(i), vuiPlain[i]) << i;
            }
            std::string sStrand;
            for (uint32_t t = 0; t < uiLength; ++t) sStrand += "ATGC"[rng() % 4];
            SuccessDel(sStrand, true, false, sStrand, 1);
            for (size_t i = 0; i + uiLc <= sStrand.size(); ++i) {
                auto it = std::find(vuiPlain.begin(), vuiPlain.end(), CritonCode(sStrand.substr(i, uiLc)));
                if (it != vuiPlain.end()) vuiPlain.erase(it);
            }
            if (rng() % 4 == 0) break;
        }
        LastCrToVector();
        EXPECT_FALSE(bLastInOrder);
        EXPECT_EQ(vsLastCr, vuiPlain);
        EXPECT_EQ(LastCrSize(), vuiPlain.size());
    }
}

// A restart that must turn the last vector from its bit set into a plain
// vector first checks the memory for it: in a cgroup with 2 bytes left it
// ends the run with status 4 and a message, after the set file got what the
// set had so far.
class UnitCritonDir : public varno_unit::VarnoDirTest {};

TEST_F(UnitCritonDir, RestartWithoutMemoryForTheLastVectorEndsTheRun)
{
    uiLength = 4;
    uiCriton = 2;
    puiLength = &uiLength;
    puiCriton = &uiCriton;
    FinishConfigFile();
    bFraying = false;
    bGCCount = false;
    uiSeqMax = 5;
    uiMaxAttempt = 4;
    uiTerminationFactor = 0;
    for (const char* pc : {"GA", "CA"}) CritonSetAdd(csBasisCr0, CritonCode(pc));
    CritonSetAdd(csLastCr0, CritonCode("TC"));
    vsForb0 = {"ATC", "GATC"};
    uiLastInOrderLength = 1;
    std::filesystem::create_directories("cgroup/job");
    std::ofstream("cgroup/job/memory.max") << "1000";
    std::ofstream("cgroup/job/memory.current") << "998";
    std::ofstream("proc-cgroup") << "0::/job\n";
    sCgroupRoot = "cgroup";
    sProcCgroup = "proc-cgroup";
    const varno_unit::Outcome outcome = varno_unit::RunCaptured([] { SeqGener(1); });
    EXPECT_TRUE(outcome.bExited);
    EXPECT_EQ(outcome.iStatus, 4);
    EXPECT_EQ(outcome.sErr, "Not enough memory to shuffle the last-criton vector at a restart: about 1 MiB needed, "
                            "0 MiB available. Choose a smaller criton length, or a MaxAttempt of 2 (no restarts).\n");
    EXPECT_NE(outcome.sOut.find("Starting 2. attempt\n"), std::string::npos) << outcome.sOut;
}

// Whole seeded sets with restarts, with and without --balanced-ends: the
// last vector read from its bit set gives the console text and set file of
// the plain vector.
TEST_F(UnitCritonDir, SetsWithTheLastVectorInMasterOrderEqualThoseWithAVector)
{
    for (bool bBalanced : {false, true}) {
        std::string asOut[2], asSet[2];
        for (int iForm = 0; iForm < 2; ++iForm) {
            varno_unit::ResetAllModules();
            uiLength = 9;
            uiCriton = 3;
            puiLength = &uiLength;
            puiCriton = &uiCriton;
            FinishConfigFile();
            bFraying = true;
            bGCCount = false;
            bSliding = true;
            uiSlidingLength = 3;
            uiSeqMax = 40;
            uiMaxAttempt = 6;
            uiTerminationFactor = 0;
            bOptBalancedEnds = bBalanced;
            Enumerate(1);
            uiLastInOrderLength = iForm == 0 ? 1 : 99;
            Name = "form" + std::to_string(iForm) + (bBalanced ? "b/" : "/");
            std::filesystem::create_directories(Name);
            SeedRandom(11);
            asOut[iForm] = varno_unit::RunCaptured([] { SeqGener(1); }).sOut;
            asSet[iForm] = varno_unit::ReadTextFile(Name + "Set1.txt");
        }
        SCOPED_TRACE(bBalanced ? "balanced ends" : "plain ends");
        EXPECT_NE(asOut[0].find("Starting 2. attempt"), std::string::npos) << asOut[0];
        EXPECT_EQ(asOut[0], asOut[1]);
        EXPECT_EQ(asSet[0], asSet[1]);
    }
}

// The estimate of the check, in MiB as its message rounds it: L_c 14 with
// a whole number of critons per strand fits 1,200 MiB and L_c 13 400 MiB;
// GC ends add the first vector; a short last criton is a plain vector.
TEST_F(UnitCriton, MemoryEstimate)
{
    struct Case {
        uint32_t uiS, uiC;
        bool bEnds;
        uint64_t uiMiB;
    };
    const uint64_t uiMiB = 1024 * 1024;
    for (const Case& c : {Case{28, 14, false, 1128}, Case{28, 14, true, 1672}, Case{24, 14, false, 1069},
                          Case{26, 13, false, 288}, Case{24, 12, false, 78}, Case{24, 10, false, 25}}) {
        SCOPED_TRACE(std::to_string(c.uiS) + " " + std::to_string(c.uiC) + " " + std::to_string(c.bEnds));
        varno_unit::ResetAllModules();
        uiCriton = c.uiC;
        uiLength = c.uiS;
        puiLength = &uiLength;
        puiCriton = &uiCriton;
        FinishConfigFile();
        bFraying = c.bEnds;
        EXPECT_EQ((LibraryMemoryNeed() + uiMiB - 1) / uiMiB, c.uiMiB);
    }
}

// ------------------------------------------------------- small settings

using namespace engine_support;

// The library of small hand-made settings, every module at its start state.
class UnitCritonSmall : public EngineFixture {};

TEST_F(UnitCritonSmall, CritonTextAndCodeRoundTrip)
{
    EXPECT_EQ(CritonText(4), "A");
    EXPECT_EQ(CritonText(7), "C");
    EXPECT_EQ(CritonText(16 + 1), "TA");
    for (uint32_t uiCode : {4u, 19u, 1024u, 2047u, 1500u, 268435456u, 536870911u})
        EXPECT_EQ(CritonCode(CritonText(uiCode)), uiCode);
    EXPECT_EQ(CritonLength(1u << 28), 14u);
}

TEST_F(UnitCritonSmall, EnumerationOrderFirstLetterFastest)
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

TEST_F(UnitCritonSmall, LengthTwoSelfComplementaryWithGCEnds)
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

TEST_F(UnitCritonSmall, LengthTwoWithoutGCEndsLastEqualsBasis)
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
TEST_F(UnitCritonSmall, OneCritonStrandUnderGCEndsHasBothEnds)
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

TEST_F(UnitCritonSmall, ForbiddenEntryAWithShortEnd)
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

TEST_F(UnitCritonSmall, EmptyForbiddenEntryRejectsEveryCriton)
{
    Lengths(6, 3);
    WriteToForb("");
    testing::internal::CaptureStdout();
    BasisSeq();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE((csBasisCr0.uiSize == 0));
    EXPECT_TRUE((csLastCr0.uiSize == 0));
}

TEST_F(UnitCritonSmall, ForbiddenEntriesLongerThanCritonAreIgnoredByLibrary)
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
TEST_F(UnitCritonSmall, DefaultLibrarySizes)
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

// The cgroup limits from a hand-made tree: the least room over the cgroup
// and its ancestors, for the unified (v2) and the memory (v1) hierarchy.
TEST_F(UnitCritonSmall, CgroupMemoryLeftFromAFakeTree)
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
