// Verification of a finished set of strands against the configuration: every
// strand rule and the set rule, written as plain scans that share nothing
// with the generation engine's fast checks, so that they can also judge what
// the engine makes. Used by --check and by the tests.
//
// Kept in step with: the writer of set files and exports (modRecords), whose
// lines the set-file, FASTA and TSV readers here take back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern std::vector<std::string> vsCheckStrands;     // strands read for checking, in file order, upper case
extern std::vector<std::string> vsCheckNeighbours;  // neighbour written before each strand; empty when none
extern std::vector<uint32_t> vuiCheckSet;           // set of each strand, index into vsCheckSetNames; 0 without
extern std::vector<std::string> vsCheckSetNames;    // values of a set column, first seen first; empty: one set
extern std::vector<std::string> vsCheckNotStrands;  // "FILE line N: not a strand: 'TEXT'" per line read that is none
extern std::vector<std::string> vsCheckInterrupted; // "FILE line N: ..." per interruption mark of a set file read
extern uint64_t uiCheckViolations;                  // violation lines written by the last CheckSet
extern uint64_t uiCheckFailed;                      // strands with at least one violation in it

// A failing strand as the report lists it.
struct CheckFailure {
    std::string sSet;                // the set column's value; empty for one set
    uint32_t uiStrand = 0;           // number of the strand in its set, from 1
    std::string sStrand;             // the strand as read
    std::vector<std::string> vsWhat; // its violations, as the violation lines end
};

extern const size_t uiCheckFailuresKept;           // failing strands kept for the report (the first ones)
extern std::vector<CheckFailure> vcfCheckFailures; // the first uiCheckFailuresKept failing strands of the last CheckSet

// Empties the strand and set lists, the line reports and the counters.
void ResetVerify();

// Reverse complement: reversed, A<->T and G<->C; other characters unchanged.
std::string VerifyComp(std::string_view svStrand);

// Number of G and C letters.
uint32_t VerifyGCCount(std::string_view svStrand);

// Start of the first window of L_sc letters that equals its own reverse
// complement; npos when there is none or the test is off.
size_t FindSelfComplementary(std::string_view svStrand);

// The first hairpin stem: two non-overlapping windows of L_hp letters, the
// later (at uiLate) the reverse complement of the earlier (at uiEarly), with
// any loop between them, none included. False when none or the test is off.
bool FindHairpin(std::string_view svStrand, size_t& uiEarly, size_t& uiLate);

// The first window of L_sl letters that occurs again (overlaps count): its
// start and the start of its next occurrence. False when none or off.
bool FindRepeat(std::string_view svStrand, size_t& uiFirst, size_t& uiAgain);

// Reads the strands of a set file, a FASTA file, a table with a header row
// naming a sequence column (TSV or CSV, strands.tsv among them) or a file of
// one strand per line into vsCheckStrands, vsCheckNeighbours and
// vuiCheckSet (see the .cpp for the formats); a line that should hold a
// strand and does not adds a report, naming sName, to vsCheckNotStrands.
// Appends to what is there.
void ReadCheckStrands(std::istream& isText, const std::string& sName);

// Tests every strand of vsCheckStrands against the settings, forbidden.txt,
// the windows of the included and neighbouring files (vsForb0 as the
// configuration left it, before forbidden.txt is added) and against the
// other strands of its set, and with an energy window (modEnergyWindows) against
// the window, on the energy figures of the set (modEnergyPhysical); writes one
// line per violation to os (prefixed "set NAME " when the file had a set
// column) and sets the counters.
void CheckSet(std::ostream& os);

// The rules broken by the last CheckSet with their violation lines, in the
// order of the tally.
std::vector<std::pair<std::string, uint64_t>> CheckRuleTally();

// The whole --check: reads sPath (status 2 when it cannot be read), writes
// the lines that are not strands, checks the strands, writes the violations,
// a tally per rule and a summary line to standard output, then with
// energies in use their conditions and with --energy the figures of every
// set; returns the check's status: 0 when every line is a strand and every
// strand passes, 6 otherwise or when none was found. Ends the program with
// status 2 before checking when --energy or --dimer-min meets a set beyond
// uiPhysicalPairwiseMax strands, or when the file cannot be read.
int RunCheck(const std::string& sPath);
