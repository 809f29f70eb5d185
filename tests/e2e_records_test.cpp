// What a run leaves in its directory when it is not alone or not whole:
// several runs started into one directory at once, a file-size limit met
// in the middle of a set, a kill at any system call of an improved run, the
// directory's path replaced by a symbolic link while the run writes, and a
// directory on a read-only file system, a signal during the long part of a
// set. The set file and its exports must list the same strands whatever
// happened, and nothing may be mixed.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <thread>

#include "e2e_support.h"
#include "faults_support.h"

extern char** environ;

using namespace e2e;

namespace {

using Records = E2eTest;

bool IsBases(const std::string& s)
{
    return !s.empty() && s.find_first_not_of("ACGT") == std::string::npos;
}

// The text of a file that may be missing (read as empty).
std::string TextOrNothing(const std::string& sPath)
{
    return FileExists(sPath) ? ReadTextFile(sPath) : std::string();
}

// The strands of set uiSet as its set file, SetN.fasta and strands.tsv list
// them; a missing file lists none.
struct StrandLists {
    std::vector<std::string> vsSet;
    std::vector<std::string> vsFasta;
    std::vector<std::string> vsTsv;
};

StrandLists ListsOf(const std::string& sRunDir, unsigned uiSet)
{
    StrandLists lists;
    const std::string sSet = std::to_string(uiSet);
    const std::vector<std::string> vsLines = SplitLines(TextOrNothing(sRunDir + "/Set" + sSet + ".txt"));
    for (size_t k = 2; k < vsLines.size(); ++k) {
        if (vsLines[k].rfind("# deltaG=", 0) == 0) continue;
        if (!IsBases(vsLines[k])) break;
        lists.vsSet.push_back(vsLines[k]);
    }
    for (const std::string& sLine : SplitLines(TextOrNothing(sRunDir + "/Set" + sSet + ".fasta")))
        if (IsBases(sLine)) lists.vsFasta.push_back(sLine);
    for (const std::string& sLine : SplitLines(TextOrNothing(sRunDir + "/strands.tsv"))) {
        const size_t uiTab = sLine.find('\t');
        if (uiTab == std::string::npos || sLine.substr(0, uiTab) != sSet) continue;
        const size_t uiStart = sLine.find('\t', uiTab + 1) + 1;
        lists.vsTsv.push_back(sLine.substr(uiStart, sLine.find('\t', uiStart) - uiStart));
    }
    return lists;
}

// Every set file of the run directory and its FASTA and TSV exports list
// the same strands; returns the strands of all set files.
size_t ExpectExportsAgree(const std::string& sRunDir)
{
    size_t uiStrands = 0;
    for (unsigned uiSet = 1; FileExists(sRunDir + "/Set" + std::to_string(uiSet) + ".txt"); ++uiSet) {
        SCOPED_TRACE("set " + std::to_string(uiSet));
        const StrandLists lists = ListsOf(sRunDir, uiSet);
        EXPECT_EQ(lists.vsFasta, lists.vsSet);
        EXPECT_EQ(lists.vsTsv, lists.vsSet);
        uiStrands += lists.vsSet.size();
    }
    return uiStrands;
}

// A small set that --improve grows in a fraction of a second, twice.
Config SmallImprovedSets()
{
    Config config = DefaultConfig();
    for (const auto& [sKey, sValue] : std::map<std::string, std::string>{{"L_s[bases]", "8"},
                                                                         {"L_c[bases]", "4"},
                                                                         {"GC_min[bases]", ""},
                                                                         {"GC_max[bases]", ""},
                                                                         {"L_sl[bases]", ""},
                                                                         {"Seed", "2"}})
        SetKey(config, sKey, sValue);
    return config;
}

// ------------------------------------------------------------ one owner

// Four runs started together into one directory, twenty times, once into
// a directory that does not exist yet and once into an existing empty one:
// exactly one run goes on, the others are refused with status 1 and the
// path, and the set file holds one set.
TEST_F(Records, RunsStartedTogetherIntoOneDirectory)
{
    Config config = DefaultConfig();
    SetKey(config, "SetMax", "1");
    SetKey(config, "SeqMax", "20");
    Write("config.txt", ConfigText(config));
    for (const bool bExisting : {false, true}) {
        for (int iTrial = 0; iTrial < 20; ++iTrial) {
            SCOPED_TRACE(std::string(bExisting ? "existing" : "new") + " directory, trial " + std::to_string(iTrial));
            const std::string sOut = "out" + std::to_string(bExisting) + "_" + std::to_string(iTrial);
            if (bExisting) fs::create_directory(sDir + "/" + sOut);
            std::vector<Child> vChildren;
            for (int k = 0; k < 4; ++k) vChildren.push_back(StartVarno(sDir, {"--batch", "-o", sOut, "config.txt"}));
            int iGoneOn = 0;
            for (Child& child : vChildren) {
                const RunResult run = WaitVarno(child);
                if (run.iStatus == 0) {
                    ++iGoneOn;
                    continue;
                }
                EXPECT_EQ(run.iStatus, 1) << run.sErr;
                EXPECT_EQ(run.sErr, "Error creating output-directory\nOutput directory '" + sOut +
                                        "': exists and is not empty; nothing in it was changed\n");
            }
            EXPECT_EQ(iGoneOn, 1);
            const std::string sSet = ReadTextFile(sDir + "/" + sOut + "/Set1.txt");
            EXPECT_FALSE(ParseSetFile(sSet, 1, false).vsLines.empty());
            EXPECT_EQ(sSet.rfind("Set Number "), 0u) << "one header line";
        }
    }
}

// ---------------------------------------------------- failures and kills

// A set of 60-base strands that takes over a second: records keep coming,
// some 60 KiB of each file.
Config LongSet()
{
    Config config = DefaultConfig();
    for (const auto& [sKey, sValue] : std::map<std::string, std::string>{{"L_s[bases]", "60"},
                                                                         {"L_c[bases]", "8"},
                                                                         {"L_hp[base pairs]", "4"},
                                                                         {"L_sc[bases]", ""},
                                                                         {"GC_min[bases]", ""},
                                                                         {"GC_max[bases]", ""},
                                                                         {"L_sl[bases]", ""},
                                                                         {"SeqMax", "100000"},
                                                                         {"SetMax", "1"},
                                                                         {"deltaG", "y"},
                                                                         {"Seed", "1"}})
        SetKey(config, sKey, sValue);
    return config;
}

// A file-size limit reached in the middle of a set, at limits from 2 KiB
// (above the log) to 58 KiB: the run ends with status 3 and names the file
// and the reason; the set file and its exports, cut back together, list
// the same strands.
TEST_F(Records, FileSizeLimitLeavesTheExportsAgreeing)
{
    Write("config.txt", ConfigText(LongSet()));
    // The sanitizer build, ten times slower at these runs, takes every other limit.
    for (long long llKiB = 2; llKiB <= 58; llKiB += faults::bSanitizerBuild ? 14 : 7) {
        SCOPED_TRACE(std::to_string(llKiB) + " KiB");
        const std::string sOut = "out" + std::to_string(llKiB);
        RunOptions options;
        options.llFileSizeLimit = llKiB * 1024;
        options.bIgnoreFileSizeSignal = false;
        const RunResult run = RunVarno(sDir, {"--batch", "--fasta", "--tsv", "-o", sOut, "config.txt"}, options);
        ASSERT_FALSE(run.bTimedOut);
        ASSERT_EQ(run.iStatus, 3) << run.sErr;
        EXPECT_TRUE(Contains(run.sOut, "Error writing output-file\nExit programm with error 3.")) << run.sOut;
        EXPECT_TRUE(run.sErr.rfind("varno: cannot write '" + sOut + "/", 0) == 0 &&
                    Contains(run.sErr, "': File too large\n"))
            << run.sErr;
        EXPECT_GT(ExpectExportsAgree(sDir + "/" + sOut), 0u);
    }
}

// Runs "sh -c sCommand" for each command, three at a time; returns their
// exit statuses in order.
std::vector<int> RunShellCommands(const std::vector<std::string>& vsCommands)
{
    std::vector<int> viStatus(vsCommands.size(), -1);
    std::vector<std::pair<pid_t, size_t>> vRunning;
    auto reapOne = [&] {
        int iWait = 0;
        const pid_t pid = waitpid(-1, &iWait, 0);
        for (size_t k = 0; k < vRunning.size(); ++k) {
            if (vRunning[k].first != pid) continue;
            viStatus[vRunning[k].second] = WIFEXITED(iWait) ? WEXITSTATUS(iWait) : 128 + WTERMSIG(iWait);
            vRunning.erase(vRunning.begin() + long(k));
            return;
        }
    };
    for (size_t k = 0; k < vsCommands.size(); ++k) {
        if (vRunning.size() == 3) reapOne();
        const char* apcArgs[] = {"sh", "-c", vsCommands[k].c_str(), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(apcArgs), environ) == 0)
            vRunning.emplace_back(pid, k);
    }
    while (!vRunning.empty()) reapOne();
    return viStatus;
}

// The calls of kind pcCall of the command, as strace counts them.
size_t CountCalls(const std::string& sDir, const std::string& sCommand, const char* pcCall)
{
    const std::string sTrace = sDir + "/trace.txt";
    RunShellCommands({"cd " + faults::Quote(sDir) + " && strace -f -o " + faults::Quote(sTrace) +
                      " -e trace=" + pcCall + " " + sCommand + " >/dev/null 2>&1"});
    size_t uiCalls = 0;
    for (const std::string& sLine : SplitLines(TextOrNothing(sTrace)))
        if (Contains(sLine, std::string(pcCall) + "(")) ++uiCalls;
    fs::remove(sTrace);
    return uiCalls;
}

// A run of two improved sets with --fasta --tsv killed (SIGKILL, through
// strace) at the Nth call of each kind that writes, syncs, links, renames
// or removes, for every N: the set files and their exports list the same
// strands, the run directory holds no file but the run's own, a set file
// with strands passes --check, and what may stay beside the directory is
// hidden.
TEST_F(Records, KillAtEverySystemCallOfAnImprovedRun)
{
    if (faults::Shell("strace -o /dev/null true") != 0) GTEST_SKIP() << "strace is missing or may not trace here";
    Write("config.txt", ConfigText(SmallImprovedSets()));
    // The leak checker of a sanitizer build cannot work under ptrace.
    const std::string sVarno = std::string(faults::bSanitizerBuild ? "env ASAN_OPTIONS=detect_leaks=0 " : "") +
                               faults::Quote(VARNO_BINARY) + " --batch --improve --improve-patience 40 --fasta --tsv";
    const size_t uiSwaps = CountCalls(sDir, sVarno + " -o counted config.txt", "renameat2");
    ASSERT_EQ(uiSwaps, 4u) << "each set's search and its improvement swap the files in";
    // A run killed at a call has run a prefix of its counted run, which the
    // sanitizer watched whole: there every third call of a kind with many
    // calls, and the last, show what the files are left with; the plain
    // build kills at every call.
    const size_t uiStep = faults::bSanitizerBuild ? 3 : 1;
    std::vector<std::string> vsOut, vsCommands;
    size_t uiAllCalls = 0;
    for (const char* pcCall : {"write", "fsync", "renameat2", "linkat", "unlinkat", "mkdirat"}) {
        const size_t uiCalls = CountCalls(sDir, sVarno + " -o counted" + pcCall + " config.txt", pcCall);
        uiAllCalls += uiCalls;
        for (size_t n = 1; n <= uiCalls; ++n) {
            if (uiCalls > 12 && (n - 1) % uiStep != 0 && n != uiCalls) continue;
            vsOut.push_back(std::string("k-") + pcCall + "-" + std::to_string(n));
            vsCommands.push_back("cd " + faults::Quote(sDir) + " && strace -f -o /dev/null -e trace=" + pcCall +
                                 " -e inject=" + pcCall + ":signal=KILL:when=" + std::to_string(n) + " " + sVarno +
                                 " -o " + vsOut.back() + " config.txt >/dev/null 2>&1");
        }
    }
    ASSERT_GT(uiAllCalls, 300u);
    RunShellCommands(vsCommands);
    const std::vector<std::string> vsOwn = {"Set1.fasta", "Set1.txt", "Set2.fasta",
                                            "Set2.txt",   "log.txt",  "strands.tsv"};
    size_t uiChecked = 0;
    for (const std::string& sOut : vsOut) {
        SCOPED_TRACE(sOut);
        const std::string sRunDir = sDir + "/" + sOut;
        if (!FileExists(sRunDir)) continue; // killed before the directory was made
        for (const std::string& sEntry : ListEntries(sRunDir))
            EXPECT_NE(std::find(vsOwn.begin(), vsOwn.end(), sEntry), vsOwn.end()) << "stray file " << sEntry;
        ExpectExportsAgree(sRunDir);
        for (unsigned uiSet = 1; uiSet <= 2; ++uiSet) {
            const std::string sSet = sOut + "/Set" + std::to_string(uiSet) + ".txt";
            if (ListsOf(sRunDir, uiSet).vsSet.empty()) continue;
            const RunResult check = RunVarno(sDir, {"--check", sSet, "config.txt"});
            EXPECT_EQ(check.iStatus, 0) << check.sOut << check.sErr;
            EXPECT_TRUE(Contains(check.sOut, " 0 fail")) << check.sOut;
            ++uiChecked;
        }
    }
    EXPECT_GT(uiChecked, vsOut.size() / 2);
    for (const std::string& sEntry : ListEntries(sDir))
        EXPECT_TRUE(sEntry == "config.txt" || sEntry.rfind("counted", 0) == 0 || sEntry.rfind("k-", 0) == 0 ||
                    (sEntry[0] == '.' && Contains(sEntry, ".varno-swap-")))
            << "stray entry " << sEntry;
}

// -------------------------------------------------- a path swapped away

// The run directory moved away and its path made a symbolic link to
// another directory while a long set is written: every record, the mark
// of the interruption included, goes on into the directory the run made;
// the link's target stays empty.
TEST_F(Records, DirectorySwappedForASymbolicLink)
{
    Write("config.txt", ConfigText(LongSet()));
    fs::create_directory(sDir + "/elsewhere");
    Child child = StartVarno(sDir, {"--batch", "--fasta", "--tsv", "-o", "out", "config.txt"});
    auto waitForSize = [](const std::string& sPath, uintmax_t uiSize) {
        for (int k = 0; k < 800; ++k) {
            std::error_code ec;
            if (fs::file_size(sPath, ec) > uiSize && !ec) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    };
    ASSERT_TRUE(waitForSize(sDir + "/out/Set1.txt", 2000)) << "no strands in 20 seconds";
    fs::rename(sDir + "/out", sDir + "/moved");
    fs::create_directory_symlink("elsewhere", sDir + "/out");
    const uintmax_t uiAtSwap = fs::file_size(sDir + "/moved/Set1.txt");
    EXPECT_TRUE(waitForSize(sDir + "/moved/Set1.txt", uiAtSwap + 2000)) << "no strands after the swap";
    kill(child.pid, SIGINT);
    const RunResult run = WaitVarno(child);
    EXPECT_EQ(run.iStatus, 128 + SIGINT) << run.sErr;
    EXPECT_TRUE(ListEntries(sDir + "/elsewhere").empty());
    const std::string sSet = ReadTextFile(sDir + "/moved/Set1.txt");
    EXPECT_TRUE(Contains(sSet, "\nInterrupted by SIGINT: set not finished, ")) << sSet.substr(sSet.size() - 200);
    EXPECT_TRUE(Contains(ReadTextFile(sDir + "/moved/log.txt"), "\nInterrupted by SIGINT in set 1 after "));
    EXPECT_GT(ExpectExportsAgree(sDir + "/moved"), 30u);
}

// ------------------------------------------------------ what a stop keeps

// Waits, in steps of a millisecond and for at most 30 s, until the file
// exists and, with bStrand, holds a strand line.
bool WaitForSetFile(const std::string& sPath, bool bStrand)
{
    for (int k = 0; k < 30000; ++k) {
        if (FileExists(sPath)) {
            if (!bStrand) return true;
            for (const std::string& sLine : SplitLines(ReadTextFile(sPath)))
                if (IsBases(sLine)) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A signal during the long part of a set. The trail cover of a whole
// library writes its strands only once its trails are tuned: a stop keeps
// the strands of the trails walked so far, sent as soon as the set file
// exists. An improvement stopped keeps the best set found so far, as a
// finished set: sent once the set file holds the strands it starts from.
struct StopCase {
    const char* pcName;
    std::vector<std::pair<std::string, std::string>> vKeys; // changed from the default configuration
    std::vector<std::string> vsArgs;
    int iSignal;
    bool bImproves;
};

// What a stopped trail cover left: the mark after the strands, a line on
// standard error counting them, and strands that pass the check. False
// when the signal came before the walk began (no strand to judge).
bool ExpectWalkStopped(const RunResult& run, const std::string& sRunDir, const std::string& sConfig)
{
    const size_t uiStrands = ExpectExportsAgree(sRunDir);
    if (uiStrands == 0) return false;
    const std::string sCount = std::to_string(uiStrands);
    const std::string sSet = ReadTextFile(sRunDir + "/Set1.txt");
    EXPECT_TRUE(Contains(sSet, "\nInterrupted by SIGINT: set not finished, " + sCount + " strands above.\n"))
        << sSet.substr(sSet.size() - 200);
    EXPECT_EQ(run.sErr, "Interrupted by SIGINT: out/ holds 0 finished sets and Set1.txt, cut after " + sCount +
                            " strands and marked as interrupted.\n");
    const RunResult check = RunVarno(fs::path(sRunDir).parent_path().string(), {"--check", "out/Set1.txt", sConfig});
    EXPECT_EQ(check.iStatus, 0) << check.sOut << check.sErr;
    EXPECT_TRUE(Contains(check.sOut, sCount + " pass, 0 fail")) << check.sOut;
    return true;
}

// What a stopped improvement left: one finished set that says it was
// stopped, no mark, and no second set; the same on standard error and in
// the log; the strands listed once, by the search, and not again.
void ExpectImprovementStopped(const RunResult& run, const std::string& sRunDir, const std::string& sConfig,
                              const std::string& sSignal)
{
    const size_t uiStrands = ExpectExportsAgree(sRunDir);
    const std::string sCount = std::to_string(uiStrands);
    EXPECT_TRUE(Contains(run.sOut, "-> " + sCount + " strands (+")) << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "), stopped: interrupted by " + sSignal + "; ")) << run.sOut;
    EXPECT_FALSE(Contains(run.sOut, "Improved set:")) << run.sOut;
    const std::string sHead = "Set1.txt: improvement stopped by " + sSignal + " after ";
    const std::string sTail = " s: " + sCount + " strands, every rule holds; out/ holds 1 finished set.\n";
    EXPECT_TRUE(run.sErr.rfind(sHead, 0) == 0 && run.sErr.size() > sHead.size() + sTail.size() &&
                run.sErr.compare(run.sErr.size() - sTail.size(), sTail.size(), sTail) == 0)
        << run.sErr;
    const std::string sSet = ReadTextFile(sRunDir + "/Set1.txt");
    EXPECT_FALSE(Contains(sSet, "Interrupted by")) << sSet;
    EXPECT_TRUE(Contains(sSet, "\n# Improvement stopped by " + sSignal + " after ")) << sSet;
    EXPECT_TRUE(Contains(sSet, " s: " + sCount + " strands, every rule holds.\n\n" + sCount +
                                   " sequences generated.\n\nTime needed to generate set takes "))
        << sSet;
    EXPECT_FALSE(FileExists(sRunDir + "/Set2.txt"));
    const std::string sLog = ReadTextFile(sRunDir + "/log.txt");
    EXPECT_TRUE(
        Contains(sLog, "\nInterrupted by " + sSignal + " after set 1, whose improvement it stopped; sets finished: 1"))
        << sLog.substr(sLog.size() > 300 ? sLog.size() - 300 : 0);
    const RunResult check = RunVarno(fs::path(sRunDir).parent_path().string(), {"--check", "out/Set1.txt", sConfig});
    EXPECT_EQ(check.iStatus, 0) << check.sOut << check.sErr;
    EXPECT_TRUE(Contains(check.sOut, sCount + " strands checked: " + sCount + " pass, 0 fail")) << check.sOut;
    EXPECT_FALSE(Contains(check.sErr, "interrupted")) << check.sErr;
}

TEST_F(Records, StopKeepsWhatTheRunMade)
{
    const std::vector<std::string> vsImprove = {"--improve", "--improve-time", "300", "--improve-patience",
                                                "1000000000"};
    std::vector<std::string> vsSearchImprove = vsImprove, vsWalkImprove = {"--walk"};
    vsWalkImprove.insert(vsWalkImprove.end(), vsImprove.begin(), vsImprove.end());
    const std::vector<StopCase> vCases = {
        // 33.5 million window classes, no strand test beyond them.
        {"trail-cover",
         {{"L_s[bases]", "25"},
          {"L_c[bases]", "13"},
          {"L_hp[base pairs]", ""},
          {"L_sc[bases]", ""},
          {"GC_min[bases]", ""},
          {"GC_max[bases]", ""},
          {"L_sl[bases]", ""},
          {"SeqMax", "100000000"},
          {"SetMax", "1"}},
         {"--walk"},
         SIGINT,
         false},
        {"search-improve", {{"Seed", "21"}}, vsSearchImprove, SIGINT, true},
        // Windows of 5 fail the default rules on their own so often that
        // no repair runs between the walk's one block and the improvement.
        {"walk-improve", {{"Seed", "22"}}, vsWalkImprove, SIGTERM, true},
    };
    for (const StopCase& c : vCases) {
        SCOPED_TRACE(c.pcName);
        const std::string sCaseDir = sDir + "/" + c.pcName;
        fs::create_directory(sCaseDir);
        Config config = DefaultConfig();
        for (const auto& [sKey, sValue] : c.vKeys) SetKey(config, sKey, sValue);
        WriteTextFile(sCaseDir, "config.txt", ConfigText(config));
        std::vector<std::string> vsArgs = {"--batch", "--fasta", "--tsv", "-o", "out"};
        vsArgs.insert(vsArgs.end(), c.vsArgs.begin(), c.vsArgs.end());
        vsArgs.push_back("config.txt");
        // A signal that comes before the walk's first step keeps no strand:
        // then the case is run again (so too an improving case whose signal
        // came before the improvement began).
        for (int iTry = 0; iTry < 3; ++iTry) {
            fs::remove_all(sCaseDir + "/out");
            Child child = StartVarno(sCaseDir, vsArgs);
            const bool bReady = WaitForSetFile(sCaseDir + "/out/Set1.txt", c.bImproves);
            kill(child.pid, c.iSignal);
            const RunResult run = WaitVarno(child);
            ASSERT_TRUE(bReady) << "no set file in 30 s";
            ASSERT_EQ(run.iStatus, 128 + c.iSignal) << run.sOut << run.sErr;
            if (c.bImproves) {
                // A signal that lands before the set is whole (the walk's last
                // block is written as the walk ends) interrupts the set itself,
                // as it should: then the case is run again.
                const bool bSetInterrupted = Contains(ReadTextFile(sCaseDir + "/out/Set1.txt"), "\nInterrupted by ");
                if (bSetInterrupted && iTry < 2) continue;
                ExpectImprovementStopped(run, sCaseDir + "/out", "config.txt",
                                         c.iSignal == SIGINT ? "SIGINT" : "SIGTERM");
                break;
            }
            if (ExpectWalkStopped(run, sCaseDir + "/out", "config.txt")) break;
            ASSERT_LT(iTry, 2) << "no strand kept in three tries";
        }
    }
}

// ------------------------------------------------ a read-only directory

// -o to an existing empty directory that cannot be written (a read-only
// mount, or its mode for a user that is not root): status 3, the fixed
// lines on standard output and the file and the reason on standard error.
TEST_F(Records, UnwritableDirectoryNamesTheFileAndTheReason)
{
    // The console streams are kept beside the working directory.
    const std::string sWork = sDir + "/work";
    fs::create_directory(sWork);
    WriteTextFile(sWork, "config.txt", ConfigText(DefaultConfig()));
    const std::string sTarget = sWork + "/ro";
    fs::create_directory(sTarget);
    faults::RunOptions options;
    std::string sReason = "Permission denied";
    if (geteuid() == 0) {
        if (!faults::CanMount()) GTEST_SKIP() << "running as root and mounting is not permitted";
        options.bPrivateMounts = true;
        options.sSetup = "mount --bind " + faults::Quote(sTarget) + " " + faults::Quote(sTarget) +
                         " && mount -o remount,bind,ro " + faults::Quote(sTarget);
        sReason = "Read-only file system";
    } else {
        fs::permissions(sTarget, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const faults::Outcome out = faults::RunVarno(sWork, {"--batch", "-o", "ro", "config.txt"}, options);
    fs::permissions(sTarget, fs::perms::owner_all);
    faults::ExpectCleanEnd(out);
    EXPECT_EQ(out.iStatus, 3);
    EXPECT_TRUE(Contains(out.sOut, "Error writing output-file\nExit program with error 3.")) << out.sOut;
    EXPECT_EQ(out.sErr, "varno: cannot write 'ro/log.txt': " + sReason + "\n");
    EXPECT_TRUE(ListEntries(sTarget).empty());
}

} // namespace
