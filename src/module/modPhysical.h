// The energy figures of a set, strand by strand: what --energy reports, the
// energy columns of strands.tsv and the energy plots of the report read, so
// that every output shows the same numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "modEnergy.h"

// The figures of one set, parallel to its strands.
struct PhysicalFigures {
    std::vector<double> vdTm;              // Tm with the perfect complement, degrees C
    std::vector<double> vdHairpin;         // dG of the most stable hairpin, kcal/mol (0: none)
    std::vector<double> vdHomodimer;       // dG of the most stable dimer with itself, kcal/mol
    std::vector<double> vdWorstDimer;      // dG of the most stable dimer with another strand of the set
    std::vector<uint32_t> vuiPartner;      // index of that other strand; the strand itself when alone
    std::vector<EnergyPair> vepWorstPairs; // the most stable pairs, most stable first
};

// Computes the figures of the strands (A C G T) at the conditions of
// ecEnergy, the pairs spread over uiJobs threads (the same figures for any
// number); keeps the uiKeepPairs most stable pairs.
void PhysicalCompute(const std::vector<std::string>& vsStrands, unsigned uiJobs, size_t uiKeepPairs,
                     PhysicalFigures& pf);
