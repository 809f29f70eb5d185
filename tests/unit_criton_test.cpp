// The criton library as bit sets: the enumeration on several threads
// against one thread and against crit_check criton by criton, the
// thread-safe criton test against the plain checks, the working last vector
// read from its bit set against the plain vector, and the memory estimate.
#include <gtest/gtest.h>

#include <random>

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

} // namespace
