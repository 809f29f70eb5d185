// The window codes of the walk and the choice between its two generators.
#include "literal_checks.h"
#include "test_support.h"

using namespace varno_unit;

namespace {

using WalkUnit = VarnoTest;

// The reverse complement of a code is the code of the reverse complement.
TEST_F(WalkUnit, CodesAndReverseComplements)
{
    EXPECT_EQ(WalkCode(""), 0u);
    EXPECT_EQ(WalkCode("A"), 0u);
    EXPECT_EQ(WalkCode("T"), 3u);
    EXPECT_EQ(WalkCode("CA"), 4u);
    EXPECT_EQ(WalkCode("AC"), 1u);
    for (const std::string s : {"A", "GATC", "AATGC", "ACGTTGCAAC", "TTTTTTTTTTTTTT", "GCGCATATGCGCAT"}) {
        SCOPED_TRACE(s);
        const uint32_t uiLen = uint32_t(s.size());
        EXPECT_EQ(WalkRevComp(WalkCode(s), uiLen), WalkCode(literal::Comp(s)));
        EXPECT_EQ(WalkRevComp(WalkRevComp(WalkCode(s), uiLen), uiLen), WalkCode(s));
    }
}

// The trail cover takes each window class at most once and tests nothing
// but windows: any strand test, a neighbouring file, a forbidden entry
// longer than a window, or too few windows for the strand length sends the
// set to the strand walk.
TEST_F(WalkUnit, TrailCoverOnlyWithoutStrandTests)
{
    struct Case {
        const char* pcWhat;
        std::vector<std::string> vsChanges;
        const char* pcForbidden;
        bool bCover;
    };
    const std::vector<std::string> vsWindowsOnly = {"L_s[bases]=25", "L_c[bases]=8", "L_hp[base pairs]=",
                                                    "L_sc[bases]=", "GC_min[bases]=", "GC_max[bases]=",
                                                    "L_sl[bases]="};
    const std::vector<Case> vCases = {
        {"windows only", {}, nullptr, true},
        {"forbidden entries up to L_c", {}, "GGGG\nACGTACGT\n", true},
        {"forbidden entry longer than L_c", {}, "ACGTACGTA\n", false},
        {"hairpin", {"L_hp[base pairs]=5"}, nullptr, false},
        {"self-complementarity", {"L_sc[bases]=6"}, nullptr, false},
        {"sliding", {"L_sl[bases]=6"}, nullptr, false},
        {"GC window", {"GC_min[bases]=10"}, nullptr, false},
        {"GC ends", {"GC_ends=y"}, nullptr, false},
        {"short windows", {"L_c[bases]=3", "L_s[bases]=8"}, nullptr, false},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pcWhat);
        ResetAllModules();
        std::vector<std::string> vsChanges = vsWindowsOnly;
        vsChanges.insert(vsChanges.end(), c.vsChanges.begin(), c.vsChanges.end());
        RunCaptured([&] {
            ReadConfigLines(ConfigWith(vsChanges));
            CheckValidConfigFile();
        });
        if (c.pcForbidden) {
            for (const std::string& sEntry : SplitLines(c.pcForbidden)) WriteToForb(sEntry);
        }
        EXPECT_EQ(WalkTrailCoverApplies(), c.bCover);
    }
    ResetAllModules();
    RunCaptured([&] {
        ReadConfigLines(ConfigWith(vsWindowsOnly));
        CheckValidConfigFile();
    });
    bNeighboringsequences = true;
    EXPECT_FALSE(WalkTrailCoverApplies());
}

}  // namespace
