// The report (--report FILE): one self-contained HTML page per run or
// check, with the figures people read a set by. The plots are inline SVG
// drawn by modReportSvg, so that the page needs no script, font or network
// to show them; a few lines of script only add hover values to the heatmap.
//
// The page is built from the same figures as strands.tsv: GC from
// GCcontent, deltaG from PostProcess written by DeltaGText (modRecords),
// the energy figures of PhysicalCompute (modEnergyPhysical) as the check
// or the records computed them and hand them over, written by
// PhysicalNumber as there; the page computes them only where nobody did.
// Its numbers are also held in a <script type="application/json"
// id="varno-data"> block.
//
// Kept in step with: the set-file writer (modRecords), whose lines the run
// report reads back; the check's failure list and tally (modCheck).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "modCheck.h"
#include "modRecords.h"

// Forgets the command line.
void ResetReport();

// Keeps the command line for the page.
void ReportCommandLine(int argc, char** argv);

// With --report: writes the page of the finished run from its set files and
// log.txt in Name, with the energy figures the records computed per set
// (vrsfSets, RecordEnergyFigures; a set without them gets them computed).
// Ends the process with status 3 and the file and the reason on standard
// error when the page cannot be written; the run's own files are complete
// by then. Does nothing without --report.
void ReportRun(std::time_t tRunStart, std::time_t tLibrary, const std::vector<RecordSetFigures>& vrsfSets);

// With --report: writes the page of the check of sPath from its outcome
// alone (its strands, figures, tally, failing strands and status). Status
// 3 as ReportRun when it cannot be written.
void ReportCheck(const CheckOutcome& co, const std::string& sPath);
