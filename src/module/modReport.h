// The report (--report FILE): one self-contained HTML page per run or
// check, with the figures people read a set by. The plots are inline SVG
// drawn here, so that the page needs no script, font or network to show
// them; a few lines of script only add hover values to the heatmap.
//
// The page is built from the same figures as strands.tsv: GC from
// GCcontent, deltaG from PostProcess written by DeltaGText (modRecords),
// the energy figures from PhysicalCompute (modEnergyPhysical), written by
// PhysicalNumber as there. Its numbers are
// also held in a <script type="application/json" id="varno-data"> block.
//
// Kept in step with: the set-file writer (modRecords), whose lines the run
// report reads back; the check's failure list and tally (modCheck).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Sets whose strands are listed one by one in the page's data (larger
// sets carry their histograms only), and that get the heatmap of pairwise
// dimer dG with --energy. The dimers between strands follow strands.tsv:
// sets of up to uiPhysicalPairwiseMax strands (modEnergyPhysical).
extern const size_t uiReportPerStrandMax; // 5000
extern const size_t uiReportHeatmapMax;   // 150

// Forgets the command line.
void ResetReport();

// Keeps the command line for the page.
void ReportCommandLine(int argc, char** argv);

// With --report: writes the page of the finished run from its set files and
// log.txt in Name. Ends the process with status 3 and the file and the
// reason on standard error when the page cannot be written; the run's own
// files are complete by then. Does nothing without --report.
void ReportRun(std::time_t tRunStart, std::time_t tLibrary);

// With --report: writes the page of the check of sPath that ends with
// iStatus (the strands, the tally and the failing strands of modCheck).
// Status 3 as ReportRun when it cannot be written.
void ReportCheck(const std::string& sPath, int iStatus);

// For each strand the length of the longest stretch it shares with another
// strand or with another strand's reverse complement (0 with no other
// strand); windows with letters other than A C G T match nothing. Lengths
// are searched from uiStart up and down; a result is capped where window
// code and strand number no longer fit 64 bits (22 bases for up to 2^20
// strands), and the cap is returned in uiCap.
std::vector<uint32_t> ReportNearestApproach(const std::vector<std::string>& vsStrands, uint32_t uiStart,
                                            uint32_t& uiCap);
