#include "modShared.h"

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

bool WriteFileChecked(const std::string& sPath, const char* pcMode, const std::string& sText)
{
    if (InjectedFault()) return false;
    std::FILE* pFile = std::fopen(sPath.c_str(), pcMode);
    if (pFile == nullptr) return false;
    bool bOk = !InjectedFault();
    if (bOk && !sText.empty()) bOk = std::fwrite(sText.data(), 1, sText.size(), pFile) == sText.size();
    if (InjectedFault()) bOk = false;
    if (std::fflush(pFile) != 0) bOk = false;
    if (InjectedFault()) bOk = false;
    if (std::fclose(pFile) != 0) bOk = false;
    return bOk;
}
