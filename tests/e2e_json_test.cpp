// --json FILE on the command line: its path is refused as the report's is,
// before any work; a run with it writes the same set files and console lines
// as without it; the file replaces an earlier one whole. Its layout is
// validated against the schema by json_test.py.
#include "e2e_support.h"

using namespace e2e;

// Each case pairs an argument list with a piece of the expected error text. A refusal must exit
// with status 2, print that piece and leave the scratch directory's listing as it was.
TEST(Json, RefusedLikeTheReportBeforeAnyWork)
{
    const std::string sDir = MakeScratchDir();
    WriteTextFile(sDir, "config.txt", ConfigText(DefaultConfig()));
    WriteTextFile(sDir, "strands.txt", "CCCTGAACTTTACGATACCACGAA\n");
    // One case needs an existing directory as its target, while 'nodir' must stay absent for
    // another.
    fs::create_directory(sDir + "/sub");
    const std::string sChoose = "; choose another file for the JSON file";
    // The report case spells one file two ways, 'x.html' and './x.html', so comparing the
    // arguments as plain text would miss the clash.
    const std::vector<std::pair<std::vector<std::string>, std::string>> vCases = {
        {{"--batch", "--json", "config.txt", "-o", "r", "config.txt"},
         "varno: --json 'config.txt' is the configuration file 'config.txt', which the run reads" + sChoose},
        {{"--check", "strands.txt", "--json", "strands.txt", "config.txt"},
         "varno: --json 'strands.txt' is the file checked 'strands.txt', which the run reads" + sChoose},
        {{"--batch", "--json", "r/x.json", "-o", "r", "config.txt"}, "lies in the output directory 'r'"},
        {{"--batch", "--json", "sub", "-o", "r", "config.txt"}, "varno: --json 'sub' is a directory"},
        {{"--batch", "--json", "nodir/x.json", "-o", "r", "config.txt"},
         "varno: cannot write the JSON file 'nodir/x.json': its directory 'nodir' cannot be used"},
        {{"--batch", "--json", "x.html", "--report", "./x.html", "-o", "r", "config.txt"},
         "varno: --json 'x.html' is the report './x.html', which the run writes" + sChoose},
        {{"--batch", "--json=", "-o", "r", "config.txt"}, "varno: option '--json' needs a"},
    };
    // Taken once all inputs exist, so an output directory 'r' or a stray 'x.html' left by a
    // refused run shows up as a difference.
    const std::vector<std::string> vsBefore = ListEntries(sDir);
    for (const auto& [vsArgs, sMessage] : vCases) {
        const RunResult r = RunVarno(sDir, vsArgs);
        EXPECT_EQ(r.iStatus, 2) << vsArgs[2];
        EXPECT_TRUE(Contains(r.sErr, sMessage)) << r.sErr;
        EXPECT_EQ(ListEntries(sDir), vsBefore) << vsArgs[2];
    }
    fs::remove_all(sDir);
}

TEST(Json, LeavesTheRunAsItWasAndReplacesAnEarlierFile)
{
    const std::string sDir = MakeScratchDir();
    Config config = DefaultConfig();
    SetKey(config, "SeqMax", "5");
    WriteTextFile(sDir, "config.txt", ConfigText(config));
    // Old content that the prefix check below would trip over if the run appended to the file.
    WriteTextFile(sDir, "out.json", "an earlier file\n");
    // Both runs share seed 7 and the configuration, so their sets can be compared; only the output
    // directory and --json differ.
    const RunResult plain = RunVarno(sDir, {"--batch", "--seed", "7", "-o", "a", "config.txt"});
    const RunResult json = RunVarno(sDir, {"--batch", "--seed", "7", "-o", "b", "--json", "out.json", "config.txt"});
    ASSERT_EQ(plain.iStatus, 0) << plain.sErr;
    ASSERT_EQ(json.iStatus, 0) << json.sErr;
    for (const char* pcSet : {"/Set1.txt", "/Set2.txt"})
        EXPECT_EQ(SetWithoutTimes(ReadTextFile(sDir + "/a" + pcSet)),
                  SetWithoutTimes(ReadTextFile(sDir + "/b" + pcSet)))
            << pcSet;
    const std::string sJson = ReadTextFile(sDir + "/out.json");
    // rfind from position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(sJson.rfind("{\"schema_version\":1,\"kind\":\"run\",", 0), 0u) << sJson.substr(0, 200);
    // The trailing comma keeps a seed such as 70 from matching.
    EXPECT_TRUE(Contains(sJson, "\"seed\":7,")) << sJson.substr(0, 400);
    EXPECT_EQ(ListEntries(sDir), (std::vector<std::string>{"a", "b", "config.txt", "out.json"}))
        << "no hidden file stays behind";
    fs::remove_all(sDir);
}
