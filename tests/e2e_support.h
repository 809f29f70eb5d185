// Helpers for the black-box tests of the built varno: a scratch working
// directory per test, runs of the binary in it with a given standard input
// and a timeout, configuration texts, and readers for the run's output
// directory and set files.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

// ------------------------------------------------------------ processes

struct RunOptions {
    std::string sStdin;                // written to the program, then end of input
    long long llFileSizeLimit = -1;    // RLIMIT_FSIZE of the child in bytes; -1 for none
    bool bIgnoreFileSizeSignal = true; // under the limit, start the child with SIGXFSZ ignored;
                                       // false leaves it fatal, as a batch scheduler does
    int iTimeoutSeconds = 120;         // the child is killed after this
    bool bHoldInputOpen = false;       // keep standard input open (never at its end) until the child ends
};

struct RunResult {
    int iStatus = -1; // exit status; 128 + signal number when killed
    bool bTimedOut = false;
    std::string sOut;
    std::string sErr;
};

// A started, not yet reaped child.
struct Child {
    pid_t pid = -1;
    int iOut = -1;
    int iErr = -1;
    int iIn = -1; // write end of standard input, when held open
    std::chrono::steady_clock::time_point tDeadline;
};

// Starts VARNO_BINARY in sDir with the arguments. The standard input is a
// pipe holding sStdin and then closed, so the program sees end of input
// after it; inputs stay far below the pipe's capacity. Several children may
// run at once: every pipe end is close-on-exec, so no child holds another's.
inline Child StartVarno(const std::string& sDir, const std::vector<std::string>& vsArgs, const RunOptions& options = {})
{
    // A child that exits before reading its input must not kill the tests.
    std::signal(SIGPIPE, SIG_IGN);
    int aiIn[2], aiOut[2], aiErr[2];
    Child child;
    if (pipe2(aiIn, O_CLOEXEC) != 0 || pipe2(aiOut, O_CLOEXEC) != 0 || pipe2(aiErr, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed";
        return child;
    }
    std::vector<std::string> vsArgv{VARNO_BINARY};
    vsArgv.insert(vsArgv.end(), vsArgs.begin(), vsArgs.end());
    std::vector<char*> vpcArgv;
    for (std::string& s : vsArgv) vpcArgv.push_back(s.data());
    vpcArgv.push_back(nullptr);

    child.pid = fork();
    if (child.pid == 0) {
        if (chdir(sDir.c_str()) != 0) _exit(126);
        dup2(aiIn[0], 0);
        dup2(aiOut[1], 1);
        dup2(aiErr[1], 2);
        std::signal(SIGPIPE, SIG_DFL);
        if (options.llFileSizeLimit >= 0) {
            // Ignored, the signal becomes a plain write error (EFBIG).
            std::signal(SIGXFSZ, options.bIgnoreFileSizeSignal ? SIG_IGN : SIG_DFL);
            const rlimit limit{rlim_t(options.llFileSizeLimit), rlim_t(options.llFileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        execv(vpcArgv[0], vpcArgv.data());
        _exit(127);
    }
    close(aiIn[0]);
    close(aiOut[1]);
    close(aiErr[1]);
    if (child.pid < 0) {
        ADD_FAILURE() << "fork failed";
        close(aiIn[1]);
        close(aiOut[0]);
        close(aiErr[0]);
        return child;
    }
    size_t uiDone = 0;
    while (uiDone < options.sStdin.size()) {
        const ssize_t iWritten = write(aiIn[1], options.sStdin.data() + uiDone, options.sStdin.size() - uiDone);
        if (iWritten <= 0) break; // the child is gone or stopped reading
        uiDone += size_t(iWritten);
    }
    if (options.bHoldInputOpen) child.iIn = aiIn[1];
    else close(aiIn[1]);
    child.iOut = aiOut[0];
    child.iErr = aiErr[0];
    child.tDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.iTimeoutSeconds);
    return child;
}

// Collects both output streams until the child closes them, kills it at
// its deadline, and reaps it.
inline RunResult WaitVarno(Child& child)
{
    RunResult result;
    if (child.pid <= 0) return result;
    pollfd aPoll[2] = {{child.iOut, POLLIN, 0}, {child.iErr, POLLIN, 0}};
    std::string* apsText[2] = {&result.sOut, &result.sErr};
    int iOpen = 2;
    while (iOpen > 0) {
        const auto tLeft =
            std::chrono::duration_cast<std::chrono::milliseconds>(child.tDeadline - std::chrono::steady_clock::now());
        if (tLeft.count() <= 0 && !result.bTimedOut) {
            kill(child.pid, SIGKILL);
            result.bTimedOut = true;
        }
        const int iReady = poll(aPoll, 2, result.bTimedOut ? 1000 : int(std::min<long long>(tLeft.count(), 1000)));
        if (iReady < 0 && errno != EINTR) break;
        for (int k = 0; k < 2; ++k) {
            if (aPoll[k].fd < 0 || aPoll[k].revents == 0) continue;
            char acBuffer[65536];
            const ssize_t iRead = read(aPoll[k].fd, acBuffer, sizeof acBuffer);
            if (iRead > 0) {
                apsText[k]->append(acBuffer, size_t(iRead));
            } else if (iRead == 0 || errno != EINTR) {
                close(aPoll[k].fd);
                aPoll[k].fd = -1;
                --iOpen;
            }
        }
    }
    for (pollfd& p : aPoll)
        if (p.fd >= 0) close(p.fd);
    int iWaitStatus = 0;
    while (waitpid(child.pid, &iWaitStatus, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(iWaitStatus)) result.iStatus = WEXITSTATUS(iWaitStatus);
    else if (WIFSIGNALED(iWaitStatus)) result.iStatus = 128 + WTERMSIG(iWaitStatus);
    if (child.iIn >= 0) close(child.iIn);
    child.iIn = -1;
    child.pid = -1;
    return result;
}

inline RunResult RunVarno(const std::string& sDir, const std::vector<std::string>& vsArgs,
                          const RunOptions& options = {})
{
    Child child = StartVarno(sDir, vsArgs, options);
    return WaitVarno(child);
}

// ---------------------------------------------------------------- files

inline std::string MakeScratchDir()
{
    std::string sTemplate = (fs::temp_directory_path() / "varno-e2e-XXXXXX").string();
    if (mkdtemp(sTemplate.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    return sTemplate;
}

inline void WriteTextFile(const std::string& sDir, const std::string& sName, const std::string& sText)
{
    std::ofstream ofs(fs::path(sDir) / sName, std::ios::binary);
    ofs << sText;
    if (!ofs) ADD_FAILURE() << "could not write " << sName;
}

inline bool FileExists(const std::string& sPath)
{
    return fs::exists(fs::path(sPath));
}

inline std::string ReadTextFile(const std::string& sPath)
{
    std::ifstream ifs(sPath, std::ios::binary);
    if (!ifs) {
        ADD_FAILURE() << "missing file " << sPath;
        return "";
    }
    std::ostringstream oss;
    oss << ifs.rdbuf();
    return oss.str();
}

// Names in a directory, sorted.
inline std::vector<std::string> ListEntries(const std::string& sDir)
{
    std::vector<std::string> vsNames;
    for (const auto& entry : fs::directory_iterator(sDir)) vsNames.push_back(entry.path().filename().string());
    std::sort(vsNames.begin(), vsNames.end());
    return vsNames;
}

// The run directories (YYYYMMDD_hhmmss) in a working directory.
inline std::vector<std::string> OutputDirs(const std::string& sDir)
{
    std::vector<std::string> vsDirs;
    for (const std::string& sName : ListEntries(sDir)) {
        const bool bName = sName.size() == 15 && sName[8] == '_' && sName.find_first_not_of("0123456789") == 8 &&
                           sName.find_first_not_of("0123456789", 9) == std::string::npos;
        if (bName && fs::is_directory(fs::path(sDir) / sName)) vsDirs.push_back(sName);
    }
    return vsDirs;
}

// Path of the single run directory; a test failure when there is not
// exactly one.
inline std::string OutputDir(const std::string& sDir)
{
    const std::vector<std::string> vsDirs = OutputDirs(sDir);
    if (vsDirs.size() != 1) {
        ADD_FAILURE() << "expected one output directory in " << sDir << ", found " << vsDirs.size();
        return sDir + "/<no output directory>";
    }
    return sDir + "/" + vsDirs[0];
}

inline std::string ReadOutputFile(const std::string& sDir, const std::string& sName)
{
    return ReadTextFile(OutputDir(sDir) + "/" + sName);
}

// Splits at every newline; the last element is the text after the last
// newline (empty when the text ends with one).
inline std::vector<std::string> SplitLines(const std::string& sText)
{
    std::vector<std::string> vsLines;
    size_t uiStart = 0;
    for (;;) {
        const size_t uiEnd = sText.find('\n', uiStart);
        if (uiEnd == std::string::npos) {
            vsLines.push_back(sText.substr(uiStart));
            return vsLines;
        }
        vsLines.push_back(sText.substr(uiStart, uiEnd - uiStart));
        uiStart = uiEnd + 1;
    }
}

inline bool Contains(const std::string& sText, const std::string& sPart)
{
    return sText.find(sPart) != std::string::npos;
}

// True when sLine is one whole line of sText.
inline bool HasLine(const std::string& sText, const std::string& sLine)
{
    const std::vector<std::string> vsLines = SplitLines(sText);
    return std::find(vsLines.begin(), vsLines.end(), sLine) != vsLines.end();
}

// -------------------------------------------------------- configuration

// A configuration file as key/value lines in file order.
using Config = std::vector<std::pair<std::string, std::string>>;

// The settings of the default configuration file, with a small set count
// and without a seed.
inline Config DefaultConfig()
{
    return {{"L_s[bases]", "24"},    {"L_c[bases]", "5"},     {"L_hp[base pairs]", "3"}, {"L_sc[bases]", "4"},
            {"GC_min[bases]", "11"}, {"GC_max[bases]", "13"}, {"L_sl[bases]", "5"},      {"GC_ends", "n"},
            {"SeqMax", "1250"},      {"SetMax", "2"},         {"MaxAttempt", "50"},      {"TerminationFactor", "1"},
            {"Included", ""},        {"Neighboring", ""},     {"L_ni[base pairs]", ""},  {"deltaG", "n"}};
}

// Replaces the value of a key, or appends the key when it is not there.
inline void SetKey(Config& config, const std::string& sKey, const std::string& sValue)
{
    for (auto& kv : config)
        if (kv.first == sKey) {
            kv.second = sValue;
            return;
        }
    config.emplace_back(sKey, sValue);
}

inline void DropKey(Config& config, const std::string& sKey)
{
    config.erase(std::remove_if(config.begin(), config.end(), [&](const auto& kv) { return kv.first == sKey; }),
                 config.end());
}

inline std::string ConfigText(const Config& config)
{
    std::string sText = "#written by the end-to-end tests\n";
    for (const auto& kv : config) sText += kv.first + "=" + kv.second + "\n";
    return sText;
}

// ---------------------------------------------------------- set files

// --------------------------------------------------- shapes of texts
// Plain checks instead of regular expressions (the library's regex code
// draws false warnings from the compiler in sanitizer builds).

inline bool IsDigits(std::string_view sv)
{
    return !sv.empty() && sv.find_first_not_of("0123456789") == std::string_view::npos;
}

inline bool IsOneOf(std::string_view sv, std::initializer_list<std::string_view> lsvChoices)
{
    return std::find(lsvChoices.begin(), lsvChoices.end(), sv) != lsvChoices.end();
}

inline bool IsMonth(std::string_view sv)
{
    return IsOneOf(sv, {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"});
}

// A day of the month in two characters, a blank for a missing tens digit.
inline bool IsDay(std::string_view sv)
{
    return sv.size() == 2 && (sv[0] == ' ' || (sv[0] >= '1' && sv[0] <= '3')) && IsDigits(sv.substr(1));
}

// hh:mm:ss
inline bool IsClock(std::string_view sv)
{
    return sv.size() == 8 && IsDigits(sv.substr(0, 2)) && sv[2] == ':' && IsDigits(sv.substr(3, 2)) && sv[5] == ':' &&
           IsDigits(sv.substr(6, 2));
}

// A ctime text without its line end, e.g. "Fri Dec 18 10:09:37 2026".
inline bool IsCtime(std::string_view sv)
{
    return sv.size() == 24 && IsOneOf(sv.substr(0, 3), {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) &&
           sv[3] == ' ' && IsMonth(sv.substr(4, 3)) && sv[7] == ' ' && IsDay(sv.substr(8, 2)) && sv[10] == ' ' &&
           IsClock(sv.substr(11, 8)) && sv[19] == ' ' && IsDigits(sv.substr(20, 4));
}

// The build stamp, e.g. "Dec 18 2026 11:19:00".
inline bool IsBuildStamp(std::string_view sv)
{
    return sv.size() == 20 && IsMonth(sv.substr(0, 3)) && sv[3] == ' ' && IsDay(sv.substr(4, 2)) && sv[6] == ' ' &&
           IsDigits(sv.substr(7, 4)) && sv[11] == ' ' && IsClock(sv.substr(12, 8));
}

// A real in a stream's default format: -31.2, 5, 1e+06.
inline bool IsReal(std::string_view sv)
{
    if (!sv.empty() && sv[0] == '-') sv.remove_prefix(1);
    const size_t uiExp = sv.find('e');
    if (uiExp != std::string_view::npos) {
        const std::string_view svExp = sv.substr(uiExp + 1);
        if (svExp.size() < 2 || (svExp[0] != '+' && svExp[0] != '-') || !IsDigits(svExp.substr(1))) return false;
        sv = sv.substr(0, uiExp);
    }
    const size_t uiDot = sv.find('.');
    if (uiDot == std::string_view::npos) return IsDigits(sv);
    return IsDigits(sv.substr(0, uiDot)) && IsDigits(sv.substr(uiDot + 1));
}

// A number of seconds: a real that is not negative.
inline bool IsDuration(std::string_view sv)
{
    return !sv.empty() && sv[0] != '-' && IsReal(sv);
}

// sPrefix, then a middle part for which fnMiddle holds, then sSuffix.
inline bool IsFramedBy(std::string_view sv, std::string_view svPrefix, bool (*fnMiddle)(std::string_view),
                       std::string_view svSuffix = "")
{
    return sv.size() >= svPrefix.size() + svSuffix.size() && sv.substr(0, svPrefix.size()) == svPrefix &&
           sv.substr(sv.size() - svSuffix.size()) == svSuffix &&
           fnMiddle(sv.substr(svPrefix.size(), sv.size() - svPrefix.size() - svSuffix.size()));
}

// ---------------------------------------------------------- set files

// A set file without its times: the header and timing lines dropped, so
// that two runs of one seed compare equal.
inline std::string SetWithoutTimes(const std::string& sSet)
{
    std::string sKept;
    for (const std::string& sLine : SplitLines(sSet))
        if (sLine.rfind("Set Number ", 0) != 0 && sLine.rfind("Time needed", 0) != 0) sKept += sLine + "\n";
    return sKept;
}

struct SetFile {
    std::string sProblem;              // empty when the layout is right
    std::vector<std::string> vsLines;  // strand lines (with the neighbour in front, when in use)
    std::vector<std::string> vsDeltaG; // deltaG lines, one per strand when deltaG is on
    bool bNoGuarantee = false;         // the attempt-limit line is present
};

// Parses a set file and checks its layout line by line: header with the
// set number and a ctime text, empty line, strand lines (each followed by
// its deltaG line when bDeltaG), the optional attempt-limit line, empty
// line, the count line matching the strands, empty line, timing line,
// empty line, end of file.
inline SetFile ParseSetFile(const std::string& sText, unsigned uiSet, bool bDeltaG)
{
    SetFile set;
    const std::vector<std::string> vsLines = SplitLines(sText);
    auto Fail = [&](size_t uiLine, const std::string& sWhat) {
        std::ostringstream oss;
        oss << "line " << uiLine + 1 << ": " << sWhat << " (got \""
            << (uiLine < vsLines.size() ? vsLines[uiLine] : std::string("<end of file>")) << "\")";
        set.sProblem = oss.str();
        return set;
    };
    const std::string sHeader = "Set Number " + std::to_string(uiSet) + " - ";
    if (vsLines.empty() || !IsFramedBy(vsLines[0], sHeader, IsCtime)) return Fail(0, "header");
    if (vsLines.size() < 2 || !vsLines[1].empty()) return Fail(1, "empty line after the header");
    size_t k = 2;
    while (k < vsLines.size() && !vsLines[k].empty() && vsLines[k] != "No guarantee for completeness of the set!") {
        set.vsLines.push_back(vsLines[k++]);
        if (!bDeltaG) continue;
        if (k >= vsLines.size() || !IsFramedBy(vsLines[k], "# deltaG=", IsReal, " kcal/mol"))
            return Fail(k, "deltaG line");
        set.vsDeltaG.push_back(vsLines[k++]);
    }
    if (k < vsLines.size() && vsLines[k] == "No guarantee for completeness of the set!") {
        set.bNoGuarantee = true;
        ++k;
    }
    const std::string sCount = std::to_string(set.vsLines.size()) + " sequences generated.";
    if (k >= vsLines.size() || !vsLines[k].empty()) return Fail(k, "empty line before the count");
    if (++k >= vsLines.size() || vsLines[k] != sCount) return Fail(k, "\"" + sCount + "\"");
    if (++k >= vsLines.size() || !vsLines[k].empty()) return Fail(k, "empty line before the timing");
    if (++k >= vsLines.size() || !IsFramedBy(vsLines[k], "Time needed to generate set takes ", IsDuration, " seconds"))
        return Fail(k, "timing line");
    if (++k >= vsLines.size() || !vsLines[k].empty()) return Fail(k, "empty line after the timing");
    if (++k != vsLines.size() - 1 || !vsLines[k].empty()) return Fail(k, "end of file after one empty line");
    return set;
}

// The strand of a strand line: the last word (a neighbour may stand in front).
inline std::string StrandOf(const std::string& sLine)
{
    const size_t uiBlank = sLine.rfind(' ');
    return uiBlank == std::string::npos ? sLine : sLine.substr(uiBlank + 1);
}

// --------------------------------------------------------------- fixture

// Gives every test a fresh working directory, removed again when the test
// passed and kept (and named) for inspection when it failed.
class E2eTest : public ::testing::Test {
protected:
    std::string sDir;

    void SetUp() override { sDir = MakeScratchDir(); }

    void TearDown() override
    {
        if (HasFailure()) {
            std::cerr << "kept working directory " << sDir << std::endl;
            return;
        }
        std::error_code ec;
        fs::remove_all(sDir, ec);
    }

    void Write(const std::string& sName, const std::string& sText) { WriteTextFile(sDir, sName, sText); }

    // Writes config.txt and runs "varno config.txt".
    RunResult RunConfig(const Config& config, const std::string& sStdin = "")
    {
        Write("config.txt", ConfigText(config));
        RunOptions options;
        options.sStdin = sStdin;
        return RunVarno(sDir, {"config.txt"}, options);
    }

    // Writes config.txt, runs it with the arguments under --batch into the
    // directory sOut and returns the strands of Set1.txt.
    std::vector<std::string> MakeSetOf(const Config& config, const std::string& sOut, std::vector<std::string> vsArgs)
    {
        Write("config.txt", ConfigText(config));
        vsArgs.insert(vsArgs.begin(), {"--batch", "-o", sOut});
        vsArgs.push_back("config.txt");
        const RunResult run = RunVarno(sDir, vsArgs);
        EXPECT_EQ(run.iStatus, 0) << run.sOut << run.sErr;
        const SetFile set = ParseSetFile(ReadTextFile(sDir + "/" + sOut + "/Set1.txt"), 1, false);
        EXPECT_EQ(set.sProblem, "");
        return set.vsLines;
    }

    // "varno --check FILE ARGS config.txt".
    RunResult Check(const std::string& sFile, std::vector<std::string> vsArgs)
    {
        vsArgs.insert(vsArgs.begin(), {"--check", sFile});
        vsArgs.push_back("config.txt");
        return RunVarno(sDir, vsArgs);
    }
};

} // namespace e2e
