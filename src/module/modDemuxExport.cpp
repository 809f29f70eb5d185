#include "modDemuxExport.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "modDemux.h"
#include "modShared.h"

// BCL Convert corrects at most this many mismatches per index.
static const uint32_t uiSheetMismatchesMost = 2;
// The read lengths a sample sheet states; the user sets the run's own.
static const uint32_t uiSheetReadCycles = 151;

// The report: the verdict, the indexes starting with GG, and per cycle the
// bases and the share of indexes with a red, a green and no signal.
static void ReportTwoChannel(const DemuxSet& ds, const std::string& sFile, std::ostream& os)
{
    const TwoChannelCheck tc = CheckTwoChannel(ds.bs.vsSeq);
    const size_t n = ds.bs.vsSeq.size();
    os << "Two-channel check of " << sFile << " (" << Plural(n, "index", "indexes")
       << "): " << (tc.bPasses ? "passes" : "fails") << "\n";
    os << "  indexes starting with GG: ";
    if (tc.vuiStartsGG.empty()) os << "none";
    for (size_t k = 0; k < tc.vuiStartsGG.size(); ++k) os << (k ? ", " : "") << ds.bs.vsName[tc.vuiStartsGG[k]];
    os << "\n" << TwoChannelTable(tc);
}

// A Sample_ID as BCL Convert takes it: letters, digits, '-' and '_'.
static std::string SampleId(const std::string& sName)
{
    std::string sId = sName;
    for (char& c : sId)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            c = '_';
    return sId;
}

static void WriteSampleSheet(const DemuxSet& ds1, const DemuxSet* pds2, std::ostream& os)
{
    os << "[Header]\nFileFormatVersion,2\nRunName,varno-barcodes\n";
    os << "[Reads]\nRead1Cycles," << uiSheetReadCycles << "\n";
    if (pds2 != nullptr) os << "Read2Cycles," << uiSheetReadCycles << "\n";
    os << "Index1Cycles," << ds1.bs.vsSeq[0].size() << "\n";
    if (pds2 != nullptr) os << "Index2Cycles," << pds2->bs.vsSeq[0].size() << "\n";
    os << "[BCLConvert_Settings]\nBarcodeMismatchesIndex1," << std::min(ds1.uiRadius, uiSheetMismatchesMost) << "\n";
    if (pds2 != nullptr) os << "BarcodeMismatchesIndex2," << std::min(pds2->uiRadius, uiSheetMismatchesMost) << "\n";
    os << "[BCLConvert_Data]\n" << (pds2 != nullptr ? "Sample_ID,Index,Index2\n" : "Sample_ID,Index\n");
    for (size_t k = 0; k < ds1.bs.vsSeq.size(); ++k) {
        os << SampleId(pds2 != nullptr ? ds1.bs.vsName[k] + "_" + pds2->bs.vsName[k] : ds1.bs.vsName[k]) << ","
           << ds1.bs.vsSeq[k];
        if (pds2 != nullptr) os << "," << pds2->bs.vsSeq[k];
        os << "\n";
    }
}

[[noreturn]] static void RefuseExport(const std::string& sMessage)
{
    std::cerr << "varno: " << sMessage << std::endl;
    ExitProgram(iDemuxInputStatus);
}

void ExportBarcodes(const std::string& sFormat, const DemuxSet& ds1, const DemuxSet* pds2, std::ostream& osOut,
                    std::ostream& osReport)
{
    if (pds2 != nullptr && sFormat != "samplesheet")
        RefuseExport("--export " + sFormat + " writes one set: give it alone as '--demux'");
    if (pds2 != nullptr && pds2->bs.vsSeq.size() != ds1.bs.vsSeq.size())
        RefuseExport("a sample sheet pairs the two sets row by row: " + ds1.bs.sFile + " holds " +
                     Plural(ds1.bs.vsSeq.size(), "barcode", "barcodes") + ", " + pds2->bs.sFile + " " +
                     Plural(pds2->bs.vsSeq.size(), "barcode", "barcodes"));
    if (sFormat == "samplesheet") WriteSampleSheet(ds1, pds2, osOut);
    if (sFormat == "whitelist")
        for (const std::string& s : ds1.bs.vsSeq) osOut << s << "\n";
    if (sFormat == "fasta")
        for (size_t k = 0; k < ds1.bs.vsSeq.size(); ++k)
            osOut << ">" << ds1.bs.vsName[k] << "\n" << ds1.bs.vsSeq[k] << "\n";
    // The export first, whole, then the report: a terminal shows them in
    // that order.
    osOut.flush();
    ReportTwoChannel(ds1, ds1.bs.sFile, osReport);
    if (pds2 != nullptr) ReportTwoChannel(*pds2, pds2->bs.sFile, osReport);
}
