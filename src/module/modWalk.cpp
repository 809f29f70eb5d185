#include "modWalk.h"

#include <algorithm>
#include <bit>
#include <iostream>

#include "modBaseComb.h"
#include "modChecks.h"
#include "modCoding.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modOptions.h"
#include "modProgress.h"
#include "modRandom.h"
#include "modRecords.h"
#include "modSeqFiles.h"
#include "modShared.h"
#include "modWindows.h"

// Candidate tests one start of the strand walk may spend, per base of the
// strand, before the start is given up.
static const uint64_t uiTestsPerBase = 16;

// Candidate tests the strand walk may spend without accepting a strand
// before it ends the set as not proven complete.
static const uint64_t uiWalkPatience = uint64_t(1) << 22;

// Room for the output blocks and the small vectors of the walk.
static const uint64_t uiWalkSlack = uint64_t(16) << 20;

static std::vector<uint64_t> vuiWalkUsed; // one bit per window code: taken by a strand of the set, or barred
static uint64_t uiWalkInUse;              // bits set in vuiWalkUsed
static uint64_t uiWalkWasted;             // window classes the trail cover walked into no strand (set so far)
static uint32_t uiWalkSeqCount;           // strands accepted in the current set
static bool bWalkTrailCover;              // the current set is made by the trail cover
static bool bShortEntries;                // vsForb0 holds an entry shorter than L_c
static bool bWalkGaveUp;                  // the strand walk ended the set at its patience bound

// Per position of the strand walk: candidate letters, their number, the next to try,
// and the code of the last L_c letters after that many letters.
static std::vector<uint8_t> vuiCand;
static std::vector<uint8_t> vuiCandCount;
static std::vector<uint8_t> vuiCandNext;
static std::vector<uint32_t> vuiTail;

void ResetWalk()
{
    std::vector<uint64_t>().swap(vuiWalkUsed);
    uiWalkInUse = 0;
    uiWalkWasted = 0;
    uiWalkSeqCount = 0;
    bWalkTrailCover = false;
    bShortEntries = false;
    bWalkGaveUp = false;
    vuiCand.clear();
    vuiCandCount.clear();
    vuiCandNext.clear();
    vuiTail.clear();
}

// ------------------------------------------------------------ windows

static bool IsUsed(uint32_t uiCode)
{
    return (vuiWalkUsed[uiCode >> 6] >> (uiCode & 63)) & 1;
}

static void Take(uint32_t uiCode)
{
    uint64_t& uiWord = vuiWalkUsed[uiCode >> 6];
    const uint64_t uiBit = uint64_t(1) << (uiCode & 63);
    if (uiWord & uiBit) return;
    uiWord |= uiBit;
    ++uiWalkInUse;
}

// A window taken into a strand takes its reverse complement with it.
static void TakeClass(uint32_t uiCode)
{
    Take(uiCode);
    Take(WindowRevComp(uiCode, uiCriton));
}

// Draws come from the seeded generator of the search (modRandom).
static uint32_t WalkDraw()
{
    return uint32_t(pfnDraw == &DrawFast ? DrawFastInline() : pfnDraw());
}

static uint64_t WindowCount()
{
    return uint64_t(1) << (2 * uiCriton);
}

// Next window at or after the cursor (wrapping) whose bit is clear; the
// number of windows passed over is added to uiScanned. False when a whole
// round found none.
static bool NextFreeWindow(uint64_t& uiCursor, uint64_t& uiScanned, uint32_t& uiWindow)
{
    const uint64_t uiWindows = WindowCount();
    while (uiScanned < uiWindows) {
        const uint64_t uiBit = uiCursor & 63;
        const uint64_t uiWordBase = uiCursor - uiBit;
        const uint64_t uiWordEnd = std::min<uint64_t>(uiWordBase + 64, uiWindows);
        // Bits below the cursor count as used: they were passed over before.
        const uint64_t uiWord = vuiWalkUsed[uiCursor >> 6] | ((uint64_t(1) << uiBit) - 1);
        const uint64_t uiAt = uiWordBase + uint64_t(std::countr_one(uiWord));
        if (uiAt < uiWordEnd) {
            uiScanned += uiAt - uiCursor + 1;
            uiWindow = uint32_t(uiAt);
            uiCursor = uiAt + 1 == uiWindows ? 0 : uiAt + 1;
            return true;
        }
        uiScanned += uiWordEnd - uiCursor;
        uiCursor = uiWordEnd == uiWindows ? 0 : uiWordEnd;
    }
    return false;
}

// Counts the strand and hands it to the set's records, which write it in blocks.
static void AcceptWalkStrand(const std::string& sStrand, const std::string& sNeighbour, uint32_t uiSet)
{
    ++uiWalkSeqCount;
    RecordBlockStrand(uiSet, uiWalkSeqCount, sStrand, sNeighbour);
}

// -------------------------------------------------------- trail cover

// The windows of the pieces are stored last first; the strand reads them
// in walking order.
static void PieceText(const std::vector<uint32_t>& vuiPiece, std::string& sStrand)
{
    sStrand = WindowTextOf(vuiPiece.back(), uiCriton);
    for (size_t j = vuiPiece.size() - 1; j-- > 0;) sStrand += acWindowLetter[vuiPiece[j] & 3];
}

// A window the trail cover may take: free, and holding no forbidden entry
// shorter than L_c (entries of L_c letters are barred in the bitmap).
static bool EdgeOpen(uint32_t uiEdge)
{
    if (IsUsed(uiEdge)) return false;
    if (!bShortEntries) return true;
    if (!IndexFindIn(idxForb0, WindowTextOf(uiEdge, uiCriton), 0, uiCriton)) return true;
    Take(uiEdge);
    return false;
}

// The codes of the trail walks, computed once per walk: the windows, the
// mask of a node, the shifts that keep a node's reverse complement in step,
// and the windows of one strand.
struct TrailShape {
    uint64_t uiWindows;
    uint32_t uiNodeMask;
    uint32_t uiNodeShift;
    uint32_t uiFirstShift;
    size_t uiPieceLen;
};

static TrailShape ShapeOfTrails()
{
    const uint32_t Lc = uiCriton;
    const uint64_t uiWindows = WindowCount();
    return {uiWindows, uint32_t((uiWindows >> 2) - 1), Lc >= 2 ? 2 * (Lc - 2) : 0, 2 * (Lc - 1),
            size_t(uiLength) - Lc + 1};
}

// The bitmap is far larger than the caches: the words that the step after
// this one may read (the windows out of each next node, and the reverse
// complement of each window out of this one) are fetched while this step
// decides.
static void PrefetchNextWords(uint32_t uiNode, uint32_t uiRevNode, const TrailShape& shape)
{
    for (uint32_t y = 0; y < 4; ++y) {
        __builtin_prefetch(&vuiWalkUsed[(((uiNode << 2) | y) & shape.uiNodeMask) >> 4]);
        __builtin_prefetch(&vuiWalkUsed[(((3 - y) << shape.uiFirstShift) | uiRevNode) >> 6]);
    }
}

// Window classes of the set: a window with its reverse complement.
static uint64_t ClassCount()
{
    const uint64_t uiPalindromes = uiCriton % 2 == 0 ? uint64_t(1) << uiCriton : 0;
    return (WindowCount() + uiPalindromes) / 2;
}

// True when SeqMax strands take at most half of the window classes: then
// the trail is cut into strands as it is walked forward, so that the time
// grows with the strands made, not with the windows there are; the strands
// lost where it gets stuck do not matter below half of the bound.
static bool TrailStreams()
{
    return uint64_t(uiSeqMax) * (uint64_t(uiLength) - uiCriton + 1) * 2 <= ClassCount();
}

// One step forward from uiNode along a free window, the letters tried in a
// drawn order: takes the window and its reverse complement and moves the
// node and its reverse-complement code on. Returns the letter's digit, or
// 4 when no window from uiNode is free.
static uint32_t StepForward(uint32_t& uiNode, uint32_t& uiRevNode, const TrailShape& shape)
{
    PrefetchNextWords(uiNode, uiRevNode, shape);
    const uint32_t uiTurn = WalkDraw();
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t y = (uiTurn + k) & 3;
        const uint32_t uiEdge = (uiNode << 2) | y;
        if (!EdgeOpen(uiEdge)) continue;
        Take(uiEdge);
        Take(((3 - y) << shape.uiFirstShift) | uiRevNode);
        uiNode = uiEdge & shape.uiNodeMask;
        uiRevNode = uiCriton >= 2 ? ((3 - y) << shape.uiNodeShift) | (uiRevNode >> 2) : 0;
        return y;
    }
    return 4;
}

// The forward walk alone, cut into strands as it goes: every L_s - L_c + 1
// windows walked make a strand, which ends where the next begins; where it
// gets stuck, the piece begun is lost and a new walk starts at the cursor.
static void TrailStream(uint32_t uiSet)
{
    const uint32_t Lc = uiCriton;
    const TrailShape shape = ShapeOfTrails();
    const uint64_t uiWindows = shape.uiWindows;
    const size_t uiPieceLen = shape.uiPieceLen;
    std::string sStrand;
    uint64_t uiCursor = ((uint64_t(WalkDraw()) << 31) ^ WalkDraw()) % uiWindows;
    uint64_t uiScanned = 0;
    uint32_t uiStart = 0;
    while (NextFreeWindow(uiCursor, uiScanned, uiStart)) {
        if (!EdgeOpen(uiStart)) continue;
        uint32_t uiNode = uiStart >> 2;
        uint32_t uiRevNode = WindowRevComp(uiNode, Lc - 1);
        sStrand = WindowTextOf(uiNode, Lc - 1);
        for (;;) {
            const uint32_t y = StepForward(uiNode, uiRevNode, shape);
            if (y == 4) break;
            sStrand += acWindowLetter[y];
            if (sStrand.size() < uiLength) continue;
            AcceptWalkStrand(sStrand, std::string(), uiSet);
            CheckInterrupt();
            ProgressWalk(uiSet, "trail stream", uiWalkSeqCount, uiWalkInUse, uiWindows);
            if (uiWalkSeqCount >= uiSeqMax) return;
            sStrand.erase(0, uiPieceLen);
        }
        uiWalkWasted += sStrand.size() - (Lc - 1);
    }
}

// Hierholzer's walk over the free window classes: go forward along a free
// window (in a drawn order) while there is one, mark it with its reverse
// complement, and step back when stuck. The steps back trace the trail
// backwards without gaps as long as each stuck walk ends where it began,
// which the balance of the class graph gives almost everywhere; a gap
// (where a class was only free one way, or at a palindrome) cuts the
// piece being collected, whose windows are then lost for the set.
// Every L_s - L_c + 1 windows of a gapless stretch make a strand.
static void TrailCover(uint32_t uiSet)
{
    const uint32_t Lc = uiCriton;
    const TrailShape shape = ShapeOfTrails();
    const uint64_t uiWindows = shape.uiWindows;
    const uint32_t uiNodeShift = shape.uiNodeShift;
    const size_t uiPieceLen = shape.uiPieceLen;
    // Each step back needs the first letter of the node it returns to and
    // the letter of the window it came by: one byte per step.
    std::vector<uint8_t> vuiSteps;
    vuiSteps.reserve(size_t(uiWindows / 2 + 64));
    std::vector<uint32_t> vuiPiece;
    std::string sStrand;
    uint64_t uiCursor = ((uint64_t(WalkDraw()) << 31) ^ WalkDraw()) % uiWindows;
    uint64_t uiScanned = 0;
    uint64_t uiTicks = 0;
    uint64_t uiWalked = 0; // steps forward, each a window taken
    uint64_t uiTraced = 0; // steps back, each a window handed to a piece
    uint32_t uiStart = 0;
    while (NextFreeWindow(uiCursor, uiScanned, uiStart)) {
        if (!EdgeOpen(uiStart)) continue;
        // The node and the code of its reverse complement, kept in step, so
        // that the reverse complement of a window costs two shifts.
        uint32_t uiNode = uiStart >> 2;
        uint32_t uiRevNode = WindowRevComp(uiNode, Lc - 1);
        bool bExpect = false;
        uint32_t uiExpect = 0;
        vuiPiece.clear();
        for (;;) {
            if ((++uiTicks & 0xFFFF) == 0) {
                CheckInterrupt();
                ProgressWalk(uiSet, "trail cover", uiWalkSeqCount, uiWalkInUse, uiWindows, uiTraced, uiWalked);
            }
            const uint32_t uiFrom = uiNode;
            const uint32_t y = StepForward(uiNode, uiRevNode, shape);
            if (y != 4) {
                const uint32_t uiDropped = Lc >= 2 ? uiFrom >> uiNodeShift : 0;
                vuiSteps.push_back(uint8_t(uiDropped << 2 | y));
                ++uiWalked;
                continue;
            }
            if (vuiSteps.empty()) break;
            const uint8_t uiStep = vuiSteps.back();
            vuiSteps.pop_back();
            ++uiTraced;
            const uint32_t uiDropped = uiStep >> 2;
            const uint32_t uiParent = Lc >= 2 ? (uiDropped << uiNodeShift) | (uiNode >> 2) : 0;
            if (bExpect && uiNode != uiExpect) {
                uiWalkWasted += vuiPiece.size();
                vuiPiece.clear();
            }
            vuiPiece.push_back((uiParent << 2) | (uiStep & 3));
            uiExpect = uiParent;
            bExpect = true;
            uiNode = uiParent;
            uiRevNode = Lc >= 2 ? ((uiRevNode & ((uint32_t(1) << uiNodeShift) - 1)) << 2) | (3 - uiDropped) : 0;
            if (vuiPiece.size() < uiPieceLen) continue;
            PieceText(vuiPiece, sStrand);
            vuiPiece.clear();
            AcceptWalkStrand(sStrand, std::string(), uiSet);
            if (uiWalkSeqCount >= uiSeqMax) return;
        }
        uiWalkWasted += vuiPiece.size();
    }
}

// -------------------------------------------------------- strand walk

// Tests the probe sStrand, whose first uiOld letters passed before, with
// the engine's incremental checks: GC window, sliding, self-complementarity
// and hairpin, the neighbours' pieces and the forbidden list.
static bool ProbePasses(const std::string& sStrand, size_t uiOld)
{
    const std::string_view svProbe(sStrand);
    return InSeqTestFrom(svProbe, uiOld) && !IndexFindIn(idxForbTemp, svProbe, uiOld, SIZE_MAX) &&
           !IndexFindIn(idxForb0, svProbe, uiOld, SIZE_MAX);
}

static bool IsGCDigit(uint32_t x)
{
    return x == 1 || x == 2;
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
// used up are finished before their last windows end up stranded), ties
// in a drawn order. A window with no free continuation before the end is
// no candidate. The first letters come fixed from sPrefix.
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
        if (d + 1 >= Lc) {
            const uint32_t uiWindow = ((vuiTail[d] << 2) | x) & uiMask;
            if (IsUsed(uiWindow)) continue;
            if (d + 1 < uiLength) {
                uiKey = FreeContinuations(uiWindow, bFraying && d + 2 == uiLength);
                if (uiKey == 0) continue;
            }
        }
        auiKey[n] = (uiKey << 8) | ((uiTurn >> (7 * x)) & 0x7F);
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
        if (d == Ls && WindowsStrandPasses(sStrand)) {
            bFound = true;
            break;
        }
        // Outside an energy window the last letter failed: the next is tried.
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
        if (!ProbePasses(sStrand, d)) {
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

// Strand after strand: first from the end of the previous strand (its last
// L_c - 1 letters), so that consecutive strands follow one trail through
// the free windows; else from the next free window after a drawn cursor.
// The set ends at SeqMax, when a whole round of the cursor since the last
// strand found no start, or at the patience bound.
static void StrandWalk(uint32_t uiSet)
{
    const uint32_t Lc = uiCriton;
    const uint64_t uiWindows = WindowCount();
    const uint64_t uiBudget = uiTestsPerBase * uiLength;
    vuiCand.assign(4 * size_t(uiLength), 0);
    vuiCandCount.assign(uiLength, 0);
    vuiCandNext.assign(uiLength, 0);
    vuiTail.assign(size_t(uiLength) + 1, 0);
    uint64_t uiCursor = ((uint64_t(WalkDraw()) << 31) ^ WalkDraw()) % uiWindows;
    uint64_t uiScanned = 0;
    uint64_t uiTests = 0;
    std::string sStrand, sPrefix, sPrevious;
    while (uiWalkSeqCount < uiSeqMax) {
        CheckInterrupt();
        ProgressWalk(uiSet, "strand walk", uiWalkSeqCount, uiWalkInUse, uiWindows);
        std::string sNeighbour;
        if (bNeighboringsequences) {
            sNeighbour = vsStartsequences[uiStartsequences];
            CutToForbTemp(sNeighbour);
            IndexSync(idxForbTemp, vsForbTemp);
        }
        bool bMade = false;
        if (!sPrevious.empty() && Lc >= 2)
            bMade = GrowStrand(sStrand, sPrevious.substr(sPrevious.size() - (Lc - 1)), uiBudget, uiTests);
        while (!bMade) {
            CheckInterrupt();
            if (uiTests > uiWalkPatience) {
                bWalkGaveUp = true;
                return;
            }
            uint32_t uiStart = 0;
            if (!NextFreeWindow(uiCursor, uiScanned, uiStart)) return;
            bMade = GrowStrand(sStrand, WindowTextOf(uiStart, Lc), uiBudget, uiTests);
        }
        TakeStrand(sStrand);
        AcceptWalkStrand(sStrand, sNeighbour, uiSet);
        if (bNeighboringsequences) {
            ++uiStartsequences;
            if (uiStartsequences == vsStartsequences.size()) uiStartsequences = 0;
        }
        sPrevious = sStrand;
        uiScanned = 0;
        uiTests = 0;
    }
}

// ----------------------------------------------------------- the set

bool WalkTrailCoverApplies()
{
    if (bGCCount || bFraying || bSelfCompl || bHairpin || bSliding || bNeighboringsequences || WindowsGiven())
        return false;
    // The cover takes each window class once, also within a strand; for
    // very short windows that leaves too few strands, and the strand walk,
    // which lets a strand repeat its own windows, makes more.
    if (WindowCount() < 64 * (uint64_t(uiLength) - uiCriton + 1)) return false;
    for (const std::string& sEntry : vsForb0)
        if (sEntry.size() > uiCriton) return false;
    return true;
}

// Bytes the walk needs at most for the settings (bitmap, trail stack,
// output blocks).
static uint64_t WalkMemoryNeed()
{
    const uint64_t uiWindows = WindowCount();
    uint64_t uiNeed = uiWindows / 8 + 8 + uiWalkSlack;
    if (WalkTrailCoverApplies() && !TrailStreams()) uiNeed += uiWindows / 2 + 64;
    return uiNeed;
}

void CheckWalkMemory()
{
    const uint64_t uiNeed = WalkMemoryNeed();
    const uint64_t uiAvailable = MemoryAvailable();
    if (uiNeed <= uiAvailable) return;
    const uint64_t uiMiB = 1024 * 1024;
    std::cerr << "Not enough memory for the window walk: about " << (uiNeed + uiMiB - 1) / uiMiB
              << " MiB needed for L_c " << uiCriton << ", " << uiAvailable / uiMiB
              << " MiB available. Choose a smaller criton length." << std::endl;
    ExitProgram(4);
}

void WalkAnnounce()
{
    ProgressQuiet();
    std::cout << "Window walk: " << WindowCount() << " windows of " << uiCriton << " bases in a bitmap of "
              << (WindowCount() / 8 + 1023) / 1024 << " KiB, no criton library" << std::endl;
    std::cout << (WalkTrailCoverApplies() ? "Generator: trail cover (no strand test beyond the windows)"
                                          : "Generator: strand walk (strand tests as each strand grows)")
              << std::endl;
}

// Clears the bitmap and bars the windows of vsForb0 that are L_c long.
static void StartWalkSet()
{
    vuiWalkUsed.assign(size_t((WindowCount() + 63) / 64), 0);
    uiWalkInUse = 0;
    uiWalkWasted = 0;
    uiWalkSeqCount = 0;
    bWalkGaveUp = false;
    bShortEntries = false;
    for (const std::string& sEntry : vsForb0) {
        if (sEntry.size() < uiCriton) bShortEntries = true;
        if (sEntry.size() == uiCriton && sEntry.find_first_not_of("ACGT") == std::string::npos)
            Take(WindowCodeOf(sEntry));
    }
    IndexSync(idxForb0, vsForb0);
    IndexSync(idxForbTemp, vsForbTemp);
    bWalkTrailCover = WalkTrailCoverApplies();
    RecordBlocksBegin();
}

void WalkSet(uint32_t uiSet)
{
    StartWalkSet();
    ProgressQuiet();
    if (uiSeqMax > 0) {
        if (!bWalkTrailCover) StrandWalk(uiSet);
        else if (TrailStreams()) TrailStream(uiSet);
        else TrailCover(uiSet);
    }
    ProgressQuiet();
    RecordFlushBlocks(uiSet);
    if (bWalkGaveUp) {
        std::cout << "Walk stopped: " << uiWalkPatience << " candidate tests without a strand" << std::endl;
        RecordNoGuarantee(uiSet);
    }
    std::cout << uiWalkSeqCount << " sequences generated. Maximum numbers of sequences was set to " << uiSeqMax << "."
              << std::endl;
    std::cout << "Windows in use: " << uiWalkInUse << " of " << WindowCount();
    // Where the trail got stuck or broke, the windows of the piece begun
    // stay taken but reach no strand.
    if (bWalkTrailCover) std::cout << "; window classes walked into no strand: " << uiWalkWasted;
    std::cout << std::endl;
    RecordSetCount(uiSet, uiWalkSeqCount);
}
