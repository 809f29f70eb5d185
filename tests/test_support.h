// Helpers of the unit tests: console capture, scripted console input, the
// exit hook that turns ExitProgram into an exception, a throw-away working
// directory, and fixtures that give every module its program-start state.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "modBaseComb.h"
#include "modCheck.h"
#include "modCode.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modDemux.h"
#include "modDemuxIndex.h"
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

// Kept in a namespace of their own: other test helpers of the same program
// use some of the same short names.
namespace varno_unit {

// Thrown by the test exit hook instead of ending the process.
struct ExitCalled {
    int iStatus;
};

// What a piece of code did on the console and whether it ended the run.
struct Outcome {
    std::string sOut;     // standard output
    std::string sErr;     // standard error
    std::string sRestIn;  // console input left unread
    bool bExited = false; // ExitProgram was called
    int iStatus = -1;     // its status
};

inline void ThrowingExitHook(int iStatus)
{
    throw ExitCalled{iStatus};
}

// Runs fn with standard output and error captured, standard input fed from
// sInput, and ExitProgram throwing instead of ending the process. The
// streams are restored whatever fn does.
inline Outcome RunCaptured(const std::function<void()>& fn, const std::string& sInput = "")
{
    std::ostringstream ossOut, ossErr;
    std::istringstream issIn(sInput);
    std::streambuf* pOldOut = std::cout.rdbuf(ossOut.rdbuf());
    std::streambuf* pOldErr = std::cerr.rdbuf(ossErr.rdbuf());
    std::streambuf* pOldIn = std::cin.rdbuf(issIn.rdbuf());
    std::cin.clear();
    void (*pfnOldHook)(int) = pfnExitHook;
    pfnExitHook = &ThrowingExitHook;
    Outcome outcome;
    auto restore = [&] {
        std::cout.rdbuf(pOldOut);
        std::cerr.rdbuf(pOldErr);
        std::cin.rdbuf(pOldIn);
        std::cin.clear();
        pfnExitHook = pfnOldHook;
    };
    try {
        fn();
    } catch (const ExitCalled& exit) {
        outcome.bExited = true;
        outcome.iStatus = exit.iStatus;
    } catch (...) {
        restore();
        throw;
    }
    restore();
    outcome.sOut = ossOut.str();
    outcome.sErr = ossErr.str();
    issIn.clear();
    outcome.sRestIn.assign(std::istreambuf_iterator<char>(issIn), std::istreambuf_iterator<char>());
    return outcome;
}

// Runs fn in a new empty working directory and returns to the old one
// afterwards; the directory is removed with everything in it.
inline void RunInTempDir(const std::function<void()>& fn)
{
    const std::filesystem::path pathOld = std::filesystem::current_path();
    std::string sTemplate = (std::filesystem::temp_directory_path() / "varno-unit-XXXXXX").string();
    ASSERT_NE(mkdtemp(sTemplate.data()), nullptr);
    std::filesystem::current_path(sTemplate);
    try {
        fn();
    } catch (...) {
        std::filesystem::current_path(pathOld);
        std::filesystem::remove_all(sTemplate);
        throw;
    }
    std::filesystem::current_path(pathOld);
    std::filesystem::remove_all(sTemplate);
}

inline void WriteTextFile(const std::string& sPath, const std::string& sText)
{
    std::ofstream ofs(sPath, std::ios::binary | std::ios::trunc);
    ofs << sText;
}

inline std::string ReadTextFile(const std::string& sPath)
{
    std::ifstream ifs(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(ifs), std::istreambuf_iterator<char>());
}

// The text split at every newline; a text without a final newline gives
// its last line too, a final newline gives no empty last element.
inline std::vector<std::string> SplitLines(const std::string& sText)
{
    std::vector<std::string> vsLines;
    std::istringstream iss(sText);
    std::string sLine;
    while (std::getline(iss, sLine)) vsLines.push_back(sLine);
    return vsLines;
}

// Gives every module its program-start state.
inline void ResetAllModules()
{
    ResetProgram();
}

// Every test starts from the program-start state and leaves it behind.
class VarnoTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAllModules(); }
    void TearDown() override { ResetAllModules(); }
};

// As VarnoTest, and every test runs in a fresh empty working directory.
class VarnoDirTest : public VarnoTest {
protected:
    void SetUp() override
    {
        VarnoTest::SetUp();
        pathOld = std::filesystem::current_path();
        sDir = (std::filesystem::temp_directory_path() / "varno-unit-XXXXXX").string();
        ASSERT_NE(mkdtemp(sDir.data()), nullptr);
        std::filesystem::current_path(sDir);
    }
    void TearDown() override
    {
        std::filesystem::current_path(pathOld);
        std::filesystem::remove_all(sDir);
        VarnoTest::TearDown();
    }
    std::filesystem::path pathOld;
    std::string sDir;
};

// The default configuration file as the program writes it, line by line.
inline const std::vector<std::string>& DefaultConfigLines()
{
    static const std::vector<std::string> vsLines = {
        "#Created with Version: 1158",
        "#Sequence length L_s.",
        "L_s[bases]=24",
        "#Length of basic sequences (criton length) 1 <= L_c <= 14.",
        "L_c[bases]=5",
        "#Forbidden stem length of hairpin structures L_hp (blank for any size).",
        "L_hp[base pairs]=3",
        "#Length of forbidden self-complementary subsequences L_sc (blank for any size).",
        "L_sc[bases]=4",
        "#Minimum number of G/C-bases per strand GC_min, minimum GC content (blank for any number).",
        "GC_min[bases]=11",
        "#Maximum number of G/C-bases per strand GC_max, maximum GC content (blank for any number).",
        "GC_max[bases]=13",
        "#Length of subsequences that are not allowed to be repeated within one and the same sequence "
        "(sliding) L_sl (blank for any size).",
        "L_sl[bases]=5",
        "#No terminal adenine or thymine in the strand?/Demand on GC ends? [y/n]",
        "GC_ends=n",
        "#Maximum number of sequences to be generated per set.",
        "SeqMax=1250",
        "#Maximum number of sets to be generated.",
        "SetMax=2",
        "#Maximum number of attempts to restart the generation of one sequence.",
        "MaxAttempt=50",
        "#Termination factor to limit the number of combination attempts with basic sequences for the "
        "generation of one strand.",
        "TerminationFactor=1",
        "#Name of the file with sequences to be included (blank, if no file exist).",
        "Included=",
        "#Name of the file with neighboring sequences (blank, if no file exist).",
        "Neighboring=",
        "#Forbidden stem length of hairpin structures with neighboring sequences L_ni (neighbor interaction).",
        "L_ni[base pairs]=",
        "#Calculate deltaG? [y/n]",
        "deltaG=n",
    };
    return vsLines;
}

// The default lines with changes: "Key=value" replaces the line of that key
// (or is appended when the key has none), "-Key" removes the line of the key.
inline std::vector<std::string> ConfigWith(const std::vector<std::string>& vsChanges)
{
    std::vector<std::string> vsLines = DefaultConfigLines();
    for (const std::string& sChange : vsChanges) {
        const bool bRemove = !sChange.empty() && sChange[0] == '-';
        const std::string sKey = bRemove ? sChange.substr(1) : sChange.substr(0, sChange.find('='));
        bool bFound = false;
        for (auto it = vsLines.begin(); it != vsLines.end(); ++it) {
            if (it->compare(0, sKey.size(), sKey) != 0 || (*it)[0] == '#') continue;
            if (bRemove) vsLines.erase(it);
            else *it = sChange;
            bFound = true;
            break;
        }
        if (!bFound && !bRemove) vsLines.push_back(sChange);
    }
    return vsLines;
}

// Hands the lines to the reader as the command line stage does.
inline void ReadConfigLines(const std::vector<std::string>& vsLines)
{
    for (const std::string& sLine : vsLines) ReadConfigFile(sLine);
    FinishConfigFile();
}

} // namespace varno_unit
