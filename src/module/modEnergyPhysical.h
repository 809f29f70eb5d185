// The energy figures of a set, strand by strand: what --energy reports, the
// energy columns of strands.tsv and the energy plots of the report read, so
// that every output shows the same numbers, written with the same digits.
// Also the conditions the options set, the size limit of the pairwise
// figures, and the report of --check --energy.
//
// Thread use: PhysicalCompute spreads its pairs over threads, through
// EnergyAllPairs or, for the pair matrix, on threads of its own that call
// only EnergyDimer (which keeps its scratch space per thread) and each
// write their own cells; everything else runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "modEnergy.h"

// Most strands of one set whose pairs are all compared: 5,000 strands are
// 12.5 million pairs, which the energy module, at the 50,000 pairs a second
// on one core it is built for, compares in about four minutes on one core
// (less with --jobs).
constexpr size_t uiPhysicalPairwiseMax = 5000;

// Most stable pairs the report of --check --energy lists per set.
constexpr size_t uiPhysicalReportPairs = 10;

// Sets of up to this many strands get the dG of every pair with --energy
// and --report: the heatmap of the page draws them.
constexpr size_t uiPhysicalMatrixMax = 150;

// The figures of one set, parallel to its strands.
struct PhysicalFigures {
    std::vector<double> vdTm;              // Tm with the perfect complement, degrees C
    std::vector<double> vdHairpin;         // dG of the most stable hairpin, kcal/mol (0: none; never above 0)
    std::vector<double> vdHomodimer;       // dG of the most stable dimer with itself, kcal/mol (0: none)
    std::vector<double> vdWorstDimer;      // dG of the most stable dimer with another strand of the set
    std::vector<uint32_t> vuiPartner;      // index of that other strand; the strand itself when alone
    std::vector<EnergyPair> vepWorstPairs; // the most stable pairs, most stable first
    std::vector<double> vdPairs;           // n * n dG of each pair (the lower index on top), the diagonal the
                                           // homodimer; filled for the heatmap, else empty
    std::vector<double> vdHairpinTm;       // Tm of that hairpin, degrees C, where it forms (dG below 0)
    std::vector<double> vdHomodimerTm;     // Tm of that homodimer where it forms
    std::vector<double> vdHottestDimer;    // with --dimer-tm-max: the highest Tm of a dimer that forms with
                                           // another strand of the set (dPhysicalNoTm: none); else empty
    std::vector<uint32_t> vuiHotPartner;   // that other strand; the strand itself when none
};

// The Tm of a structure that does not form, below every bound.
constexpr double dPhysicalNoTm = -1e9;

// Computes the figures of the strands (A C G T) at the conditions of
// ecEnergy, the pairs spread over uiJobs threads (the same figures for any
// number); keeps the uiKeepPairs most stable pairs. With --energy and
// --report, for 2 to uiPhysicalMatrixMax strands, every pair is aligned
// once and kept in vdPairs, and the pairwise figures are taken from there
// (the same figures).
void PhysicalCompute(const std::vector<std::string>& vsStrands, unsigned uiJobs, size_t uiKeepPairs,
                     PhysicalFigures& pf);

// The per-strand figures alone (Tm, hairpin, homodimer); the pairwise ones
// are left empty. For any number of strands. The hairpin and homodimer are
// computed only where an output (--energy, --report) or their window reads
// them, else left 0.
void PhysicalComputeStrands(const std::vector<std::string>& vsStrands, PhysicalFigures& pf);

// The pairwise figures of PhysicalCompute for strands whose per-strand
// figures pf already holds (a caller that kept them computes them once);
// with --dimer-tm-max also the hottest dimer of each strand, every pair
// aligned.
void PhysicalComputePairs(const std::vector<std::string>& vsStrands, unsigned uiJobs, size_t uiKeepPairs,
                          PhysicalFigures& pf);

// True when some option computes energies (--energy or a window).
bool PhysicalInUse();

// Before any energy: sets the conditions of the options with
// EnergySetConditions when energies are in use. A run whose strands.tsv
// gets the energy columns (--tsv --energy) with SeqMax above
// uiPhysicalPairwiseMax is refused with a message and status 2.
void PhysicalBegin();

// A figure as every output writes it: two decimals, never "-0.00".
std::string PhysicalNumber(double dValue);

// The model and the conditions, as every output that uses energies states them:
// "37 C, 50 mM monovalent, ...; Tm: ..., hairpin and dimer dG: ...".
std::string PhysicalConditionsText();

// A dG as the report shows it: "none" at 0 or above (such a structure does
// not form), else PhysicalNumber.
std::string PhysicalFormed(double dDeltaG);

// The most stable structures of two strands of the set and of a strand
// with itself (uiA == uiB), below 0, most stable first (ties by indexes),
// at most uiKeep: from the kept pairs and the homodimers of pf.
std::vector<EnergyPair> PhysicalMostStable(const PhysicalFigures& pf, size_t uiKeep);

// The report of --check --energy for the strands of one set (sPrefix, such
// as "set 2 ", names the set; vsNames the name or number of each strand;
// pf is parallel to vsStrands): one line per strand, the Tm range and the
// most stable pairs and homodimers, each line beginning with "energy "; a
// structure at 0 or above is "none", and each structure shown gets its Tm.
// Under a strand's line with a hairpin and under each pair's line the
// structure is drawn (indented lines, see docs/energies.md).
void PhysicalReport(std::ostream& os, const std::vector<std::string>& vsStrands,
                    const std::vector<std::string>& vsNames, const PhysicalFigures& pf, const std::string& sPrefix);
