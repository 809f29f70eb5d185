#include "modOutput.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "modConfig.h"
#include "modOptions.h"
#include "modRandom.h"
#include "modSeqFiles.h"
#include "modShared.h"
#include "modWindows.h"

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

// Ends the run with status 1: the fixed message, then the path and why.
[[noreturn]] static void OutputDirectoryFailed(const std::string& sPath, const std::string& sReason)
{
    std::cerr << "Error creating output-directory" << std::endl;
    std::cerr << "Output directory '" << sPath << "': " << sReason << std::endl;
    ExitProgram(1);
}

// True when the directory holds no entry besides "." and "..".
static bool DirectoryIsEmpty(const std::string& sPath)
{
    DIR* pDir = opendir(sPath.c_str());
    if (pDir == nullptr) return false;
    bool bEmpty = true;
    while (const dirent* pEntry = readdir(pDir)) {
        const std::string sEntry = pEntry->d_name;
        if (sEntry != "." && sEntry != "..") {
            bEmpty = false;
            break;
        }
    }
    closedir(pDir);
    return bEmpty;
}

// Creates the chosen directory with any missing parents (mode 755). An
// existing directory is used only when it is empty, so that no earlier
// result is overwritten or mixed with this run's.
static void CreateChosenDirectory(const std::string& sDir)
{
    for (std::string::size_type uiSlash = sDir.find('/', 1); uiSlash != std::string::npos;
         uiSlash = sDir.find('/', uiSlash + 1)) {
        const std::string sParent = sDir.substr(0, uiSlash);
        if (mkdir(sParent.c_str(), 0755) != 0 && errno != EEXIST) OutputDirectoryFailed(sParent, std::strerror(errno));
    }
    if (mkdir(sDir.c_str(), 0755) == 0) return;
    const int iError = errno;
    struct stat statDir;
    if (iError != EEXIST || stat(sDir.c_str(), &statDir) != 0) OutputDirectoryFailed(sDir, std::strerror(iError));
    if (!S_ISDIR(statDir.st_mode)) OutputDirectoryFailed(sDir, std::strerror(ENOTDIR));
    if (!DirectoryIsEmpty(sDir)) OutputDirectoryFailed(sDir, "exists and is not empty; nothing in it was changed");
}

void CreateOutputDirectory()
{
    if (!sOptOutputDir.empty()) {
        CreateChosenDirectory(sOptOutputDir);
        Name = sOptOutputDir.back() == '/' ? sOptOutputDir : sOptOutputDir + "/";
        return;
    }
    Name = NameFolder() + "/";
    if (mkdir(Name.c_str(), 0755) != 0) OutputDirectoryFailed(Name.substr(0, Name.size() - 1), std::strerror(errno));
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
              bGCCount
                  ? "GC content from: " + std::to_string(*puiGCmin) + " till " + std::to_string(*puiGCmax) + " bases"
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
    // The entries exactly as the run uses them; the file is read only once.
    if (const std::vector<std::string>* pvsForbidden = ForbiddenEntries()) {
        os << "Forbidden subsequences:\n";
        for (const std::string& sEntry : *pvsForbidden) os << sEntry << "\n";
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
    os << "Random seed: " << uiSeedUsed << "\n";
    if (bOptWalk) os << "Generator: window walk (--walk)\n";
    if (bOptBalancedEnds) os << "End vectors: reshuffled with every strand (--balanced-ends)\n";
    os << WindowsLogText();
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
