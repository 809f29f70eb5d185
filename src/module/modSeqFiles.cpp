#include "modSeqFiles.h"

#include <fstream>
#include <iostream>
#include <map>
#include <unordered_set>

#include "modChecks.h"
#include "modConfig.h"
#include "modShared.h"

std::vector<std::string> vsForb0;
std::vector<std::string> vsStartsequences;

// Index beside vsForb0: its entries grouped by length, so that covering a
// window costs a few hash look-ups instead of a scan of the whole list.
static std::map<size_t, std::unordered_set<std::string>> mapForb0ByLength;

void ResetSeqFiles()
{
    vsForb0.clear();
    vsStartsequences.clear();
    mapForb0ByLength.clear();
}

void WriteToForb(const std::string& sSequence)
{
    vsForb0.push_back(sSequence);
    mapForb0ByLength[sSequence.size()].insert(sSequence);
}

// True when some entry of vsForb0 with at most L_c letters occurs in sWindow.
static bool CoveredByForb0(const std::string& sWindow)
{
    for (const auto& [uiLen, setEntries] : mapForb0ByLength) {
        if (uiLen > uiCriton || uiLen > sWindow.size()) break;
        for (size_t uiPos = 0; uiPos + uiLen <= sWindow.size(); ++uiPos) {
            if (setEntries.count(sWindow.substr(uiPos, uiLen)) != 0) return true;
        }
    }
    return false;
}

void cut(const std::string& sSequence)
{
    if (uiCriton == 0 || sSequence.size() < uiCriton) return;
    for (size_t uiPos = 0; uiPos + uiCriton <= sSequence.size(); ++uiPos) {
        std::string sWindow = sSequence.substr(uiPos, uiCriton);
        if (!CoveredByForb0(sWindow)) WriteToForb(sWindow);
    }
}

void LoadIncludedFile()
{
    std::ifstream ifsIncluded(FileName);
    if (!ifsIncluded.is_open()) {
        bPredefinedUsed = false;
        std::cout << "File <<" << FileName << ">> not found!" << std::endl;
        return;
    }
    bPredefinedUsed = true;
    std::string sLine;
    while (std::getline(ifsIncluded, sLine)) {
        cut(sLine);
        cut(Comp(sLine));
    }
    std::cout << vsForb0.size() << " forbidden critons" << std::endl;
}

// Asks whether to go on without neighbouring sequences; ends the run on no.
static void AskContinueWithoutNeighbours()
{
    std::cout << "Continue without neighboringsequences? [y]" << std::endl;
    char cAnswer = ' ';
    if (!(std::cin >> cAnswer)) cAnswer = ' ';
    if (cAnswer == 'y') return;
    std::cout << "Exiting program." << std::flush;
    ExitProgram(3);
}

void LoadNeighbouringFile()
{
    std::ifstream ifsNeighbours(cFileNameNeighboursequences);
    if (!ifsNeighbours.is_open()) {
        bNeighboringsequences = false;
        std::cout << "File <<" << cFileNameNeighboursequences << ">> not found!" << std::endl;
        AskContinueWithoutNeighbours();
        return;
    }
    size_t uiLinesBefore = vsStartsequences.size();
    std::string sLine;
    while (std::getline(ifsNeighbours, sLine)) {
        vsStartsequences.push_back(sLine);
        cut(sLine);
        cut(Comp(sLine));
    }
    // An empty file is treated like a missing one: neighbouring mode must
    // not begin without a sequence to pair with.
    if (vsStartsequences.size() == uiLinesBefore) {
        bNeighboringsequences = false;
        std::cout << "File <<" << cFileNameNeighboursequences << ">> holds no sequences!" << std::endl;
        AskContinueWithoutNeighbours();
        return;
    }
    bNeighboringsequences = true;
    std::cout << vsForb0.size() << " forbidden critons" << std::endl;
    std::cout << vsStartsequences.size() << " in vsStartsequences" << std::endl;
}

void Read()
{
    std::ifstream ifsForbidden("forbidden.txt");
    if (!ifsForbidden.is_open()) {
        std::cout << "No file with forbidden sequences found. If needed, please create file "
                     "<<forbidden.txt>> with one sequence per line." << std::endl << std::endl;
        return;
    }
    std::string sLine;
    while (std::getline(ifsForbidden, sLine)) WriteToForb(sLine);
}
