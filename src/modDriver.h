// Run control: the whole job of one command line in its fixed order, the
// start banner, the loop over sets and the final report of elapsed times.
// main (in main.cpp) and the Python module run their jobs through
// RunCommandLine.
#pragma once

#include <ctime>

#include "module/modCheck.h"

// Gives every module its program-start state, as a new process finds it,
// for callers that run several jobs in one process (the Python module, the
// tests, the fuzz targets). A new module with state adds its reset here.
void ResetProgram();

// Prints the banner box and the licence notice to standard output.
void Intro();

// Generates sets 1..SetMax, each framed by its header and timing records.
void RunSets();

// Prints the end time and the three durations; the caller then exits 0.
void FinalReport(std::time_t tRunStart, std::time_t tLibrary);

// The job of one command line (argv[0] the program name), every module at
// its program-start state (the caller resets them for a second job): the options, the configuration and its checks,
// then a --check or the run. Returns 0 after a finished run; every other end
// (help, version, a check, an error, a signal) goes through ExitProgram. A
// --check first copies its outcome to *pcoCheck when that is given.
int RunCommandLine(int argc, char** argv, CheckOutcome* pcoCheck = nullptr);
