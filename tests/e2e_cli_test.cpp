// Black-box tests of the command line, the console dialogues, the
// configuration errors and the fatal exits of the built program.
#include <ctime>
#include <functional>
#include <iomanip>

#include "e2e_support.h"

using namespace e2e;

namespace {

// Banner box, empty line, notice, empty line.
const size_t uiBannerLines = 21;

const char* const pcFirstMessage =
    "Using config.txt for the settings. If you would like to use your own settings start the programm with "
    "your own file as parameter.";

// The default configuration file, byte for byte (no line end at the end).
const char* const pcDefaultFile =
    "#Created with Version: 1158\n"
    "#Sequence length L_s.\n"
    "L_s[bases]=24\n"
    "#Length of basic sequences (criton length) 1 <= L_c <= 14.\n"
    "L_c[bases]=5\n"
    "#Forbidden stem length of hairpin structures L_hp (blank for any size).\n"
    "L_hp[base pairs]=3\n"
    "#Length of forbidden self-complementary subsequences L_sc (blank for any size).\n"
    "L_sc[bases]=4\n"
    "#Minimum number of G/C-bases per strand GC_min, minimum GC content (blank for any number).\n"
    "GC_min[bases]=11\n"
    "#Maximum number of G/C-bases per strand GC_max, maximum GC content (blank for any number).\n"
    "GC_max[bases]=13\n"
    "#Length of subsequences that are not allowed to be repeated within one and the same sequence (sliding) L_sl "
    "(blank for any size).\n"
    "L_sl[bases]=5\n"
    "#No terminal adenine or thymine in the strand?/Demand on GC ends? [y/n]\n"
    "GC_ends=n\n"
    "#Maximum number of sequences to be generated per set.\n"
    "SeqMax=1250\n"
    "#Maximum number of sets to be generated.\n"
    "SetMax=2\n"
    "#Maximum number of attempts to restart the generation of one sequence.\n"
    "MaxAttempt=50\n"
    "#Termination factor to limit the number of combination attempts with basic sequences for the generation of "
    "one strand.\n"
    "TerminationFactor=1\n"
    "#Name of the file with sequences to be included (blank, if no file exist).\n"
    "Included=\n"
    "#Name of the file with neighboring sequences (blank, if no file exist).\n"
    "Neighboring=\n"
    "#Forbidden stem length of hairpin structures with neighboring sequences L_ni (neighbor interaction).\n"
    "L_ni[base pairs]=\n"
    "#Calculate deltaG? [y/n]\n"
    "deltaG=n";

// The standard output after the banner.
std::string AfterBanner(const std::string& sOut)
{
    const std::vector<std::string> vsLines = SplitLines(sOut);
    std::string sRest;
    for (size_t k = uiBannerLines; k < vsLines.size(); ++k) sRest += (k > uiBannerLines ? "\n" : "") + vsLines[k];
    return sRest;
}

bool EndsWith(const std::string& sText, const std::string& sEnd)
{
    return sText.size() >= sEnd.size() && sText.compare(sText.size() - sEnd.size(), sEnd.size(), sEnd) == 0;
}

std::string ErrorCountLine(size_t uiCount)
{
    if (uiCount == 1) return "Found one error in your config-file. Press any key to exit program.";
    return "Found " + std::to_string(uiCount) + " errors in your config-file. Press any key to exit program.";
}

// Directory name the program gives a run started at tTime.
std::string FolderName(std::time_t tTime)
{
    std::ostringstream oss;
    oss << std::put_time(std::localtime(&tTime), "%Y%m%d_%H%M%S");
    return oss.str();
}

// A fresh subdirectory of the test's directory, for tables of runs.
std::string CaseDir(const std::string& sDir, const std::string& sName)
{
    const std::string sCase = sDir + "/" + sName;
    fs::create_directory(sCase);
    return sCase;
}

RunResult RunConfigIn(const std::string& sDir, const Config& config, const std::string& sStdin = "")
{
    WriteTextFile(sDir, "config.txt", ConfigText(config));
    RunOptions options;
    options.sStdin = sStdin;
    return RunVarno(sDir, {"config.txt"}, options);
}

// A valid configuration whose run makes no set, so it ends quickly.
Config QuickConfig()
{
    Config config = DefaultConfig();
    SetKey(config, "SetMax", "0");
    SetKey(config, "Seed", "1");
    return config;
}

const std::vector<std::string> vsAllMissing = {
    "No sequence-length given!",
    "No criton-size given!",
    "Line with \"L_sc[bases]=\" is missing in the config-file!",
    "Line with \"L_hp[base pairs]=\" is missing in the config-file!",
    "Line with \"GC_min[bases]=\" is missing in the config-file!",
    "Line with \"GC_max[bases]=\" is missing in the config-file!",
    "Line with \"L_sl[bases]=\" is missing in the config-file!",
    "No maximum number of sequences are given in the config-file!",
    "No number of sets are given in the config-file!",
    "No maximum number of attempts are given in the config-file!",
    "No terminationfactor are given in the config-file!",
    "Line with \"GC_ends=\" is missing in the config-file!",
    "Line with \"Included=\" is missing in the config-file!",
    "Line with \"Neighboring=\" is missing in the config-file!",
    "Line with \"deltaG=\" is missing in the config-file!",
};

std::string JoinLines(const std::vector<std::string>& vsLines)
{
    std::string s;
    for (const std::string& sLine : vsLines) s += sLine + "\n";
    return s;
}

// Status 5 after the listed errors on standard error, the count line last
// on standard output, and nothing written to the working directory.
void ExpectConfigErrors(const RunResult& run, const std::string& sDir, const std::vector<std::string>& vsErrors)
{
    EXPECT_EQ(run.iStatus, 5);
    EXPECT_EQ(run.sErr, JoinLines(vsErrors));
    EXPECT_TRUE(EndsWith(run.sOut, "\n" + ErrorCountLine(vsErrors.size()) + "\n")) << run.sOut;
    EXPECT_FALSE(Contains(run.sOut, "Program finished"));
    EXPECT_TRUE(OutputDirs(sDir).empty());
}

class Cli : public E2eTest {};

} // namespace

// The banner: nine framed lines of 59 characters, the version and build
// stamp lines, the notice; with two arguments nothing follows it and no
// file is touched.
TEST_F(Cli, TwoArgumentsStopAfterTheBanner)
{
    Write("config.txt", ConfigText(QuickConfig()));
    const RunResult run = RunVarno(sDir, {"config.txt", "config.txt"});
    EXPECT_EQ(run.iStatus, 2);
    EXPECT_EQ(run.sErr, "To many arguments! Exit programm.\n");
    EXPECT_EQ(ListEntries(sDir), std::vector<std::string>{"config.txt"});

    const std::vector<std::string> vsLines = SplitLines(run.sOut);
    ASSERT_EQ(vsLines.size(), uiBannerLines + 1) << run.sOut;
    EXPECT_EQ(vsLines.back(), "");
    for (size_t k = 0; k < 9; ++k) {
        SCOPED_TRACE("banner line " + std::to_string(k + 1));
        ASSERT_EQ(vsLines[k].size(), 59u) << vsLines[k];
        EXPECT_EQ(vsLines[k].front(), '*');
        EXPECT_EQ(vsLines[k].back(), '*');
    }
    EXPECT_EQ(vsLines[0], std::string(59, '*'));
    EXPECT_EQ(vsLines[8], std::string(59, '*'));
    EXPECT_EQ(vsLines[1].rfind("*VARNO: ", 0), 0u) << vsLines[1];
    EXPECT_EQ(vsLines[5], "*Version: 1158" + std::string(44, ' ') + "*");
    EXPECT_TRUE(IsFramedBy(std::string_view(vsLines[6]).substr(0, 31), "*Compiled: ", IsBuildStamp)) << vsLines[6];
    EXPECT_EQ(vsLines[6].find_first_not_of(' ', 31), 58u) << vsLines[6];
    for (size_t k = 2; k <= 7; ++k) EXPECT_NE(vsLines[k].find_first_not_of("* "), std::string::npos);
    EXPECT_EQ(vsLines[9], "");
    // Notice: five lines of terms, an empty line, four capital lines of
    // disclaimer (the last ending in one blank), an empty line.
    for (size_t k = 10; k < 15; ++k) EXPECT_FALSE(vsLines[k].empty()) << k;
    EXPECT_EQ(vsLines[15], "");
    for (size_t k = 16; k < 20; ++k) {
        EXPECT_FALSE(vsLines[k].empty());
        EXPECT_EQ(std::count_if(vsLines[k].begin(), vsLines[k].end(), ::islower), 0) << vsLines[k];
    }
    EXPECT_EQ(vsLines[19].back(), ' ');
    EXPECT_NE(vsLines[19][vsLines[19].size() - 2], ' ');
    EXPECT_EQ(vsLines[20], "");
}

// Without an argument the program pauses 5 s before looking for
// config.txt; the four cases run side by side so the pause is paid once.
TEST_F(Cli, NoArgumentUsesOrCreatesConfigTxt)
{
    const std::string sDeclined = CaseDir(sDir, "declined");
    const std::string sEnded = CaseDir(sDir, "input-ended");
    const std::string sCreated = CaseDir(sDir, "created");
    const std::string sPresent = CaseDir(sDir, "present");
    WriteTextFile(sPresent, "config.txt", ConfigText(QuickConfig()));

    RunOptions no, yes, none;
    no.sStdin = "n\n";
    yes.sStdin = "yes\n"; // only the first letter counts
    Child declined = StartVarno(sDeclined, {}, no);
    Child ended = StartVarno(sEnded, {}, none);
    Child created = StartVarno(sCreated, {}, yes);
    Child present = StartVarno(sPresent, {}, none);
    const RunResult runDeclined = WaitVarno(declined);
    const RunResult runEnded = WaitVarno(ended);
    const RunResult runCreated = WaitVarno(created);
    const RunResult runPresent = WaitVarno(present);

    for (const RunResult* pRun : {&runDeclined, &runEnded}) {
        EXPECT_EQ(pRun->iStatus, 2);
        EXPECT_EQ(pRun->sErr, "<<config.txt>> not found!\nNo config.txt given. Exit programm.\n");
        EXPECT_EQ(AfterBanner(pRun->sOut),
                  std::string(pcFirstMessage) + "\nShould a standard <<config.txt>> be created and used [y] ");
    }
    EXPECT_TRUE(ListEntries(sDeclined).empty());
    EXPECT_TRUE(ListEntries(sEnded).empty());

    // Answered y: the default file is written, read, and the run goes on
    // with the defaults (two sets).
    EXPECT_EQ(runCreated.iStatus, 0) << runCreated.sErr;
    EXPECT_EQ(runCreated.sErr, "<<config.txt>> not found!\n");
    EXPECT_TRUE(Contains(runCreated.sOut, std::string(pcFirstMessage) +
                                              "\nShould a standard <<config.txt>> be created and used [y] "
                                              "Generating <<config.txt>>\nReading config.txt\n"))
        << runCreated.sOut;
    EXPECT_EQ(ReadTextFile(sCreated + "/config.txt"), pcDefaultFile);
    const std::string sLog = ReadOutputFile(sCreated, "log.txt");
    for (const char* pcLine :
         {"Sequence length: 24 bases", "Length of basic sequences (criton length): 5 bases",
          "Length of forbidden self-complementary subsequences: 4 bases", "GC content from: 11 till 13 bases",
          "Forbidden sliding length: 5 bases", "No demand on GC ends",
          "Forbidden stem length of hairpin structures: 3 base pairs",
          "Maximum number of sequences to be generated per set: 1250", "Maximum number of sets to be generated: 2",
          "No sequences to be included.", "No neighboring sequences considered.", "No calculation of deltaG.",
          "Maximum number of attempts: 50", "Termination factor was set to: 1"})
        EXPECT_TRUE(HasLine(sLog, pcLine)) << pcLine;
    EXPECT_EQ(ListEntries(OutputDir(sCreated)), (std::vector<std::string>{"Set1.txt", "Set2.txt", "log.txt"}));

    // config.txt present: first message, "Reading config.txt", the reader's
    // own messages, one empty line, then the run.
    EXPECT_EQ(runPresent.iStatus, 0);
    EXPECT_EQ(runPresent.sErr, "");
    EXPECT_EQ(AfterBanner(runPresent.sOut)
                  .rfind(std::string(pcFirstMessage) +
                             "\nReading config.txt\n\nCreate sequences without predefined sequences.\n"
                             "Create sequences without neighboringsequences.\n\nNo file with forbidden sequences",
                         0),
              0u)
        << runPresent.sOut;
}

// A named file that does not exist: "not found", then every missing-line
// error, and status 5 once the key press is answered by end of input.
TEST_F(Cli, NamedMissingFileGivesFifteenErrors)
{
    const RunResult run = RunVarno(sDir, {"nothere.txt"});
    EXPECT_EQ(AfterBanner(run.sOut), "nothere.txt not found!\n" + ErrorCountLine(15) + "\n");
    ExpectConfigErrors(run, sDir, vsAllMissing);
    EXPECT_TRUE(ListEntries(sDir).empty());
}

TEST_F(Cli, ConfigurationErrorsAreListedOnStandardError)
{
    struct ErrorCase {
        const char* pcName;
        std::function<void(Config&)> fnEdit;
        std::vector<std::string> vsErrors;
    };
    auto Drop = [](const char* pcKey) { return [=](Config& c) { DropKey(c, pcKey); }; };
    auto Set = [](std::vector<std::pair<const char*, const char*>> vKeys) {
        return [=](Config& c) {
            for (const auto& kv : vKeys) SetKey(c, kv.first, kv.second);
        };
    };
    const std::vector<ErrorCase> vCases = {
        {"empty-file", [](Config& c) { c.clear(); }, vsAllMissing},
        // Without L_s no length is compared with it.
        {"no-Ls", Drop("L_s[bases]"), {"No sequence-length given!"}},
        {"no-Lc", Drop("L_c[bases]"), {"No criton-size given!"}},
        {"no-Lsc", Drop("L_sc[bases]"), {"Line with \"L_sc[bases]=\" is missing in the config-file!"}},
        {"no-Lhp", Drop("L_hp[base pairs]"), {"Line with \"L_hp[base pairs]=\" is missing in the config-file!"}},
        {"no-GCmin", Drop("GC_min[bases]"), {"Line with \"GC_min[bases]=\" is missing in the config-file!"}},
        {"no-GCmax", Drop("GC_max[bases]"), {"Line with \"GC_max[bases]=\" is missing in the config-file!"}},
        {"no-Lsl", Drop("L_sl[bases]"), {"Line with \"L_sl[bases]=\" is missing in the config-file!"}},
        {"no-SeqMax", Drop("SeqMax"), {"No maximum number of sequences are given in the config-file!"}},
        {"no-SetMax", Drop("SetMax"), {"No number of sets are given in the config-file!"}},
        {"no-MaxAttempt", Drop("MaxAttempt"), {"No maximum number of attempts are given in the config-file!"}},
        {"no-TerminationFactor", Drop("TerminationFactor"), {"No terminationfactor are given in the config-file!"}},
        {"no-GCends", Drop("GC_ends"), {"Line with \"GC_ends=\" is missing in the config-file!"}},
        {"no-Included", Drop("Included"), {"Line with \"Included=\" is missing in the config-file!"}},
        {"no-Neighboring", Drop("Neighboring"), {"Line with \"Neighboring=\" is missing in the config-file!"}},
        {"no-deltaG", Drop("deltaG"), {"Line with \"deltaG=\" is missing in the config-file!"}},
        {"Lc-15-Ls-12",
         Set({{"L_s[bases]", "12"}, {"L_c[bases]", "15"}, {"GC_max[bases]", "12"}}),
         {"Criton-size must be between 1 and 14!", "Criton-size must be smaller or equal sequence-length!"}},
        {"Lc-0", Set({{"L_c[bases]", "0"}}), {"Criton-size must be between 1 and 14!"}},
        {"Lsc-1", Set({{"L_sc[bases]", "1"}}), {"Check L_sc[bases]!"}},
        {"Lsc-25", Set({{"L_sc[bases]", "25"}}), {"Check L_sc[bases]!"}},
        {"Lhp-13", Set({{"L_hp[base pairs]", "13"}}), {"Check value for L_hp[base pairs]!"}},
        // Two blanks are not blank: the test is on with length 0.
        {"Lhp-two-blanks", Set({{"L_hp[base pairs]", "  "}}), {"Check value for L_hp[base pairs]!"}},
        {"Lsl-24", Set({{"L_sl[bases]", "24"}}), {"Check L_sl[bases]"}},
        {"Lsl-0", Set({{"L_sl[bases]", "0"}}), {"Check L_sl[bases]"}},
        {"GCmin-above-GCmax", Set({{"GC_min[bases]", "14"}}), {"GC_min could not be bigger than GC_max!"}},
        {"GCmax-above-Ls", Set({{"GC_max[bases]", "25"}}), {"GC_max could not be bigger than L_s[bases]"}},
        {"GCends-GCmax-1",
         Set({{"GC_ends", "y"}, {"GC_min[bases]", "0"}, {"GC_max[bases]", "1"}}),
         {"GCmax is smaller than 2! Set higher GC-Content or disable GC_ends!"}},
    };
    for (const ErrorCase& errorCase : vCases) {
        SCOPED_TRACE(errorCase.pcName);
        const std::string sCase = CaseDir(sDir, errorCase.pcName);
        Config config = QuickConfig();
        errorCase.fnEdit(config);
        ExpectConfigErrors(RunConfigIn(sCase, config), sCase, errorCase.vsErrors);
    }
}

// Values at the edge pass; the corrections are announced and hold in the log.
TEST_F(Cli, ConfigurationCorrectionsLetTheRunGoOn)
{
    struct CorrectionCase {
        const char* pcName;
        std::vector<std::pair<const char*, const char*>> vKeys;
        std::string sErr;      // standard error, exactly
        const char* pcOutLine; // a line of standard output, or nullptr
        std::vector<const char*> vpcLogLines;
    };
    const char* const pcDisabling =
        "Disabling check for self-complementarity (allowed stem-size is smaller or equal to self-complementary-size)";
    const std::vector<CorrectionCase> vCases = {
        {"Lsc-7",
         {{"L_sc[bases]", "7"}},
         "L_sc[bases] must be a even number. Changing value to 6\n",
         pcDisabling,
         {"Self-complementary subsequences were allowed with any size."}},
        {"Lsc-5",
         {{"L_sc[bases]", "5"}},
         "L_sc[bases] must be a even number. Changing value to 4\n",
         nullptr,
         {"Length of forbidden self-complementary subsequences: 4 bases"}},
        {"Lhp-2-Lsc-4",
         {{"L_hp[base pairs]", "2"}},
         "",
         pcDisabling,
         {"Self-complementary subsequences were allowed with any size.",
          "Forbidden stem length of hairpin structures: 2 base pairs"}},
        {"Lhp-12",
         {{"L_hp[base pairs]", "12"}},
         "",
         nullptr,
         {"Forbidden stem length of hairpin structures: 12 base pairs"}},
        {"Lsl-23", {{"L_sl[bases]", "23"}}, "", nullptr, {"Forbidden sliding length: 23 bases"}},
        {"GCmax-blank", {{"GC_max[bases]", ""}}, "", nullptr, {"GC content from: 11 till 24 bases"}},
        {"GC-0-24", {{"GC_min[bases]", "0"}, {"GC_max[bases]", "24"}}, "", nullptr, {"No limits for GC content."}},
        {"GC-both-blank", {{"GC_min[bases]", ""}, {"GC_max[bases]", " "}}, "", nullptr, {"No limits for GC content."}},
        {"no-Lni-line", {}, "", nullptr, {"No neighboring sequences considered."}},
    };
    for (const CorrectionCase& correction : vCases) {
        SCOPED_TRACE(correction.pcName);
        const std::string sCase = CaseDir(sDir, correction.pcName);
        Config config = QuickConfig();
        for (const auto& kv : correction.vKeys) SetKey(config, kv.first, kv.second);
        if (correction.vKeys.empty()) DropKey(config, "L_ni[base pairs]");
        const RunResult run = RunConfigIn(sCase, config);
        EXPECT_EQ(run.iStatus, 0);
        EXPECT_EQ(run.sErr, correction.sErr);
        if (correction.pcOutLine != nullptr) {
            EXPECT_TRUE(HasLine(run.sOut, correction.pcOutLine));
        } else {
            EXPECT_FALSE(HasLine(run.sOut, pcDisabling));
        }
        const std::string sLog = ReadOutputFile(sCase, "log.txt");
        for (const char* pcLine : correction.vpcLogLines) EXPECT_TRUE(HasLine(sLog, pcLine)) << pcLine << "\n" << sLog;
    }
}

// A number with a sign, a fraction or a percentage is refused on its line,
// with the file, the line and what the key takes, and nothing is made; a
// number followed by a blank and a word reads as before.
TEST_F(Cli, NumbersThatAreNoWholeNumberAreRefusedOnTheirLine)
{
    Config config = QuickConfig();
    SetKey(config, "GC_min[bases]", "0.4");
    SetKey(config, "GC_max[bases]", "60%");
    SetKey(config, "Neighboring", "nb.txt");
    SetKey(config, "L_ni[base pairs]", "-1");
    Write("nb.txt", "ATTGCCGAATTGCCGAATTGCCGA\n");
    ExpectConfigErrors(RunConfig(config), sDir,
                       {"config.txt line 6: GC_min[bases] takes a whole number of bases: '0.4'",
                        "config.txt line 7: GC_max[bases] takes a whole number of bases: '60%'",
                        "config.txt line 16: L_ni[base pairs] takes a whole number of base pairs: '-1'"});

    config = QuickConfig();
    SetKey(config, "L_hp[base pairs]", "4 pairs");
    SetKey(config, "GC_min[bases]", " 10 bases");
    const RunResult run = RunConfig(config);
    EXPECT_EQ(run.iStatus, 0) << run.sErr;
    EXPECT_EQ(run.sErr, "");
    const std::string sLog = ReadOutputFile(sDir, "log.txt");
    EXPECT_TRUE(HasLine(sLog, "Forbidden stem length of hairpin structures: 4 base pairs")) << sLog;
    EXPECT_TRUE(HasLine(sLog, "GC content from: 10 till 13 bases")) << sLog;
}

// A line whose text before "=" is no key is ignored with a warning that
// names the file, the line and the nearest key; a missing key is named
// whole, and a missing L_s is reported once. With --strict every warning is
// a configuration error.
TEST_F(Cli, UnknownKeysAreNamedWithTheNearestKey)
{
    Config config = QuickConfig();
    DropKey(config, "L_s[bases]");
    config.insert(config.begin(), {"L_S[bases]", "24"});
    DropKey(config, "GC_min[bases]");
    SetKey(config, "GC_Min[bases]", "11");
    SetKey(config, "Tm_min", "55");
    const RunResult run = RunConfig(config);
    EXPECT_EQ(run.iStatus, 5);
    EXPECT_EQ(run.sErr,
              "Warning: config.txt line 2: unknown key 'L_S[bases]', line ignored; did you mean 'L_s[bases]'?\n"
              "Warning: config.txt line 18: unknown key 'GC_Min[bases]', line ignored; did you mean "
              "'GC_min[bases]'?\n"
              "Warning: config.txt line 19: unknown key 'Tm_min', line ignored\n"
              "No sequence-length given!\n"
              "Line with \"GC_min[bases]=\" is missing in the config-file!\n");
    EXPECT_TRUE(EndsWith(run.sOut, "\n" + ErrorCountLine(2) + "\n")) << run.sOut;

    // A valid configuration with a stray line: a warning, and the run goes
    // on; with --strict the same text is an error.
    config = QuickConfig();
    SetKey(config, "Tm_min", "55");
    const RunResult runPlain = RunConfig(config);
    EXPECT_EQ(runPlain.iStatus, 0);
    EXPECT_EQ(runPlain.sErr, "Warning: config.txt line 19: unknown key 'Tm_min', line ignored\n");
    const std::string sStrict = CaseDir(sDir, "strict");
    WriteTextFile(sStrict, "config.txt", ConfigText(config));
    const RunResult runStrict = RunVarno(sStrict, {"--strict", "config.txt"});
    ExpectConfigErrors(runStrict, sStrict, {"config.txt line 19: unknown key 'Tm_min', line ignored"});
}

// A missing neighbouring file is asked about while the file is read, before
// validation: declining (or end of input) ends the run with status 3 even
// though the configuration also lacks its L_s line.
TEST_F(Cli, MissingNeighbouringFileDeclinedEndsBeforeValidation)
{
    const std::vector<std::string> vsAnswers = {"n\n", "", "Y\n"};
    for (size_t k = 0; k < vsAnswers.size(); ++k) {
        const std::string& sAnswer = vsAnswers[k];
        SCOPED_TRACE("answer \"" + sAnswer + "\"");
        const std::string sCase = CaseDir(sDir, "answer" + std::to_string(k));
        Config config = QuickConfig();
        SetKey(config, "Neighboring", "missing.txt");
        DropKey(config, "L_s[bases]");
        const RunResult run = RunConfigIn(sCase, config, sAnswer);
        EXPECT_EQ(run.iStatus, 3);
        EXPECT_EQ(run.sErr, "Warning: Neighboring file 'missing.txt' not found (key Neighboring, searched in " +
                                fs::canonical(sCase).string() + ")\n");
        EXPECT_TRUE(EndsWith(run.sOut, "\nCreate sequences without predefined sequences.\n"
                                       "File <<missing.txt>> not found!\n"
                                       "Continue without neighboringsequences? [y]\n"
                                       "Exiting program."))
            << run.sOut;
        EXPECT_EQ(ListEntries(sCase), std::vector<std::string>{"config.txt"});
    }
}

// Answered y, the run goes on without neighbours, and the blank L_ni line
// is not asked for.
TEST_F(Cli, MissingNeighbouringFileAcceptedRunsWithoutNeighbours)
{
    Config config = QuickConfig();
    SetKey(config, "Neighboring", "missing.txt");
    SetKey(config, "SetMax", "1");
    SetKey(config, "SeqMax", "3");
    const RunResult run = RunConfig(config, "y\n");
    EXPECT_EQ(run.iStatus, 0);
    EXPECT_EQ(run.sErr, "Warning: Neighboring file 'missing.txt' not found (key Neighboring, searched in " +
                            fs::canonical(sDir).string() + ")\n");
    EXPECT_TRUE(Contains(run.sOut, "File <<missing.txt>> not found!\nContinue without neighboringsequences? [y]\n"));
    EXPECT_FALSE(Contains(run.sOut, "Please enter a number"));
    EXPECT_TRUE(HasLine(ReadOutputFile(sDir, "log.txt"), "No neighboring sequences considered."));
    const SetFile set = ParseSetFile(ReadOutputFile(sDir, "Set1.txt"), 1, false);
    EXPECT_EQ(set.sProblem, "");
    EXPECT_EQ(set.vsLines.size(), 3u);
    for (const std::string& sLine : set.vsLines) EXPECT_EQ(sLine.size(), 24u) << sLine;
}

// The run's directory exists already (made here for every second around
// the run): status 1 before any output file is written.
TEST_F(Cli, TakenOutputDirectoryEndsWithStatusOne)
{
    const std::time_t tNow = std::time(nullptr);
    std::vector<std::string> vsTaken;
    for (std::time_t t = tNow - 2; t <= tNow + 20; ++t) {
        vsTaken.push_back(FolderName(t));
        fs::create_directory(sDir + "/" + vsTaken.back());
    }
    const RunResult run = RunConfig(QuickConfig());
    EXPECT_EQ(run.iStatus, 1);
    // The second line names the directory and the system's reason.
    EXPECT_TRUE(run.sErr.rfind("Error creating output-directory\nOutput directory '", 0) == 0) << run.sErr;
    EXPECT_TRUE(Contains(run.sErr, "': File exists\n")) << run.sErr;
    EXPECT_FALSE(Contains(run.sOut, "Program finished"));
    EXPECT_EQ(OutputDirs(sDir).size(), vsTaken.size());
    for (const std::string& sTaken : vsTaken) EXPECT_TRUE(fs::is_empty(sDir + "/" + sTaken)) << sTaken;
}

// Write failures, provoked with a file-size limit on the process (the
// kernel then refuses the writes with EFBIG, as on a full disk): with no
// room at all the log fails; with room for the log but not for a set line
// the set file fails.
TEST_F(Cli, UnwritableOutputFilesEndWithStatusThree)
{
    {
        SCOPED_TRACE("log.txt");
        const std::string sCase = CaseDir(sDir, "log");
        WriteTextFile(sCase, "config.txt", ConfigText(QuickConfig()));
        RunOptions options;
        options.llFileSizeLimit = 0;
        const RunResult run = RunVarno(sCase, {"config.txt"}, options);
        EXPECT_EQ(run.iStatus, 3);
        EXPECT_TRUE(EndsWith(run.sOut, "\nError writing output-file\nExit program with error 3.")) << run.sOut;
        EXPECT_FALSE(Contains(run.sOut, "Program finished"));
        EXPECT_EQ(ListEntries(OutputDir(sCase)), std::vector<std::string>{"log.txt"});
    }
    {
        SCOPED_TRACE("Set1.txt");
        // A long neighbour makes the first strand line far longer than the log.
        const std::string sCase = CaseDir(sDir, "set");
        WriteTextFile(sCase, "nb.txt", std::string(5000, 'A') + "\n");
        Config config = QuickConfig();
        SetKey(config, "Neighboring", "nb.txt");
        SetKey(config, "L_ni[base pairs]", "5");
        SetKey(config, "SetMax", "1");
        SetKey(config, "SeqMax", "3");
        WriteTextFile(sCase, "config.txt", ConfigText(config));
        RunOptions options;
        options.llFileSizeLimit = 4096;
        const RunResult run = RunVarno(sCase, {"config.txt"}, options);
        EXPECT_EQ(run.iStatus, 3);
        EXPECT_TRUE(EndsWith(run.sOut, "\nError writing output-file\nExit programm with error 3.")) << run.sOut;
        EXPECT_FALSE(Contains(run.sOut, "Program finished"));
        const std::string sLog = ReadOutputFile(sCase, "log.txt");
        EXPECT_TRUE(HasLine(sLog, "Name of the file with neighboring sequences: nb.txt"));
        // The log ends with the banner's last notice line, without its blank.
        std::string sLastNotice = SplitLines(run.sOut)[19];
        sLastNotice.pop_back();
        EXPECT_TRUE(EndsWith(sLog, "\n" + sLastNotice)) << sLog;
        const std::string sSet = ReadOutputFile(sCase, "Set1.txt");
        EXPECT_TRUE(sSet.size() >= 41 && IsFramedBy(sSet.substr(0, 41), "Set Number 1 - ", IsCtime, "\n\n")) << sSet;
    }
}

// Loose ends of the configuration, the console and the output directory,
// one reproduction per row: what the user sees and the status.
TEST_F(Cli, LooseEndsEndAsDocumented)
{
    Config config = DefaultConfig();
    SetKey(config, "SetMax", "0");
    Config clockSeed = config;
    SetKey(clockSeed, "Seed", "   ");
    Config criton15 = config;
    SetKey(criton15, "L_c[bases]", "15");
    std::string sDeep = "kept";
    for (int k = 0; k < 410; ++k) sDeep += "/level" + std::to_string(10000 + k);
    struct Case {
        const char* pcName;
        const Config& config;
        std::function<void(const std::string& sCase)> fnRun; // runs and checks in sCase
    };
    const Case aCases[] = {
        {"Seed= with blanks only seeds from the clock", clockSeed,
         [](const std::string& sCase) {
             std::vector<std::string> vsSeeds;
             for (const char* pcOut : {"a", "b"}) {
                 const RunResult run = RunVarno(sCase, {"--batch", "-o", pcOut, "config.txt"});
                 EXPECT_EQ(run.iStatus, 0) << run.sErr;
                 const std::string sLog = ReadTextFile(sCase + "/" + pcOut + "/log.txt");
                 const size_t uiAt = sLog.find("Random seed: ");
                 ASSERT_NE(uiAt, std::string::npos) << sLog;
                 vsSeeds.push_back(sLog.substr(uiAt + 13, sLog.find('\n', uiAt) - uiAt - 13));
                 EXPECT_NE(vsSeeds.back(), "0");
             }
             EXPECT_NE(vsSeeds[0], vsSeeds[1]) << "two clock seeds drawn alike";
         }},
        {"L_c 15 under --batch, --check and --walk --batch: no key press asked for", criton15,
         [](const std::string& sCase) {
             for (const std::vector<std::string>& vsArgs : {std::vector<std::string>{"--batch", "config.txt"},
                                                            {"--check", "config.txt", "config.txt"},
                                                            {"--walk", "--batch", "config.txt"}}) {
                 SCOPED_TRACE(vsArgs[0] + " " + vsArgs[1]);
                 const RunResult run = RunVarno(sCase, vsArgs);
                 EXPECT_EQ(run.iStatus, 5);
                 EXPECT_TRUE(HasLine(run.sErr, "Criton-size must be between 1 and 14!")) << run.sErr;
                 EXPECT_TRUE(EndsWith(run.sOut, "Found one error in your config-file.\n")) << run.sOut;
                 EXPECT_FALSE(Contains(run.sOut, "Press any key")) << run.sOut;
             }
         }},
        {"-o of 410 levels too long for a path leaves only what was there", config,
         [&sDeep](const std::string& sCase) {
             fs::create_directory(sCase + "/kept");
             const RunResult run = RunVarno(sCase, {"--batch", "-o", sDeep, "config.txt"});
             EXPECT_EQ(run.iStatus, 1);
             EXPECT_TRUE(Contains(run.sErr, "Error creating output-directory\n")) << run.sErr.substr(0, 200);
             EXPECT_TRUE(EndsWith(run.sErr, "': File name too long\n")) << run.sErr.substr(run.sErr.size() - 200);
             EXPECT_EQ(ListEntries(sCase), (std::vector<std::string>{"config.txt", "kept"}));
             EXPECT_TRUE(ListEntries(sCase + "/kept").empty());
         }},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcName);
        const std::string sCase = CaseDir(sDir, std::to_string(&c - aCases));
        WriteTextFile(sCase, "config.txt", ConfigText(c.config));
        c.fnRun(sCase);
    }
}
