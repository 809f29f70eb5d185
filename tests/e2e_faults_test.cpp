// Hostile input and faults, end to end with the built varno: broken or
// strange configuration and sequence files, standard input closed at every
// question, an output directory that cannot be made or a device that fills
// up, too little memory, and Ctrl-C in the middle of a set. Every run must
// end with its message and exit status, never a crash, a hang or a
// sanitizer report, and the records written before a failure stay whole.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <iomanip>
#include <map>
#include <random>
#include <thread>

#include "e2e_support.h"
#include "faults_support.h"
#include "modShared.h"
#include "test_hooks.h"

namespace {

using namespace faults;

// A configuration with every line present: the default values with the
// given keys replaced (a value "-" drops the line).
std::string Config(const std::map<std::string, std::string>& mapChanges = {}, const char* pcEol = "\n")
{
    static const std::vector<std::pair<std::string, std::string>> vDefaults = {
        {"L_s[bases]", "24"},    {"L_c[bases]", "5"},     {"L_hp[base pairs]", "3"}, {"L_sc[bases]", "4"},
        {"GC_min[bases]", "11"}, {"GC_max[bases]", "13"}, {"L_sl[bases]", "5"},      {"GC_ends", "n"},
        {"SeqMax", "1250"},      {"SetMax", "1"},         {"MaxAttempt", "50"},      {"TerminationFactor", "1"},
        {"Included", ""},        {"Neighboring", ""},     {"L_ni[base pairs]", ""},  {"deltaG", "n"},
    };
    std::string sText = "#Created with Version: 1158";
    for (const auto& [sKey, sDefault] : vDefaults) {
        auto it = mapChanges.find(sKey);
        const std::string sValue = it == mapChanges.end() ? sDefault : it->second;
        if (sValue != "-") sText += pcEol + sKey + "=" + sValue;
    }
    return sText + pcEol;
}

// A set of 60-base strands that takes many seconds: the records keep coming.
const std::map<std::string, std::string> mapLongSet = {
    {"L_s[bases]", "60"},  {"L_c[bases]", "8"}, {"L_hp[base pairs]", "4"}, {"L_sc[bases]", ""}, {"GC_min[bases]", ""},
    {"GC_max[bases]", ""}, {"L_sl[bases]", ""}, {"SeqMax", "100000"},      {"deltaG", "y"},
};

bool AllOf(const std::string& s, const char* pcAllowed)
{
    return !s.empty() && s.find_first_not_of(pcAllowed) == std::string::npos;
}

bool StartsEnds(const std::string& s, const std::string& sHead, const std::string& sTail)
{
    return s.size() >= sHead.size() + sTail.size() && s.compare(0, sHead.size(), sHead) == 0 &&
           s.compare(s.size() - sTail.size(), sTail.size(), sTail) == 0;
}

// One whole record of a set file: header, strand, deltaG line, the
// completeness note, count, timing, or an empty line.
bool IsRecord(const std::string& sLine, size_t uiStrandLength)
{
    if (sLine.empty() || sLine == "No guarantee for completeness of the set!") return true;
    if (StartsEnds(sLine, "Interrupted by SIG", " strands above.")) return true;
    if (sLine.size() == uiStrandLength && AllOf(sLine, "ATGC")) return true;
    if (StartsEnds(sLine, "# deltaG=", " kcal/mol")) return AllOf(sLine.substr(9, sLine.size() - 18), "-.0123456789e+");
    if (StartsEnds(sLine, "", " sequences generated.")) return AllOf(sLine.substr(0, sLine.size() - 21), "0123456789");
    if (StartsEnds(sLine, "Time needed to generate set takes ", " seconds"))
        return AllOf(sLine.substr(34, sLine.size() - 42), ".0123456789e+");
    // "Set Number " N " - " and the 24 characters of the start time.
    const size_t uiDash = sLine.find(" - ");
    return StartsEnds(sLine, "Set Number ", "") && uiDash != std::string::npos &&
           AllOf(sLine.substr(11, uiDash - 11), "0123456789") && sLine.size() == uiDash + 3 + 24;
}

// Every line of a set file is a whole record, and the file ends with a line
// end; at least uiLeastStrands strands were written. After a SIGKILL
// (bKilled) the last record may be cut where the kernel stops a write of
// more than a page for the signal: between two pages, so the file then ends
// at a page boundary.
void ExpectWholeRecords(const std::string& sSetFile, size_t uiStrandLength, size_t uiLeastStrands = 1,
                        bool bKilled = false)
{
    ASSERT_FALSE(sSetFile.empty());
    const bool bCutAtPage = bKilled && sSetFile.back() != '\n' && sSetFile.size() % 4096 == 0;
    if (!bCutAtPage) {
        EXPECT_EQ(sSetFile.back(), '\n') << "the last record is cut off";
    }
    std::istringstream iss(bCutAtPage ? sSetFile.substr(0, sSetFile.rfind('\n') + 1) : sSetFile);
    std::string sLine;
    size_t uiStrands = 0;
    while (std::getline(iss, sLine)) {
        EXPECT_TRUE(IsRecord(sLine, uiStrandLength)) << "not a whole record: '" << sLine << "'";
        if (sLine.size() == uiStrandLength && sLine[0] != '#') ++uiStrands;
    }
    EXPECT_GE(uiStrands, uiLeastStrands);
}

// ------------------------------------------------------ configuration file

struct ConfigCase {
    const char* pcName;
    std::string sConfig;
    std::string sInput;
    int iStatus;
    std::vector<std::string> vsOut; // texts expected on standard output
    std::vector<std::string> vsErr; // texts expected on standard error
};

std::string Junk(size_t uiSize)
{
    std::mt19937 gen(1158);
    std::string s(uiSize, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

std::vector<ConfigCase> ConfigCases()
{
    const std::string sMissing15 = "Found 15 errors in your config-file. Press any key to exit program.";
    std::string sNul = Config({{"L_s[bases]", std::string("24\0\0junk", 8)}});
    sNul += std::string("\0GC_ends=y\n", 11);
    std::vector<ConfigCase> v = {
        {"empty", "", "", 5, {sMissing15}, {"No sequence-length given!"}},
        {"binary junk", Junk(1 << 16), "", 5, {sMissing15}, {}},
        // A NUL ends a number like any other trailing text; a line that
        // begins with one matches no key.
        {"NUL bytes", sNul, "", 0, {"1. sequence: ", "Program finished - "}, {}},
        {"50 MB lines",
         std::string("#").append(50 << 20, 'x') + "\n" + std::string(50 << 20, '=') + "\n" + Config(),
         "",
         0,
         {"Program finished - "},
         {}},
        // Windows line ends: each line loses its carriage return, so the blank
        // file keys stay blank and no question is asked.
        {"CR line ends",
         Config({}, "\r\n"),
         "",
         0,
         {"Create sequences without predefined sequences.", "Create sequences without neighboringsequences.",
          "Program finished - "},
         {}},
    };
    // A sign, or a number beyond 32 bits, is refused on its line; the rules
    // on the value then add no error of their own.
    for (const std::string sNumber : {"-1", "4294967296", "99999999999"}) {
        const std::string sTakes = "takes a whole number of bases" +
                                   std::string(sNumber[0] == '-' ? "" : " up to 4294967295") + ": '" + sNumber + "'";
        v.push_back({"GC_max number",
                     Config({{"GC_max[bases]", sNumber}}),
                     "",
                     5,
                     {"Found one error in your config-file."},
                     {"cfg.txt line 7: GC_max[bases] " + sTakes}});
        v.push_back({"L_c number",
                     Config({{"L_c[bases]", sNumber}}),
                     "",
                     5,
                     {"Found one error in your config-file."},
                     {"cfg.txt line 3: L_c[bases] " + sTakes}});
    }
    return v;
}

TEST(Faults, ConfigurationFileContents)
{
    for (const ConfigCase& c : ConfigCases()) {
        SCOPED_TRACE(c.pcName);
        char acDir[] = "/tmp/varno-faults-XXXXXX";
        ASSERT_NE(mkdtemp(acDir), nullptr);
        const fs::path pathWork = fs::path(acDir) / "work";
        fs::create_directory(pathWork);
        WriteFile(pathWork / "cfg.txt", c.sConfig);
        RunOptions opt;
        opt.sInput = c.sInput;
        const Outcome out = RunVarno(pathWork, {"cfg.txt"}, opt);
        ExpectCleanEnd(out);
        EXPECT_EQ(out.iStatus, c.iStatus)
            << out.sOut.substr(out.sOut.size() > 2000 ? out.sOut.size() - 2000 : 0) << out.sErr;
        for (const std::string& s : c.vsOut) EXPECT_NE(out.sOut.find(s), std::string::npos) << s;
        for (const std::string& s : c.vsErr) EXPECT_NE(out.sErr.find(s), std::string::npos) << s;
        if (c.iStatus == 0) {
            const std::vector<fs::path> vDirs = OutputDirs(pathWork);
            ASSERT_EQ(vDirs.size(), 1u);
            EXPECT_NE(ReadFile(vDirs[0] / "log.txt").find("Sequence length: 24 bases\n"), std::string::npos);
        }
        fs::remove_all(acDir);
    }
}

// Starts varno on cfg.txt in pathWork with standard input and output on
// /dev/null and the default interrupt action, without waiting for it.
pid_t StartInBackground(const fs::path& pathWork)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(pathWork.c_str()) != 0) _exit(126);
        if (!freopen("/dev/null", "r", stdin) || !freopen("/dev/null", "w", stdout)) _exit(126);
        if (!freopen("err.txt", "w", stderr)) _exit(126);
        signal(SIGINT, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        execl(VARNO_BINARY, VARNO_BINARY, "cfg.txt", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

class FaultFiles : public FaultTest {};

// The argument names something that opens but cannot be read: a directory,
// or /proc/self/mem (every read fails). The run ends at once, status 2.
TEST_F(FaultFiles, ConfigurationThatCannotBeRead)
{
    fs::create_directory(pathWork / "confdir");
    for (const char* pcArg : {"confdir", "/proc/self/mem"}) {
        const Outcome out = RunVarno(pathWork, {pcArg});
        ExpectCleanEnd(out);
        EXPECT_EQ(out.iStatus, 2);
        EXPECT_NE(out.sErr.find(std::string("Error reading <<") + pcArg + ">>. Exit programm."), std::string::npos)
            << out.sErr;
        EXPECT_TRUE(OutputDirs(pathWork).empty());
    }
}

// Runs as an unprivileged user when the tests run as root, since root reads
// files whatever their mode. Empty when that cannot be arranged.
std::string UnprivilegedPrefix(const fs::path& pathBase, bool& bPossible)
{
    bPossible = true;
    if (geteuid() != 0) return "";
    if (Shell("command -v setpriv") != 0 || Shell("setpriv --reuid=65534 --regid=65534 --clear-groups true") != 0) {
        bPossible = false;
        return "";
    }
    // The user must reach the program and the test directory.
    fs::permissions(pathBase, fs::perms::all);
    if (Shell("setpriv --reuid=65534 --regid=65534 --clear-groups test -x " + Quote(VARNO_BINARY)) != 0) {
        bPossible = false;
        return "";
    }
    return "setpriv --reuid=65534 --regid=65534 --clear-groups";
}

TEST_F(FaultFiles, FilesThatCannotBeOpened)
{
    bool bPossible = false;
    RunOptions opt;
    opt.sPrefix = UnprivilegedPrefix(pathBase, bPossible);
    if (!bPossible) GTEST_SKIP() << "running as root without a way to drop privileges: mode 000 hides no file";
    fs::permissions(pathWork, fs::perms::all);
    WriteFile(pathWork / "locked.txt", Config());
    WriteFile(pathWork / "inc.txt", "ATTGCCGA\n");
    WriteFile(pathWork / "ok.txt", Config({{"Included", "inc.txt"}, {"SetMax", "0"}}));
    WriteFile(pathWork / "nb.txt", Config({{"Neighboring", "inc.txt"}, {"L_ni[base pairs]", "4"}}));
    fs::permissions(pathWork / "locked.txt", fs::perms::none);
    fs::permissions(pathWork / "inc.txt", fs::perms::none);

    // The configuration: reported as not found, validation ends the run.
    Outcome out = RunVarno(pathWork, {"locked.txt"}, opt);
    ExpectCleanEnd(out);
    EXPECT_EQ(out.iStatus, 5);
    EXPECT_NE(out.sOut.find("locked.txt not found!"), std::string::npos) << out.sOut;
    // The included file: not found, the run goes on without it.
    out = RunVarno(pathWork, {"ok.txt"}, opt);
    ExpectCleanEnd(out);
    EXPECT_EQ(out.iStatus, 0) << out.sOut << out.sErr;
    EXPECT_NE(out.sOut.find("File <<inc.txt>> not found!"), std::string::npos);
    // The neighbouring file: not found, and end of input declines.
    out = RunVarno(pathWork, {"nb.txt"}, opt);
    ExpectCleanEnd(out);
    EXPECT_EQ(out.iStatus, 3);
    EXPECT_NE(
        out.sOut.find("File <<inc.txt>> not found!\nContinue without neighboringsequences? [y]\nExiting program."),
        std::string::npos);
}

// ------------------------------------------------------------ command line

TEST_F(FaultFiles, HelpAndVersionTouchNoFile)
{
    Outcome out = RunVarno(pathWork, {"--version"});
    EXPECT_EQ(out.iStatus, 0);
    EXPECT_EQ(out.sOut, "VARNO 1158\n");
    for (const char* pcArg : {"-h", "--help"}) {
        out = RunVarno(pathWork, {pcArg});
        EXPECT_EQ(out.iStatus, 0);
        EXPECT_EQ(out.sOut.rfind("Usage: varno [options] [configuration-file]\n", 0), 0u) << out.sOut;
        EXPECT_NE(out.sOut.find("config.txt"), std::string::npos);
        EXPECT_NE(out.sOut.find("Set1.txt"), std::string::npos);
        EXPECT_EQ(out.sErr, "");
    }
    EXPECT_TRUE(fs::is_empty(pathWork));
    // Options may follow the file name: help is help wherever it stands.
    out = RunVarno(pathWork, {"x", "--help"});
    EXPECT_EQ(out.iStatus, 0);
    EXPECT_EQ(out.sOut.rfind("Usage: varno [options] [configuration-file]\n", 0), 0u) << out.sOut;
    out = RunVarno(pathWork, {"x", "y"});
    EXPECT_EQ(out.iStatus, 2);
    EXPECT_NE(out.sErr.find("To many arguments! Exit programm."), std::string::npos);
}

// ---------------------------------------------------------- sequence files

struct SequenceCase {
    const char* pcName;
    std::map<std::string, std::string> mapConfig;
    std::map<std::string, std::string> mapFiles; // name -> contents; "/" makes a directory
    int iStatus;
    std::vector<std::string> vsOut;
    std::vector<std::string> vsErr;
    std::vector<std::string> vsLog; // texts expected in log.txt
};

std::vector<SequenceCase> SequenceCases()
{
    const std::string sMegabyte(1 << 20, 'G');
    return {
        {"included directory",
         {{"Included", "seqdir"}},
         {{"seqdir", "/"}},
         3,
         {},
         {"Error reading <<seqdir>>. Exit programm."},
         {}},
        {"neighbouring directory",
         {{"Neighboring", "seqdir"}, {"L_ni[base pairs]", "4"}},
         {{"seqdir", "/"}},
         3,
         {},
         {"Error reading <<seqdir>>. Exit programm."},
         {}},
        {"forbidden.txt directory",
         {},
         {{"forbidden.txt", "/"}},
         3,
         {},
         {"Error reading <<forbidden.txt>>. Exit programm."},
         {}},
        // Lower-case letters read as capitals; other letters give windows
        // that no criton contains.
        {"lower-case letters",
         {{"Included", "inc.txt"}},
         {{"inc.txt", "attgccga\n"}},
         0,
         {"8 forbidden critons"},
         {},
         {"Name of the file with sequences to be included: inc.txt\n"}},
        // A NUL cuts a file name: the file before it is read and named.
        {"NUL in a file name",
         {{"Included", std::string("inc.txt\0.bak", 12)}},
         {{"inc.txt", "ATTGCCGA\n"}},
         0,
         {"8 forbidden critons"},
         {},
         {"Name of the file with sequences to be included: inc.txt\nNo neighboring"}},
        // A byte that is no base or code is a configuration error.
        {"other characters",
         {{"Included", "inc.txt"}},
         {{"inc.txt", "ATTGNNCGA\nAT-GC\r\n"}},
         5,
         {"Found one error in your config-file."},
         {"inc.txt line 2, column 3: '-' is not a base (A C G T U) or an IUPAC code (N R Y S W K M B D H V)\n"},
         {}},
        {"empty forbidden.txt",
         {},
         {{"forbidden.txt", ""}},
         0,
         {"Program finished - "},
         {},
         {"Forbidden subsequences:\nNo sequences to be included.\n"}},
        {"forbidden.txt line of 1 MB",
         {},
         {{"forbidden.txt", "AAAAA\n" + sMegabyte + "\n"}},
         0,
         {"Program finished - "},
         {},
         {"Forbidden subsequences:\nAAAAA\n" + sMegabyte + "\n"}},
    };
}

TEST(Faults, SequenceFiles)
{
    for (const SequenceCase& c : SequenceCases()) {
        SCOPED_TRACE(c.pcName);
        char acDir[] = "/tmp/varno-faults-XXXXXX";
        ASSERT_NE(mkdtemp(acDir), nullptr);
        const fs::path pathWork = fs::path(acDir) / "work";
        fs::create_directory(pathWork);
        for (const auto& [sName, sText] : c.mapFiles) {
            if (sText == "/") fs::create_directory(pathWork / sName);
            else WriteFile(pathWork / sName, sText);
        }
        WriteFile(pathWork / "cfg.txt", Config(c.mapConfig));
        const Outcome out = RunVarno(pathWork, {"cfg.txt"});
        ExpectCleanEnd(out);
        EXPECT_EQ(out.iStatus, c.iStatus) << out.sErr;
        for (const std::string& s : c.vsOut) EXPECT_NE(out.sOut.find(s), std::string::npos) << s;
        for (const std::string& s : c.vsErr) EXPECT_NE(out.sErr.find(s), std::string::npos) << s;
        if (!c.vsLog.empty()) {
            const std::vector<fs::path> vDirs = OutputDirs(pathWork);
            ASSERT_EQ(vDirs.size(), 1u);
            const std::string sLog = ReadFile(vDirs[0] / "log.txt");
            for (const std::string& s : c.vsLog) EXPECT_NE(sLog.find(s), std::string::npos) << s.substr(0, 80);
        }
        fs::remove_all(acDir);
    }
}

// forbidden.txt is opened once: a pipe written once is read and the run
// goes on; a link to the run's own log, which does not exist yet when the
// file is read, is no forbidden file, and the log says so.
TEST_F(FaultFiles, ForbiddenFileIsReadOnce)
{
    WriteFile(pathWork / "cfg.txt", Config({{"SeqMax", "8"}, {"Seed", "3"}}));
    ASSERT_EQ(mkfifo((pathWork / "forbidden.txt").c_str(), 0644), 0);
    RunOptions opt;
    opt.sSetup = "( printf 'GGGG\\ncccc\\n' >" + Quote((pathWork / "forbidden.txt").string()) + " & )";
    opt.iTimeoutSeconds = 30;
    Outcome out = RunVarno(pathWork, {"--batch", "-o", "pipe", "cfg.txt"}, opt);
    ExpectCleanEnd(out);
    ASSERT_EQ(out.iStatus, 0) << out.sErr;
    const std::string sLog = ReadFile(pathWork / "pipe" / "log.txt");
    EXPECT_NE(sLog.find("\nForbidden subsequences:\nGGGG\nCCCC\nNo sequences to be included.\n"), std::string::npos)
        << sLog;
    const std::string sSet = ReadFile(pathWork / "pipe" / "Set1.txt");
    EXPECT_NE(sSet.find("\n8 sequences generated."), std::string::npos) << sSet;
    EXPECT_EQ(sSet.find("GGGG"), std::string::npos);
    EXPECT_EQ(sSet.find("CCCC"), std::string::npos);

    fs::remove(pathWork / "forbidden.txt");
    fs::create_symlink("link/log.txt", pathWork / "forbidden.txt");
    out = RunVarno(pathWork, {"--batch", "-o", "link", "cfg.txt"});
    ExpectCleanEnd(out);
    ASSERT_EQ(out.iStatus, 0) << out.sErr;
    EXPECT_NE(out.sOut.find("No file with forbidden sequences found."), std::string::npos);
    EXPECT_NE(ReadFile(pathWork / "link" / "log.txt").find("\nNo forbidden subsequences.\n"), std::string::npos);
}

// A 50 MB line in the included file: every window is cut, and the run goes
// on (the sanitizers slow the loader fiftyfold: 2 MB there).
TEST_F(FaultFiles, LongIncludedLine)
{
    const size_t uiLong = (bSanitizerBuild ? 2u : 50u) << 20;
    std::string sLongLine(uiLong, 'A');
    for (size_t k = 0; k < uiLong; k += 7) sLongLine[k] = "TGC"[k % 3];
    WriteFile(pathWork / "inc.txt", sLongLine + "\n");
    WriteFile(pathWork / "cfg.txt", Config({{"Included", "inc.txt"}}));
    // The run takes some 5 s alone and six times that on a loaded machine:
    // the timeout, there to tell a hang, leaves room for that.
    RunOptions opt;
    opt.iTimeoutSeconds = 150;
    const Outcome out = RunVarno(pathWork, {"cfg.txt"}, opt);
    ExpectCleanEnd(out);
    EXPECT_EQ(out.iStatus, 0) << out.sErr;
    EXPECT_NE(out.sOut.find(" forbidden critons\n"), std::string::npos);
    EXPECT_NE(out.sOut.find("Program finished - "), std::string::npos);
}

// ------------------------------------------------- standard input closed

// Every question meets a closed standard input or its end: each counts as
// no answer, and the run ends with the question's status.
TEST_F(FaultFiles, StandardInputClosedAtEveryQuestion)
{
    WriteFile(pathWork / "nb-missing.txt", Config({{"Neighboring", "none.txt"}}));
    WriteFile(pathWork / "nb.txt", "ATTGCCGAATTGCCGAATTGCCGA\n");
    WriteFile(pathWork / "ask-lni.txt", Config({{"Neighboring", "nb.txt"}, {"SetMax", "0"}}));
    WriteFile(pathWork / "errors.txt", "");
    // A closed standard input must not become the next file opened: the
    // answer would then be read from the configuration, taking a block of it
    // from under the reader.
    std::string sPadding;
    while (sPadding.size() < 9000) sPadding += "# padding line\n";
    WriteFile(pathWork / "ask-lni-long.txt",
              "Neighboring=nb.txt\nL_ni[base pairs]=\n" + sPadding +
                  Config({{"Neighboring", "-"}, {"L_ni[base pairs]", "-"}, {"SetMax", "0"}}) + sPadding + sPadding);
    for (const bool bClose : {true, false}) {
        SCOPED_TRACE(bClose ? "closed" : "at end of input");
        RunOptions opt;
        opt.bCloseInput = bClose;
        Outcome out = RunVarno(pathWork, {"nb-missing.txt"}, opt);
        ExpectCleanEnd(out);
        EXPECT_EQ(out.iStatus, 3);
        EXPECT_NE(out.sOut.find("Continue without neighboringsequences? [y]\nExiting program."), std::string::npos);

        // The number L_ni: no digit stores 0, which is a configuration error;
        // the rest of the configuration is still read whole.
        out = RunVarno(pathWork, {"ask-lni-long.txt"}, opt);
        ExpectCleanEnd(out);
        EXPECT_EQ(out.iStatus, 5) << out.sErr;
        EXPECT_EQ(out.sErr, "L_ni must be at least 1!\n");
        out = RunVarno(pathWork, {"ask-lni.txt"}, opt);
        ExpectCleanEnd(out);
        EXPECT_EQ(out.iStatus, 5) << out.sErr;
        EXPECT_NE(out.sOut.find(
                      "File with startsequences given, but no maximum hairpin-size given.\nPlease enter a number\n"),
                  std::string::npos);
        EXPECT_TRUE(OutputDirs(pathWork).empty());

        // The key press after configuration errors.
        out = RunVarno(pathWork, {"errors.txt"}, opt);
        ExpectCleanEnd(out);
        EXPECT_EQ(out.iStatus, 5);
    }
    // The default-file question (the no-argument start pauses 5 seconds).
    RunOptions opt;
    opt.bCloseInput = true;
    const Outcome out = RunVarno(pathWork, {}, opt);
    ExpectCleanEnd(out);
    EXPECT_EQ(out.iStatus, 2);
    EXPECT_NE(out.sErr.find("<<config.txt>> not found!\nNo config.txt given. Exit programm."), std::string::npos);
    EXPECT_FALSE(fs::exists(pathWork / "config.txt"));
}

// ------------------------------------------------------------------ output

std::string FolderName(std::time_t t)
{
    std::ostringstream oss;
    oss << std::put_time(std::localtime(&t), "%Y%m%d_%H%M%S");
    return oss.str();
}

// The names the next run may pick are taken already, by files or by
// directories: status 1, and what was there stays untouched.
TEST_F(FaultFiles, OutputDirectoryTaken)
{
    WriteFile(pathWork / "cfg.txt", Config());
    for (const bool bDirectories : {false, true}) {
        const std::time_t tNow = std::time(nullptr);
        for (std::time_t t = tNow - 1; t <= tNow + 15; ++t) {
            const fs::path path = pathWork / FolderName(t);
            if (bDirectories) {
                fs::create_directory(path);
                WriteFile(path / "log.txt", "earlier run");
            } else {
                WriteFile(path, "a file");
            }
        }
        const Outcome out = RunVarno(pathWork, {"cfg.txt"});
        ExpectCleanEnd(out);
        EXPECT_EQ(out.iStatus, 1);
        EXPECT_NE(out.sErr.find("Error creating output-directory\n"), std::string::npos) << out.sErr;
        const fs::path pathNow = pathWork / FolderName(tNow);
        EXPECT_EQ(ReadFile(bDirectories ? pathNow / "log.txt" : pathNow), bDirectories ? "earlier run" : "a file");
        for (std::time_t t = tNow - 1; t <= tNow + 15; ++t) fs::remove_all(pathWork / FolderName(t));
    }
}

TEST_F(FaultFiles, WorkingDirectoryNotWritable)
{
    WriteFile(pathWork / "cfg.txt", Config());
    RunOptions opt;
    if (geteuid() == 0) {
        // Root writes whatever the mode: a read-only bind mount instead.
        if (!CanMount()) GTEST_SKIP() << "running as root and mounting is not permitted";
        opt.bPrivateMounts = true;
        opt.sSetup = "mount --bind " + Quote(pathWork.string()) + " " + Quote(pathWork.string()) +
                     " && mount -o remount,bind,ro " + Quote(pathWork.string());
    } else {
        fs::permissions(pathWork, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const Outcome out = RunVarno(pathWork, {"cfg.txt"}, opt);
    ExpectCleanEnd(out);
    EXPECT_EQ(out.iStatus, 1);
    EXPECT_NE(out.sErr.find("Error creating output-directory\n"), std::string::npos) << out.sErr;
}

// The working directory on a tiny tmpfs: with a few pages left the set file
// fills it; with none left the log cannot be written.
TEST_F(FaultFiles, FullDevice)
{
    if (!CanMount()) GTEST_SKIP() << "mounting tmpfs is not permitted here";
    WriteFile(pathBase / "cfg.txt", Config(mapLongSet));
    const std::string sMount = "mount -t tmpfs -o size=";
    const std::string sCopy = " tmpfs " + Quote(pathWork.string()) + " && cp " +
                              Quote((pathBase / "cfg.txt").string()) + " " + Quote((pathWork / "cfg.txt").string());
    // The files exist only inside the private mount: copied out after the run.
    RunOptions opt;
    opt.bPrivateMounts = true;
    opt.iTimeoutSeconds = 60;
    opt.sAfter = "cp -r " + Quote(pathWork.string()) + " " + Quote((pathBase / "kept").string()) + ";";

    opt.sSetup = sMount + "12k" + sCopy;
    Outcome out = RunVarno(pathWork, {"cfg.txt"}, opt);
    ExpectCleanEnd(out);
    EXPECT_EQ(out.iStatus, 3);
    EXPECT_NE(out.sOut.find("Error writing output-file\nExit programm with error 3."), std::string::npos);
    std::vector<fs::path> vDirs = OutputDirs(pathBase / "kept");
    ASSERT_EQ(vDirs.size(), 1u);
    ExpectWholeRecords(ReadFile(vDirs[0] / "Set1.txt"), 60);
    EXPECT_NE(ReadFile(vDirs[0] / "log.txt").find("YOUR OWN RISK."), std::string::npos);
    fs::remove_all(pathBase / "kept");

    opt.sSetup = sMount + "4k" + sCopy;
    out = RunVarno(pathWork, {"cfg.txt"}, opt);
    ExpectCleanEnd(out);
    EXPECT_EQ(out.iStatus, 3);
    EXPECT_NE(out.sOut.find("Error writing output-file\nExit program with error 3."), std::string::npos) << out.sOut;
    vDirs = OutputDirs(pathBase / "kept");
    ASSERT_EQ(vDirs.size(), 1u);
    EXPECT_FALSE(fs::exists(vDirs[0] / "Set1.txt"));
}

// ------------------------------------------------------------------ memory

// A small address space: allocation fails while a long line is read, or the
// criton library cannot fit; the run ends with a message and status 4, not
// an abort.
TEST_F(FaultFiles, AllocationFailure)
{
    if (bSanitizerBuild) GTEST_SKIP() << "sanitizer builds cannot run under a small address space";
    if (Shell("command -v prlimit") != 0) GTEST_SKIP() << "prlimit is missing";
    WriteFile(pathWork / "cfg.txt", std::string("#").append(200 << 20, 'x') + "\n" + Config());
    RunOptions opt;
    opt.sPrefix = "prlimit --as=" + std::to_string(160 << 20);
    const Outcome out = RunVarno(pathWork, {"cfg.txt"}, opt);
    ExpectCleanEnd(out);
    EXPECT_EQ(out.iStatus, 4) << out.sErr;
    EXPECT_NE(out.sErr.find("Not enough memory to continue.\n"), std::string::npos) << out.sErr;
    EXPECT_TRUE(OutputDirs(pathWork).empty());

    // A criton library of 4^14 critons does not fit in 1 GiB: status 4 with
    // a message about memory, before anything is written.
    WriteFile(pathWork / "cfg.txt", Config({{"L_c[bases]", "14"}}));
    opt.sPrefix = "prlimit --as=" + std::to_string(1 << 30);
    const Outcome outLibrary = RunVarno(pathWork, {"cfg.txt"}, opt);
    ExpectCleanEnd(outLibrary);
    EXPECT_EQ(outLibrary.iStatus, 4) << outLibrary.sErr;
    EXPECT_NE(outLibrary.sErr.find("Not enough memory"), std::string::npos) << outLibrary.sErr;
    EXPECT_TRUE(OutputDirs(pathWork).empty());
}

// Memory or processes running out while threads run: the improvement's
// moves under address-space limits at which their threads cannot all start
// or their allocations fail, the energy of every pair of 5,000 strands in
// 64 MiB, and the moves as a user who may run only four processes. Each
// run ends by itself with its own status (a set, a check's verdict) or with
// status 4 and the message, never by a signal or an abort; a thread that
// cannot be started leaves its share to the others, with the same set.
struct ThreadFaultCase {
    const char* pcName;
    std::string sLimit;              // the prlimit option
    std::vector<std::string> vsArgs; // before the configuration
    std::vector<int> viStatus;       // the statuses that may end it (and 4 under an address-space limit)
    bool bUnprivileged;              // as a user that process limits hold for
};

TEST_F(FaultFiles, ThreadsUnderMemoryAndProcessLimits)
{
    if (Shell("command -v prlimit") != 0) GTEST_SKIP() << "prlimit is missing";
    const std::vector<std::string> vsImprove = {"--batch", "--seed", "1",  "--improve", "--improve-time",
                                                "1",       "--jobs", "15", "-o",        "r"};
    const std::vector<ThreadFaultCase> vCases = {
        {"improvement in 1 GiB", "--as=" + std::to_string(1 << 30), vsImprove, {0}, false},
        {"improvement in 512 MiB", "--as=" + std::to_string(512 << 20), vsImprove, {0}, false},
        {"improvement in 256 MiB", "--as=" + std::to_string(256 << 20), vsImprove, {0}, false},
        {"energy of 5000 strands in 64 MiB",
         "--as=" + std::to_string(64 << 20),
         {"--check", "s5000.txt", "--energy", "--jobs", "16"},
         {6},
         false},
        // Three processes of the user: timeout and varno run, so the moves
        // get two threads of the eight asked for.
        {"improvement under 4 processes",
         "--nproc=4",
         {"--batch", "--seed", "1", "--improve", "--improve-time", "60", "--jobs", "8", "-o", "r"},
         {0},
         true},
    };
    WriteFile(pathWork / "cfg.txt", Config());
    WriteFile(pathWork / "full.txt", Config({{"SeqMax", "20"}}));
    std::mt19937 gen(1158);
    std::string sStrands;
    for (int k = 0; k < 5000; ++k) {
        for (int i = 0; i < 24; ++i) sStrands.push_back("ACGT"[gen() % 4]);
        sStrands.push_back('\n');
    }
    WriteFile(pathWork / "s5000.txt", sStrands);
    // The set of the moves without a limit; they stop on SeqMax, not on
    // the clock, so any number of threads makes the same one.
    const std::vector<std::string> vsFull = {"--batch", "--seed", "1",  "--improve", "--improve-time", "60",
                                             "--jobs",  "8",      "-o", "free",      "full.txt"};
    ASSERT_EQ(RunVarno(pathWork, vsFull).iStatus, 0);
    auto SetLines = [](const fs::path& path) {
        std::string sKept;
        for (const std::string& sLine : e2e::SplitLines(ReadFile(path)))
            if (sLine.rfind("Set Number", 0) != 0 && sLine.rfind("Time needed", 0) != 0) sKept += sLine + "\n";
        return sKept;
    };
    const std::string sFreeSet = SetLines(pathWork / "free" / "Set1.txt");
    for (const ThreadFaultCase& c : vCases) {
        SCOPED_TRACE(c.pcName);
        const bool bSpace = c.sLimit.rfind("--as", 0) == 0;
        if (bSpace && bSanitizerBuild) {
            std::cout << "skipped in a sanitizer build, which reserves more address space than the limit: " << c.pcName
                      << std::endl;
            continue;
        }
        RunOptions opt;
        if (c.bUnprivileged) {
            bool bPossible = false;
            opt.sPrefix = UnprivilegedPrefix(pathBase, bPossible);
            if (!bPossible) {
                std::cout << "skipped, no way to run as another user: " << c.pcName << std::endl;
                continue;
            }
            fs::permissions(pathWork, fs::perms::all);
        }
        // LeakSanitizer starts a thread of its own at exit, which a process
        // limit shared with other runs of the user may refuse.
        if (bSanitizerBuild && c.sLimit.rfind("--nproc", 0) == 0) {
            const char* pcAsan = std::getenv("ASAN_OPTIONS");
            opt.sPrefix += " env ASAN_OPTIONS=" +
                           std::string(pcAsan != nullptr && *pcAsan != '\0' ? pcAsan + std::string(":") : "") +
                           "detect_leaks=0";
        }
        opt.sPrefix += " prlimit " + c.sLimit;
        std::vector<std::string> vsArgs = c.vsArgs;
        vsArgs.push_back(c.bUnprivileged ? "full.txt" : "cfg.txt");
        for (int iTrial = 0; iTrial < 3; ++iTrial) {
            fs::remove_all(pathWork / "r");
            const Outcome out = RunVarno(pathWork, vsArgs, opt);
            // The process limit counts every process of the user: when other
            // runs as that user hold it, the wrapper itself cannot start and
            // the program never ran.
            if (out.iStatus == 125 && out.sErr.find("timeout: fork system call failed") != std::string::npos) {
                std::cout << "trial skipped, the wrapper could not start under the limit: " << c.pcName << std::endl;
                continue;
            }
            ExpectCleanEnd(out);
            EXPECT_EQ(out.sErr.find("terminate called"), std::string::npos) << out.sErr;
            if (bSpace && out.iStatus == 4) {
                EXPECT_NE(out.sErr.find("Not enough memory to continue.\nThe address space of this process is "
                                        "limited to "),
                          std::string::npos)
                    << out.sErr;
                continue;
            }
            EXPECT_NE(std::find(c.viStatus.begin(), c.viStatus.end(), out.iStatus), c.viStatus.end())
                << "status " << out.iStatus << "\n"
                << out.sErr;
            if (c.bUnprivileged) {
                EXPECT_EQ(SetLines(pathWork / "r" / "Set1.txt"), sFreeSet) << out.sErr;
            }
        }
    }
}

// A record whose write, flush or close fails is cut back out of the file:
// what stays is the records before it, whole.
TEST_F(FaultFiles, FailedAppendLeavesWholeRecords)
{
    const std::string sPath = (pathWork / "Set1.txt").string();
    ASSERT_TRUE(WriteFileChecked(sPath, "a", "first record\n"));
    for (int iStep = 2; iStep <= 4; ++iStep) {
        SCOPED_TRACE(iStep);
        iFileFaultCountdown = iStep;
        EXPECT_FALSE(WriteFileChecked(sPath, "a", std::string(20000, 'A') + "\n"));
        EXPECT_EQ(ReadFile(sPath), "first record\n");
    }
    iFileFaultCountdown = 0;
}

// --------------------------------------------------------------- interrupt

// Ctrl-C, a plain kill and a closed terminal in the middle of a long set:
// the set file holds whole records only, up to the last one written, and
// ends with the mark line; the log names the signal and the set, standard
// error the directory; the status is 128 + the signal number.
TEST_F(FaultFiles, InterruptDuringASet)
{
    WriteFile(pathWork / "cfg.txt", Config(mapLongSet));
    for (const int iSignal : {SIGINT, SIGTERM, SIGHUP}) {
        const std::string sName = SignalName(iSignal);
        SCOPED_TRACE(sName);
        const pid_t pid = StartInBackground(pathWork);
        ASSERT_GE(pid, 0);
        // Wait until a few strands are written, then interrupt.
        fs::path pathSet;
        for (int k = 0; k < 400 && pathSet.empty(); ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            for (const fs::path& path : OutputDirs(pathWork))
                if (fs::exists(path / "Set1.txt") && fs::file_size(path / "Set1.txt") > 1000)
                    pathSet = path / "Set1.txt";
        }
        kill(pid, iSignal);
        int iWait = 0;
        ASSERT_EQ(waitpid(pid, &iWait, 0), pid);
        ASSERT_FALSE(pathSet.empty()) << "no strand was written in 10 seconds";
        ASSERT_TRUE(WIFEXITED(iWait)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(iWait), 128 + iSignal);
        const std::string sSet = ReadFile(pathSet);
        ExpectWholeRecords(sSet, 60);
        // Each strand has its deltaG line; the mark counts the strands.
        const size_t uiStrands = size_t(std::count(sSet.begin(), sSet.end(), '\n') - 3) / 2;
        const std::string sDir = pathSet.parent_path().filename().string() + "/";
        EXPECT_TRUE(StartsEnds(sSet, "",
                               "\nInterrupted by " + sName + ": set not finished, " + std::to_string(uiStrands) +
                                   " strands above.\n"))
            << sSet.substr(sSet.size() - 200);
        EXPECT_TRUE(StartsEnds(ReadFile(pathSet.parent_path() / "log.txt"), "",
                               "\nInterrupted by " + sName + " in set 1 after " + std::to_string(uiStrands) +
                                   " strands; the set is not finished; sets finished: 0"));
        EXPECT_EQ(ReadFile(pathWork / "err.txt"),
                  "Interrupted by " + sName + ": " + sDir + " holds 0 finished sets and Set1.txt, cut after " +
                      std::to_string(uiStrands) + " strands and marked as interrupted.\n");
        // The cut set still passes the check, which warns that it was cut.
        const std::string sCut = (pathSet.parent_path().filename() / "Set1.txt").string();
        const e2e::RunResult check = e2e::RunVarno(pathWork.string(), {"--check", sCut, "cfg.txt"});
        EXPECT_EQ(check.iStatus, 0) << check.sOut << check.sErr;
        EXPECT_NE(check.sOut.find(std::to_string(uiStrands) + " strands checked: " + std::to_string(uiStrands) +
                                  " pass, 0 fail"),
                  std::string::npos)
            << check.sOut;
        EXPECT_NE(check.sErr.find("warning: " + sCut + " line "), std::string::npos) << check.sErr;
        EXPECT_NE(check.sErr.find("the run was interrupted"), std::string::npos) << check.sErr;
        for (const fs::path& path : OutputDirs(pathWork)) fs::remove_all(path);
    }
}

// A signal before anything is written (here during a long --check) ends the
// run at once, from the handler itself, with its one line and 128 + its
// number.
TEST_F(FaultFiles, InterruptBeforeAnyResult)
{
    WriteFile(pathWork / "cfg.txt", Config());
    std::mt19937 gen(1158);
    std::string sStrands;
    for (int k = 0; k < 3000; ++k) {
        for (int i = 0; i < 24; ++i) sStrands.push_back("ACGT"[gen() % 4]);
        sStrands.push_back('\n');
    }
    WriteFile(pathWork / "s.txt", sStrands);
    for (const int iSignal : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(SignalName(iSignal));
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(pathWork.c_str()) != 0) _exit(126);
            if (!freopen("/dev/null", "r", stdin) || !freopen("/dev/null", "w", stdout)) _exit(126);
            if (!freopen("err.txt", "w", stderr)) _exit(126);
            for (int iEach : {SIGHUP, SIGINT, SIGTERM}) signal(iEach, SIG_DFL);
            execl(VARNO_BINARY, VARNO_BINARY, "--check", "s.txt", "--energy", "--jobs", "1", "cfg.txt",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GE(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(pid, iSignal);
        int iWait = 0;
        ASSERT_EQ(waitpid(pid, &iWait, 0), pid);
        ASSERT_TRUE(WIFEXITED(iWait)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(iWait), 128 + iSignal);
        EXPECT_EQ(ReadFile(pathWork / "err.txt"),
                  std::string("Interrupted by ") + SignalName(iSignal) + ": no result was written.\n");
    }
}

// ------------------------------------- batch schedulers and odd clocks

// A run started by fork and exec, for the tests that need the child itself
// (a signal to send, a limit the shell would not pass on).
void ExpectCleanEnd(const e2e::RunResult& res)
{
    EXPECT_FALSE(res.bTimedOut) << "the run hung and was stopped by the timeout";
    EXPECT_LT(res.iStatus, 128) << "the run ended by a signal";
    EXPECT_EQ(res.sErr.find("Sanitizer"), std::string::npos) << res.sErr;
    EXPECT_EQ(res.sErr.find("runtime error"), std::string::npos) << res.sErr;
}

// A file-size limit as a batch scheduler sets it, with SIGXFSZ left fatal:
// the write past the limit fails instead of killing the run, the record is
// cut back, and the run ends with the write-failure message.
TEST_F(FaultFiles, FileSizeLimitOfABatchScheduler)
{
    WriteFile(pathWork / "cfg.txt", Config(mapLongSet));
    e2e::RunOptions opt;
    opt.llFileSizeLimit = 20000;
    opt.bIgnoreFileSizeSignal = false;
    opt.iTimeoutSeconds = 60;
    const e2e::RunResult res = e2e::RunVarno(pathWork.string(), {"cfg.txt"}, opt);
    ExpectCleanEnd(res);
    EXPECT_EQ(res.iStatus, 3) << res.sErr;
    EXPECT_NE(res.sOut.find("Error writing output-file\nExit programm with error 3."), std::string::npos);
    const std::vector<fs::path> vDirs = OutputDirs(pathWork);
    ASSERT_EQ(vDirs.size(), 1u);
    const std::string sSet = ReadFile(vDirs[0] / "Set1.txt");
    EXPECT_LE(sSet.size(), 20000u);
    ExpectWholeRecords(sSet, 60, 50);
}

// True when a shell can move itself into the cgroup sDir.
bool CanJoinCgroup(const std::string& sDir)
{
    return Shell("sh -c " + Quote("echo $$ > " + Quote(sDir + "/cgroup.procs"))) == 0;
}

// A memory cgroup of uiBytes for one run, v2 (a child of the root, when
// the root hands out the memory controller) or v1 (a child of this
// process's memory cgroup). Empty, with the reason, when neither can be made.
std::string MakeMemoryCgroup(uint64_t uiBytes, std::string& sWhyNot)
{
    const std::string sName = "varno-test-" + std::to_string(getpid());
    if (ReadFile("/sys/fs/cgroup/cgroup.subtree_control").find("memory") != std::string::npos) {
        const std::string sDir = "/sys/fs/cgroup/" + sName;
        if (mkdir(sDir.c_str(), 0755) == 0) {
            std::ofstream(sDir + "/memory.max") << uiBytes;
            if (ReadFile(sDir + "/memory.max") == std::to_string(uiBytes) + "\n" && CanJoinCgroup(sDir)) return sDir;
            rmdir(sDir.c_str());
        }
    }
    std::istringstream issCgroups(ReadFile("/proc/self/cgroup"));
    std::string sLine;
    while (std::getline(issCgroups, sLine)) {
        const size_t uiColon = sLine.find(":memory:");
        if (uiColon == std::string::npos) continue;
        std::string sPath = sLine.substr(uiColon + 8);
        if (sPath == "/") sPath.clear();
        const std::string sDir = "/sys/fs/cgroup/memory" + sPath + "/" + sName;
        if (mkdir(sDir.c_str(), 0755) != 0) break;
        std::ofstream(sDir + "/memory.limit_in_bytes") << uiBytes;
        if (ReadFile(sDir + "/memory.limit_in_bytes") == std::to_string(uiBytes) + "\n" && CanJoinCgroup(sDir))
            return sDir;
        rmdir(sDir.c_str());
    }
    sWhyNot = "no memory cgroup can be made here (neither v2 with the memory controller nor v1)";
    return "";
}

// In a memory cgroup of 1 GiB (a container, a batch job) the library of
// L_c 14 does not fit: status 4 with a message before anything is written,
// not a kill by the kernel. A run that fits goes through, L_c 13 too: its
// masters are bit sets and only its basis vector holds a code per criton.
TEST_F(FaultFiles, MemoryCgroupLimit)
{
    std::string sWhyNot;
    const std::string sCgroup = MakeMemoryCgroup(uint64_t(1) << 30, sWhyNot);
    if (sCgroup.empty()) GTEST_SKIP() << sWhyNot;
    RunOptions opt;
    opt.sSetup = "echo $$ > " + Quote(sCgroup + "/cgroup.procs");
    opt.iTimeoutSeconds = 120;
    WriteFile(pathWork / "big.txt", Config({{"L_c[bases]", "14"}}));
    WriteFile(pathWork / "small.txt", Config());
    // Run in a directory of its own: the runs may start within one second.
    fs::create_directories(pathWork / "thirteen");
    WriteFile(pathWork / "thirteen" / "thirteen.txt", Config({{"L_s[bases]", "26"},
                                                              {"L_c[bases]", "13"},
                                                              {"L_hp[base pairs]", ""},
                                                              {"L_sc[bases]", ""},
                                                              {"GC_min[bases]", ""},
                                                              {"GC_max[bases]", ""},
                                                              {"L_sl[bases]", ""},
                                                              {"SeqMax", "2"}}));
    const Outcome outBig = RunVarno(pathWork, {"big.txt"}, opt);
    const Outcome outSmall = RunVarno(pathWork, {"small.txt"}, opt);
    // A sanitizer build takes minutes over 4^13 critons and more memory.
    const Outcome outThirteen = bSanitizerBuild ? Outcome() : RunVarno(pathWork / "thirteen", {"thirteen.txt"}, opt);
    rmdir(sCgroup.c_str());
    ExpectCleanEnd(outBig);
    EXPECT_EQ(outBig.iStatus, 4) << outBig.sErr;
    EXPECT_NE(outBig.sErr.find("Not enough memory for the criton library: about 1069 MiB needed for L_c 14, "),
              std::string::npos)
        << outBig.sErr;
    ExpectCleanEnd(outSmall);
    EXPECT_EQ(outSmall.iStatus, 0) << outSmall.sErr;
    EXPECT_EQ(OutputDirs(pathWork).size(), 1u);
    if (bSanitizerBuild) return;
    ExpectCleanEnd(outThirteen);
    EXPECT_EQ(outThirteen.iStatus, 0) << outThirteen.sErr;
    EXPECT_NE(outThirteen.sOut.find("2 sequences generated."), std::string::npos) << outThirteen.sOut;
    EXPECT_EQ(OutputDirs(pathWork / "thirteen").size(), 1u);
}

// Strands of 300 bases with no 4-base stretch twice, and a large budget.
const std::map<std::string, std::string> mapUnreachable = {
    {"L_s[bases]", "300"}, {"L_c[bases]", "4"},   {"L_hp[base pairs]", ""}, {"L_sc[bases]", ""},
    {"GC_min[bases]", ""}, {"GC_max[bases]", ""}, {"L_sl[bases]", "4"},     {"TerminationFactor", "100000"}};

// A strand length that sliding proves unreachable is a configuration
// error, reported before anything is made.
TEST_F(FaultFiles, StrandLengthThatSlidingRulesOut)
{
    WriteFile(pathWork / "proven.txt", Config(mapUnreachable));
    const Outcome out = RunVarno(pathWork, {"proven.txt"});
    ExpectCleanEnd(out);
    EXPECT_EQ(out.iStatus, 5);
    EXPECT_NE(out.sErr.find("No strand can be made: a strand of 300 bases holds 297 windows of L_sl[bases] 4, "
                            "but only 256 different ones exist."),
              std::string::npos)
        << out.sErr;
    EXPECT_TRUE(OutputDirs(pathWork).empty());
}

// A strand that no check rules out but none can reach: the dead ends pile
// up until their bound (half the memory left) ends the run with status 4
// and a message, and the set file holds whole records.
TEST_F(FaultFiles, DeadEndsOfAStrandNoCheckRulesOut)
{
    if (bSanitizerBuild) GTEST_SKIP() << "sanitizer builds cannot run under a small address space";
    if (Shell("command -v prlimit") != 0) GTEST_SKIP() << "prlimit is missing";
    // 259 bases can hold every 4-base window once, but not without the
    // self-complementary ones that L_sc 4 forbids: no check sees that.
    std::map<std::string, std::string> mapHidden = mapUnreachable;
    mapHidden["L_s[bases]"] = "259";
    mapHidden["L_sc[bases]"] = "4";
    WriteFile(pathWork / "hidden.txt", Config(mapHidden));
    RunOptions opt;
    opt.sPrefix = "prlimit --as=" + std::to_string(48 << 20);
    opt.iTimeoutSeconds = 120;
    const Outcome out = RunVarno(pathWork, {"hidden.txt"}, opt);
    ExpectCleanEnd(out);
    EXPECT_EQ(out.iStatus, 4) << out.sErr;
    EXPECT_NE(out.sErr.find("Not enough memory for the dead ends of the search: about "), std::string::npos)
        << out.sErr;
    const std::vector<fs::path> vDirs = OutputDirs(pathWork);
    ASSERT_EQ(vDirs.size(), 1u);
    ExpectWholeRecords(ReadFile(vDirs[0] / "Set1.txt"), 259, 0);
}

// GC ends with one criton per strand: the strand's both ends are the
// criton's, and both are G or C.
TEST_F(FaultFiles, GCEndsWithOneCritonPerStrand)
{
    WriteFile(pathWork / "cfg.txt", Config({{"L_s[bases]", "5"},
                                            {"GC_min[bases]", ""},
                                            {"GC_max[bases]", ""},
                                            {"L_hp[base pairs]", ""},
                                            {"L_sl[bases]", ""},
                                            {"GC_ends", "y"},
                                            {"SeqMax", "50"}}));
    const Outcome out = RunVarno(pathWork, {"cfg.txt"});
    ExpectCleanEnd(out);
    ASSERT_EQ(out.iStatus, 0) << out.sErr;
    const std::vector<fs::path> vDirs = OutputDirs(pathWork);
    ASSERT_EQ(vDirs.size(), 1u);
    const std::string sSet = ReadFile(vDirs[0] / "Set1.txt");
    ExpectWholeRecords(sSet, 5, 20);
    std::istringstream iss(sSet);
    std::string sLine;
    while (std::getline(iss, sLine)) {
        if (sLine.size() != 5 || !AllOf(sLine, "ATGC")) continue;
        EXPECT_TRUE(AllOf(sLine.substr(0, 1), "GC") && AllOf(sLine.substr(4), "GC")) << sLine;
    }
}

// The write calls of a run traced by strace into the file sTrace, or an
// empty prefix when strace is missing or may not trace here.
std::string StracePrefix(const fs::path& pathTrace, const char* pcCalls)
{
    if (Shell("strace -o /dev/null true") != 0) return "";
    // The leak checker of a sanitizer build cannot work under ptrace.
    return std::string(bSanitizerBuild ? "env ASAN_OPTIONS=detect_leaks=0 " : "") +
           "strace -f -y -s 8 -e trace=" + pcCalls + " -o " + Quote(pathTrace.string());
}

// Records longer than a stream buffer (5000 bases): each goes out in one
// write call, so a SIGKILL at any moment leaves whole records only, but for
// the one the kernel may stop between two pages.
TEST_F(FaultFiles, LongRecordsUnderSigkill)
{
    std::map<std::string, std::string> mapLong = {
        {"L_s[bases]", "5000"}, {"L_c[bases]", "8"},   {"L_hp[base pairs]", ""}, {"L_sc[bases]", ""},
        {"GC_min[bases]", ""},  {"GC_max[bases]", ""}, {"L_sl[bases]", ""},      {"SeqMax", "100000"}};
    WriteFile(pathWork / "cfg.txt", Config(mapLong));
    for (int iPoint = 0; iPoint < 12; ++iPoint) {
        SCOPED_TRACE("kill point " + std::to_string(iPoint));
        const pid_t pid = StartInBackground(pathWork);
        ASSERT_GE(pid, 0);
        // From the first record on, kill after a growing pause.
        fs::path pathSet;
        for (int k = 0; k < 2000 && pathSet.empty(); ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // The file is created before its first record is written.
            std::error_code ec;
            for (const fs::path& path : OutputDirs(pathWork))
                if (fs::file_size(path / "Set1.txt", ec) > 0 && !ec) pathSet = path / "Set1.txt";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(17 * iPoint));
        kill(pid, SIGKILL);
        int iWait = 0;
        ASSERT_EQ(waitpid(pid, &iWait, 0), pid);
        ASSERT_FALSE(pathSet.empty()) << "no set file with a record in 10 seconds";
        ExpectWholeRecords(ReadFile(pathSet), 5000, 0, true);
        for (const fs::path& path : OutputDirs(pathWork)) fs::remove_all(path);
    }
    // Traced: one write call per record, header, three strands, count and
    // timing.
    const std::string sPrefix = StracePrefix(pathBase / "trace.txt", "write");
    if (sPrefix.empty()) GTEST_SKIP() << "strace is missing or may not trace here";
    mapLong["SeqMax"] = "3";
    WriteFile(pathWork / "cfg.txt", Config(mapLong));
    RunOptions opt;
    opt.sPrefix = sPrefix;
    opt.iTimeoutSeconds = 120;
    const Outcome out = RunVarno(pathWork, {"cfg.txt"}, opt);
    ExpectCleanEnd(out);
    ASSERT_EQ(out.iStatus, 0) << out.sErr;
    std::istringstream iss(ReadFile(pathBase / "trace.txt"));
    std::string sLine;
    std::vector<std::string> vsLengths;
    while (std::getline(iss, sLine)) {
        if (sLine.find("write(") == std::string::npos || sLine.find("/Set1.txt>") == std::string::npos) continue;
        vsLengths.push_back(sLine.substr(sLine.rfind(" = ") + 3));
    }
    ASSERT_EQ(vsLengths.size(), 6u);
    vsLengths.pop_back(); // the timing record, as long as its number of seconds
    EXPECT_EQ(vsLengths, (std::vector<std::string>{"41", "5001", "5001", "5001", "24"}));
}

// "Program finished" and status 0 come after the results are on disk: each
// set file is synced when its set ends, the log after it is written, and
// the run's directory before the final report.
TEST_F(FaultFiles, ResultsSyncedBeforeTheFinalReport)
{
    const std::string sPrefix = StracePrefix(pathBase / "trace.txt", "fsync,write");
    if (sPrefix.empty()) GTEST_SKIP() << "strace is missing or may not trace here";
    WriteFile(pathWork / "cfg.txt", Config({{"SetMax", "2"}}));
    RunOptions opt;
    opt.sPrefix = sPrefix;
    opt.iTimeoutSeconds = 120;
    const Outcome out = RunVarno(pathWork, {"cfg.txt"}, opt);
    ExpectCleanEnd(out);
    ASSERT_EQ(out.iStatus, 0) << out.sErr;
    const std::vector<fs::path> vDirs = OutputDirs(pathWork);
    ASSERT_EQ(vDirs.size(), 1u);
    const std::string sDir = vDirs[0].filename().string();
    // The order of the calls that matter, in the trace.
    std::istringstream iss(ReadFile(pathBase / "trace.txt"));
    std::string sLine;
    std::vector<std::string> vsOrder;
    while (std::getline(iss, sLine)) {
        const bool bSync = sLine.find("fsync(") != std::string::npos;
        if (bSync && sLine.find(sDir + ">") != std::string::npos) vsOrder.push_back("sync directory");
        if (bSync && sLine.find(pathWork.string() + ">") != std::string::npos)
            vsOrder.push_back("sync working directory");
        for (const char* pcFile : {"log.txt", "Set1.txt", "Set2.txt"}) {
            if (sLine.find(sDir + "/" + pcFile + ">") == std::string::npos) continue;
            if (bSync) vsOrder.push_back(std::string("sync ") + pcFile);
            else if (sLine.find("\"Time nee\"") != std::string::npos ||
                     sLine.find("\"\\nTime ne\"") != std::string::npos)
                vsOrder.push_back(std::string("timing ") + pcFile);
        }
        if (!bSync && sLine.find("\"Program \"") != std::string::npos) vsOrder.push_back("finished");
    }
    EXPECT_EQ(vsOrder,
              (std::vector<std::string>{"sync log.txt", "timing Set1.txt", "sync Set1.txt", "timing Set2.txt",
                                        "sync Set2.txt", "sync directory", "sync working directory", "finished"}));
}

// The preloadable fake clock, or empty when it is not installed.
std::string FakeClockLibrary()
{
    for (const char* pcPath :
         {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1", "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
          "/usr/lib/faketime/libfaketime.so.1", "/usr/local/lib/faketime/libfaketime.so.1"})
        if (fs::exists(pcPath)) return pcPath;
    return "";
}

// A clock beyond what the calendar functions can show: localtime gives
// nothing, or a year that overflows an int. The run ends with status 7 and
// a message before any directory is made, with no crash and no overflow.
TEST_F(FaultFiles, ClockBeyondTheCalendar)
{
    const std::string sLibrary = FakeClockLibrary();
    if (sLibrary.empty()) GTEST_SKIP() << "libfaketime is not installed (Debian package faketime)";
    WriteFile(pathWork / "cfg.txt", Config());
    // A year before the last one that localtime can give, 2147485547.
    const long long llYearOverflow = 67768036191676799LL - 400LL * 86400 - std::time(nullptr);
    // And a clock before year 0 (about year -250), which would name a
    // directory with a minus sign.
    for (const std::string& sOffset :
         {std::string("+2200000000y"), "+" + std::to_string(llYearOverflow), std::string("-70000000000")}) {
        SCOPED_TRACE(sOffset);
        RunOptions opt;
        opt.sPrefix = "env LD_PRELOAD=" + Quote(sLibrary) + " FAKETIME=" + Quote(sOffset);
        // The sanitizer runtime must come first; here it is loaded after
        // the fake clock, which it does not mind.
        if (bSanitizerBuild) opt.sPrefix += " ASAN_OPTIONS=verify_asan_link_order=0";
        const Outcome out = RunVarno(pathWork, {"cfg.txt"}, opt);
        ExpectCleanEnd(out);
        EXPECT_EQ(out.iStatus, 7) << out.sErr;
        EXPECT_NE(out.sErr.find("cannot be shown as a local date and time"), std::string::npos) << out.sErr;
        for (const auto& entry : fs::directory_iterator(pathWork))
            EXPECT_EQ(entry.path().filename(), "cfg.txt") << "no directory may be made";
    }
}

} // namespace
