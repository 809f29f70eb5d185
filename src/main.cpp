// VARNO: designs sets of DNA strands that do not hybridise with one another,
// with themselves or with given sequences. main runs the start-up steps in
// their fixed order, the loop over sets and the final report.
#include <cstdlib>
#include <ctime>

#include "modDriver.h"
#include "modRandom.h"
#include "module/modConfig.h"
#include "module/modCriton.h"
#include "module/modOutput.h"
#include "module/modSeqFiles.h"
#include "module/modThermo.h"

int main(int argc, char** argv)
{
    FillPostProcessVectors();
    SeedGenerator();
    Intro();
    CheckParameters(argc, argv);
    CheckValidConfigFile();
    CheckLibraryMemory();
    // A seed from the configuration replaces the clock seed; no number has
    // been drawn yet, so the draws are exactly those of srand(Seed).
    if (bSeedGiven) SeedRandom(uiSeed);
    const std::time_t tRunStart = std::time(nullptr);
    CreateOutputDirectory();
    WriteLog();
    Read();
    BasisSeq();
    const std::time_t tLibrary = std::time(nullptr);
    RunSets();
    FinalReport(tRunStart, tLibrary);
    return 0;
}
