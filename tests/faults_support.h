// Helpers of the end-to-end fault tests: a private temporary directory per
// test, running the built varno in it through the shell (with a timeout,
// optional private mounts, resource limits or another user), and reading
// back what it printed and wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace faults {

namespace fs = std::filesystem;

// What one run showed: exit status (-1 when the shell could not report
// one), standard output and standard error.
struct Outcome {
    int iStatus = -1;
    std::string sOut;
    std::string sErr;
};

// How to run: standard input text, or closed; shell commands run before and
// after the program (inside the private mount namespace when
// bPrivateMounts); a command put in front of the program (prlimit,
// setpriv); the timeout. The status is the program's.
struct RunOptions {
    std::string sInput;
    bool bCloseInput = false;
    bool bPrivateMounts = false;
    std::string sSetup;
    std::string sAfter;
    std::string sPrefix;
    int iTimeoutSeconds = 30;
};

// A sanitizer build cannot run under a small address space and is slower.
constexpr bool bSanitizerBuild =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

inline std::string Quote(const std::string& s)
{
    std::string sQuoted = "'";
    for (char c : s) {
        if (c == '\'') sQuoted.append("'\\''");
        else sQuoted.push_back(c);
    }
    sQuoted.push_back('\'');
    return sQuoted;
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream ifs(path, std::ios::binary);
    std::ostringstream oss;
    oss << ifs.rdbuf();
    return oss.str();
}

inline void WriteFile(const fs::path& path, const std::string& sText)
{
    std::ofstream ofs(path, std::ios::binary);
    ofs << sText;
}

// Exit status of a shell command (output discarded).
inline int Shell(const std::string& sCommand)
{
    const int iWait = std::system((sCommand + " >/dev/null 2>&1").c_str());
    return (iWait != -1 && WIFEXITED(iWait)) ? WEXITSTATUS(iWait) : -1;
}

// Runs varno with vsArgs in pathWork; its console streams are kept beside
// pathWork, so that they neither fill nor need the working directory.
inline Outcome RunVarno(const fs::path& pathWork, const std::vector<std::string>& vsArgs,
                        const RunOptions& opt = RunOptions())
{
    const fs::path pathIo = pathWork.parent_path();
    WriteFile(pathIo / "stdin.txt", opt.sInput);
    std::ostringstream ossInner;
    if (!opt.sSetup.empty()) ossInner << opt.sSetup << " && ";
    ossInner << "cd " << Quote(pathWork.string()) << " && " << opt.sPrefix << " timeout -k 5 " << opt.iTimeoutSeconds
             << " " << Quote(VARNO_BINARY);
    for (const std::string& sArg : vsArgs) ossInner << " " << Quote(sArg);
    ossInner << "; s=$?; " << opt.sAfter << " exit $s";
    std::ostringstream ossCommand;
    ossCommand << (opt.bPrivateMounts ? "unshare -m --propagation private sh -c " : "sh -c ") << Quote(ossInner.str());
    if (opt.bCloseInput) ossCommand << " 0<&-";
    else ossCommand << " <" << Quote((pathIo / "stdin.txt").string());
    ossCommand << " >" << Quote((pathIo / "stdout.txt").string()) << " 2>" << Quote((pathIo / "stderr.txt").string());
    const std::string sCommand = ossCommand.str();
    Outcome out;
    const int iWait = std::system(sCommand.c_str());
    if (iWait != -1 && WIFEXITED(iWait)) out.iStatus = WEXITSTATUS(iWait);
    out.sOut = ReadFile(pathIo / "stdout.txt");
    out.sErr = ReadFile(pathIo / "stderr.txt");
    return out;
}

// Every run must end by itself, without a crash or a sanitizer report.
inline void ExpectCleanEnd(const Outcome& out)
{
    EXPECT_NE(out.iStatus, 124) << "the run hung and was stopped by the timeout";
    EXPECT_LT(out.iStatus, 128) << "the run ended by a signal";
    EXPECT_EQ(out.sErr.find("Sanitizer"), std::string::npos) << out.sErr;
    EXPECT_EQ(out.sErr.find("runtime error"), std::string::npos) << out.sErr;
}

// True when this process may make private mount namespaces and mount tmpfs.
inline bool CanMount()
{
    static const int iCan = [] {
        char acDir[] = "/tmp/varno-mount-XXXXXX";
        if (mkdtemp(acDir) == nullptr) return 0;
        const int iStatus = Shell("unshare -m --propagation private sh -c " +
                                  Quote(std::string("mount -t tmpfs -o size=4k tmpfs ") + acDir));
        rmdir(acDir);
        return iStatus == 0 ? 1 : 0;
    }();
    return iCan == 1;
}

// The output directories of a run in pathWork (named YYYYMMDD_hhmmss).
inline std::vector<fs::path> OutputDirs(const fs::path& pathWork)
{
    std::vector<fs::path> vpath;
    for (const auto& entry : fs::directory_iterator(pathWork))
        if (entry.is_directory() && entry.path().filename().string().size() == 15) vpath.push_back(entry.path());
    return vpath;
}

// Fixture: a fresh directory with a working directory "work" inside.
class FaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char acDir[] = "/tmp/varno-faults-XXXXXX";
        ASSERT_NE(mkdtemp(acDir), nullptr);
        pathBase = acDir;
        pathWork = pathBase / "work";
        fs::create_directory(pathWork);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(pathWork, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(pathBase, ec);
    }
    fs::path pathBase;
    fs::path pathWork;
};

} // namespace faults
