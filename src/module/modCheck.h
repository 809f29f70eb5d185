// Verification of a finished set of strands against the configuration: every
// strand rule and the set rule, written as plain scans that share nothing
// with the generation engine's fast checks, so that they can also judge what
// the engine makes. Used by --check and by the tests.
//
// The check reads its file through modCheckRead and hands all it found to
// the report as one CheckOutcome.
//
// Kept in step with: the writer of set files and exports (modRecords), whose
// lines the readers of modCheckRead take back; the report (modReport), which
// shows the outcome.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "modCheckRead.h"
#include "modDistanceReport.h"
#include "modEnergyPhysical.h"
#include "modTwoChannel.h"

// A failing strand as the report lists it.
struct CheckFailure {
    std::string sSet;                // the set column's value; empty for one set
    uint32_t uiStrand = 0;           // place of the strand in its set, from 1
    std::string sLabel;              // its name from the file, else its number (CheckLabel)
    std::string sStrand;             // the strand as read
    std::vector<std::string> vsWhat; // its violations, as the violation lines end
    size_t uiRead = 0;               // its index among the strands read (crRead.vsStrands)
};

// The energy figures of one set's strands, a strand with IUPAC codes as
// each text it stands for (the windows judge
// them, the report of --energy and the page list them). They come from the
// same energy module as the windows of the search: an independent second
// model would judge other numbers than those the bounds were set on.
struct CheckSetEnergy {
    std::string sPrefix;                // "set NAME " of its lines; empty for one set
    std::vector<std::string> vsStrands; // the strands with figures (codes expanded), in set order
    std::vector<std::string> vsNames;   // how the check names each (CheckLabel)
    std::vector<size_t> vuiFigure;      // per member of the set: its first index in vsStrands, npos for none
    std::vector<size_t> vuiFigures;     // per member: its figures there (one, or one per expansion of its codes)
    PhysicalFigures pf;                 // their figures (with the pairs of the heatmap when it is drawn)
};

// The distance figures of one set (--distances or a distance rule).
struct CheckSetDistances {
    std::string sPrefix;   // "set NAME " of its lines; empty for one set
    DistanceSetReport dsr; // its figures
};

// The two-channel figures of one set (--two-channel): per cycle the bases
// of its strands of A, C, G, T.
struct CheckSetCycles {
    std::string sPrefix;    // "set NAME " of its lines; empty for one set
    uint32_t uiStrands = 0; // its strands of A, C, G, T
    TwoChannelCheck tc;     // their balance per cycle and the verdict
};

// All a check found, handed to whatever writes it (the console lines are
// written as they are found; the report reads this alone).
struct CheckOutcome {
    CheckRead crRead;                                     // the strands by set and the lines that are none
    std::vector<CheckFailure> vcfFailures;                // the first uiCheckFailuresHeld failing strands
    std::vector<std::pair<std::string, uint64_t>> vTally; // rules broken and their violation lines, tally order
    uint64_t uiViolations = 0;                            // violation lines written
    uint64_t uiFailed = 0;                                // strands with at least one violation
    uint64_t uiSetViolations = 0;                         // violation lines of whole sets (dark cycles)
    std::vector<uint32_t> vuiStrandViolations;            // violation lines per strand read, in read order
    std::vector<CheckSetEnergy> vseEnergy;                // per set, when energies are in use; else empty
    std::vector<CheckSetDistances> vsdDistances;          // per set, when distances are reported; else empty
    std::vector<CheckSetCycles> vscCycles;                // per set, with --two-channel; else empty
    int iStatus = 0;                                      // the check's exit status (RunCheck)
};

constexpr size_t uiCheckFailuresKept = 200; // failing strands kept for the report (the first ones)

// Failing strands whose violations the outcome keeps: uiCheckFailuresKept,
// or more for a caller that reads every strand's (the Python module, from
// the JSON file); the report lists uiCheckFailuresKept at most either way.
// ResetCheck puts it back.
extern size_t uiCheckFailuresHeld;

// Empties what the last CheckSet built and counted.
void ResetCheck();

// Tests every strand of crRead against the settings, forbidden.txt, the
// windows of the included and neighbouring files (vsForb0 as the
// configuration left it, before forbidden.txt is added) and against the
// other strands of its set (the window rule; not with --code, whose sets
// keep a distance instead), and with an energy window (modEnergyWindows)
// against the window, on the energy figures of the set (modEnergyPhysical);
// writes one line per violation to os (prefixed "set NAME " when the file
// had a set column) and returns what it found, crRead within it (iStatus 0).
CheckOutcome CheckSet(CheckRead crRead, std::ostream& os);

// The whole --check: reads sPath (status 2 when it cannot be read), writes
// the lines that are not strands, checks the strands, writes the violations,
// a tally per rule and a summary line to standard output, then with
// energies in use their conditions and with --energy the figures of every
// set; returns the outcome with the check's status: 0 when every line is a
// strand and every strand passes, 6 otherwise or when none was found. Ends
// the program with status 2 before checking when --energy or --dimer-min
// meets a set beyond uiPhysicalPairwiseMax strands, or when the file cannot
// be read. sPath "-" reads standard input.
CheckOutcome RunCheck(const std::string& sPath);

// The colour balance of a set as the check prints it after its summary
// ("two-channel colour balance (3 strands of A, C, G, T): passes" and the
// table per cycle, prefixed "set NAME " for a set column); "" for a set
// without strands of A, C, G, T.
std::string CheckCyclesText(const CheckSetCycles& sc);

// The name a check's lines give its file: "standard input" for "-".
std::string CheckFileName(const std::string& sPath);
