#include "modDriver.h"

#include <iostream>
#include <string>
#include <vector>

#include "modRandom.h"
#include "module/modBaseComb.h"
#include "module/modCheck.h"
#include "module/modCode.h"
#include "module/modConfig.h"
#include "module/modConsole.h"
#include "module/modCriton.h"
#include "module/modDemux.h"
#include "module/modDemuxIndex.h"
#include "module/modDiagnostics.h"
#include "module/modDistanceRules.h"
#include "module/modEnergy.h"
#include "module/modEnergyPhysical.h"
#include "module/modEnergyWindows.h"
#include "module/modGener.h"
#include "module/modImprove.h"
#include "module/modImproveDeadlines.h"
#include "module/modImproveMoves.h"
#include "module/modImproveRules.h"
#include "module/modJson.h"
#include "module/modOptions.h"
#include "module/modOutput.h"
#include "module/modProbe.h"
#include "module/modProgress.h"
#include "module/modRecords.h"
#include "module/modReport.h"
#include "module/modSeqFiles.h"
#include "module/modShared.h"
#include "module/modThermo.h"
#include "module/modUsage.h"
#include "module/modWalk.h"

// Width of the banner box, asterisks included.
static const size_t uiBannerWidth = 59;

// One framed banner line: asterisk, text, blanks up to the 58th column, asterisk.
static std::string Framed(const std::string& sText)
{
    std::string sLine = "*" + sText;
    if (sLine.size() < uiBannerWidth - 1) sLine.append(uiBannerWidth - 1 - sLine.size(), ' ');
    return sLine + "*";
}

void ResetProgram()
{
    ResetShared();
    ResetConsole();
    ResetConfig();
    ResetDiagnostics();
    ResetSeqFiles();
    ResetCriton();
    ResetGener();
    ResetBaseComb();
    ResetProbe();
    ResetThermo();
    ResetOutput();
    ResetRandom();
    ResetOptions();
    ResetProgress();
    ResetRecords();
    ResetCheck();
    ResetImprove();
    ResetImproveRules();
    ResetDeadlines();
    ResetMoves();
    ResetWalk();
    ResetCode();
    ResetWindows();
    ResetDistanceRules();
    ResetEnergy();
    ResetReport();
    ResetDemux();
    ResetDemuxIndex();
}

void Intro()
{
    const std::string sStars(uiBannerWidth, '*');
    std::cout << sStars << std::endl;
    std::cout << Framed("VARNO: Designer of non-hybridising DNA strand sets") << std::endl;
    std::cout << Framed("Written by the VARNO developers") << std::endl;
    std::cout << Framed("Contact: varno@example.org") << std::endl;
    std::cout << Framed("Support: varno-support@example.org") << std::endl;
    // The blanks are fixed, not computed: they fit a four-character version.
    std::cout << "*Version: " << version << std::string(44, ' ') << "*" << std::endl;
    std::cout << Framed(std::string("Compiled: ") + BuildStamp()) << std::endl;
    std::cout << Framed("Web: https://varno.example.org") << std::endl;
    std::cout << sStars << std::endl << std::endl;
    for (const char* pcLine : apcNotice) std::cout << pcLine << std::endl;
    std::cout << std::endl;
}

// One set of the criton search; with --improve the improvement grows it
// between the search and the count line.
static void GenerateSet(uint32_t uiSet)
{
    if (!bOptImprove) {
        SeqGener(uiSet);
        return;
    }
    ImproveSetBegin();
    SearchSet(uiSet);
    RecordHeldStrands(uiSet);
    // A signal during the improvement stops it with its gain kept: the set
    // is finished as after any stop, and the run ends after it.
    ImproveSet(uiSet, ImproveGreedyStrands(), uiSeqCount);
    SummariseSet(uiSet);
}

// One set of the walk; with --improve the improvement starts from the
// walk's set (CheckWalkImproveLimit has refused settings under which it
// could be larger than the improvement takes).
static void WalkThenImprove(uint32_t uiSet)
{
    if (!bOptImprove) {
        WalkSet(uiSet);
        return;
    }
    ImproveSetBegin();
    WalkSet(uiSet);
    WalkSummarise(uiSet, ImproveSet(uiSet, WalkKeptStrands(), WalkSetCount()));
}

void RunSets()
{
    for (uint32_t uiSet = 1; uiSet <= uiSetMax && uiSet != 0; ++uiSet) {
        std::cout << "Starting with set number " << uiSet << std::endl;
        ProgressSetStart(uiSet);
        bReady = false;
        const std::time_t tSetStart = ClockNow();
        RecordSetHeader(uiSet, tSetStart);
        if (bOptCode) {
            CodeSet(uiSet);
        } else if (bOptWalk) {
            WalkThenImprove(uiSet);
        } else {
            std::cout << "Starting 1. attempt." << std::endl;
            GenerateSet(uiSet);
        }
        const std::time_t tSetEnd = ClockNow();
        std::cout << ClockText(tSetEnd) << std::endl;
        // The set is complete: it reaches the disk before the next begins
        // (and a signal that stopped its improvement ends the run there).
        RecordSetEnd(uiSet, std::difftime(tSetEnd, tSetStart));
    }
}

void FinalReport(std::time_t tRunStart, std::time_t tLibrary)
{
    // "Program finished" promises results on disk: the directory entries of
    // the set files and the log are forced there first.
    CheckInterrupt();
    RecordRunEnd();
    const std::vector<RecordSetFigures> vrsfSets = RecordEnergyFigures();
    ReportRun(tRunStart, tLibrary, vrsfSets);
    JsonRun(vrsfSets);
    const std::time_t tRunEnd = ClockNow();
    // The closing summary is shown by a quiet run too.
    ConsoleQuietEnd();
    std::cout << std::endl << "Program finished - " << ClockText(tRunEnd) << std::endl;
    std::cout << "Overall: " << std::difftime(tRunEnd, tRunStart) << " s" << std::endl;
    std::cout << "Create vectors: " << std::difftime(tLibrary, tRunStart) << " s" << std::endl;
    std::cout << "Create sequences: " << std::difftime(tRunEnd, tLibrary) << " s" << std::endl;
    // On a terminal only, after everything scripts read.
    ProgressSummary(Name, RecordSetSummaries());
}

int RunCommandLine(int argc, char** argv, CheckOutcome* pcoCheck)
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
    if (bOptQuiet && sOptCheckFile.empty() && !DemuxRequested()) ConsoleQuietBegin();
    ProgressInit();
    // Demultiplexing and the barcode exports read no configuration.
    if (DemuxRequested()) ExitProgram(RunDemux(vpcArgs));
    FillPostProcessVectors();
    SeedGenerator();
    // A check prints no banner: its output is meant for scripts.
    if (sOptCheckFile.empty()) Intro();
    CheckParameters(int(vpcArgs.size()), vpcArgs.data());
    // forbidden.txt and the neighbour pieces are checked before validation,
    // which ends the run on their errors too.
    CheckSequenceFiles();
    CheckValidConfigFile();
    // The report's and the JSON file's paths are refused before any work, not after the run.
    ReportCheckPath(int(vpcArgs.size()), vpcArgs.data());
    PhysicalBegin();
    if (!sOptCheckFile.empty()) {
        const CheckOutcome coCheck = RunCheck(sOptCheckFile);
        ReportCheck(coCheck, CheckFileName(sOptCheckFile));
        JsonCheck(coCheck, CheckFileName(sOptCheckFile));
        if (pcoCheck != nullptr) *pcoCheck = coCheck;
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
