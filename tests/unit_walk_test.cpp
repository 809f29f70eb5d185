// The walk's window code, its window bitmap and the choice between its
// two generators.
#include "literal_checks.h"
#include "modCoding.h"
#include "modWalkShared.h"
#include "test_support.h"

using namespace varno_unit;

namespace {

using UnitWalk = VarnoTest;

// The window code (A 0, C 1, G 2, T 3, first letter highest): a code's
// text is the text, and the reverse complement of a code is the code of
// the reverse complement.
TEST_F(UnitWalk, CodesAndReverseComplements)
{
    EXPECT_EQ(WindowCodeOf(""), 0u);
    EXPECT_EQ(WindowCodeOf("A"), 0u);
    EXPECT_EQ(WindowCodeOf("T"), 3u);
    EXPECT_EQ(WindowCodeOf("CA"), 4u);
    EXPECT_EQ(WindowCodeOf("AC"), 1u);
    for (const std::string s : {"A", "GATC", "AATGC", "ACGTTGCAAC", "TTTTTTTTTTTTTT", "GCGCATATGCGCAT"}) {
        SCOPED_TRACE(s);
        const uint32_t uiLen = uint32_t(s.size());
        EXPECT_EQ(WindowTextOf(WindowCodeOf(s), uiLen), s);
        EXPECT_EQ(WindowRevComp(WindowCodeOf(s), uiLen), WindowCodeOf(literal::Comp(s)));
        EXPECT_EQ(WindowRevComp(WindowRevComp(WindowCodeOf(s), uiLen), uiLen), WindowCodeOf(s));
    }
}

// The walk's bitmap: a window is counted once however often it is taken, a
// class takes the reverse complement with it (a palindrome is its own),
// and the search for a free window runs from the cursor across words and
// round the end, counts every window it passes, and fails once a whole
// round is scanned.
TEST_F(UnitWalk, BitmapTakesClassesAndFindsFreeWindowsRoundTheCursor)
{
    uiCriton = 4;
    vuiWalkUsed.assign(size_t(WindowCount() / 64), 0);
    TakeClass(WindowCodeOf("AACC"));
    TakeClass(WindowCodeOf("ACGT"));
    TakeWindow(WindowCodeOf("AACC"));
    EXPECT_EQ(uiWalkInUse, 3u);
    EXPECT_TRUE(IsUsed(WindowCodeOf("GGTT")));
    EXPECT_FALSE(IsUsed(WindowCodeOf("AACG")));
    for (uint32_t w = 64; w < 128; ++w) TakeWindow(w);
    std::vector<uint32_t> vuiExpected;
    for (uint32_t k = 0; k < 256; ++k)
        if (!IsUsed((200 + k) % 256)) vuiExpected.push_back((200 + k) % 256);
    uint64_t uiCursor = 200;
    uint64_t uiScanned = 0;
    uint32_t uiWindow = 0;
    std::vector<uint32_t> vuiFound;
    while (NextFreeWindow(uiCursor, uiScanned, uiWindow)) vuiFound.push_back(uiWindow);
    EXPECT_EQ(vuiFound, vuiExpected);
    EXPECT_EQ(uiScanned, 256u);
    uiScanned = 0;
    ASSERT_TRUE(NextFreeWindow(uiCursor, uiScanned, uiWindow));
    EXPECT_EQ(uiWindow, vuiExpected[0]);
    EXPECT_EQ(uiScanned, 1u);
}

// The trail cover takes each window class at most once and tests nothing
// but windows: any strand test, a neighbouring file, a forbidden entry
// longer than a window, or too few windows for the strand length sends the
// set to the strand walk.
TEST_F(UnitWalk, TrailCoverOnlyWithoutStrandTests)
{
    struct Case {
        const char* pcWhat;
        std::vector<std::string> vsChanges;
        const char* pcForbidden;
        bool bCover;
    };
    const std::vector<std::string> vsWindowsOnly = {
        "L_s[bases]=25",  "L_c[bases]=8",   "L_hp[base pairs]=", "L_sc[bases]=",
        "GC_min[bases]=", "GC_max[bases]=", "L_sl[bases]="};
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

} // namespace
