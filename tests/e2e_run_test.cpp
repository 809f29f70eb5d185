// Black-box tests of whole runs: the set loop, the set-file layout, the
// attempt limit, the criton library sizes, the run log, and masters of a
// single element.
#include <map>

#include "e2e_support.h"

using namespace e2e;

namespace {

class Run : public E2eTest {};

// Default settings with a seed, so every run here is reproducible.
Config SeededConfig(const std::string& sSeed)
{
    Config config = DefaultConfig();
    SetKey(config, "Seed", sSeed);
    return config;
}

std::vector<std::string> StrandsOf(const SetFile& set)
{
    std::vector<std::string> vsStrands;
    for (const std::string& sLine : set.vsLines) vsStrands.push_back(StrandOf(sLine));
    return vsStrands;
}

// Index of the first line equal to sLine at or after uiFrom, or npos.
size_t FindLine(const std::vector<std::string>& vsLines, const std::string& sLine, size_t uiFrom = 0)
{
    for (size_t k = uiFrom; k < vsLines.size(); ++k)
        if (vsLines[k] == sLine) return k;
    return std::string::npos;
}

} // namespace

// No set: no set file, no set line, the final report all the same.
TEST_F(Run, SetMaxZeroMakesNoSetButReports)
{
    Config config = SeededConfig("1");
    SetKey(config, "SetMax", "0");
    const RunResult run = RunConfig(config);
    EXPECT_EQ(run.iStatus, 0);
    EXPECT_EQ(run.sErr, "");
    EXPECT_FALSE(Contains(run.sOut, "Starting with set number"));
    EXPECT_EQ(ListEntries(OutputDir(sDir)), std::vector<std::string>{"log.txt"});
    const std::vector<std::string> vsLines = SplitLines(run.sOut);
    ASSERT_GE(vsLines.size(), 7u);
    const size_t n = vsLines.size();
    EXPECT_EQ(vsLines[n - 7], "");
    EXPECT_TRUE(IsFramedBy(vsLines[n - 6], "Program finished - ", IsCtime)) << vsLines[n - 6];
    EXPECT_EQ(vsLines[n - 5], "");
    EXPECT_TRUE(IsFramedBy(vsLines[n - 4], "Overall: ", IsDuration, " s")) << vsLines[n - 4];
    EXPECT_TRUE(IsFramedBy(vsLines[n - 3], "Create vectors: ", IsDuration, " s")) << vsLines[n - 3];
    EXPECT_TRUE(IsFramedBy(vsLines[n - 2], "Create sequences: ", IsDuration, " s")) << vsLines[n - 2];
    EXPECT_EQ(vsLines[n - 1], "");
}

// Library sizes of the default settings, without and with GC ends.
TEST_F(Run, CritonLibraryOfTheDefaultSettings)
{
    struct LibraryCase {
        const char* pcGCEnds;
        std::vector<std::string> vsLines;
    };
    const std::vector<LibraryCase> vCases = {
        {"n", {"900 sequences stored in Basis-Vector", "240 sequences stored in Last-Vector"}},
        {"y",
         {"450 sequences stored in First-Vector", "900 sequences stored in Basis-Vector",
          "120 sequences stored in Last-Vector"}},
    };
    for (const LibraryCase& library : vCases) {
        SCOPED_TRACE(std::string("GC_ends=") + library.pcGCEnds);
        const std::string sCase = sDir + "/" + library.pcGCEnds;
        fs::create_directory(sCase);
        Config config = SeededConfig("1");
        SetKey(config, "SetMax", "0");
        SetKey(config, "GC_ends", library.pcGCEnds);
        WriteTextFile(sCase, "config.txt", ConfigText(config));
        const RunResult run = RunVarno(sCase, {"config.txt"});
        EXPECT_EQ(run.iStatus, 0);
        // The size lines follow one another, right after the forbidden-file note.
        const std::string sExpected = "<<forbidden.txt>> with one sequence per line.\n\n" + [&] {
            std::string s;
            for (const std::string& sLine : library.vsLines) s += sLine + "\n";
            return s;
        }();
        EXPECT_TRUE(Contains(run.sOut, sExpected)) << run.sOut;
        EXPECT_EQ(Contains(run.sOut, "First-Vector"), library.vsLines.size() == 3);
    }
}

// Three sets: numbered in order, each restored to the full library, each
// with its header, strands, count and timing lines.
TEST_F(Run, ThreeSetsInOrder)
{
    Config config = SeededConfig("7");
    SetKey(config, "SetMax", "3");
    SetKey(config, "SeqMax", "3");
    const RunResult run = RunConfig(config);
    EXPECT_EQ(run.iStatus, 0);
    EXPECT_EQ(ListEntries(OutputDir(sDir)), (std::vector<std::string>{"Set1.txt", "Set2.txt", "Set3.txt", "log.txt"}));
    const std::vector<std::string> vsLines = SplitLines(run.sOut);
    size_t uiAt = 0;
    for (unsigned uiSet = 1; uiSet <= 3; ++uiSet) {
        SCOPED_TRACE("set " + std::to_string(uiSet));
        const SetFile set = ParseSetFile(ReadOutputFile(sDir, "Set" + std::to_string(uiSet) + ".txt"), uiSet, false);
        EXPECT_EQ(set.sProblem, "");
        EXPECT_EQ(set.vsLines.size(), 3u);
        EXPECT_FALSE(set.bNoGuarantee);

        uiAt = FindLine(vsLines, "Starting with set number " + std::to_string(uiSet), uiAt);
        ASSERT_NE(uiAt, std::string::npos);
        ASSERT_LT(uiAt + 2, vsLines.size());
        EXPECT_EQ(vsLines[uiAt + 1], "Starting 1. attempt.");
        EXPECT_EQ(vsLines[uiAt + 2], "Shuffle sequences in base-vector (contain: 900 sequences).");
        // The strands on the console are those of the set file, in order.
        size_t uiStrand = uiAt;
        for (size_t k = 0; k < set.vsLines.size(); ++k) {
            uiStrand = FindLine(vsLines, std::to_string(k + 1) + ". sequence: " + set.vsLines[k], uiStrand);
            EXPECT_NE(uiStrand, std::string::npos) << set.vsLines[k];
        }
        const size_t uiSummary =
            FindLine(vsLines, "3 sequences generated. Maximum numbers of sequences was set to 3.", uiAt);
        ASSERT_NE(uiSummary, std::string::npos);
        ASSERT_LT(uiSummary + 2, vsLines.size());
        EXPECT_TRUE(IsCtime(vsLines[uiSummary + 1])) << vsLines[uiSummary + 1];
        // Without a restart the basis vector is shuffled once when restored
        // and once before each strand.
        const std::vector<std::string> vsBlock(vsLines.begin() + long(uiAt), vsLines.begin() + long(uiSummary));
        if (FindLine(vsBlock, "Starting 2. attempt") == std::string::npos) {
            EXPECT_EQ(
                std::count_if(vsBlock.begin(), vsBlock.end(),
                              [](const std::string& s) { return s.rfind("Shuffle sequences in base-vector", 0) == 0; }),
                4);
        }
        EXPECT_EQ(vsLines[uiSummary + 2], "");
        uiAt = uiSummary;
    }
}

TEST_F(Run, SeqMaxZeroGivesEmptySets)
{
    Config config = SeededConfig("1");
    SetKey(config, "SetMax", "1");
    SetKey(config, "SeqMax", "0");
    const RunResult run = RunConfig(config);
    EXPECT_EQ(run.iStatus, 0);
    EXPECT_TRUE(HasLine(run.sOut, "0 sequences generated. Maximum numbers of sequences was set to 0."));
    EXPECT_FALSE(Contains(run.sOut, ". sequence: "));
    const std::string sSet = ReadOutputFile(sDir, "Set1.txt");
    const SetFile set = ParseSetFile(sSet, 1, false);
    EXPECT_EQ(set.sProblem, "");
    EXPECT_TRUE(set.vsLines.empty());
    EXPECT_EQ(SplitLines(sSet).size(), 8u) << sSet; // seven lines and the end
}

// With a termination factor of 0 the first dead end exceeds the budget.
// MaxAttempt 1 or 2 allows no restart; 3 allows one; a restart reshuffles
// the basis vector, and the first and last vectors when they are in use.
TEST_F(Run, AttemptLimit)
{
    struct AttemptCase {
        const char* pcName;
        std::vector<std::pair<const char*, const char*>> vKeys;
        unsigned uiMaxAttempt;
        std::vector<std::string> vsRestartLines; // the shuffle lines after "Starting k. attempt"
    };
    const std::string sBase = "Shuffle sequences in base-vector (contain: ";
    const std::vector<AttemptCase> vCases = {
        {"max1", {{"MaxAttempt", "1"}}, 1, {}},
        {"max2", {{"MaxAttempt", "2"}}, 2, {}},
        {"max3", {{"MaxAttempt", "3"}}, 3, {sBase}},
        {"max4-gcends-same-length",
         {{"MaxAttempt", "4"}, {"GC_ends", "y"}, {"L_s[bases]", "20"}, {"GC_min[bases]", "9"}, {"GC_max[bases]", "11"}},
         4,
         {sBase, "Shuffle sequences in first-vector (contain: ", "Shuffle sequences in last-vector (contain: "}},
    };
    for (const AttemptCase& attempt : vCases) {
        SCOPED_TRACE(attempt.pcName);
        const std::string sCase = sDir + "/" + attempt.pcName;
        fs::create_directory(sCase);
        Config config = SeededConfig("11");
        SetKey(config, "TerminationFactor", "0");
        for (const auto& kv : attempt.vKeys) SetKey(config, kv.first, kv.second);
        WriteTextFile(sCase, "config.txt", ConfigText(config));
        const RunResult run = RunVarno(sCase, {"config.txt"});
        EXPECT_EQ(run.iStatus, 0);
        const std::vector<std::string> vsLines = SplitLines(run.sOut);

        // Attempts of a strand are numbered from 1; at most MaxAttempt - 1
        // are made (one for 1 and 2).
        const unsigned uiLast = std::max(1u, attempt.uiMaxAttempt - 1);
        EXPECT_FALSE(Contains(run.sOut, "Starting " + std::to_string(uiLast + 1) + ". attempt\n"));
        if (uiLast >= 2) {
            EXPECT_TRUE(Contains(run.sOut, "Starting 2. attempt\n"));
        }
        for (size_t k = FindLine(vsLines, "Starting 2. attempt"); k != std::string::npos;
             k = FindLine(vsLines, "Starting 2. attempt", k + 1)) {
            ASSERT_LT(k + attempt.vsRestartLines.size() + 1, vsLines.size());
            for (size_t m = 0; m < attempt.vsRestartLines.size(); ++m)
                EXPECT_EQ(vsLines[k + 1 + m].rfind(attempt.vsRestartLines[m], 0), 0u) << vsLines[k + 1 + m];
            EXPECT_EQ(vsLines[k + 1 + attempt.vsRestartLines.size()], "Done!");
        }

        // Every set here ends at the attempt limit: the console line, then
        // at once the summary; the set file carries the line after its strands.
        for (unsigned uiSet = 1; uiSet <= 2; ++uiSet) {
            const SetFile set =
                ParseSetFile(ReadTextFile(OutputDir(sCase) + "/Set" + std::to_string(uiSet) + ".txt"), uiSet, false);
            EXPECT_EQ(set.sProblem, "");
            EXPECT_TRUE(set.bNoGuarantee) << "set " << uiSet;
            EXPECT_LT(set.vsLines.size(), 1250u);
        }
        size_t uiLimits = 0;
        for (size_t k = FindLine(vsLines, "Maximum attempts reached"); k != std::string::npos;
             k = FindLine(vsLines, "Maximum attempts reached", k + 1)) {
            ++uiLimits;
            ASSERT_LT(k + 1, vsLines.size());
            EXPECT_TRUE(IsFramedBy(vsLines[k + 1], "", IsDigits,
                                   " sequences generated. Maximum numbers of sequences was set to 1250."))
                << vsLines[k + 1];
        }
        EXPECT_EQ(uiLimits, 2u);
    }
}

// The run log, line by line, with every optional line switched on and with
// every one switched off. Its notice is the banner's without the final blank.
TEST_F(Run, LogLinesFollowTheSettings)
{
    struct LogCase {
        const char* pcName;
        std::vector<std::pair<const char*, const char*>> vKeys;
        std::map<std::string, std::string> mFiles;
        std::string sStdin;
        std::vector<std::string> vsSettingLines; // log lines 6 to 20 and the seed line
    };
    const std::vector<LogCase> vCases = {
        {"all-on",
         {{"GC_ends", "y"},
          {"SeqMax", "5"},
          {"SetMax", "1"},
          {"Included", "inc.txt"},
          {"Neighboring", "nb.txt"},
          {"deltaG", "y"},
          {"Seed", "99"}},
         // An empty forbidden line is left out (it would forbid everything);
         // a last line without line end is listed with one.
         {{"inc.txt", "ATTGCCGA\n"},
          {"nb.txt", "GGGATTTACCAGTTTGCAAACCTG\n"},
          {"forbidden.txt", "GGGGGG\n\nACGTACGTA"}},
         "6\n",
         {"Sequence length: 24 bases",
          "Length of basic sequences (criton length): 5 bases",
          "Length of forbidden self-complementary subsequences: 4 bases",
          "GC content from: 11 till 13 bases",
          "Forbidden sliding length: 5 bases",
          "Demand on GC ends",
          "Forbidden stem length of hairpin structures: 3 base pairs",
          "Maximum number of sequences to be generated per set: 5",
          "Maximum number of sets to be generated: 1",
          "Forbidden subsequences:",
          "GGGGGG",
          "ACGTACGTA",
          "Name of the file with sequences to be included: inc.txt",
          "Name of the file with neighboring sequences: nb.txt",
          "Forbidden stem length of hairpin structures with neighboring sequences: 6 base pairs",
          "Calculation of deltaG based on J. SantaLucia et al, Biochemistry 1996, 35, 3555-3562.",
          "<DOI>",
          "Maximum number of attempts: 50",
          "Termination factor was set to: 1",
          "Random seed: 99"}},
        {"all-off",
         {{"L_hp[base pairs]", ""},
          {"L_sc[bases]", ""},
          {"GC_min[bases]", ""},
          {"GC_max[bases]", ""},
          {"L_sl[bases]", ""},
          {"SetMax", "0"},
          {"Included", "missing.txt"},
          {"MaxAttempt", "7"},
          {"TerminationFactor", "3"}},
         {},
         "",
         {"Sequence length: 24 bases", "Length of basic sequences (criton length): 5 bases",
          "Self-complementary subsequences were allowed with any size.", "No limits for GC content.",
          "Sliding was allowed.", "No demand on GC ends", "Hairpin structures were allowed",
          "Maximum number of sequences to be generated per set: 1250", "Maximum number of sets to be generated: 0",
          "No forbidden subsequences.", "No sequences to be included.", "No neighboring sequences considered.",
          "No calculation of deltaG.", "Maximum number of attempts: 7", "Termination factor was set to: 3", "<SEED>"}},
    };
    for (const LogCase& logCase : vCases) {
        SCOPED_TRACE(logCase.pcName);
        const std::string sCase = sDir + "/" + logCase.pcName;
        fs::create_directory(sCase);
        Config config = DefaultConfig();
        for (const auto& kv : logCase.vKeys) SetKey(config, kv.first, kv.second);
        for (const auto& file : logCase.mFiles) WriteTextFile(sCase, file.first, file.second);
        WriteTextFile(sCase, "config.txt", ConfigText(config));
        RunOptions options;
        options.sStdin = logCase.sStdin;
        const RunResult run = RunVarno(sCase, {"config.txt"}, options);
        EXPECT_EQ(run.iStatus, 0) << run.sErr;

        const std::vector<std::string> vsLog = SplitLines(ReadTextFile(OutputDir(sCase) + "/log.txt"));
        const std::vector<std::string> vsOut = SplitLines(run.sOut);
        ASSERT_GE(vsOut.size(), 20u);
        std::vector<std::string> vsExpected = {std::string(29, '#'), "# Used configurations", std::string(29, '#'), "",
                                               "<VERSION>"};
        vsExpected.insert(vsExpected.end(), logCase.vsSettingLines.begin(), logCase.vsSettingLines.end());
        vsExpected.insert(vsExpected.end(), {"", ""});
        vsExpected.insert(vsExpected.end(), vsOut.begin() + 10, vsOut.begin() + 20);
        vsExpected.back().pop_back(); // the notice's last line ends in a blank on the console only
        ASSERT_EQ(vsLog.size(), vsExpected.size());
        for (size_t k = 0; k < vsLog.size(); ++k) {
            if (vsExpected[k] == "<VERSION>") {
                EXPECT_TRUE(IsFramedBy(vsLog[k], "VARNO-Version: 1158 ", IsBuildStamp)) << vsLog[k];
            } else if (vsExpected[k] == "<SEED>") {
                // An unseeded run records the seed drawn from the clock.
                EXPECT_TRUE(vsLog[k].rfind("Random seed: ", 0) == 0 && vsLog[k].size() > 13 &&
                            vsLog[k].find_first_not_of("0123456789", 13) == std::string::npos)
                    << vsLog[k];
            } else if (vsExpected[k] == "<DOI>") {
                EXPECT_TRUE(Contains(vsLog[k], "10.1021/bi951907q") || Contains(vsLog[k], "doi")) << vsLog[k];
            } else {
                EXPECT_EQ(vsLog[k], vsExpected[k]) << "log line " << k + 1;
            }
        }
    }
}

// The deltaG line of a strand follows its strand line directly.
TEST_F(Run, DeltaGLineFollowsItsStrand)
{
    Config config = SeededConfig("3");
    SetKey(config, "deltaG", "y");
    SetKey(config, "GC_ends", "y");
    SetKey(config, "SetMax", "1");
    SetKey(config, "SeqMax", "6");
    const RunResult run = RunConfig(config);
    EXPECT_EQ(run.iStatus, 0);
    const SetFile set = ParseSetFile(ReadOutputFile(sDir, "Set1.txt"), 1, true);
    EXPECT_EQ(set.sProblem, "");
    EXPECT_EQ(set.vsLines.size(), 6u);
    EXPECT_EQ(set.vsDeltaG.size(), 6u);
    EXPECT_FALSE(Contains(run.sOut, "deltaG=")); // the set file only
}

// A forbidden file of one line longer than L_c leaves the library as it is,
// so the same seed draws the same orders: the first strand of the run
// without the file holds the line, the run with the file must avoid it in
// every strand of every set.
TEST_F(Run, SingleForbiddenLineIsAvoided)
{
    const std::string sWithout = sDir + "/without";
    const std::string sWith = sDir + "/with";
    fs::create_directory(sWithout);
    fs::create_directory(sWith);
    const Config config = SeededConfig("17");
    // The set counts do not change the draws up to the first strand.
    Config configFirst = config;
    SetKey(configFirst, "SetMax", "1");
    SetKey(configFirst, "SeqMax", "1");
    WriteTextFile(sWithout, "config.txt", ConfigText(configFirst));
    ASSERT_EQ(RunVarno(sWithout, {"config.txt"}).iStatus, 0);
    const SetFile setWithout = ParseSetFile(ReadTextFile(OutputDir(sWithout) + "/Set1.txt"), 1, false);
    ASSERT_EQ(setWithout.sProblem, "");
    ASSERT_FALSE(setWithout.vsLines.empty());
    const std::string sForbidden = setWithout.vsLines[0].substr(0, 6);

    WriteTextFile(sWith, "forbidden.txt", sForbidden + "\n");
    WriteTextFile(sWith, "config.txt", ConfigText(config));
    const RunResult run = RunVarno(sWith, {"config.txt"});
    EXPECT_EQ(run.iStatus, 0);
    EXPECT_TRUE(Contains(run.sOut, "900 sequences stored in Basis-Vector\n240 sequences stored in Last-Vector\n"));
    size_t uiStrands = 0;
    for (unsigned uiSet = 1; uiSet <= 2; ++uiSet) {
        const SetFile set =
            ParseSetFile(ReadTextFile(OutputDir(sWith) + "/Set" + std::to_string(uiSet) + ".txt"), uiSet, false);
        EXPECT_EQ(set.sProblem, "");
        for (const std::string& sStrand : StrandsOf(set)) EXPECT_FALSE(Contains(sStrand, sForbidden)) << sStrand;
        uiStrands += set.vsLines.size();
    }
    EXPECT_GE(uiStrands, 10u);
}

// One criton survives the forbidden file (GC, with L_s = L_c): every set
// restores it and makes its single strand from it.
TEST_F(Run, SingleSurvivingCritonMakesItsStrand)
{
    Config config = SeededConfig("5");
    for (const auto& kv : std::vector<std::pair<const char*, const char*>>{{"L_s[bases]", "2"},
                                                                           {"L_c[bases]", "2"},
                                                                           {"L_hp[base pairs]", ""},
                                                                           {"L_sc[bases]", ""},
                                                                           {"GC_min[bases]", ""},
                                                                           {"GC_max[bases]", ""},
                                                                           {"L_sl[bases]", ""},
                                                                           {"SeqMax", "5"}})
        SetKey(config, kv.first, kv.second);
    Write("forbidden.txt", "A\nT\nGG\nCC\nCG\n");
    const RunResult run = RunConfig(config);
    EXPECT_EQ(run.iStatus, 0);
    EXPECT_TRUE(Contains(run.sOut, "1 sequences stored in Basis-Vector\n1 sequences stored in Last-Vector\n"));
    for (unsigned uiSet = 1; uiSet <= 2; ++uiSet) {
        const SetFile set = ParseSetFile(ReadOutputFile(sDir, "Set" + std::to_string(uiSet) + ".txt"), uiSet, false);
        EXPECT_EQ(set.sProblem, "");
        EXPECT_EQ(set.vsLines, std::vector<std::string>{"GC"}) << "set " << uiSet;
    }
}

// The search takes the first passing criton of a vector; the last vector
// is never reshuffled at L_s 24 and L_c 5, so most strands end in the
// enumeration's first letters. --balanced-ends reshuffles the end vectors
// with every strand: the last letters spread, the sets keep every rule
// (also with GC ends, where the first vector is reshuffled too), and the
// log says so.
TEST_F(Run, BalancedEndsSpreadTheLastLetters)
{
    struct Case {
        const char* pcGCEnds;
        bool bBalanced;
    };
    for (const Case& c : {Case{"n", false}, Case{"n", true}, Case{"y", true}}) {
        SCOPED_TRACE(std::string(c.pcGCEnds) + (c.bBalanced ? " balanced" : " plain"));
        Config config = DefaultConfig();
        SetKey(config, "GC_ends", c.pcGCEnds);
        SetKey(config, "SetMax", "3");
        Write("config.txt", ConfigText(config));
        std::vector<std::string> vsArgs = {"--batch", "--seed", "5", "-o", "out", "config.txt"};
        if (c.bBalanced) vsArgs.insert(vsArgs.begin(), "--balanced-ends");
        const RunResult run = RunVarno(sDir, vsArgs);
        ASSERT_EQ(run.iStatus, 0) << run.sErr;
        EXPECT_EQ(
            HasLine(ReadTextFile(sDir + "/out/log.txt"), "End vectors: reshuffled with every strand (--balanced-ends)"),
            c.bBalanced);
        std::map<char, size_t> mapLast;
        size_t uiStrands = 0;
        for (unsigned uiSet = 1; uiSet <= 3; ++uiSet) {
            const std::string sFile = "out/Set" + std::to_string(uiSet) + ".txt";
            const SetFile set = ParseSetFile(ReadTextFile(sDir + "/" + sFile), uiSet, false);
            ASSERT_EQ(set.sProblem, "");
            for (const std::string& s : set.vsLines) ++mapLast[s.back()];
            uiStrands += set.vsLines.size();
            const RunResult check = RunVarno(sDir, {"--check", sFile, "config.txt"});
            EXPECT_EQ(check.iStatus, 0) << check.sOut.substr(0, 2000);
        }
        ASSERT_GT(uiStrands, 30u);
        if (*c.pcGCEnds == 'y') {
            EXPECT_EQ(mapLast['A'] + mapLast['T'], 0u);
            EXPECT_GT(std::min(mapLast['G'], mapLast['C']), uiStrands / 4);
        } else if (c.bBalanced) {
            for (const char cBase : {'A', 'C', 'G', 'T'}) EXPECT_LT(mapLast[cBase], uiStrands / 2) << cBase;
        } else {
            EXPECT_GT(mapLast['A'], uiStrands / 2);
        }
        fs::remove_all(sDir + "/out");
    }
}
