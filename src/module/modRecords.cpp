#include "modRecords.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <unordered_map>

#include "modChecks.h"
#include "modConfig.h"
#include "modConsole.h"
#include "modDistanceReport.h"
#include "modEnergyPhysical.h"
#include "modOptions.h"
#include "modOutput.h"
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
static const char* const pcTsvName = "strands.tsv";
// The distance figures per set (--tsv with --distances or a distance rule).
static const char* const pcDistanceTsvName = "distances.tsv";
// The sibling directory in which an improved set's files are built, and
// the prefix of a temporary file where no directory can be swapped; both
// hidden, so that neither is taken for a result.
static const char* const pcSwapSuffix = ".varno-swap-";
static const char* const pcTempPrefix = ".varno-tmp-";

static std::string sSetBlock;   // strand (and deltaG) lines not yet written, each ended by a newline
static std::string sFastaBlock; // FASTA records not yet written
static std::string sTsvBlock;   // TSV records not yet written
static uint32_t uiBlockCount;   // strands in the blocks
static bool bHoldStrands;       // the search of an improved set: its strands wait in the blocks until it ends
static std::chrono::steady_clock::time_point tBlockStart; // when the blocks were last written
// What the run's sets hold, for an interruption and the closing summary.
static uint32_t uiOpenSet;                        // set whose file is being written, 0 between sets
static uint32_t uiOpenStrands;                    // strands in that set file
static std::vector<uint32_t> vuiSetSize;          // by set - 1: final size of each finished set
static std::vector<uint32_t> vuiSetBefore;        // by set - 1: size before the improvement (the final one without)
static std::vector<bool> vbSetLimited;            // by set - 1: ended by the attempt limit
static std::vector<std::string> vsSetStop;        // by set - 1: the search's or walk's reason for its attempt-limit
                                                  // line; empty without it
static std::vector<std::string> vsSetImproved;    // by set - 1: the improvement's outcome line; empty without
static std::vector<RecordSetFigures> vrsfFigures; // by set - 1: the energy figures of its rows of strands.tsv
static uint32_t uiStoppedSet;                     // set whose improvement a signal stopped, 0 when none
static std::string sStoppedWhy;                   // "improvement stopped by SIGINT after 33 s"
static uint32_t uiStoppedStrands;                 // strands of that set as kept
// The strand's own energy figures (Tm, hairpin, homodimer) of the rows of
// the set being written, by strand: the complete set's figures and a
// replaced set's rows reuse them.
static std::unordered_map<std::string, std::array<double, 3>> mapStrandFigures;

void ResetRecords()
{
    sSetBlock.clear();
    sFastaBlock.clear();
    sTsvBlock.clear();
    uiBlockCount = 0;
    bHoldStrands = false;
    tBlockStart = std::chrono::steady_clock::now();
    uiOpenSet = 0;
    uiOpenStrands = 0;
    vuiSetSize.clear();
    vuiSetBefore.clear();
    vbSetLimited.clear();
    vsSetStop.clear();
    vsSetImproved.clear();
    vrsfFigures.clear();
    uiStoppedSet = 0;
    sStoppedWhy.clear();
    uiStoppedStrands = 0;
    mapStrandFigures.clear();
}

// The one exit after a failed write of a set's records: the file and the
// reason on standard error, then "Error writing output-file" and "Exit
// programm with error 3." without a line break on standard output.
[[noreturn]] static void RecordWriteFailed(const std::string& sPath)
{
    std::cout.flush();
    std::cerr << "varno: cannot write '" << sPath << "': " << std::strerror(iFileError != 0 ? iFileError : EIO)
              << std::endl;
    ConsoleErrorOut() << "Error writing output-file" << std::endl << "Exit programm with error 3." << std::flush;
    ExitProgram(3);
}

// ------------------------------------------------------------ files

// The files of the run, by their names in the run directory; every one is
// written through the directory's descriptor, opened once (modOutput).
static std::string SetFileName(uint32_t uiSet)
{
    return "Set" + std::to_string(uiSet) + ".txt";
}

static std::string FastaName(uint32_t uiSet)
{
    return "Set" + std::to_string(uiSet) + ".fasta";
}

// The run directory's descriptor; its failure is one of sFile.
static int RecordDirectory(const std::string& sFile)
{
    const int iDirFd = RunDirectory();
    if (iDirFd < 0) RecordWriteFailed(Name + sFile);
    return iDirFd;
}

// Appends a record (its own line ends included) to a file of the run.
static void AppendRecord(const std::string& sFile, const std::string& sRecord)
{
    if (!WriteFileAt(RecordDirectory(sFile), sFile, "a", sRecord)) RecordWriteFailed(Name + sFile);
}

// One file's part of a record group, or one file of a replacement.
struct FileText {
    std::string sFile;
    std::string sText;
};

// Replaces files of the run by new texts, in one step where it can (below).
static void ReplaceFiles(const std::vector<FileText>& vNew);

// Appends the records of one strand (or one block of strands) to the set
// file and its exports as one group: when an append fails, the files
// appended before it are cut back as well, so that every export still
// lists exactly the strands of its set file; then the run ends (status 3).
static void AppendGroup(const std::vector<FileText>& vRecords)
{
    const int iDirFd = RecordDirectory(vRecords.front().sFile);
    std::vector<off_t> vliSizes;
    for (const FileText& rec : vRecords) {
        off_t liSize = 0;
        if (!WriteFileAt(iDirFd, rec.sFile, "a", rec.sText, &liSize)) {
            const int iError = iFileError;
            for (size_t k = 0; k < vliSizes.size(); ++k) (void)CutFileAt(iDirFd, vRecords[k].sFile, vliSizes[k]);
            iFileError = iError;
            RecordWriteFailed(Name + rec.sFile);
        }
        vliSizes.push_back(liSize);
    }
}

static void SyncRecordFile(const std::string& sFile)
{
    if (!SyncFileAt(RecordDirectory(sFile), sFile)) RecordWriteFailed(Name + sFile);
}

// The run directory itself (the working directory when Name is empty).
static void SyncRunDirectory()
{
    if (!SyncFileAt(RecordDirectory(""), ".")) RecordWriteFailed(Name.empty() ? std::string("./") : Name);
}

// The whole text of a file of the run; a missing file reads as empty.
static std::string ReadWholeFile(const std::string& sFile)
{
    const int iFd = openat(RecordDirectory(sFile), sFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (iFd < 0 && errno == ENOENT) return std::string();
    if (iFd < 0) {
        iFileError = errno;
        RecordWriteFailed(Name + sFile);
    }
    std::string sText;
    char acBuffer[65536];
    for (;;) {
        const ssize_t iRead = read(iFd, acBuffer, sizeof acBuffer);
        if (iRead < 0 && errno == EINTR) continue;
        if (iRead < 0) {
            iFileError = errno;
            close(iFd);
            RecordWriteFailed(Name + sFile);
        }
        if (iRead == 0) break;
        sText.append(acBuffer, size_t(iRead));
    }
    close(iFd);
    return sText;
}

void WriteToFile(std::string sRecord, uint32_t uiSet)
{
    AppendRecord(SetFileName(uiSet), sRecord + "\n");
}

void SyncSetFile(uint32_t uiSet)
{
    SyncRecordFile(SetFileName(uiSet));
}

// Syncs a directory that holds an entry of the run; one that may not be
// read is not the run's own, and that is no failure of the run.
static void SyncHoldingDirectory(const std::string& sDir)
{
    const int iFd = open(sDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iFd < 0) return;
    close(iFd);
    if (!SyncFileChecked(sDir)) RecordWriteFailed(sDir);
}

void SyncOutputDirectory()
{
    SyncRunDirectory();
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

// The FASTA and TSV records of strand uiIndex of set uiSet. sDeltaG is the
// value text (empty when deltaG is off), sNeighbour empty without neighbours.
static std::string FastaRecord(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sDeltaG,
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

// The strands' own energy figures into pf, each computed once per set.
static void StrandFigures(const std::vector<std::string>& vsStrands, PhysicalFigures& pf)
{
    PhysicalFigures pfNew;
    for (const std::string& sStrand : vsStrands) {
        auto it = mapStrandFigures.find(sStrand);
        if (it == mapStrandFigures.end()) {
            PhysicalComputeStrands({sStrand}, pfNew);
            it = mapStrandFigures
                     .emplace(sStrand, std::array<double, 3>{pfNew.vdTm[0], pfNew.vdHairpin[0], pfNew.vdHomodimer[0]})
                     .first;
        }
        pf.vdTm.push_back(it->second[0]);
        pf.vdHairpin.push_back(it->second[1]);
        pf.vdHomodimer.push_back(it->second[2]);
    }
}

static std::string TsvRecord(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sDeltaG,
                             const std::string& sNeighbour)
{
    std::string sRow = std::to_string(uiSet) + "\t" + std::to_string(uiIndex) + "\t" + sStrand + "\t" +
                       std::to_string(GCcontent(sStrand)) + "\t" + sDeltaG + "\t" + sNeighbour;
    if (bOptEnergy) {
        PhysicalFigures pf;
        StrandFigures({sStrand}, pf);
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

// The values of a strand whose deltaG (when on) is fDeltaG.
static StrandValues ValuesWith(float fDeltaG, const std::string& sNeighbour)
{
    StrandValues values;
    if (bPostProcess) {
        values.fDeltaG = fDeltaG;
        values.sDeltaG = DeltaGText(fDeltaG);
    }
    if (bNeighboringsequences) values.sPaired = sNeighbour;
    return values;
}

static StrandValues ValuesOf(const std::string& sStrand, const std::string& sNeighbour)
{
    return ValuesWith(bPostProcess ? PostProcess(sStrand) : 0.0f, sNeighbour);
}

// ---------------------------------------------------------- the set

// The entries of set uiSet in the tables of the sets, made when needed.
static void SetEntries(uint32_t uiSet)
{
    if (vuiSetSize.size() >= uiSet) return;
    vuiSetSize.resize(uiSet, 0);
    vuiSetBefore.resize(uiSet, UINT32_MAX);
    vbSetLimited.resize(uiSet, false);
    vsSetStop.resize(uiSet);
    vsSetImproved.resize(uiSet);
}

// The records an interruption leaves, once the record in flight is whole:
// the walk's blocks written, the mark line in the open set file, the log
// line, all forced to disk, and one line on standard error.
static void RecordInterrupted(int iSignal)
{
    const std::string sSignal = SignalName(iSignal);
    const uint32_t uiFinished = uiOpenSet != 0 ? uiOpenSet - 1 : uint32_t(vuiSetSize.size());
    std::string sLog = "\nInterrupted by " + sSignal;
    if (uiOpenSet == 0 && uiStoppedSet != 0) {
        sLog += " after set " + std::to_string(uiStoppedSet) + ", whose improvement it stopped";
    } else if (uiOpenSet != 0) {
        RecordFlushBlocks(uiOpenSet);
        WriteToFile("Interrupted by " + sSignal + ": set not finished, " + std::to_string(uiOpenStrands) +
                        " strands above.",
                    uiOpenSet);
        SyncSetFile(uiOpenSet);
        if (bOptFasta) SyncRecordFile(FastaName(uiOpenSet));
        sLog += " in set " + std::to_string(uiOpenSet) + " after " + Plural(uiOpenStrands, "strand", "strands") +
                "; the set is not finished";
    } else {
        sLog += " between sets";
    }
    sLog += "; sets finished: " + std::to_string(uiFinished);
    AppendRecord("log.txt", sLog);
    SyncRecordFile("log.txt");
    if (bOptTsv) SyncRecordFile(pcTsvName);
    if (bOptTsv && DistanceReportWanted()) SyncRecordFile(pcDistanceTsvName);
    SyncOutputDirectory();
    ProgressQuiet();
    std::cout.flush();
    const std::string sDir = Name.empty() ? std::string("./") : Name;
    if (uiOpenSet == 0 && uiStoppedSet != 0) {
        // A stopped improvement finished its set: the run ends as a
        // finished one would, with the closing summary on a terminal.
        std::cerr << "Set" << uiStoppedSet << ".txt: " << sStoppedWhy << ": "
                  << Plural(uiStoppedStrands, "strand", "strands") << ", every rule holds; " << sDir << " holds "
                  << Plural(uiFinished, "finished set", "finished sets") << "." << std::endl;
        ProgressSummary(Name, RecordSetSummaries());
        return;
    }
    std::cerr << "Interrupted by " << sSignal << ": " << sDir << " holds "
              << Plural(uiFinished, "finished set", "finished sets");
    if (uiOpenSet != 0)
        std::cerr << " and Set" << uiOpenSet << ".txt, cut after " << Plural(uiOpenStrands, "strand", "strands")
                  << " and marked as interrupted";
    std::cerr << "." << std::endl;
}

void RecordRunStart()
{
    if (bOptTsv && DistanceReportWanted()) AppendRecord(pcDistanceTsvName, DistanceTsvHeader());
    if (bOptTsv && !bOptEnergy) AppendRecord(pcTsvName, pcTsvHeader);
    if (bOptTsv && bOptEnergy)
        AppendRecord(pcTsvName, std::string(pcTsvHeader, std::strlen(pcTsvHeader) - 1) + pcTsvEnergyHeader + "\n");
    pfnInterruptHook = &RecordInterrupted;
    CheckInterrupt();
}

void RecordSetHeader(uint32_t uiSet, std::time_t tSetStart)
{
    std::vector<FileText> vRecords = {
        {SetFileName(uiSet), "Set Number " + std::to_string(uiSet) + " - " + ClockText(tSetStart) + "\n"}};
    if (bOptFasta) vRecords.push_back({FastaName(uiSet), ""});
    AppendGroup(vRecords);
    // The search of a set to improve writes its strands in one step when it
    // ends, so that a kill leaves its files agreeing (RecordHeldStrands).
    // The walk writes its blocks as it goes: the improvement then replaces them.
    bHoldStrands = bOptImprove && !bOptWalk;
    RecordBlocksBegin();
    SetEntries(uiSet);
    uiOpenSet = uiSet;
    uiOpenStrands = 0;
    CheckInterrupt();
}

// The deltaG values of set uiSet as its set file holds them, kept for the
// report, which draws them: only with deltaG on and a report to write.
static std::vector<float>* KeptDeltaG(uint32_t uiSet)
{
    if (!bPostProcess || sOptReport.empty()) return nullptr;
    if (vrsfFigures.size() < uiSet) vrsfFigures.resize(uiSet);
    return &vrsfFigures[uiSet - 1].vfDeltaG;
}

// The records of one strand: the set file's lines, the FASTA record and
// the table row, each ending in a line break.
static void StrandRecords(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sNeighbour,
                          std::string& sSet, std::string& sFasta, std::string& sTsv)
{
    sSet += StrandLine(sStrand, sNeighbour);
    sSet += '\n';
    const StrandValues values = ValuesOf(sStrand, sNeighbour);
    if (std::vector<float>* pvfKept = KeptDeltaG(uiSet)) pvfKept->push_back(values.fDeltaG);
    if (bPostProcess) {
        sSet += DeltaGLine(values.fDeltaG);
        sSet += '\n';
    }
    if (bOptFasta) sFasta += FastaRecord(uiSet, uiIndex, sStrand, values.sDeltaG, values.sPaired);
    if (bOptTsv) sTsv += TsvRecord(uiSet, uiIndex, sStrand, values.sDeltaG, values.sPaired);
}

// The group of records of the set file and its exports, as AppendGroup takes it.
static std::vector<FileText> GroupOf(uint32_t uiSet, std::string sSet, std::string sFasta, std::string sTsv)
{
    std::vector<FileText> vRecords = {{SetFileName(uiSet), std::move(sSet)}};
    if (bOptFasta && !sFasta.empty()) vRecords.push_back({FastaName(uiSet), std::move(sFasta)});
    if (bOptTsv && !sTsv.empty()) vRecords.push_back({pcTsvName, std::move(sTsv)});
    return vRecords;
}

void RecordStrand(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sNeighbour)
{
    if (bHoldStrands) {
        StrandRecords(uiSet, uiIndex, sStrand, sNeighbour, sSetBlock, sFastaBlock, sTsvBlock);
        ++uiBlockCount;
    } else {
        std::string sSet, sFasta, sTsv;
        StrandRecords(uiSet, uiIndex, sStrand, sNeighbour, sSet, sFasta, sTsv);
        AppendGroup(GroupOf(uiSet, std::move(sSet), std::move(sFasta), std::move(sTsv)));
        ++uiOpenStrands;
    }
    ProgressQuiet();
    std::cout << uiIndex << ". sequence: " << StrandLine(sStrand, sNeighbour) << std::endl;
    CheckInterrupt();
}

void RecordFlushBlocks(uint32_t uiSet)
{
    if (!sSetBlock.empty()) AppendGroup(GroupOf(uiSet, sSetBlock, sFastaBlock, sTsvBlock));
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
    StrandRecords(uiSet, uiIndex, sStrand, sNeighbour, sSetBlock, sFastaBlock, sTsvBlock);
    ++uiBlockCount;
    if (uiBlockCount >= uiBlockStrands ||
        ((uiBlockCount & 63) == 0 && std::chrono::steady_clock::now() - tBlockStart >= durBlock))
        RecordFlushBlocks(uiSet);
}

void RecordNoGuarantee(uint32_t uiSet, const std::string& sReason)
{
    // Held strands come first: the line follows them in their block.
    if (bHoldStrands) sSetBlock += std::string(pcNoGuarantee) + "\n";
    else WriteToFile(pcNoGuarantee, uiSet);
    SetEntries(uiSet);
    vbSetLimited[uiSet - 1] = true;
    vsSetStop[uiSet - 1] = sReason;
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
// set is complete: the rows are made again from their sequences (the
// strands' own figures as their rows had them, the pairs computed now) and
// the table replaced as a whole, so that an interruption leaves the old
// rows or the new ones. The figures are kept for the report.
static void CompleteTsvEnergy(uint32_t uiSet)
{
    std::istringstream issOld(ReadWholeFile(pcTsvName));
    std::vector<std::string> vsRows, vsStrands;
    std::vector<size_t> vuiSetRows;
    const std::string sPrefix = std::to_string(uiSet) + "\t";
    std::string sLine;
    while (std::getline(issOld, sLine)) {
        if (!vsRows.empty() && sLine.rfind(sPrefix, 0) == 0) {
            vuiSetRows.push_back(vsRows.size());
            vsStrands.push_back(TabFields(sLine)[2]);
        }
        vsRows.push_back(sLine);
    }
    if (vuiSetRows.empty()) return;
    if (vrsfFigures.size() < uiSet) vrsfFigures.resize(uiSet);
    RecordSetFigures& rsf = vrsfFigures[uiSet - 1];
    rsf.pf = PhysicalFigures();
    StrandFigures(vsStrands, rsf.pf);
    mapStrandFigures.clear();
    PhysicalComputePairs(vsStrands, uiOptJobs, 0, rsf.pf);
    const PhysicalFigures& pf = rsf.pf;
    rsf.vsStrands = vsStrands;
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
    ReplaceFiles({{pcTsvName, sText}});
}

// The distance row of set uiSet, from its rows of strands.tsv, which hold
// the set as it ends. Every set a run makes keeps the window rule.
static void WriteSetDistances(uint32_t uiSet)
{
    std::istringstream issTable(ReadWholeFile(pcTsvName));
    std::vector<std::string> vsStrands;
    std::vector<uint32_t> vuiNumbers;
    const std::string sPrefix = std::to_string(uiSet) + "\t";
    std::string sLine;
    for (bool bHeader = true; std::getline(issTable, sLine); bHeader = false)
        if (!bHeader && sLine.rfind(sPrefix, 0) == 0) {
            vsStrands.push_back(TabFields(sLine)[2]);
            vuiNumbers.push_back(uint32_t(vsStrands.size()));
        }
    const DistanceSetReport dsr = DistanceReportOf(vsStrands, vuiNumbers, 0, true, uiCriton);
    AppendRecord(pcDistanceTsvName, DistanceTsvRow(dsr, std::to_string(uiSet)));
}

void RecordSetEnd(uint32_t uiSet, double dSeconds)
{
    if (bOptTsv && bOptEnergy) CompleteTsvEnergy(uiSet);
    if (bOptTsv && DistanceReportWanted()) WriteSetDistances(uiSet);
    std::ostringstream ossTiming;
    ossTiming << "\nTime needed to generate set takes " << dSeconds << " seconds\n";
    WriteToFile(ossTiming.str(), uiSet);
    SyncSetFile(uiSet);
    if (bOptFasta) SyncRecordFile(FastaName(uiSet));
    uiOpenSet = 0;
    uiOpenStrands = 0;
    CheckInterrupt();
}

// ------------------------------------------------------ improved set

// The entries of the run directory iDirFd; false when one of them is not
// a regular file (a hard link cannot carry it into the new directory).
static bool ListRegularFiles(int iDirFd, std::vector<std::string>& vsNames)
{
    const int iCopy = dup(iDirFd);
    DIR* pDir = iCopy < 0 ? nullptr : fdopendir(iCopy);
    if (pDir == nullptr) {
        if (iCopy >= 0) close(iCopy);
        return false;
    }
    rewinddir(pDir);
    bool bRegular = true;
    while (const dirent* pEntry = readdir(pDir)) {
        const std::string sEntry = pEntry->d_name;
        if (sEntry == "." || sEntry == "..") continue;
        struct stat stEntry;
        if (fstatat(iDirFd, sEntry.c_str(), &stEntry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(stEntry.st_mode))
            bRegular = false;
        vsNames.push_back(sEntry);
    }
    closedir(pDir);
    return bRegular;
}

// Removes the entries vsNames from iFd and the directory sSwap beside the
// run directory, as far as they go: what is left is hidden and outside it.
static void RemoveSwapDirectory(int iFd, const std::vector<std::string>& vsNames, const std::string& sSwap)
{
    for (const std::string& sEntry : vsNames) unlinkat(iFd, sEntry.c_str(), 0);
    unlinkat(iRunParentFd, sSwap.c_str(), AT_REMOVEDIR);
}

static bool Replaced(const std::vector<FileText>& vNew, const std::string& sEntry)
{
    for (const FileText& file : vNew)
        if (file.sFile == sEntry) return true;
    return false;
}

// Puts vNew in place of those files of the run directory in one step: a
// new directory beside it ("." + its name + ".varno-swap-" + pid) gets the
// new files and hard links to all others, and renameat2(RENAME_EXCHANGE)
// swaps the two, so that a kill at any point leaves either the old or the
// new files under the run directory's name; the old directory is then
// removed. False, with nothing changed, where the swap is not possible:
// no parent to swap in, the run directory moved or replaced, an entry that
// is not a regular file, a file system without hard links or without the
// exchange. A failed write ends the run (status 3) with the old files kept.
static bool SwapInFiles(const std::vector<FileText>& vNew)
{
    const int iDirFd = RecordDirectory(vNew.front().sFile);
    struct stat stDir, stName;
    if (iRunParentFd < 0 || sRunDirBase.empty() || fstat(iDirFd, &stDir) != 0 ||
        fstatat(iRunParentFd, sRunDirBase.c_str(), &stName, AT_SYMLINK_NOFOLLOW) != 0 ||
        stDir.st_dev != stName.st_dev || stDir.st_ino != stName.st_ino)
        return false;
    std::vector<std::string> vsOld;
    if (!ListRegularFiles(iDirFd, vsOld)) return false;
    const std::string sSwap = "." + sRunDirBase + pcSwapSuffix + std::to_string(getpid());
    if (mkdirat(iRunParentFd, sSwap.c_str(), stDir.st_mode & 07777) != 0) return false;
    const int iNewFd = openat(iRunParentFd, sSwap.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // The mode as the run directory has it, whatever the umask.
    if (iNewFd >= 0) (void)fchmod(iNewFd, stDir.st_mode & 07777);
    if (iNewFd < 0) {
        unlinkat(iRunParentFd, sSwap.c_str(), AT_REMOVEDIR);
        return false;
    }
    std::vector<std::string> vsMade;
    for (const std::string& sEntry : vsOld) {
        if (Replaced(vNew, sEntry)) continue;
        if (linkat(iDirFd, sEntry.c_str(), iNewFd, sEntry.c_str(), 0) != 0) {
            RemoveSwapDirectory(iNewFd, vsMade, sSwap);
            close(iNewFd);
            return false;
        }
        vsMade.push_back(sEntry);
    }
    for (const FileText& file : vNew) {
        vsMade.push_back(file.sFile);
        if (WriteFileAt(iNewFd, file.sFile, "w", file.sText) && SyncFileAt(iNewFd, file.sFile)) continue;
        const int iError = iFileError;
        RemoveSwapDirectory(iNewFd, vsMade, sSwap);
        close(iNewFd);
        iFileError = iError;
        RecordWriteFailed(Name + file.sFile);
    }
    const bool bSynced = SyncFileAt(iNewFd, ".");
    if (!bSynced || renameat2(iRunParentFd, sSwap.c_str(), iRunParentFd, sRunDirBase.c_str(), RENAME_EXCHANGE) != 0) {
        const int iError = bSynced ? errno : iFileError;
        RemoveSwapDirectory(iNewFd, vsMade, sSwap);
        close(iNewFd);
        // Without the exchange the files are replaced one by one instead.
        if (bSynced && (iError == EINVAL || iError == ENOSYS || iError == EXDEV || iError == EPERM || iError == EBUSY))
            return false;
        iFileError = iError;
        RecordWriteFailed(Name);
    }
    // The old directory now has the hidden name and goes; the new one is
    // the run directory from here on.
    RemoveSwapDirectory(iDirFd, vsOld, sSwap);
    SetRunDirectory(iNewFd);
    if (!SyncFileAt(iRunParentFd, ".")) RecordWriteFailed(Name);
    return true;
}

// Where no directory can be swapped: each file written beside itself under
// a hidden name, forced to disk and renamed over it. Not one step: a kill
// between two renames leaves some files new and others old.
static void ReplaceOneByOne(const std::vector<FileText>& vNew)
{
    for (const FileText& file : vNew) {
        const int iDirFd = RecordDirectory(file.sFile);
        const std::string sTemp = pcTempPrefix + file.sFile;
        if (!WriteFileAt(iDirFd, sTemp, "w", file.sText) || !SyncFileAt(iDirFd, sTemp)) {
            const int iError = iFileError;
            unlinkat(iDirFd, sTemp.c_str(), 0);
            iFileError = iError;
            RecordWriteFailed(Name + file.sFile);
        }
        if (renameat(iDirFd, sTemp.c_str(), iDirFd, file.sFile.c_str()) != 0) {
            iFileError = errno;
            unlinkat(iDirFd, sTemp.c_str(), 0);
            RecordWriteFailed(Name + file.sFile);
        }
    }
    SyncRunDirectory();
}

// Replaces files of the run by new texts as one step where the file system
// allows it. Interrupt signals are held off throughout, so that not even a
// second one leaves a temporary file behind or one file old and another new.
static void ReplaceFiles(const std::vector<FileText>& vNew)
{
    sigset_t setHold, setBefore;
    sigemptyset(&setHold);
    for (int iSignal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&setHold, iSignal);
    sigprocmask(SIG_BLOCK, &setHold, &setBefore);
    if (!SwapInFiles(vNew)) ReplaceOneByOne(vNew);
    sigprocmask(SIG_SETMASK, &setBefore, nullptr);
}

// The set file with the final strands: the header record as written, the
// strand records, and the attempt-limit line when there was one.
static std::string ReplacedSetFile(uint32_t uiSet, const std::vector<std::string>& vsStrands,
                                   const std::vector<std::string>& vsNeighbours, const std::vector<float>& vfDeltaG)
{
    const std::string sOld = ReadWholeFile(SetFileName(uiSet));
    const size_t uiFirstEnd = sOld.find('\n');
    if (uiFirstEnd == std::string::npos || uiFirstEnd + 1 >= sOld.size()) {
        iFileError = EIO;
        RecordWriteFailed(Name + SetFileName(uiSet));
    }
    std::string sText = sOld.substr(0, uiFirstEnd + 2);
    for (size_t k = 0; k < vsStrands.size(); ++k) {
        sText += StrandLine(vsStrands[k], vsNeighbours[k]) + "\n";
        if (bPostProcess) sText += DeltaGLine(vfDeltaG[k]) + "\n";
    }
    // Built step by step: g++ 12 warns falsely about "\n" + std::string.
    std::string sNoGuarantee = "\n";
    sNoGuarantee += pcNoGuarantee;
    sNoGuarantee += '\n';
    if (sOld.find(sNoGuarantee) != std::string::npos) sText += sNoGuarantee.substr(1);
    return sText;
}

// The table with the final strands: the rows of earlier sets stay, this
// set's rows become the last ones.
static std::string ReplacedTable(uint32_t uiSet, const std::string& sRows)
{
    std::istringstream issOld(ReadWholeFile(pcTsvName));
    std::string sText, sLine;
    const std::string sPrefix = std::to_string(uiSet) + "\t";
    bool bFirst = true;
    while (std::getline(issOld, sLine)) {
        if (bFirst || sLine.rfind(sPrefix, 0) != 0) sText += sLine + "\n";
        bFirst = false;
    }
    return sText + sRows;
}

void RecordReplaceSet(uint32_t uiSet, const std::vector<std::string>& vsStrands,
                      const std::vector<std::string>& vsNeighbours)
{
    // deltaG once per strand, for the set file, the exports and the report.
    std::vector<float> vfDeltaG;
    if (bPostProcess)
        for (const std::string& sStrand : vsStrands) vfDeltaG.push_back(PostProcess(sStrand));
    std::vector<FileText> vNew = {{SetFileName(uiSet), ReplacedSetFile(uiSet, vsStrands, vsNeighbours, vfDeltaG)}};
    std::string sFasta, sTsv;
    for (size_t k = 0; k < vsStrands.size(); ++k) {
        const StrandValues values = ValuesWith(bPostProcess ? vfDeltaG[k] : 0.0f, vsNeighbours[k]);
        if (bOptFasta) sFasta += FastaRecord(uiSet, uint32_t(k + 1), vsStrands[k], values.sDeltaG, values.sPaired);
        if (bOptTsv) sTsv += TsvRecord(uiSet, uint32_t(k + 1), vsStrands[k], values.sDeltaG, values.sPaired);
    }
    if (bOptFasta) vNew.push_back({FastaName(uiSet), sFasta});
    if (bOptTsv) vNew.push_back({pcTsvName, ReplacedTable(uiSet, sTsv)});
    ReplaceFiles(vNew);
    uiOpenStrands = uint32_t(vsStrands.size());
    if (std::vector<float>* pvfKept = KeptDeltaG(uiSet)) *pvfKept = std::move(vfDeltaG);
}

void RecordHeldStrands(uint32_t uiSet)
{
    bHoldStrands = false;
    if (sSetBlock.empty()) return;
    std::vector<FileText> vNew = {{SetFileName(uiSet), ReadWholeFile(SetFileName(uiSet)) + sSetBlock}};
    if (bOptFasta) vNew.push_back({FastaName(uiSet), ReadWholeFile(FastaName(uiSet)) + sFastaBlock});
    if (bOptTsv) vNew.push_back({pcTsvName, ReadWholeFile(pcTsvName) + sTsvBlock});
    ReplaceFiles(vNew);
    uiOpenStrands += uiBlockCount;
    RecordBlocksBegin();
    // The search's set is whole now: a signal noted from here on is left to
    // the improvement that follows, which stops at once and keeps this set.
}

void RecordImprovementOutcome(uint32_t uiSet, const std::string& sOutcome, uint32_t uiBefore)
{
    SetEntries(uiSet);
    vuiSetBefore[uiSet - 1] = uiBefore;
    vsSetImproved[uiSet - 1] = sOutcome;
    // The log ends without a line break; each outcome line starts with one.
    AppendRecord("log.txt", "\nSet " + std::to_string(uiSet) + ": " + sOutcome);
    SyncRecordFile("log.txt");
}

void RecordImprovementStopped(uint32_t uiSet, int iSignal, double dSeconds, uint32_t uiStrands)
{
    // Whole seconds, cut down: never more than the wall time the summary shows.
    const std::string sAfter = " after " + std::to_string(uint64_t(dSeconds)) + " s";
    uiStoppedSet = uiSet;
    sStoppedWhy = "improvement stopped by " + std::string(SignalName(iSignal)) + sAfter;
    uiStoppedStrands = uiStrands;
    // A comment line, which every reader of set files passes over.
    WriteToFile("# Improvement stopped by " + std::string(SignalName(iSignal)) + sAfter + ": " +
                    Plural(uiStrands, "strand", "strands") + ", every rule holds.",
                uiSet);
}

std::vector<std::string> RecordSetSummaries()
{
    std::vector<std::string> vsLines;
    for (size_t k = 0; k < vuiSetSize.size(); ++k) {
        std::string sLine = "Set" + std::to_string(k + 1) + ".txt: ";
        const bool bStopped = k + 1 == uiStoppedSet;
        if (vuiSetBefore[k] != UINT32_MAX)
            sLine += std::to_string(vuiSetBefore[k]) + " -> " + std::to_string(vuiSetSize[k]) +
                     (bStopped ? " strands, " : " strands after improvement, ");
        else sLine += Plural(vuiSetSize[k], "strand", "strands") + ", ";
        if (bStopped) sLine += sStoppedWhy + ", every rule holds";
        else sLine += vbSetLimited[k] ? "ended by the attempt limit" : "complete";
        vsLines.push_back(sLine);
    }
    return vsLines;
}

std::vector<RecordSetOutcome> RecordSetOutcomes()
{
    std::vector<RecordSetOutcome> vrso;
    for (size_t k = 0; k < vuiSetSize.size(); ++k) {
        RecordSetOutcome rso;
        rso.uiStrands = vuiSetSize[k];
        rso.uiBefore = vuiSetBefore[k] != UINT32_MAX ? vuiSetBefore[k] : vuiSetSize[k];
        // A set without the attempt-limit line ended at SeqMax or when no
        // strand was left to add, as its count line tells.
        if (vbSetLimited[k]) rso.sStop = vsSetStop[k];
        else if (rso.uiBefore >= uiSeqMax) rso.sStop = "SeqMax " + std::to_string(uiSeqMax) + " reached";
        else rso.sStop = "no strand left to add";
        rso.sImprovement = vsSetImproved[k];
        vrso.push_back(rso);
    }
    return vrso;
}

void RecordRunEnd()
{
    if (bOptTsv) SyncRecordFile(pcTsvName);
    SyncOutputDirectory();
}

std::vector<RecordSetFigures> RecordEnergyFigures()
{
    return vrsfFigures;
}
