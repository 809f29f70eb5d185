// VARNO: designs sets of DNA strands that do not hybridise with one another,
// with themselves or with given sequences. main runs the start-up steps in
// their fixed order, the loop over sets and the final report.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <new>
#include <vector>

#include "modDriver.h"
#include "modRandom.h"
#include "module/modBaseComb.h"
#include "module/modCheck.h"
#include "module/modCode.h"
#include "module/modConfig.h"
#include "module/modConsole.h"
#include "module/modCriton.h"
#include "module/modEnergyPhysical.h"
#include "module/modOptions.h"
#include "module/modOutput.h"
#include "module/modProgress.h"
#include "module/modRecords.h"
#include "module/modReport.h"
#include "module/modSeqFiles.h"
#include "module/modShared.h"
#include "module/modThermo.h"
#include "module/modUsage.h"
#include "module/modWalk.h"

// A closed standard stream would be handed to the next file the program
// opens, so console text would land in a set file and answers would be read
// from the configuration: each closed one is opened on /dev/null instead.
static void OpenClosedStandardStreams()
{
    for (int iFd = 0; iFd <= 2; ++iFd) {
        if (fcntl(iFd, F_GETFD) != -1 || errno != EBADF) continue;
        const int iOpened = open("/dev/null", iFd == 0 ? O_RDONLY : O_WRONLY);
        if (iOpened != iFd && iOpened != -1) close(iOpened);
    }
}

static int Run(int argc, char** argv)
{
    // Options, usage and version are handled first, without the banner.
    std::vector<char*> vpcArgs = ParseOptions(argc, argv);
    ReportCommandLine(argc, argv);
    if (bOptHelp || bOptVersion) {
        if (bOptHelp) PrintUsage();
        else PrintVersion();
        ExitProgram(0);
    }
    // A quiet run shows only errors and the closing summary; a check's
    // output is its result and stays.
    if (bOptQuiet && sOptCheckFile.empty()) ConsoleQuietBegin();
    ProgressInit();
    FillPostProcessVectors();
    SeedGenerator();
    // A check prints no banner: its output is meant for scripts.
    if (sOptCheckFile.empty()) Intro();
    CheckParameters(int(vpcArgs.size()), vpcArgs.data());
    // forbidden.txt and the neighbour pieces are checked before validation,
    // which ends the run on their errors too.
    CheckSequenceFiles();
    CheckValidConfigFile();
    // The report's path is refused before any work, not after the run.
    ReportCheckPath(int(vpcArgs.size()), vpcArgs.data());
    PhysicalBegin();
    if (!sOptCheckFile.empty()) {
        const CheckOutcome coCheck = RunCheck(sOptCheckFile);
        ReportCheck(coCheck, sOptCheckFile);
        ExitProgram(coCheck.iStatus);
    }
    // The code builder and the walk need no criton library.
    if (bOptCode) {
        CheckCodeSettings();
    } else if (bOptWalk) {
        CheckWalkImproveLimit();
        CheckWalkMemory();
    } else {
        CheckLibraryMemory();
        BoundDeadEnds();
    }
    // A seed from the command line or the configuration replaces the clock
    // seed; no number has been drawn yet, so the draws are exactly those of
    // srand(seed).
    if (bOptSeedGiven) SeedRandom(uiOptSeed);
    else if (bSeedGiven) SeedRandom(uiSeed);
    // The clock is checked before the directory named after it is made.
    const std::time_t tRunStart = ClockNow();
    // From here on a signal leaves the files marked and whole: it is acted
    // on between records.
    DeferInterrupts();
    CreateOutputDirectory();
    WriteLog();
    RecordRunStart();
    Read();
    if (bOptCode) CodeAnnounce();
    else if (bOptWalk) WalkAnnounce();
    else BasisSeq();
    const std::time_t tLibrary = ClockNow();
    RunSets();
    FinalReport(tRunStart, tLibrary);
    return 0;
}

int main(int argc, char** argv)
{
    OpenClosedStandardStreams();
    // Under a file-size limit (ulimit -f, as batch schedulers set it) the
    // kernel would kill the process in the middle of a record; ignored, a
    // write past the limit fails with EFBIG, is cut back, and the run ends
    // with its write-failure message and status 3.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ctrl-C, a scheduler's SIGTERM and the SIGHUP of a closed terminal end
    // the run with its files marked.
    InstallInterruptHandlers();
    // A failed allocation ends the run with a message and status 4.
    std::set_new_handler(&OutOfMemory);
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    }
}
