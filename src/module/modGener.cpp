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
#include "modShared.h"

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
CritonSet csLastCr;
bool bLastInOrder;
std::vector<std::string> vsForb;
SubstringIndex idxForb;
uint32_t uiSeqCount;

// Where LastCrAt read last in csLastCr: the index and the digits of its
// criton (SIZE_MAX: nowhere).
static size_t uiLastIndex = SIZE_MAX;
static size_t uiLastDigits;

void ResetGener()
{
    vsFirstCr.clear();
    vsBasisCr.clear();
    vsLastCr.clear();
    CritonSetClear(csLastCr);
    bLastInOrder = false;
    uiLastIndex = SIZE_MAX;
    uiLastDigits = 0;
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
static void RestoreFrom(std::vector<uint32_t>& vDst, const CritonSet& csSrc)
{
    vDst.clear();
    if (csSrc.uiSize * sizeof(uint32_t) >= uiHugePageBytes && vDst.capacity() < csSrc.uiSize) {
        std::vector<uint32_t>().swap(vDst);
        vDst.reserve(csSrc.uiSize);
        const uintptr_t uiPage = uintptr_t(2) << 20;
        const uintptr_t uiBegin = (reinterpret_cast<uintptr_t>(vDst.data()) + uiPage - 1) & ~(uiPage - 1);
        const uintptr_t uiEnd = reinterpret_cast<uintptr_t>(vDst.data() + vDst.capacity()) & ~(uiPage - 1);
        if (uiEnd > uiBegin) madvise(reinterpret_cast<void*>(uiBegin), uiEnd - uiBegin, MADV_HUGEPAGE);
    }
    vDst.reserve(csSrc.uiSize);
    CritonSetAppendTo(csSrc, vDst);
}

// The working last vector of a new set: a copy of the master's bit set when
// its critons are long (it is read in master order until a restart shuffles
// it, and 4^L_c codes would cost as much as the basis vector), else a
// plain vector, as it is under --balanced-ends, which shuffles it before
// every strand.
static void RestoreLast()
{
    uiLastIndex = SIZE_MAX;
    bLastInOrder = csLastCr0.uiLength >= uiLastInOrderLength && !bOptBalancedEnds;
    if (!bLastInOrder) {
        CritonSetClear(csLastCr);
        RestoreFrom(vsLastCr, csLastCr0);
        return;
    }
    std::vector<uint32_t>().swap(vsLastCr);
    csLastCr = csLastCr0;
}

size_t LastCrSize()
{
    return bLastInOrder ? csLastCr.uiSize : vsLastCr.size();
}

uint32_t LastCrAt(size_t i)
{
    if (!bLastInOrder) return vsLastCr[i];
    if (i != uiLastIndex) {
        // The next bit after the last one read, or a count from the start.
        size_t uiFrom = 0;
        size_t uiAt = 0;
        if (uiLastIndex != SIZE_MAX && i > uiLastIndex) {
            uiFrom = uiLastDigits + 1;
            uiAt = uiLastIndex + 1;
        }
        const size_t uiSpan = size_t(1) << (2 * csLastCr.uiLength);
        for (;; ++uiAt) {
            const uint32_t uiCode = CritonSetNext(csLastCr, uiFrom);
            uiLastDigits = uiCode - uiSpan;
            if (uiAt == i) break;
            uiFrom = uiLastDigits + 1;
        }
        uiLastIndex = i;
    }
    return uint32_t((size_t(1) << (2 * csLastCr.uiLength)) + uiLastDigits);
}

void LastCrToVector()
{
    if (!bLastInOrder) return;
    const uint64_t uiNeed = uint64_t(csLastCr.uiSize) * sizeof(uint32_t);
    const uint64_t uiAvailable = MemoryAvailable();
    if (uiNeed > uiAvailable) {
        const uint64_t uiMiB = 1024 * 1024;
        ProgressQuiet();
        std::cerr << "Not enough memory to shuffle the last-criton vector at a restart: about "
                  << (uiNeed + uiMiB - 1) / uiMiB << " MiB needed, " << uiAvailable / uiMiB
                  << " MiB available. Choose a smaller criton length, or a MaxAttempt of 2 (no restarts)." << std::endl;
        ExitProgram(4);
    }
    RestoreFrom(vsLastCr, csLastCr);
    CritonSetClear(csLastCr);
    bLastInOrder = false;
    uiLastIndex = SIZE_MAX;
}

// Prints the shuffle announcement of a vector, shuffles it, prints "Done!".
static void AnnounceAndShuffle(const char* pcWhich, std::vector<uint32_t>& vsVector)
{
    ProgressShuffleFigures(SearchFiguresNow());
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
    LastCrToVector();
    AnnounceAndShuffle("last", vsLastCr);
}

void SearchSet(uint32_t uiSet)
{
    // A master with a single element is restored too: skipping it would
    // silently drop that criton or forbidden entry for the whole run.
    if (csBasisCr0.uiSize != 0) {
        if (bFraying) {
            RestoreFrom(vsFirstCr, csFirstCr0);
            AnnounceAndShuffle("first", vsFirstCr);
        }
        RestoreFrom(vsBasisCr, csBasisCr0);
        AnnounceAndShuffle("base", vsBasisCr);
    }
    if (csLastCr0.uiSize != 0) RestoreLast();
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
    // Searched through plain pointers: with checked containers every step
    // of an iterator takes a lock.
    if (vsVector.size() < uiSinglePassThreshold) {
        for (uint32_t uiCode : vuiCodes) {
            const uint32_t* const puiFirst = vsVector.data();
            const uint32_t* const puiAt = std::find(puiFirst, puiFirst + vsVector.size(), uiCode);
            if (puiAt != puiFirst + vsVector.size()) vsVector.erase(vsVector.begin() + (puiAt - puiFirst));
        }
        return;
    }
    std::array<uint64_t, uiPruneFilterBits / 64> auiFilter{};
    for (uint32_t uiCode : vuiCodes) {
        const uint32_t b = PruneFilterBit(uiCode);
        auiFilter[b >> 6] |= uint64_t(1) << (b & 63);
    }
    const uint32_t* const puiCodesEnd = vuiCodes.data() + vuiCodes.size();
    const uint32_t* const puiEnd =
        std::remove_if(vsVector.data(), vsVector.data() + vsVector.size(), [&](uint32_t uiCode) {
            const uint32_t b = PruneFilterBit(uiCode);
            if (((auiFilter[b >> 6] >> (b & 63)) & 1) == 0) return false;
            return std::find(vuiCodes.data(), puiCodesEnd, uiCode) != puiCodesEnd;
        });
    vsVector.resize(size_t(puiEnd - vsVector.data()));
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
    if (bSameLength && bLastInOrder) {
        for (uint32_t uiCode : vuiCodes) CritonSetRemove(csLastCr, uiCode);
        uiLastIndex = SIZE_MAX;
    } else if (bSameLength) {
        RemoveCritons(vsLastCr, vuiCodes);
    }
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
