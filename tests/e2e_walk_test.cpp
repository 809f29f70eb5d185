// The window walk (--walk) as a user meets it: the same seed gives the
// same sets, large sets are written in whole blocks beside their exports,
// a write limit leaves whole strand lines, and the memory check counts the
// bitmap instead of the criton library. Its sets against every rule are
// checked in e2e_properties_test.cpp.
#include <set>

#include "e2e_support.h"
#include "faults_support.h"
#include "literal_checks.h"

using namespace e2e;

namespace {

using Walk = E2eTest;

// Window rule only, windows of 9 bases in strands of 17: 131072 window
// classes, 9 windows a strand, so at most 14563 strands.
Config WindowsOnly(unsigned uiLc = 9, unsigned uiLs = 17)
{
    Config config = DefaultConfig();
    SetKey(config, "L_s[bases]", std::to_string(uiLs));
    SetKey(config, "L_c[bases]", std::to_string(uiLc));
    for (const char* pcKey : {"L_hp[base pairs]", "L_sc[bases]", "GC_min[bases]", "GC_max[bases]", "L_sl[bases]"})
        SetKey(config, pcKey, "");
    SetKey(config, "SeqMax", "1000000");
    SetKey(config, "SetMax", "1");
    return config;
}

// Strands of a parsed set, checked plainly for the set rule: no window of
// a strand equals a window of an earlier strand or of its reverse complement.
void ExpectSetRule(const std::vector<std::string>& vsStrands, size_t uiLc)
{
    std::set<std::string> setTaken;
    for (const std::string& s : vsStrands) {
        for (size_t i = 0; i + uiLc <= s.size(); ++i) ASSERT_EQ(setTaken.count(s.substr(i, uiLc)), 0u) << s;
        const std::string r = literal::Comp(s);
        for (size_t i = 0; i + uiLc <= s.size(); ++i) {
            setTaken.insert(s.substr(i, uiLc));
            setTaken.insert(r.substr(i, uiLc));
        }
    }
}

} // namespace

// The same seed gives the same sets, from either generator, and another
// seed other sets.
TEST_F(Walk, SameSeedSameSets)
{
    Config configCover = WindowsOnly(7, 20);
    SetKey(configCover, "SetMax", "2");
    Config configStrand = DefaultConfig();
    SetKey(configStrand, "L_c[bases]", "6");
    for (const Config& config : {configCover, configStrand}) {
        Write("config.txt", ConfigText(config));
        for (const char* pcRun : {"a", "b", "c"}) {
            const RunResult run =
                RunVarno(sDir, {"--walk", "--seed", *pcRun == 'c' ? "8" : "7", "-o", pcRun, "config.txt"});
            ASSERT_EQ(run.iStatus, 0) << run.sErr;
        }
        for (const char* pcSet : {"/Set1.txt", "/Set2.txt"}) {
            const std::string sA = SetWithoutTimes(ReadTextFile(sDir + "/a" + pcSet));
            EXPECT_GT(sA.size(), 200u);
            EXPECT_EQ(sA, SetWithoutTimes(ReadTextFile(sDir + "/b" + pcSet)));
            EXPECT_NE(sA, SetWithoutTimes(ReadTextFile(sDir + "/c" + pcSet)));
        }
        fs::remove_all(sDir + "/a");
        fs::remove_all(sDir + "/b");
        fs::remove_all(sDir + "/c");
    }
}

// A set of more than three blocks: the console tells what the walk uses in
// place of the criton library and prints no strand lines, the log names the
// generator, the set file has the usual layout and comes near the bound,
// and the exports hold the same strands in the same order.
TEST_F(Walk, LargeSetWithExports)
{
    Write("config.txt", ConfigText(WindowsOnly()));
    const RunResult run = RunVarno(sDir, {"--walk", "--fasta", "--tsv", "--seed", "3", "-o", "out", "config.txt"});
    ASSERT_EQ(run.iStatus, 0) << run.sErr;
    EXPECT_TRUE(HasLine(run.sOut, "Window walk: 262144 windows of 9 bases in a bitmap of 32 KiB, no criton library"))
        << run.sOut;
    EXPECT_TRUE(HasLine(run.sOut, "Generator: trail cover (no strand test beyond the windows)"));
    EXPECT_FALSE(Contains(run.sOut, "sequences stored in"));
    EXPECT_FALSE(Contains(run.sOut, ". sequence: "));
    EXPECT_TRUE(HasLine(ReadTextFile(sDir + "/out/log.txt"), "Generator: window walk (--walk)"));

    const SetFile set = ParseSetFile(ReadTextFile(sDir + "/out/Set1.txt"), 1, false);
    ASSERT_EQ(set.sProblem, "");
    EXPECT_FALSE(set.bNoGuarantee);
    EXPECT_GE(set.vsLines.size(), 14563u * 95 / 100);
    EXPECT_LE(set.vsLines.size(), 14563u);
    EXPECT_TRUE(HasLine(run.sOut, std::to_string(set.vsLines.size()) +
                                      " sequences generated. Maximum numbers of sequences was set to 1000000."));
    for (const std::string& s : set.vsLines) ASSERT_EQ(s.size(), 17u) << s;
    ExpectSetRule(set.vsLines, 9);
    const RunResult check = RunVarno(sDir, {"--check", "out/Set1.txt", "config.txt"});
    EXPECT_EQ(check.iStatus, 0) << check.sErr;
    EXPECT_TRUE(HasLine(check.sOut, std::to_string(set.vsLines.size()) + " strands checked: " +
                                        std::to_string(set.vsLines.size()) + " pass, 0 fail (0 violations)"))
        << check.sOut.substr(0, 2000);

    const std::vector<std::string> vsFasta = SplitLines(ReadTextFile(sDir + "/out/Set1.fasta"));
    const std::vector<std::string> vsTsv = SplitLines(ReadTextFile(sDir + "/out/strands.tsv"));
    ASSERT_EQ(vsFasta.size(), 2 * set.vsLines.size() + 1);
    ASSERT_EQ(vsTsv.size(), set.vsLines.size() + 2);
    for (size_t k = 0; k < set.vsLines.size(); ++k) {
        const std::string& s = set.vsLines[k];
        const std::string sGC = std::to_string(literal::GCcontent(s));
        ASSERT_EQ(vsFasta[2 * k], ">Set1_" + std::to_string(k + 1) + " gc=" + sGC);
        ASSERT_EQ(vsFasta[2 * k + 1], s);
        ASSERT_EQ(vsTsv[k + 1], "1\t" + std::to_string(k + 1) + "\t" + s + "\t" + sGC + "\t\t");
    }
}

// Under a file-size limit the block that does not fit is cut back out:
// the set file keeps whole strand lines, and the run ends with status 3.
TEST_F(Walk, FileSizeLimitLeavesWholeStrandLines)
{
    Write("config.txt", ConfigText(WindowsOnly()));
    RunOptions options;
    options.llFileSizeLimit = 100000;
    const RunResult run = RunVarno(sDir, {"--walk", "--seed", "3", "-o", "out", "config.txt"}, options);
    EXPECT_EQ(run.iStatus, 3) << run.sErr;
    EXPECT_TRUE(Contains(run.sOut, "Error writing output-file\nExit programm with error 3."));
    const std::string sSet = ReadTextFile(sDir + "/out/Set1.txt");
    EXPECT_LE(sSet.size(), 100000u);
    const std::vector<std::string> vsLines = SplitLines(sSet);
    ASSERT_GE(vsLines.size(), 3u);
    EXPECT_EQ(vsLines.back(), "");
    for (size_t k = 2; k + 1 < vsLines.size(); ++k) {
        EXPECT_EQ(vsLines[k].size(), 17u) << vsLines[k];
        EXPECT_EQ(vsLines[k].find_first_not_of("ACGT"), std::string::npos) << vsLines[k];
    }
}

// The memory check counts the walk's bitmap and trail stack, not a criton
// library: windows of 14 bases need about 177 MiB for the whole trail and
// 64 MiB for the strand walk, so 150 MiB of address space refuse the one
// and let the other run.
TEST_F(Walk, MemoryCheckCountsTheBitmap)
{
    if (faults::bSanitizerBuild) GTEST_SKIP() << "sanitizer builds cannot run under a small address space";
    if (faults::Shell("command -v prlimit") != 0) GTEST_SKIP() << "prlimit is missing";
    const fs::path pathWork = fs::path(sDir) / "work";
    fs::create_directory(pathWork);
    faults::RunOptions options;
    options.sPrefix = "prlimit --as=" + std::to_string(150 << 20);
    options.iTimeoutSeconds = 60;
    // A SeqMax above half the bound: the whole trail, with its stack and
    // the room of the trail tuning.
    Config config = WindowsOnly(14, 30);
    SetKey(config, "SeqMax", "100000000");
    WriteTextFile(pathWork.string(), "cover.txt", ConfigText(config));
    SetKey(config, "L_hp[base pairs]", "5");
    SetKey(config, "SeqMax", "5");
    WriteTextFile(pathWork.string(), "strand.txt", ConfigText(config));

    const faults::Outcome outCover = faults::RunVarno(pathWork, {"--walk", "cover.txt"}, options);
    faults::ExpectCleanEnd(outCover);
    EXPECT_EQ(outCover.iStatus, 4) << outCover.sErr;
    EXPECT_TRUE(Contains(outCover.sErr, "Not enough memory for the window walk: about 273 MiB needed for L_c 14"))
        << outCover.sErr;
    EXPECT_TRUE(faults::OutputDirs(pathWork).empty());

    const faults::Outcome outStrand = faults::RunVarno(pathWork, {"--walk", "-o", "out", "strand.txt"}, options);
    faults::ExpectCleanEnd(outStrand);
    EXPECT_EQ(outStrand.iStatus, 0) << outStrand.sErr;
    const SetFile set = ParseSetFile(ReadTextFile((pathWork / "out" / "Set1.txt").string()), 1, false);
    EXPECT_EQ(set.sProblem, "");
    EXPECT_EQ(set.vsLines.size(), 5u);
}

// The trail cover comes to the bound: windows of 10 in strands of 22 give
// 524800 window classes, 13 a strand, so at most 40369 strands; the
// trails must begin and end at the 1024 palindromes, and their lengths are
// tuned to whole strands, so a few dozen strands are lost at most. With
// forbidden windows (of L_c letters, barred from the start, and shorter
// ones, found as the walk meets them) and with a SeqMax above half of the
// bound the sets keep every rule, checked plainly.
TEST_F(Walk, TrailCoverComesToTheBound)
{
    struct Case {
        const char* pcWhat;
        const char* pcForbidden;
        const char* pcSeqMax;
        size_t uiLeast, uiMost;
    };
    const Case aCases[] = {
        {"window rule only", nullptr, "1000000", 40300, 40369},
        {"forbidden windows", "ACGTACGTAC\nGGGGG\nTTTACCAGTA\n", "1000000", 39500, 40369},
        {"SeqMax above half of the bound", nullptr, "30000", 30000, 30000},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcWhat);
        Config config = WindowsOnly(10, 22);
        SetKey(config, "SeqMax", c.pcSeqMax);
        Write("config.txt", ConfigText(config));
        if (c.pcForbidden) Write("forbidden.txt", c.pcForbidden);
        const RunResult run = RunVarno(sDir, {"--walk", "--seed", "4", "-o", "out", "config.txt"});
        ASSERT_EQ(run.iStatus, 0) << run.sErr;
        EXPECT_TRUE(HasLine(run.sOut, "Generator: trail cover (no strand test beyond the windows)"));
        const SetFile set = ParseSetFile(ReadTextFile(sDir + "/out/Set1.txt"), 1, false);
        ASSERT_EQ(set.sProblem, "");
        EXPECT_FALSE(set.bNoGuarantee);
        EXPECT_GE(set.vsLines.size(), c.uiLeast);
        EXPECT_LE(set.vsLines.size(), c.uiMost);
        const RunResult check = RunVarno(sDir, {"--check", "out/Set1.txt", "config.txt"});
        EXPECT_EQ(check.iStatus, 0) << check.sOut.substr(0, 2000);
        fs::remove_all(sDir + "/out");
        fs::remove(sDir + "/forbidden.txt");
    }
}

// A set whose strands are rare: hairpin stems of two bases leave few
// strands of 60. The walk ends the set at its bound on tests without a
// strand and says so; with windows of 8 in strands of 30 a whole round of
// starts finds nothing and the set ends complete. Every strand keeps the
// rules either way.
TEST_F(Walk, SetEndsAtThePatienceBoundOrWhenNoStartIsLeft)
{
    struct Case {
        unsigned uiLs, uiLc;
        bool bGivesUp;
    };
    for (const Case& c : {Case{60, 10, true}, Case{30, 8, false}}) {
        SCOPED_TRACE(c.uiLs);
        Config config = WindowsOnly(c.uiLc, c.uiLs);
        SetKey(config, "L_hp[base pairs]", "2");
        SetKey(config, "SeqMax", "1000");
        Write("config.txt", ConfigText(config));
        const std::string sOut = "out" + std::to_string(c.uiLs);
        const RunResult run = RunVarno(sDir, {"--walk", "--seed", "1", "-o", sOut, "config.txt"});
        ASSERT_EQ(run.iStatus, 0) << run.sErr;
        EXPECT_EQ(HasLine(run.sOut, "Walk stopped: 4194304 candidate tests without a strand"), c.bGivesUp);
        const SetFile set = ParseSetFile(ReadTextFile(sDir + "/" + sOut + "/Set1.txt"), 1, false);
        ASSERT_EQ(set.sProblem, "");
        EXPECT_EQ(set.bNoGuarantee, c.bGivesUp);
        EXPECT_GT(set.vsLines.size(), 100u);
        EXPECT_LT(set.vsLines.size(), 1000u);
        ResetConfig();
        uiLength = c.uiLs;
        bHairpin = true;
        uiStem = 2;
        for (const std::string& s : set.vsLines) EXPECT_FALSE(literal::SelfCompAndStem(s)) << s;
        ResetConfig();
        ExpectSetRule(set.vsLines, c.uiLc);
    }
}

// A whole library under strand tests beside the window rule, windows of 9
// in strands of 17: GC 7 to 10 and no run of four equal bases (as
// forbidden entries), or no repeat of 8 and forbidden entries of several
// lengths that do not come with their reverse complements. The bound
// counts, plainly, the window classes of which a strand may hold a window
// (one that passes on its own every test that fits into it) over the 9
// windows of a strand. The strand walk starts where trails must begin and
// (under the GC window) takes the windows of extreme G/C share first, and
// comes within a few per cent of it (the walk before: 92.6 % and 96.8 %).
// The windows in use are those of the strands with their reverse
// complements and, barred from the start, every window that holds an entry.
TEST_F(Walk, ConstrainedLibraryNearItsClassBound)
{
    struct Case {
        const char* pcWhat;
        std::vector<std::string> vsEntries;
        const char *pcGCmin, *pcGCmax, *pcSliding;
        size_t uiBound, uiPerMille;
    };
    const Case aCases[] = {
        {"GC 7-10, no run of four", {"AAAA", "CCCC", "GGGG", "TTTT"}, "7", "10", "", 13490, 960},
        {"no repeat of 8, entries of 3 to 8 letters",
         {"ACG", "TTGCA", "AAAAAAA", "CCCCCCC", "GGGGGGGG", "TTTTTTT"},
         "",
         "",
         "8",
         14147,
         980},
    };
    const size_t uiLc = 9;
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcWhat);
        auto bHoldsEntry = [&](const std::string& s) {
            for (const std::string& sEntry : c.vsEntries)
                if (s.find(sEntry) != std::string::npos) return true;
            return false;
        };
        auto bRepeats = [&](const std::string& s) {
            const size_t uiSl = std::string(c.pcSliding).empty() ? 0 : std::stoul(c.pcSliding);
            for (size_t i = 0; uiSl > 0 && i + uiSl <= s.size(); ++i)
                for (size_t j = i + 1; j + uiSl <= s.size(); ++j)
                    if (s.compare(i, uiSl, s, j, uiSl) == 0) return true;
            return false;
        };
        size_t uiClasses = 0;
        std::set<std::string> setBarred;
        for (uint32_t w = 0; w < (1u << (2 * uiLc)); ++w) {
            std::string s;
            for (size_t i = 0; i < uiLc; ++i) s += "ACGT"[(w >> (2 * i)) & 3];
            if (bHoldsEntry(s)) setBarred.insert(s);
            const std::string r = literal::Comp(s);
            if (s <= r && ((!bHoldsEntry(s) && !bRepeats(s)) || (!bHoldsEntry(r) && !bRepeats(r)))) ++uiClasses;
        }
        ASSERT_EQ(uiClasses / 9, c.uiBound);
        std::string sForbidden;
        for (const std::string& sEntry : c.vsEntries) sForbidden += sEntry + "\n";
        for (const unsigned uiRunSeed : {1u, 2u}) {
            SCOPED_TRACE(uiRunSeed);
            Config config = WindowsOnly(9, 17);
            SetKey(config, "GC_min[bases]", c.pcGCmin);
            SetKey(config, "GC_max[bases]", c.pcGCmax);
            SetKey(config, "L_sl[bases]", c.pcSliding);
            Write("config.txt", ConfigText(config));
            Write("forbidden.txt", sForbidden);
            const RunResult run =
                RunVarno(sDir, {"--walk", "--seed", std::to_string(uiRunSeed), "-o", "out", "config.txt"});
            ASSERT_EQ(run.iStatus, 0) << run.sErr;
            EXPECT_TRUE(HasLine(run.sOut, "Generator: strand walk (strand tests as each strand grows)"));
            const SetFile set = ParseSetFile(ReadTextFile(sDir + "/out/Set1.txt"), 1, false);
            ASSERT_EQ(set.sProblem, "");
            EXPECT_GE(set.vsLines.size() * 1000, c.uiBound * c.uiPerMille);
            ExpectSetRule(set.vsLines, uiLc);
            std::set<std::string> setInUse = setBarred;
            for (const std::string& s : set.vsLines) {
                const std::string r = literal::Comp(s);
                for (size_t i = 0; i + uiLc <= s.size(); ++i) {
                    setInUse.insert(s.substr(i, uiLc));
                    setInUse.insert(r.substr(i, uiLc));
                }
            }
            EXPECT_TRUE(HasLine(run.sOut, "Windows in use: " + std::to_string(setInUse.size()) + " of 262144"));
            const RunResult check = RunVarno(sDir, {"--check", "out/Set1.txt", "config.txt"});
            EXPECT_EQ(check.iStatus, 0) << check.sOut.substr(0, 2000);
            fs::remove_all(sDir + "/out");
        }
    }
}

// Once the strand walk is stuck its set is repaired: strands through the
// windows it left free, and two strands for one where a strand next to
// them is taken out. GC 7 to 10 and no run of four, windows of 9 in
// strands of 17 (bound 13490): the walk alone made 13,083 to 13,101 with
// seeds 1 to 3, the repaired sets hold 13,202 to 13,216. Each set is
// replaced whole, so the set file, its FASTA file and the table (two sets
// in one) must still agree strand by strand, and pass the plain check;
// the same seed gives the same sets.
TEST_F(Walk, RepairFillsWhatTheWalkLeaves)
{
    Config config = WindowsOnly(9, 17);
    SetKey(config, "GC_min[bases]", "7");
    SetKey(config, "GC_max[bases]", "10");
    SetKey(config, "SetMax", "2");
    Write("config.txt", ConfigText(config));
    Write("forbidden.txt", "AAAA\nCCCC\nGGGG\nTTTT\n");
    for (const char* pcRun : {"a", "b"}) {
        const RunResult run = RunVarno(sDir, {"--walk", "--fasta", "--tsv", "--seed", "1", "-o", pcRun, "config.txt"});
        ASSERT_EQ(run.iStatus, 0) << run.sErr;
    }
    const std::vector<std::string> vsTsv = SplitLines(ReadTextFile(sDir + "/a/strands.tsv"));
    size_t uiRow = 1;
    for (const unsigned uiSet : {1u, 2u}) {
        SCOPED_TRACE(uiSet);
        const std::string sName = "/Set" + std::to_string(uiSet);
        const std::string sSetFile = ReadTextFile(sDir + "/a" + sName + ".txt");
        EXPECT_EQ(SetWithoutTimes(sSetFile), SetWithoutTimes(ReadTextFile(sDir + "/b" + sName + ".txt")));
        const SetFile set = ParseSetFile(sSetFile, uiSet, false);
        ASSERT_EQ(set.sProblem, "");
        EXPECT_GE(set.vsLines.size(), 13170u);
        ExpectSetRule(set.vsLines, 9);
        const RunResult check = RunVarno(sDir, {"--check", "a" + sName + ".txt", "config.txt"});
        EXPECT_EQ(check.iStatus, 0) << check.sOut.substr(0, 2000);
        EXPECT_TRUE(Contains(check.sOut, " pass, 0 fail (0 violations)\n")) << check.sOut.substr(0, 2000);
        const std::vector<std::string> vsFasta = SplitLines(ReadTextFile(sDir + "/a" + sName + ".fasta"));
        ASSERT_EQ(vsFasta.size(), 2 * set.vsLines.size() + 1);
        ASSERT_GE(vsTsv.size(), uiRow + set.vsLines.size());
        for (size_t k = 0; k < set.vsLines.size(); ++k, ++uiRow) {
            const std::string& s = set.vsLines[k];
            const std::string sGC = std::to_string(literal::GCcontent(s));
            const std::string sIndex = std::to_string(k + 1);
            ASSERT_EQ(vsFasta[2 * k], ">Set" + std::to_string(uiSet) + "_" + sIndex + " gc=" + sGC);
            ASSERT_EQ(vsFasta[2 * k + 1], s);
            ASSERT_EQ(vsTsv[uiRow], std::to_string(uiSet) + "\t" + sIndex + "\t" + s + "\t" + sGC + "\t\t");
        }
    }
    EXPECT_EQ(ReadTextFile(sDir + "/a/strands.tsv"), ReadTextFile(sDir + "/b/strands.tsv"));
}
