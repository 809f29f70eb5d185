#include "modImprovePacking.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "modCoding.h"
#include "modConfig.h"
#include "modRandom.h"

// Up to this many candidates the packing is searched exactly (within a
// node budget); above it, the best of several randomised greedy packings.
static const size_t uiExactCandidates = 3000;
static const uint64_t uiExactNodes = 300000;
static const uint32_t uiGreedyPackings = 8;

// The candidates as lists of indices into the pool of classes they use;
// a packing marks the classes it uses in a bitset over the pool. Lists
// rather than a bitset per candidate: a pool of many classes (long
// critons) would cost a bitset of that size for each of 20000 candidates.
struct Packing {
    std::vector<std::vector<uint32_t>> vvuiBits; // per candidate: the pool indices of its classes
    std::vector<uint32_t> vuiSize;               // per candidate: number of classes
    std::vector<uint64_t> vuiContest;            // per candidate: how many candidates share its classes
    size_t uiWords = 0;
    uint32_t uiPool = 0;
    uint32_t uiMinSize = 1;
};

// The depth-first search of the exact packing.
struct ExactSearch {
    const Packing* pPk;
    const std::vector<int>* pviOrder;
    std::vector<uint64_t> vuiUsed;
    std::vector<int> viCurrent;
    uint32_t uiUsedCount = 0;
    uint64_t uiNodes = 0;
    std::vector<int> viBest;
    uint32_t uiBestClasses = 0;
};

// The class of a window: the smaller code of the window and its reverse complement.
static uint32_t ClassCode(uint32_t uiCode)
{
    return std::min(uiCode, WindowRevComp(uiCode, uiCriton));
}

// True when none of the classes of a candidate (pool indices) is marked used.
// The loops here index rather than iterate: with checked containers every
// iterator takes a lock, and the exact search runs them a million times.
static bool Disjoint(const std::vector<uint64_t>& vuiUsed, const std::vector<uint32_t>& vuiIndices)
{
    for (size_t k = 0; k < vuiIndices.size(); ++k) {
        const uint32_t uiIndex = vuiIndices[k];
        if ((vuiUsed[uiIndex >> 6] >> (uiIndex & 63)) & 1) return false;
    }
    return true;
}

// Marks the classes of a candidate used, or (bAdd false) free again; a
// candidate's classes are distinct, so freeing undoes marking exactly.
static void AddBits(std::vector<uint64_t>& vuiUsed, const std::vector<uint32_t>& vuiIndices, bool bAdd)
{
    for (size_t k = 0; k < vuiIndices.size(); ++k) {
        const uint32_t uiIndex = vuiIndices[k];
        const uint64_t uiBit = uint64_t(1) << (uiIndex & 63);
        vuiUsed[uiIndex >> 6] = bAdd ? (vuiUsed[uiIndex >> 6] | uiBit) : (vuiUsed[uiIndex >> 6] & ~uiBit);
    }
}

static Packing BuildPacking(const std::vector<std::string>& vsCand)
{
    Packing pk;
    std::unordered_map<uint32_t, uint32_t> mapIndex;
    std::vector<std::vector<uint32_t>> vvuiClasses;
    for (const std::string& s : vsCand) {
        vvuiClasses.push_back(StrandClasses(s));
        for (uint32_t uiClass : vvuiClasses.back()) mapIndex.emplace(uiClass, uint32_t(mapIndex.size()));
    }
    pk.uiPool = uint32_t(mapIndex.size());
    pk.uiWords = (pk.uiPool + 63) / 64;
    pk.uiMinSize = std::numeric_limits<uint32_t>::max();
    std::vector<uint64_t> vuiFrequency(pk.uiPool, 0);
    for (const std::vector<uint32_t>& vuiClasses : vvuiClasses)
        for (uint32_t uiClass : vuiClasses) ++vuiFrequency[mapIndex[uiClass]];
    for (std::vector<uint32_t>& vuiClasses : vvuiClasses) {
        uint64_t uiContest = 0;
        for (uint32_t& uiClass : vuiClasses) {
            uiClass = mapIndex[uiClass];
            uiContest += vuiFrequency[uiClass];
        }
        pk.vuiContest.push_back(uiContest);
        pk.vuiSize.push_back(uint32_t(vuiClasses.size()));
        pk.uiMinSize = std::min(pk.uiMinSize, pk.vuiSize.back());
        pk.vvuiBits.push_back(std::move(vuiClasses));
    }
    if (pk.uiMinSize == 0) pk.uiMinSize = 1;
    return pk;
}

// True when (count, classes) beats the best: more strands, or as many with fewer classes.
static bool Better(size_t uiHave, uint32_t uiClasses, size_t uiBestCount, uint32_t uiBestClasses)
{
    return uiHave > uiBestCount || (uiHave == uiBestCount && uiClasses < uiBestClasses);
}

static void PackExactFrom(ExactSearch& es, size_t uiStart)
{
    if (Better(es.viCurrent.size(), es.uiUsedCount, es.viBest.size(), es.uiBestClasses)) {
        es.viBest = es.viCurrent;
        es.uiBestClasses = es.uiUsedCount;
    }
    const Packing& pk = *es.pPk;
    const size_t uiBound = es.viCurrent.size() + (pk.uiPool - es.uiUsedCount) / pk.uiMinSize;
    if (uiBound < es.viBest.size()) return;
    for (size_t j = uiStart; j < es.pviOrder->size(); ++j) {
        if (++es.uiNodes > uiExactNodes) return;
        if (es.viCurrent.size() + 1 + (pk.uiPool - es.uiUsedCount) / pk.uiMinSize <= es.viBest.size()) return;
        const int c = (*es.pviOrder)[j];
        if (!Disjoint(es.vuiUsed, pk.vvuiBits[size_t(c)])) continue;
        AddBits(es.vuiUsed, pk.vvuiBits[size_t(c)], true);
        es.uiUsedCount += pk.vuiSize[size_t(c)];
        es.viCurrent.push_back(c);
        PackExactFrom(es, j + 1);
        es.viCurrent.pop_back();
        es.uiUsedCount -= pk.vuiSize[size_t(c)];
        AddBits(es.vuiUsed, pk.vvuiBits[size_t(c)], false);
    }
}

// One greedy packing in the given order.
static std::vector<int> PackGreedy(const Packing& pk, const std::vector<int>& viOrder, uint32_t& uiClasses)
{
    std::vector<uint64_t> vuiUsed(pk.uiWords, 0);
    std::vector<int> viChosen;
    uiClasses = 0;
    for (int c : viOrder) {
        if (!Disjoint(vuiUsed, pk.vvuiBits[size_t(c)])) continue;
        AddBits(vuiUsed, pk.vvuiBits[size_t(c)], true);
        uiClasses += pk.vuiSize[size_t(c)];
        viChosen.push_back(c);
    }
    return viChosen;
}

// The candidates in order of fewest classes first, then of the least
// contested classes (a candidate whose classes few others want blocks
// little), each contest count scaled by a random factor of 1 to 2 when
// bNoise; remaining ties in random order.
static std::vector<int> SizeOrder(const Packing& pk, uint64_t& uiRng, bool bNoise)
{
    std::vector<std::pair<uint64_t, int>> vKeys;
    for (size_t c = 0; c < pk.vuiSize.size(); ++c) {
        uint64_t uiContest = std::min<uint64_t>(pk.vuiContest[c], uint64_t(1) << 24);
        if (bNoise) uiContest += uiContest * SplitMixBelow(uiRng, 1024) / 1024;
        vKeys.emplace_back((uint64_t(pk.vuiSize[c]) << 48) | (uiContest << 20) | (SplitMixDraw(uiRng) >> 44), int(c));
    }
    // Sorted and read through plain pointers, as the loops above index.
    std::sort(vKeys.data(), vKeys.data() + vKeys.size());
    std::vector<int> viOrder(vKeys.size());
    for (size_t k = 0; k < vKeys.size(); ++k) viOrder[k] = vKeys[k].second;
    return viOrder;
}

std::vector<uint32_t> StrandClasses(const std::string& sStrand)
{
    std::vector<uint32_t> vuiClasses;
    for (size_t i = 0; i + uiCriton <= sStrand.size(); ++i)
        vuiClasses.push_back(ClassCode(WindowCodeOf(std::string_view(sStrand).substr(i, uiCriton))));
    // Sorted through a plain pointer, as the loops above index.
    uint32_t* const puiFirst = vuiClasses.data();
    std::sort(puiFirst, puiFirst + vuiClasses.size());
    vuiClasses.resize(size_t(std::unique(puiFirst, puiFirst + vuiClasses.size()) - puiFirst));
    return vuiClasses;
}

void PackBest(const std::vector<std::string>& vsCand, uint64_t& uiRng, std::vector<int>& viChosen,
              uint32_t& uiChosenClasses)
{
    viChosen.clear();
    uiChosenClasses = 0;
    if (vsCand.empty()) return;
    const Packing pk = BuildPacking(vsCand);
    std::vector<int> viOrder = SizeOrder(pk, uiRng, false);
    viChosen = PackGreedy(pk, viOrder, uiChosenClasses);
    if (vsCand.size() <= uiExactCandidates) {
        ExactSearch es;
        es.pPk = &pk;
        es.pviOrder = &viOrder;
        es.vuiUsed.assign(pk.uiWords, 0);
        es.viBest = viChosen;
        es.uiBestClasses = uiChosenClasses;
        PackExactFrom(es, 0);
        viChosen = es.viBest;
        uiChosenClasses = es.uiBestClasses;
        if (es.uiNodes <= uiExactNodes) return;
    }
    // Greedy packings in randomised orders of the same kind.
    for (uint32_t t = 0; t < uiGreedyPackings; ++t) {
        const std::vector<int> viTry = SizeOrder(pk, uiRng, true);
        uint32_t uiClasses = 0;
        std::vector<int> viGot = PackGreedy(pk, viTry, uiClasses);
        if (Better(viGot.size(), uiClasses, viChosen.size(), uiChosenClasses)) {
            viChosen = std::move(viGot);
            uiChosenClasses = uiClasses;
        }
    }
}
