// The exports (--fasta, --tsv) against the set files they mirror, their
// write-failure path, and the status line on a terminal.
#include <sched.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cstring>
#include <thread>

#include "e2e_support.h"
#include "modConfig.h"
#include "modOptions.h"
#include "modOutput.h"
#include "modRecords.h"
#include "modShared.h"
#include "modThermo.h"
#include "test_hooks.h"

using namespace e2e;

namespace {

using Exports = E2eTest;

// One strand as a set file tells it.
struct Strand {
    unsigned uiSet;
    unsigned uiIndex;
    std::string sSequence;
    std::string sDeltaG;
    std::string sNeighbour;
};

std::vector<Strand> StrandsOfSetFiles(const std::string& sRunDir, unsigned uiSets, bool bDeltaG)
{
    std::vector<Strand> vStrands;
    for (unsigned uiSet = 1; uiSet <= uiSets; ++uiSet) {
        const std::vector<std::string> vsLines =
            SplitLines(ReadTextFile(sRunDir + "/Set" + std::to_string(uiSet) + ".txt"));
        unsigned uiIndex = 0;
        for (size_t k = 2; k < vsLines.size(); ++k) {
            const std::string& sLine = vsLines[k];
            if (sLine.empty()) break;
            if (sLine.rfind("# deltaG=", 0) == 0) {
                vStrands.back().sDeltaG = sLine.substr(9, sLine.size() - 9 - 9);
                continue;
            }
            if (sLine.rfind("No guarantee", 0) == 0) continue;
            const size_t uiBlank = sLine.find(' ');
            vStrands.push_back(
                {uiSet, ++uiIndex, StrandOf(sLine), "", uiBlank == std::string::npos ? "" : sLine.substr(0, uiBlank)});
        }
        EXPECT_TRUE(!bDeltaG || vStrands.empty() || !vStrands.back().sDeltaG.empty());
    }
    return vStrands;
}

size_t GC(const std::string& s)
{
    return size_t(std::count_if(s.begin(), s.end(), [](char c) { return c == 'G' || c == 'C'; }));
}

// Each FASTA and TSV record equals its strand in the set files: sequence,
// GC count, deltaG with the set file's digits, neighbour.
TEST_F(Exports, RecordsAgreeWithTheSetFiles)
{
    struct Case {
        const char* pcName;
        bool bDeltaG;
        bool bNeighbours;
    };
    for (const Case& c : {Case{"plain", false, false}, Case{"deltaG", true, false}, Case{"neighbours", true, true}}) {
        SCOPED_TRACE(c.pcName);
        const std::string sCase = sDir + "/" + c.pcName;
        fs::create_directory(sCase);
        Config config = DefaultConfig();
        SetKey(config, "SeqMax", "12");
        SetKey(config, "Seed", "4");
        SetKey(config, "deltaG", c.bDeltaG ? "y" : "n");
        if (c.bNeighbours) {
            SetKey(config, "Neighboring", "nb.txt");
            SetKey(config, "L_ni[base pairs]", "6");
            WriteTextFile(sCase, "nb.txt", "GGGATTTACCAGTTTGCAAACCTG\nAAACCCGGGTTTACGTACGTAGCA\nACGTTGCA\n");
        }
        WriteTextFile(sCase, "cfg.txt", ConfigText(config));
        const RunResult run = RunVarno(sCase, {"--batch", "--fasta", "--tsv", "-o", "out", "cfg.txt"});
        ASSERT_EQ(run.iStatus, 0) << run.sErr;
        EXPECT_EQ(ListEntries(sCase + "/out"), (std::vector<std::string>{"Set1.fasta", "Set1.txt", "Set2.fasta",
                                                                         "Set2.txt", "log.txt", "strands.tsv"}));
        const std::vector<Strand> vStrands = StrandsOfSetFiles(sCase + "/out", 2, c.bDeltaG);
        ASSERT_GT(vStrands.size(), 12u);

        std::vector<std::string> vsFasta;
        for (unsigned uiSet = 1; uiSet <= 2; ++uiSet) {
            std::vector<std::string> vs =
                SplitLines(ReadTextFile(sCase + "/out/Set" + std::to_string(uiSet) + ".fasta"));
            EXPECT_EQ(vs.back(), "");
            vsFasta.insert(vsFasta.end(), vs.begin(), vs.end() - 1);
        }
        const std::vector<std::string> vsTsv = SplitLines(ReadTextFile(sCase + "/out/strands.tsv"));
        ASSERT_EQ(vsFasta.size(), 2 * vStrands.size());
        ASSERT_EQ(vsTsv.size(), vStrands.size() + 2);
        EXPECT_EQ(vsTsv[0], "set\tindex\tsequence\tgc\tdeltaG\tneighbour");
        EXPECT_EQ(vsTsv.back(), "");
        for (size_t k = 0; k < vStrands.size(); ++k) {
            const Strand& s = vStrands[k];
            std::string sHeader = ">Set" + std::to_string(s.uiSet) + "_" + std::to_string(s.uiIndex) +
                                  " gc=" + std::to_string(GC(s.sSequence));
            if (c.bDeltaG) sHeader += " deltaG=" + s.sDeltaG;
            if (c.bNeighbours) sHeader += " neighbour=" + s.sNeighbour;
            EXPECT_EQ(vsFasta[2 * k], sHeader);
            EXPECT_EQ(vsFasta[2 * k + 1], s.sSequence);
            EXPECT_EQ(vsTsv[k + 1], std::to_string(s.uiSet) + "\t" + std::to_string(s.uiIndex) + "\t" + s.sSequence +
                                        "\t" + std::to_string(GC(s.sSequence)) + "\t" + s.sDeltaG + "\t" +
                                        s.sNeighbour);
        }
        // Other tools read what VARNO reads: the FASTA files pass the check.
        for (const char* pcFasta : {"out/Set1.fasta", "out/Set2.fasta"}) {
            const RunResult runCheck = RunVarno(sCase, {"--check", pcFasta, "cfg.txt"});
            EXPECT_EQ(runCheck.iStatus, 0) << runCheck.sOut << runCheck.sErr;
        }
        // Without the options the same run writes exactly the same set files.
        const RunResult runPlain = RunVarno(sCase, {"--batch", "-o", "plain", "cfg.txt"});
        ASSERT_EQ(runPlain.iStatus, 0);
        EXPECT_EQ(ListEntries(sCase + "/plain"), (std::vector<std::string>{"Set1.txt", "Set2.txt", "log.txt"}));
        EXPECT_EQ(SplitLines(runPlain.sOut).size(), SplitLines(run.sOut).size());
    }
}

// A set without strands still has its FASTA file, empty.
TEST_F(Exports, EmptySetHasAnEmptyFastaFile)
{
    Config config = DefaultConfig();
    SetKey(config, "SeqMax", "0");
    SetKey(config, "SetMax", "1");
    WriteTextFile(sDir, "cfg.txt", ConfigText(config));
    const RunResult run = RunVarno(sDir, {"--batch", "--fasta", "--tsv", "-o", "out", "cfg.txt"});
    ASSERT_EQ(run.iStatus, 0) << run.sErr;
    EXPECT_EQ(ReadTextFile(sDir + "/out/Set1.fasta"), "");
    EXPECT_EQ(ReadTextFile(sDir + "/out/strands.tsv"), "set\tindex\tsequence\tgc\tdeltaG\tneighbour\n");
}

// Struct for the fault-injection case below: the exit hook throws so that
// the test survives the "exit".
struct ExitThrown {
    int iStatus;
};
void ThrowExit(int iStatus)
{
    throw ExitThrown{iStatus};
}

// A failed write of a strand's records ends with status 3 and leaves the
// set file and its exports agreeing: each of the four checked steps of its
// set-file lines (1 to 4), its FASTA record (5 to 8) and its table row (9 to
// 12) is made to fail in turn; every file is cut back to the first strand,
// the console shows no line of the second, and standard error names the
// file that failed.
TEST_F(Exports, FailedExportWriteEndsWithStatusThree)
{
    ResetConfig();
    ResetThermo();
    FillPostProcessVectors();
    const std::string sDeltaG1 = DeltaGText(PostProcess("ACGTACGT"));
    const std::string sSet1 = "AAAA ACGTACGT\n# deltaG=" + sDeltaG1 + " kcal/mol\n";
    const std::string sFasta1 = ">Set1_1 gc=4 deltaG=" + sDeltaG1 + " neighbour=AAAA\nACGTACGT\n";
    const std::string sTsv1 =
        "set\tindex\tsequence\tgc\tdeltaG\tneighbour\n1\t1\tACGTACGT\t4\t" + sDeltaG1 + "\tAAAA\n";
    for (int iFailAt = 1; iFailAt <= 12; ++iFailAt) {
        SCOPED_TRACE(iFailAt);
        ResetOptions();
        ResetShared();
        bOptFasta = true;
        bOptTsv = true;
        bPostProcess = true;
        bNeighboringsequences = true;
        Name = sDir + "/";
        for (const char* pcFile : {"/Set1.txt", "/Set1.fasta", "/strands.tsv"}) fs::remove(sDir + pcFile);
        std::ostringstream ossOut, ossErr;
        std::streambuf* pOld = std::cout.rdbuf(ossOut.rdbuf());
        std::streambuf* pOldErr = std::cerr.rdbuf(ossErr.rdbuf());
        RecordRunStart();
        RecordStrand(1, 1, "ACGTACGT", "AAAA");
        ossOut.str("");
        pfnExitHook = &ThrowExit;
        iFileFaultCountdown = iFailAt;
        int iStatus = -1;
        try {
            RecordStrand(1, 2, "GGGGCCCC", "TTTT");
        } catch (const ExitThrown& thrown) {
            iStatus = thrown.iStatus;
        }
        std::cout.rdbuf(pOld);
        std::cerr.rdbuf(pOldErr);
        ResetShared();
        EXPECT_EQ(iStatus, 3);
        const std::string sError = "Error writing output-file\nExit programm with error 3.";
        EXPECT_EQ(ossOut.str(), sError);
        const char* pcFailed = iFailAt <= 4 ? "Set1.txt" : iFailAt <= 8 ? "Set1.fasta" : "strands.tsv";
        EXPECT_EQ(ossErr.str(), "varno: cannot write '" + sDir + "/" + pcFailed + "': Input/output error\n");
        EXPECT_EQ(ReadTextFile(sDir + "/Set1.txt"), sSet1);
        EXPECT_EQ(ReadTextFile(sDir + "/Set1.fasta"), sFasta1);
        EXPECT_EQ(ReadTextFile(sDir + "/strands.tsv"), sTsv1);
    }
    ResetOptions();
    ResetConfig();
    Name.clear();
}

// ------------------------------------------------------------ status line

// Starts varno with standard error on a new pseudo-terminal and standard
// output on a pipe; returns the terminal's master side.
struct TerminalChild {
    pid_t pid = -1;
    int iMaster = -1;
    int iOut = -1;
};

// Keeps the calling process to the first two of its cores. The criton
// enumeration takes one thread per core: on a machine of many cores a pass
// ends within a tenth of a second, and under load the test missed it.
void KeepToTwoCores()
{
    cpu_set_t setAll;
    if (sched_getaffinity(0, sizeof setAll, &setAll) != 0) return;
    cpu_set_t setTwo;
    CPU_ZERO(&setTwo);
    for (int iCpu = 0, iKept = 0; iCpu < CPU_SETSIZE && iKept < 2; ++iCpu)
        if (CPU_ISSET(iCpu, &setAll)) {
            CPU_SET(iCpu, &setTwo);
            ++iKept;
        }
    sched_setaffinity(0, sizeof setTwo, &setTwo);
}

// Why no terminal test can run here, or empty when a pseudo-terminal can be
// opened (a container without /dev/pts, or without /dev/ptmx, has none).
std::string NoTerminalReason()
{
    const int iMaster = posix_openpt(O_RDWR | O_NOCTTY);
    const std::string sNone = "no pseudo-terminal can be opened (/dev/ptmx, /dev/pts): ";
    if (iMaster < 0) return sNone + std::strerror(errno);
    std::string sReason;
    const char* pcSlave = grantpt(iMaster) == 0 && unlockpt(iMaster) == 0 ? ptsname(iMaster) : nullptr;
    const int iSlave = pcSlave == nullptr ? -1 : open(pcSlave, O_RDWR | O_NOCTTY);
    if (iSlave < 0) sReason = sNone + std::strerror(errno);
    else close(iSlave);
    close(iMaster);
    return sReason;
}

TerminalChild StartOnTerminal(const std::string& sDir, const std::vector<std::string>& vsArgs)
{
    TerminalChild child;
    child.iMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (child.iMaster < 0 || grantpt(child.iMaster) != 0 || unlockpt(child.iMaster) != 0) return child;
    const std::string sSlave = ptsname(child.iMaster);
    int aiOut[2];
    if (pipe(aiOut) != 0) return child;
    std::vector<std::string> vsArgv{VARNO_BINARY};
    vsArgv.insert(vsArgv.end(), vsArgs.begin(), vsArgs.end());
    std::vector<char*> vpcArgv;
    for (std::string& s : vsArgv) vpcArgv.push_back(s.data());
    vpcArgv.push_back(nullptr);
    child.pid = fork();
    if (child.pid == 0) {
        KeepToTwoCores();
        const int iSlave = open(sSlave.c_str(), O_RDWR | O_NOCTTY);
        if (iSlave < 0 || chdir(sDir.c_str()) != 0) _exit(126);
        const int iNull = open("/dev/null", O_RDONLY);
        dup2(iNull, 0);
        dup2(aiOut[1], 1);
        dup2(iSlave, 2);
        close(aiOut[0]);
        close(child.iMaster);
        execv(vpcArgv[0], vpcArgv.data());
        _exit(127);
    }
    close(aiOut[1]);
    child.iOut = aiOut[0];
    fcntl(child.iOut, F_SETFL, O_NONBLOCK);
    fcntl(child.iMaster, F_SETFL, O_NONBLOCK);
    return child;
}

// Stops the process for a while: a quiet stretch like any other.
void Pause(pid_t pid)
{
    kill(pid, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    kill(pid, SIGCONT);
}

void Drain(int iFd, std::string& sText)
{
    char acBuffer[4096];
    ssize_t iRead;
    while ((iRead = read(iFd, acBuffer, sizeof acBuffer)) > 0) sText.append(acBuffer, size_t(iRead));
}

// A configuration whose search runs long enough to be stopped in the middle.
Config LongSearch()
{
    Config config = DefaultConfig();
    for (const auto& [sKey, sValue] : std::vector<std::pair<std::string, std::string>>{{"L_s[bases]", "32"},
                                                                                       {"L_c[bases]", "8"},
                                                                                       {"L_hp[base pairs]", "4"},
                                                                                       {"L_sc[bases]", "6"},
                                                                                       {"GC_min[bases]", "14"},
                                                                                       {"GC_max[bases]", "18"},
                                                                                       {"L_sl[bases]", "8"},
                                                                                       {"SeqMax", "100000"},
                                                                                       {"SetMax", "100"},
                                                                                       {"MaxAttempt", "5"},
                                                                                       {"Seed", "42"}})
        SetKey(config, sKey, sValue);
    return config;
}

// Runs varno on a terminal, waits for sTrigger on standard output, then
// pauses the process (a quiet stretch like any other) until sWanted shows
// on the terminal, at most a few times; returns the terminal's text, and
// in bEnded whether the run ended by itself before that.
std::string TerminalAfterPauseOnce(const std::string& sDir, const std::string& sTrigger, const std::string& sWanted,
                                   std::string& sOut, const std::vector<std::string>& vsOptions, bool& bEnded)
{
    std::vector<std::string> vsArgs = vsOptions;
    vsArgs.insert(vsArgs.end(), {"--batch", "-o", "out", "cfg.txt"});
    TerminalChild child = StartOnTerminal(sDir, vsArgs);
    if (child.pid <= 0) return "";
    std::string sTerminal;
    const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!Contains(sOut, sTrigger) && std::chrono::steady_clock::now() < tGiveUp) {
        Drain(child.iOut, sOut);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The line is drawn only where the run looks at the clock; a stop that
    // falls into a stretch without such a look (the pruning after a strand,
    // long in a sanitizer build) is tried again, while the run lasts.
    int iWait = 0;
    bool bGone = false;
    auto gone = [&] { return bGone = bGone || waitpid(child.pid, &iWait, WNOHANG) != 0; };
    for (int iTry = 0; iTry < 40 && !Contains(sTerminal, sWanted) && !gone(); ++iTry) {
        Pause(child.pid);
        for (int k = 0; k < 100 && !Contains(sTerminal, sWanted); ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Drain(child.iMaster, sTerminal);
            Drain(child.iOut, sOut);
        }
    }
    Drain(child.iMaster, sTerminal);
    bEnded = gone();
    if (!bEnded) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &iWait, 0);
    }
    close(child.iMaster);
    close(child.iOut);
    return sTerminal;
}

// As TerminalAfterPauseOnce; a run that ended before a stop showed the
// line (its phase was over before the test could stop it, as on a loaded
// machine) is started again, twice at most.
std::string TerminalAfterPause(const std::string& sDir, const std::string& sTrigger, const std::string& sWanted,
                               std::string& sOut, const std::vector<std::string>& vsOptions = {})
{
    std::string sTerminal;
    bool bEnded = true;
    for (int iRun = 0; iRun < 3 && bEnded && !Contains(sTerminal, sWanted); ++iRun) {
        sOut.clear();
        std::filesystem::remove_all(sDir + "/out");
        sTerminal = TerminalAfterPauseOnce(sDir, sTrigger, sWanted, sOut, vsOptions, bEnded);
    }
    return sTerminal;
}

// On a terminal the status line appears after a quiet second, holds the
// search's figures, and stays on one line; nothing of it reaches standard
// output.
TEST_F(Exports, StatusLineOnATerminal)
{
    if (const std::string sNoTerminal = NoTerminalReason(); !sNoTerminal.empty()) GTEST_SKIP() << sNoTerminal;
    WriteTextFile(sDir, "cfg.txt", ConfigText(LongSearch()));
    std::string sOut;
    const std::string sTerminal = TerminalAfterPause(sDir, "1. sequence: ", " strands, attempt ", sOut);
    EXPECT_TRUE(Contains(sTerminal, "\r\033[Kset ")) << sTerminal;
    EXPECT_TRUE(Contains(sTerminal, " strands, attempt ")) << sTerminal;
    EXPECT_TRUE(Contains(sTerminal, " of 4, dead ends ")) << sTerminal;
    EXPECT_EQ(sTerminal.find('\n'), std::string::npos) << sTerminal;
    EXPECT_FALSE(Contains(sOut, "\033")) << "the status line goes to standard error only";
}

// The enumeration of a large library shows how far it is.
TEST_F(Exports, StatusLineDuringTheEnumeration)
{
    if (const std::string sNoTerminal = NoTerminalReason(); !sNoTerminal.empty()) GTEST_SKIP() << sNoTerminal;
    Config config = DefaultConfig();
    SetKey(config, "L_s[bases]", "22");
    SetKey(config, "L_c[bases]", "11");
    SetKey(config, "SetMax", "0");
    WriteTextFile(sDir, "cfg.txt", ConfigText(config));
    std::string sOut;
    const std::string sTerminal =
        TerminalAfterPause(sDir, "No file with forbidden sequences found.", "critons of 11 letters: ", sOut);
    EXPECT_TRUE(Contains(sTerminal, "\r\033[Kcritons of 11 letters: ")) << sTerminal;
    EXPECT_TRUE(Contains(sTerminal, " of 4194304)")) << sTerminal;
}

// A walk of the window rule alone at L_c 13, long enough for status lines.
Config LargeWalkConfig()
{
    Config config = DefaultConfig();
    const std::pair<const char*, const char*> aKeys[] = {
        {"L_s[bases]", "25"},  {"L_c[bases]", "13"},  {"L_hp[base pairs]", ""}, {"L_sc[bases]", ""},
        {"GC_min[bases]", ""}, {"GC_max[bases]", ""}, {"L_sl[bases]", ""},      {"SeqMax", "100000000"},
        {"SetMax", "1"},       {"Seed", "42"}};
    for (const auto& [pcKey, pcValue] : aKeys) SetKey(config, pcKey, pcValue);
    return config;
}

// The window walk shows its own status line: strands and windows in use.
TEST_F(Exports, WalkStatusLineOnATerminal)
{
    if (const std::string sNoTerminal = NoTerminalReason(); !sNoTerminal.empty()) GTEST_SKIP() << sNoTerminal;
    const Config config = LargeWalkConfig();
    WriteTextFile(sDir, "cfg.txt", ConfigText(config));
    std::string sOut;
    const std::string sTerminal = TerminalAfterPause(sDir, "Generator: ", " windows in use ", sOut, {"--walk"});
    EXPECT_TRUE(Contains(sTerminal, "\r\033[Kset 1: ")) << sTerminal;
    EXPECT_TRUE(Contains(sTerminal, " strands, windows in use ")) << sTerminal;
    EXPECT_TRUE(Contains(sTerminal, " of 67108864), 0:00:")) << sTerminal;
    EXPECT_EQ(sTerminal.find('\n'), std::string::npos) << sTerminal;
}

// Every phase longer than a second has its line: the second enumeration
// pass, the improvement, the trail cover's two figures.
TEST_F(Exports, StatusLineInEveryPhase)
{
    if (const std::string sNoTerminal = NoTerminalReason(); !sNoTerminal.empty()) GTEST_SKIP() << sNoTerminal;
    Config configEnumeration = DefaultConfig();
    SetKey(configEnumeration, "L_c[bases]", "12");
    SetKey(configEnumeration, "SetMax", "0");
    Config configImprove = DefaultConfig();
    SetKey(configImprove, "SetMax", "1");
    SetKey(configImprove, "Seed", "7");
    const Config configWalk = LargeWalkConfig();
    struct PhaseCase {
        const char* pcName;
        Config config;
        std::vector<std::string> vsOptions;
        std::string sTrigger;
        std::string sWanted;
        std::vector<std::string> vsShown;
    };
    const std::vector<PhaseCase> vCases = {
        {"enumeration, second pass",
         configEnumeration,
         {},
         "sequences stored in Basis-Vector",
         "critons of 12 letters: pass 2 of 2, ",
         {" of 16777216)"}},
        {"improvement",
         configImprove,
         {"--improve", "--improve-time", "30"},
         "Starting 1. attempt.",
         " improving, ",
         {"\r\033[Kset 1: improving, ", " at start), ", " moves, ", " s left, 0:00:"}},
        {"trail cover",
         configWalk,
         {"--walk"},
         "Generator: trail cover",
         ", traced back ",
         {"\r\033[Kset 1: trail cover, traced back ", " strands, windows in use ", " of 67108864), 0:00:"}},
    };
    for (const PhaseCase& c : vCases) {
        SCOPED_TRACE(c.pcName);
        WriteTextFile(sDir, "cfg.txt", ConfigText(c.config));
        std::string sOut;
        const std::string sTerminal = TerminalAfterPause(sDir, c.sTrigger, c.sWanted, sOut, c.vsOptions);
        for (const std::string& sShown : c.vsShown) EXPECT_TRUE(Contains(sTerminal, sShown)) << sTerminal;
        EXPECT_FALSE(Contains(sOut, "\033")) << "the status line goes to standard error only";
        std::filesystem::remove_all(sDir + "/out");
    }
}

// Runs varno on a terminal to its end; returns its exit status, standard
// output and the terminal's text.
int RunOnTerminal(const std::string& sDir, const std::vector<std::string>& vsArgs, std::string& sOut,
                  std::string& sTerminal)
{
    TerminalChild child = StartOnTerminal(sDir, vsArgs);
    if (child.pid <= 0) return -1;
    int iWait = 0;
    const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (waitpid(child.pid, &iWait, WNOHANG) == 0) {
        Drain(child.iOut, sOut);
        Drain(child.iMaster, sTerminal);
        if (std::chrono::steady_clock::now() > tGiveUp) kill(child.pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Drain(child.iOut, sOut);
    Drain(child.iMaster, sTerminal);
    close(child.iMaster);
    close(child.iOut);
    return WIFEXITED(iWait) ? WEXITSTATUS(iWait) : -1;
}

// The last count line of a set file: its final size.
std::string SetSize(const std::string& sSetFile)
{
    const size_t uiEnd = sSetFile.rfind(" sequences generated.");
    const size_t uiStart = sSetFile.rfind('\n', uiEnd);
    return uiEnd == std::string::npos ? "" : sSetFile.substr(uiStart + 1, uiEnd - uiStart - 1);
}

// On a terminal, the run closes with the directory, each set's size and
// state, and the wall time; standard output is as without a terminal, and
// --no-progress leaves the terminal silent.
TEST_F(Exports, ClosingSummaryOnATerminal)
{
    if (const std::string sNoTerminal = NoTerminalReason(); !sNoTerminal.empty()) GTEST_SKIP() << sNoTerminal;
    Config config = DefaultConfig();
    SetKey(config, "Seed", "42");
    WriteTextFile(sDir, "cfg.txt", ConfigText(config));
    for (const bool bImprove : {false, true}) {
        SCOPED_TRACE(bImprove ? "improved" : "plain");
        std::vector<std::string> vsArgs{"--batch", "-o", "out", "cfg.txt"};
        if (bImprove) vsArgs.insert(vsArgs.begin(), {"--improve", "--improve-time", "1"});
        std::string sOut, sTerminal;
        ASSERT_EQ(RunOnTerminal(sDir, vsArgs, sOut, sTerminal), 0) << sTerminal;
        const std::string sLog = ReadTextFile(sDir + "/out/log.txt");
        std::string sWanted = "Results in out/:\r\n";
        for (const std::string sSet : {"1", "2"}) {
            const std::string sAfter = SetSize(ReadTextFile(sDir + "/out/Set" + sSet + ".txt"));
            ASSERT_FALSE(sAfter.empty());
            std::string sBefore;
            const size_t uiAt = sLog.find("Set " + sSet + ": Improvement: ");
            if (uiAt != std::string::npos) sBefore = sLog.substr(uiAt + 20, sLog.find(' ', uiAt + 20) - uiAt - 20);
            sWanted += "  Set" + sSet + ".txt: " +
                       (bImprove ? sBefore + " -> " + sAfter + " strands after improvement" : sAfter + " strands") +
                       ", complete\r\n";
        }
        sWanted += "Wall time: ";
        EXPECT_TRUE(Contains(sTerminal, sWanted)) << sTerminal << "\nwanted:\n" << sWanted;
        EXPECT_TRUE(sTerminal.size() > 4 && sTerminal.compare(sTerminal.size() - 4, 4, " s\r\n") == 0) << sTerminal;
        EXPECT_FALSE(Contains(sOut, "Results in")) << sOut;
        std::filesystem::remove_all(sDir + "/out");
    }
    std::string sOut, sTerminal;
    ASSERT_EQ(RunOnTerminal(sDir, {"--batch", "--no-progress", "-o", "out", "cfg.txt"}, sOut, sTerminal), 0);
    EXPECT_EQ(sTerminal, "");
}

// A plain forbidden.txt is named on a terminal, so that no stray file
// applies unseen; a script's streams stay as they were.
TEST_F(Exports, AppliedSequenceFileNamedOnATerminal)
{
    if (const std::string sNoTerminal = NoTerminalReason(); !sNoTerminal.empty()) GTEST_SKIP() << sNoTerminal;
    WriteTextFile(sDir, "cfg.txt", ConfigText(DefaultConfig()));
    WriteTextFile(sDir, "forbidden.txt", "GGTCTC\nAAAAAA\n");
    std::string sOut, sTerminal;
    ASSERT_EQ(RunOnTerminal(sDir, {"--batch", "--no-progress", "--seed", "3", "-o", "out", "cfg.txt"}, sOut, sTerminal),
              0);
    EXPECT_EQ(sTerminal, "forbidden.txt: 2 entries, 2 texts after codes\r\n");
    std::filesystem::remove_all(sDir + "/out");
    const RunResult res = RunVarno(sDir, {"--batch", "--seed", "3", "-o", "out", "cfg.txt"});
    EXPECT_EQ(res.iStatus, 0);
    EXPECT_FALSE(Contains(res.sErr, "forbidden.txt")) << res.sErr;
}

// With --no-progress, or standard error not a terminal, nothing is shown.
TEST_F(Exports, NoStatusLineWithoutATerminal)
{
    if (const std::string sNoTerminal = NoTerminalReason(); !sNoTerminal.empty()) GTEST_SKIP() << sNoTerminal;
    WriteTextFile(sDir, "cfg.txt", ConfigText(LongSearch()));
    TerminalChild child = StartOnTerminal(sDir, {"--batch", "--no-progress", "-o", "out", "cfg.txt"});
    ASSERT_GT(child.pid, 0);
    std::string sOut, sTerminal;
    while (!Contains(sOut, "1. sequence: ")) {
        Drain(child.iOut, sOut);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Pause(child.pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Drain(child.iMaster, sTerminal);
    kill(child.pid, SIGKILL);
    int iWait = 0;
    waitpid(child.pid, &iWait, 0);
    close(child.iMaster);
    close(child.iOut);
    EXPECT_EQ(sTerminal, "");

    // Standard error on a pipe: the same stop leaves it empty.
    Child piped = StartVarno(sDir, {"--batch", "-o", "piped", "cfg.txt"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Pause(piped.pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(piped.pid, SIGKILL);
    const RunResult run = WaitVarno(piped);
    EXPECT_EQ(run.sErr, "");
}

} // namespace
