// The improvement of sets (--improve): improved sets hold every rule, as
// a plain checker written from the rules sees them; the set file, the
// exports and the log agree with the final set; seeded runs that stop by
// the rule repeat themselves; bad option values are refused; a run killed
// during the improvement leaves one whole set.
#include <csignal>
#include <iomanip>
#include <map>
#include <sstream>
#include <thread>

#include "e2e_support.h"
#include "plain_set_check.h"

using namespace e2e;

namespace {

// A short patience keeps the runs to seconds and makes them stop by the rule.
// The sanitizer build, some sixty times slower at the moves, tries fewer
// moves after the last gain: moves without gain leave the set as it was.
#if defined(__SANITIZE_ADDRESS__)
const char* const pcPatience = "20";
#else
const char* const pcPatience = "60";
#endif
const std::vector<std::string> vsImprove = {"--batch", "--improve", "--improve-patience", pcPatience};

struct ImproveCase {
    const char* pcName;
    Config config;
    plain::Rules rules;
    std::vector<std::string> vsExtraArgs;
    std::map<std::string, std::string> mapFiles; // input files to write
};

// The sizes the console reports for each improved set, in order, from
// lines "Improvement: A -> B strands (+K), stopped: WHY; M moves, final
// size after T s"; a line of another form fails the test.
std::vector<std::pair<unsigned, unsigned>> ReportedSizes(const std::string& sOut)
{
    std::vector<std::pair<unsigned, unsigned>> v;
    for (const std::string& sLine : SplitLines(sOut)) {
        if (sLine.rfind("Improvement: ", 0) != 0) continue;
        unsigned uiBefore = 0, uiAfter = 0, uiAdded = 0;
        char acArrow[3] = {}, acWord[8] = {};
        std::istringstream iss(sLine.substr(13));
        iss >> uiBefore >> std::setw(3) >> acArrow >> uiAfter >> std::setw(8) >> acWord;
        iss.ignore(2) >> uiAdded;
        EXPECT_TRUE(iss && std::string(acArrow) == "->" && std::string(acWord) == "strands") << sLine;
        EXPECT_EQ(uiAfter - uiBefore, uiAdded) << sLine;
        EXPECT_TRUE(Contains(sLine, "), stopped: ") && Contains(sLine, " moves, final size after ")) << sLine;
        v.emplace_back(uiBefore, uiAfter);
    }
    return v;
}

// The number of moves without gain after which the run says it stopped, or -1.
long StoppedAfterNoGain(const std::string& sOut)
{
    const std::string sKey = "stopped: no gain in ";
    const size_t uiAt = sOut.find(sKey);
    return uiAt == std::string::npos ? -1 : std::stol(sOut.substr(uiAt + sKey.size()));
}

Config WithKeys(std::vector<std::pair<std::string, std::string>> vKeys)
{
    Config config = DefaultConfig();
    SetKey(config, "SetMax", "1");
    for (const auto& [sKey, sValue] : vKeys) SetKey(config, sKey, sValue);
    return config;
}

std::string KeyValue(const Config& config, const std::string& sKey)
{
    for (const auto& [sName, sValue] : config)
        if (sName == sKey) return sValue;
    return "";
}

std::vector<std::string> Lines(const std::string& sText)
{
    std::vector<std::string> v = SplitLines(sText);
    if (!v.empty() && v.back().empty()) v.pop_back();
    return v;
}

class Improve : public E2eTest {
public:
    // Runs the case and checks every set with the plain checker; returns the console.
    std::string RunAndCheck(const ImproveCase& c)
    {
        for (const auto& [sName, sText] : c.mapFiles) Write(sName, sText);
        Write("config.txt", ConfigText(c.config));
        std::vector<std::string> vsArgs = vsImprove;
        vsArgs.insert(vsArgs.end(), c.vsExtraArgs.begin(), c.vsExtraArgs.end());
        vsArgs.push_back("config.txt");
        const RunResult run = RunVarno(sDir, vsArgs);
        EXPECT_EQ(run.iStatus, 0) << run.sOut << run.sErr;
        const unsigned uiSets = unsigned(std::stoul(KeyValue(c.config, "SetMax")));
        const auto vSizes = ReportedSizes(run.sOut);
        EXPECT_EQ(vSizes.size(), uiSets);
        const std::string sLog = ReadOutputFile(sDir, "log.txt");
        size_t uiRunBefore = 0;
        for (unsigned uiSet = 1; uiSet <= uiSets && uiSet <= vSizes.size(); ++uiSet) {
            SCOPED_TRACE("set " + std::to_string(uiSet));
            const SetFile set = ParseSetFile(ReadOutputFile(sDir, "Set" + std::to_string(uiSet) + ".txt"), uiSet,
                                             KeyValue(c.config, "deltaG") == "y");
            EXPECT_EQ(set.sProblem, "");
            // The rewritten file keeps the attempt-limit line of the search.
            if (uiSets == 1) {
                EXPECT_EQ(set.bNoGuarantee, Contains(run.sOut, "Maximum attempts reached"));
            }
            EXPECT_EQ(set.vsLines.size(), vSizes[uiSet - 1].second);
            EXPECT_GE(vSizes[uiSet - 1].second, vSizes[uiSet - 1].first);
            EXPECT_EQ(plain::SetProblem(set.vsLines, c.rules, uiRunBefore), "");
            // The check of the program passes the improved set too.
            const RunResult check =
                RunVarno(sDir, {"--check",
                                fs::path(OutputDir(sDir)).filename().string() + "/Set" + std::to_string(uiSet) + ".txt",
                                "config.txt"});
            EXPECT_EQ(check.iStatus, 0) << check.sOut << check.sErr;
            EXPECT_TRUE(Contains(check.sOut, " fail (0 violations)\n")) << check.sOut;
            EXPECT_TRUE(Contains(sLog, "\nSet " + std::to_string(uiSet) +
                                           ": Improvement: " + std::to_string(vSizes[uiSet - 1].first) + " -> "));
            uiRunBefore += set.vsLines.size();
        }
        EXPECT_FALSE(FileExists(OutputDir(sDir) + "/Set1.txt.tmp"));
        return run.sOut;
    }
};

} // namespace

namespace {

// The settings of the issue, files of every kind, neighbours over two sets.
std::vector<ImproveCase> RuleCases()
{
    plain::Rules rulesDefault;
    plain::Rules rulesGCEnds;
    rulesGCEnds.bGCEnds = true;
    plain::Rules rulesOpen;
    rulesOpen.uiLs = 20;
    rulesOpen.uiLc = 6;
    rulesOpen.iHairpin = rulesOpen.iSelfCompl = rulesOpen.iGCmin = rulesOpen.iGCmax = -1;
    rulesOpen.iSliding = 6;
    plain::Rules rulesFiles;
    rulesFiles.vsForbidden = {"GGGG", "ACGTAC", "TTAA"};
    rulesFiles.vsIncluded = {"ATTGCCGATTAGGCA", "CCCCGGGGAAAATTTT"};
    plain::Rules rulesNeighbours;
    rulesNeighbours.vsNeighbours = {"AACCGTTAGCATCGGATTCAGGCA", "GGGCAGTCCATTTGAACGTTCAAT", "CTTAGAGACCGGTATATCGCAAGT"};
    rulesNeighbours.uiLni = 4;
    std::string sNeighbours;
    for (const std::string& s : rulesNeighbours.vsNeighbours) sNeighbours += s + "\n";
    return {
        {"default", WithKeys({{"Seed", "1"}}), rulesDefault, {}, {}},
        {"gc-ends", WithKeys({{"Seed", "2"}, {"GC_ends", "y"}}), rulesGCEnds, {}, {}},
        {"open",
         WithKeys({{"Seed", "3"},
                   {"L_s[bases]", "20"},
                   {"L_c[bases]", "6"},
                   {"L_sl[bases]", "6"},
                   {"L_hp[base pairs]", ""},
                   {"L_sc[bases]", ""},
                   {"GC_min[bases]", ""},
                   {"GC_max[bases]", ""}}),
         rulesOpen,
         {},
         {}},
        {"attempt-limit",
         WithKeys({{"Seed", "9"}, {"MaxAttempt", "2"}, {"TerminationFactor", "0"}}),
         rulesDefault,
         {},
         {}},
        {"forbidden-included",
         WithKeys({{"Seed", "4"}, {"Included", "included.txt"}}),
         rulesFiles,
         {},
         {{"forbidden.txt", "GGGG\nACGTAC\nTTAA\n"}, {"included.txt", "ATTGCCGATTAGGCA\nCCCCGGGGAAAATTTT\n"}}},
        {"neighbours-two-sets",
         WithKeys({{"Seed", "5"}, {"SetMax", "2"}, {"Neighboring", "neighbours.txt"}, {"L_ni[base pairs]", "4"}}),
         rulesNeighbours,
         {"--jobs", "2"},
         {{"neighbours.txt", sNeighbours}}},
    };
}

// Runs the case named pcName of RuleCases and checks it.
void RunRuleCase(Improve& test, const char* pcName)
{
    for (const ImproveCase& c : RuleCases()) {
        if (std::string(c.pcName) != pcName) continue;
        const std::string sOut = test.RunAndCheck(c);
        // The three settings leave room that the improvement finds.
        if (std::string(c.pcName) == "default" || std::string(c.pcName) == "open") {
            const auto vSizes = ReportedSizes(sOut);
            ASSERT_EQ(vSizes.size(), 1u);
            EXPECT_GT(vSizes[0].second, vSizes[0].first);
        }
        return;
    }
    ADD_FAILURE() << "no case " << pcName;
}

} // namespace

// One test per case, so that they run side by side (parameterised tests of
// the installed framework do not go with the checked containers).
TEST_F(Improve, ImprovedSetsHoldEveryRuleDefault)
{
    RunRuleCase(*this, "default");
}
TEST_F(Improve, ImprovedSetsHoldEveryRuleGCEnds)
{
    RunRuleCase(*this, "gc-ends");
}
TEST_F(Improve, ImprovedSetsHoldEveryRuleOpen)
{
    RunRuleCase(*this, "open");
}
TEST_F(Improve, ImprovedSetsHoldEveryRuleAttemptLimit)
{
    RunRuleCase(*this, "attempt-limit");
}
TEST_F(Improve, ImprovedSetsHoldEveryRuleForbiddenIncluded)
{
    RunRuleCase(*this, "forbidden-included");
}
TEST_F(Improve, ImprovedSetsHoldEveryRuleNeighboursTwoSets)
{
    RunRuleCase(*this, "neighbours-two-sets");
}

// deltaG lines, FASTA and TSV exports follow the final set of each set.
TEST_F(Improve, ExportsAndDeltaGFollowTheFinalSet)
{
    ImproveCase c{"exports", WithKeys({{"Seed", "6"}, {"SetMax", "2"}, {"deltaG", "y"}}), {}, {"--fasta", "--tsv"}, {}};
    RunAndCheck(c);
    const std::vector<std::string> vsTsv = Lines(ReadOutputFile(sDir, "strands.tsv"));
    size_t uiRow = 1;
    for (unsigned uiSet = 1; uiSet <= 2; ++uiSet) {
        const SetFile set = ParseSetFile(ReadOutputFile(sDir, "Set" + std::to_string(uiSet) + ".txt"), uiSet, true);
        const std::vector<std::string> vsFasta = Lines(ReadOutputFile(sDir, "Set" + std::to_string(uiSet) + ".fasta"));
        ASSERT_EQ(vsFasta.size(), 2 * set.vsLines.size());
        for (size_t k = 0; k < set.vsLines.size(); ++k) {
            const std::string sDeltaG = set.vsDeltaG[k].substr(9, set.vsDeltaG[k].size() - 18);
            EXPECT_EQ(vsFasta[2 * k].rfind(">Set" + std::to_string(uiSet) + "_" + std::to_string(k + 1) + " gc=", 0),
                      0u);
            EXPECT_TRUE(Contains(vsFasta[2 * k], " deltaG=" + sDeltaG));
            EXPECT_EQ(vsFasta[2 * k + 1], set.vsLines[k]);
            ASSERT_LT(uiRow, vsTsv.size());
            EXPECT_EQ(vsTsv[uiRow].rfind(
                          std::to_string(uiSet) + "\t" + std::to_string(k + 1) + "\t" + set.vsLines[k] + "\t", 0),
                      0u);
            EXPECT_TRUE(Contains(vsTsv[uiRow++], "\t" + sDeltaG + "\t"));
        }
    }
    EXPECT_EQ(uiRow, vsTsv.size());
}

// With a seed, a run that stops by the rule gives the same sets again, for
// one thread and for several, from the search's set and from the walk's.
TEST_F(Improve, SeededRunsRepeatThemselves)
{
    Write("config.txt", ConfigText(WithKeys({{"Seed", "7"},
                                             {"L_s[bases]", "20"},
                                             {"L_c[bases]", "6"},
                                             {"L_sl[bases]", "6"},
                                             {"L_hp[base pairs]", ""},
                                             {"L_sc[bases]", ""},
                                             {"GC_min[bases]", ""},
                                             {"GC_max[bases]", ""}})));
    for (const char* pcJobs : {"1", "3", "walk1", "walk3"}) {
        const std::string sJobs = std::string(pcJobs).substr(std::string(pcJobs).size() - 1);
        std::vector<std::string> vsSets;
        for (const char* pcOut : {"first", "second"}) {
            std::vector<std::string> vsArgs = vsImprove;
            if (pcJobs[0] == 'w') vsArgs.push_back("--walk");
            vsArgs.insert(vsArgs.end(), {"--jobs", sJobs, "-o", std::string(pcOut) + pcJobs, "config.txt"});
            const RunResult run = RunVarno(sDir, vsArgs);
            ASSERT_EQ(run.iStatus, 0) << run.sErr;
            // With threads the moves run in rounds: the count may pass the patience by a round.
            EXPECT_GE(StoppedAfterNoGain(run.sOut), std::stol(pcPatience));
            const SetFile set = ParseSetFile(ReadTextFile(sDir + "/" + pcOut + pcJobs + "/Set1.txt"), 1, false);
            std::string sSet;
            for (const std::string& s : set.vsLines) sSet += s + "\n";
            vsSets.push_back(sSet);
        }
        EXPECT_EQ(vsSets[0], vsSets[1]) << "jobs " << pcJobs;
    }
}

// Values the improvement options cannot take end the run with status 2.
TEST_F(Improve, BadOptionValuesAreRefused)
{
    const std::vector<std::vector<std::string>> vCases = {
        {"--jobs", "0"},
        {"--jobs", "257"},
        {"--jobs", "two"},
        {"--improve-time", "0"},
        {"--improve-time", "-5"},
        {"--improve-patience", "0"},
        {"--improve-patience=1.5"},
        {"--improve=yes"},
        {"--jobs"},
    };
    for (const std::vector<std::string>& vsCase : vCases) {
        std::vector<std::string> vsArgs = {"--batch"};
        vsArgs.insert(vsArgs.end(), vsCase.begin(), vsCase.end());
        const RunResult run = RunVarno(sDir, vsArgs);
        EXPECT_EQ(run.iStatus, 2) << vsCase[0];
        EXPECT_TRUE(Contains(run.sErr, "option '" + vsCase[0].substr(0, vsCase[0].find('=')) + "'") ||
                    Contains(run.sErr, "unknown option"))
            << run.sErr;
        EXPECT_TRUE(OutputDirs(sDir).empty());
    }
}

// A run killed at any moment of the improvement leaves a set file with one
// whole set, the specified one or an improved one, that holds every rule.
TEST_F(Improve, KilledDuringImprovementLeavesOneWholeSet)
{
    Write("config.txt", ConfigText(WithKeys({{"Seed", "8"}})));
    for (int iMillis : {300, 900, 1800}) {
        SCOPED_TRACE(iMillis);
        const std::string sOut = "out" + std::to_string(iMillis);
        Child child = StartVarno(sDir, {"--batch", "--improve", "-o", sOut, "config.txt"});
        std::this_thread::sleep_for(std::chrono::milliseconds(iMillis));
        kill(child.pid, SIGKILL);
        const RunResult run = WaitVarno(child);
        const std::string sPath = sDir + "/" + sOut + "/Set1.txt";
        if (!FileExists(sPath)) continue; // killed before the set began
        const std::vector<std::string> vsLines = SplitLines(ReadTextFile(sPath));
        ASSERT_GE(vsLines.size(), 2u);
        std::vector<std::string> vsStrands;
        for (size_t k = 2; k < vsLines.size() && !vsLines[k].empty(); ++k) vsStrands.push_back(vsLines[k]);
        EXPECT_EQ(plain::SetProblem(vsStrands, plain::Rules{}), "");
        EXPECT_EQ(run.iStatus, 128 + SIGKILL);
    }
}

// Many jobs and a short time limit: the limit is read inside a round (of
// 2048 moves here), so the run ends soon after it, with a set that holds
// every rule. The bound on the time is generous, ten times the limit: such
// a round alone took 10 to 30 s when the limit was read between rounds.
TEST_F(Improve, TimeLimitHoldsWithManyJobs)
{
    Write("config.txt", ConfigText(WithKeys({{"Seed", "10"}})));
    const auto tStart = std::chrono::steady_clock::now();
    const RunResult run =
        RunVarno(sDir, {"--batch", "--improve", "--jobs", "256", "--improve-time", "1", "-o", "out", "config.txt"});
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    ASSERT_EQ(run.iStatus, 0) << run.sOut << run.sErr;
    EXPECT_TRUE(Contains(run.sOut, "), stopped: time limit of 1 s; ")) << run.sOut;
    EXPECT_LT(dSeconds, 10.0);
    const SetFile set = ParseSetFile(ReadTextFile(sDir + "/out/Set1.txt"), 1, false);
    EXPECT_EQ(set.sProblem, "");
    const auto vSizes = ReportedSizes(run.sOut);
    ASSERT_EQ(vSizes.size(), 1u);
    EXPECT_EQ(set.vsLines.size(), vSizes[0].second);
    EXPECT_GE(vSizes[0].second, vSizes[0].first);
    EXPECT_EQ(plain::SetProblem(set.vsLines, plain::Rules{}), "");
    const RunResult check = RunVarno(sDir, {"--check", "out/Set1.txt", "config.txt"});
    EXPECT_EQ(check.iStatus, 0) << check.sOut << check.sErr;
}

// --walk --improve: the improvement starts from the walk's set (the size the
// walk alone makes for the seed), ends at least as large, and every set it
// writes holds every rule as the plain checker and --check see them; with
// GC ends and forbidden entries (no criton library to hold the ends), and
// with neighbours over two sets and the exports.
TEST_F(Improve, WalkSetIsTheStartOfTheImprovement)
{
    plain::Rules rulesEnds;
    rulesEnds.bGCEnds = true;
    rulesEnds.vsForbidden = {"GGGG", "ACGTAC"};
    plain::Rules rulesNeighbours;
    rulesNeighbours.vsNeighbours = {"AACCGTTAGCATCGGATTCAGGCA", "GGGCAGTCCATTTGAACGTTCAAT"};
    rulesNeighbours.uiLni = 4;
    const std::vector<ImproveCase> vCases = {
        {"walk-default", WithKeys({{"Seed", "11"}}), plain::Rules{}, {"--walk"}, {}},
        {"walk-ends",
         WithKeys({{"Seed", "12"}, {"GC_ends", "y"}}),
         rulesEnds,
         {"--walk"},
         {{"forbidden.txt", "GGGG\nACGTAC\n"}}},
        {"walk-neighbours",
         WithKeys({{"Seed", "13"}, {"SetMax", "2"}, {"Neighboring", "neighbours.txt"}, {"L_ni[base pairs]", "4"}}),
         rulesNeighbours,
         {"--walk", "--fasta", "--tsv", "--jobs", "2"},
         {{"neighbours.txt", "AACCGTTAGCATCGGATTCAGGCA\nGGGCAGTCCATTTGAACGTTCAAT\n"}}},
    };
    for (const ImproveCase& c : vCases) {
        SCOPED_TRACE(c.pcName);
        const std::string sCaseDir = sDir;
        sDir = sCaseDir + "/" + c.pcName;
        fs::create_directory(sDir);
        const std::string sOut = RunAndCheck(c);
        EXPECT_FALSE(Contains(sOut, "stopped: not run")) << sOut;
        // The walk alone, same seed: its sizes are where the improvement began.
        std::vector<std::string> vsWalk = {"--batch", "-o", "walk-alone"};
        for (const std::string& sArg : c.vsExtraArgs)
            if (sArg == "--walk") vsWalk.push_back(sArg);
        vsWalk.push_back("config.txt");
        const RunResult walk = RunVarno(sDir, vsWalk);
        ASSERT_EQ(walk.iStatus, 0) << walk.sErr;
        const auto vSizes = ReportedSizes(sOut);
        // The walk's sets leave room here that the improvement finds.
        ASSERT_FALSE(vSizes.empty());
        EXPECT_GT(vSizes[0].second, vSizes[0].first);
        for (size_t k = 0; k < vSizes.size(); ++k) {
            const SetFile set = ParseSetFile(ReadTextFile(sDir + "/walk-alone/Set" + std::to_string(k + 1) + ".txt"),
                                             unsigned(k + 1), false);
            EXPECT_EQ(set.vsLines.size(), vSizes[k].first);

            EXPECT_TRUE(Contains(sOut, std::to_string(vSizes[k].second) + " sequences generated."));
        }
        sDir = sCaseDir;
    }
}

// --walk --improve where the walk's set may be larger than the improvement
// takes is refused before any work (no directory made): by SeqMax, or where
// the trail cover's window classes hold fewer strands, by them. Where the
// classes hold at most 100000 strands, a larger SeqMax is no obstacle.
TEST_F(Improve, WalkSetAboveTheLimitIsRefusedUpFront)
{
    struct LimitCase {
        const char* pcLs;
        const char* pcLc;
        const char* pcSeqMax;
        const char* pcMost; // the most the walk may make, empty where the run goes ahead
    };
    const std::vector<LimitCase> vCases = {
        {"25", "12", "100001", "100001"},
        // (4^12 + 4^6) / 2 classes, 14 in each strand.
        {"25", "12", "100000000", "599332"},
        // 4^9 / 2 classes (none palindromic at an odd L_c), 9 in each
        // strand: at most 14563 strands.
        {"17", "9", "100000000", ""},
    };
    for (const LimitCase& c : vCases) {
        SCOPED_TRACE(std::string("L_c ") + c.pcLc + ", SeqMax " + c.pcSeqMax);
        Write("config.txt", ConfigText(WithKeys({{"Seed", "14"},
                                                 {"L_s[bases]", c.pcLs},
                                                 {"L_c[bases]", c.pcLc},
                                                 {"L_sl[bases]", ""},
                                                 {"L_hp[base pairs]", ""},
                                                 {"L_sc[bases]", ""},
                                                 {"GC_min[bases]", ""},
                                                 {"GC_max[bases]", ""},
                                                 {"SeqMax", c.pcSeqMax},
                                                 {"SetMax", "1"}})));
        const RunResult run =
            RunVarno(sDir, {"--batch", "--walk", "--improve", "--improve-time", "1", "-o", "out", "config.txt"});
        if (*c.pcMost == '\0') {
            EXPECT_EQ(run.iStatus, 0) << run.sErr;
            EXPECT_TRUE(Contains(run.sOut, "Improvement: ")) << run.sOut;
            fs::remove_all(sDir + "/out");
            continue;
        }
        EXPECT_EQ(run.iStatus, 2);
        EXPECT_EQ(run.sErr, std::string("varno: --improve takes sets of at most 100000 strands; with SeqMax ") +
                                c.pcSeqMax + " the walk may make up to " + c.pcMost +
                                " in a set (lower SeqMax to 100000 or less)\n");
        EXPECT_FALSE(Contains(run.sOut, "Starting with set number")) << run.sOut;
        EXPECT_FALSE(FileExists(sDir + "/out"));
    }
}
