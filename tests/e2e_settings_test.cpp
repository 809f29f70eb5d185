// Black-box tests of the design settings on the command line: options over
// the default configuration or over a named file, the settings log.txt
// records with their origin, --avoid and --forbidden, --quiet, and the
// refusal of "-o -".
#include <set>

#include "e2e_support.h"

using namespace e2e;

namespace {

using Settings = E2eTest;

// The TruSeq read 1 adapter, 34 bases.
const char* const pcAdapter = "AGATCGGAAGAGCACACGTCTGAACTCCAGTCAC";

std::string ReverseComplement(const std::string& sText)
{
    std::string sResult(sText.rbegin(), sText.rend());
    for (char& c : sResult) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : 'G';
    return sResult;
}

// Every window of uiLength bases of the texts.
std::set<std::string> Windows(const std::vector<std::string>& vsTexts, size_t uiLength)
{
    std::set<std::string> setWindows;
    for (const std::string& sText : vsTexts)
        for (size_t k = 0; k + uiLength <= sText.size(); ++k) setWindows.insert(sText.substr(k, uiLength));
    return setWindows;
}

std::vector<std::string> StrandsOf(const std::string& sSetFile)
{
    std::vector<std::string> vsStrands;
    for (const std::string& sLine : ParseSetFile(sSetFile, 1, false).vsLines) vsStrands.push_back(StrandOf(sLine));
    return vsStrands;
}

// The windows of the adapter and of its reverse complement that the strands hold.
size_t SharedAdapterWindows(const std::vector<std::string>& vsStrands, size_t uiCriton)
{
    const std::set<std::string> setAdapter = Windows({pcAdapter, ReverseComplement(pcAdapter)}, uiCriton);
    size_t uiShared = 0;
    for (const std::string& sWindow : Windows(vsStrands, uiCriton)) uiShared += setAdapter.count(sWindow);
    return uiShared;
}

// Command lines against the settings in effect that log.txt lists: each
// case runs without a set (but where SetMax is what it shows), in batch
// mode into "out", and names the log lines it expects.
TEST_F(Settings, CommandLinesGiveTheSettingsTheLogRecords)
{
    Config configL6 = DefaultConfig();
    SetKey(configL6, "L_c[bases]", "6");
    Config configNoCriton = DefaultConfig();
    DropKey(configNoCriton, "L_c[bases]");
    struct Case {
        const char* pcName;
        const Config* pConfig; // written to my.cfg and named; null for no file
        std::vector<std::string> vsArgs;
        std::vector<std::string> vsLogLines;
    };
    const std::vector<Case> vCases = {
        {"defaults and per-cent GC",
         nullptr,
         {"--length", "16", "--gc", "40-60%", "--sets", "0"},
         {"L_s[bases]=16 (option --length 16)", "L_c[bases]=5 (default)", "GC_min[bases]=7 (option --gc 40-60%)",
          "GC_max[bases]=9 (option --gc 40-60%)", "SeqMax=1250 (default)", "SetMax=0 (option --sets 0)",
          "GC content from: 7 till 9 bases", "Sequence length: 16 bases"}},
        {"per cent rounded inward",
         nullptr,
         {"--length=15", "--gc=45-55%", "--sets=0"},
         {"GC_min[bases]=7 (option --gc 45-55%)", "GC_max[bases]=8 (option --gc 45-55%)"}},
        {"GC in bases, one side left out",
         nullptr,
         {"--length", "20", "--gc", "9-", "--sets", "0"},
         {"GC_min[bases]=9 (option --gc 9-)", "GC_max[bases]=20 (option --gc 9-)", "GC content from: 9 till 20 bases"}},
        {"tests switched off",
         nullptr,
         {"--hairpin-stem", "none", "--self-compl", "none", "--sliding", "none", "--gc", "none", "--sets", "0"},
         {"L_hp[base pairs]= (option --hairpin-stem none)", "L_sc[bases]= (option --self-compl none)",
          "L_sl[bases]= (option --sliding none)", "Hairpin structures were allowed", "No limits for GC content.",
          "Sliding was allowed.", "Self-complementary subsequences were allowed with any size."}},
        {"the later of two flags",
         nullptr,
         {"--gc-ends", "--delta-g", "--no-gc-ends", "--sets", "0"},
         {"GC_ends=n (option --no-gc-ends)", "deltaG=y (option --delta-g)", "No demand on GC ends"}},
        {"numbers of the search",
         nullptr,
         {"--count", "96", "--sets", "0", "--max-attempt", "7", "--termination-factor", "3", "--seed", "11"},
         {"SeqMax=96 (option --count 96)", "MaxAttempt=7 (option --max-attempt 7)",
          "TerminationFactor=3 (option --termination-factor 3)", "Seed=11 (option --seed 11)"}},
        {"options over a file",
         &configL6,
         {"--criton", "7", "--sets", "0"},
         {"L_c[bases]=7 (option --criton 7)", "L_s[bases]=24 (file my.cfg)", "SetMax=0 (option --sets 0)",
          "GC_min[bases]=11 (file my.cfg)"}},
        {"a file without the key an option gives",
         &configNoCriton,
         {"--criton", "6", "--sets", "0"},
         {"L_c[bases]=6 (option --criton 6)", "Length of basic sequences (criton length): 6 bases"}},
        {"only --avoid",
         nullptr,
         {"--avoid", "adapter.txt", "--sets", "0"},
         {"L_s[bases]=24 (default)", "Sequences whose windows are avoided: adapter.txt (option --avoid)",
          "File of forbidden subsequences: forbidden.txt (default)"}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pcName);
        const std::string sCase = sDir + "/" + std::to_string(&c - vCases.data());
        fs::create_directory(sCase);
        WriteTextFile(sCase, "adapter.txt", std::string(pcAdapter) + "\n");
        std::vector<std::string> vsArgs{"--batch", "-o", "out"};
        if (c.pConfig != nullptr) {
            WriteTextFile(sCase, "my.cfg", ConfigText(*c.pConfig));
            vsArgs.push_back("my.cfg");
        }
        vsArgs.insert(vsArgs.end(), c.vsArgs.begin(), c.vsArgs.end());
        const RunResult run = RunVarno(sCase, vsArgs);
        ASSERT_EQ(run.iStatus, 0) << run.sOut << run.sErr;
        // Nothing is asked and no config.txt is made or read.
        EXPECT_FALSE(Contains(run.sOut, "config.txt")) << run.sOut;
        EXPECT_FALSE(FileExists(sCase + "/config.txt"));
        const std::string sLog = ReadTextFile(sCase + "/out/log.txt");
        for (const std::string& sLine : c.vsLogLines) EXPECT_TRUE(HasLine(sLog, sLine)) << sLine << "\n" << sLog;
    }
}

// The effective values are validated with the messages of a file's, and
// values that are no setting are refused on the command line.
TEST_F(Settings, BadValuesAreRefused)
{
    const RunResult criton = RunVarno(sDir, {"--batch", "--length", "12", "--criton", "15", "--gc", "none"});
    EXPECT_EQ(criton.iStatus, 5);
    EXPECT_TRUE(HasLine(criton.sErr, "Criton-size must be between 1 and 14!")) << criton.sErr;
    EXPECT_TRUE(HasLine(criton.sErr, "Criton-size must be smaller or equal sequence-length!")) << criton.sErr;
    EXPECT_TRUE(HasLine(criton.sOut, "Found 2 errors in your config-file.")) << criton.sOut;
    struct Refusal {
        std::vector<std::string> vsArgs;
        const char* pcMessage;
    };
    const std::vector<Refusal> vRefusals = {
        {{"--gc", "60-40"},
         "varno: option '--gc' needs MIN-MAX in bases (11-13) or in per cent of L_s (40-60%), MIN not above MAX, "
         "or 'none', not '60-40'"},
        {{"--gc", "40-160%"},
         "varno: option '--gc' needs MIN-MAX in bases (11-13) or in per cent of L_s (40-60%), MIN not above MAX, "
         "or 'none', not '40-160%'"},
        {{"--gc", "12"},
         "varno: option '--gc' needs MIN-MAX in bases (11-13) or in per cent of L_s (40-60%), MIN not above MAX, "
         "or 'none', not '12'"},
        {{"--length", "16b"}, "varno: option '--length' needs a whole number from 0 to 4294967295, not '16b'"},
        {{"--hairpin-stem", "-1"},
         "varno: option '--hairpin-stem' needs a whole number from 0 to 4294967295 or 'none', not '-1'"},
        {{"--included", "my file"},
         "varno: option '--included' needs a file name without blanks, or 'none', not "
         "'my file'"},
        {{"--avoid", "-", "--included", "-"},
         "varno: options '--avoid' and '--included' cannot both read standard input ('-')"},
    };
    for (const Refusal& refusal : vRefusals) {
        SCOPED_TRACE(refusal.vsArgs[0] + " " + refusal.vsArgs[1]);
        std::vector<std::string> vsArgs{"--batch"};
        vsArgs.insert(vsArgs.end(), refusal.vsArgs.begin(), refusal.vsArgs.end());
        const RunResult run = RunVarno(sDir, vsArgs);
        EXPECT_EQ(run.iStatus, 2);
        EXPECT_EQ(SplitLines(run.sErr)[0], refusal.pcMessage);
    }
    EXPECT_TRUE(ListEntries(sDir).empty());
}

// An adapter longer than the strands keeps all its windows of L_c bases,
// and those of its reverse complement, out of every strand; the same run
// without it holds some of them; the adapter read from standard input, and
// as included sequences, gives the same set.
TEST_F(Settings, AvoidKeepsTheWindowsOfAnAdapterOut)
{
    Write("adapter.fa", std::string(">TruSeq read 1\n") + pcAdapter + "\n");
    const std::vector<std::string> vsRun = {"--batch", "--length", "16", "--gc",   "40-60%", "--count",
                                            "25",      "--sets",   "1",  "--seed", "7"};
    const auto Run = [&](const std::string& sOut, std::vector<std::string> vsMore, const std::string& sStdin = "") {
        std::vector<std::string> vsArgs = vsRun;
        vsArgs.insert(vsArgs.end(), {"-o", sOut});
        vsArgs.insert(vsArgs.end(), vsMore.begin(), vsMore.end());
        RunOptions options;
        options.sStdin = sStdin;
        const RunResult run = RunVarno(sDir, vsArgs, options);
        EXPECT_EQ(run.iStatus, 0) << run.sErr;
        return StrandsOf(ReadTextFile(sDir + "/" + sOut + "/Set1.txt"));
    };
    const std::vector<std::string> vsPlain = Run("plain", {});
    const std::vector<std::string> vsAvoided = Run("avoided", {"--avoid", "adapter.fa"});
    const std::vector<std::string> vsFromStdin = Run("stdin", {"--avoid", "-"}, pcAdapter);
    const std::vector<std::string> vsIncluded = Run("included", {"--included", "-"}, pcAdapter);
    ASSERT_EQ(vsAvoided.size(), 25u);
    EXPECT_GT(SharedAdapterWindows(vsPlain, 5), 0u);
    EXPECT_EQ(SharedAdapterWindows(vsAvoided, 5), 0u);
    EXPECT_EQ(vsFromStdin, vsAvoided);
    EXPECT_EQ(vsIncluded, vsAvoided);
    const RunResult missing = RunVarno(sDir, {"--batch", "--avoid", "none.fa", "-o", "missing"});
    EXPECT_EQ(missing.iStatus, 3);
    EXPECT_TRUE(Contains(missing.sErr, "File 'none.fa' not found (option --avoid, searched in ")) << missing.sErr;
}

// A forbidden entry longer than L_s is named in a warning (an error under
// --strict); --forbidden names the file, and a missing one ends the run.
TEST_F(Settings, ForbiddenFileByOptionWarnsAboutEntriesThatCanNeverMatch)
{
    Write("adapters.txt", std::string("ACGTA\n") + pcAdapter + "\n");
    const std::string sWarning = std::string("Warning: adapters.txt line 2: the entry '") + pcAdapter +
                                 "' (34 bases) is longer than L_s (16 bases) and can never match; --avoid keeps its "
                                 "windows out";
    const std::vector<std::string> vsArgs = {"--batch", "--length", "16", "--sets", "0", "--forbidden", "adapters.txt"};
    std::vector<std::string> vsRun = vsArgs;
    vsRun.insert(vsRun.end(), {"-o", "out"});
    const RunResult run = RunVarno(sDir, vsRun);
    EXPECT_EQ(run.iStatus, 0) << run.sErr;
    EXPECT_TRUE(HasLine(run.sErr, sWarning)) << run.sErr;
    const std::string sLog = ReadTextFile(sDir + "/out/log.txt");
    EXPECT_TRUE(HasLine(sLog, "File of forbidden subsequences: adapters.txt (option --forbidden)")) << sLog;
    EXPECT_TRUE(Contains(sLog, std::string("Forbidden subsequences:\nACGTA\n") + pcAdapter + "\n")) << sLog;

    std::vector<std::string> vsStrict = vsArgs;
    vsStrict.insert(vsStrict.end(), {"--strict", "-o", "strict"});
    const RunResult strict = RunVarno(sDir, vsStrict);
    EXPECT_EQ(strict.iStatus, 5);
    EXPECT_TRUE(HasLine(strict.sErr, sWarning.substr(std::string("Warning: ").size()))) << strict.sErr;

    const RunResult missing = RunVarno(sDir, {"--batch", "--forbidden", "none.txt", "-o", "missing"});
    EXPECT_EQ(missing.iStatus, 3);
    EXPECT_TRUE(Contains(missing.sErr, "File 'none.txt' not found (option --forbidden, searched in ")) << missing.sErr;
}

// --quiet leaves the closing summary on standard output and writes the same
// files; an error still shows its count there.
TEST_F(Settings, QuietPrintsOnlyTheClosingSummaryAndErrors)
{
    const std::vector<std::string> vsRun = {"--batch", "--length", "16", "--count", "8", "--sets", "2", "--seed", "3"};
    std::vector<std::string> vsLoud = vsRun, vsQuiet = vsRun;
    vsLoud.insert(vsLoud.end(), {"-o", "loud"});
    vsQuiet.insert(vsQuiet.end(), {"-o", "quiet", "--quiet"});
    const RunResult loud = RunVarno(sDir, vsLoud);
    const RunResult quiet = RunVarno(sDir, vsQuiet);
    ASSERT_EQ(quiet.iStatus, 0) << quiet.sErr;
    // The summary as the loud run prints it at its end, its times masked.
    const auto Masked = [](const std::string& sText) {
        std::string sMasked;
        for (const std::string& sLine : SplitLines(sText)) {
            const size_t uiColon = sLine.find_first_of(":-");
            sMasked += (IsOneOf(sLine.substr(0, uiColon),
                                {"Program finished ", "Overall", "Create vectors", "Create sequences"})
                            ? sLine.substr(0, uiColon)
                            : sLine) +
                       "\n";
        }
        return sMasked;
    };
    const size_t uiSummary = loud.sOut.rfind("\nProgram finished - ");
    ASSERT_NE(uiSummary, std::string::npos) << loud.sOut;
    EXPECT_EQ(Masked(quiet.sOut), Masked(loud.sOut.substr(uiSummary)));
    EXPECT_TRUE(Contains(quiet.sOut, "Create sequences: ")) << quiet.sOut;
    EXPECT_EQ(quiet.sErr, loud.sErr);
    for (const char* pcSet : {"Set1.txt", "Set2.txt"})
        EXPECT_EQ(StrandsOf(ReadTextFile(sDir + "/quiet/" + pcSet)), StrandsOf(ReadTextFile(sDir + "/loud/" + pcSet)));

    const RunResult error = RunVarno(sDir, {"--batch", "--quiet", "--criton", "15"});
    EXPECT_EQ(error.iStatus, 5);
    EXPECT_EQ(error.sOut, "Found one error in your config-file.\n");
    EXPECT_TRUE(HasLine(error.sErr, "Criton-size must be between 1 and 14!")) << error.sErr;
}

// "-o -" would have made a directory named "-": it is refused before
// anything is made.
TEST_F(Settings, OutputToStandardOutputIsRefused)
{
    for (const std::vector<std::string>& vsArgs :
         {std::vector<std::string>{"--batch", "-o", "-", "--length", "16"}, {"--batch", "--output=-"}}) {
        const RunResult run = RunVarno(sDir, vsArgs);
        EXPECT_EQ(run.iStatus, 2);
        EXPECT_EQ(run.sErr, "varno: option '-o' needs a directory: a run writes several files and cannot write them "
                            "to standard output (name a directory called - as ./-)\nTry 'varno --help' for the "
                            "options.\n");
    }
    EXPECT_TRUE(ListEntries(sDir).empty());
}

} // namespace
