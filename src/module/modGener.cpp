#include "modGener.h"

#include <algorithm>
#include <iostream>

#include "modBaseComb.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modExport.h"
#include "modImprove.h"
#include "modOptions.h"
#include "modOutput.h"
#include "modRandom.h"
#include "modSeqFiles.h"
#include "modThermo.h"

// Below this size a vector is pruned window by window; above it, in one
// pass that marks the windows in a bitset over the criton codes.
static const size_t uiSinglePassThreshold = 4096;

std::vector<uint32_t> vsFirstCr;
std::vector<uint32_t> vsBasisCr;
std::vector<uint32_t> vsLastCr;
std::vector<std::string> vsForb;
SubstringIndex idxForb;
uint32_t uiSeqCount;

// Marks of the criton codes being pruned, for the single-pass removal.
static std::vector<uint64_t> vuiPruneMarks;

void ResetGener()
{
    vsFirstCr.clear();
    vsBasisCr.clear();
    vsLastCr.clear();
    vsForb.clear();
    IndexClear(idxForb);
    uiSeqCount = 0;
    vuiPruneMarks.clear();
}

// Prints the shuffle announcement of a vector, shuffles it, prints "Done!".
static void AnnounceAndShuffle(const char* pcWhich, std::vector<uint32_t>& vsVector)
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
    IndexClear(idxForb);
    uiSeqCount = 0;
    if (bOptImprove) ImproveSetBegin();

    while (uiSeqCount < uiSeqMax && !vsBasisCr.empty() && !bReady) {
        AnnounceAndShuffle("base", vsBasisCr);
        BaseComb(uiSet);
    }
    if (bOptImprove) ImproveSet(uiSet);

    std::cout << uiSeqCount << " sequences generated. Maximum numbers of sequences was set to " << uiSeqMax << "."
              << std::endl;
    std::string sSummary = "\n";
    sSummary += std::to_string(uiSeqCount);
    sSummary += " sequences generated.";
    WriteToFile(sSummary, uiSet);
}

// Removes the elements equal to any of the codes, keeping the order of the
// others. Each criton occurs at most once in a vector, so this is the same
// as removing the first element equal to each window in turn.
static void RemoveCritons(std::vector<uint32_t>& vsVector, const std::vector<uint32_t>& vuiCodes)
{
    if (vsVector.size() < uiSinglePassThreshold) {
        for (uint32_t uiCode : vuiCodes) {
            auto it = std::find(vsVector.begin(), vsVector.end(), uiCode);
            if (it != vsVector.end()) vsVector.erase(it);
        }
        return;
    }
    const size_t uiWords = ((size_t(1) << (2 * uiCriton + 1)) + 63) / 64;
    if (vuiPruneMarks.size() < uiWords) vuiPruneMarks.assign(uiWords, 0);
    for (uint32_t uiCode : vuiCodes) vuiPruneMarks[uiCode >> 6] |= uint64_t(1) << (uiCode & 63);
    auto itEnd = std::remove_if(vsVector.begin(), vsVector.end(), [](uint32_t uiCode) {
        return size_t(uiCode >> 6) < vuiPruneMarks.size() && ((vuiPruneMarks[uiCode >> 6] >> (uiCode & 63)) & 1);
    });
    vsVector.erase(itEnd, vsVector.end());
    for (uint32_t uiCode : vuiCodes) vuiPruneMarks[uiCode >> 6] &= ~(uint64_t(1) << (uiCode & 63));
}

void SuccessDel(std::string sSequence, bool bDelete, bool bWrite, std::string sNeighbor, uint32_t uiSet)
{
    if (!bDelete) return;
    std::vector<uint32_t> vuiCodes;
    for (size_t i = 0; i + uiCriton <= sSequence.size(); ++i) {
        const std::string_view svWindow = std::string_view(sSequence).substr(i, uiCriton);
        vsForb.emplace_back(svWindow);
        // Only a window of A, T, G, C can equal a criton.
        if (uiCriton <= 14 && svWindow.find_first_not_of("ATGC") == std::string_view::npos)
            vuiCodes.push_back(CritonCode(svWindow));
    }
    RemoveCritons(vsBasisCr, vuiCodes);
    if (bFraying) RemoveCritons(vsFirstCr, vuiCodes);
    if (bSameLength) RemoveCritons(vsLastCr, vuiCodes);
    if (!bWrite) return;
    ++uiSeqCount;
    const std::string sLine = bNeighboringsequences ? sNeighbor + " " + sSequence : sSequence;
    WriteToFile(sLine, uiSet);
    std::cout << uiSeqCount << ". sequence: " << sLine << std::endl;
    std::string sDeltaG;
    if (bPostProcess) {
        const std::string sEnergyLine = PostProcess(sSequence);
        WriteToFile(sEnergyLine, uiSet);
        // The value between "# deltaG=" and " kcal/mol", as the set file has it.
        sDeltaG = sEnergyLine.substr(9, sEnergyLine.size() - 9 - 9);
    }
    ExportStrand(uiSet, uiSeqCount, sSequence, sDeltaG, bNeighboringsequences ? sNeighbor : std::string());
}
