// Output: the date-and-time directory, the run log line by line, and the
// syncs of every file of a run.
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "modDriver.h"
#include "test_support.h"

// True when sText has the shape: '#' a digit, '~' a digit or a blank,
// '^' an upper-case letter, '`' a lower-case letter, anything else itself.
static bool HasShape(const std::string& sText, const std::string& sShape)
{
    // With equal lengths, sShape[k] below stays within the shape for each k, and a text with
    // something left over at its end fails here instead of passing on its beginning.
    if (sText.size() != sShape.size()) return false;
    for (size_t k = 0; k < sText.size(); ++k) {
        const char c = sText[k];
        // The ranges are compared directly, so the answer does not depend on the locale and a char
        // with a negative value is simply no digit.
        const bool bDigit = c >= '0' && c <= '9';
        switch (sShape[k]) {
        case '#':
            if (!bDigit) return false;
            break;
        // The blank is for numbers padded to two places: "~#" takes " 5" as well as "15", but not
        // "5" alone.
        case '~':
            if (!bDigit && c != ' ') return false;
            break;
        case '^':
            if (c < 'A' || c > 'Z') return false;
            break;
        case '`':
            if (c < 'a' || c > 'z') return false;
            break;
        default:
            if (c != sShape[k]) return false;
        }
    }
    return true;
}

namespace {

using namespace varno_unit;

using UnitOutput = VarnoDirTest;

// Directory name of a calendar time, formatted independently of NameFolder.
std::string FolderOf(std::time_t t)
{
    // The name takes 15 characters and its terminator, "########_######" in the terms of HasShape,
    // so 32 leaves room.
    char acName[32];
    // localtime hands back a buffer that later calls reuse; it is read here at once and not kept.
    std::strftime(acName, sizeof acName, "%Y%m%d_%H%M%S", std::localtime(&t));
    return acName;
}

// Tells whether sPath is a directory and, if pMode is given, stores its permissions. On false
// *pMode is left as it was, so a caller must test the result before it reads the mode.
bool IsDirectory(const std::string& sPath, mode_t* pMode = nullptr)
{
    struct stat st {};
    if (stat(sPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // The mask drops the file type but keeps the set-id and sticky bits next to the nine rwx bits,
    // so a comparison with 0755 also notices one of those.
    if (pMode != nullptr) *pMode = st.st_mode & 07777;
    return true;
}

// The clock may tick between the call and the check, so the name is not compared with one time. It
// must be the name of some second from tBefore to tAfter, both included.
TEST_F(UnitOutput, NameFolderIsTheLocalDateAndTime)
{
    const std::time_t tBefore = std::time(nullptr);
    const std::string sName = NameFolder();
    const std::time_t tAfter = std::time(nullptr);
    EXPECT_TRUE(HasShape(sName, "########_######")) << sName;
    bool bMatches = false;
    for (std::time_t t = tBefore; t <= tAfter; ++t) bMatches = bMatches || sName == FolderOf(t);
    EXPECT_TRUE(bMatches) << sName << " vs " << FolderOf(tBefore);
}

TEST_F(UnitOutput, CreateOutputDirectoryMakesAnRwxrXrXDirectory)
{
    // Under umask 022 a directory asked for with 0777 would come out as 0755 too. The pass with
    // umask 0 tells the two apart, because nothing is masked there.
    for (const mode_t uiMask : {mode_t(022), mode_t(0)}) {
        ResetOutput();
        // The umask belongs to the whole process. It is put back right after the call and before
        // any check, since a failing ASSERT leaves the function and would otherwise carry the
        // changed mask into later tests.
        const mode_t uiOldMask = umask(uiMask);
        const Outcome outcome = RunCaptured([] { CreateOutputDirectory(); });
        umask(uiOldMask);
        EXPECT_FALSE(outcome.bExited);
        // Name ends in a slash, unlike the result of NameFolder; the tests below set it the same
        // way, as "out/".
        EXPECT_TRUE(HasShape(Name, "########_######/")) << Name;
        mode_t uiMode = 0;
        ASSERT_TRUE(IsDirectory(Name, &uiMode));
        EXPECT_EQ(uiMode, 0755u) << "umask " << uiMask;
        // Both passes can fall into the same second and so ask for the same name. Without the
        // removal the second pass could meet the first one's directory and end the run.
        std::filesystem::remove_all(Name);
    }
}

TEST_F(UnitOutput, ExistingOutputDirectoryEndsTheRun)
{
    // Every name the call can produce in the next seconds exists already.
    const std::time_t tNow = std::time(nullptr);
    // Takes the names of tNow to tNow + 3, so the call still collides if the clock moves on by up
    // to three seconds before it picks its name.
    for (std::time_t t = tNow; t < tNow + 4; ++t) ASSERT_EQ(mkdir(FolderOf(t).c_str(), 0755), 0);
    const Outcome outcome = RunCaptured([] { CreateOutputDirectory(); });
    EXPECT_TRUE(outcome.bExited);
    EXPECT_EQ(outcome.iStatus, 1);
    // rfind with position 0 can match at the very start only, which makes this a prefix test. The
    // directory name that follows is left open, as it depends on the second in which the call ran.
    EXPECT_EQ(outcome.sErr.rfind("Error creating output-directory\nOutput directory '", 0), 0u) << outcome.sErr;
    EXPECT_NE(outcome.sErr.find("': File exists\n"), std::string::npos) << outcome.sErr;
    EXPECT_EQ(outcome.sOut, "");
}

// The set files' own failure message, which their syncs share.
const char* const pcSetFileError = "Error writing output-file\nExit programm with error 3.";

// ------------------------------------------------------------------ log

// Reads the default file with changes, validates it and writes the log.
std::string LogFor(const std::vector<std::string>& vsChanges, const std::string& sInput = "y")
{
    // Starts from clean modules and an empty out directory, so that LogFor can be called again and
    // again in one test without settings or a log of the case before. Other files in the working
    // directory, such as forbidden.txt or inc.txt, stay and are seen by the reading.
    ResetAllModules();
    std::filesystem::remove_all("out");
    mkdir("out", 0755);
    Outcome outcome = RunCaptured(
        [&] {
            // The changes are applied to the default lines and then validated, because the log
            // reports the settings in effect: an emptied GC_max, for example, is logged as 24, the
            // sequence length. sInput supplies the answers to questions asked on the way.
            ReadConfigLines(ConfigWith(vsChanges));
            CheckValidConfigFile();
        },
        sInput);
    // Seeded as a run is: from the clock, then from the Seed key if given.
    SeedGenerator();
    // This has to follow SeedGenerator, so that a given seed replaces the one from the clock. The
    // tests compare the logged seed with uiSeedUsed, which is why seeding comes before WriteLog.
    if (bSeedGiven) SeedRandom(uiSeed);
    EXPECT_FALSE(outcome.bExited) << outcome.sErr;
    // Set by hand instead of through CreateOutputDirectory, which gives the log a fixed path to
    // read back.
    Name = "out/";
    outcome = RunCaptured([] { WriteLog(); });
    EXPECT_FALSE(outcome.bExited);
    EXPECT_EQ(outcome.sOut, "");
    return ReadTextFile("out/log.txt");
}

// The notice that the banner shows after its box.
std::vector<std::string> BannerNotice()
{
    const Outcome outcome = RunCaptured([] { Intro(); });
    const std::vector<std::string> vsLines = SplitLines(outcome.sOut);
    // Starts at 1 to pass over the top edge of the box. The search then stops at the next line
    // that holds nothing but asterisks, the bottom edge.
    size_t uiBoxEnd = 1;
    while (uiBoxEnd < vsLines.size() && vsLines[uiBoxEnd].find_first_not_of('*') != std::string::npos) ++uiBoxEnd;
    if (uiBoxEnd + 12 > vsLines.size()) return {};
    return std::vector<std::string>(vsLines.begin() + long(uiBoxEnd) + 2, vsLines.begin() + long(uiBoxEnd) + 12);
}

TEST_F(UnitOutput, LogOfTheDefaultConfiguration)
{
    const std::string sLog = LogFor({});
    const std::vector<std::string> vsLines = SplitLines(sLog);
    // The 33 lines are 4 of heading, 1 of version, 17 of settings, 1 blank and 10 of notice. This
    // is an ASSERT because the iterators and indices below rely on that size.
    ASSERT_EQ(vsLines.size(), 33u) << sLog;
    const std::vector<std::string> vsHead(vsLines.begin(), vsLines.begin() + 4);
    EXPECT_EQ(vsHead, (std::vector<std::string>{"#############################", "# Used configurations",
                                                "#############################", ""}));
    // The prefix is 20 characters long. It is tested first because substr(20) would throw on a
    // shorter line, and && keeps it from being reached.
    EXPECT_TRUE(vsLines[4].rfind("VARNO-Version: 1158 ", 0) == 0 &&
                HasShape(vsLines[4].substr(20), "^`` ~# #### ##:##:##"))
        << vsLines[4];
    const std::vector<std::string> vsSettings(vsLines.begin() + 5, vsLines.begin() + 22);
    EXPECT_EQ(vsSettings, (std::vector<std::string>{
                              "Sequence length: 24 bases",
                              "Length of basic sequences (criton length): 5 bases",
                              "Length of forbidden self-complementary subsequences: 4 bases",
                              "GC content from: 11 till 13 bases",
                              "Forbidden sliding length: 5 bases",
                              "No demand on GC ends",
                              "Forbidden stem length of hairpin structures: 3 base pairs",
                              "Maximum number of sequences to be generated per set: 1250",
                              "Maximum number of sets to be generated: 2",
                              "No forbidden subsequences.",
                              "No sequences to be included.",
                              "No neighboring sequences considered.",
                              "No calculation of deltaG.",
                              "Maximum number of attempts: 50",
                              "Termination factor was set to: 1",
                              "Random seed: " + std::to_string(uiSeedUsed),
                              "",
                          }));
    // Together with the empty line that closes the settings this makes two blank lines before the
    // notice, the "\n\n\n" that the next test expects after the seed.
    EXPECT_EQ(vsLines[22], "");

    // The banner's notice, its last line without the trailing blank and
    // without a line break.
    std::vector<std::string> vsNotice = BannerNotice();
    ASSERT_EQ(vsNotice.size(), 10u);
    ASSERT_FALSE(vsNotice.back().empty());
    // Checked before pop_back, so that what is removed is known to be the blank and not a letter
    // of the notice.
    EXPECT_EQ(vsNotice.back().back(), ' ');
    vsNotice.back().pop_back();
    EXPECT_EQ(std::vector<std::string>(vsLines.begin() + 23, vsLines.end()), vsNotice);
    ASSERT_FALSE(sLog.empty());
    // Looked at in the raw text, since a list of lines need not show whether the last one was
    // ended.
    EXPECT_NE(sLog.back(), '\n');
    EXPECT_NE(sLog.back(), ' ');
}

// Each conditional line, both ways; the neighbouring lines anchor its place.
TEST_F(UnitOutput, LogLinesFollowTheSettingsInEffect)
{
    // Both files are written once for all cases: LogFor clears nothing but out. missing.txt is
    // deliberately not created, and its case expects the log to say that nothing is included.
    WriteTextFile("inc.txt", "ATTGCCGA\n");
    WriteTextFile("nb.txt", "ACGTACGTACGT\n");
    struct Case {
        std::vector<std::string> vsChanges;
        std::string sExpected; // consecutive whole lines
    };
    // Most expected texts begin and end with a line break, so whole lines and their order are
    // matched; a few stop inside a line whose rest varies or does not matter. The defaults are 24
    // bases with critons of 5. L_sc=5 is logged as 4, while 7 or an empty value counts as no
    // limit. One empty GC bound becomes 0 or 24; two empty ones give "No limits".
    const Case aCases[] = {
        {{"L_sc[bases]="},
         "\nLength of basic sequences (criton length): 5 bases\nSelf-complementary subsequences were allowed with any "
         "size.\nGC content from: 11 till 13 bases\n"},
        {{"L_sc[bases]=7"}, "\nSelf-complementary subsequences were allowed with any size.\n"},
        {{"L_sc[bases]=5"}, "\nLength of forbidden self-complementary subsequences: 4 bases\n"},
        {{"GC_min[bases]=", "GC_max[bases]="}, "\nNo limits for GC content.\nForbidden sliding length: 5 bases\n"},
        {{"GC_max[bases]="}, "\nGC content from: 11 till 24 bases\n"},
        {{"GC_min[bases]="}, "\nGC content from: 0 till 13 bases\n"},
        {{"L_sl[bases]="}, "\nSliding was allowed.\nNo demand on GC ends\n"},
        {{"GC_ends=y"}, "\nForbidden sliding length: 5 bases\nDemand on GC ends\nForbidden stem length"},
        {{"L_hp[base pairs]="},
         "\nNo demand on GC ends\nHairpin structures were allowed\nMaximum number of sequences to be generated per "
         "set: 1250\n"},
        {{"L_hp[base pairs]=12", "SeqMax=0", "SetMax=10"},
         "\nForbidden stem length of hairpin structures: 12 base pairs\nMaximum number of sequences to be generated "
         "per "
         "set: 0\nMaximum number of sets to be generated: 10\n"},
        {{"Included=inc.txt"},
         "\nNo forbidden subsequences.\nName of the file with sequences to be included: inc.txt\nNo neighboring "
         "sequences "
         "considered.\n"},
        {{"Included=missing.txt"}, "\nNo forbidden subsequences.\nNo sequences to be included.\n"},
        {{"Neighboring=nb.txt", "L_ni[base pairs]=4"},
         "\nNo sequences to be included.\nName of the file with neighboring sequences: nb.txt\nForbidden stem length "
         "of "
         "hairpin structures with neighboring sequences: 4 base pairs\nNo calculation of deltaG.\n"},
        {{"deltaG=y"},
         "\nNo neighboring sequences considered.\nCalculation of deltaG based on J. SantaLucia et al, Biochemistry "
         "1996, "
         "35, 3555-3562.\nDOI: https://doi.org/10.1021/bi951907q\nMaximum number of attempts: 50\n"},
        {{"MaxAttempt=0", "TerminationFactor=7"},
         "\nMaximum number of attempts: 0\nTermination factor was set to: 7\nRandom seed: "},
        {{"Seed=42"}, "\nTermination factor was set to: 1\nRandom seed: 42\n\n\n"},
        {{"Seed=0"}, "\nTermination factor was set to: 1\nRandom seed: 0\n\n\n"},
        // Without a seed the log records the one drawn from the clock.
        {{"Seed="}, "\nTermination factor was set to: 1\nRandom seed: "},
    };
    for (const Case& c : aCases) {
        std::string sWhat;
        for (const std::string& s : c.vsChanges) sWhat += "[" + s + "] ";
        SCOPED_TRACE(sWhat);
        const std::string sLog = LogFor(c.vsChanges);
        const size_t uiAt = sLog.find(c.sExpected);
        EXPECT_NE(uiAt, std::string::npos) << sLog;
        // The text may not occur a second time. If it was not found at all, npos + 1 wraps to 0
        // and the search finds nothing again, so that case is reported once, by the check above.
        EXPECT_EQ(sLog.find(c.sExpected, uiAt + 1), std::string::npos);
        // Every log records the seed handed to srand, once.
        const std::string sSeedLine = "\nTermination factor was set to: " + std::to_string(uiTerminationFactor) +
                                      "\nRandom seed: " + std::to_string(uiSeedUsed) + "\n\n\n";
        EXPECT_NE(sLog.find(sSeedLine), std::string::npos) << sLog;
        // Equal first and last positions mean a single occurrence. Both would also be equal if the
        // line were absent, but the check before this one has then failed already.
        EXPECT_EQ(sLog.find("Random seed:"), sLog.rfind("Random seed:"));
    }
}

// The log lists the entries of forbidden.txt as the run uses them: line
// ends without their carriage return, capitals, no empty or blank entries,
// codes expanded.
TEST_F(UnitOutput, LogListsForbiddenEntriesAsUsed)
{
    // An empty forbidden.txt still gives the heading, just without entries. In the last case both
    // carriage returns go, the blank line is dropped, and GgnR expands to eight entries: four
    // bases for N times A or G for R, the last place changing fastest.
    const std::pair<std::string, std::string> aCases[] = {
        {"", "\nMaximum number of sets to be generated: 2\nForbidden subsequences:\nNo sequences to be included.\n"},
        {"ACGT\n\nGGG", "\nForbidden subsequences:\nACGT\nGGG\nNo sequences to be included.\n"},
        {"AAAA\nCCCC\n", "\nForbidden subsequences:\nAAAA\nCCCC\nNo sequences to be included.\n"},
        {"acgt\r\n\r\n  \nGgnR\r\r\n",
         "\nForbidden subsequences:\nACGT\nGGAA\nGGAG\nGGCA\nGGCG\nGGGA\nGGGG\nGGTA\nGGTG\nNo sequences to be "
         "included.\n"},
    };
    for (const auto& [sFile, sExpected] : aCases) {
        WriteTextFile("forbidden.txt", sFile);
        const std::string sLog = LogFor({});
        EXPECT_NE(sLog.find(sExpected), std::string::npos) << sLog;
        EXPECT_EQ(sLog.find("No forbidden subsequences."), std::string::npos);
        // What the log lists is what the run forbids.
        RunCaptured([] { Read(); });
        // Keeps what follows the heading. The first ":\n" is the one after "Forbidden
        // subsequences", since the colon in "generated: 2" is followed by a blank.
        const std::string sListed = sExpected.substr(sExpected.find(":\n") + 2);
        std::string sUsed;
        for (const std::string& sEntry : vsForb0) sUsed += sEntry + "\n";
        // The closing line is added to the used entries because sListed still contains it. Number,
        // order and spelling of the entries must all agree; with an empty file both sides are that
        // line alone.
        EXPECT_EQ(sUsed + "No sequences to be included.\n", sListed);
    }
}

TEST_F(UnitOutput, LogOverwritesAnEarlierLog)
{
    RunCaptured([] { ReadConfigLines(DefaultConfigLines()); });
    ASSERT_EQ(mkdir("out", 0755), 0);
    // Much longer than a log, so that writing over the old text without truncating it would leave
    // a tail of x behind.
    WriteTextFile("out/log.txt", std::string(20000, 'x'));
    Name = "out/";
    const Outcome outcome = RunCaptured([] { WriteLog(); });
    EXPECT_FALSE(outcome.bExited);
    const std::string sLog = ReadTextFile("out/log.txt");
    // Searches for eleven x in a row, as a single one occurs in the log's own words, such as
    // "Maximum".
    EXPECT_EQ(sLog.find('x' + std::string(10, 'x')), std::string::npos);
    EXPECT_EQ(sLog.substr(0, 30), "#############################\n");
}

TEST_F(UnitOutput, UnwritableLogEndsTheRunWithStatus3)
{
    RunCaptured([] { ReadConfigLines(DefaultConfigLines()); });
    // The directory does not exist, so the log cannot be opened there.
    Name = "missing/";
    const Outcome outcome = RunCaptured([] { WriteLog(); });
    EXPECT_TRUE(outcome.bExited);
    EXPECT_EQ(outcome.iStatus, 3);
    // This text differs from pcSetFileError by one letter, so that constant cannot stand in for it
    // here.
    EXPECT_EQ(outcome.sOut, "Error writing output-file\nExit program with error 3.");
}

// A set file, the output directory or the log that cannot be forced to
// disk (its open or its fsync fails) is a failed write: status 3.
TEST_F(UnitOutput, FailedSyncIsAWriteFailure)
{
    // iFirstStep is the number of the first file step to fail, counted from the start of pfnSync.
    // The lambdas capture nothing, which is what lets them convert to a plain function pointer.
    struct Case {
        const char* pcName;
        void (*pfnSync)();
        int iFirstStep;
        const char* pcOut;
    };
    const Case aCases[] = {
        {"set file", [] { SyncSetFile(1); }, 1, pcSetFileError},
        {"directory", [] { SyncOutputDirectory(); }, 1, pcSetFileError},
        // The log's own write takes four checked steps before its sync.
        {"log", [] { WriteLog(); }, 5, "Error writing output-file\nExit program with error 3."},
    };
    for (const Case& c : aCases) {
        // Two steps are tried for each target, its open and then its fsync: 1 and 2 for the set
        // file and the directory, 5 and 6 for the log.
        for (int iStep = c.iFirstStep; iStep <= c.iFirstStep + 1; ++iStep) {
            SCOPED_TRACE(std::string(c.pcName) + ", failing step " + std::to_string(iStep));
            ResetAllModules();
            RunCaptured([] { ReadConfigLines(DefaultConfigLines()); });
            std::filesystem::remove_all("out");
            ASSERT_EQ(mkdir("out", 0755), 0);
            Name = "out/";
            // The set file must exist for its sync to have something to open, and its content
            // shows afterwards that a failed sync left it alone.
            WriteTextFile("out/Set1.txt", "first\n");
            // Set last, directly before the call, so that none of the preparations can use up a
            // step of the countdown.
            iFileFaultCountdown = iStep;
            const Outcome outcome = RunCaptured(c.pfnSync);
            EXPECT_TRUE(outcome.bExited);
            EXPECT_EQ(outcome.iStatus, 3);
            EXPECT_EQ(outcome.sOut, c.pcOut);
            EXPECT_EQ(ReadTextFile("out/Set1.txt"), "first\n");
        }
    }
    // Without a fault each of them succeeds.
    iFileFaultCountdown = 0;
    // Works on what the last pass of the loop left behind: Name is still "out/", and Set1.txt is
    // still in it.
    EXPECT_FALSE(RunCaptured([] {
                     SyncSetFile(1);
                     SyncOutputDirectory();
                 }).bExited);
}

} // namespace
