// --report on the command line: its refusals, and a run with it writes the
// same set files and console lines as without it.
#include <thread>

#include "e2e_support.h"
#include "faults_support.h"

using namespace e2e;

// Runs the program in scratch directories and judges --report from outside, by exit status,
// console streams and files. One test expects a missing file name to end the run with status 2 and
// no output directory; the other makes the same seeded run without and with the option and
// compares the parts that do not depend on time.
TEST(Report, RefusedWithoutAFileName)
{
    const std::string sDir = MakeScratchDir();
    WriteTextFile(sDir, "config.txt", ConfigText(DefaultConfig()));
    // The bare option comes last, so no argument is left for it to take; "--report=" carries an
    // empty name.
    for (const std::vector<std::string>& vsArgs :
         {std::vector<std::string>{"config.txt", "--report"}, std::vector<std::string>{"--report=", "config.txt"}}) {
        const RunResult r = RunVarno(sDir, vsArgs);
        EXPECT_EQ(r.iStatus, 2) << vsArgs[0];
        EXPECT_TRUE(Contains(r.sErr, "varno: option '--report' needs a")) << r.sErr;
        EXPECT_TRUE(OutputDirs(sDir).empty());
    }
    fs::remove_all(sDir);
}

TEST(Report, LeavesTheRunAsItWas)
{
    const std::string sDir = MakeScratchDir();
    Config config = DefaultConfig();
    SetKey(config, "deltaG", "y");
    WriteTextFile(sDir, "config.txt", ConfigText(config));
    // The shared seed makes both runs draw the same strands; separate -o directories keep their
    // files apart for the comparison.
    const RunResult rPlain = RunVarno(sDir, {"--batch", "--seed", "5", "-o", "plain", "config.txt"});
    const RunResult rReport =
        RunVarno(sDir, {"--batch", "--seed", "5", "-o", "report", "--report", "page.html", "config.txt"});
    ASSERT_EQ(rPlain.iStatus, 0);
    ASSERT_EQ(rReport.iStatus, 0) << rReport.sErr;
    EXPECT_EQ(rPlain.sErr, rReport.sErr);
    // Lines with a clock reading or a duration differ from run to run.
    const auto fnSteady = [](const std::string& sText) {
        // A line is dropped whole if it holds one of the three texts: "Overall: 12 s" goes out by
        // " s".
        std::string sOut;
        for (const std::string& sLine : SplitLines(sText))
            if (!Contains(sLine, " 20") && !Contains(sLine, " s") && !Contains(sLine, "seconds")) sOut += sLine + "\n";
        return sOut;
    };
    EXPECT_EQ(fnSteady(rPlain.sOut), fnSteady(rReport.sOut));
    for (const char* pcFile : {"Set1.txt", "Set2.txt"})
        EXPECT_EQ(fnSteady(ReadTextFile(sDir + "/plain/" + pcFile)),
                  fnSteady(ReadTextFile(sDir + "/report/" + pcFile)));
    // The page's relative name resolves against the working directory, so it lands beside the run
    // directories and both listings must match.
    EXPECT_EQ(ListEntries(sDir + "/report"), ListEntries(sDir + "/plain"));
    const std::string sPage = ReadTextFile(sDir + "/page.html");
    // The closing tag with its line end shows that the page was written to its end.
    EXPECT_TRUE(Contains(sPage, "<!DOCTYPE html>") && Contains(sPage, "</html>\n"));
    fs::remove_all(sDir);
}

// A page path that is an input or an output of the run is refused before
// any work, however it is spelt: status 2, the reason, no run directory,
// every file as it was and nothing left beside them.
TEST(Report, RefusesAPathTheRunReadsOrWrites)
{
    const std::string sDir = MakeScratchDir();
    WriteTextFile(sDir, "config.txt", ConfigText(DefaultConfig()));
    WriteTextFile(sDir, "forbidden.txt", "AAAAAAAAAA\n");
    ASSERT_EQ(RunVarno(sDir, {"--batch", "--seed", "1", "-o", "s", "config.txt"}).iStatus, 0);
    fs::copy_file(sDir + "/s/Set1.txt", sDir + "/Set1.txt");
    fs::remove_all(sDir + "/s");
    fs::create_directory(sDir + "/sub");
    fs::create_symlink("config.txt", sDir + "/link.html");
    fs::create_hard_link(sDir + "/Set1.txt", sDir + "/hard.html");
    fs::create_directory(sDir + "/empty");
    struct Case {
        std::vector<std::string> vsArgs;
        std::string sMessage;
    };
    const std::string sChoose = "; choose another file for the report";
    const std::vector<Case> vCases = {
        {{"--batch", "--report", "config.txt", "-o", "r", "config.txt"},
         "varno: --report 'config.txt' is the configuration file 'config.txt', which the run reads" + sChoose},
        {{"--batch", "--report", "./sub/../config.txt", "-o", "r", "config.txt"}, "is the configuration file"},
        {{"--batch", "--report", "link.html", "-o", "r", "config.txt"}, "is the configuration file"},
        {{"--batch", "--report", sDir + "/forbidden.txt", "-o", "r", "config.txt"},
         "is the forbidden file 'forbidden.txt', which the run reads"},
        {{"--check", "Set1.txt", "--report", "hard.html", "config.txt"}, "is the file checked 'Set1.txt'"},
        {{"--check", "Set1.txt", "--report", "Set1.txt", "config.txt"},
         "varno: --report 'Set1.txt' is the file checked 'Set1.txt', which the run reads" + sChoose},
        {{"--batch", "--report", "r/Set1.txt", "-o", "r", "config.txt"},
         "varno: --report 'r/Set1.txt' lies in the output directory 'r', which the run writes" + sChoose},
        {{"--batch", "--report", "empty/log.txt", "-o", "./sub/../empty", "config.txt"},
         "lies in the output directory"},
        {{"--batch", "--report", "r", "-o", "r/", "config.txt"}, "is the output directory, which the run writes"},
        {{"--batch", "--report", "sub", "-o", "r", "config.txt"}, "--report 'sub' is a directory"},
        {{"--batch", "--report", "nodir/x.html", "-o", "r", "config.txt"},
         "varno: cannot write the report 'nodir/x.html': its directory 'nodir' cannot be used: No such file or "
         "directory"},
        {{"--batch", "--report", "config.txt/x.html", "-o", "r", "config.txt"}, "its directory 'config.txt' "},
    };
    const std::vector<std::string> vsBefore = ListEntries(sDir);
    const std::string sConfig = ReadTextFile(sDir + "/config.txt"), sSet = ReadTextFile(sDir + "/Set1.txt");
    for (const Case& c : vCases) {
        const RunResult r = RunVarno(sDir, c.vsArgs);
        EXPECT_EQ(r.iStatus, 2) << c.vsArgs[2];
        EXPECT_TRUE(Contains(r.sErr, c.sMessage)) << r.sErr;
        EXPECT_FALSE(Contains(r.sOut, "Starting with set number")) << c.vsArgs[2];
        EXPECT_EQ(ListEntries(sDir), vsBefore) << c.vsArgs[2];
        EXPECT_TRUE(ListEntries(sDir + "/empty").empty());
    }
    EXPECT_EQ(ReadTextFile(sDir + "/config.txt"), sConfig);
    EXPECT_EQ(ReadTextFile(sDir + "/Set1.txt"), sSet);
    fs::remove_all(sDir);
}

// An earlier page is replaced whole, through a hidden file that does not
// stay behind; the page tells how each set ended in the run's own words.
TEST(Report, ReplacesAnEarlierPageAndStatesEachSetsEnd)
{
    const std::string sDir = MakeScratchDir();
    Config config = DefaultConfig();
    SetKey(config, "SeqMax", "5");
    WriteTextFile(sDir, "config.txt", ConfigText(config));
    WriteTextFile(sDir, "page.html", "an earlier page\n");
    const RunResult r = RunVarno(sDir, {"--batch", "--seed", "1", "-o", "r", "--report", "page.html", "config.txt"});
    ASSERT_EQ(r.iStatus, 0) << r.sErr;
    const std::string sPage = ReadTextFile(sDir + "/page.html");
    EXPECT_TRUE(Contains(sPage, "<!DOCTYPE html>") && Contains(sPage, "</html>\n"));
    EXPECT_TRUE(Contains(sPage, "<th>Outcome</th><td>5 strands, SeqMax 5 reached</td>")) << sPage.substr(0, 3000);
    EXPECT_EQ(ListEntries(sDir), (std::vector<std::string>{"config.txt", "page.html", "r"}));
    fs::remove_all(sDir);
}

// A signal after the last set, while the page of a large walk is built or
// written, ends the run as an interrupted run: its mark in log.txt, its
// line on standard error, status 130; the page is whole or not there, and
// no hidden file stays behind.
TEST(Report, SignalWhileThePageIsMadeEndsTheRunAsInterrupted)
{
    const std::string sDir = MakeScratchDir();
    Config config = DefaultConfig();
    SetKey(config, "L_c[bases]", "11");
    SetKey(config, "SeqMax", "10000000");
    SetKey(config, "SetMax", "1");
    for (const char* pcKey : {"L_hp[base pairs]", "L_sc[bases]", "L_sl[bases]"}) SetKey(config, pcKey, "");
    WriteTextFile(sDir, "config.txt", ConfigText(config));
    Child child =
        StartVarno(sDir, {"--batch", "--seed", "1", "--walk", "-o", "r", "--report", "page.html", "config.txt"});
    // The set is finished once its timing line is written.
    bool bSetEnded = false;
    for (int k = 0; k < 2400 && !bSetEnded; ++k) {
        std::ifstream ifs(sDir + "/r/Set1.txt");
        std::stringstream ss;
        ss << ifs.rdbuf();
        bSetEnded = Contains(ss.str(), "Time needed to generate set");
        if (!bSetEnded) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(bSetEnded) << "the walk did not end in 60 seconds";
    kill(child.pid, SIGINT);
    const RunResult r = WaitVarno(child);
    EXPECT_EQ(r.iStatus, 128 + SIGINT) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, "Interrupted by SIGINT: r/ holds 1 finished set.")) << r.sErr;
    EXPECT_TRUE(Contains(ReadTextFile(sDir + "/r/log.txt"), "\nInterrupted by SIGINT between sets"));
    EXPECT_FALSE(Contains(r.sOut, "Program finished"));
    const std::vector<std::string> vsEntries = ListEntries(sDir);
    if (FileExists(sDir + "/page.html")) {
        EXPECT_TRUE(Contains(ReadTextFile(sDir + "/page.html"), "</html>\n"));
        EXPECT_EQ(vsEntries, (std::vector<std::string>{"config.txt", "page.html", "r"}));
    } else {
        EXPECT_EQ(vsEntries, (std::vector<std::string>{"config.txt", "r"}));
    }
    fs::remove_all(sDir);
}

// Each set's outcome on the page is the reason its search, walk or
// improvement gave for stopping, not a guess from the set file.
TEST(Report, OutcomeIsTheRunsOwnReason)
{
    const std::string sDir = MakeScratchDir();
    struct Case {
        std::vector<std::pair<std::string, std::string>> vKeys;
        std::vector<std::string> vsArgs;
        std::string sOutcome;
    };
    const std::vector<Case> vCases = {
        {{{"SeqMax", "5"}}, {}, "<td>5 strands, SeqMax 5 reached</td>"},
        {{}, {}, "<td>17 strands, no strand left to add</td>"},
        {{{"MaxAttempt", "1"}}, {}, "<td>17 strands, ended by the attempt limit (MaxAttempt 1)</td>"},
        {{{"MaxAttempt", "1"}, {"SeqMax", "19"}},
         {"--improve", "--improve-time", "20"},
         "<td>17 strands, ended by the attempt limit (MaxAttempt 1); Improvement: 17 -&gt; 19 strands (+2), "
         "stopped: set is full (SeqMax); "},
        {{{"L_c[bases]", "8"}, {"SeqMax", "100000"}}, {"--walk"}, "<td>1065 strands, no strand left to add</td>"},
    };
    for (size_t k = 0; k < vCases.size(); ++k) {
        Config config = DefaultConfig();
        SetKey(config, "SetMax", "1");
        for (const auto& [sKey, sValue] : vCases[k].vKeys) SetKey(config, sKey, sValue);
        WriteTextFile(sDir, "config.txt", ConfigText(config));
        std::vector<std::string> vsArgs = {"--batch",  "--seed",   "1", "-o", "r" + std::to_string(k),
                                           "--report", "page.html"};
        vsArgs.insert(vsArgs.end(), vCases[k].vsArgs.begin(), vCases[k].vsArgs.end());
        vsArgs.push_back("config.txt");
        const RunResult r = RunVarno(sDir, vsArgs);
        ASSERT_EQ(r.iStatus, 0) << r.sErr;
        const std::string sPage = ReadTextFile(sDir + "/page.html");
        EXPECT_TRUE(Contains(sPage, "<th>Outcome</th>" + vCases[k].sOutcome)) << k;
        EXPECT_TRUE(Contains(sPage, "<tr><td>Set1.txt</td>" + vCases[k].sOutcome)) << k;
    }
    fs::remove_all(sDir);
}

// With energy windows every bound is drawn on its plot; the strands and the
// most stable pairs are tables that print without a pointer; the models
// are stated once for the page.
TEST(Report, DrawsTheWindowsAndListsTheStrands)
{
    const std::string sDir = MakeScratchDir();
    Config config = DefaultConfig();
    SetKey(config, "SetMax", "1");
    SetKey(config, "deltaG", "y");
    WriteTextFile(sDir, "config.txt", ConfigText(config));
    const RunResult r =
        RunVarno(sDir, {"--batch", "--seed", "1", "--energy", "--tm-min", "50", "--tm-max", "70", "--hairpin-min", "-3",
                        "--dimer-min", "-9", "-o", "r", "--report", "page.html", "config.txt"});
    ASSERT_EQ(r.iStatus, 0) << r.sErr;
    const std::string sPage = ReadTextFile(sDir + "/page.html");
    const auto fnCount = [&](const std::string& sPart) {
        size_t uiCount = 0;
        for (size_t at = sPage.find(sPart); at != std::string::npos; at = sPage.find(sPart, at + 1)) ++uiCount;
        return uiCount;
    };
    for (const char* pcMark : {"tm-min 50", "tm-max 70", "hairpin-min -3", "dimer-min -9", "GC_min 11", "GC_max 13"})
        EXPECT_EQ(fnCount(std::string("class=\"marklabel\">") + pcMark + "</text>"), 1u) << pcMark;
    const SetFile set = ParseSetFile(ReadTextFile(sDir + "/r/Set1.txt"), 1, true);
    ASSERT_EQ(set.sProblem, "");
    ASSERT_GT(set.vsLines.size(), 10u);
    // One row per strand, with its deltaG; one per pair of the ten most
    // stable (two sequences each).
    EXPECT_EQ(fnCount("<td class=\"sequence\">"), set.vsLines.size() + 2 * 10);
    for (size_t k = 0; k < set.vsLines.size(); ++k)
        EXPECT_TRUE(Contains(sPage, "<tr><td class=\"num\">" + std::to_string(k + 1) + "</td><td class=\"sequence\">" +
                                        set.vsLines[k] + "</td>"))
            << k;
    EXPECT_EQ(fnCount("<h3>Most stable pairs</h3>"), 1u);
    EXPECT_EQ(fnCount("<b>Models.</b>"), 1u);
    EXPECT_EQ(fnCount(" Computed at "), 0u);
    fs::remove_all(sDir);
}

// The walk's up-front memory estimate counts the page: under 1 GiB of
// address space an L_c 14 walk that may make twelve million strands is
// refused with the estimate before any work, one of SeqMax 1000 completes
// with its page.
TEST(Report, WalkMemoryEstimateCountsThePage)
{
    if (faults::bSanitizerBuild) GTEST_SKIP() << "sanitizer builds cannot run under a small address space";
    if (faults::Shell("command -v prlimit") != 0) GTEST_SKIP() << "prlimit is missing";
    const std::string sDir = MakeScratchDir();
    faults::RunOptions options;
    options.sPrefix = "prlimit --as=" + std::to_string(1 << 30);
    options.iTimeoutSeconds = 60;
    Config config = DefaultConfig();
    SetKey(config, "L_c[bases]", "14");
    SetKey(config, "SetMax", "1");
    SetKey(config, "SeqMax", "100000000");
    WriteTextFile(sDir, "large.txt", ConfigText(config));
    SetKey(config, "SeqMax", "1000");
    WriteTextFile(sDir, "small.txt", ConfigText(config));
    const faults::Outcome outLarge =
        faults::RunVarno(sDir, {"--batch", "--walk", "--report", "large.html", "large.txt"}, options);
    faults::ExpectCleanEnd(outLarge);
    EXPECT_EQ(outLarge.iStatus, 4);
    EXPECT_TRUE(Contains(outLarge.sErr, "Not enough memory for the window walk and its report: about "))
        << outLarge.sErr;
    EXPECT_TRUE(Contains(outLarge.sErr, " MiB of them for the report of up to 12202357 strands), ")) << outLarge.sErr;
    EXPECT_TRUE(faults::OutputDirs(sDir).empty());
    EXPECT_FALSE(FileExists(sDir + "/large.html"));
    const faults::Outcome outSmall =
        faults::RunVarno(sDir, {"--batch", "--walk", "-o", "r", "--report", "small.html", "small.txt"}, options);
    EXPECT_EQ(outSmall.iStatus, 0) << outSmall.sErr;
    EXPECT_TRUE(Contains(ReadTextFile(sDir + "/small.html"), "</html>\n"));
    fs::remove_all(sDir);
}
