// The two-channel rule: GG starts and dark cycles of a set (sets of one
// length and of several), the table of the colour balance, and the rule as
// the search, the improvement and the walk apply it to one strand.
#include "modDistanceRules.h"
#include "modOptions.h"
#include "modTwoChannel.h"
#include "test_support.h"

namespace {

using UnitTwoChannel = varno_unit::VarnoTest;

TEST_F(UnitTwoChannel, FindsGGStartsAndDarkCycles)
{
    struct Case {
        std::vector<std::string> vsStrands;
        bool bPasses;
        std::vector<size_t> vuiStartsGG;
        std::vector<size_t> vuiDark; // cycles from 1
    };
    const Case aCases[] = {
        {{"ACGT", "CAGG", "GTAC"}, true, {}, {}},
        {{"GGAT", "CAGT"}, false, {0}, {}},
        {{"AGTC", "CGTA"}, false, {}, {2}},
        {{"G", "GG"}, false, {1}, {1, 2}},
        // The longer strand alone reaches cycle 5: its G makes it dark.
        {{"ACGTG", "CATT"}, false, {}, {5}},
        {{"CCGA", "CCT"}, true, {}, {}},
        {{}, true, {}, {}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.vsStrands.empty() ? "(none)" : c.vsStrands[0]);
        const TwoChannelCheck tc = CheckTwoChannel(c.vsStrands);
        EXPECT_EQ(tc.bPasses, c.bPasses);
        EXPECT_EQ(tc.vuiStartsGG, c.vuiStartsGG);
        std::vector<size_t> vuiDark;
        for (size_t i = 0; i < tc.vcb.size(); ++i)
            if (!tc.vcb[i].bSignal) vuiDark.push_back(i + 1);
        EXPECT_EQ(vuiDark, c.vuiDark);
    }
    const TwoChannelCheck tc = CheckTwoChannel({"ACGTG", "CAGT"});
    EXPECT_EQ(tc.vcb[2].auiBases[2], 2u); // two G in the third cycle
    EXPECT_EQ(tc.vcb[4].auiBases[2], 1u); // one strand reaches the fifth
}

TEST_F(UnitTwoChannel, TableGivesSharesOfTheStrandsReachingEachCycle)
{
    EXPECT_EQ(TwoChannelTable(CheckTwoChannel({"AG", "C"})),
              "  cycle      A      C      G      T   red (A, C)  green (A, T)  dark (G)\n"
              "      1      1      1      0      0     100.0 %        50.0 %     0.0 %\n"
              "      2      0      0      1      0       0.0 %         0.0 %   100.0 %  no signal\n");
}

TEST_F(UnitTwoChannel, RuleFailsAStrandStartingWithGGOnlyWhenGiven)
{
    EXPECT_TRUE(DistanceStrandPasses("GGACT"));
    EXPECT_TRUE(DistancePrefixPasses("GG"));
    EXPECT_FALSE(DistanceRulesGiven());
    bOptTwoChannel = true;
    EXPECT_TRUE(DistanceRulesGiven());
    EXPECT_FALSE(DistancePairRulesGiven());
    for (const char* pc : {"GGACT", "GG"}) {
        EXPECT_FALSE(DistanceStrandPasses(pc)) << pc;
        EXPECT_FALSE(DistancePrefixPasses(pc)) << pc;
    }
    for (const char* pc : {"GAGCT", "AGGGG", "G", "CGG"}) {
        EXPECT_TRUE(DistanceStrandPasses(pc)) << pc;
        EXPECT_TRUE(DistancePrefixPasses(pc)) << pc;
    }
    EXPECT_FALSE(DistanceSetHolds({"ACGT", "GGCA"}));
    EXPECT_TRUE(DistanceSetHolds({"ACGT", "GCGA"}));
    EXPECT_FALSE(DistanceAdmit(1, "GGTTCA"));
    EXPECT_EQ(DistanceRulesLogText(), "Distance rules: no strand starting with GG (--two-channel)\n");
}

} // namespace
