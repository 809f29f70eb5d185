// Names of the program's modules that only the tests, the benchmarks and
// the fuzz targets read: state that a test lowers or inspects, and helpers
// that a test compares with a plain version. They are defined (not static)
// in their modules but declared here, not in the modules' headers, so that
// no other module of the program can come to depend on them.
//
// One section per module, in the order of the module names; each line with
// the one-line comment its header would carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "modCheck.h"
#include "modRecords.h"

// ---------------------------------------------------------------- modCheck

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

// Tests every strand of crRead against the settings, forbidden.txt, the
// windows of the included and neighbouring files (vsForb0 as the
// configuration left it, before forbidden.txt is added) and against the
// other strands of its set, and with an energy window (modEnergyWindows)
// against the window, on the energy figures of the set (modEnergyPhysical);
// writes one line per violation to os (prefixed "set NAME " when the file
// had a set column) and returns what it found, crRead within it (iStatus 0).
CheckOutcome CheckSet(CheckRead crRead, std::ostream& os);

// -------------------------------------------------------------- modRecords

// Appends sRecord and a newline to Name + "Set<uiSet>.txt". Ends the process
// with status 3 when the file cannot be opened, written, flushed or closed.
void WriteToFile(std::string sRecord, uint32_t uiSet);

// Forces the set file of uiSet to disk; called when its set is complete.
// Ends the process with status 3 (as WriteToFile) when the sync fails.
void SyncSetFile(uint32_t uiSet);

// Forces the output directory (its entries) and the directories above it,
// up to the working directory, to disk, so that the files of the run
// survive a crash right after the program has ended. Status 3 on failure.
void SyncOutputDirectory();

// The deltaG line of a set file: "# deltaG=" value " kcal/mol".
std::string DeltaGLine(float fDeltaG);

// ---------------------------------------------------------------- modReport

// For each strand the length of the longest stretch it shares with another
// strand or with another strand's reverse complement (0 with no other
// strand); windows with letters other than A C G T match nothing. Lengths
// are searched from uiStart up and down; a result is capped where window
// code and strand number no longer fit 64 bits (22 bases for up to 2^20
// strands), and the cap is returned in uiCap.
std::vector<uint32_t> ReportNearestApproach(const std::vector<std::string>& vsStrands, uint32_t uiStart,
                                            uint32_t& uiCap);
