// The code builder (--code) as a user meets it: a seeded run gives the
// same set again, the set passes --check with the same options (and only
// with --code, which leaves out the window rule), and options that cannot
// make a code are refused before any work.
#include <string>
#include <vector>

#include "e2e_support.h"

using namespace e2e;

namespace {

using Code = E2eTest;

// Short strands with only a GC window: the builder's whole space is 4^L_s words.
Config SmallCodeConfig(unsigned uiLength)
{
    Config config = DefaultConfig();
    SetKey(config, "L_s[bases]", std::to_string(uiLength));
    SetKey(config, "L_c[bases]", "4");
    for (const char* pcKey : {"L_hp[base pairs]", "L_sc[bases]", "L_sl[bases]"}) SetKey(config, pcKey, "");
    SetKey(config, "GC_min[bases]", std::to_string(uiLength / 2 - 1));
    SetKey(config, "GC_max[bases]", std::to_string(uiLength / 2 + 1));
    SetKey(config, "SeqMax", "100000");
    SetKey(config, "SetMax", "1");
    return config;
}

} // namespace

// Per distance: two runs with one seed give one set, which --check with the
// same options passes (its distance report saying that the strands share
// windows) and the window rule of a plain --check fails.
TEST_F(Code, SeededRunsRepeatAndPassTheCheck)
{
    struct Case {
        unsigned uiLength;
        std::vector<std::string> vsRule;
        std::vector<std::string> vsBuildOnly; // options of the build that --check does not take
    };
    const Case aCases[] = {{7, {"--min-hamming", "3", "--distance-rc", "--max-run", "2"}, {}},
                           {6, {"--min-hamming", "3", "--distance-rc"}, {"--code-orbits"}},
                           {6, {"--min-seqlev", "3"}, {}},
                           {15, {"--min-seqlev", "3", "--distance-rc"}, {"--code-draws", "600"}},
                           {6, {"--min-edit", "3", "--distance-rc"}, {}}};
    // The sanitizer build is many times slower: fewer moves there, the
    // same rules and checks.
#if defined(__SANITIZE_ADDRESS__)
    const char* const pcPatience = "300";
#else
    const char* const pcPatience = "3000";
#endif
    for (const Case& c : aCases) {
        Write("config.txt", ConfigText(SmallCodeConfig(c.uiLength)));
        for (const char* pcRun : {"a", "b"}) {
            std::vector<std::string> vsArgs{"--code", "--code-patience", pcPatience, "--seed", "5", "-o", pcRun};
            vsArgs.insert(vsArgs.end(), c.vsRule.begin(), c.vsRule.end());
            vsArgs.insert(vsArgs.end(), c.vsBuildOnly.begin(), c.vsBuildOnly.end());
            vsArgs.push_back("config.txt");
            const RunResult run = RunVarno(sDir, vsArgs);
            ASSERT_EQ(run.iStatus, 0) << run.sErr;
            EXPECT_TRUE(Contains(run.sOut, "Plain check: ")) << run.sOut;
            const bool bDrawn = c.uiLength > 14;
            EXPECT_TRUE(Contains(run.sOut, bDrawn ? "stopped: all 600 draws made" : "stopped: no gain in "))
                << run.sOut;
            EXPECT_EQ(Contains(run.sOut, "Orbit search: orbits of "), !c.vsBuildOnly.empty() && !bDrawn) << run.sOut;
        }
        const std::string sSet = ReadTextFile(sDir + "/a/Set1.txt");
        EXPECT_EQ(SetWithoutTimes(sSet), SetWithoutTimes(ReadTextFile(sDir + "/b/Set1.txt")));
        EXPECT_GT(SplitLines(sSet).size(), 30u);
        std::vector<std::string> vsCheck{"--check", "a/Set1.txt", "--code"};
        vsCheck.insert(vsCheck.end(), c.vsRule.begin(), c.vsRule.end());
        vsCheck.push_back("config.txt");
        const RunResult check = RunVarno(sDir, vsCheck);
        EXPECT_EQ(check.iStatus, 0) << check.sOut << check.sErr;
        // The distance report does not take the unchecked window rule for kept.
        EXPECT_TRUE(Contains(check.sOut, "window rule: strands share windows of 4 bases")) << check.sOut;
        vsCheck.erase(vsCheck.begin() + 2);
        EXPECT_EQ(RunVarno(sDir, vsCheck).iStatus, 6);
        fs::remove_all(sDir + "/a");
        fs::remove_all(sDir + "/b");
    }
}

// Options that cannot make a code end the run with status 2 and a message,
// before the run's directory is made.
TEST_F(Code, RefusedCombinations)
{
    struct Case {
        std::vector<std::string> vsArgs;
        unsigned uiLength;
        const char* pcMessage;
    };
    const Case aCases[] = {
        {{"--code"}, 8, "--code needs a distance: give '--min-hamming D', '--min-edit D' or '--min-seqlev D'"},
        {{"--code", "--min-hamming", "3", "--min-edit", "3"}, 8, "--code builds a code of one distance"},
        {{"--code", "--min-hamming", "3", "--improve"}, 8, "--code cannot be used with --improve"},
        {{"--code", "--min-hamming", "3", "--dimer-min", "-9"}, 8, "--code cannot be used with --dimer-min"},
        {{"--code-time", "5", "--min-hamming", "3"}, 8, "option '--code-time' does nothing without '--code'"},
        {{"--code-patience", "5", "--walk"}, 8, "option '--code-patience' does nothing without '--code'"},
        {{"--code", "--min-seqlev", "3"}, 16, "--code with '--min-edit' or '--min-seqlev' takes strands of at most 14"},
        {{"--code", "--min-edit", "7"}, 10, "--code with '--min-edit' or '--min-seqlev' takes distances of at most 6"},
        {{"--code", "--min-edit", "3", "--code-orbits"},
         8,
         "--code-orbits takes '--min-hamming' and strands of at most 10 bases"},
        {{"--code", "--min-hamming", "3", "--code-draws", "9"},
         16,
         "--code-draws takes '--min-edit' or '--min-seqlev' and strands of more than 14 bases"},
        {{"--code-orbits", "--min-hamming", "3"}, 8, "option '--code-orbits' does nothing without '--code'"},
        {{"--code", "--min-hamming", "3"}, 33, "--code takes strands of at most 32 bases (L_s is 33)"},
    };
    for (const Case& c : aCases) {
        Write("config.txt", ConfigText(SmallCodeConfig(c.uiLength)));
        std::vector<std::string> vsArgs = c.vsArgs;
        for (const char* pcArg : {"--batch", "-o", "out", "config.txt"}) vsArgs.push_back(pcArg);
        const RunResult run = RunVarno(sDir, vsArgs);
        EXPECT_EQ(run.iStatus, 2) << c.pcMessage << "\n" << run.sOut << run.sErr;
        EXPECT_TRUE(Contains(run.sErr, c.pcMessage)) << run.sErr;
        EXPECT_FALSE(FileExists(sDir + "/out"));
    }
}
