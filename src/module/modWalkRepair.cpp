#include "modWalkRepair.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "modDistanceRules.h"
#include "modEnergyWindows.h"
#include "modImprove.h"
#include "modOptions.h"
#include "modProgress.h"
#include "modRecords.h"
#include "modShared.h"
#include "modWalkShared.h"

// Window lengths up to this have the repair: its index from window to
// strand takes a word per window (64 MiB at L_c 12).
static const uint32_t uiRepairMostCriton = 12;

// Steps one search for a strand through a window may spend.
static const uint64_t uiRepairBudget = 256;

// The strand index of a window no strand holds.
static const uint32_t uiNoOwner = UINT32_MAX;

// The search of a strand through a given window. The window sits at
// window index N - 1 of a buffer of 2N - 1 windows (N the windows of a
// strand); the search grows windows to the right of it and, after each
// window grown, to the left until N are placed, so that each stretch to
// the right is walked once for all the places of the window it serves.
struct RepairSearch {
    std::string sBuf;              // the letters of the buffer's windows, those placed valid
    std::vector<uint32_t> vuiCode; // per buffer window, its code once placed
    std::string sStrand;           // the strand found
    uint32_t uiFirst;              // first buffer window placed
    uint32_t uiLast;               // last buffer window placed
    uint32_t uiLeftMost;           // windows at most that free windows lead back from the window
    uint32_t uiGC;                 // G/C letters placed
    uint64_t uiSpent;              // steps spent on the current window
};

// True when window uiCode, or its reverse complement, is already one of
// the strand's placed windows.
static bool RepairRepeats(const RepairSearch& rs, uint32_t uiCode)
{
    const uint32_t uiRev = WindowRevComp(uiCode, uiCriton);
    for (uint32_t k = rs.uiFirst; k <= rs.uiLast; ++k)
        if (rs.vuiCode[k] == uiCode || rs.vuiCode[k] == uiRev) return true;
    return false;
}

// True when the G/C letters placed can still end within the GC window.
static bool RepairGCReachable(const RepairSearch& rs)
{
    if (!bGCCount) return true;
    const uint32_t uiPlaced = rs.uiLast - rs.uiFirst + uiCriton;
    return rs.uiGC <= uiGCmax && rs.uiGC + (uiLength - uiPlaced) >= uiGCmin;
}

// The most windows (up to uiCap) that a path of free windows leads back
// from window uiCode over, counting steps into uiSpent.
static uint32_t FreeDepthBack(uint32_t uiCode, uint32_t uiCap, uint64_t& uiSpent)
{
    if (uiCap == 0 || uiSpent >= uiRepairBudget) return uiCap;
    const uint32_t uiShift = 2 * (uiCriton - 1);
    uint32_t uiDepth = 0;
    for (uint32_t x = 0; x < 4 && uiDepth < uiCap; ++x) {
        const uint32_t uiBack = (x << uiShift) | (uiCode >> 2);
        if (IsUsed(uiBack)) continue;
        ++uiSpent;
        uiDepth = std::max(uiDepth, 1 + FreeDepthBack(uiBack, uiCap - 1, uiSpent));
    }
    return uiDepth;
}

// The strand tests of the walk on a whole strand: G or C at both ends
// under GC ends (the walk chooses only those letters there), and every
// test of the probes and the energy windows.
static bool RepairStrandPasses(const std::string& sStrand)
{
    if (bFraying &&
        (!IsGCDigit(uint32_t(WindowDigit(sStrand.front()))) || !IsGCDigit(uint32_t(WindowDigit(sStrand.back())))))
        return false;
    return WalkProbePasses(sStrand, 0) && WindowsStrandPasses(sStrand) && DistanceStrandPasses(sStrand);
}

static bool RepairPlace(RepairSearch& rs, uint32_t k, uint32_t x, uint32_t uiCode, uint32_t uiTarget);

// Fills the windows before the first one placed down to buffer window
// uiTarget, then tests the whole strand as the walk tests its strands.
static bool RepairLeft(RepairSearch& rs, uint32_t uiTarget)
{
    if (rs.uiFirst == uiTarget) {
        rs.sStrand.assign(rs.sBuf, uiTarget, uiLength);
        return RepairStrandPasses(rs.sStrand);
    }
    const uint32_t k = rs.uiFirst - 1;
    const uint32_t uiShift = 2 * (uiCriton - 1);
    for (uint32_t x = 0; x < 4; ++x)
        if (RepairPlace(rs, k, x, (x << uiShift) | (rs.vuiCode[k + 1] >> 2), uiTarget)) return true;
    return false;
}

// With the windows right of the given one placed: the strand that ends
// with the last of them, filled to the left; else one more window right.
static bool RepairRight(RepairSearch& rs)
{
    const uint32_t N = StrandWindows();
    const uint32_t uiTarget = rs.uiLast + 1 - N;
    if (N - 1 - uiTarget <= rs.uiLeftMost && RepairLeft(rs, uiTarget)) return true;
    if (rs.uiLast + 1 == 2 * N - 1) return false;
    const uint32_t k = rs.uiLast + 1;
    const uint32_t uiMask = uint32_t(WindowCount() - 1);
    for (uint32_t x = 0; x < 4; ++x)
        if (RepairPlace(rs, k, x, ((rs.vuiCode[k - 1] << 2) | x) & uiMask, UINT32_MAX)) return true;
    return false;
}

// Places buffer window k (code uiCode, new letter x) when it is free, new
// to the strand and the GC window can still be met, and searches on: to
// the left down to uiTarget, or to the right (uiTarget UINT32_MAX);
// undone when nothing is found from it.
static bool RepairPlace(RepairSearch& rs, uint32_t k, uint32_t x, uint32_t uiCode, uint32_t uiTarget)
{
    if (rs.uiSpent++ >= uiRepairBudget) return false;
    if (IsUsed(uiCode) || RepairRepeats(rs, uiCode)) return false;
    const bool bRight = uiTarget == UINT32_MAX;
    rs.sBuf[bRight ? k + uiCriton - 1 : k] = acWindowLetter[x];
    rs.vuiCode[k] = uiCode;
    const uint32_t uiGC = IsGCDigit(x) ? 1 : 0;
    rs.uiGC += uiGC;
    bool bFound = false;
    if (bRight) {
        rs.uiLast = k;
        bFound = RepairGCReachable(rs) && RepairRight(rs);
        if (!bFound) --rs.uiLast;
    } else {
        rs.uiFirst = k;
        bFound = RepairGCReachable(rs) && RepairLeft(rs, uiTarget);
        if (!bFound) ++rs.uiFirst;
    }
    if (!bFound) rs.uiGC -= uiGC;
    return bFound;
}

// A strand of free windows through free window uiWindow, at any place in
// it; false when there is none or the steps ran out first. The strand is
// left in rs.sStrand.
static bool RepairThrough(uint32_t uiWindow, RepairSearch& rs)
{
    const uint32_t Lc = uiCriton;
    const uint32_t N = StrandWindows();
    if (IsUsed(uiWindow)) return false;
    rs.uiSpent = 0;
    rs.uiLeftMost = FreeDepthBack(uiWindow, N - 1, rs.uiSpent);
    rs.uiSpent = 0;
    rs.sBuf.resize(2 * N - 2 + Lc, 'A');
    rs.vuiCode.resize(2 * N - 1, 0);
    rs.uiGC = 0;
    for (uint32_t i = 0; i < Lc; ++i) {
        const uint32_t x = (uiWindow >> (2 * (Lc - 1 - i))) & 3;
        rs.sBuf[N - 1 + i] = acWindowLetter[x];
        rs.uiGC += IsGCDigit(x) ? 1 : 0;
    }
    rs.vuiCode[N - 1] = uiWindow;
    rs.uiFirst = rs.uiLast = N - 1;
    return RepairGCReachable(rs) && RepairRight(rs);
}

// The set under repair: every strand's letters in the order made, which
// of them were taken out, and the strand that holds each window.
struct RepairSet {
    std::string sLetters;           // L_s letters per strand
    std::vector<uint8_t> vbGone;    // per strand: taken out
    std::vector<uint32_t> vuiOwner; // per window code: its strand, or uiNoOwner
    uint32_t uiLive;                // strands not taken out
};

// Calls fnWindow(code, reverse complement code) for each window of the
// strand at svLetters, the reverse complement kept in step letter by letter.
template <typename Fn>
static void ForEachWindowOf(std::string_view svLetters, Fn fnWindow)
{
    const uint32_t uiMask = uint32_t(WindowCount() - 1);
    const uint32_t uiShift = 2 * (uiCriton - 1);
    uint32_t uiCode = 0;
    uint32_t uiRev = 0;
    for (uint32_t i = 0; i < uiLength; ++i) {
        const uint32_t x = uint32_t(WindowDigit(svLetters[i]));
        uiCode = ((uiCode << 2) | x) & uiMask;
        uiRev = ((3 - x) << uiShift) | (uiRev >> 2);
        if (i + 1 >= uiCriton) fnWindow(uiCode, uiRev);
    }
}

// The letters of strand uiStrand of the set.
static std::string_view RepairLetters(const RepairSet& set, uint32_t uiStrand)
{
    return std::string_view(set.sLetters).substr(size_t(uiStrand) * uiLength, uiLength);
}

// Takes the windows of a strand with their reverse complements.
static void RepairTakeBits(std::string_view svStrand)
{
    ForEachWindowOf(svStrand, [](uint32_t uiCode, uint32_t uiRev) {
        TakeWindow(uiCode);
        TakeWindow(uiRev);
    });
}

// Frees the windows of a strand and their reverse complements, but for
// those barred from the start.
static void RepairFreeBits(std::string_view svStrand)
{
    ForEachWindowOf(svStrand, [](uint32_t uiCode, uint32_t uiRev) {
        for (const uint32_t uiEnd : {uiCode, uiRev}) {
            uint64_t& uiWord = vuiWalkUsed[uiEnd >> 6];
            const uint64_t uiBit = uint64_t(1) << (uiEnd & 63);
            if ((vuiWalkBarred[uiEnd >> 6] & uiBit) || !(uiWord & uiBit)) continue;
            uiWord &= ~uiBit;
            --uiWalkInUse;
        }
    });
}

// Makes uiOwner the owner of the windows of strand uiStrand and of their
// reverse complements.
static void RepairOwn(RepairSet& set, uint32_t uiStrand, uint32_t uiOwner)
{
    ForEachWindowOf(RepairLetters(set, uiStrand), [&](uint32_t uiCode, uint32_t uiRev) {
        set.vuiOwner[uiCode] = uiOwner;
        set.vuiOwner[uiRev] = uiOwner;
    });
}

// Adds a strand found, whose windows are taken already, to the set.
static void RepairAdd(RepairSet& set, const std::string& sStrand)
{
    const uint32_t uiStrand = uint32_t(set.vbGone.size());
    set.sLetters += sStrand;
    set.vbGone.push_back(0);
    ++set.uiLive;
    RepairOwn(set, uiStrand, uiStrand);
}

// The strands that hold a window next to free window uiWindow (one letter
// on either side), each once.
static uint32_t RepairNeighbours(const RepairSet& set, uint32_t uiWindow, uint32_t auiStrand[8])
{
    const uint32_t uiMask = uint32_t(WindowCount() - 1);
    const uint32_t uiShift = 2 * (uiCriton - 1);
    uint32_t n = 0;
    for (uint32_t y = 0; y < 8; ++y) {
        const uint32_t uiNext = y < 4 ? ((uiWindow << 2) | y) & uiMask : ((y - 4) << uiShift) | (uiWindow >> 2);
        const uint32_t uiOwner = set.vuiOwner[uiNext];
        if (uiOwner == uiNoOwner || std::find(auiStrand, auiStrand + n, uiOwner) != auiStrand + n) continue;
        auiStrand[n++] = uiOwner;
    }
    return n;
}

// Takes strand uiOld out and looks for two strands in its windows and the
// free ones: the first through free window uiWindow, the second through a
// window of uiOld left free. Keeps them (true) or puts uiOld back. The
// owners change only when the two are kept.
static bool RepairTwoForOne(RepairSet& set, uint32_t uiOld, uint32_t uiWindow, RepairSearch& rs)
{
    const std::string sOld(RepairLetters(set, uiOld));
    RepairFreeBits(sOld);
    if (RepairThrough(uiWindow, rs)) {
        const std::string sFirst = rs.sStrand;
        RepairTakeBits(sFirst);
        bool bSecond = false;
        ForEachWindowOf(sOld, [&](uint32_t uiCode, uint32_t) {
            if (!bSecond && RepairThrough(uiCode, rs)) bSecond = true;
        });
        if (bSecond) {
            RepairTakeBits(rs.sStrand);
            RepairOwn(set, uiOld, uiNoOwner);
            set.vbGone[uiOld] = 1;
            --set.uiLive;
            RepairAdd(set, sFirst);
            RepairAdd(set, rs.sStrand);
            return true;
        }
        RepairFreeBits(sFirst);
    }
    RepairTakeBits(sOld);
    return false;
}

// One round over the free windows, extreme G/C shares first, each class
// once: a strand through the window where there is one, else two for one
// of the strands next to it.
static void RepairRound(RepairSet& set, RepairSearch& rs, uint32_t uiSet)
{
    const uint64_t uiWindows = WindowCount();
    std::vector<uint64_t> vuiFree;
    for (uint64_t w = 0; w < uiWindows; ++w) {
        const uint32_t uiRev = WindowRevComp(uint32_t(w), uiCriton);
        if (!IsUsed(uint32_t(w)) && (w <= uiRev || IsUsed(uiRev)))
            vuiFree.push_back((uint64_t(GCNearness(uint32_t(w))) << 32) | w);
    }
    std::sort(vuiFree.begin(), vuiFree.end());
    uint64_t uiTicks = 0;
    for (const uint64_t uiKeyed : vuiFree) {
        if (set.uiLive >= uiSeqMax) break;
        if ((++uiTicks & 0xFF) == 0) {
            CheckInterrupt();
            ProgressWalk(uiSet, "repair", set.uiLive, uiWalkInUse, uiWindows);
        }
        const uint32_t uiWindow = uint32_t(uiKeyed);
        if (IsUsed(uiWindow)) continue;
        if (RepairThrough(uiWindow, rs)) {
            RepairTakeBits(rs.sStrand);
            RepairAdd(set, rs.sStrand);
            continue;
        }
        uint32_t auiStrand[8];
        const uint32_t n = RepairNeighbours(set, uiWindow, auiStrand);
        for (uint32_t i = 0; i < n && set.uiLive < uiSeqMax; ++i)
            if (RepairTwoForOne(set, auiStrand[i], uiWindow, rs)) break;
    }
}

bool RepairApplies()
{
    return !WalkTrailCoverApplies() && !bNeighboringsequences && uiCriton >= 2 && uiCriton <= uiRepairMostCriton &&
           !TrailStreams();
}

void RepairWalk(uint32_t uiSet, std::string& sLetters)
{
    if (uiWalkSeqCount >= uiSeqMax) return;
    RepairSet set;
    set.sLetters.swap(sLetters);
    set.vbGone.assign(uiWalkSeqCount, 0);
    set.vuiOwner.assign(size_t(WindowCount()), uiNoOwner);
    set.uiLive = uiWalkSeqCount;
    for (uint32_t k = 0; k < uiWalkSeqCount; ++k) RepairOwn(set, k, k);
    // One round over the free windows: a second gains under 1 % of what
    // the first gains (27 strands against 4,744 at L_c 12, GC 10-15, no
    // run of four) in half its time.
    RepairSearch rs;
    RepairRound(set, rs, uiSet);
    std::vector<uint32_t>().swap(set.vuiOwner);
    if (set.vbGone.size() == uiWalkSeqCount) return;
    std::vector<std::string> vsStrands;
    vsStrands.reserve(set.uiLive);
    for (size_t k = 0; k < set.vbGone.size(); ++k)
        if (!set.vbGone[k]) vsStrands.push_back(set.sLetters.substr(k * uiLength, uiLength));
    uiWalkSeqCount = uint32_t(vsStrands.size());
    vsWalkKept.clear();
    if (bOptImprove && vsStrands.size() <= uiImproveMostStrands) vsWalkKept = vsStrands;
    RecordReplaceSet(uiSet, vsStrands, std::vector<std::string>(vsStrands.size()));
}
