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

// The command line kept, each argument quoted where needed.
const std::string& ReportCommand();

// With --report, once the configuration is read and before any work:
// ends the run with status 2 and the reason on standard error when the
// page's path names a file the run reads (the configuration argv[1] or
// config.txt, forbidden.txt, the included and neighbouring files, the
// --check file) or a place in the -o directory, compared as one file
// (device and inode) or one resolved path; likewise when its directory
// does not exist or cannot be written, or the path is a directory.
// The same for --json FILE, and its refusal when it names the report.
void ReportCheckPath(int argc, char** argv);

// Writes sText to a hidden file beside sPath, forces it to disk and renames
// it over sPath, so that the file is the old one or the whole new text,
// never a part; on failure the hidden file is removed and the run ends with
// status 3, the message naming sNoun ("the report") and the reason. A
// signal caught meanwhile is acted on once the file is whole: the run ends
// as an interrupted run.
void ReportWriteWhole(const std::string& sPath, const std::string& sText, const std::string& sNoun);

// With --report: the bytes the page of a run needs at most to read back
// and draw a set of uiStrands strands of uiStrandLength bases (the walk's
// up-front estimate adds it); 0 without --report.
uint64_t ReportMemoryNeed(uint64_t uiStrands, uint32_t uiStrandLength);

// With --report: writes the page of the finished run from its set files and
// log.txt in Name, with the energy figures the records computed per set
// (vrsfSets, RecordEnergyFigures; a set without them gets them computed).
// The page is written beside the report and renamed over it: the report
// is the old file or the whole page. Ends the process with status 3 and
// the file and the reason on standard error when the page cannot be
// written; the run's own files are complete by then. A signal caught
// while the page is built ends the run before the write, one caught
// during the write once the page is whole, as an interrupted run ends.
// Does nothing without --report.
void ReportRun(std::time_t tRunStart, std::time_t tLibrary, const std::vector<RecordSetFigures>& vrsfSets);

// With --report: writes the page of the check of sPath from its outcome
// alone (its strands, figures, tally, failing strands and status). Status
// 3 as ReportRun when it cannot be written; a signal caught during the
// write ends the check with 128 + the signal once the page is whole.
void ReportCheck(const CheckOutcome& co, const std::string& sPath);
