#include "modWalkStrand.h"

#include <algorithm>
#include <string>
#include <vector>

#include "modBaseComb.h"
#include "modChecks.h"
#include "modDistanceRules.h"
#include "modEnergyWindows.h"
#include "modProgress.h"
#include "modSeqFiles.h"
#include "modShared.h"
#include "modWalkShared.h"

// Candidate tests one start of the strand walk may spend, per base of the
// strand, before the start is given up.
static const uint64_t uiTestsPerBase = 16;

// Per position of the strand walk: candidate letters, their number, the next to try,
// and the code of the last L_c letters after that many letters.
static std::vector<uint8_t> vuiCand;
static std::vector<uint8_t> vuiCandCount;
static std::vector<uint8_t> vuiCandNext;
static std::vector<uint32_t> vuiTail;

void ResetWalkStrand()
{
    vuiCand.clear();
    vuiCandCount.clear();
    vuiCandNext.clear();
    vuiTail.clear();
}

// Free windows that continue from the end node of window uiWindow.
static uint32_t FreeContinuations(uint32_t uiWindow, bool bGCOnly)
{
    const uint32_t uiMask = uint32_t(WindowCount() - 1);
    uint32_t uiFree = 0;
    for (uint32_t y = 0; y < 4; ++y) {
        if (bGCOnly && !IsGCDigit(y)) continue;
        if (!IsUsed(((uiWindow << 2) | y) & uiMask)) ++uiFree;
    }
    return uiFree;
}

// The candidates for position d, best first: letters allowed at the ends,
// whose new window is free; among them the window whose end node has the
// fewest free continuations first (a Warnsdorff rule: nodes about to be
// used up are finished before their last windows end up stranded); then,
// under a GC window that decides which windows are hard (bWalkGCFirst),
// the window whose G/C share lies farthest from the middle (few strands
// can hold such a window, and fewer once its neighbours are gone); ties in
// a drawn order. A window with no free continuation before the end is no
// candidate. The first letters come fixed from sPrefix.
static void PrepareCandidates(uint32_t d, const std::string& sPrefix)
{
    const uint32_t Lc = uiCriton;
    const uint32_t uiMask = uint32_t(WindowCount() - 1);
    const uint32_t uiTurn = WalkDraw();
    uint32_t auiKey[4];
    uint8_t auiLetter[4];
    uint32_t n = 0;
    for (uint32_t x = 0; x < 4; ++x) {
        if (d < sPrefix.size() && int(x) != WindowDigit(sPrefix[d])) continue;
        if (bFraying && (d == 0 || d + 1 == uiLength) && !IsGCDigit(x)) continue;
        uint32_t uiKey = 0;
        uint32_t uiGCKey = 0;
        if (d + 1 >= Lc) {
            const uint32_t uiWindow = ((vuiTail[d] << 2) | x) & uiMask;
            if (IsUsed(uiWindow)) continue;
            if (d + 1 < uiLength) {
                uiKey = FreeContinuations(uiWindow, bFraying && d + 2 == uiLength);
                if (uiKey == 0) continue;
            }
            if (bWalkGCFirst) uiGCKey = GCNearness(uiWindow);
        }
        auiKey[n] = (uiKey << 12) | (uiGCKey << 7) | ((uiTurn >> (7 * x)) & 0x7F);
        auiLetter[n] = uint8_t(x);
        ++n;
    }
    // Insertion sort of at most four.
    for (uint32_t i = 1; i < n; ++i)
        for (uint32_t j = i; j > 0 && auiKey[j] < auiKey[j - 1]; --j) {
            std::swap(auiKey[j], auiKey[j - 1]);
            std::swap(auiLetter[j], auiLetter[j - 1]);
        }
    for (uint32_t i = 0; i < n; ++i) vuiCand[4 * size_t(d) + i] = auiLetter[i];
    vuiCandCount[d] = uint8_t(n);
    vuiCandNext[d] = 0;
}

// Depth-first search for one strand that begins with sPrefix, base by
// base, each probe tested as it grows; gives up after uiBudget candidate
// tests. The tests spent are added to uiTests.
static bool GrowStrand(std::string& sStrand, const std::string& sPrefix, uint64_t uiBudget, uint64_t& uiTests)
{
    const uint32_t Ls = uiLength;
    const uint32_t uiMask = uint32_t(WindowCount() - 1);
    sStrand.clear();
    uint32_t d = 0;
    vuiTail[0] = 0;
    PrepareCandidates(0, sPrefix);
    uint64_t uiSpent = 0;
    bool bFound = false;
    for (;;) {
        if (d == Ls && WindowsStrandPasses(sStrand) && DistanceStrandPasses(sStrand)) {
            bFound = true;
            break;
        }
        // Outside an energy window or --max-run the last letter failed: the
        // next is tried.
        if (d == Ls) {
            --d;
            sStrand.pop_back();
            continue;
        }
        if (vuiCandNext[d] == vuiCandCount[d]) {
            if (d == 0) break;
            --d;
            sStrand.pop_back();
            continue;
        }
        if (++uiSpent > uiBudget) break;
        const uint32_t x = vuiCand[4 * size_t(d) + vuiCandNext[d]++];
        sStrand.push_back(acWindowLetter[x]);
        if (!WalkProbePasses(sStrand, d) || (d == 1 && !DistancePrefixPasses(sStrand))) {
            sStrand.pop_back();
            continue;
        }
        vuiTail[d + 1] = ((vuiTail[d] << 2) | x) & uiMask;
        ++d;
        if (d < Ls) PrepareCandidates(d, sPrefix);
    }
    uiTests += uiSpent;
    return bFound;
}

// Free windows out of a node minus free windows into it.
static int32_t NodeBalance(uint32_t uiNode)
{
    const uint32_t uiShift = 2 * (uiCriton - 1);
    int32_t iBalance = 0;
    for (uint32_t y = 0; y < 4; ++y) {
        if (!IsUsed((uiNode << 2) | y)) ++iBalance;
        if (!IsUsed((y << uiShift) | uiNode)) --iBalance;
    }
    return iBalance;
}

// The nodes with more free windows out than in, the last node first.
static void SurplusNodes(std::vector<uint32_t>& vuiNodes)
{
    vuiNodes.clear();
    const uint32_t uiNodes = uint32_t(WindowCount() >> 2);
    for (uint32_t uiNode = uiNodes; uiNode-- > 0;)
        if (vuiNodes.size() < uiSurplusRoom && NodeBalance(uiNode) > 0) vuiNodes.push_back(uiNode);
}

// A strand from a node with more free windows out than in, the latest
// such node first: a free window of it in a drawn order begins the
// strand. Nodes that no longer have the surplus, or from which no strand
// grows, are dropped.
static bool GrowFromSurplus(std::vector<uint32_t>& vuiSurplus, std::string& sStrand, uint64_t uiBudget,
                            uint64_t& uiTests)
{
    while (!vuiSurplus.empty()) {
        CheckInterrupt();
        if (uiTests > uiWalkPatience) return false;
        const uint32_t uiNode = vuiSurplus.back();
        if (NodeBalance(uiNode) > 0) {
            const uint32_t uiTurn = WalkDraw();
            for (uint32_t k = 0; k < 4; ++k) {
                const uint32_t uiStart = (uiNode << 2) | ((uiTurn + k) & 3);
                if (!IsUsed(uiStart) && GrowStrand(sStrand, WindowTextOf(uiStart, uiCriton), uiBudget, uiTests))
                    return true;
            }
        }
        vuiSurplus.pop_back();
    }
    return false;
}

// Every window of the accepted strand, with its reverse complement.
static void TakeStrand(const std::string& sStrand)
{
    const uint32_t uiMask = uint32_t(WindowCount() - 1);
    uint32_t uiCode = 0;
    for (size_t i = 0; i < sStrand.size(); ++i) {
        uiCode = ((uiCode << 2) | uint32_t(WindowDigit(sStrand[i]))) & uiMask;
        if (i + 1 >= uiCriton) TakeClass(uiCode);
    }
}

// The candidate buffers for strands of L_s letters.
static void StartCandidates()
{
    vuiCand.assign(4 * size_t(uiLength), 0);
    vuiCandCount.assign(uiLength, 0);
    vuiCandNext.assign(uiLength, 0);
    vuiTail.assign(size_t(uiLength) + 1, 0);
}

// With a neighbouring file, the neighbour of the next strand, whose pieces
// join the forbidden pieces the probes are tested against; else empty.
static std::string NeighbourOfNextStrand()
{
    std::string sNeighbour;
    if (bNeighboringsequences) {
        sNeighbour = vsStartsequences[uiStartsequences];
        CutToForbTemp(sNeighbour);
        IndexSync(idxForbTemp, vsForbTemp);
    }
    return sNeighbour;
}

// Moves on to the next neighbour, round to the first after the last.
static void NextNeighbour()
{
    ++uiStartsequences;
    if (uiStartsequences == vsStartsequences.size()) uiStartsequences = 0;
}

bool StrandWalk(uint32_t uiSet)
{
    const uint32_t Lc = uiCriton;
    const uint64_t uiWindows = WindowCount();
    const uint64_t uiBudget = uiTestsPerBase * uiLength;
    StartCandidates();
    uint64_t uiCursor = ((uint64_t(WalkDraw()) << 31) ^ WalkDraw()) % uiWindows;
    uint64_t uiScanned = 0;
    uint64_t uiTests = 0;
    std::string sStrand, sPrefix, sPrevious;
    std::vector<uint32_t> vuiSurplus;
    if (Lc >= 2 && uiWalkInUse > 0 && !TrailStreams()) SurplusNodes(vuiSurplus);
    while (uiWalkSeqCount < uiSeqMax) {
        CheckInterrupt();
        ProgressWalk(uiSet, "strand walk", uiWalkSeqCount, uiWalkInUse, uiWindows);
        const std::string sNeighbour = NeighbourOfNextStrand();
        bool bMade = false;
        if (!sPrevious.empty() && Lc >= 2)
            bMade = GrowStrand(sStrand, sPrevious.substr(sPrevious.size() - (Lc - 1)), uiBudget, uiTests);
        if (!bMade) bMade = GrowFromSurplus(vuiSurplus, sStrand, uiBudget, uiTests);
        while (!bMade) {
            CheckInterrupt();
            if (uiTests > uiWalkPatience) return true;
            uint32_t uiStart = 0;
            if (!NextFreeWindow(uiCursor, uiScanned, uiStart)) return false;
            bMade = GrowStrand(sStrand, WindowTextOf(uiStart, Lc), uiBudget, uiTests);
        }
        TakeStrand(sStrand);
        AcceptWalkStrand(sStrand, sNeighbour, uiSet);
        if (Lc >= 2 && vuiSurplus.size() < uiSurplusRoom)
            vuiSurplus.push_back(WindowRevComp(WindowCodeOf(std::string_view(sStrand).substr(0, Lc - 1)), Lc - 1));
        if (bNeighboringsequences) NextNeighbour();
        sPrevious = sStrand;
        uiScanned = 0;
        uiTests = 0;
    }
    return false;
}
