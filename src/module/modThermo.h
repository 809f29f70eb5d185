// Thermodynamics: the nearest-neighbour parameter table and the free energy
// deltaG of a strand, accumulated in single precision.
#pragma once

#include <string>
#include <vector>

// Empties the table.
void ResetThermo();

// Appends the 14 table entries in their fixed order (pairs first, then
// GC-Init, AT-Init, Symmetry_Correction, 5-T).
void FillPostProcessVectors();

// The free energy deltaG of a strand in kcal/mol, summed in single
// precision; the records of a set (modRecords) write it as text.
float PostProcess(std::string sSequence);
