/*
 * Builds FASTA and TSV text for strands and puts it in files whose paths are Name followed
 * directly by a file name. The writers test bOptFasta and bOptTsv themselves, so a caller need
 * not, and a failed write, sync or rename ends the process instead of returning an error.
 * ExportRunStart has to precede the first strand, because rows are only appended after its header.
 * No rows are held in memory: replacing a set reads the table back from disk.
 */
#include "modExport.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "modChecks.h"
#include "modOptions.h"
#include "modOutput.h"
#include "modShared.h"

void ResetExport()
{
}

// A failed export ends the run as a failed set-file record does.
[[noreturn]] static void ExportFailed()
{
    std::cout << "Error writing output-file" << std::endl << "Exit programm with error 3." << std::flush;
    ExitProgram(3);
}

// Appends one record to a file of the run directory.
static void AppendRecord(const std::string& sFile, const std::string& sRecord)
{
    if (!WriteFileChecked(Name + sFile, "a", sRecord)) ExportFailed();
}

static std::string FastaName(uint32_t uiSet)
{
    return "Set" + std::to_string(uiSet) + ".fasta";
}

void ExportRunStart()
{
    if (bOptTsv) AppendRecord("strands.tsv", "set\tindex\tsequence\tgc\tdeltaG\tneighbour\n");
}

void ExportSetStart(uint32_t uiSet)
{
    if (bOptFasta) AppendRecord(FastaName(uiSet), "");
}

// Forces an export file to disk; a failure is a failed write.
static void SyncRecordFile(const std::string& sFile)
{
    if (!SyncFileChecked(Name + sFile)) ExportFailed();
}

void ExportSetEnd(uint32_t uiSet)
{
    if (bOptFasta) SyncRecordFile(FastaName(uiSet));
}

void ExportRunEnd()
{
    if (bOptTsv) SyncRecordFile("strands.tsv");
}

std::string FastaRecord(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sDeltaG,
                        const std::string& sNeighbour)
{
    // Strand 5 of set 2 with deltaG -1.5 and no neighbour starts ">Set2_5 gc=" and ends "
    // deltaG=-1.5"; an empty value drops its whole field.
    std::string sHeader = ">Set" + std::to_string(uiSet) + "_" + std::to_string(uiIndex) +
                          " gc=" + std::to_string(GCcontent(sStrand));
    if (!sDeltaG.empty()) sHeader += " deltaG=" + sDeltaG;
    if (!sNeighbour.empty()) sHeader += " neighbour=" + sNeighbour;
    return sHeader + "\n" + sStrand + "\n";
}

std::string TsvRecord(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sDeltaG,
                      const std::string& sNeighbour)
{
    // Unlike in the FASTA header, an empty value keeps its tabs, so a row has six columns matching
    // the header row.
    return std::to_string(uiSet) + "\t" + std::to_string(uiIndex) + "\t" + sStrand + "\t" +
           std::to_string(GCcontent(sStrand)) + "\t" + sDeltaG + "\t" + sNeighbour + "\n";
}

void ExportStrand(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sDeltaG,
                  const std::string& sNeighbour)
{
    if (bOptFasta) AppendRecord(FastaName(uiSet), FastaRecord(uiSet, uiIndex, sStrand, sDeltaG, sNeighbour));
    if (bOptTsv) AppendRecord("strands.tsv", TsvRecord(uiSet, uiIndex, sStrand, sDeltaG, sNeighbour));
}

// Replaces a file of the run directory through a temporary file.
static void ReplaceRecordFile(const std::string& sFile, const std::string& sText)
{
    const std::string sPath = Name + sFile, sTemp = sPath + ".tmp";
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    if (!WriteFileChecked(sTemp, "w", sText) || !SyncFileChecked(sTemp)) ExportFailed();
    if (std::rename(sTemp.c_str(), sPath.c_str()) != 0) ExportFailed();
}

void ExportReplaceSet(uint32_t uiSet, const std::vector<std::string>& vsStrands,
                      const std::vector<std::string>& vsDeltaG, const std::vector<std::string>& vsNeighbours)
{
    if (bOptFasta) {
        std::string sText;
        // Strand numbers start at 1, and the three vectors are read in parallel, so vsDeltaG and
        // vsNeighbours need an entry, even if empty, for each strand.
        for (size_t k = 0; k < vsStrands.size(); ++k)
            sText += FastaRecord(uiSet, uint32_t(k + 1), vsStrands[k], vsDeltaG[k], vsNeighbours[k]);
        ReplaceRecordFile(FastaName(uiSet), sText);
    }
    if (bOptTsv) {
        // The rows of earlier sets stay; this set's rows are the last ones.
        std::ifstream ifsOld(Name + "strands.tsv", std::ios::binary);
        std::string sText, sLine;
        // The tab ends the number: set 1 matches "1\t" but not the rows of set 10, which begin
        // "10\t".
        const std::string sPrefix = std::to_string(uiSet) + "\t";
        bool bFirst = true;
        while (std::getline(ifsOld, sLine)) {
            if (bFirst || sLine.rfind(sPrefix, 0) != 0) sText += sLine + "\n";
            bFirst = false;
        }
        // Reaching the end of the file sets failbit as well, so badbit is what tells a read error,
        // after which the table would be replaced by a shortened one.
        if (ifsOld.bad()) ExportFailed();
        for (size_t k = 0; k < vsStrands.size(); ++k)
            sText += TsvRecord(uiSet, uint32_t(k + 1), vsStrands[k], vsDeltaG[k], vsNeighbours[k]);
        ReplaceRecordFile("strands.tsv", sText);
    }
    if (bOptFasta || bOptTsv) {
        // A rename changes the directory, so the directory is synced too for the new names to
        // survive a crash; an empty Name means the current one.
        if (!SyncFileChecked(Name.empty() ? std::string(".") : Name)) ExportFailed();
    }
}

void ExportRecords(uint32_t uiSet, const std::string& sFasta, const std::string& sTsv)
{
    if (bOptFasta && !sFasta.empty()) AppendRecord(FastaName(uiSet), sFasta);
    if (bOptTsv && !sTsv.empty()) AppendRecord("strands.tsv", sTsv);
}
