#include "modRecords.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "modChecks.h"
#include "modConfig.h"
#include "modOptions.h"
#include "modOutput.h"
#include "modPhysical.h"
#include "modProgress.h"
#include "modShared.h"
#include "modThermo.h"

// Strands held in the walk's blocks before they are written, and the
// longest time a finished strand waits in a block.
static const uint32_t uiBlockStrands = 4096;
static const std::chrono::steady_clock::duration durBlock = std::chrono::seconds(1);

static const char* const pcNoGuarantee = "No guarantee for completeness of the set!";
static const char* const pcTsvHeader = "set\tindex\tsequence\tgc\tdeltaG\tneighbour\n";
// The energy columns (--energy) after those: the pairwise two are filled
// when the set is complete.
static const char* const pcTsvEnergyHeader = "\ttm\thairpin_dG\thomodimer_dG\tworst_dimer_dG\tworst_partner";
static const size_t uiTsvPlainColumns = 6;

static std::string sSetBlock;   // strand (and deltaG) lines not yet written, each ended by a newline
static std::string sFastaBlock; // FASTA records not yet written
static std::string sTsvBlock;   // TSV records not yet written
static uint32_t uiBlockCount;   // strands in the blocks
static std::chrono::steady_clock::time_point tBlockStart; // when the blocks were last written
// What the run's sets hold, for an interruption and the closing summary.
static uint32_t uiOpenSet;                 // set whose file is being written, 0 between sets
static uint32_t uiOpenStrands;             // strands in that set file
static std::vector<uint32_t> vuiSetSize;   // by set - 1: final size of each finished set
static std::vector<uint32_t> vuiSetBefore; // by set - 1: size before the improvement (the final one without)
static std::vector<bool> vbSetLimited;     // by set - 1: ended by the attempt limit

void ResetRecords()
{
    sSetBlock.clear();
    sFastaBlock.clear();
    sTsvBlock.clear();
    uiBlockCount = 0;
    tBlockStart = std::chrono::steady_clock::now();
    uiOpenSet = 0;
    uiOpenStrands = 0;
    vuiSetSize.clear();
    vuiSetBefore.clear();
    vbSetLimited.clear();
}

// The one exit after a failed write of a set's records: "Error writing
// output-file", then "Exit programm with error 3." without a line break.
[[noreturn]] static void RecordWriteFailed()
{
    std::cout << "Error writing output-file" << std::endl << "Exit programm with error 3." << std::flush;
    ExitProgram(3);
}

// ------------------------------------------------------------ files

static std::string SetFilePath(uint32_t uiSet)
{
    return Name + "Set" + std::to_string(uiSet) + ".txt";
}

static std::string FastaPath(uint32_t uiSet)
{
    return Name + "Set" + std::to_string(uiSet) + ".fasta";
}

static std::string TsvPath()
{
    return Name + "strands.tsv";
}

// Appends a record (its own line ends included) to a file of the run.
static void AppendRecord(const std::string& sPath, const std::string& sRecord)
{
    if (!WriteFileChecked(sPath, "a", sRecord)) RecordWriteFailed();
}

static void SyncRecordFile(const std::string& sPath)
{
    if (!SyncFileChecked(sPath)) RecordWriteFailed();
}

// The run directory itself (the working directory when Name is empty).
static void SyncRunDirectory()
{
    SyncRecordFile(Name.empty() ? std::string(".") : Name);
}

// Replaces a file of the run by sText: written beside it, forced to disk,
// renamed over it. The directory entry is forced to disk by the caller.
static void ReplaceWhole(const std::string& sPath, const std::string& sText)
{
    const std::string sTemp = sPath + ".tmp";
    if (!WriteFileChecked(sTemp, "w", sText) || !SyncFileChecked(sTemp)) RecordWriteFailed();
    if (std::rename(sTemp.c_str(), sPath.c_str()) != 0) RecordWriteFailed();
}

static std::string ReadWholeFile(const std::string& sPath)
{
    std::ifstream ifs(sPath, std::ios::binary);
    std::ostringstream oss;
    oss << ifs.rdbuf();
    if (!ifs.good() && !ifs.eof()) RecordWriteFailed();
    return oss.str();
}

void WriteToFile(std::string sRecord, uint32_t uiSet)
{
    AppendRecord(SetFilePath(uiSet), sRecord + "\n");
}

void SyncSetFile(uint32_t uiSet)
{
    SyncRecordFile(SetFilePath(uiSet));
}

// Syncs a directory that holds an entry of the run; one that may not be
// read is not the run's own, and that is no failure of the run.
static void SyncHoldingDirectory(const std::string& sDir)
{
    const int iFd = open(sDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iFd < 0) return;
    close(iFd);
    SyncRecordFile(sDir);
}

void SyncOutputDirectory()
{
    SyncRecordFile(Name);
    // The run directory's entry lives in its parent, and the entries of the
    // parents that -o may have made in theirs: each is synced, up to the
    // working directory (or the root).
    std::string sDir = Name.substr(0, Name.find_last_not_of('/') + 1);
    for (;;) {
        const std::string::size_type uiSlash = sDir.find_last_of('/');
        sDir = uiSlash == std::string::npos ? std::string(".")
               : uiSlash == 0               ? std::string("/")
                                            : sDir.substr(0, uiSlash);
        SyncHoldingDirectory(sDir);
        if (sDir == "." || sDir == "/") break;
    }
}

// ------------------------------------------------------------ lines

std::string DeltaGText(float fDeltaG)
{
    std::ostringstream oss;
    oss << static_cast<double>(fDeltaG);
    return oss.str();
}

std::string DeltaGLine(float fDeltaG)
{
    return "# deltaG=" + DeltaGText(fDeltaG) + " kcal/mol";
}

std::string StrandLine(const std::string& sStrand, const std::string& sNeighbour)
{
    return bNeighboringsequences ? sNeighbour + " " + sStrand : sStrand;
}

std::string FastaRecord(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sDeltaG,
                        const std::string& sNeighbour)
{
    std::string sHeader =
        ">Set" + std::to_string(uiSet) + "_" + std::to_string(uiIndex) + " gc=" + std::to_string(GCcontent(sStrand));
    if (!sDeltaG.empty()) sHeader += " deltaG=" + sDeltaG;
    if (!sNeighbour.empty()) sHeader += " neighbour=" + sNeighbour;
    return sHeader + "\n" + sStrand + "\n";
}

// The energy fields of a row: the strand's own figures (figure k of pf), then
// the worst heterodimer and the index of that partner (sPartner), empty
// while the set is not complete.
static std::string TsvEnergyFields(const PhysicalFigures& pf, size_t k, const std::string& sWorst,
                                   const std::string& sPartner)
{
    // Built step by step: g++ 12 warns falsely about "\t" + std::string.
    std::string sFields;
    for (const std::string& sField : {PhysicalNumber(pf.vdTm[k]), PhysicalNumber(pf.vdHairpin[k]),
                                      PhysicalNumber(pf.vdHomodimer[k]), sWorst, sPartner}) {
        sFields += '\t';
        sFields += sField;
    }
    return sFields;
}

std::string TsvRecord(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sDeltaG,
                      const std::string& sNeighbour)
{
    std::string sRow = std::to_string(uiSet) + "\t" + std::to_string(uiIndex) + "\t" + sStrand + "\t" +
                       std::to_string(GCcontent(sStrand)) + "\t" + sDeltaG + "\t" + sNeighbour;
    if (bOptEnergy) {
        PhysicalFigures pf;
        PhysicalComputeStrands({sStrand}, pf);
        sRow += TsvEnergyFields(pf, 0, "", "");
    }
    return sRow + "\n";
}

// What one strand's records need: its deltaG (when on) as a number and as
// text, and the neighbour the exports name (empty without neighbours).
struct StrandValues {
    float fDeltaG = 0.0f;
    std::string sDeltaG;
    std::string sPaired;
};

static StrandValues ValuesOf(const std::string& sStrand, const std::string& sNeighbour)
{
    StrandValues values;
    if (bPostProcess) {
        values.fDeltaG = PostProcess(sStrand);
        values.sDeltaG = DeltaGText(values.fDeltaG);
    }
    if (bNeighboringsequences) values.sPaired = sNeighbour;
    return values;
}

// ---------------------------------------------------------- the set

// The entries of set uiSet in the tables of the sets, made when needed.
static void SetEntries(uint32_t uiSet)
{
    if (vuiSetSize.size() >= uiSet) return;
    vuiSetSize.resize(uiSet, 0);
    vuiSetBefore.resize(uiSet, UINT32_MAX);
    vbSetLimited.resize(uiSet, false);
}

// The records an interruption leaves, once the record in flight is whole:
// the walk's blocks written, the mark line in the open set file, the log
// line, all forced to disk, and one line on standard error.
static void RecordInterrupted(int iSignal)
{
    const std::string sSignal = SignalName(iSignal);
    const uint32_t uiFinished = uiOpenSet != 0 ? uiOpenSet - 1 : uint32_t(vuiSetSize.size());
    std::string sLog = "\nInterrupted by " + sSignal;
    if (uiOpenSet != 0) {
        RecordFlushBlocks(uiOpenSet);
        WriteToFile("Interrupted by " + sSignal + ": set not finished, " + std::to_string(uiOpenStrands) +
                        " strands above.",
                    uiOpenSet);
        SyncSetFile(uiOpenSet);
        if (bOptFasta) SyncRecordFile(FastaPath(uiOpenSet));
        sLog += " in set " + std::to_string(uiOpenSet) + " after " + Plural(uiOpenStrands, "strand", "strands") +
                "; the set is not finished";
    } else {
        sLog += " between sets";
    }
    sLog += "; sets finished: " + std::to_string(uiFinished);
    const std::string sPath = Name + "log.txt";
    if (!WriteFileChecked(sPath, "a", sLog) || !SyncFileChecked(sPath)) RecordWriteFailed();
    if (bOptTsv) SyncRecordFile(TsvPath());
    SyncOutputDirectory();
    ProgressQuiet();
    std::cout.flush();
    std::cerr << "Interrupted by " << sSignal << ": " << (Name.empty() ? std::string("./") : Name) << " holds "
              << Plural(uiFinished, "finished set", "finished sets");
    if (uiOpenSet != 0)
        std::cerr << " and Set" << uiOpenSet << ".txt, cut after " << Plural(uiOpenStrands, "strand", "strands")
                  << " and marked as interrupted";
    std::cerr << "." << std::endl;
}

void RecordRunStart()
{
    if (bOptTsv && !bOptEnergy) AppendRecord(TsvPath(), pcTsvHeader);
    if (bOptTsv && bOptEnergy)
        AppendRecord(TsvPath(), std::string(pcTsvHeader, std::strlen(pcTsvHeader) - 1) + pcTsvEnergyHeader + "\n");
    pfnInterruptHook = &RecordInterrupted;
    CheckInterrupt();
}

void RecordSetHeader(uint32_t uiSet, std::time_t tSetStart)
{
    WriteToFile("Set Number " + std::to_string(uiSet) + " - " + ClockText(tSetStart), uiSet);
    if (bOptFasta) AppendRecord(FastaPath(uiSet), "");
    SetEntries(uiSet);
    uiOpenSet = uiSet;
    uiOpenStrands = 0;
    CheckInterrupt();
}

void RecordStrand(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sNeighbour)
{
    const std::string sLine = StrandLine(sStrand, sNeighbour);
    WriteToFile(sLine, uiSet);
    ProgressQuiet();
    std::cout << uiIndex << ". sequence: " << sLine << std::endl;
    const StrandValues values = ValuesOf(sStrand, sNeighbour);
    if (bPostProcess) WriteToFile(DeltaGLine(values.fDeltaG), uiSet);
    if (bOptFasta) AppendRecord(FastaPath(uiSet), FastaRecord(uiSet, uiIndex, sStrand, values.sDeltaG, values.sPaired));
    if (bOptTsv) AppendRecord(TsvPath(), TsvRecord(uiSet, uiIndex, sStrand, values.sDeltaG, values.sPaired));
    ++uiOpenStrands;
    CheckInterrupt();
}

void RecordFlushBlocks(uint32_t uiSet)
{
    if (!sSetBlock.empty()) {
        // WriteToFile ends the record with the block's last newline.
        sSetBlock.pop_back();
        WriteToFile(std::move(sSetBlock), uiSet);
        if (bOptFasta && !sFastaBlock.empty()) AppendRecord(FastaPath(uiSet), sFastaBlock);
        if (bOptTsv && !sTsvBlock.empty()) AppendRecord(TsvPath(), sTsvBlock);
    }
    uiOpenStrands += uiBlockCount;
    RecordBlocksBegin();
    CheckInterrupt();
}

void RecordBlocksBegin()
{
    sSetBlock.clear();
    sFastaBlock.clear();
    sTsvBlock.clear();
    uiBlockCount = 0;
    tBlockStart = std::chrono::steady_clock::now();
}

void RecordBlockStrand(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sNeighbour)
{
    if (bNeighboringsequences) sSetBlock += sNeighbour + " ";
    sSetBlock += sStrand;
    sSetBlock += '\n';
    const StrandValues values = ValuesOf(sStrand, sNeighbour);
    if (bPostProcess) {
        sSetBlock += DeltaGLine(values.fDeltaG);
        sSetBlock += '\n';
    }
    if (bOptFasta) sFastaBlock += FastaRecord(uiSet, uiIndex, sStrand, values.sDeltaG, values.sPaired);
    if (bOptTsv) sTsvBlock += TsvRecord(uiSet, uiIndex, sStrand, values.sDeltaG, values.sPaired);
    ++uiBlockCount;
    if (uiBlockCount >= uiBlockStrands ||
        ((uiBlockCount & 63) == 0 && std::chrono::steady_clock::now() - tBlockStart >= durBlock))
        RecordFlushBlocks(uiSet);
}

void RecordNoGuarantee(uint32_t uiSet)
{
    WriteToFile(pcNoGuarantee, uiSet);
    SetEntries(uiSet);
    vbSetLimited[uiSet - 1] = true;
}

void RecordSetCount(uint32_t uiSet, uint32_t uiCount)
{
    // Built step by step: g++ 12 warns falsely about "\n" + std::to_string.
    std::string sCount = "\n";
    sCount += std::to_string(uiCount);
    sCount += " sequences generated.";
    WriteToFile(sCount, uiSet);
    SetEntries(uiSet);
    vuiSetSize[uiSet - 1] = uiCount;
}

// The tab-separated fields of a row.
static std::vector<std::string> TabFields(const std::string& sRow)
{
    std::vector<std::string> vsFields(1);
    for (const char c : sRow) {
        if (c == '\t') vsFields.emplace_back();
        else vsFields.back() += c;
    }
    return vsFields;
}

// Fills the pairwise energy columns of the rows of set uiSet, now that the
// set is complete: the rows are computed again from their sequences and the
// table replaced as a whole, so that an interruption leaves the old rows or
// the new ones.
static void CompleteTsvEnergy(uint32_t uiSet)
{
    std::ifstream ifsOld(TsvPath(), std::ios::binary);
    std::vector<std::string> vsRows, vsStrands;
    std::vector<size_t> vuiSetRows;
    const std::string sPrefix = std::to_string(uiSet) + "\t";
    std::string sLine;
    while (std::getline(ifsOld, sLine)) {
        if (!vsRows.empty() && sLine.rfind(sPrefix, 0) == 0) {
            vuiSetRows.push_back(vsRows.size());
            vsStrands.push_back(TabFields(sLine)[2]);
        }
        vsRows.push_back(sLine);
    }
    if (ifsOld.bad()) RecordWriteFailed();
    if (vuiSetRows.empty()) return;
    PhysicalFigures pf;
    PhysicalCompute(vsStrands, uiOptJobs, 0, pf);
    std::string sText;
    for (size_t k = 0, j = 0; k < vsRows.size(); ++k) {
        if (j < vuiSetRows.size() && vuiSetRows[j] == k) {
            const std::vector<std::string> vsFields = TabFields(vsRows[k]);
            for (size_t f = 0; f < uiTsvPlainColumns; ++f) sText += (f == 0 ? "" : "\t") + vsFields[f];
            const bool bAlone = pf.vuiPartner[j] == j;
            sText += TsvEnergyFields(pf, j, PhysicalNumber(bAlone ? 0.0 : pf.vdWorstDimer[j]),
                                     bAlone ? "" : TabFields(vsRows[vuiSetRows[pf.vuiPartner[j]]])[1]) +
                     "\n";
            ++j;
        } else {
            sText += vsRows[k] + "\n";
        }
    }
    ReplaceWhole(TsvPath(), sText);
    SyncRunDirectory();
}

void RecordSetEnd(uint32_t uiSet, double dSeconds)
{
    if (bOptTsv && bOptEnergy) CompleteTsvEnergy(uiSet);
    std::ostringstream ossTiming;
    ossTiming << "\nTime needed to generate set takes " << dSeconds << " seconds\n";
    WriteToFile(ossTiming.str(), uiSet);
    SyncSetFile(uiSet);
    if (bOptFasta) SyncRecordFile(FastaPath(uiSet));
    uiOpenSet = 0;
    uiOpenStrands = 0;
    CheckInterrupt();
}

// ------------------------------------------------------ improved set

// The set file with the final strands: the header record as written, the
// strand records, and the attempt-limit line when there was one.
static void ReplaceSetFile(uint32_t uiSet, const std::vector<std::string>& vsStrands,
                           const std::vector<std::string>& vsNeighbours)
{
    const std::string sPath = SetFilePath(uiSet);
    const std::string sOld = ReadWholeFile(sPath);
    const size_t uiFirstEnd = sOld.find('\n');
    if (uiFirstEnd == std::string::npos || uiFirstEnd + 1 >= sOld.size()) RecordWriteFailed();
    std::string sText = sOld.substr(0, uiFirstEnd + 2);
    for (size_t k = 0; k < vsStrands.size(); ++k) {
        sText += StrandLine(vsStrands[k], vsNeighbours[k]) + "\n";
        if (bPostProcess) sText += DeltaGLine(PostProcess(vsStrands[k])) + "\n";
    }
    if (sOld.find("\n" + std::string(pcNoGuarantee) + "\n") != std::string::npos)
        sText += std::string(pcNoGuarantee) + "\n";
    ReplaceWhole(sPath, sText);
    SyncRunDirectory();
}

// The exports of the set with the final strands; the rows of earlier sets
// in strands.tsv stay, this set's rows become the last ones.
static void ReplaceExports(uint32_t uiSet, const std::vector<std::string>& vsStrands,
                           const std::vector<std::string>& vsNeighbours)
{
    std::vector<StrandValues> vValues;
    for (size_t k = 0; k < vsStrands.size(); ++k) vValues.push_back(ValuesOf(vsStrands[k], vsNeighbours[k]));
    if (bOptFasta) {
        std::string sText;
        for (size_t k = 0; k < vsStrands.size(); ++k)
            sText += FastaRecord(uiSet, uint32_t(k + 1), vsStrands[k], vValues[k].sDeltaG, vValues[k].sPaired);
        ReplaceWhole(FastaPath(uiSet), sText);
    }
    if (bOptTsv) {
        std::ifstream ifsOld(TsvPath(), std::ios::binary);
        std::string sText, sLine;
        const std::string sPrefix = std::to_string(uiSet) + "\t";
        bool bFirst = true;
        while (std::getline(ifsOld, sLine)) {
            if (bFirst || sLine.rfind(sPrefix, 0) != 0) sText += sLine + "\n";
            bFirst = false;
        }
        if (ifsOld.bad()) RecordWriteFailed();
        for (size_t k = 0; k < vsStrands.size(); ++k)
            sText += TsvRecord(uiSet, uint32_t(k + 1), vsStrands[k], vValues[k].sDeltaG, vValues[k].sPaired);
        ReplaceWhole(TsvPath(), sText);
    }
    if (bOptFasta || bOptTsv) SyncRunDirectory();
}

void RecordReplaceSet(uint32_t uiSet, const std::vector<std::string>& vsStrands,
                      const std::vector<std::string>& vsNeighbours)
{
    // Held off for the whole replacement, so that not even a second signal
    // leaves a temporary file behind or one file old and another new.
    sigset_t setHold, setBefore;
    sigemptyset(&setHold);
    for (int iSignal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&setHold, iSignal);
    sigprocmask(SIG_BLOCK, &setHold, &setBefore);
    ReplaceSetFile(uiSet, vsStrands, vsNeighbours);
    ReplaceExports(uiSet, vsStrands, vsNeighbours);
    uiOpenStrands = uint32_t(vsStrands.size());
    sigprocmask(SIG_SETMASK, &setBefore, nullptr);
}

void RecordImprovementOutcome(uint32_t uiSet, const std::string& sOutcome, uint32_t uiBefore)
{
    SetEntries(uiSet);
    vuiSetBefore[uiSet - 1] = uiBefore;
    // The log ends without a line break; each outcome line starts with one.
    const std::string sLog = Name + "log.txt";
    if (!WriteFileChecked(sLog, "a", "\nSet " + std::to_string(uiSet) + ": " + sOutcome) || !SyncFileChecked(sLog))
        RecordWriteFailed();
}

std::vector<std::string> RecordSetSummaries()
{
    std::vector<std::string> vsLines;
    for (size_t k = 0; k < vuiSetSize.size(); ++k) {
        std::string sLine = "Set" + std::to_string(k + 1) + ".txt: ";
        if (vuiSetBefore[k] != UINT32_MAX)
            sLine += std::to_string(vuiSetBefore[k]) + " -> " + std::to_string(vuiSetSize[k]) +
                     " strands after improvement, ";
        else sLine += Plural(vuiSetSize[k], "strand", "strands") + ", ";
        sLine += vbSetLimited[k] ? "ended by the attempt limit" : "complete";
        vsLines.push_back(sLine);
    }
    return vsLines;
}

void RecordRunEnd()
{
    if (bOptTsv) SyncRecordFile(TsvPath());
    SyncOutputDirectory();
}
