// Strand checks: worked examples of every check, then a randomized
// comparison of the fast checks with the plain versions of literal_checks.h
// over many strands, partial strands, settings and forbidden lists.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "literal_checks.h"
#include "random_checks.h"
#include "test_support.h"

namespace {

using namespace varno_unit;
using namespace random_checks;

using UnitChecks = VarnoTest;

TEST_F(UnitChecks, CompReversesAndComplementsOnlyTheFourBases)
{
    const std::pair<std::string, std::string> aCases[] = {
        {"", ""},           {"A", "T"},       {"AATGC", "GCATT"}, {"GATC", "GATC"}, {"ACGTTG", "CAACGT"},
        {"AxG-c", "c-CxT"}, {"NNAn", "nTNN"}, {"GG\r", "\rCC"},
    };
    for (const auto& [sIn, sOut] : aCases) EXPECT_EQ(Comp(sIn), sOut) << sIn;
}

TEST_F(UnitChecks, GCcontentCountsUpperCaseGAndCOnly)
{
    const std::pair<std::string, uint32_t> aCases[] = {
        {"", 0}, {"ATAT", 0}, {"GCGC", 4}, {"GgCcAT", 2}, {"NGSC", 2}, {"CCCCCCCCCCCCCCCCCCCCCCCC", 24},
    };
    for (const auto& [s, uiGC] : aCases) EXPECT_EQ(GCcontent(s), uiGC) << s;
}

TEST_F(UnitChecks, GCWindowTestJudgesPartialAndFullStrands)
{
    uiLength = 10;
    uiGCmin = 4;
    uiGCmax = 6;
    const std::pair<std::string, bool> aCases[] = {
        {"", true},
        {"AAAAAA", true},   // six others: still room for four G/C
        {"AAAAAAA", false}, // seven others, more than 10 - 4
        {"GGGGGG", true},
        {"GGGGGGG", false}, // seven G/C, more than 6
        {"GGGGAAAAAA", true},
        {"GGGGGGAAAA", true},
        {"GGGAAAAAAA", false}, // three G/C in a full strand
        {"GGGGGGGAAA", false},
        {"ggggAAAAAA", false}, // lower case is no G/C
    };
    bGCCount = true;
    for (const auto& [s, bPass] : aCases) EXPECT_EQ(GCWindowTest(s), bPass) << s;
    bGCCount = false;
    for (const auto& [s, bPass] : aCases) EXPECT_TRUE(GCWindowTest(s)) << s;
}

TEST_F(UnitChecks, SelfCompAndStemFindsPalindromesAndStems)
{
    struct Case {
        uint32_t uiSc, uiHp;
        std::string s;
        bool bFails;
    };
    const Case aCases[] = {
        // self-complementarity with L_sc 4 only
        {4, 0, "GATC", true},
        {4, 0, "ACGT", true},
        {4, 0, "AATT", true},
        {4, 0, "GGCC", true},
        {4, 0, "AGATCA", true},
        {4, 0, "AAAA", false},
        {4, 0, "GAT", false},
        {4, 0, "", false},
        {4, 0, "AAAAGATC", true}, // palindrome at the last window
        {2, 0, "AAT", true},
        {2, 0, "AAA", false},
        {6, 0, "GATC", false},
        {6, 0, "AGATCT", true},
        // hairpins with L_hp 3 only
        {0, 3, "GGGCCC", true},
        {0, 3, "GGGACCC", true},
        {0, 3, "GGGAAACCC", true},
        {0, 3, "AAATTT", true},
        {0, 3, "ATGCAT", true},
        {0, 3, "ACGTAC", false},
        {0, 3, "GGGTTTT", false},
        {0, 3, "GGCC", false},
        {0, 3, "GGGCC", false}, // arms would overlap
        {0, 1, "AT", true},
        {0, 1, "AA", false},
        {0, 1, "A", false},
        {0, 2, "ACTTTTTTTTGT", true}, // arms at both ends
        // both phases
        {4, 3, "GATC", true},
        {4, 3, "AAAAAA", false},
        {4, 3, "GGGTCCC", true},
        // both off
        {0, 0, "GGGCCC", false},
    };
    for (const Case& c : aCases) {
        SetStructure(c.uiSc, c.uiHp, 0);
        EXPECT_EQ(SelfCompAndStem(c.s), c.bFails) << c.s << " L_sc " << c.uiSc << " L_hp " << c.uiHp;
    }
}

TEST_F(UnitChecks, SlidingFindsRepeatedWindows)
{
    struct Case {
        uint32_t uiSl;
        std::string s;
        bool bFails;
    };
    const Case aCases[] = {
        {5, "AAAAAA", true}, {5, "AAAAA", false},  {5, "AAAA", false},   {5, "", false},
        {3, "ATGATG", true}, {3, "ATGCAT", false}, {3, "ATG", false},    {1, "AT", false},
        {1, "AA", true},     {2, "ACGTAC", true},  {2, "ACGTCA", false}, {0, "AAAAAA", false},
    };
    for (const Case& c : aCases) {
        SetStructure(0, 0, c.uiSl);
        EXPECT_EQ(Sliding(c.s), c.bFails) << c.s << " L_sl " << c.uiSl;
    }
}

TEST_F(UnitChecks, InSeqTestCombinesTheThreeTests)
{
    uiLength = 10;
    uiGCmin = 4;
    uiGCmax = 6;
    bGCCount = true;
    SetStructure(4, 3, 3);
    EXPECT_TRUE(InSeqTest(""));
    EXPECT_TRUE(InSeqTest("GCAGT"));
    EXPECT_FALSE(InSeqTest("AAAAAAA")); // GC window
    EXPECT_FALSE(InSeqTest("GACGAC"));  // sliding
    EXPECT_FALSE(InSeqTest("GATC"));    // self-complementary
    EXPECT_FALSE(InSeqTest("GGCAGCC")); // hairpin
}

TEST_F(UnitChecks, ForbiddenInProbeConsultsTheThreeLists)
{
    struct Case {
        std::vector<std::string> vsTemp;
        std::set<std::string> setDead;
        std::vector<std::string> vsWorking;
        std::string s;
        bool bFails;
    };
    const Case aCases[] = {
        {{}, {}, {}, "ACGT", false},
        {{}, {}, {}, "", false},
        {{""}, {}, {}, "ACGT", true},
        {{""}, {}, {}, "", true},
        {{}, {}, {""}, "GGGG", true},
        {{}, {}, {"TTT", ""}, "A", true},
        {{"CGT"}, {}, {}, "ACGTA", true},
        {{"CGA"}, {}, {}, "ACGTA", false},
        {{}, {}, {"GTA"}, "ACGTA", true},
        {{}, {}, {"ACGTAA"}, "ACGTA", false}, // longer than the strand
        {{}, {"ACG"}, {}, "ACG", true},       // equal to a dead end
        {{}, {"ACG"}, {}, "ACGT", false},     // containing one is no reason
        {{}, {"ACG"}, {}, "TACG", false},
        {{"TT"}, {"ACG"}, {"GG"}, "ACGT", false},
        {{"TT"}, {"ACG"}, {"GG"}, "ACGG", true},
        {{"TT"}, {"ACG"}, {"GG"}, "AACGTT", true},
        {{}, {}, {"acg"}, "ACG", false}, // case-sensitive
        {{}, {}, {"N"}, "ACNG", true},
    };
    for (const Case& c : aCases) {
        vsForbTemp = c.vsTemp;
        setForbTemp.clear();
        setForbTemp.insert(c.setDead.begin(), c.setDead.end());
        vsForb = c.vsWorking;
        EXPECT_EQ(ForbiddenInProbe(c.s), c.bFails) << "\"" << c.s << "\"";
    }
}

// Lists replaced by others or grown between two probes: the answer
// follows each list as it is at the time of the probe.
TEST_F(UnitChecks, ForbiddenInProbeFollowsListsReplacedBetweenProbes)
{
    struct Case {
        std::vector<std::string> vsBefore, vsAfter;
        std::string s;
        bool bFails;
    };
    const Case aCases[] = {
        {{"TT"}, {"GG"}, "ATT", false},
        {{"A", "C", "A"}, {"A"}, "CCC", false},
        {{"A", "C", "A"}, {"G", "C", "A"}, "GGG", true},
        {{"TT", "CC"}, {"TT", "CC", "GG"}, "AGGA", true},
    };
    for (const Case& c : aCases) {
        for (std::vector<std::string>* pvsList : {&vsForb, &vsForbTemp}) {
            ResetGener();
            ResetBaseComb();
            *pvsList = c.vsBefore;
            (void)ForbiddenInProbe(c.s);
            *pvsList = c.vsAfter;
            EXPECT_EQ(ForbiddenInProbe(c.s), c.bFails)
                << (pvsList == &vsForb ? "vsForb " : "vsForbTemp ") << c.vsAfter.size() << " entries, probe " << c.s;
        }
    }
}

// ------------------------------------------------------------ randomized

TEST_F(UnitChecks, FastStrandChecksAgreeWithThePlainVersions)
{
    rng.seed(1158);
    Tally tGC, tSelf, tSlide, tIn;
    size_t uiMismatches = 0;
    for (int iSettings = 0; iSettings < 2500 && uiMismatches < 20; ++iSettings) {
        RandomSettings();
        for (int iStrand = 0; iStrand < 60; ++iStrand) {
            const std::string s = StructuredStrand();
            const bool bGC = literal::GCWindowTest(s);
            const bool bSelf = literal::SelfCompAndStem(s);
            const bool bSlide = literal::Sliding(s);
            const bool bIn = literal::InSeqTest(s);
            const bool bSame = GCWindowTest(s) == bGC && SelfCompAndStem(s) == bSelf && Sliding(s) == bSlide &&
                               InSeqTest(s) == bIn && Comp(s) == literal::Comp(s) &&
                               GCcontent(s) == literal::GCcontent(s);
            if (!bSame) {
                ++uiMismatches;
                ADD_FAILURE() << Describe(s) << ": GC " << GCWindowTest(s) << "/" << bGC << " self/stem "
                              << SelfCompAndStem(s) << "/" << bSelf << " sliding " << Sliding(s) << "/" << bSlide
                              << " InSeqTest " << InSeqTest(s) << "/" << bIn << " Comp \"" << Comp(s) << "\"";
            }
            Count(tGC, bGC);
            Count(tSelf, bSelf);
            Count(tSlide, bSlide);
            Count(tIn, bIn);
        }
    }
    for (const Tally* pt : {&tGC, &tSelf, &tSlide, &tIn}) {
        EXPECT_GT(pt->uiTrue, 10000u);
        EXPECT_GT(pt->uiFalse, 10000u);
    }
}

// An entry of a forbidden list: mostly short, some of criton length up to
// 14, some longer than any strand, rarely empty; often a piece of sBase so
// that probes built from sBase meet it.
std::string RandomEntry(const std::string& sBase)
{
    if (Chance(0.01)) return "";
    size_t n;
    const uint32_t uiKind = Draw(0, 19);
    if (uiKind < 2) n = Draw(1, 2);
    else if (uiKind < 14) n = Draw(3, 6);
    else if (uiKind < 18) n = Draw(7, 11);
    else if (uiKind < 19) n = Draw(12, 14);
    else n = Draw(15, 45);
    if (n <= sBase.size() && Chance(0.5)) return sBase.substr(Draw(0, uint32_t(sBase.size() - n)), n);
    return RandomStrand(n);
}

std::vector<std::string> RandomList(const std::string& sBase, uint32_t uiMax)
{
    std::vector<std::string> vs(Draw(0, uiMax));
    for (std::string& s : vs) s = RandomEntry(sBase);
    return vs;
}

// A probe as strand assembly makes them: a prefix of the base strand, a
// random strand, a dead end itself, or a dead end extended by one letter.
std::string RandomProbe(const std::string& sBase)
{
    const uint32_t uiKind = Draw(0, 9);
    if (uiKind < 5) return sBase.substr(0, Draw(0, uint32_t(sBase.size())));
    if (uiKind < 7 || setForbTemp.empty()) return RandomStrand(Draw(0, 40));
    auto it = setForbTemp.begin();
    std::advance(it, Draw(0, uint32_t(setForbTemp.size() - 1)));
    return uiKind < 9 ? *it : *it + RandomStrand(1);
}

TEST_F(UnitChecks, FastForbiddenTestAgreesWithThePlainVersion)
{
    rng.seed(4242);
    Tally tally;
    size_t uiMismatches = 0;
    for (int iScene = 0; iScene < 3000 && uiMismatches < 20; ++iScene) {
        const std::string sBase = RandomStrand(Draw(0, 40));
        // Now and then the lists carry on from the previous scene, as the
        // neighbour pieces and the working list do from set to set.
        if (iScene == 0 || Chance(0.8)) {
            vsForbTemp = RandomList(sBase, 6);
            vsForb = RandomList(sBase, 14);
            setForbTemp.clear();
        }
        for (int iDead = int(Draw(0, 4)); iDead > 0; --iDead)
            setForbTemp.insert(sBase.substr(0, Draw(0, uint32_t(sBase.size()))));
        for (int iProbe = 0; iProbe < 40; ++iProbe) {
            // The lists grow between probes as accepted strands and used
            // neighbours add to them.
            if (Chance(0.05)) vsForb.push_back(RandomEntry(sBase));
            if (Chance(0.03)) vsForbTemp.push_back(RandomEntry(sBase));
            if (Chance(0.05)) setForbTemp.insert(RandomProbe(sBase));
            const std::string s = RandomProbe(sBase);
            const bool bExpected = literal::ForbiddenInProbe(s, vsForbTemp, setForbTemp, vsForb);
            const bool bActual = ForbiddenInProbe(s);
            Count(tally, bExpected);
            if (bActual != bExpected) {
                ++uiMismatches;
                std::string sLists = "vsForbTemp:";
                for (const std::string& e : vsForbTemp) sLists += " \"" + e + "\"";
                sLists += " setForbTemp:";
                for (const std::string& e : setForbTemp) sLists += " \"" + e + "\"";
                sLists += " vsForb:";
                for (const std::string& e : vsForb) sLists += " \"" + e + "\"";
                ADD_FAILURE() << "scene " << iScene << " probe \"" << s << "\": " << bActual << ", expected "
                              << bExpected << "; " << sLists;
            }
        }
    }
    EXPECT_GT(tally.uiTrue, 20000u);
    EXPECT_GT(tally.uiFalse, 20000u);
}

} // namespace
