#include "modShared.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

void (*pfnExitHook)(int iStatus) = nullptr;
int iFileFaultCountdown = 0;

// True when the fault-injection countdown says this operation must fail.
static bool InjectedFault()
{
    if (iFileFaultCountdown <= 0) return false;
    return --iFileFaultCountdown == 0;
}

void ResetShared()
{
    pfnExitHook = nullptr;
    iFileFaultCountdown = 0;
}

void ExitProgram(int iStatus)
{
    std::cout.flush();
    std::cerr.flush();
    if (pfnExitHook != nullptr) pfnExitHook(iStatus);
    std::exit(iStatus);
}

void OutOfMemory()
{
    std::cerr << "Not enough memory to continue." << std::endl;
    ExitProgram(4);
}

void CheckInputRead(const std::istream& isFile, const std::string& sName, int iStatus)
{
    if (!isFile.bad()) return;
    std::cerr << "Error reading <<" << sName << ">>. Exit programm." << std::endl;
    ExitProgram(iStatus);
}

bool ReadTextLine(std::istream& isFile, std::string& sLine)
{
    if (!std::getline(isFile, sLine)) return false;
    if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
    return true;
}

// Open, write, flush and close; a failed append is truncated back to the
// size the file had, so that no partial record stays behind.
static bool WriteWhole(const std::string& sPath, const char* pcMode, const std::string& sText)
{
    if (InjectedFault()) return false;
    std::FILE* pFile = std::fopen(sPath.c_str(), pcMode);
    if (pFile == nullptr) return false;
    const bool bAppend = pcMode[0] == 'a';
    long liOldSize = -1;
    if (bAppend && std::fseek(pFile, 0, SEEK_END) == 0) liOldSize = std::ftell(pFile);
    bool bOk = !InjectedFault();
    if (bOk && !sText.empty()) bOk = std::fwrite(sText.data(), 1, sText.size(), pFile) == sText.size();
    if (InjectedFault()) bOk = false;
    if (std::fflush(pFile) != 0) bOk = false;
    if (InjectedFault()) bOk = false;
    if (std::fclose(pFile) != 0) bOk = false;
    if (!bOk && liOldSize >= 0) (void)truncate(sPath.c_str(), liOldSize);
    return bOk;
}

bool WriteFileChecked(const std::string& sPath, const char* pcMode, const std::string& sText)
{
    // A record is written whole or not at all, also under Ctrl-C: the
    // signals wait until the file is closed.
    sigset_t setHold, setBefore;
    sigemptyset(&setHold);
    for (int iSignal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&setHold, iSignal);
    sigprocmask(SIG_BLOCK, &setHold, &setBefore);
    const bool bOk = WriteWhole(sPath, pcMode, sText);
    sigprocmask(SIG_SETMASK, &setBefore, nullptr);
    return bOk;
}
