// Tests of the criton library, strand acceptance and strand assembly with
// small hand-made settings: a fixture that gives every module its
// program-start state and a result directory of its own, and helpers that
// turn criton codes into texts and fill a master vector.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace engine_support {

inline std::vector<std::string> Texts(const std::vector<uint32_t>& vuiCodes)
{
    std::vector<std::string> vsTexts;
    for (uint32_t uiCode : vuiCodes) vsTexts.push_back(CritonText(uiCode));
    return vsTexts;
}

// Makes a master vector hold exactly the critons given (of one length).
inline void SetMaster(CritonSet& cs, const std::vector<uint32_t>& vuiCodes)
{
    CritonSetClear(cs);
    for (uint32_t uiCode : vuiCodes) CritonSetAdd(cs, uiCode);
}

inline std::vector<std::string> Split(const std::string& sText)
{
    std::vector<std::string> vsWords;
    std::istringstream iss(sText);
    std::string sWord;
    while (iss >> sWord) vsWords.push_back(sWord);
    return vsWords;
}

// Every module at its program-start state, settings as after validation
// of a configuration with all structure tests off.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        varno_unit::ResetAllModules();
        bFraying = false;
        bGCCount = false;
        sDir =
            std::filesystem::temp_directory_path() / ("varno-engine-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(sDir);
        std::filesystem::create_directories(sDir);
        Name = sDir.string() + "/";
    }
    void TearDown() override { std::filesystem::remove_all(sDir); }

    void Lengths(uint32_t uiS, uint32_t uiC)
    {
        uiLength = uiS;
        uiCriton = uiC;
        puiLength = &uiLength;
        puiCriton = &uiCriton;
        FinishConfigFile();
    }

    std::string SetFile(uint32_t uiSet) const
    {
        std::ifstream ifs(sDir / ("Set" + std::to_string(uiSet) + ".txt"));
        std::stringstream ss;
        ss << ifs.rdbuf();
        return ss.str();
    }

    std::filesystem::path sDir;
};

} // namespace engine_support
