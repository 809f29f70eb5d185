// Energy windows of new sets (--tm-min, --tm-max, --hairpin-min,
// --dimer-min, --hairpin-tm-max, --dimer-tm-max, --dimer3-min): the tests a finished strand must pass, alone and with
// the strands of its set, as the search, the improvement and the walk apply them, and their bounds as the log and the
// check state them. Without a window every test passes at once and nothing is computed.
//
// Kept in step with: the check's window rules (modCheck), which judge the
// same figures with the same comparison (WindowsBelow).
//
// Thread use: WindowsStrandPasses and WindowsPairPasses only read the
// options and call the energy module, so the improvement's moves call them
// on their threads; the search's state (WindowsAdmit,
// WindowsNoteAccepted) belongs to the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Empties the accepted strands.
void ResetWindows();

// True when some window is given.
bool WindowsGiven();

// True when a window on pairs is given (--dimer-min, --dimer-tm-max, --dimer3-min).
bool WindowsPairGiven();

// True when a structure (dG, Tm) breaks the Tm bound dTmMax: it forms (dG
// below 0) and melts above the bound.
bool WindowsTmAbove(double dDeltaG, double dTm, double dTmMax);

// True when dValue lies below the bound: a strand is refused then. A value
// within 1e-9 of the bound counts as at it, so that a pair computed in the
// other order (its last digits may differ) gets the same verdict.
bool WindowsBelow(double dValue, double dBound);

// The tests of one strand: Tm window, lowest hairpin dG, lowest homodimer
// dG, highest hairpin and homodimer Tm.
bool WindowsStrandPasses(std::string_view svStrand);

// The pair tests (--dimer-min, --dimer-tm-max, --dimer3-min): the dimer of
// the earlier and the later strand is not more stable than the bound, nor
// melts above its Tm bound, nor is their dimer that pairs a 3' end more
// stable than its bound.
bool WindowsPairPasses(std::string_view svEarlier, std::string_view svLater);

// The search's test of finished strand sStrand of set uiSet: alone and with
// every strand of the set noted before it.
bool WindowsAdmit(uint32_t uiSet, const std::string& sStrand);

// Notes a strand the search accepted into set uiSet (a new set number
// forgets the strands of the set before).
void WindowsNoteAccepted(uint32_t uiSet, const std::string& sStrand);

// True when every strand of the set passes alone and every pair passes.
bool WindowsSetHolds(const std::vector<std::string>& vsSet);

// True when each strand from uiFirstNew on passes with every strand before
// it (the pair test only: each passed alone when it was listed).
bool WindowsNewHold(const std::vector<std::string>& vsSet, size_t uiFirstNew);

// A bound as the outputs show it: no exponent, no trailing zeros ("-9", "52.5").
std::string WindowsBoundText(double dBound);

// The Tm window as the outputs state it: "50 to 60 C", "at least 50 C" or "at most 60 C".
std::string WindowsTmText();

// The lines log.txt gets when a window is given or strands.tsv carries the
// energy columns: the windows, the conditions and the model; empty otherwise.
std::string WindowsLogText();
