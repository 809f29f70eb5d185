// Black-box tests of VARNO in scripts: the command-line options, batch mode,
// chosen output directories, recorded seeds, and input files written by
// other tools (Windows line ends, lower-case bases, empty lines).
#include <cctype>
#include <functional>
#include <map>
#include <set>

#include "e2e_support.h"

using namespace e2e;

namespace {

using Scripting = E2eTest;

// The default settings, one small set, seeded.
Config SmallConfig(const std::string& sSeed = "5")
{
    Config config = DefaultConfig();
    // A single set means the run writes just Set1.txt besides its log, which is why the helpers
    // and tests below can parse that file as set number 1.
    SetKey(config, "SetMax", "1");
    SetKey(config, "SeqMax", "6");
    // An empty sSeed leaves the Seed key as DefaultConfig gives it. Tests use that when the seed
    // is to come from --seed, or when the run has to choose its own.
    if (!sSeed.empty()) SetKey(config, "Seed", sSeed);
    return config;
}

// The text without the parts that differ between two runs of one build:
// ctime texts, durations, the dated directory name.
std::string WithoutTimes(const std::string& sText)
{
    std::string sKept;
    for (const std::string& sLine : SplitLines(sText)) {
        // Each rfind with position 0 is a prefix test: it can match only at the start of the line,
        // so a line that merely mentions one of these words further on is kept and compared in
        // full.
        const bool bTimed = IsCtime(sLine) || sLine.rfind("Set Number ", 0) == 0 ||
                            sLine.rfind("Time needed", 0) == 0 || sLine.rfind("Program finished", 0) == 0 ||
                            sLine.rfind("Overall:", 0) == 0 || sLine.rfind("Create vectors:", 0) == 0 ||
                            sLine.rfind("Create sequences:", 0) == 0;
        // A timed line is replaced, not dropped, so its place still counts: two texts match only
        // if their timing lines stand at the same positions.
        sKept += (bTimed ? std::string("<TIME>") : sLine) + "\n";
    }
    return sKept;
}

// Every file of a run directory, times masked, keyed by name.
std::map<std::string, std::string> RunFiles(const std::string& sRunDir)
{
    // Comparing two of these maps checks the file names along with the contents, so a file that
    // one run wrote and the other did not makes them unequal.
    std::map<std::string, std::string> mapFiles;
    for (const std::string& sName : ListEntries(sRunDir))
        mapFiles[sName] = WithoutTimes(ReadTextFile(sRunDir + "/" + sName));
    return mapFiles;
}

// The strands of a set file.
std::vector<std::string> Strands(const std::string& sSetFile)
{
    std::vector<std::string> vsStrands;
    // The text is read as set 1 without deltaG lines, so this suits runs of one set with deltaG
    // switched off.
    for (const std::string& sLine : ParseSetFile(sSetFile, 1, false).vsLines) vsStrands.push_back(StrandOf(sLine));
    return vsStrands;
}

// Returns the seed as the log's text, without turning it into a number, or an empty string if the
// log has no seed line.
std::string LogSeed(const std::string& sLog)
{
    // The leading line end ties the match to the start of a line. It also means that a seed on the
    // very first line of the log would not be found.
    const size_t uiAt = sLog.find("\nRandom seed: ");
    if (uiAt == std::string::npos) return "";
    // The searched text is 14 characters long, its line end included. For "\nRandom seed: 99\n"
    // found at 0, the next line end is at 16, so 16 - 0 - 14 = 2 characters are taken, "99". With
    // no line end after the seed, the length becomes very large and substr stops at the end of the
    // text.
    return sLog.substr(uiAt + 14, sLog.find('\n', uiAt + 1) - uiAt - 14);
}

// ---------------------------------------------------------------- options

// Arguments that are no option, or lack their value, are refused before
// anything is shown or created.
TEST_F(Scripting, UnknownOptionsAreRefused)
{
    WriteTextFile(sDir, "cfg.txt", ConfigText(SmallConfig()));
    // A lone "--seed" or "-o" is the last argument, so no value can follow it, while "--output="
    // carries an empty one. "--batch=1" gives a value to an option that takes none.
    const std::vector<std::vector<std::string>> vCases = {
        {"-V"}, {"-x", "cfg.txt"}, {"--bogus"}, {"-"}, {"--batch=1", "cfg.txt"}, {"--seed"}, {"-o"}, {"--output="},
    };
    for (const std::vector<std::string>& vsArgs : vCases) {
        SCOPED_TRACE(vsArgs[0]);
        const RunResult run = RunVarno(sDir, vsArgs);
        EXPECT_EQ(run.iStatus, 2);
        EXPECT_EQ(run.sOut, "");
        EXPECT_TRUE(run.sErr.rfind("varno: ", 0) == 0) << run.sErr;
        EXPECT_TRUE(Contains(run.sErr, "\nTry 'varno --help' for the options.\n")) << run.sErr;
        // The configuration written above must stay the only entry, which rules out both an output
        // directory and a newly made config.txt.
        EXPECT_EQ(ListEntries(sDir), std::vector<std::string>{"cfg.txt"});
    }
    // The loop checks just the start and the closing hint of each message. These two pin the whole
    // text, one for an unknown option and one for a missing value.
    EXPECT_EQ(RunVarno(sDir, {"-V"}).sErr, "varno: unknown option '-V'\nTry 'varno --help' for the options.\n");
    EXPECT_EQ(RunVarno(sDir, {"--seed"}).sErr,
              "varno: option '--seed' needs a value\nTry 'varno --help' for the options.\n");
}

// A numeric option takes a whole number in its range, digits only, and
// nothing else: the usual two lines and status 2, before anything is made.
TEST_F(Scripting, NumericOptionsTakeWholeNumbersInTheirRange)
{
    WriteTextFile(sDir, "cfg.txt", ConfigText(SmallConfig()));
    // 4294967296 is 2 to the power of 32, one above the largest seed. The values " 5", "-5" and
    // "+2" are ones that the C library's number parsers would accept, since those skip leading
    // blanks and take a sign, so the digits-only rule needs its own cases. "-5" also shows that a
    // word starting with "-" right after --seed is read as its value.
    const std::pair<std::vector<std::string>, std::string> aRefused[] = {
        {{"--seed", "abc"}, "option '--seed' needs a whole number from 0 to 4294967295, not 'abc'"},
        {{"--seed", "-5"}, "option '--seed' needs a whole number from 0 to 4294967295, not '-5'"},
        {{"--seed", "99999999999"}, "option '--seed' needs a whole number from 0 to 4294967295, not '99999999999'"},
        {{"--seed=4294967296"}, "option '--seed' needs a whole number from 0 to 4294967295, not '4294967296'"},
        {{"--seed="}, "option '--seed' needs a whole number from 0 to 4294967295, not ''"},
        {{"--seed", " 5"}, "option '--seed' needs a whole number from 0 to 4294967295, not ' 5'"},
        {{"--jobs", "+2"}, "option '--jobs' needs a whole number from 1 to 256, not '+2'"},
        {{"--improve-time", "1.5"}, "option '--improve-time' needs a whole number from 1 to 86400, not '1.5'"},
        {{"--improve-patience", "0"}, "option '--improve-patience' needs a whole number from 1 to 1000000000, not '0'"},
    };
    for (const auto& [vsOption, sMessage] : aRefused) {
        std::vector<std::string> vsArgs = vsOption;
        // The file name has to be added before the trace below reads vsArgs[1]: rows such as
        // "--seed=" hold one element, and for them index 1 is "cfg.txt".
        vsArgs.push_back("cfg.txt");
        SCOPED_TRACE(vsArgs[0] + " " + vsArgs[1]);
        const RunResult run = RunVarno(sDir, vsArgs);
        EXPECT_EQ(run.iStatus, 2);
        EXPECT_EQ(run.sOut, "");
        EXPECT_EQ(run.sErr, "varno: " + sMessage + "\nTry 'varno --help' for the options.\n");
        EXPECT_EQ(ListEntries(sDir), std::vector<std::string>{"cfg.txt"});
    }
    // The ends of the range, leading zeros included, are taken.
    for (const auto& [sValue, sSeed] :
         {std::pair<std::string, std::string>{"4294967295", "4294967295"}, {"0000000000007", "7"}}) {
        SCOPED_TRACE(sValue);
        // Each value gets a directory of its own, "out4294967295" and "out7", because -o refuses
        // one that already holds files.
        const std::string sOut = "out" + sSeed;
        const RunResult run = RunVarno(sDir, {"--batch", "--seed", sValue, "-o", sOut, "cfg.txt"});
        ASSERT_EQ(run.iStatus, 0) << run.sErr;
        // The log shows the number, not the text given: thirteen digits "0000000000007" come back
        // as "7", so the range is judged by value and not by length.
        EXPECT_EQ(LogSeed(ReadTextFile(sDir + "/" + sOut + "/log.txt")), sSeed);
    }
}

// "--" ends the options, so a file name may start with "-"; a second file
// name is still too many arguments.
TEST_F(Scripting, DoubleDashEndsTheOptions)
{
    WriteTextFile(sDir, "-odd.cfg", ConfigText(SmallConfig()));
    RunResult run = RunVarno(sDir, {"--batch", "--", "-odd.cfg"});
    EXPECT_EQ(run.iStatus, 0) << run.sErr;
    // No -o is given, so the one dated directory is the sign that the file was accepted and a run
    // was made.
    EXPECT_EQ(OutputDirs(sDir).size(), 1u);
    // The same name without "--" is taken for an option and refused.
    run = RunVarno(sDir, {"--batch", "-odd.cfg"});
    EXPECT_EQ(run.iStatus, 2);
    // After "--" even "--help" is a file name, so this is a call with two files and must not print
    // the help. The message has to match letter for letter, spelling included.
    run = RunVarno(sDir, {"--", "-odd.cfg", "--help"});
    EXPECT_EQ(run.iStatus, 2);
    EXPECT_TRUE(Contains(run.sErr, "To many arguments! Exit programm.")) << run.sErr;
}

// Options may follow the configuration file, as with GNU tools; "--" still
// ends them, and an option that does nothing without another is refused.
TEST_F(Scripting, OptionsMayFollowTheFileAndIdleOnesAreRefused)
{
    WriteTextFile(sDir, "cfg.txt", ConfigText(SmallConfig()));
    // "-o" takes its value from the next argument here too, although both stand after the file
    // name.
    RunResult run = RunVarno(sDir, {"cfg.txt", "--batch", "--fasta", "-o", "after"});
    EXPECT_EQ(run.iStatus, 0) << run.sErr;
    EXPECT_TRUE(fs::exists(fs::path(sDir) / "after" / "Set1.fasta"));
    // Behind "--" the word "--fasta" counts as a second file, which gives the message for too many
    // arguments and not one about options.
    run = RunVarno(sDir, {"--batch", "--", "cfg.txt", "--fasta"});
    EXPECT_EQ(run.iStatus, 2);
    EXPECT_TRUE(Contains(run.sErr, "To many arguments! Exit programm.")) << run.sErr;
    // Each row holds the arguments that follow --batch, then the first line of the expected error
    // text. The row that starts with "cfg.txt" puts the idle option behind the file.
    const std::pair<std::vector<std::string>, std::string> aIdle[] = {
        {{"--jobs", "2"},
         "varno: option '--jobs' does nothing without '--improve', '--energy' or '--check' with '--dimer-min'\n"},
        {{"cfg.txt", "--improve-time=5"}, "varno: option '--improve-time' does nothing without '--improve'\n"},
        {{"--improve-patience", "9", "--walk"},
         "varno: option '--improve-patience' does nothing without '--improve'\n"},
        {{"--balanced-ends", "--walk"}, "varno: option '--balanced-ends' does nothing with '--walk'\n"},
    };
    for (const auto& [vsArgs, sMessage] : aIdle) {
        std::vector<std::string> vsRun = {"--batch"};
        vsRun.insert(vsRun.end(), vsArgs.begin(), vsArgs.end());
        // The file name is added just to rows that lack it. A second one would end in the message
        // for too many arguments and hide the one under test.
        if (vsArgs[0] != "cfg.txt") vsRun.push_back("cfg.txt");
        SCOPED_TRACE(vsArgs[0]);
        run = RunVarno(sDir, vsRun);
        EXPECT_EQ(run.iStatus, 2);
        EXPECT_EQ(run.sErr, sMessage + "Try 'varno --help' for the options.\n");
    }
    // The successful run at the top wrote to "after", which OutputDirs does not list, so an entry
    // here could come only from one of the refused calls.
    EXPECT_TRUE(OutputDirs(sDir).empty());
}

// Looks for fragments and not for the whole text, so wording and order may change as long as these
// options, keys with their defaults and the status numbers 0 to 5 remain. The status fragments
// depend on the two blanks on both sides of the digit.
TEST_F(Scripting, HelpListsEveryOptionKeyAndStatus)
{
    const RunResult run = RunVarno(sDir, {"--help"});
    EXPECT_EQ(run.iStatus, 0);
    for (const char* pcPart : {"--seed N", "-o, --output DIR", "--batch", "--strict", "--version",
                               "L_s[bases] (default 24)", "L_c[bases] (default 5)", "L_ni[base pairs] (default blank)",
                               "deltaG (default n)", "Seed (", "  0  ", "  1  ", "  2  ", "  3  ", "  4  ", "  5  "})
        EXPECT_TRUE(Contains(run.sOut, pcPart)) << pcPart;
    // The test directory starts without any file, so this shows that asking for help creates
    // nothing.
    EXPECT_TRUE(fs::is_empty(sDir));
}

// --seed seeds as the Seed key does and wins over it.
TEST_F(Scripting, SeedOptionWinsOverTheKey)
{
    fs::create_directory(sDir + "/a");
    fs::create_directory(sDir + "/b");
    // Both runs should end up with seed 2, one through its key and one through the option over a
    // key of 1. If the key won in the second run, its log would record 1 and the file comparison
    // below would fail.
    WriteTextFile(sDir + "/a", "cfg.txt", ConfigText(SmallConfig("2")));
    WriteTextFile(sDir + "/b", "cfg.txt", ConfigText(SmallConfig("1")));
    const RunResult runKey = RunVarno(sDir + "/a", {"--batch", "-o", "out", "cfg.txt"});
    const RunResult runOption = RunVarno(sDir + "/b", {"--seed", "2", "--batch", "-o", "out", "cfg.txt"});
    ASSERT_EQ(runKey.iStatus, 0) << runKey.sErr;
    ASSERT_EQ(runOption.iStatus, 0) << runOption.sErr;
    EXPECT_EQ(WithoutTimes(runKey.sOut), WithoutTimes(runOption.sOut));
    EXPECT_EQ(RunFiles(sDir + "/a/out"), RunFiles(sDir + "/b/out"));
    EXPECT_EQ(LogSeed(ReadTextFile(sDir + "/b/out/log.txt")), "2");
    // The value may also follow "=".
    const RunResult runInline = RunVarno(sDir + "/b", {"--seed=2", "--batch", "--output=out2", "cfg.txt"});
    ASSERT_EQ(runInline.iStatus, 0) << runInline.sErr;
    EXPECT_EQ(RunFiles(sDir + "/a/out"), RunFiles(sDir + "/b/out2"));
}

// -o makes the directory with its parents; an empty one is used, one that
// holds anything is refused and left as it was.
TEST_F(Scripting, OutputDirectoryOption)
{
    WriteTextFile(sDir, "cfg.txt", ConfigText(SmallConfig()));
    // None of the three levels exists yet, so the program has to create "deep" and "deep/er" as
    // well.
    RunResult run = RunVarno(sDir, {"--batch", "-o", "deep/er/out", "cfg.txt"});
    ASSERT_EQ(run.iStatus, 0) << run.sErr;
    EXPECT_EQ(ListEntries(sDir + "/deep/er/out"), (std::vector<std::string>{"Set1.txt", "log.txt"}));
    // With -o the dated directory is not made in addition.
    EXPECT_TRUE(OutputDirs(sDir).empty());
    // The mask leaves just the write permission for others, which must be off whatever the
    // remaining bits are.
    EXPECT_EQ(fs::status(sDir + "/deep/er/out").permissions() & fs::perms::others_write, fs::perms::none);

    fs::create_directory(sDir + "/empty");
    // Covers the long spelling and a trailing slash along with the directory that already exists.
    run = RunVarno(sDir, {"--batch", "--output", "empty/", "cfg.txt"});
    ASSERT_EQ(run.iStatus, 0) << run.sErr;
    EXPECT_EQ(ListEntries(sDir + "/empty"), (std::vector<std::string>{"Set1.txt", "log.txt"}));

    struct Refusal {
        const char* pcDir;
        const char* pcReason;
    };
    fs::create_directory(sDir + "/full");
    WriteTextFile(sDir + "/full", "keep.txt", "precious\n");
    WriteTextFile(sDir, "plain-file", "x");
    // The cases are a directory with a foreign file, a plain file, a path that runs through a
    // plain file, and the directory filled by the first run of this test. The last one depends on
    // that run having come first. "Not a directory" is the system's own error text.
    for (const Refusal& r : {Refusal{"full", "exists and is not empty"}, Refusal{"plain-file", "Not a directory"},
                             Refusal{"plain-file/sub", "Not a directory"}, Refusal{"deep/er/out", "not empty"}}) {
        SCOPED_TRACE(r.pcDir);
        run = RunVarno(sDir, {"--batch", "-o", r.pcDir, "cfg.txt"});
        EXPECT_EQ(run.iStatus, 1);
        EXPECT_TRUE(run.sErr.rfind("Error creating output-directory\nOutput directory '", 0) == 0) << run.sErr;
        EXPECT_TRUE(Contains(run.sErr, r.pcReason)) << run.sErr;
        // The refusal has to come before the final report, so a script never sees a finished run
        // next to status 1.
        EXPECT_FALSE(Contains(run.sOut, "Program finished"));
    }
    EXPECT_EQ(ListEntries(sDir + "/full"), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(ReadTextFile(sDir + "/full/keep.txt"), "precious\n");
    EXPECT_EQ(ReadTextFile(sDir + "/plain-file"), "x");
}

// Twenty seeded runs started together in one directory, each into its own
// directory, all succeed and each equals the same seed run alone.
TEST_F(Scripting, ParallelRunsIntoTheirOwnDirectories)
{
    // The configuration carries no seed of its own, as each run gets one on the command line.
    WriteTextFile(sDir, "cfg.txt", ConfigText(SmallConfig("")));
    std::vector<Child> vChildren;
    // All children are started before the first is waited for. Joining the two loops would run
    // them one after another and test nothing about parallel runs. The parent "runs" does not
    // exist at this point, so the children may all try to create it at the same time.
    for (int k = 0; k < 20; ++k)
        vChildren.push_back(StartVarno(
            sDir, {"--batch", "--seed", std::to_string(100 + k), "-o", "runs/" + std::to_string(k), "cfg.txt"}));
    std::vector<RunResult> vRuns;
    for (Child& child : vChildren) vRuns.push_back(WaitVarno(child));
    // Holds the strand list of each run. Equal lists fall together, so its final size is the
    // number of different results.
    std::set<std::vector<std::string>> setSets;
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(vRuns[size_t(k)].iStatus, 0) << vRuns[size_t(k)].sErr;
        const std::string sRunDir = sDir + "/runs/" + std::to_string(k);
        setSets.insert(Strands(ReadTextFile(sRunDir + "/Set1.txt")));
        // Just k = 0, 5, 10 and 15 are repeated alone, with seeds 100, 105, 110 and 115. The
        // others are checked for their status and for differing strands.
        if (k % 5 != 0) continue;
        const std::string sAlone = "alone" + std::to_string(k);
        const RunResult runAlone =
            RunVarno(sDir, {"--batch", "--seed", std::to_string(100 + k), "-o", sAlone, "cfg.txt"});
        ASSERT_EQ(runAlone.iStatus, 0);
        // The two runs write to directories with different names, so this equality also requires a
        // console text that does not show the name given with -o.
        EXPECT_EQ(WithoutTimes(runAlone.sOut), WithoutTimes(vRuns[size_t(k)].sOut));
        EXPECT_EQ(RunFiles(sDir + "/" + sAlone), RunFiles(sRunDir));
    }
    EXPECT_EQ(setSets.size(), 20u); // twenty seeds, twenty different sets
}

// The seed an unseeded run records reproduces it.
TEST_F(Scripting, RecordedSeedReproducesAnUnseededRun)
{
    WriteTextFile(sDir, "cfg.txt", ConfigText(SmallConfig("")));
    const RunResult run = RunVarno(sDir, {"--batch", "-o", "first", "cfg.txt"});
    ASSERT_EQ(run.iStatus, 0) << run.sErr;
    const std::string sSeed = LogSeed(ReadTextFile(sDir + "/first/log.txt"));
    ASSERT_FALSE(sSeed.empty());
    // The seed goes back in through --seed, which takes digits only. Checking it here reports a
    // malformed log entry as such and not as a refused option.
    ASSERT_TRUE(IsDigits(sSeed)) << sSeed;
    const RunResult runAgain = RunVarno(sDir, {"--batch", "--seed", sSeed, "-o", "again", "cfg.txt"});
    ASSERT_EQ(runAgain.iStatus, 0) << runAgain.sErr;
    EXPECT_EQ(WithoutTimes(runAgain.sOut), WithoutTimes(run.sOut));
    // The seed line of the log is not masked, so a seed the program drew itself and the same seed
    // given as an option must be recorded alike.
    EXPECT_EQ(RunFiles(sDir + "/again"), RunFiles(sDir + "/first"));
}

// ------------------------------------------------------------ batch mode

// With --batch every question is answered as at the end of input, even
// though standard input stays open and never ends.
TEST_F(Scripting, BatchModeNeverWaitsForInput)
{
    Config missingNeighbours = SmallConfig();
    SetKey(missingNeighbours, "Neighboring", "none.txt");
    // The neighbouring file exists here but L_ni is left blank, which makes the program ask for
    // the number. The other two configurations name files that do not exist.
    Config askLni = SmallConfig();
    SetKey(askLni, "Neighboring", "nb.txt");
    Config missingIncluded = SmallConfig();
    SetKey(missingIncluded, "Included", "none.txt");
    WriteTextFile(sDir, "nb.txt", "ATTGCCGAATTGCCGAATTGCCGA\n");
    WriteTextFile(sDir, "missing-nb.cfg", ConfigText(missingNeighbours));
    WriteTextFile(sDir, "ask-lni.cfg", ConfigText(askLni));
    WriteTextFile(sDir, "missing-inc.cfg", ConfigText(missingIncluded));
    WriteTextFile(sDir, "errors.cfg", "");
    struct Case {
        std::vector<std::string> vsArgs;
        int iStatus;
        std::string sOut; // expected on standard output
        std::string sErr; // expected on standard error
    };
    // The cases reach different questions and different exit statuses: 2 when there is no
    // configuration, 3 for a sequence file that cannot be found, 5 for errors in the
    // configuration. The empty errors.cfg sets no key at all and is counted as 15 errors.
    const Case aCases[] = {
        {{"--batch"},
         2,
         "Should a standard <<config.txt>> be created and used [y] ",
         "<<config.txt>> not found!\nNo config.txt given. Exit programm.\n"},
        {{"--batch", "missing-nb.cfg"},
         3,
         "File <<none.txt>> not found!\nContinue without neighboringsequences? [y]\nExiting program.",
         ""},
        {{"--batch", "ask-lni.cfg"}, 5, "Please enter a number\n", "L_ni must be at least 1!\n"},
        {{"--batch", "errors.cfg"}, 5, "Found 15 errors in your config-file.\n", ""},
        {{"--batch", "missing-inc.cfg"}, 3, "File <<none.txt>> not found!\nExiting program.", ""},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.vsArgs.back());
        RunOptions options;
        options.sStdin = "y\ny\n7\n"; // would be taken, were the input read
        // Holding the input open means the program never meets a real end of input. If it did try
        // to read to the end, the time limit below would stop it and bTimedOut would report it,
        // instead of the test hanging.
        options.bHoldInputOpen = true;
        options.iTimeoutSeconds = 30;
        const RunResult run = RunVarno(sDir, c.vsArgs, options);
        EXPECT_FALSE(run.bTimedOut);
        EXPECT_EQ(run.iStatus, c.iStatus) << run.sOut << run.sErr;
        EXPECT_TRUE(Contains(run.sOut, c.sOut)) << run.sOut;
        EXPECT_TRUE(Contains(run.sErr, c.sErr)) << run.sErr;
        // The question about a standard config.txt shows [y], yet the batch answer must not create
        // the file, and neither may the waiting "y" on standard input.
        EXPECT_FALSE(FileExists(sDir + "/config.txt"));
        EXPECT_TRUE(OutputDirs(sDir).empty());
    }
}

// ------------------------------------------------------ mended input files

std::string WithCrLf(const std::string& sText)
{
    // Expects text with plain line ends, as an existing "\r\n" would become "\r\r\n". The ten
    // characters of "GATC\nAAAA\n" grow to twelve.
    std::string sOut;
    for (char c : sText) sOut += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return sOut;
}

// A configuration and sequence files saved with Windows line ends give the
// same console, log and sets as the same files with plain ones.
TEST_F(Scripting, WindowsLineEndsReadLikePlainOnes)
{
    Config config = SmallConfig("9");
    SetKey(config, "GC_ends", "y");
    SetKey(config, "deltaG", "y");
    SetKey(config, "Included", "inc.txt");
    SetKey(config, "Neighboring", "nb.txt");
    // With a neighbouring file the length must be given, otherwise the program would ask for it.
    SetKey(config, "L_ni[base pairs]", "6");
    // The configuration is in this table too, so its keys and values are converted along with the
    // sequences. forbidden.txt is not named by any key: the program looks for it under that name.
    const std::map<std::string, std::string> mapFiles = {
        {"cfg.txt", ConfigText(config)},
        {"inc.txt", "ATTGCCGAGGTACCAT\nCCCTTTAAAGGG\n"},
        {"nb.txt", "GGGATTTACCAGTTTGCAAACCTG\nAAACCCGGGTTTACGTACGTAGCA\n"},
        {"forbidden.txt", "GATC\nAAAA\n"},
    };
    for (const char* pcWay : {"lf", "crlf"}) {
        fs::create_directory(sDir + "/" + pcWay);
        for (const auto& [sName, sText] : mapFiles)
            WriteTextFile(sDir + "/" + pcWay, sName, std::string(pcWay) == "lf" ? sText : WithCrLf(sText));
    }
    const RunResult runLf = RunVarno(sDir + "/lf", {"--batch", "-o", "out", "cfg.txt"});
    const RunResult runCrLf = RunVarno(sDir + "/crlf", {"--batch", "-o", "out", "cfg.txt"});
    ASSERT_EQ(runLf.iStatus, 0) << runLf.sErr;
    ASSERT_EQ(runCrLf.iStatus, 0) << runCrLf.sErr;
    EXPECT_EQ(WithoutTimes(runCrLf.sOut), WithoutTimes(runLf.sOut));
    EXPECT_EQ(RunFiles(sDir + "/crlf/out"), RunFiles(sDir + "/lf/out"));
    // Equal results alone would also appear if both runs ignored these settings. The log lines
    // show that they took effect, and as whole lines are compared, a carriage return left at the
    // end of a name or sequence would fail here.
    const std::string sLog = ReadTextFile(sDir + "/crlf/out/log.txt");
    for (const char* pcLine : {"Demand on GC ends", "Name of the file with sequences to be included: inc.txt",
                               "Name of the file with neighboring sequences: nb.txt", "GATC", "AAAA"})
        EXPECT_TRUE(HasLine(sLog, pcLine)) << pcLine;
    EXPECT_TRUE(Contains(ReadTextFile(sDir + "/crlf/out/Set1.txt"), "\n# deltaG="));
}

// Lower-case primers constrain the strands exactly as upper-case ones: the
// same run as with capitals, and no strand shares a window with them or
// their reverse complements; the neighbour column and the log show capitals.
TEST_F(Scripting, LowerCaseSequencesReadAsCapitals)
{
    Config config = DefaultConfig();
    // The window length 7 used in the checks below is this value, so the two have to be changed
    // together.
    SetKey(config, "L_c[bases]", "7");
    SetKey(config, "SetMax", "1");
    SetKey(config, "SeqMax", "40");
    SetKey(config, "Seed", "13");
    SetKey(config, "Included", "primers.txt");
    SetKey(config, "Neighboring", "nb.txt");
    SetKey(config, "L_ni[base pairs]", "8");
    const std::vector<std::string> vsPrimers = {"acgtgcatgcatcgatgcta", "ggctaactgacgtagctagc", "ttgacgatcgatgcagtcag"};
    const std::string sNeighbour = "gggatttaccagtttgcaaacctg";
    auto upper = [](std::string s) {
        for (char& c : s) c = char(std::toupper(c));
        return s;
    };
    for (const bool bLower : {true, false}) {
        const std::string sWay = sDir + (bLower ? "/lower" : "/upper");
        fs::create_directory(sWay);
        std::string sPrimers;
        for (const std::string& s : vsPrimers) sPrimers += (bLower ? s : upper(s)) + "\n";
        WriteTextFile(sWay, "cfg.txt", ConfigText(config));
        WriteTextFile(sWay, "primers.txt", sPrimers);
        WriteTextFile(sWay, "nb.txt", (bLower ? sNeighbour : upper(sNeighbour)) + "\n");
        WriteTextFile(sWay, "forbidden.txt", bLower ? "ccgg\n" : "CCGG\n");
    }
    const RunResult runLower = RunVarno(sDir + "/lower", {"--batch", "-o", "out", "cfg.txt"});
    const RunResult runUpper = RunVarno(sDir + "/upper", {"--batch", "-o", "out", "cfg.txt"});
    ASSERT_EQ(runLower.iStatus, 0) << runLower.sErr;
    ASSERT_EQ(runUpper.iStatus, 0) << runUpper.sErr;
    EXPECT_EQ(WithoutTimes(runLower.sOut), WithoutTimes(runUpper.sOut));
    EXPECT_EQ(RunFiles(sDir + "/lower/out"), RunFiles(sDir + "/upper/out"));

    // From here on the strands are checked against the primers directly, since two runs that both
    // skipped the lower-case lines would also have agreed with each other.
    const SetFile set = ParseSetFile(ReadTextFile(sDir + "/lower/out/Set1.txt"), 1, false);
    ASSERT_FALSE(set.vsLines.empty());
    std::set<std::string> setWindows;
    // Collects each stretch of seven letters from a sequence and from its reverse complement. A
    // primer of 20 letters gives 14 stretches per direction, k = 0 to 13.
    auto addWindows = [&](const std::string& sLower) {
        const std::string s = upper(sLower);
        std::string sRev(s.rbegin(), s.rend());
        // The text is already reversed, so replacing each letter by its partner completes the
        // reverse complement: GGAT is reversed to TAGG and becomes ATCC. The last branch turns
        // everything else into G, which is right for C only, so the input must consist of the four
        // bases.
        for (char& c : sRev) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : 'G';
        for (const std::string& t : {s, sRev})
            for (size_t k = 0; k + 7 <= t.size(); ++k) setWindows.insert(t.substr(k, 7));
    };
    for (const std::string& s : vsPrimers) addWindows(s);
    addWindows(sNeighbour);
    for (const std::string& sLine : set.vsLines) {
        // With a neighbouring file each set line begins with the neighbour and a blank. StrandOf
        // is needed below because the neighbour's own windows are in setWindows and would be
        // reported as hits.
        EXPECT_EQ(sLine.rfind(upper(sNeighbour) + " ", 0), 0u) << sLine;
        const std::string sStrand = StrandOf(sLine);
        EXPECT_FALSE(Contains(sStrand, "CCGG")) << sStrand;
        // Writing the limit as k + 7 <= size avoids the unsigned wrap that size - 7 would give for
        // a text shorter than seven letters.
        for (size_t k = 0; k + 7 <= sStrand.size(); ++k)
            EXPECT_EQ(setWindows.count(sStrand.substr(k, 7)), 0u) << sStrand << " at " << k;
    }
    EXPECT_TRUE(HasLine(ReadTextFile(sDir + "/lower/out/log.txt"), "CCGG"));
}

// Empty lines add nothing: a trailing empty line of forbidden.txt leaves the
// sets as they are without it, and a neighbouring file of empty lines
// holds no sequences.
TEST_F(Scripting, EmptyLinesAddNothing)
{
    for (const char* pcWay : {"plain", "empty-lines"}) {
        const std::string sWay = sDir + "/" + pcWay;
        fs::create_directory(sWay);
        WriteTextFile(sWay, "cfg.txt", ConfigText(SmallConfig("21")));
        // The second text has an empty line before the sequence, one holding just a carriage
        // return, and one at the end. An empty sequence is contained in every strand, so taking
        // one of these lines as forbidden would leave no strand possible.
        WriteTextFile(sWay, "forbidden.txt", std::string(pcWay) == "plain" ? "GGGG\n" : "\nGGGG\n\r\n\n");
        const RunResult run = RunVarno(sWay, {"--batch", "-o", "out", "cfg.txt"});
        ASSERT_EQ(run.iStatus, 0) << run.sErr;
        // Reaching the full SeqMax of 6 in both runs rules out that the comparison below succeeds
        // on two empty sets.
        EXPECT_EQ(Strands(ReadTextFile(sWay + "/out/Set1.txt")).size(), 6u);
    }
    EXPECT_EQ(RunFiles(sDir + "/plain/out"), RunFiles(sDir + "/empty-lines/out"));

    Config config = SmallConfig();
    SetKey(config, "Neighboring", "nb.txt");
    // The length is given so that the question about the empty file is the one the run stops at.
    SetKey(config, "L_ni[base pairs]", "5");
    WriteTextFile(sDir, "cfg.txt", ConfigText(config));
    WriteTextFile(sDir, "nb.txt", "\n\r\n\n");
    const RunResult run = RunVarno(sDir, {"--batch", "cfg.txt"});
    // The same status as for a neighbouring file that does not exist: in batch mode the question
    // whether to continue ends the program.
    EXPECT_EQ(run.iStatus, 3);
    EXPECT_TRUE(Contains(run.sOut, "File <<nb.txt>> holds no sequences!\nContinue without neighboringsequences? [y]\n"))
        << run.sOut;
}

// With a neighbouring file, an L_ni of 0 is a configuration error however
// it comes about, reported after every other error; a value that is no
// whole number is refused where it is read, before the other errors.
TEST_F(Scripting, NeighbourPieceLengthZeroIsAnError)
{
    WriteTextFile(sDir, "nb.txt", "ATTGCCGAATTGCCGAATTGCCGA\n");
    // The GC error stands first although L_ni is read as well, because the check for a length of 0
    // comes after the others.
    const std::string sZero = "GC_min could not be bigger than GC_max!\nL_ni must be at least 1!\n";
    struct Case {
        const char* pcName;
        std::function<void(Config&)> fnChange;
        std::string sStdin;
        std::string sErr;
    };
    const Case aCases[] = {
        {"given as 0", [](Config& c) { SetKey(c, "L_ni[base pairs]", "0"); }, "", sZero},
        {"no L_ni line", [](Config& c) { DropKey(c, "L_ni[base pairs]"); }, "", sZero},
        {"L_ni before Neighboring",
         [](Config& c) {
             // The old line is dropped first so that the key appears once, now ahead of
             // Neighboring. The 5 given there does not count, and the run reports the same error
             // as with no L_ni line.
             DropKey(c, "L_ni[base pairs]");
             c.insert(c.begin(), {"L_ni[base pairs]", "5"});
         },
         "", sZero},
        {"end of input at the question", [](Config& c) { SetKey(c, "L_ni[base pairs]", ""); }, "", sZero},
        {"not a number", [](Config& c) { SetKey(c, "L_ni[base pairs]", "five"); }, "",
         "cfg.txt line 16: L_ni[base pairs] takes a whole number of base pairs: 'five'\n"
         "GC_min could not be bigger than GC_max!\n"},
        {"not a number at the question", [](Config& c) { SetKey(c, "L_ni[base pairs]", ""); }, "-1\n",
         "cfg.txt line 16 (answer on the console): L_ni[base pairs] takes a whole number of base pairs: '-1'\n"
         "GC_min could not be bigger than GC_max!\n"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcName);
        Config config = SmallConfig();
        SetKey(config, "Neighboring", "nb.txt");
        SetKey(config, "L_ni[base pairs]", "5");
        // Has to follow the two settings above, as it overrides or removes them.
        c.fnChange(config);
        // 20 lies above the default GC_max of 13, which triggers the GC error in each case.
        SetKey(config, "GC_min[bases]", "20"); // a second error, listed first
        WriteTextFile(sDir, "cfg.txt", ConfigText(config));
        RunOptions options;
        // These runs do not use --batch, so the question is answered from this text: an empty one
        // is the end of input and gives a length of 0, while "-1" is read and refused as no whole
        // number.
        options.sStdin = c.sStdin;
        const RunResult run = RunVarno(sDir, {"cfg.txt"}, options);
        EXPECT_EQ(run.iStatus, 5);
        EXPECT_EQ(run.sErr, c.sErr);
        // Both errors are counted, however the L_ni one came about. Without --batch the line goes
        // on with the prompt to press a key, which the batch form of the message lacks.
        EXPECT_TRUE(Contains(run.sOut, "Found 2 errors in your config-file. Press any key to exit program.\n"));
        EXPECT_TRUE(OutputDirs(sDir).empty());
    }
}

} // namespace
