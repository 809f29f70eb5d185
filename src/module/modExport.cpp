#include "modExport.h"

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
    std::string sHeader = ">Set" + std::to_string(uiSet) + "_" + std::to_string(uiIndex) +
                          " gc=" + std::to_string(GCcontent(sStrand));
    if (!sDeltaG.empty()) sHeader += " deltaG=" + sDeltaG;
    if (!sNeighbour.empty()) sHeader += " neighbour=" + sNeighbour;
    return sHeader + "\n" + sStrand + "\n";
}

std::string TsvRecord(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sDeltaG,
                      const std::string& sNeighbour)
{
    return std::to_string(uiSet) + "\t" + std::to_string(uiIndex) + "\t" + sStrand + "\t" +
           std::to_string(GCcontent(sStrand)) + "\t" + sDeltaG + "\t" + sNeighbour + "\n";
}

void ExportStrand(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sDeltaG,
                  const std::string& sNeighbour)
{
    if (bOptFasta) AppendRecord(FastaName(uiSet), FastaRecord(uiSet, uiIndex, sStrand, sDeltaG, sNeighbour));
    if (bOptTsv) AppendRecord("strands.tsv", TsvRecord(uiSet, uiIndex, sStrand, sDeltaG, sNeighbour));
}

void ExportRecords(uint32_t uiSet, const std::string& sFasta, const std::string& sTsv)
{
    if (bOptFasta && !sFasta.empty()) AppendRecord(FastaName(uiSet), sFasta);
    if (bOptTsv && !sTsv.empty()) AppendRecord("strands.tsv", sTsv);
}
