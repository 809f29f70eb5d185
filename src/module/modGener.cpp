#include "modGener.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>

#include "modBaseComb.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modOptions.h"
#include "modProgress.h"
#include "modRandom.h"
#include "modRecords.h"
#include "modSeqFiles.h"

// Below this size a vector is pruned window by window; above it, in one
// pass that marks the windows in a bitset over the criton codes.
static const size_t uiSinglePassThreshold = 4096;

// Bits of the filter of the codes being pruned in one pass.
static const uint32_t uiPruneFilterBits = 4096;

// Working vectors from this size on are asked for 2 MiB pages.
static const size_t uiHugePageBytes = size_t(8) << 20;

std::vector<uint32_t> vsFirstCr;
std::vector<uint32_t> vsBasisCr;
std::vector<uint32_t> vsLastCr;
std::vector<std::string> vsForb;
SubstringIndex idxForb;
uint32_t uiSeqCount;

void ResetGener()
{
    vsFirstCr.clear();
    vsBasisCr.clear();
    vsLastCr.clear();
    vsForb.clear();
    IndexClear(idxForb);
    uiSeqCount = 0;
}

static uint32_t PruneFilterBit(uint32_t uiCode)
{
    return (uiCode * 0x9E3779B1u) >> 20;
}

// Makes vDst a copy of vSrc. A large vector is shuffled by exchanges all
// over it, which on 2 MiB pages miss the address translation cache far
// less often, so its storage is allocated with that advice before it is
// first written. The advice is a hint; when the system declines it nothing
// else changes.
static void RestoreFrom(std::vector<uint32_t>& vDst, const std::vector<uint32_t>& vSrc)
{
    if (vSrc.size() * sizeof(uint32_t) >= uiHugePageBytes && vDst.capacity() < vSrc.size()) {
        std::vector<uint32_t>().swap(vDst);
        vDst.reserve(vSrc.size());
        const uintptr_t uiPage = uintptr_t(2) << 20;
        const uintptr_t uiBegin = (reinterpret_cast<uintptr_t>(vDst.data()) + uiPage - 1) & ~(uiPage - 1);
        const uintptr_t uiEnd = reinterpret_cast<uintptr_t>(vDst.data() + vDst.capacity()) & ~(uiPage - 1);
        if (uiEnd > uiBegin) madvise(reinterpret_cast<void*>(uiBegin), uiEnd - uiBegin, MADV_HUGEPAGE);
    }
    vDst.assign(vSrc.begin(), vSrc.end());
}

// Prints the shuffle announcement of a vector, shuffles it, prints "Done!".
static void AnnounceAndShuffle(const char* pcWhich, std::vector<uint32_t>& vsVector)
{
    ProgressQuiet();
    std::cout << "Shuffle sequences in " << pcWhich << "-vector (contain: " << vsVector.size() << " sequences)."
              << std::endl;
    shuffle_vec(vsVector);
    ProgressQuiet();
    std::cout << "Done!" << std::endl;
}

// With --balanced-ends the first and last vectors are reshuffled like the
// basis vector: the search takes the first passing criton of a vector, so
// a vector left in enumeration order ends most strands with the same
// letters.
static void ShuffleEnds()
{
    if (bFraying) AnnounceAndShuffle("first", vsFirstCr);
    AnnounceAndShuffle("last", vsLastCr);
}

void SearchSet(uint32_t uiSet)
{
    // A master with a single element is restored too: skipping it would
    // silently drop that criton or forbidden entry for the whole run.
    if (!vsBasisCr0.empty()) {
        if (bFraying) {
            RestoreFrom(vsFirstCr, vsFirstCr0);
            AnnounceAndShuffle("first", vsFirstCr);
        }
        RestoreFrom(vsBasisCr, vsBasisCr0);
        AnnounceAndShuffle("base", vsBasisCr);
    }
    if (!vsLastCr0.empty()) RestoreFrom(vsLastCr, vsLastCr0);
    vsForb.clear();
    if (!vsForb0.empty()) vsForb = vsForb0;
    IndexClear(idxForb);
    uiSeqCount = 0;
    while (uiSeqCount < uiSeqMax && !vsBasisCr.empty() && !bReady) {
        AnnounceAndShuffle("base", vsBasisCr);
        if (bOptBalancedEnds) ShuffleEnds();
        BaseComb(uiSet);
    }
}

void SummariseSet(uint32_t uiSet)
{
    ProgressQuiet();
    std::cout << uiSeqCount << " sequences generated. Maximum numbers of sequences was set to " << uiSeqMax << "."
              << std::endl;
    RecordSetCount(uiSet, uiSeqCount);
}

void SeqGener(uint32_t uiSet)
{
    SearchSet(uiSet);
    SummariseSet(uiSet);
}

// Removes the elements equal to any of the codes, keeping the order of the
// others. Each criton occurs at most once in a vector, so this is the same
// as removing the first element equal to each window in turn. A large
// vector is filtered in one pass; a small filter that stays in the first-
// level cache answers for almost every element, and only its hits are
// looked up among the codes.
static void RemoveCritons(std::vector<uint32_t>& vsVector, const std::vector<uint32_t>& vuiCodes)
{
    if (vsVector.size() < uiSinglePassThreshold) {
        for (uint32_t uiCode : vuiCodes) {
            auto it = std::find(vsVector.begin(), vsVector.end(), uiCode);
            if (it != vsVector.end()) vsVector.erase(it);
        }
        return;
    }
    std::array<uint64_t, uiPruneFilterBits / 64> auiFilter{};
    for (uint32_t uiCode : vuiCodes) {
        const uint32_t b = PruneFilterBit(uiCode);
        auiFilter[b >> 6] |= uint64_t(1) << (b & 63);
    }
    auto itEnd = std::remove_if(vsVector.begin(), vsVector.end(), [&](uint32_t uiCode) {
        const uint32_t b = PruneFilterBit(uiCode);
        if (((auiFilter[b >> 6] >> (b & 63)) & 1) == 0) return false;
        return std::find(vuiCodes.begin(), vuiCodes.end(), uiCode) != vuiCodes.end();
    });
    vsVector.erase(itEnd, vsVector.end());
}

// Appends every L_c window of sSequence to vsForb and the code of each
// window that can equal a criton to vuiCodes.
static void CollectWindows(const std::string& sSequence, std::vector<uint32_t>& vuiCodes)
{
    for (size_t i = 0; i + uiCriton <= sSequence.size(); ++i) {
        const std::string_view svWindow = std::string_view(sSequence).substr(i, uiCriton);
        vsForb.emplace_back(svWindow);
        // Only a window of A, T, G, C can equal a criton.
        if (uiCriton <= uiCritonMax && svWindow.find_first_not_of("ATGC") == std::string_view::npos)
            vuiCodes.push_back(CritonCode(svWindow));
    }
}

static void PruneVectors(const std::vector<uint32_t>& vuiCodes)
{
    RemoveCritons(vsBasisCr, vuiCodes);
    if (bFraying) RemoveCritons(vsFirstCr, vuiCodes);
    if (bSameLength) RemoveCritons(vsLastCr, vuiCodes);
}

// Counts the strand and hands it to the set's records.
static void RecordAccepted(const std::string& sSequence, const std::string& sNeighbor, uint32_t uiSet)
{
    ++uiSeqCount;
    RecordStrand(uiSet, uiSeqCount, sSequence, sNeighbor);
}

void SuccessDel(std::string sSequence, bool bDelete, bool bWrite, std::string sNeighbor, uint32_t uiSet)
{
    if (!bDelete) return;
    std::vector<uint32_t> vuiCodes;
    CollectWindows(sSequence, vuiCodes);
    PruneVectors(vuiCodes);
    if (bWrite) RecordAccepted(sSequence, sNeighbor, uiSet);
}

void SuccessDelStrandAndComplement(const std::string& sStrand, const std::string& sNeighbor, uint32_t uiSet)
{
    // Nothing reads the criton vectors between the two calls, so the
    // windows of both are removed together, in one pass per vector.
    std::vector<uint32_t> vuiCodes;
    CollectWindows(sStrand, vuiCodes);
    RecordAccepted(sStrand, sNeighbor, uiSet);
    CollectWindows(Comp(sStrand), vuiCodes);
    PruneVectors(vuiCodes);
}
