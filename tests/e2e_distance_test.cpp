// Distance rules and reports, end to end: sets made with the rules (by the
// search, the improvement and, for --max-run and --two-channel, the walk)
// keep them as the
// test measures them itself and as --check with the same options judges
// them, while a plain set that breaks them fails that check naming the
// pair; rules that cannot bite change no strand; the distance lines of
// --check --distances, distances.tsv and the refusals of idle options.
#include <algorithm>

#include "e2e_support.h"

using namespace e2e;

namespace {

// 16-base strands of 5-base critons, about 38 strands in a plain run, whose
// least Hamming distance is 6 and least edit distance 5.
Config DistanceConfig()
{
    Config config = DefaultConfig();
    SetKey(config, "L_s[bases]", "16");
    SetKey(config, "L_hp[base pairs]", "");
    SetKey(config, "L_sc[bases]", "");
    SetKey(config, "GC_min[bases]", "6");
    SetKey(config, "GC_max[bases]", "10");
    SetKey(config, "SeqMax", "40");
    SetKey(config, "SetMax", "1");
    SetKey(config, "Seed", "7");
    return config;
}

uint32_t Hamming(const std::string& a, const std::string& b)
{
    uint32_t d = 0;
    for (size_t i = 0; i < a.size(); ++i) d += a[i] != b[i];
    return d;
}

uint32_t Edit(const std::string& a, const std::string& b)
{
    std::vector<std::vector<uint32_t>> t(a.size() + 1, std::vector<uint32_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) t[i][0] = uint32_t(i);
    for (size_t j = 0; j <= b.size(); ++j) t[0][j] = uint32_t(j);
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            t[i][j] = std::min({t[i - 1][j - 1] + (a[i - 1] != b[j - 1]), t[i - 1][j] + 1, t[i][j - 1] + 1});
    return t[a.size()][b.size()];
}

std::string RevComp(const std::string& s)
{
    std::string r(s.rbegin(), s.rend());
    for (char& c : r) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'C' ? 'G' : 'C';
    return r;
}

uint32_t LongestRun(const std::string& s)
{
    uint32_t uiBest = 0;
    for (size_t i = 0, j = 0; i < s.size(); i = j) {
        for (j = i; j < s.size() && s[j] == s[i];) ++j;
        uiBest = std::max(uiBest, uint32_t(j - i));
    }
    return uiBest;
}

class Distance : public E2eTest {
protected:
    // Runs config.txt with the arguments into the directory sOut and returns
    // the strands of Set1.txt.
    std::vector<std::string> MakeSet(const std::string& sOut, std::vector<std::string> vsArgs)
    {
        return MakeSetOf(DistanceConfig(), sOut, std::move(vsArgs));
    }
};

} // namespace

// The rules in the search and the improvement (and --max-run in the walk):
// every pair of the set keeps them as measured here, the check with the
// same options passes the set, and the plain set fails that check with the
// closest earlier strand of a failing strand named.
TEST_F(Distance, RulesBindTheirSetsAndTheCheckAgrees)
{
    const std::vector<std::string> vsPlain = MakeSet("plain", {});
    ASSERT_GE(vsPlain.size(), 10u);
    struct Case {
        const char* pcName;
        std::vector<std::string> vsRules, vsGenerator;
    };
    const std::vector<std::string> vsHamming = {"--min-hamming", "7", "--max-run", "2"};
    const std::vector<std::string> vsEdit = {"--min-edit", "6", "--distance-rc"};
    const Case aCases[] = {{"search", vsHamming, {}},
                           {"improve", vsHamming, {"--improve", "--improve-patience", "60"}},
                           {"edit", vsEdit, {}},
                           {"seqlev", {"--min-seqlev", "6"}, {}},
                           {"walk", {"--max-run", "2"}, {"--walk"}},
                           {"twochannel", {"--two-channel"}, {}},
                           {"twochannelimprove", {"--two-channel"}, {"--improve", "--improve-patience", "60"}},
                           {"twochannelwalk", {"--two-channel"}, {"--walk"}}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcName);
        std::vector<std::string> vsArgs = c.vsGenerator;
        vsArgs.insert(vsArgs.end(), c.vsRules.begin(), c.vsRules.end());
        const std::vector<std::string> vsSet = MakeSet(c.pcName, vsArgs);
        EXPECT_GE(vsSet.size(), 5u);
        const bool bRc = std::find(c.vsRules.begin(), c.vsRules.end(), "--distance-rc") != c.vsRules.end();
        for (size_t i = 0; i < vsSet.size(); ++i) {
            if (c.vsRules[0] == "--max-run" || c.vsRules[0] == "--min-hamming") {
                EXPECT_LE(LongestRun(vsSet[i]), 2u) << vsSet[i];
            }
            if (bRc) {
                EXPECT_GE(Edit(vsSet[i], RevComp(vsSet[i])), 6u) << vsSet[i];
            }
            if (c.vsRules[0] == "--two-channel") {
                EXPECT_NE(vsSet[i].substr(0, 2), "GG") << vsSet[i];
            }
            for (size_t j = 0; j < i; ++j) {
                if (c.vsRules[0] == "--min-hamming") {
                    EXPECT_GE(Hamming(vsSet[i], vsSet[j]), 7u) << vsSet[i] << " " << vsSet[j];
                }
                if (c.vsRules[0] == "--min-edit") {
                    EXPECT_GE(Edit(vsSet[i], vsSet[j]), 6u) << vsSet[i] << " " << vsSet[j];
                    EXPECT_GE(Edit(vsSet[i], RevComp(vsSet[j])), 6u) << vsSet[i] << " " << vsSet[j];
                }
            }
        }
        const RunResult run = Check(std::string(c.pcName) + "/Set1.txt", c.vsRules);
        EXPECT_EQ(run.iStatus, 0) << run.sOut;
        EXPECT_TRUE(Contains(run.sOut, " pass, 0 fail (0 violations)")) << run.sOut;
        EXPECT_TRUE(Contains(ReadTextFile(sDir + "/" + c.pcName + "/log.txt"), "\nDistance rules: ")) << c.pcName;
    }
    // The plain set under the Hamming rule: the first strand closer than 7
    // to an earlier one is named with its closest earlier strand.
    size_t uiLater = 0, uiEarlier = 0;
    uint32_t uiClosest = 7;
    for (size_t i = 1; i < vsPlain.size() && uiLater == 0; ++i)
        for (size_t j = 0; j < i; ++j)
            if (Hamming(vsPlain[i], vsPlain[j]) < uiClosest) {
                uiClosest = Hamming(vsPlain[i], vsPlain[j]);
                uiLater = i;
                uiEarlier = j;
            }
    ASSERT_NE(uiLater, 0u) << "no pair of the plain set is closer than 7";
    const RunResult run = Check("plain/Set1.txt", {"--min-hamming", "7"});
    EXPECT_EQ(run.iStatus, 6) << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "strand " + std::to_string(uiLater + 1) + " " + vsPlain[uiLater] +
                                       ": Hamming distance " + std::to_string(uiClosest) + " to strand " +
                                       std::to_string(uiEarlier + 1) + " " + vsPlain[uiEarlier] + " below 7"))
        << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "violations by rule:\n  Hamming distance: ")) << run.sOut;
}

// The two-channel rule in the check: a strand starting with GG fails, a
// cycle where every strand has G is a violation of its set, and the colour
// balance follows the summary; without the option the same set passes.
TEST_F(Distance, TwoChannelCheckNamesGGStartsAndDarkCycles)
{
    // Checks without a configuration file: the two-channel rule alone.
    const auto CheckAlone = [&](const std::string& sFile, std::vector<std::string> vsArgs) {
        vsArgs.insert(vsArgs.begin(), {"--check", sFile});
        return RunVarno(sDir, vsArgs);
    };
    Write("set.tsv", "set\tsequence\nA\tGGTACAGT\nA\tTGCAACTA\nB\tACGTACGT\nB\tCATGCATG\n");
    const RunResult run = CheckAlone("set.tsv", {"--two-channel"});
    EXPECT_EQ(run.iStatus, 6) << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "set A strand 1 GGTACAGT: starts with GG (two dark cycles on two-channel dyes)\n"
                                   "set A cycle 2: dark: every strand has G (no signal on two-channel dyes)\n"))
        << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "violations by rule:\n  starts with GG: 1\n  dark cycle: 1\n  total: 2\n"
                                   "4 strands in 2 sets checked: 3 pass, 1 fail (2 violations)\n"))
        << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "set A two-channel colour balance (2 strands of A, C, G, T): fails\n"
                                   "  cycle      A      C      G      T   red (A, C)  green (A, T)  dark (G)\n"
                                   "      1      0      0      1      1       0.0 %        50.0 %    50.0 %\n"
                                   "      2      0      0      2      0       0.0 %         0.0 %   100.0 %  no "
                                   "signal\n"))
        << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "set B two-channel colour balance (2 strands of A, C, G, T): passes\n")) << run.sOut;
    // Set B alone passes: a dark cycle is the set's violation, not a strand's.
    Write("b.txt", "ACGTACGT\nCATGCATG\nAGGTACCA\n");
    EXPECT_EQ(CheckAlone("b.txt", {"--two-channel"}).iStatus, 0);
    Write("dark.txt", "AGGTACCA\nCGTTACCA\n");
    const RunResult runDark = CheckAlone("dark.txt", {"--two-channel"});
    EXPECT_EQ(runDark.iStatus, 6) << runDark.sOut;
    EXPECT_TRUE(Contains(runDark.sOut, "2 strands checked: 2 pass, 0 fail (1 violation)\n")) << runDark.sOut;
    const RunResult runPlain = CheckAlone("set.tsv", {});
    EXPECT_EQ(runPlain.iStatus, 0) << runPlain.sOut;
    EXPECT_FALSE(Contains(runPlain.sOut, "GG")) << runPlain.sOut;
    EXPECT_FALSE(Contains(runPlain.sOut, "two-channel")) << runPlain.sOut;
}

// Rules no strand can break leave every draw and every strand as it was;
// only log.txt states them.
TEST_F(Distance, RulesThatCannotBiteChangeNoStrand)
{
    const std::vector<std::string> vsPlain = MakeSet("plain", {});
    EXPECT_EQ(vsPlain, MakeSet("wide", {"--min-hamming", "1", "--min-edit", "1", "--max-run", "16"}));
    EXPECT_EQ(MakeSet("walk", {"--walk"}), MakeSet("widewalk", {"--walk", "--max-run", "16"}));
    EXPECT_FALSE(Contains(ReadTextFile(sDir + "/plain/log.txt"), "Distance"));
    EXPECT_TRUE(Contains(ReadTextFile(sDir + "/wide/log.txt"),
                         "\nDistance rules: Hamming distance at least 1, edit distance at least 1, longest run of "
                         "one base 16 (--min-hamming, --min-edit, --max-run)\n"));
}

// The distance lines of --check on a small set whose distances are known,
// a broken run and a strand next to its own reverse complement; the same
// figures in distances.tsv of a run.
TEST_F(Distance, CheckAndTableReportTheDistances)
{
    Write("config.txt", ConfigText(DistanceConfig()));
    // 1 and 2 differ in one place; 3 is 1 shifted by one (edit 2, Hamming
    // 15); 4 is its own reverse complement.
    Write("set.txt", "ACGTTGCAACGGTACC\nACGTTGCAACGGTACG\nCGTTGCAACGGTACCA\nAAAACCCCGGGGTTTT\n");
    const RunResult run = Check("set.txt", {"--distances", "--max-run", "3"});
    EXPECT_EQ(run.iStatus, 6) << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "strand 4 AAAACCCCGGGGTTTT: run of 4 A at 1 longer than 3\n")) << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "distance measured: 4 strands, every pair\n"
                                   "distance Hamming: least 1 (1 pair: 1 and 2)\n"))
        << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "distance Hamming to reverse complements: least 0 (1 pair: 4 and rc 4)\n"))
        << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "distance edit: least 1 (1 pair: 1 and 2)\n")) << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "distance edit nearest, strands per distance: 1: 2, 2: 1, ")) << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "distance window rule: strands share windows of 5 bases, so it guarantees no "
                                   "distance\n"))
        << run.sOut;
    EXPECT_FALSE(Contains(run.sOut, "Sequence-Levenshtein")) << run.sOut;
    const RunResult runSeqLev = Check("set.txt", {"--distances", "--seqlev"});
    EXPECT_TRUE(Contains(runSeqLev.sOut, "distance Sequence-Levenshtein: least 1 (2 pairs: 1 and 2, 1 and 3)\n"))
        << runSeqLev.sOut;
    // Without the options the check prints what it printed before.
    EXPECT_FALSE(Contains(Check("set.txt", {}).sOut, "distance"));
    // A panel with names and no configuration: the lines name the strands,
    // and no window rule was checked.
    fs::create_directory(sDir + "/panel");
    Write("panel/p.csv", "name,sequence\nP1,ACGTTGCAACGGTACC\nP2,ACGTTGCAACGGTACG\n");
    const RunResult runPanel = RunVarno(sDir + "/panel", {"--check", "p.csv", "--min-hamming", "3"});
    EXPECT_EQ(runPanel.iStatus, 6) << runPanel.sOut << runPanel.sErr;
    EXPECT_TRUE(Contains(runPanel.sOut, "strand P2 ACGTTGCAACGGTACG: Hamming distance 1 to strand P1 "
                                        "ACGTTGCAACGGTACC below 3\n"))
        << runPanel.sOut;
    EXPECT_TRUE(Contains(runPanel.sOut, "distance Hamming: least 1 (1 pair: P1 and P2)\n")) << runPanel.sOut;
    EXPECT_TRUE(Contains(runPanel.sOut, "distance window rule: not checked, so it guarantees no distance\n"))
        << runPanel.sOut;

    const std::vector<std::string> vsSet = MakeSet("run", {"--tsv", "--distances"});
    uint32_t uiHamming = 99, uiEdit = 99;
    for (size_t i = 0; i < vsSet.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            uiHamming = std::min(uiHamming, Hamming(vsSet[i], vsSet[j]));
            uiEdit = std::min(uiEdit, Edit(vsSet[i], vsSet[j]));
        }
    const std::string sTable = ReadTextFile(sDir + "/run/distances.tsv");
    EXPECT_EQ(sTable.substr(0, sTable.find('\n')),
              "set\tstrands\thamming_min\thamming_pairs\thamming_rc_min\thamming_rc_pairs\tedit_min\tedit_pairs\t"
              "edit_rc_min\tedit_rc_pairs\twindow_rule_distance");
    EXPECT_TRUE(Contains(sTable, "\n1\t" + std::to_string(vsSet.size()) + "\t" + std::to_string(uiHamming) + "\t"))
        << sTable;
    EXPECT_TRUE(Contains(sTable, "\t" + std::to_string(uiEdit) + "\t")) << sTable;
    // 16 bases, windows of 5: ceil(12 / 5) = 3 edits.
    EXPECT_EQ(sTable.substr(sTable.size() - 3), "\t3\n");
    EXPECT_FALSE(fs::exists(sDir + "/plain/distances.tsv"));
}

TEST_F(Distance, IdleAndConflictingOptionsAreRefused)
{
    Write("config.txt", ConfigText(DistanceConfig()));
    const std::pair<std::vector<std::string>, const char*> aCases[] = {
        {{"--distances"}, "option '--distances' does nothing without '--check', '--tsv', '--report' or '--json'"},
        {{"--distance-rc"},
         "option '--distance-rc' does nothing without '--min-hamming', '--min-edit' or "
         "'--min-seqlev'"},
        {{"--tsv", "--seqlev"}, "option '--seqlev' does nothing without '--distances' or a distance option"},
        {{"--walk", "--min-hamming", "3"}, "--min-hamming cannot be used with --walk"},
        {{"--min-edit", "0"}, "option '--min-edit' needs a whole number from 1 to 1000, not '0'"},
    };
    for (const auto& [vsArgs, pcMessage] : aCases) {
        std::vector<std::string> vsRun = vsArgs;
        vsRun.insert(vsRun.begin(), {"--batch", "-o", "out"});
        vsRun.push_back("config.txt");
        const RunResult run = RunVarno(sDir, vsRun);
        EXPECT_EQ(run.iStatus, 2) << pcMessage;
        EXPECT_TRUE(Contains(run.sErr, pcMessage)) << run.sErr;
    }
}
