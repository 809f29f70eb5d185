// Shared pieces of the fuzz harnesses: every module reset per input, an
// exit hook that lets the harness carry on where the program would end,
// console streams fed from and drained into memory, and a private working
// directory that is emptied for every input.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "modBaseComb.h"
#include "modCheck.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modDiagnostics.h"
#include "modDriver.h"
#include "modEnergy.h"
#include "modEnergyWindows.h"
#include "modGener.h"
#include "modImprove.h"
#include "modImproveDeadlines.h"
#include "modImproveMoves.h"
#include "modImproveRules.h"
#include "modOptions.h"
#include "modOutput.h"
#include "modProbe.h"
#include "modProgress.h"
#include "modRandom.h"
#include "modRecords.h"
#include "modReport.h"
#include "modSeqFiles.h"
#include "modShared.h"
#include "modThermo.h"
#include "modWalk.h"
#include "test_hooks.h"

// Where the program would end the process, the status is thrown instead and
// caught by the harness.
[[noreturn]] inline void FuzzThrowExit(int iStatus)
{
    throw iStatus;
}

// Every module back at its program-start state, the exit hook in place.
inline void FuzzResetAll()
{
    ResetProgram();
    pfnExitHook = &FuzzThrowExit;
}

// Console: standard input reads sInput, standard output and error go to
// memory that is dropped with the next input.
inline void FuzzSetConsole(const std::string& sInput)
{
    static std::stringbuf sbIn, sbOut, sbErr;
    sbIn.str(sInput);
    sbOut.str("");
    sbErr.str("");
    std::cin.rdbuf(&sbIn);
    std::cin.clear();
    std::cout.rdbuf(&sbOut);
    std::cout.clear();
    std::cerr.rdbuf(&sbErr);
    std::cerr.clear();
}

// Splits sData at every occurrence of sSeparator.
inline std::vector<std::string> FuzzSplit(const std::string& sData, const std::string& sSeparator)
{
    std::vector<std::string> vsParts;
    size_t uiStart = 0;
    for (;;) {
        size_t uiAt = sData.find(sSeparator, uiStart);
        if (uiAt == std::string::npos) break;
        vsParts.push_back(sData.substr(uiStart, uiAt - uiStart));
        uiStart = uiAt + sSeparator.size();
    }
    vsParts.push_back(sData.substr(uiStart));
    return vsParts;
}

// Private working directory, created once and removed at exit; entered and
// emptied per input. Its name lives in a plain array, which is still there
// when the exit handler runs.
inline const char* FuzzWorkDirName()
{
    static char acName[] = "/tmp/varno-fuzz-XXXXXX";
    static const bool bMade = [] {
        if (mkdtemp(acName) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(acName, ec);
        });
        return true;
    }();
    (void)bMade;
    return acName;
}

inline std::filesystem::path FuzzWorkDir()
{
    return FuzzWorkDirName();
}

inline std::filesystem::path& FuzzHomeDir()
{
    static std::filesystem::path pathHome = std::filesystem::current_path();
    return pathHome;
}

inline void FuzzEnterWorkDir()
{
    FuzzHomeDir();
    std::filesystem::current_path(FuzzWorkDir());
    for (const auto& entry : std::filesystem::directory_iterator(FuzzWorkDir()))
        std::filesystem::remove_all(entry.path());
}

inline void FuzzLeaveWorkDir()
{
    std::filesystem::current_path(FuzzHomeDir());
}

inline void FuzzWriteFile(const std::string& sName, const std::string& sText)
{
    std::ofstream ofs(sName, std::ios::binary);
    ofs << sText;
}

// Reports a difference on the real standard error and stops the run, so
// that libFuzzer keeps the input as a finding.
[[noreturn]] inline void FuzzFail(const std::string& sWhat)
{
    std::fprintf(stderr, "FUZZ MISMATCH: %s\n", sWhat.c_str());
    std::abort();
}
