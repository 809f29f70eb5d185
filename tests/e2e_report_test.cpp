// --report on the command line: its refusals, and a run with it writes the
// same set files and console lines as without it.
#include "e2e_support.h"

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
