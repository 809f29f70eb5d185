#include "modGener.h"

#include <algorithm>
#include <iostream>

#include "modBaseComb.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modOutput.h"
#include "modRandom.h"
#include "modSeqFiles.h"
#include "modThermo.h"

std::vector<std::string> vsFirstCr;
std::vector<std::string> vsBasisCr;
std::vector<std::string> vsLastCr;
std::vector<std::string> vsForb;
uint32_t uiSeqCount;

void ResetGener()
{
    vsFirstCr.clear();
    vsBasisCr.clear();
    vsLastCr.clear();
    vsForb.clear();
    uiSeqCount = 0;
}

// Prints the shuffle announcement of a vector, shuffles it, prints "Done!".
static void AnnounceAndShuffle(const char* pcWhich, std::vector<std::string>& vsVector)
{
    std::cout << "Shuffle sequences in " << pcWhich << "-vector (contain: " << vsVector.size() << " sequences)."
              << std::endl;
    shuffle_vec(vsVector);
    std::cout << "Done!" << std::endl;
}

void SeqGener(uint32_t uiSet)
{
    // A master with a single element is restored too: skipping it would
    // silently drop that criton or forbidden entry for the whole run.
    if (!vsBasisCr0.empty()) {
        if (bFraying) {
            vsFirstCr = vsFirstCr0;
            AnnounceAndShuffle("first", vsFirstCr);
        }
        vsBasisCr = vsBasisCr0;
        AnnounceAndShuffle("base", vsBasisCr);
    }
    if (!vsLastCr0.empty()) vsLastCr = vsLastCr0;
    vsForb.clear();
    if (!vsForb0.empty()) vsForb = vsForb0;
    uiSeqCount = 0;

    while (uiSeqCount < uiSeqMax && !vsBasisCr.empty() && !bReady) {
        AnnounceAndShuffle("base", vsBasisCr);
        BaseComb(uiSet);
    }

    std::cout << uiSeqCount << " sequences generated. Maximum numbers of sequences was set to " << uiSeqMax << "."
              << std::endl;
    std::string sSummary = "\n";
    sSummary += std::to_string(uiSeqCount);
    sSummary += " sequences generated.";
    WriteToFile(sSummary, uiSet);
}

// Removes the element equal to sWindow, keeping the order of the others.
static void RemoveCriton(std::vector<std::string>& vsVector, const std::string& sWindow)
{
    auto it = std::find(vsVector.begin(), vsVector.end(), sWindow);
    if (it != vsVector.end()) vsVector.erase(it);
}

void SuccessDel(std::string sSequence, bool bDelete, bool bWrite, std::string sNeighbor, uint32_t uiSet)
{
    if (!bDelete) return;
    for (size_t i = 0; i + uiCriton <= sSequence.size(); ++i) {
        const std::string sWindow = sSequence.substr(i, uiCriton);
        vsForb.push_back(sWindow);
        RemoveCriton(vsBasisCr, sWindow);
        if (bFraying) RemoveCriton(vsFirstCr, sWindow);
        if (bSameLength) RemoveCriton(vsLastCr, sWindow);
    }
    if (!bWrite) return;
    ++uiSeqCount;
    const std::string sLine = bNeighboringsequences ? sNeighbor + " " + sSequence : sSequence;
    WriteToFile(sLine, uiSet);
    std::cout << uiSeqCount << ". sequence: " << sLine << std::endl;
    if (bPostProcess) WriteToFile(PostProcess(sSequence), uiSet);
}
