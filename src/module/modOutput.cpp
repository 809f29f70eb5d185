#include "modOutput.h"

#include <dirent.h>
#include <fcntl.h>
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
#include <vector>

#include "modConfig.h"
#include "modConsole.h"
#include "modDistanceRules.h"
#include "modEnergyWindows.h"
#include "modOptions.h"
#include "modRandom.h"
#include "modSeqFiles.h"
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
int iRunParentFd = -1;
std::string sRunDirBase;

static int iRunDirFd = -1;                    // the run directory, -1 before it is opened (replaced by SetRunDirectory)
static std::string sRunDirOpened;             // the Name that iRunDirFd was opened for
static bool bRunDirClaimed;                   // iRunDirFd was opened by CreateOutputDirectory: never reopened
static std::vector<std::string> vsMadeLevels; // directories this run made for -o, outermost first,
                                              // until log.txt claims the run directory

static void CloseRunDirectory()
{
    if (iRunDirFd >= 0) close(iRunDirFd);
    if (iRunParentFd >= 0) close(iRunParentFd);
    iRunDirFd = -1;
    iRunParentFd = -1;
    sRunDirBase.clear();
    sRunDirOpened.clear();
    bRunDirClaimed = false;
    vsMadeLevels.clear();
}

void ResetOutput()
{
    Name.clear();
    CloseRunDirectory();
}

const char* BuildStamp()
{
    return __DATE__ " " __TIME__;
}

std::string NameFolder()
{
    const std::tm tmNow = LocalClock(ClockNow());
    std::ostringstream ossName;
    ossName << std::setfill('0') << std::setw(4) << (tmNow.tm_year + 1900) << std::setw(2) << (tmNow.tm_mon + 1)
            << std::setw(2) << tmNow.tm_mday << '_' << std::setw(2) << tmNow.tm_hour << std::setw(2) << tmNow.tm_min
            << std::setw(2) << tmNow.tm_sec;
    return ossName.str();
}

// Removes the directories this run made for itself, innermost first, so
// that a run that failed to claim its directory leaves none behind. Only
// empty ones go: one that another process filled in the meantime stays.
static void RemoveMadeLevels()
{
    for (auto it = vsMadeLevels.rbegin(); it != vsMadeLevels.rend(); ++it) rmdir(it->c_str());
    vsMadeLevels.clear();
}

// Ends the run with status 1: the fixed message, then the path and why.
// The directories the run made on the way are removed first.
[[noreturn]] static void OutputDirectoryFailed(const std::string& sPath, const std::string& sReason)
{
    RemoveMadeLevels();
    std::cerr << "Error creating output-directory" << std::endl;
    std::cerr << "Output directory '" << sPath << "': " << sReason << std::endl;
    ExitProgram(1);
}

// True when the directory open as iDirFd holds no entry besides "." and "..".
static bool DirectoryIsEmpty(int iDirFd)
{
    const int iCopy = dup(iDirFd);
    DIR* pDir = iCopy < 0 ? nullptr : fdopendir(iCopy);
    if (pDir == nullptr) {
        if (iCopy >= 0) close(iCopy);
        return false;
    }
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

// The path without its trailing slashes, split into the directory that
// holds it and its name there; "." and ".." have no name to swap by.
static void SplitPath(const std::string& sPath, std::string& sParent, std::string& sBase)
{
    const std::string sDir = sPath.substr(0, sPath.find_last_not_of('/') + 1);
    const std::string::size_type uiSlash = sDir.find_last_of('/');
    sParent = uiSlash == std::string::npos ? std::string(".")
              : uiSlash == 0               ? std::string("/")
                                           : sDir.substr(0, uiSlash);
    sBase = uiSlash == std::string::npos ? sDir : sDir.substr(uiSlash + 1);
}

// Opens the directory sDir and the one that holds it; false, with the
// reason in iFileError, when sDir cannot be opened.
static bool OpenRunDirectory(const std::string& sDir)
{
    std::string sParent;
    SplitPath(sDir, sParent, sRunDirBase);
    iRunDirFd = open(sDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iRunDirFd < 0) {
        iFileError = errno;
        return false;
    }
    if (sRunDirBase.empty() || sRunDirBase == "." || sRunDirBase == "..") sRunDirBase.clear();
    else iRunParentFd = open(sParent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return true;
}

// Creates the missing parents of the chosen directory (mode 755).
static void CreateParents(const std::string& sDir)
{
    for (std::string::size_type uiSlash = sDir.find('/', 1); uiSlash != std::string::npos;
         uiSlash = sDir.find('/', uiSlash + 1)) {
        const std::string sParent = sDir.substr(0, uiSlash);
        if (mkdir(sParent.c_str(), 0755) == 0) vsMadeLevels.push_back(sParent);
        else if (errno != EEXIST) OutputDirectoryFailed(sParent, std::strerror(errno));
    }
}

// Ends the run with status 3 when log.txt cannot be made or written: the
// fixed lines on standard output, the file and the reason on standard error.
[[noreturn]] static void LogWriteFailed()
{
    std::cout.flush();
    std::cerr << "varno: cannot write '" << Name << "log.txt': " << std::strerror(iFileError) << std::endl;
    ConsoleErrorOut() << "Error writing output-file" << std::endl << "Exit program with error 3." << std::flush;
    ExitProgram(3);
}

// Makes the directory sDir in its parent and opens both. An existing one
// is taken only when it is the chosen directory and empty.
static void MakeRunDirectory(const std::string& sDir, bool bChosen)
{
    std::string sParent;
    SplitPath(sDir, sParent, sRunDirBase);
    iRunParentFd = open(sParent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iRunParentFd < 0) OutputDirectoryFailed(sDir, std::strerror(errno));
    if (mkdirat(iRunParentFd, sRunDirBase.c_str(), 0755) == 0) {
        vsMadeLevels.push_back(sDir);
        iRunDirFd = openat(iRunParentFd, sRunDirBase.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (iRunDirFd < 0) OutputDirectoryFailed(sDir, std::strerror(errno));
        return;
    }
    const int iError = errno;
    if (!bChosen || iError != EEXIST) OutputDirectoryFailed(sDir, std::strerror(iError));
    // A chosen directory may be a symbolic link to one: it is followed now,
    // once, and never resolved again.
    iRunDirFd = open(sDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iRunDirFd < 0) OutputDirectoryFailed(sDir, std::strerror(errno));
    if (!DirectoryIsEmpty(iRunDirFd)) OutputDirectoryFailed(sDir, "exists and is not empty; nothing in it was changed");
}

// The run's claim on its directory: log.txt created exclusively. Of two
// runs that both found the directory empty, the second finds log.txt.
static void ClaimRunDirectory(const std::string& sDir)
{
    const int iFd = openat(iRunDirFd, "log.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (iFd >= 0) {
        close(iFd);
        vsMadeLevels.clear();
        return;
    }
    if (errno == EEXIST) OutputDirectoryFailed(sDir, "exists and is not empty; nothing in it was changed");
    iFileError = errno;
    RemoveMadeLevels();
    LogWriteFailed();
}

void CreateOutputDirectory()
{
    CloseRunDirectory();
    const bool bChosen = !sOptOutputDir.empty();
    if (bChosen) {
        CreateParents(sOptOutputDir);
        Name = sOptOutputDir.back() == '/' ? sOptOutputDir : sOptOutputDir + "/";
    } else {
        Name = NameFolder() + "/";
    }
    const std::string sDir = Name.size() > 1 ? Name.substr(0, Name.size() - 1) : Name;
    MakeRunDirectory(sDir, bChosen);
    sRunDirOpened = Name;
    bRunDirClaimed = true;
    ClaimRunDirectory(sDir);
}

int RunDirectory()
{
    if (iRunDirFd >= 0 && sRunDirOpened == Name) {
        if (bRunDirClaimed) return iRunDirFd;
        // Opened for a caller that set Name: still the directory it names?
        struct stat stPath, stFd;
        const std::string sDir = Name.empty() ? std::string(".") : Name;
        if (stat(sDir.c_str(), &stPath) == 0 && fstat(iRunDirFd, &stFd) == 0 && stPath.st_dev == stFd.st_dev &&
            stPath.st_ino == stFd.st_ino)
            return iRunDirFd;
    }
    CloseRunDirectory();
    if (!OpenRunDirectory(Name.empty() ? std::string(".") : Name)) {
        const int iError = iFileError;
        CloseRunDirectory();
        iFileError = iError;
        return -1;
    }
    sRunDirOpened = Name;
    return iRunDirFd;
}

void SetRunDirectory(int iNewFd)
{
    if (iRunDirFd >= 0) close(iRunDirFd);
    iRunDirFd = iNewFd;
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
    os << DistanceRulesLogText();
    os << SettingSourcesLogText();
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
    const int iDirFd = RunDirectory();
    if (iDirFd < 0 || !WriteFileAt(iDirFd, "log.txt", "w", ossLog.str()) || !SyncFileAt(iDirFd, "log.txt"))
        LogWriteFailed();
}
