// Physical checks: the melting temperature of a strand with its complement
// and the free energies of its hairpins and of dimers (partial duplexes with
// mismatches, bulges and loops), at stated conditions. Used by --energy, the
// energy windows of new sets and the report.
//
// Thread use: after EnergySetConditions every function here only reads
// module state, so any number of threads may call them at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The conditions every value below is computed at.
struct EnergyConditions {
    double dTempC = 37;        // temperature of the free energies, degrees C
    double dMonovalentMM = 50; // monovalent cations (Na+, K+), mM
    double dDivalentMM = 0;    // divalent cations (Mg2+), mM
    double dDntpMM = 0;        // dNTP, mM (binds divalent cations)
    double dStrandNM = 50;     // concentration of each strand, nM
};

// A structure of one strand (hairpin) or of two (dimer): its free energy at
// the temperature of the conditions and its own melting temperature.
struct EnergyStructure {
    double dDeltaG = 0;  // kcal/mol at ecEnergy.dTempC; 0 when no structure forms
    double dTm = 0;      // degrees C at which the structure melts; 0 when none forms
    bool bFound = false; // a structure with at least one pair was found
};

// A pair of strands of a set and the free energy of their dimer.
struct EnergyPair {
    uint32_t uiA = 0;   // index of the first strand
    uint32_t uiB = 0;   // index of the second strand, above uiA
    double dDeltaG = 0; // kcal/mol of their most stable dimer
};

extern EnergyConditions ecEnergy; // conditions in force; set by EnergySetConditions

// Gives the conditions their defaults (37 C, 50 mM, 0 mM, 0 mM, 50 nM).
void ResetEnergy();

// Sets the conditions and prepares what depends on them (salt corrections).
void EnergySetConditions(const EnergyConditions& ec);

// The conditions as one line of text for the outputs that use them:
// "37 C, 50 mM monovalent, 0 mM divalent, 0 mM dNTP, 50 nM strands".
std::string EnergyConditionsText();

// Tm in degrees C of the strand (A C G T) with its perfect complement: the
// unified nearest-neighbour parameters of 1998 with their salt correction.
double EnergyTm(std::string_view svStrand);

// The most stable hairpin of the strand.
EnergyStructure EnergyHairpin(std::string_view svStrand);

// The most stable dimer of two strands in any alignment; a strand with
// itself gives its homodimer.
EnergyStructure EnergyDimer(std::string_view svA, std::string_view svB);

// Every pair of distinct strands once, spread over uiJobs threads with the
// same result for any number: per strand the lowest heterodimer dG and its
// partner (vdWorst, vuiPartner; 0 and the strand itself without a partner),
// and the uiKeep most stable pairs, most stable first (ties by indexes).
void EnergyAllPairs(const std::vector<std::string>& vsStrands, unsigned uiJobs, size_t uiKeep,
                    std::vector<double>& vdWorst, std::vector<uint32_t>& vuiPartner, std::vector<EnergyPair>& vepWorst);
