#include "modDemux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>

#include "modDemuxExport.h"
#include "modDistance.h"
#include "modJson.h"
#include "modOptions.h"
#include "modProgress.h"
#include "modReport.h"
#include "modShared.h"

// Reads decoded together: read on the calling thread, decoded by --jobs
// threads, written in order. On one thread few enough that the chunk's
// text is still in the processor's cache when it is decoded and written (a
// larger chunk makes a cache miss of every read's first letters); on more,
// enough for each thread's start to be worth it.
static const size_t uiChunkReads = 1u << 12;
static const size_t uiChunkReadsPerJob = 1u << 15;
// Output text kept before it is appended to its files.
static const size_t uiFlushBytes = size_t(16) << 20;
// The temporary directory inside DIR that holds the files until the end.
static const char* const pcPartialDir = ".varno-demux-partial";

// Where the barcode lies in each read.
enum BarcodePlaceKind { ePlaceStart, ePlaceEnd, ePlaceAfter };
struct BarcodePlace {
    BarcodePlaceKind eKind = ePlaceStart;
    size_t uiOffset = 0; // bases skipped before it (ePlaceStart)
    std::string sAfter;  // the sequence it follows (ePlaceAfter)
};

// The run's output directory: what was made, for removal on failure.
static std::string sOutDir;                     // DIR as given
static bool bMadeOutDir;                        // DIR was created by this run
static int iPartialFd = -1;                     // the temporary directory, open
static std::vector<std::string> vsPartialFiles; // files made in it, in order

void ResetDemux()
{
    sOutDir.clear();
    bMadeOutDir = false;
    if (iPartialFd >= 0) close(iPartialFd);
    iPartialFd = -1;
    vsPartialFiles.clear();
}

// ------------------------------------------------------------ refusals

[[noreturn]] static void RefuseDemux(const std::string& sWhat)
{
    std::cerr << "varno: " << sWhat << "\nTry 'varno --help' for the options." << std::endl;
    ExitProgram(2);
}

// Removes what the run wrote: the temporary directory with its files, and
// DIR when the run made it.
static void RemovePartial()
{
    if (iPartialFd >= 0) {
        for (const std::string& sFile : vsPartialFiles) unlinkat(iPartialFd, sFile.c_str(), 0);
        close(iPartialFd);
        iPartialFd = -1;
        rmdir((sOutDir + "/" + pcPartialDir).c_str());
    }
    vsPartialFiles.clear();
    if (bMadeOutDir) rmdir(sOutDir.c_str());
    bMadeOutDir = false;
}

[[noreturn]] static void FailDemux(const std::string& sMessage, int iStatus)
{
    ProgressQuiet();
    RemovePartial();
    std::cerr << "varno: " << sMessage << std::endl;
    ExitProgram(iStatus);
}

static void InterruptedDemux(int iSignal)
{
    ProgressQuiet();
    RemovePartial();
    std::cerr << "varno: " << SignalName(iSignal) << ": the reads were not all sorted; nothing is left in " << sOutDir
              << std::endl;
}

// ------------------------------------------------------------ options

bool DemuxRequested()
{
    return !sOptDemux.empty() || !sOptDemux2.empty() || !sOptReads.empty() || !sOptBarcodeAt.empty() ||
           !sOptBarcodeAfter.empty() || !sOptDemuxDistance.empty() || bOptDemuxRadius || bOptDemuxTsv ||
           !sOptExport.empty();
}

const char* DemuxDistanceName(DemuxDistance eDistance)
{
    return eDistance == eDemuxHamming ? "hamming" : eDistance == eDemuxEdit ? "edit" : "seqlev";
}

static DemuxDistance ParseDistance()
{
    if (sOptDemuxDistance.empty() || sOptDemuxDistance == "hamming") return eDemuxHamming;
    if (sOptDemuxDistance == "edit") return eDemuxEdit;
    if (sOptDemuxDistance == "seqlev") return eDemuxSeqlev;
    RefuseDemux("option '--demux-distance' needs hamming, edit or seqlev, not '" + sOptDemuxDistance + "'");
}

static BarcodePlace ParsePlace()
{
    BarcodePlace place;
    if (!sOptBarcodeAt.empty() && !sOptBarcodeAfter.empty())
        RefuseDemux("options '--barcode-at' and '--barcode-after' both place the barcode; give one");
    if (!sOptBarcodeAfter.empty()) {
        place.eKind = ePlaceAfter;
        for (char c : sOptBarcodeAfter) {
            const char cUpper = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
            if (cUpper != 'A' && cUpper != 'C' && cUpper != 'G' && cUpper != 'T')
                RefuseDemux("option '--barcode-after' needs a sequence of A, C, G, T, not '" + sOptBarcodeAfter + "'");
            place.sAfter += cUpper;
        }
        return place;
    }
    if (sOptBarcodeAt.empty() || sOptBarcodeAt == "start") return place;
    if (sOptBarcodeAt == "end") {
        place.eKind = ePlaceEnd;
        return place;
    }
    const bool bDigits =
        sOptBarcodeAt.size() <= 9 && sOptBarcodeAt.find_first_not_of("0123456789") == std::string::npos;
    if (!bDigits)
        RefuseDemux("option '--barcode-at' needs start, end or a number of bases, not '" + sOptBarcodeAt + "'");
    place.uiOffset = size_t(std::stoul(sOptBarcodeAt));
    return place;
}

// The options that do not go together, refused before any file is read.
static void CheckDemuxOptions(const std::vector<char*>& vpcRest)
{
    if (vpcRest.size() > 1)
        RefuseDemux(std::string("option '--demux' reads no configuration file, '") + vpcRest[1] + "' is not used");
    if (!sOptCheckFile.empty() || bOptWalk || bOptImprove)
        RefuseDemux("options '--demux' and '--export' make no sets: '--check', '--walk' and '--improve' do not go "
                    "with them");
    if (bOptTwoChannel)
        RefuseDemux("option '--two-channel' is a rule of new sets and of '--check'; '--export' reports the "
                    "two-channel check of its sets without it");
    if (sOptDemux.empty()) {
        const std::pair<const char*, bool> aGiven[] = {{"--demux2", !sOptDemux2.empty()},
                                                       {"--reads", !sOptReads.empty()},
                                                       {"--barcode-at", !sOptBarcodeAt.empty()},
                                                       {"--barcode-after", !sOptBarcodeAfter.empty()},
                                                       {"--demux-distance", !sOptDemuxDistance.empty()},
                                                       {"--demux-radius", bOptDemuxRadius},
                                                       {"--demux-tsv", bOptDemuxTsv},
                                                       {"--export", !sOptExport.empty()}};
        for (const auto& [pcName, bGiven] : aGiven)
            if (bGiven) RefuseDemux(std::string("option '") + pcName + "' does nothing without '--demux BARCODES'");
    }
    if (sOptReads.empty() && sOptExport.empty())
        RefuseDemux("option '--demux' needs '--reads FILE' (or '--export FORMAT')");
    if (sOptReads.empty() && !sOptJson.empty())
        RefuseDemux("option '--json' writes the summary of sorted reads and needs '--reads'");
    if (sOptReads.empty()) {
        if (!sOptOutputDir.empty() || bOptDemuxTsv || !sOptBarcodeAt.empty() || !sOptBarcodeAfter.empty())
            RefuseDemux("option '--export' writes to standard output; '-o', '--demux-tsv', '--barcode-at' and "
                        "'--barcode-after' need '--reads'");
    } else if (sOptOutputDir.empty()) {
        RefuseDemux("option '--demux' needs '-o DIR' for the sorted reads");
    }
    if (!sOptDemux2.empty() && !sOptReads.empty() && sOptReads2.empty())
        RefuseDemux("option '--demux2' needs a second '--reads' file, the reads that hold the second barcode");
    if (!sOptExport.empty() && sOptExport != "samplesheet" && sOptExport != "whitelist" && sOptExport != "fasta")
        RefuseDemux("option '--export' needs samplesheet, whitelist or fasta, not '" + sOptExport + "'");
}

// ------------------------------------------------------------ barcode sets

// The least Hamming distance of the packed barcodes vuiCode (of uiLen
// bases, no two alike), by pigeonhole: two codes within D of each other
// agree on one of any D + 1 blocks of positions, so for D = 1, 2, ... only
// the codes that share a block's value are compared, and the first D at
// which a pair is found is the least distance.
uint32_t MinimumHamming(const std::vector<uint64_t>& vuiCode, uint32_t uiLen)
{
    std::vector<std::pair<uint64_t, uint32_t>> vBlock(vuiCode.size());
    for (uint32_t d = 1; d < uiLen; ++d) {
        for (uint32_t b = 0; b <= d; ++b) {
            // Block b: positions [uiFrom, uiTo) of the d + 1 near-equal blocks.
            const uint32_t uiFrom = uiLen * b / (d + 1), uiTo = uiLen * (b + 1) / (d + 1);
            const uint64_t uiMask = ((uint64_t(1) << (2 * (uiTo - uiFrom))) - 1) << (2 * (uiLen - uiTo));
            for (uint32_t k = 0; k < vuiCode.size(); ++k) vBlock[k] = {vuiCode[k] & uiMask, k};
            std::sort(vBlock.begin(), vBlock.end());
            // No pair lies within d - 1 (the rounds before found none), so
            // the first pair within d is at the least distance.
            for (size_t i = 0; i < vBlock.size(); ++i)
                for (size_t j = i + 1; j < vBlock.size() && vBlock[j].first == vBlock[i].first; ++j)
                    if (DemuxCodeHamming(vuiCode[vBlock[i].second], vuiCode[vBlock[j].second]) <= d) return d;
        }
    }
    return uiLen;
}

// The least distance between two barcodes of vsSeq under eDistance:
// Hamming by MinimumHamming, which needs only the least distance and stops
// at the first pair that shows it (twice as fast on 100,000 barcodes as
// the full figures of a set); the edit distances as the distance module
// measures a set, exactly, through its indexes.
static uint32_t MinimumDistance(const std::vector<std::string>& vsSeq, DemuxDistance eDistance)
{
    if (eDistance == eDemuxHamming) {
        std::vector<uint64_t> vuiCode;
        for (const std::string& s : vsSeq) vuiCode.push_back(DistancePack(s));
        return MinimumHamming(vuiCode, uint32_t(vsSeq[0].size()));
    }
    return DistanceMeasure(vsSeq, eDistance == eDemuxEdit ? dkEdit : dkSeqLev, false).uiMin;
}

DemuxSet LoadDemuxSet(const std::string& sFile, DemuxDistance eDistance, bool bRadiusGiven, uint32_t uiRadius)
{
    DemuxSet ds;
    const std::string sError = ReadBarcodeSet(sFile, ds.bs);
    if (!sError.empty()) FailDemux(sError, iDemuxInputStatus);
    const uint32_t uiLen = uint32_t(ds.bs.vsSeq[0].size());
    ds.uiMinDistance = ds.bs.vsSeq.size() < 2 ? uiLen : MinimumDistance(ds.bs.vsSeq, eDistance);
    const uint32_t uiMost = ds.uiMinDistance == 0 ? 0 : (ds.uiMinDistance - 1) / 2;
    const std::string sDistance =
        std::string(DemuxDistanceName(eDistance)) + " distance " + std::to_string(ds.uiMinDistance);
    if (bRadiusGiven && uiRadius > uiMost)
        RefuseDemux("option '--demux-radius' " + std::to_string(uiRadius) + " is beyond what " + sFile +
                    " corrects: its minimum " + sDistance + " allows at most " + std::to_string(uiMost));
    if (!bRadiusGiven && uiMost == 0)
        FailDemux(sFile + ": its minimum " + sDistance +
                      " corrects no error (a radius of 0; give "
                      "'--demux-radius 0' for exact matches only)",
                  iDemuxInputStatus);
    ds.uiRadius = bRadiusGiven ? uiRadius : uiMost;
    return ds;
}

// ------------------------------------------------------------ output files

// Makes DIR (with its parents) or takes it when empty, and the temporary
// directory inside it.
static void MakeOutputDirectory()
{
    sOutDir = sOptOutputDir;
    struct stat st {};
    if (stat(sOutDir.c_str(), &st) == 0) {
        DIR* pDir = opendir(sOutDir.c_str());
        if (pDir == nullptr)
            FailDemux("the output directory '" + sOutDir + "' cannot be opened: " + std::strerror(errno), 1);
        bool bEmpty = true;
        while (const dirent* pEntry = readdir(pDir))
            if (std::strcmp(pEntry->d_name, ".") != 0 && std::strcmp(pEntry->d_name, "..") != 0) bEmpty = false;
        closedir(pDir);
        if (!bEmpty) FailDemux("the output directory '" + sOutDir + "' is not empty", 1);
    } else {
        // Parents first, then DIR itself, which alone is removed on failure.
        for (size_t uiSlash = sOutDir.find('/', 1); uiSlash != std::string::npos;
             uiSlash = sOutDir.find('/', uiSlash + 1))
            mkdir(sOutDir.substr(0, uiSlash).c_str(), 0755);
        if (mkdir(sOutDir.c_str(), 0755) != 0)
            FailDemux("the output directory '" + sOutDir + "' cannot be created: " + std::strerror(errno), 1);
        bMadeOutDir = true;
    }
    const std::string sPartial = sOutDir + "/" + pcPartialDir;
    if (mkdir(sPartial.c_str(), 0755) != 0 || (iPartialFd = open(sPartial.c_str(), O_RDONLY | O_DIRECTORY)) < 0)
        FailDemux("the output directory '" + sOutDir + "' cannot be written: " + std::strerror(errno), 1);
}

static void WritePartial(const std::string& sName, const char* pcMode, const std::string& sText)
{
    if (*pcMode == 'w') vsPartialFiles.push_back(sName);
    if (!WriteFileAt(iPartialFd, sName, pcMode, sText))
        FailDemux("cannot write " + sOutDir + "/" + sName + ": " + std::strerror(iFileError), 3);
}

// Moves every file into DIR and removes the temporary directory. The files
// are not forced to disk one by one (that would take longer than sorting
// the reads, and the reads stay where they were): the renames make them
// appear whole and at once, and the directory is synced after them.
static void PublishPartial()
{
    const int iDirFd = open(sOutDir.c_str(), O_RDONLY | O_DIRECTORY);
    if (iDirFd < 0) FailDemux("cannot write " + sOutDir + ": " + std::strerror(errno), 3);
    for (const std::string& sFile : vsPartialFiles)
        if (renameat(iPartialFd, sFile.c_str(), iDirFd, sFile.c_str()) != 0) {
            const int iErr = errno;
            // What was moved already goes again with the rest.
            for (const std::string& sMoved : vsPartialFiles) {
                if (&sMoved == &sFile) break;
                unlinkat(iDirFd, sMoved.c_str(), 0);
            }
            close(iDirFd);
            FailDemux("cannot move " + sFile + " into " + sOutDir + ": " + std::strerror(iErr), 3);
        }
    close(iPartialFd);
    iPartialFd = -1;
    vsPartialFiles.clear();
    rmdir((sOutDir + "/" + pcPartialDir).c_str());
    SyncFileAt(iDirFd, ".");
    close(iDirFd);
    bMadeOutDir = false;
}

// ------------------------------------------------------------ sorting reads

// Everything a demultiplexing run works with.
struct DemuxRun {
    DemuxDistance eDistance = eDemuxHamming;
    BarcodePlace place;
    DemuxSet set1, set2;    // set2 empty without --demux2
    DemuxCode code1, code2; // their decoders
    bool bDual = false;     // two barcode sets, one per read of a pair
    bool bPaired = false;   // two reads files
    ReadsFile rf1, rf2;
    std::vector<DemuxRecord> vrec1, vrec2; // the chunk's reads
    std::vector<DemuxCall> vcall1, vcall2; // their outcomes
    bool bFilesMade = false;               // the output files exist (made after the first chunk)
    std::string sExtension = ".fastq";
    // Output slots: each barcode (combination), then ambiguous, unassigned.
    std::vector<std::string> vsSlotName;
    std::vector<std::string> vsSlotBarcode; // the barcode (combination) of each slot, "*" for the last two
    std::vector<uint64_t> vuiSlotReads;
    std::vector<std::string> vsSlotText[2];    // text not yet written, per read of a pair
    std::map<uint64_t, size_t> mapCombination; // dual: first * size2 + second -> slot
    std::string sTsv;                          // --demux-tsv: rows not yet written
    size_t uiBuffered = 0;
    DemuxTally tally;
};

static const size_t uiSlotAmbiguous = 0; // slots 0 and 1 of a run
static const size_t uiSlotUnassigned = 1;

static size_t AddSlot(DemuxRun& run, const std::string& sName, const std::string& sBarcode)
{
    run.vsSlotName.push_back(sName);
    run.vsSlotBarcode.push_back(sBarcode);
    run.vuiSlotReads.push_back(0);
    run.vsSlotText[0].emplace_back();
    run.vsSlotText[1].emplace_back();
    return run.vsSlotName.size() - 1;
}

static std::string SlotFile(const DemuxRun& run, size_t uiSlot, int iRead)
{
    const std::string sRead = !run.bPaired ? "" : iRead == 0 ? "_R1" : "_R2";
    return run.vsSlotName[uiSlot] + sRead + run.sExtension;
}

static void MakeSlotFiles(DemuxRun& run, size_t uiSlot)
{
    if (bOptDemuxTsv) return;
    for (int iRead = 0; iRead < (run.bPaired ? 2 : 1); ++iRead) WritePartial(SlotFile(run, uiSlot, iRead), "w", "");
}

// The output files, once the reads' format is known: one per barcode (the
// combinations of dual indexes get theirs when a pair first goes there).
static void MakeFiles(DemuxRun& run)
{
    if (run.bFilesMade) return;
    run.bFilesMade = true;
    if (run.rf1.bFasta) run.sExtension = ".fasta";
    if (bOptDemuxTsv) {
        WritePartial("assignments.tsv", "w", "read\tbarcode\tname\tdistance\n");
        return;
    }
    for (size_t k = 0; k < run.vsSlotName.size(); ++k) MakeSlotFiles(run, k);
}

static void Flush(DemuxRun& run)
{
    MakeFiles(run);
    if (bOptDemuxTsv) {
        WritePartial("assignments.tsv", "a", run.sTsv);
        run.sTsv.clear();
    } else {
        for (size_t k = 0; k < run.vsSlotName.size(); ++k)
            for (int iRead = 0; iRead < 2; ++iRead) {
                std::string& sText = run.vsSlotText[iRead][k];
                if (sText.empty()) continue;
                WritePartial(SlotFile(run, k, iRead), "a", sText);
                sText.clear();
            }
    }
    run.uiBuffered = 0;
}

// The part of sSeq that holds the barcode, as the decoder reads it (from
// the read's end backwards for ePlaceEnd, in sScratch). Returns false when
// the read does not reach it.
static bool PartOf(const DemuxRun& run, const DemuxCode& code, const std::string& sSeq, std::string& sScratch,
                   std::string_view& svPart)
{
    const size_t uiNeed = code.uiLength - (code.eDistance == eDemuxHamming ? 0 : code.uiRadius);
    size_t uiFrom = run.place.uiOffset;
    if (run.place.eKind == ePlaceAfter) {
        const size_t uiAt = sSeq.find(run.place.sAfter);
        if (uiAt == std::string::npos) return false;
        uiFrom = uiAt + run.place.sAfter.size();
    }
    if (sSeq.size() < uiFrom + uiNeed) return false;
    if (run.place.eKind != ePlaceEnd) {
        svPart = std::string_view(sSeq).substr(uiFrom);
        return true;
    }
    const size_t uiWidth =
        code.eDistance == eDemuxEdit ? sSeq.size() : std::min(sSeq.size(), size_t(code.uiLength + code.uiRadius));
    sScratch.assign(sSeq.rbegin(), sSeq.rbegin() + std::ptrdiff_t(uiWidth));
    svPart = sScratch;
    return true;
}

static DemuxCall DecodeRead(const DemuxRun& run, const DemuxCode& code, const std::string& sSeq, std::string& sScratch)
{
    std::string_view svPart;
    if (!PartOf(run, code, sSeq, sScratch, svPart)) return DemuxCall{eDemuxUnassigned, code.uiRadius + 1};
    return DecodePart(code, svPart);
}

static void DecodeChunk(DemuxRun& run, size_t uiCount)
{
    run.vcall1.resize(uiCount);
    run.vcall2.resize(run.bDual ? uiCount : 0);
    const uint32_t uiParts = std::max<uint32_t>(1, std::min<uint32_t>(uiOptJobs, uint32_t(uiCount / 1024 + 1)));
    const auto fnPart = [&](uint32_t uiPart) {
        std::string sScratch;
        const size_t uiBegin = uiCount * uiPart / uiParts, uiEnd = uiCount * (uiPart + 1) / uiParts;
        for (size_t k = uiBegin; k < uiEnd; ++k) {
            run.vcall1[k] = DecodeRead(run, run.code1, run.vrec1[k].sSeq, sScratch);
            if (run.bDual) run.vcall2[k] = DecodeRead(run, run.code2, run.vrec2[k].sSeq, sScratch);
        }
    };
    if (uiParts == 1) fnPart(0);
    else RunThreadParts(uiParts, 0, fnPart);
}

// The slot of a read (pair) from its outcomes.
static size_t SlotOfCalls(DemuxRun& run, const DemuxCall& call1, const DemuxCall* pCall2)
{
    const bool bAmbiguous =
        call1.iBarcode == eDemuxAmbiguous || (pCall2 != nullptr && pCall2->iBarcode == eDemuxAmbiguous);
    const bool bUnassigned =
        call1.iBarcode == eDemuxUnassigned || (pCall2 != nullptr && pCall2->iBarcode == eDemuxUnassigned);
    if (bAmbiguous) return uiSlotAmbiguous;
    if (bUnassigned) return uiSlotUnassigned;
    if (pCall2 == nullptr) return size_t(call1.iBarcode) + 2;
    const uint64_t uiKey = uint64_t(call1.iBarcode) * run.set2.bs.vsSeq.size() + uint64_t(pCall2->iBarcode);
    const auto it = run.mapCombination.find(uiKey);
    if (it != run.mapCombination.end()) return it->second;
    const size_t uiSlot =
        AddSlot(run, run.set1.bs.vsName[size_t(call1.iBarcode)] + "+" + run.set2.bs.vsName[size_t(pCall2->iBarcode)],
                run.set1.bs.vsSeq[size_t(call1.iBarcode)] + "+" + run.set2.bs.vsSeq[size_t(pCall2->iBarcode)]);
    run.mapCombination.emplace(uiKey, uiSlot);
    if (run.bFilesMade) MakeSlotFiles(run, uiSlot);
    return uiSlot;
}

// A record as it was read (letters in upper case), in the reads' format.
static void AppendRecord(std::string& sText, const DemuxRecord& rec, bool bFasta)
{
    if (bFasta) {
        sText += '>';
        sText += rec.sHeader;
        sText += '\n';
        sText += rec.sSeq;
        sText += '\n';
        return;
    }
    sText += '@';
    sText += rec.sHeader;
    sText += '\n';
    sText += rec.sSeq;
    sText += "\n+\n";
    sText += rec.sQual;
    sText += '\n';
}

static std::string DistanceCell(const DemuxCall& call)
{
    return call.iBarcode == eDemuxUnassigned ? std::string() : std::to_string(call.uiDistance);
}

// Hands each read of the chunk to its slot (or the TSV), in input order.
static void SortChunk(DemuxRun& run, size_t uiCount)
{
    for (size_t k = 0; k < uiCount; ++k) {
        const DemuxCall* pCall2 = run.bDual ? &run.vcall2[k] : nullptr;
        const size_t uiSlot = SlotOfCalls(run, run.vcall1[k], pCall2);
        ++run.vuiSlotReads[uiSlot];
        if (bOptDemuxTsv) {
            const size_t uiBefore = run.sTsv.size();
            run.sTsv += ReadId(run.vrec1[k].sHeader) + '\t' + run.vsSlotBarcode[uiSlot] + '\t' +
                        run.vsSlotName[uiSlot] + '\t' + DistanceCell(run.vcall1[k]);
            if (pCall2 != nullptr) run.sTsv += "+" + DistanceCell(*pCall2);
            run.sTsv += '\n';
            run.uiBuffered += run.sTsv.size() - uiBefore;
            continue;
        }
        for (int iRead = 0; iRead < (run.bPaired ? 2 : 1); ++iRead) {
            std::string& sText = run.vsSlotText[iRead][uiSlot];
            const size_t uiBefore = sText.size();
            AppendRecord(sText, iRead == 0 ? run.vrec1[k] : run.vrec2[k], run.rf1.bFasta);
            run.uiBuffered += sText.size() - uiBefore;
        }
    }
    if (run.uiBuffered >= uiFlushBytes) Flush(run);
}

static const char* PlaceName(const BarcodePlaceKind eKind)
{
    return eKind == ePlaceStart ? "start" : eKind == ePlaceEnd ? "end" : "after";
}

// A read that does not reach the barcode's fixed place is a fault of the
// input: the place given does not fit the reads.
static void CheckReaches(const DemuxRun& run, const DemuxCode& code, const ReadsFile& rf, const DemuxRecord& rec)
{
    if (run.place.eKind == ePlaceAfter) return;
    const size_t uiNeed = run.place.uiOffset + code.uiLength - (code.eDistance == eDemuxHamming ? 0 : code.uiRadius);
    if (rec.sSeq.size() >= uiNeed) return;
    FailDemux(rf.sName + " record " + std::to_string(rf.uiRecords) + " ('" + ReadId(rec.sHeader) +
                  "'): " + std::to_string(rec.sSeq.size()) + " bases, shorter than the barcode's place needs (" +
                  std::to_string(uiNeed) + " from the " + PlaceName(run.place.eKind) + ")",
              iDemuxInputStatus);
}

// Reads up to a chunk of records (pairs); returns how many.
static size_t ReadChunk(DemuxRun& run)
{
    size_t uiCount = 0;
    std::string sError;
    const size_t uiChunk = uiOptJobs > 1 ? uiChunkReadsPerJob * uiOptJobs : uiChunkReads;
    while (uiCount < uiChunk) {
        if (run.vrec1.size() <= uiCount) {
            run.vrec1.resize(uiCount + 1);
            if (run.bPaired) run.vrec2.resize(uiCount + 1);
        }
        const int iGot1 = NextRead(run.rf1, run.vrec1[uiCount], sError);
        if (iGot1 < 0) FailDemux(sError, iDemuxInputStatus);
        if (run.bPaired) {
            const int iGot2 = NextRead(run.rf2, run.vrec2[uiCount], sError);
            if (iGot2 < 0) FailDemux(sError, iDemuxInputStatus);
            if (iGot1 != iGot2) {
                const ReadsFile& rfShort = iGot1 == 0 ? run.rf1 : run.rf2;
                const ReadsFile& rfLong = iGot1 == 0 ? run.rf2 : run.rf1;
                FailDemux(rfShort.sName + " ends after " + Plural(rfShort.uiRecords, "record", "records") + ", " +
                              rfLong.sName + " holds more: the files of a pair must hold the same reads",
                          iDemuxInputStatus);
            }
            if (iGot1 > 0 && ReadId(run.vrec1[uiCount].sHeader) != ReadId(run.vrec2[uiCount].sHeader))
                FailDemux(run.rf2.sName + " record " + std::to_string(run.rf2.uiRecords) + ": read '" +
                              ReadId(run.vrec2[uiCount].sHeader) + "' is paired with '" +
                              ReadId(run.vrec1[uiCount].sHeader) + "' of " + run.rf1.sName,
                          iDemuxInputStatus);
        }
        if (iGot1 == 0) break;
        CheckReaches(run, run.code1, run.rf1, run.vrec1[uiCount]);
        if (run.bDual) CheckReaches(run, run.code2, run.rf2, run.vrec2[uiCount]);
        ++uiCount;
    }
    return uiCount;
}

// ------------------------------------------------------------ summaries

static std::string Percent(uint64_t uiPart, uint64_t uiAll)
{
    char acText[32];
    std::snprintf(acText, sizeof acText, "%.2f %%", uiAll == 0 ? 0.0 : 100.0 * double(uiPart) / double(uiAll));
    return acText;
}

// The slots of barcodes in the order counts.tsv lists them: file order, or
// for dual indexes the combinations by first and second barcode.
static std::vector<size_t> BarcodeSlots(const DemuxRun& run)
{
    std::vector<size_t> vuiSlots;
    if (run.bDual)
        for (const auto& [uiKey, uiSlot] : run.mapCombination) vuiSlots.push_back(uiSlot);
    else
        for (size_t k = 2; k < run.vsSlotName.size(); ++k) vuiSlots.push_back(k);
    return vuiSlots;
}

static void WriteCounts(const DemuxRun& run)
{
    std::string sText = "barcode\tname\treads\n";
    std::vector<size_t> vuiSlots = BarcodeSlots(run);
    vuiSlots.push_back(uiSlotAmbiguous);
    vuiSlots.push_back(uiSlotUnassigned);
    for (size_t uiSlot : vuiSlots)
        sText += run.vsSlotBarcode[uiSlot] + '\t' + run.vsSlotName[uiSlot] + '\t' +
                 std::to_string(run.vuiSlotReads[uiSlot]) + '\n';
    WritePartial("counts.tsv", "w", sText);
}

static std::string SetJson(const DemuxSet& ds, const std::string& sFile)
{
    return "{\"file\": " + JsonString(sFile) + ", \"barcodes\": " + std::to_string(ds.bs.vsSeq.size()) +
           ", \"length\": " + std::to_string(ds.bs.vsSeq[0].size()) +
           ", \"minimum_distance\": " + std::to_string(ds.uiMinDistance) +
           ", \"radius\": " + std::to_string(ds.uiRadius) + "}";
}

static std::string PlaceJson(const BarcodePlace& place)
{
    return JsonString(place.eKind == ePlaceAfter ? "after " + place.sAfter
                      : place.eKind == ePlaceEnd ? std::string("end")
                                                 : std::to_string(place.uiOffset));
}

static void WriteSummaryJson(const DemuxRun& run)
{
    const DemuxTally& t = run.tally;
    std::string sText = "{\n  \"distance\": \"" + std::string(DemuxDistanceName(run.eDistance)) + "\",\n";
    sText += "  \"barcode_place\": " + PlaceJson(run.place) + ",\n";
    sText += "  \"sets\": [" + SetJson(run.set1, sOptDemux);
    if (run.bDual) sText += ", " + SetJson(run.set2, sOptDemux2);
    sText += "],\n  \"reads_files\": [" + JsonString(sOptReads);
    if (run.bPaired) sText += ", " + JsonString(sOptReads2);
    sText += "],\n";
    sText += "  \"reads\": " + std::to_string(t.uiReads) + ",\n";
    sText += "  \"assigned\": " + std::to_string(t.uiReads - t.uiAmbiguous - t.uiUnassigned) + ",\n";
    sText += "  \"ambiguous\": " + std::to_string(t.uiAmbiguous) + ",\n";
    sText += "  \"unassigned\": " + std::to_string(t.uiUnassigned) + ",\n";
    sText += "  \"output\": \"" + std::string(bOptDemuxTsv ? "tsv" : run.rf1.bFasta ? "fasta" : "fastq") + "\"\n}\n";
    WritePartial("summary.json", "w", sText);
}

// The object "demux" of --json: what summary.json holds, with the reads of
// each barcode (each combination of dual indexes, in the order of
// counts.tsv) and the files written to DIR.
static std::string DemuxJson(const DemuxRun& run)
{
    const DemuxTally& t = run.tally;
    std::string s = "{\"distance\":" + JsonString(DemuxDistanceName(run.eDistance));
    s += ",\"barcode_place\":" + PlaceJson(run.place);
    s += ",\"sets\":[" + SetJson(run.set1, sOptDemux);
    if (run.bDual) s += "," + SetJson(run.set2, sOptDemux2);
    s += "],\"reads_files\":[" + JsonString(sOptReads);
    if (run.bPaired) s += "," + JsonString(sOptReads2);
    s += "],\"reads\":" + std::to_string(t.uiReads);
    s += ",\"assigned\":" + std::to_string(t.uiReads - t.uiAmbiguous - t.uiUnassigned);
    s += ",\"ambiguous\":" + std::to_string(t.uiAmbiguous);
    s += ",\"unassigned\":" + std::to_string(t.uiUnassigned);
    s += ",\"output\":" + JsonString(bOptDemuxTsv ? "tsv" : run.rf1.bFasta ? "fasta" : "fastq");
    s += ",\"barcodes\":[";
    const std::vector<size_t> vuiSlots = BarcodeSlots(run);
    for (size_t k = 0; k < vuiSlots.size(); ++k) {
        const size_t uiSlot = vuiSlots[k];
        if (k) s += ',';
        s += "{\"name\":" + JsonString(run.vsSlotName[uiSlot]) +
             ",\"barcode\":" + JsonString(run.vsSlotBarcode[uiSlot]) +
             ",\"reads\":" + std::to_string(run.vuiSlotReads[uiSlot]) + "}";
    }
    s += "],\"files\":[";
    for (size_t k = 0; k < vsPartialFiles.size(); ++k) {
        if (k) s += ',';
        s += JsonString(vsPartialFiles[k]);
    }
    return s + "]}";
}

static std::string SetLine(const char* pcLabel, const DemuxSet& ds, const std::string& sFile, DemuxDistance eDistance)
{
    return std::string(pcLabel) + Plural(ds.bs.vsSeq.size(), "barcode", "barcodes") + " of " +
           std::to_string(ds.bs.vsSeq[0].size()) + " bases from " + sFile + ", minimum " +
           DemuxDistanceName(eDistance) + " distance " + std::to_string(ds.uiMinDistance) + ": corrects " +
           Plural(ds.uiRadius, "error", "errors") + " per barcode (radius " + std::to_string(ds.uiRadius) + ")\n";
}

static void PrintSummary(const DemuxRun& run)
{
    const DemuxTally& t = run.tally;
    std::string sText = SetLine("Barcodes: ", run.set1, sOptDemux, run.eDistance);
    if (run.bDual) sText += SetLine("Barcodes 2: ", run.set2, sOptDemux2, run.eDistance);
    const std::string sPlace = run.place.eKind == ePlaceAfter ? "after " + run.place.sAfter
                               : run.place.eKind == ePlaceEnd ? std::string("at the end")
                               : run.place.uiOffset == 0      ? std::string("at the start")
                                                         : "after " + std::to_string(run.place.uiOffset) + " bases";
    sText += (run.bPaired ? "Read pairs: " : "Reads: ") + std::to_string(t.uiReads) + " from " + sOptReads +
             (run.bPaired ? " and " + sOptReads2 : std::string()) + " (barcode " + sPlace + ")\n";
    const uint64_t uiAssigned = t.uiReads - t.uiAmbiguous - t.uiUnassigned;
    sText += "Assigned: " + std::to_string(uiAssigned) + " (" + Percent(uiAssigned, t.uiReads) + ")\n";
    sText += "Ambiguous: " + std::to_string(t.uiAmbiguous) + " (" + Percent(t.uiAmbiguous, t.uiReads) + ")\n";
    sText += "Unassigned: " + std::to_string(t.uiUnassigned) + " (" + Percent(t.uiUnassigned, t.uiReads) + ")\n";
    const size_t uiFiles = (run.vsSlotName.size() - 2) * (run.bPaired ? 2 : 1);
    const std::string sRest = run.bPaired ? "_R1" + run.sExtension + ", _R2" + run.sExtension : run.sExtension;
    sText += "Written to " + sOutDir + ": " +
             (bOptDemuxTsv ? std::string("assignments.tsv")
                           : std::to_string(uiFiles) + " barcode files, ambiguous" + sRest + ", unassigned" + sRest) +
             ", counts.tsv, summary.json\n";
    std::cout << sText << std::flush;
}

// ------------------------------------------------------------ the run

static void OpenReadsFile(ReadsFile& rf, const std::string& sName)
{
    const std::string sError = OpenReads(rf, sName);
    if (!sError.empty()) FailDemux(sError, iDemuxInputStatus);
}

static void BuildCode(DemuxCode& code, const DemuxSet& ds, const std::string& sFile, DemuxDistance eDistance,
                      bool bFromEnd)
{
    // The radius never exceeds what the measured distance allows.
    const std::string sError = BuildDemuxCode(code, ds.bs.vsSeq, eDistance, ds.uiRadius, bFromEnd, true);
    if (!sError.empty()) FailDemux(sFile + ": " + sError, iDemuxInputStatus);
}

static void SortReads(DemuxRun& run)
{
    AddSlot(run, "ambiguous", "*");
    AddSlot(run, "unassigned", "*");
    if (!run.bDual)
        for (size_t k = 0; k < run.set1.bs.vsSeq.size(); ++k) AddSlot(run, run.set1.bs.vsName[k], run.set1.bs.vsSeq[k]);
    MakeOutputDirectory();
    pfnInterruptHook = &InterruptedDemux;
    DeferInterrupts();
    OpenReadsFile(run.rf1, sOptReads);
    if (run.bPaired) OpenReadsFile(run.rf2, sOptReads2);
    for (;;) {
        const size_t uiCount = ReadChunk(run);
        CheckInterrupt();
        if (uiCount == 0) break;
        DecodeChunk(run, uiCount);
        SortChunk(run, uiCount);
        run.tally.uiReads += uiCount;
        ProgressDemux(run.tally.uiReads,
                      run.tally.uiReads - run.vuiSlotReads[uiSlotAmbiguous] - run.vuiSlotReads[uiSlotUnassigned],
                      run.rf1.uiBytesRead);
        CheckInterrupt();
    }
    Flush(run);
    CloseReads(run.rf1);
    CloseReads(run.rf2);
    run.tally.uiAmbiguous = run.vuiSlotReads[uiSlotAmbiguous];
    run.tally.uiUnassigned = run.vuiSlotReads[uiSlotUnassigned];
    for (size_t uiSlot : BarcodeSlots(run)) run.tally.vuiPerBarcode.push_back(run.vuiSlotReads[uiSlot]);
    WriteCounts(run);
    WriteSummaryJson(run);
    const std::string sJson = DemuxJson(run);
    PublishPartial();
    pfnInterruptHook = nullptr;
    ProgressQuiet();
    // Once DIR holds every file: a JSON file that cannot be written leaves them.
    JsonDemux(sOutDir, sJson);
    PrintSummary(run);
}

int RunDemux(const std::vector<char*>& vpcRest)
{
    CheckDemuxOptions(vpcRest);
    DemuxRun run;
    // The JSON file's path is refused before any file is read.
    ReportCheckPath(0, nullptr);
    run.eDistance = ParseDistance();
    run.place = ParsePlace();
    run.bPaired = !sOptReads2.empty();
    run.bDual = !sOptDemux2.empty();
    run.set1 = LoadDemuxSet(sOptDemux, run.eDistance, bOptDemuxRadius, uiOptDemuxRadius);
    if (run.bDual) run.set2 = LoadDemuxSet(sOptDemux2, run.eDistance, bOptDemuxRadius, uiOptDemuxRadius);
    if (!sOptExport.empty()) {
        ExportBarcodes(sOptExport, run.set1, run.bDual ? &run.set2 : nullptr, std::cout, std::cerr);
        std::cout.flush();
        if (!std::cout) FailDemux("cannot write the export to standard output", 3);
    }
    if (sOptReads.empty()) return 0;
    const bool bFromEnd = run.place.eKind == ePlaceEnd;
    BuildCode(run.code1, run.set1, sOptDemux, run.eDistance, bFromEnd);
    if (run.bDual) BuildCode(run.code2, run.set2, sOptDemux2, run.eDistance, bFromEnd);
    SortReads(run);
    return 0;
}
