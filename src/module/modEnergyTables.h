// The parameter tables of the energy model (modEnergy), filled with the
// published nearest-neighbour values; see modEnergyTables.cpp for sources.
// Bases are 2-bit codes: A 0, C 1, G 2, T 3.
#pragma once

// One parameter: enthalpy and entropy of a nearest-neighbour term.
struct EnergyParam {
    double dH; // cal/mol; kNo where the term does not exist
    double dS; // cal/(K mol) at 1 M NaCl; kNo where the term does not exist
};

// A loop with a bonus of its own: the closing pair and the loop, 5' to 3'.
struct EnergyLoopBonus {
    const char* pcLoop; // 5 letters (triloop) or 6 letters (tetraloop)
    double dH;          // cal/mol added to the hairpin loop
    double dS;          // cal/(K mol) added to the hairpin loop
};

constexpr double kNo = 1e30; // marks a term that does not exist

extern const EnergyParam kepStack[4][4][4][4];    // stacks: Watson-Crick and one mismatch
extern const EnergyParam kepTermEnd[4][4][4][4];  // terminal mismatches at duplex ends
extern const EnergyParam kepTermLoop[4][4][4][4]; // terminal mismatches inside loops
extern const EnergyParam kepDangle3[4][4][4];     // 3' dangling ends
extern const EnergyParam kepDangle5[4][4][4];     // 5' dangling ends
extern const EnergyParam kepLoop[3][31];          // loop initiation: internal, bulge, hairpin by size
extern const EnergyLoopBonus kelbTetraloop[];     // tetraloop bonuses
extern const EnergyLoopBonus kelbTriloop[];       // triloop bonuses
extern const unsigned kuiTetraloops;              // entries of kelbTetraloop
extern const unsigned kuiTriloops;                // entries of kelbTriloop
