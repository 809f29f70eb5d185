#include "modOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "modConfig.h"
#include "modShared.h"

const char* const apcNotice[10] = {
    "VARNO is free software for research and teaching. You may",
    "use, copy and share it, and change it for your own needs,",
    "provided that this notice stays with every copy. Cite the",
    "program when results obtained with it are published. Send",
    "questions and reports of faults to the contacts above.",
    "",
    "THIS PROGRAM IS PROVIDED AS IS, WITHOUT WARRANTY OF ANY",
    "KIND, EXPRESS OR IMPLIED. THE AUTHORS ARE NOT LIABLE FOR",
    "ANY DAMAGE OR LOSS THAT ARISES FROM ITS USE. USE IT AT",
    "YOUR OWN RISK. ",
};

std::string Name;

void ResetOutput()
{
    Name.clear();
}

const char* BuildStamp()
{
    return __DATE__ " " __TIME__;
}

std::string NameFolder()
{
    const std::tm tmNow = LocalClock(ClockNow());
    std::ostringstream ossName;
    ossName << (tmNow.tm_year + 1900) << std::setfill('0') << std::setw(2) << (tmNow.tm_mon + 1) << std::setw(2)
            << tmNow.tm_mday << '_' << std::setw(2) << tmNow.tm_hour << std::setw(2) << tmNow.tm_min << std::setw(2)
            << tmNow.tm_sec;
    return ossName.str();
}

void CreateOutputDirectory()
{
    Name = NameFolder() + "/";
    if (mkdir(Name.c_str(), 0755) != 0) {
        std::cerr << "Error creating output-directory" << std::endl;
        ExitProgram(1);
    }
}

static std::string SetFilePath(uint32_t uiSet)
{
    return Name + "Set" + std::to_string(uiSet) + ".txt";
}

[[noreturn]] static void SetFileFailure()
{
    std::cout << "Error writing output-file" << std::endl << "Exit programm with error 3." << std::flush;
    ExitProgram(3);
}

void WriteToFile(std::string sRecord, uint32_t uiSet)
{
    if (!WriteFileChecked(SetFilePath(uiSet), "a", sRecord + "\n")) SetFileFailure();
}

void SyncSetFile(uint32_t uiSet)
{
    if (!SyncFileChecked(SetFilePath(uiSet))) SetFileFailure();
}

void SyncOutputDirectory()
{
    if (!SyncFileChecked(Name)) SetFileFailure();
    // The entry of the run's directory lives in the working directory. A
    // working directory that may not be read cannot be synced; it is not
    // the run's own, and that is no failure of the run.
    const int iFd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iFd < 0) return;
    close(iFd);
    if (!SyncFileChecked(".")) SetFileFailure();
}

// Line of a flag-dependent pair: sOn with a value when the flag is set.
static void LogChoice(std::ostream& os, bool bFlag, const std::string& sOn, const char* pcOff)
{
    os << (bFlag ? sOn : std::string(pcOff)) << "\n";
}

// The settings part of the log, lines 1 to 14.
static void LogSettings(std::ostream& os)
{
    os << "#############################\n# Used configurations\n#############################\n\n";
    os << "VARNO-Version: " << version << " " << BuildStamp() << "\n";
    os << "Sequence length: " << uiLength << " bases\n";
    os << "Length of basic sequences (criton length): " << uiCriton << " bases\n";
    LogChoice(os, bSelfCompl,
              "Length of forbidden self-complementary subsequences: " + std::to_string(uiSelfCompl) + " bases",
              "Self-complementary subsequences were allowed with any size.");
    LogChoice(os, bGCCount,
              bGCCount ? "GC content from: " + std::to_string(*puiGCmin) + " till " + std::to_string(*puiGCmax) +
                             " bases"
                       : std::string(),
              "No limits for GC content.");
    LogChoice(os, bSliding, "Forbidden sliding length: " + std::to_string(uiSlidingLength) + " bases",
              "Sliding was allowed.");
    LogChoice(os, bFraying, "Demand on GC ends", "No demand on GC ends");
    LogChoice(os, bHairpin, "Forbidden stem length of hairpin structures: " + std::to_string(uiStem) + " base pairs",
              "Hairpin structures were allowed");
    os << "Maximum number of sequences to be generated per set: " << uiSeqMax << "\n";
    os << "Maximum number of sets to be generated: " << uiSetMax << "\n";
}

// Lines 15 to 21: files, deltaG, attempts, seed and the notice.
static void LogFilesAndNotice(std::ostream& os)
{
    std::ifstream ifsForbidden("forbidden.txt");
    if (ifsForbidden.is_open()) {
        os << "Forbidden subsequences:\n";
        std::string sLine;
        while (std::getline(ifsForbidden, sLine)) os << sLine << "\n";
    } else {
        os << "No forbidden subsequences.\n";
    }
    LogChoice(os, bPredefinedUsed, "Name of the file with sequences to be included: " + FileName,
              "No sequences to be included.");
    LogChoice(os, bNeighboringsequences,
              "Name of the file with neighboring sequences: " + cFileNameNeighboursequences +
                  "\nForbidden stem length of hairpin structures with neighboring sequences: " +
                  std::to_string(uiHairpinStartsequences) + " base pairs",
              "No neighboring sequences considered.");
    LogChoice(os, bPostProcess,
              "Calculation of deltaG based on J. SantaLucia et al, Biochemistry 1996, 35, 3555-3562.\n"
              "DOI: https://doi.org/10.1021/bi951907q",
              "No calculation of deltaG.");
    os << "Maximum number of attempts: " << uiMaxAttempt << "\n";
    os << "Termination factor was set to: " << uiTerminationFactor << "\n";
    if (bSeedGiven) os << "Random seed: " << uiSeed << "\n";
    os << "\n\n";
    for (int i = 0; i < 9; ++i) os << apcNotice[i] << "\n";
    std::string sLast = apcNotice[9];
    while (!sLast.empty() && sLast.back() == ' ') sLast.pop_back();
    os << sLast;
}

void WriteLog()
{
    std::ostringstream ossLog;
    LogSettings(ossLog);
    LogFilesAndNotice(ossLog);
    const std::string sPath = Name + "log.txt";
    if (!WriteFileChecked(sPath, "w", ossLog.str()) || !SyncFileChecked(sPath)) {
        std::cout << "Error writing output-file" << std::endl << "Exit program with error 3." << std::flush;
        ExitProgram(3);
    }
}
