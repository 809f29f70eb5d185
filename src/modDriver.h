// Run control: the start banner, the loop over sets and the final report
// of elapsed times. main (in main.cpp) calls these in the fixed order.
#pragma once

#include <ctime>

// Prints the banner box and the licence notice to standard output.
void Intro();

// Generates sets 1..SetMax, each framed by its header and timing records.
void RunSets();

// Prints the end time and the three durations; the caller then exits 0.
void FinalReport(std::time_t tRunStart, std::time_t tLibrary);
