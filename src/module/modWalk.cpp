#include "modWalk.h"

#include <algorithm>
#include <bit>
#include <iostream>

#include "modBaseComb.h"
#include "modChecks.h"
#include "modCoding.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modEnergyWindows.h"
#include "modImprove.h"
#include "modOptions.h"
#include "modProgress.h"
#include "modRandom.h"
#include "modRecords.h"
#include "modSeqFiles.h"
#include "modShared.h"

// Candidate tests one start of the strand walk may spend, per base of the
// strand, before the start is given up.
static const uint64_t uiTestsPerBase = 16;

// Candidate tests the strand walk may spend without accepting a strand
// before it ends the set as not proven complete.
static const uint64_t uiWalkPatience = uint64_t(1) << 22;

// Room for the output blocks and the small vectors of the walk.
static const uint64_t uiWalkSlack = uint64_t(16) << 20;

// Nodes the strand walk keeps as starts at most (16 MiB); beyond it the
// starts are found by the cursor alone.
static const size_t uiSurplusRoom = size_t(1) << 22;

// Room for the places and trails of the trail tuning.
static const uint64_t uiTuneRoom = uint64_t(96) << 20;

static std::vector<uint64_t> vuiWalkUsed; // one bit per window code: taken by a strand of the set, or barred
static uint64_t uiWalkInUse;              // bits set in vuiWalkUsed
static uint64_t uiWalkWasted;             // window classes the trail cover walked into no strand (set so far)
static uint32_t uiWalkSeqCount;           // strands accepted in the current set
static bool bWalkTrailCover;              // the current set is made by the trail cover
static bool bShortEntries;                // vsForb0 holds an entry shorter than L_c
static bool bWalkGaveUp;                  // the strand walk ended the set at its patience bound
static bool bWalkGCFirst;                 // the strand walk prefers windows of extreme G/C share
static bool bWalkRepair;                  // the strand walk's set is repaired once the walk is stuck

// With the repair, the letters of the strands of the current set, L_s
// each, and the windows barred from the start (one bit per window code),
// which stay barred when a strand that holds their reverse complement is
// taken out.
static std::string sWalkLetters;
static std::vector<uint64_t> vuiWalkBarred;

// With --improve, the strands of the current set for the improvement, as
// long as there are no more than it takes (uiImproveMostStrands).
static std::vector<std::string> vsWalkKept;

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
    bWalkGCFirst = false;
    bWalkRepair = false;
    std::string().swap(sWalkLetters);
    std::vector<uint64_t>().swap(vuiWalkBarred);
    vsWalkKept.clear();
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
    if (bOptImprove && uiWalkSeqCount <= uiImproveMostStrands) vsWalkKept.push_back(sStrand);
    if (bWalkRepair) sWalkLetters += sStrand;
    RecordBlockStrand(uiSet, uiWalkSeqCount, sStrand, sNeighbour);
}

// -------------------------------------------------------- trail cover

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

// The trail cover walks all free window classes into trails first, tunes
// their lengths, and only then cuts them into strands.
//
// In the graph of free windows a node's free out-windows match the free
// in-windows of its reverse complement, so walking through a node keeps
// every balance, except through a palindromic window: its first node is
// left with a free window out to spare, its last with one too few. Barred
// windows unbalance their nodes from the start. A trail has to begin
// where a node has more free windows out than in and to end where it has
// fewer; a walk stuck at such an end jumps to such a start, so each trail
// settles two starts and two ends, and the cover has few more trails than
// that forces (2,046 at L_c 12).
//
// Each walk is Hierholzer's: forward along a free window (in a drawn
// order) while there is one, taking its reverse complement with it, and
// back when stuck, tracing the trail backwards; where a walk from a node
// on the way ends elsewhere, the traced trail is cut there in two.

// One stretch of the letter buffer: the last letters of consecutive
// windows of a trail.
struct CoverStretch {
    uint64_t uiBegin; // offset of the first letter in the buffer
    uint64_t uiLen;   // windows in the stretch
    uint32_t uiNode;  // the node it begins at
};

// A trail of the cover: its first node and the stretches that spell it. A
// walked trail has one stretch; tuning joins stretches of several.
struct CoverTrail {
    uint32_t uiFirst;                   // the node (L_c - 1 letters) it begins at
    uint64_t uiLen;                     // windows in the trail
    std::vector<CoverStretch> vStretch; // its letters in walking order
};

// The walks of one set: the steps not yet traced back on a stack at the
// front of the buffer, the traced letters from its back (so that they read
// forwards), and the trails traced so far. Every walked window is on the
// stack or traced, so the two never meet.
struct CoverWalk {
    std::vector<uint8_t> vuiBuf;     // steps [0, uiTop), letters [uiOut, end)
    uint64_t uiTop;                  // steps on the stack
    uint64_t uiOut;                  // first traced letter
    uint64_t uiTrailEnd;             // end of the trail being traced
    std::vector<CoverTrail> vTrails; // the traced trails, in the order they closed
    std::vector<uint32_t> vuiStarts; // nodes that may have more free windows out than in
    std::vector<uint32_t> vuiJumps;  // per jump on the stack, the node it left
    uint64_t uiTicks;                // steps, for the progress line and interrupts
    uint64_t uiWalked;               // steps forward, each a window taken
    uint64_t uiTraced;               // steps back, each a window traced
};

// The step on the walk's stack that marks a jump (a step is at most 4 bits).
static const uint8_t uiJumpStep = 0x80;

// Free windows out of a node minus free windows into it.
static int32_t FreeBalance(uint32_t uiNode, const TrailShape& shape)
{
    int32_t iBalance = 0;
    for (uint32_t y = 0; y < 4; ++y) {
        if (EdgeOpen((uiNode << 2) | y)) ++iBalance;
        if (EdgeOpen((y << shape.uiFirstShift) | uiNode)) --iBalance;
    }
    return iBalance;
}

// Ends the trail being traced, which begins at node uiFirst.
static void CloseTrail(CoverWalk& walk, uint32_t uiFirst)
{
    if (walk.uiTrailEnd == walk.uiOut) return;
    const uint64_t uiLen = walk.uiTrailEnd - walk.uiOut;
    walk.vTrails.push_back({uiFirst, uiLen, {{walk.uiOut, uiLen, uiFirst}}});
    walk.uiTrailEnd = walk.uiOut;
}

// A node with more free windows out than in, from the candidates; false
// when there is none.
static bool NextSurplus(CoverWalk& walk, const TrailShape& shape, uint32_t& uiNode)
{
    while (!walk.vuiStarts.empty()) {
        uiNode = walk.vuiStarts.back();
        if (FreeBalance(uiNode, shape) > 0) return true;
        walk.vuiStarts.pop_back();
    }
    return false;
}

// Hierholzer's walk from node uiNode until every window reached from it is
// traced. A forward walk stuck elsewhere than where it began is at a node
// where some trail has to end; it jumps to a node where one has to begin
// (a step of its own on the stack, with the node it left on vuiJumps), so
// the trails end only where they must.
static void CoverFrom(uint32_t uiNode, CoverWalk& walk, const TrailShape& shape, uint32_t uiSet)
{
    const uint32_t Lc = uiCriton;
    const uint32_t uiNodeShift = shape.uiNodeShift;
    // The node and the code of its reverse complement, kept in step, so
    // that the reverse complement of a window costs two shifts.
    uint32_t uiRevNode = WindowRevComp(uiNode, Lc - 1);
    uint32_t uiOrigin = uiNode;
    bool bExpect = false;
    uint32_t uiExpect = 0;
    walk.uiTrailEnd = walk.uiOut;
    for (;;) {
        if ((++walk.uiTicks & 0xFFFF) == 0) {
            CheckInterrupt();
            ProgressWalk(uiSet, "trail cover", uiWalkSeqCount, uiWalkInUse, shape.uiWindows, walk.uiTraced,
                         walk.uiWalked);
        }
        const uint32_t uiFrom = uiNode;
        const uint32_t uiRevFrom = uiRevNode;
        const uint32_t y = StepForward(uiNode, uiRevNode, shape);
        if (y != 4) {
            // A palindromic window leaves its first node with a free window
            // out to spare, where a later trail is to begin.
            if (((uiFrom << 2) | y) == (((3 - y) << shape.uiFirstShift) | uiRevFrom)) walk.vuiStarts.push_back(uiFrom);
            // Each step back needs the first letter of the node it returns
            // to and the letter of the window it came by: one byte a step.
            const uint32_t uiDropped = Lc >= 2 ? uiFrom >> uiNodeShift : 0;
            walk.vuiBuf[walk.uiTop++] = uint8_t(uiDropped << 2 | y);
            ++walk.uiWalked;
            continue;
        }
        uint32_t uiJump = 0;
        // Leaving the node the forward walk began at gave its reverse
        // complement a free window out to spare: the first place to jump to.
        if (uiNode != uiOrigin && walk.uiTop + 1 < walk.uiOut &&
            (FreeBalance(uiJump = WindowRevComp(uiOrigin, Lc - 1), shape) > 0 || NextSurplus(walk, shape, uiJump))) {
            walk.vuiBuf[walk.uiTop++] = uiJumpStep;
            walk.vuiJumps.push_back(uiNode);
            uiNode = uiJump;
            uiRevNode = WindowRevComp(uiNode, Lc - 1);
            continue;
        }
        if (walk.uiTop == 0) break;
        const uint8_t uiStep = walk.vuiBuf[--walk.uiTop];
        if (uiStep == uiJumpStep) {
            // The trail traced so far begins where the jump landed.
            if (bExpect) CloseTrail(walk, uiExpect);
            bExpect = false;
            uiNode = walk.vuiJumps.back();
            walk.vuiJumps.pop_back();
            uiRevNode = WindowRevComp(uiNode, Lc - 1);
            uiOrigin = uiNode;
            continue;
        }
        ++walk.uiTraced;
        const uint32_t uiDropped = uiStep >> 2;
        const uint32_t uiParent = Lc >= 2 ? (uiDropped << uiNodeShift) | (uiNode >> 2) : 0;
        if (bExpect && uiNode != uiExpect) {
            CloseTrail(walk, uiExpect);
        }
        walk.vuiBuf[--walk.uiOut] = uint8_t(uiStep & 3);
        uiExpect = uiParent;
        bExpect = true;
        uiNode = uiParent;
        uiRevNode = Lc >= 2 ? ((uiRevNode & ((uint32_t(1) << uiNodeShift) - 1)) << 2) | (3 - uiDropped) : 0;
        uiOrigin = uiNode;
    }
    if (bExpect) CloseTrail(walk, uiExpect);
}

// Walks every free window class into trails: first from the nodes with
// more free windows out than in, then from the next free window after a
// drawn cursor.
static void WalkCover(CoverWalk& walk, const TrailShape& shape, uint32_t uiSet)
{
    walk.vuiBuf.assign(size_t(ClassCount() + 64 + (uint64_t(1) << uiCriton)), 0);
    walk.uiTop = 0;
    walk.uiOut = walk.vuiBuf.size();
    walk.uiTrailEnd = walk.uiOut;
    walk.uiTicks = walk.uiWalked = walk.uiTraced = 0;
    walk.vuiStarts.clear();
    // Barred windows unbalance their nodes from the start.
    if (uiWalkInUse > 0 || bShortEntries)
        for (uint32_t uiNode = 0; uiNode <= shape.uiNodeMask; ++uiNode)
            if (FreeBalance(uiNode, shape) > 0) walk.vuiStarts.push_back(uiNode);
    uint64_t uiCursor = ((uint64_t(WalkDraw()) << 31) ^ WalkDraw()) % shape.uiWindows;
    uint64_t uiScanned = 0;
    uint32_t uiStart = 0;
    for (;;) {
        while (!walk.vuiStarts.empty()) {
            const uint32_t uiNode = walk.vuiStarts.back();
            if (FreeBalance(uiNode, shape) > 0) CoverFrom(uiNode, walk, shape, uiSet);
            else walk.vuiStarts.pop_back();
        }
        if (!NextFreeWindow(uiCursor, uiScanned, uiStart)) break;
        if (EdgeOpen(uiStart)) {
            CoverFrom(uiStart >> 2, walk, shape, uiSet);
        }
    }
}

// ------------------------------------------------------- trail tuning
//
// A trail of n windows gives n / (L_s - L_c + 1) strands; the rest of it
// is lost. Two trails that pass through the same node may swap their
// tails there, which keeps every window and changes their lengths: when
// one of the two comes out a whole number of strands long, the other holds
// both rests (less a strand when they add up to one). The tuning takes
// trails with a rest one after the other, looks along each for a node that
// another trail with a rest passes through at a place where a swap makes
// one of them whole, and swaps; the longer of the two carries the rests on
// and is looked along next. Only trails that find no partner keep a rest.
//
// The walked trails stay where they are in the letter buffer; a tuned
// trail is a list of pieces of them, and each walked trail keeps its
// pieces in order, so that a node found on it can be placed on the tuned
// trail that holds it now.

// Windows of a trail looked along for one partner, at most.
static const uint64_t uiTuneScan = uint64_t(1) << 16;

// Walked trails up to this length have all their places kept, longer ones
// a sample; a trail with a rest that finds no partner with a rest hands it
// to a longer one (of at least this length), which meets more places.
static const uint64_t uiTuneShort = uint64_t(1) << 12;

// Sweeps of the long trails over the rests left, and the long trails in a
// row that find nothing before a sweep ends.
static const uint32_t uiTuneRounds = 2;
static const uint32_t uiTuneIdle = 48;

// A node of a walked trail and where the trail passes it.
struct CoverPlace {
    uint32_t uiNode;  // the node
    uint32_t uiTrail; // walked trail
    uint32_t uiPos;   // windows of the trail before the node
};

// A piece of a walked trail within a tuned trail.
struct CoverPiece {
    uint32_t uiWalked; // the walked trail
    uint64_t uiFrom;   // its first window in the walked trail
    uint64_t uiLen;    // windows
    uint32_t uiTuned;  // the tuned trail that holds it
    uint64_t uiAt;     // its first window in the tuned trail
};

// The tuning's state: the pieces, per walked trail its pieces in walking
// order, per tuned trail its pieces in order and its length.
struct CoverTuning {
    std::vector<CoverPiece> vPieces;
    std::vector<std::vector<uint32_t>> vvuiOfWalked;
    std::vector<std::vector<uint32_t>> vvuiOfTuned;
    std::vector<uint64_t> vuiTunedLen;
    std::vector<CoverPlace> vPlaces; // the kept places, by bucket of nodes
    std::vector<uint32_t> vuiBucket; // per bucket of nodes its first place, and the end
    uint32_t uiBucketShift;          // a bucket holds 2^uiBucketShift nodes
};

// The nodes whose places are kept: about one in 2^uiSampleShift, chosen by
// a hash so that every trail has them all along.
static bool PlaceKept(uint32_t uiNode, uint32_t uiSampleShift)
{
    return ((uiNode * 2654435761u) >> 8 & ((uint32_t(1) << uiSampleShift) - 1)) == 0;
}

static uint32_t NextNode(uint32_t uiNode, uint8_t uiLetter, const TrailShape& shape)
{
    return ((uiNode << 2) | uiLetter) & shape.uiNodeMask;
}

// The node after uiPos windows of a walked trail.
static uint32_t NodeOfWalked(const CoverTrail& trail, uint64_t uiPos, const std::vector<uint8_t>& vuiBuf,
                             const TrailShape& shape)
{
    uint32_t uiNode = trail.uiFirst;
    const uint64_t uiNodeLen = shape.uiFirstShift / 2;
    for (uint64_t p = uiPos > uiNodeLen ? uiPos - uiNodeLen : 0; p < uiPos; ++p)
        uiNode = NextNode(uiNode, vuiBuf[trail.vStretch[0].uiBegin + p], shape);
    return uiNode;
}

// Calls fnPlace(node, trail, window) for every kept place of the walked
// trails, trail by trail, in walking order.
template <typename Fn>
static void ForEachPlace(const std::vector<CoverTrail>& vWalked, const std::vector<uint8_t>& vuiBuf,
                         const TrailShape& shape, uint32_t uiSampleShift, Fn fnPlace)
{
    for (uint32_t t = 0; t < vWalked.size(); ++t) {
        const CoverTrail& trail = vWalked[t];
        uint32_t uiNode = trail.uiFirst;
        for (uint64_t p = 0;; ++p) {
            if (trail.uiLen <= uiTuneShort || PlaceKept(uiNode, uiSampleShift)) fnPlace(uiNode, t, uint32_t(p));
            if (p == trail.uiLen) break;
            uiNode = NextNode(uiNode, vuiBuf[trail.vStretch[0].uiBegin + p], shape);
        }
    }
}

// The kept places of all walked trails, grouped by bucket of nodes (node
// >> uiBucketShift) with vuiBucket[k] the first place of bucket k.
static void PlacesOf(const std::vector<CoverTrail>& vWalked, const std::vector<uint8_t>& vuiBuf,
                     const TrailShape& shape, uint32_t uiSampleShift, CoverTuning& tune)
{
    const uint32_t uiShift = tune.uiBucketShift;
    std::vector<uint32_t>& vuiBucket = tune.vuiBucket;
    vuiBucket.assign(size_t((uint64_t(shape.uiNodeMask) >> uiShift) + 2), 0);
    ForEachPlace(vWalked, vuiBuf, shape, uiSampleShift,
                 [&](uint32_t uiNode, uint32_t, uint32_t) { ++vuiBucket[(uiNode >> uiShift) + 1]; });
    for (size_t k = 1; k < vuiBucket.size(); ++k) vuiBucket[k] += vuiBucket[k - 1];
    tune.vPlaces.resize(vuiBucket.back());
    std::vector<uint32_t> vuiNext(vuiBucket.begin(), vuiBucket.end() - 1);
    ForEachPlace(vWalked, vuiBuf, shape, uiSampleShift, [&](uint32_t uiNode, uint32_t t, uint32_t p) {
        tune.vPlaces[vuiNext[uiNode >> uiShift]++] = {uiNode, t, p};
    });
}

// The piece of walked trail uiWalked that holds its window uiPos (its
// last piece for the trail's end).
static uint32_t PieceOfWalked(const CoverTuning& tune, uint32_t uiWalked, uint64_t uiPos)
{
    const std::vector<uint32_t>& vuiOf = tune.vvuiOfWalked[uiWalked];
    auto it = std::upper_bound(vuiOf.begin(), vuiOf.end(), uiPos,
                               [&](uint64_t p, uint32_t k) { return p < tune.vPieces[k].uiFrom; });
    return *(it - 1);
}

// The index in its tuned trail's list of the piece that holds window uiAt
// of tuned trail uiTuned (the last piece for the trail's end).
static size_t PieceIndexOfTuned(const CoverTuning& tune, uint32_t uiTuned, uint64_t uiAt)
{
    const std::vector<uint32_t>& vuiOf = tune.vvuiOfTuned[uiTuned];
    auto it = std::upper_bound(vuiOf.begin(), vuiOf.end(), uiAt,
                               [&](uint64_t p, uint32_t k) { return p < tune.vPieces[k].uiAt; });
    return size_t(it - vuiOf.begin()) - 1;
}

// Cuts the tuned trail's piece at window uiAt in two, unless uiAt begins
// a piece or ends the trail; returns the index of the first piece from
// uiAt on (the list's size at the end).
static size_t CutTuned(CoverTuning& tune, uint32_t uiTuned, uint64_t uiAt)
{
    if (uiAt == tune.vuiTunedLen[uiTuned]) return tune.vvuiOfTuned[uiTuned].size();
    const size_t i = PieceIndexOfTuned(tune, uiTuned, uiAt);
    const uint32_t k = tune.vvuiOfTuned[uiTuned][i];
    const CoverPiece piece = tune.vPieces[k];
    if (piece.uiAt == uiAt) return i;
    const uint64_t uiCut = uiAt - piece.uiAt;
    const uint32_t uiNew = uint32_t(tune.vPieces.size());
    tune.vPieces[k].uiLen = uiCut;
    tune.vPieces.push_back({piece.uiWalked, piece.uiFrom + uiCut, piece.uiLen - uiCut, uiTuned, uiAt});
    std::vector<uint32_t>& vuiOfWalked = tune.vvuiOfWalked[piece.uiWalked];
    vuiOfWalked.insert(std::find(vuiOfWalked.begin(), vuiOfWalked.end(), k) + 1, uiNew);
    std::vector<uint32_t>& vuiOfTuned = tune.vvuiOfTuned[uiTuned];
    vuiOfTuned.insert(vuiOfTuned.begin() + long(i) + 1, uiNew);
    return i + 1;
}

// Swaps the tails of tuned trails a and b, from window uiA of a and
// window uiB of b on (both at the same node).
static void SwapTails(CoverTuning& tune, uint32_t a, uint64_t uiA, uint32_t b, uint64_t uiB)
{
    const size_t iA = CutTuned(tune, a, uiA);
    const size_t iB = CutTuned(tune, b, uiB);
    std::vector<uint32_t>& vuiA = tune.vvuiOfTuned[a];
    std::vector<uint32_t>& vuiB = tune.vvuiOfTuned[b];
    std::vector<uint32_t> vuiTailA(vuiA.begin() + long(iA), vuiA.end());
    std::vector<uint32_t> vuiTailB(vuiB.begin() + long(iB), vuiB.end());
    vuiA.resize(iA);
    vuiB.resize(iB);
    for (const uint32_t k : vuiTailB) {
        tune.vPieces[k].uiTuned = a;
        tune.vPieces[k].uiAt = tune.vPieces[k].uiAt - uiB + uiA;
        vuiA.push_back(k);
    }
    for (const uint32_t k : vuiTailA) {
        tune.vPieces[k].uiTuned = b;
        tune.vPieces[k].uiAt = tune.vPieces[k].uiAt - uiA + uiB;
        vuiB.push_back(k);
    }
    const uint64_t uiLenA = tune.vuiTunedLen[a], uiLenB = tune.vuiTunedLen[b];
    tune.vuiTunedLen[a] = uiA + (uiLenB - uiB);
    tune.vuiTunedLen[b] = uiB + (uiLenA - uiA);
}

// A partner found for a tuned trail: the other trail and the windows of
// both where they swap.
struct CoverSwap {
    bool bFound;
    uint64_t uiAt;    // window of the trail looked along
    uint32_t uiOther; // the partner
    uint64_t uiOtherAt;
};

// Judges partner b at its window j for trail a at its window q: a swap
// with a partner with a rest is taken at once when it makes one of the
// two whole; for a short a, a whole partner may take the rest into a part
// of at least uiTuneShort windows (kept in fallback).
static bool JudgePartner(const CoverTuning& tune, uint32_t a, uint64_t q, uint32_t b, uint64_t j, uint64_t L,
                         CoverSwap& fallback)
{
    if (b == a) return false;
    const uint64_t uiLenA = tune.vuiTunedLen[a], uiLenB = tune.vuiTunedLen[b];
    const bool bHeadWhole = (q + uiLenB - j) % L == 0, bTailWhole = (j + uiLenA - q) % L == 0;
    if (uiLenB % L != 0) return bHeadWhole || bTailWhole;
    if (fallback.bFound || uiLenA >= uiTuneShort) return false;
    if ((bHeadWhole && j + uiLenA - q >= uiTuneShort) || (bTailWhole && q + uiLenB - j >= uiTuneShort))
        fallback = {true, q, b, j};
    return false;
}

// Looks along tuned trail a, from a drawn piece on and for at most
// uiTuneScan windows, for a place that another trail with a rest passes
// at a window where a swap makes one of the two whole; with pvuiRests
// only at the nodes that bitmap holds.
static CoverSwap FindPartner(const CoverTuning& tune, uint32_t a, const std::vector<CoverTrail>& vWalked,
                             const std::vector<uint8_t>& vuiBuf, const TrailShape& shape,
                             const std::vector<uint64_t>* pvuiRests)
{
    const uint64_t L = shape.uiPieceLen;
    const std::vector<uint32_t>& vuiOf = tune.vvuiOfTuned[a];
    const size_t uiFirst = vuiOf.empty() ? 0 : WalkDraw() % vuiOf.size();
    uint64_t uiScanned = 0;
    CoverSwap fallback{};
    for (size_t n = 0; n < vuiOf.size() && uiScanned < uiTuneScan; ++n) {
        const CoverPiece& piece = tune.vPieces[vuiOf[(uiFirst + n) % vuiOf.size()]];
        const CoverTrail& walked = vWalked[piece.uiWalked];
        const uint8_t* puiLetters = vuiBuf.data() + walked.vStretch[0].uiBegin + piece.uiFrom;
        uint32_t uiNode = NodeOfWalked(walked, piece.uiFrom, vuiBuf, shape);
        for (uint64_t k = 0;; ++k) {
            const uint64_t q = piece.uiAt + k;
            if (!pvuiRests || ((*pvuiRests)[uiNode >> 6] >> (uiNode & 63)) & 1) {
                const uint32_t uiBucket = uiNode >> tune.uiBucketShift;
                const CoverPlace* pEnd = tune.vPlaces.data() + tune.vuiBucket[uiBucket + 1];
                for (const CoverPlace* it = tune.vPlaces.data() + tune.vuiBucket[uiBucket]; it != pEnd; ++it) {
                    if (it->uiNode != uiNode) continue;
                    const CoverPiece& other = tune.vPieces[PieceOfWalked(tune, it->uiTrail, it->uiPos)];
                    const uint64_t j = other.uiAt + (it->uiPos - other.uiFrom);
                    if (JudgePartner(tune, a, q, other.uiTuned, j, L, fallback)) return {true, q, other.uiTuned, j};
                }
            }
            if (k == piece.uiLen) break;
            uiNode = NextNode(uiNode, puiLetters[k], shape);
        }
        uiScanned += piece.uiLen + 1;
    }
    return fallback;
}

// A bitmap of the nodes of the trails with a rest up to uiTuneScan
// windows long; false when no trail has a rest.
static bool RestsOf(const CoverTuning& tune, const std::vector<CoverTrail>& vWalked, const std::vector<uint8_t>& vuiBuf,
                    const TrailShape& shape, std::vector<uint64_t>& vuiRests)
{
    const uint64_t L = shape.uiPieceLen;
    vuiRests.assign(size_t((uint64_t(shape.uiNodeMask) + 64) / 64), 0);
    bool bRest = false;
    for (uint32_t t = 0; t < tune.vuiTunedLen.size(); ++t) {
        if (tune.vuiTunedLen[t] % L == 0) continue;
        bRest = true;
        if (tune.vuiTunedLen[t] > uiTuneScan) continue;
        for (const uint32_t k : tune.vvuiOfTuned[t]) {
            const CoverPiece& piece = tune.vPieces[k];
            const CoverTrail& walked = vWalked[piece.uiWalked];
            uint32_t uiNode = NodeOfWalked(walked, piece.uiFrom, vuiBuf, shape);
            for (uint64_t j = 0;; ++j) {
                vuiRests[uiNode >> 6] |= uint64_t(1) << (uiNode & 63);
                if (j == piece.uiLen) break;
                uiNode = NextNode(uiNode, vuiBuf[walked.vStretch[0].uiBegin + piece.uiFrom + j], shape);
            }
        }
    }
    return bRest;
}

// Takes the trails of the queue one by one, last first: a trail with a
// rest looks for a partner, swaps, and the one with the rest is looked
// along next; returns the swaps made. With a filter (the nodes of the trails with a rest) whole
// trails look too, and only at the nodes it holds.
static uint32_t DrainQueue(CoverTuning& tune, std::vector<uint32_t>& vuiQueue, const std::vector<CoverTrail>& vWalked,
                           const std::vector<uint8_t>& vuiBuf, const TrailShape& shape,
                           const std::vector<uint64_t>* pvuiRests = nullptr)
{
    const uint64_t L = shape.uiPieceLen;
    uint32_t uiSwaps = 0;
    while (!vuiQueue.empty()) {
        CheckInterrupt();
        const uint32_t a = vuiQueue.back();
        vuiQueue.pop_back();
        if (!pvuiRests && tune.vuiTunedLen[a] % L == 0) continue;
        const CoverSwap swap = FindPartner(tune, a, vWalked, vuiBuf, shape, pvuiRests);
        if (!swap.bFound) continue;
        const uint32_t b = swap.uiOther;
        SwapTails(tune, a, swap.uiAt, b, swap.uiOtherAt);
        ++uiSwaps;
        if (tune.vuiTunedLen[a] % L != 0) vuiQueue.push_back(a);
        if (tune.vuiTunedLen[b] % L != 0) vuiQueue.push_back(b);
    }
    return uiSwaps;
}

// Tunes the walked trails into trails that are, all but a few, a whole
// number of strands long; the tuned trails as lists of stretches.
static std::vector<CoverTrail> TuneCover(const std::vector<CoverTrail>& vWalked, const std::vector<uint8_t>& vuiBuf,
                                         const TrailShape& shape)
{
    const uint64_t L = shape.uiPieceLen;
    const uint32_t uiTrails = uint32_t(vWalked.size());
    uint64_t uiWindows = 0;
    for (const CoverTrail& trail : vWalked) uiWindows += trail.uiLen;
    // About four million places at most: 48 MiB.
    uint32_t uiSampleShift = 0;
    while ((uiWindows >> uiSampleShift) > (uint64_t(1) << 20)) ++uiSampleShift;
    CoverTuning tune;
    // A quarter of a million buckets, 1 MiB, which the caches hold.
    tune.uiBucketShift = shape.uiFirstShift > 18 ? shape.uiFirstShift - 18 : 0;
    PlacesOf(vWalked, vuiBuf, shape, uiSampleShift, tune);
    tune.vvuiOfWalked.resize(uiTrails);
    tune.vvuiOfTuned.resize(uiTrails);
    for (uint32_t t = 0; t < uiTrails; ++t) {
        tune.vPieces.push_back({t, 0, vWalked[t].uiLen, t, 0});
        tune.vvuiOfWalked[t].push_back(t);
        tune.vvuiOfTuned[t].push_back(t);
        tune.vuiTunedLen.push_back(vWalked[t].uiLen);
    }
    std::vector<uint32_t> vuiQueue;
    for (uint32_t t = uiTrails; t-- > 0;)
        if (vWalked[t].uiLen % L != 0) vuiQueue.push_back(t);
    DrainQueue(tune, vuiQueue, vWalked, vuiBuf, shape);
    // The rests left are mostly on short trails, whose nodes meet few
    // kept places of the long ones; long whole trails meet all of theirs,
    // so they look for them, and the one that takes a rest carries it on.
    std::vector<uint64_t> vuiRests;
    // A sweep ends after uiTuneIdle long trails in a row found nothing.
    for (uint32_t uiRound = 0; uiRound < uiTuneRounds && RestsOf(tune, vWalked, vuiBuf, shape, vuiRests); ++uiRound) {
        uint32_t uiIdle = 0;
        for (uint32_t t = 0; t < uiTrails && uiIdle < uiTuneIdle; ++t) {
            if (tune.vuiTunedLen[t] < uiTuneShort) continue;
            vuiQueue.push_back(t);
            uiIdle = DrainQueue(tune, vuiQueue, vWalked, vuiBuf, shape, &vuiRests) > 0 ? 0 : uiIdle + 1;
        }
    }
    std::vector<CoverTrail> vTuned;
    for (uint32_t t = 0; t < uiTrails; ++t) {
        if (tune.vvuiOfTuned[t].empty() || tune.vuiTunedLen[t] == 0) continue;
        CoverTrail trail{0, tune.vuiTunedLen[t], {}};
        for (const uint32_t k : tune.vvuiOfTuned[t]) {
            const CoverPiece& piece = tune.vPieces[k];
            const CoverTrail& walked = vWalked[piece.uiWalked];
            const uint32_t uiNode = NodeOfWalked(walked, piece.uiFrom, vuiBuf, shape);
            if (trail.vStretch.empty()) trail.uiFirst = uiNode;
            if (piece.uiLen > 0)
                trail.vStretch.push_back({walked.vStretch[0].uiBegin + piece.uiFrom, piece.uiLen, uiNode});
        }
        vTuned.push_back(std::move(trail));
    }
    return vTuned;
}

// Cuts a trail into strands, every L_s - L_c + 1 windows one; the rest
// is counted as walked into no strand. False once SeqMax strands are made.
static bool EmitTrail(const CoverTrail& trail, const std::vector<uint8_t>& vuiBuf, uint32_t uiSet)
{
    const size_t uiPieceLen = size_t(uiLength) - uiCriton + 1;
    std::string sStrand = WindowTextOf(trail.uiFirst, uiCriton - 1);
    for (const CoverStretch& stretch : trail.vStretch)
        for (uint64_t k = 0; k < stretch.uiLen; ++k) {
            sStrand += acWindowLetter[vuiBuf[stretch.uiBegin + k]];
            if (sStrand.size() < uiLength) continue;
            AcceptWalkStrand(sStrand, std::string(), uiSet);
            if (uiWalkSeqCount >= uiSeqMax) return false;
            sStrand.erase(0, uiPieceLen);
        }
    uiWalkWasted += sStrand.size() - (uiCriton - 1);
    return true;
}

// Walks the cover, tunes its trails and cuts them into strands.
static void TrailCover(uint32_t uiSet)
{
    const TrailShape shape = ShapeOfTrails();
    CoverWalk walk;
    WalkCover(walk, shape, uiSet);
    ProgressWalk(uiSet, "trail tuning", uiWalkSeqCount, uiWalkInUse, shape.uiWindows, walk.uiTraced, walk.uiWalked);
    const std::vector<CoverTrail> vTrails = TuneCover(walk.vTrails, walk.vuiBuf, shape);
    std::vector<CoverTrail>().swap(walk.vTrails);
    for (const CoverTrail& trail : vTrails) {
        CheckInterrupt();
        if (!EmitTrail(trail, walk.vuiBuf, uiSet)) return;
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

// How near the GC window's middle the G/C share of a window lies: L_c for
// a window of the middle's share, down to 0 for one all G/C or all A/T
// when the middle is half. The lower comes first.
static uint32_t GCNearness(uint32_t uiWindow)
{
    const uint32_t Lc = uiCriton;
    int64_t iGC = 0;
    for (uint32_t k = 0; k < Lc; ++k) iGC += IsGCDigit((uiWindow >> (2 * k)) & 3) ? 1 : 0;
    const int64_t iOff = 2 * iGC * int64_t(uiLength) - int64_t(uiGCmin + uiGCmax) * int64_t(Lc);
    return Lc - uint32_t(std::min<int64_t>(Lc, (iOff < 0 ? -iOff : iOff) / int64_t(uiLength)));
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

// Strand after strand: first from the end of the previous strand (its last
// L_c - 1 letters), so that consecutive strands follow one trail through
// the free windows; else, as the trail cover jumps, from a node with more
// free windows out than in, where a trail has to begin (a strand leaves
// such a node at the reverse complement of its first node); else from the
// next free window after a drawn cursor. Starting where no free window
// leads in leaves no stranded piece before the strand. The set ends at
// SeqMax, when a whole round of the cursor since the last strand found no
// start, or at the patience bound.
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
    std::vector<uint32_t> vuiSurplus;
    if (Lc >= 2 && uiWalkInUse > 0 && !TrailStreams()) SurplusNodes(vuiSurplus);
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
        if (!bMade) bMade = GrowFromSurplus(vuiSurplus, sStrand, uiBudget, uiTests);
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
        if (Lc >= 2 && vuiSurplus.size() < uiSurplusRoom)
            vuiSurplus.push_back(WindowRevComp(WindowCodeOf(std::string_view(sStrand).substr(0, Lc - 1)), Lc - 1));
        if (bNeighboringsequences) {
            ++uiStartsequences;
            if (uiStartsequences == vsStartsequences.size()) uiStartsequences = 0;
        }
        sPrevious = sStrand;
        uiScanned = 0;
        uiTests = 0;
    }
}

// -------------------------------------------------------------- repair
//
// The strand walk grows strands forwards only, each from the end of the
// one before or from a start, and where it gets stuck the free windows
// are pieces of free paths mostly shorter than a strand, between the
// windows of strands already made. The repair works on those pieces once
// the walk is stuck: for each free window (those of extreme G/C share
// first, which few strands can hold) it looks for a strand through it made
// of free windows only, at any place in the strand; where there is none,
// it takes out a strand that holds a window next to it, and keeps the
// change only when two strands fit into the free windows and those of the
// strand taken out. Each strand found passes every strand test, as the
// walk's do. The set file is then replaced by the repaired set.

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

// Windows of a strand.
static uint32_t StrandWindows()
{
    return uiLength - uiCriton + 1;
}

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
    return ProbePasses(sStrand, 0) && WindowsStrandPasses(sStrand);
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
        Take(uiCode);
        Take(uiRev);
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

// True when the settings let the strand walk's set be repaired once the
// walk is stuck: a whole library without neighbours, with windows of at
// most uiRepairMostCriton letters (the set also needs few windows failing
// the strand tests on their own, which StartWalkSet samples).
static bool RepairApplies()
{
    return !WalkTrailCoverApplies() && !bNeighboringsequences && uiCriton >= 2 && uiCriton <= uiRepairMostCriton &&
           !TrailStreams();
}

// Repairs the set the strand walk made (its strands in sLetters) and, when
// it grew, replaces the set file's strands with the repaired set.
static void RepairWalk(uint32_t uiSet, std::string& sLetters)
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
    if (WalkTrailCoverApplies() && !TrailStreams()) uiNeed += ClassCount() + 64 + uiTuneRoom;
    else uiNeed += uiSurplusRoom * sizeof(uint32_t);
    if (RepairApplies()) {
        // The index from window to strand, the barred windows, and the
        // set's letters twice (in one string and as the replaced set).
        const uint64_t uiStrands = std::min<uint64_t>(uiSeqMax, ClassCount() / StrandWindows() + 1);
        uiNeed += uiWindows * sizeof(uint32_t) + uiWindows / 8 + uiStrands * (2 * uint64_t(uiLength) + 64);
    }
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

// Bars every window that holds a forbidden entry shorter than L_c, so
// that the strand walk's counts of free windows (its choice of letters and
// of starts) count only windows a strand may hold; every probe is still
// tested against the whole list. The windows are spelt out around each
// entry at each place, which costs far less than testing every window
// for the usual entries of a few letters.
static void BarWindowsWithShortEntries()
{
    const uint32_t Lc = uiCriton;
    for (const std::string& sEntry : vsForb0) {
        const uint32_t k = uint32_t(sEntry.size());
        if (k >= Lc || sEntry.find_first_not_of("ACGT") != std::string::npos) continue;
        const uint64_t uiEntry = WindowCodeOf(sEntry);
        const uint64_t uiFills = uint64_t(1) << (2 * (Lc - k));
        for (uint32_t o = 0; o + k <= Lc; ++o) {
            const uint32_t uiLow = 2 * (Lc - o - k);
            const uint64_t uiLowMask = (uint64_t(1) << uiLow) - 1;
            for (uint64_t f = 0; f < uiFills; ++f)
                Take(uint32_t(((f >> uiLow) << (uiLow + 2 * k)) | (uiEntry << uiLow) | (f & uiLowMask)));
        }
    }
}

// True when a window fails the strand tests on its own, as a partial
// strand: GC window, sliding, self-complementarity, hairpin.
static bool FailsAlone(uint32_t uiWindow, std::string& sWindow)
{
    sWindow = WindowTextOf(uiWindow, uiCriton);
    return !InSeqTestFrom(std::string_view(sWindow), 0);
}

// Windows tried to tell how many fail the strand tests on their own.
static const uint32_t uiFailSample = 1u << 16;

// Windows of uiFailSample, spread by a multiplicative hash, that fail the
// strand tests on their own.
static uint32_t SampledFailuresAlone()
{
    if (!bGCCount && !bSelfCompl && !bHairpin && !bSliding) return 0;
    const uint64_t uiWindows = WindowCount();
    std::string sWindow;
    uint32_t uiFail = 0;
    for (uint32_t k = 0; k < uiFailSample; ++k)
        if (FailsAlone(uint32_t((uint64_t(k) * 2654435761u) & (uiWindows - 1)), sWindow)) ++uiFail;
    return uiFail;
}

// Bars every window that fails the strand tests on its own.
static void BarWindowsFailingAlone()
{
    const uint64_t uiWindows = WindowCount();
    std::string sWindow;
    for (uint64_t w = 0; w < uiWindows; ++w)
        if (!IsUsed(uint32_t(w)) && FailsAlone(uint32_t(w), sWindow)) Take(uint32_t(w));
}

// Clears the bitmap and bars the windows of vsForb0 that are L_c long
// (for the strand walk of a whole library also those that hold a shorter
// entry, and those that fail the strand tests on their own when few do).
static void StartWalkSet()
{
    vuiWalkUsed.assign(size_t((WindowCount() + 63) / 64), 0);
    uiWalkInUse = 0;
    uiWalkWasted = 0;
    uiWalkSeqCount = 0;
    vsWalkKept.clear();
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
    bWalkGCFirst = false;
    bWalkRepair = false;
    sWalkLetters.clear();
    if (!bWalkTrailCover) {
        // Where at most one window in 16 fails the strand tests on its own
        // (hairpins of 5 over windows of 14 bar 1.3 %), barring them makes
        // the counts of free windows exact, and the G/C share tells the
        // hard windows. Where the tests bar many (hairpins of 4, L_sc 4 and
        // sliding 6 over windows of 8 bar 28 %), hairpins and repeats
        // rather than the G/C share make windows hard, and the walk made
        // fewer strands with them barred (824 against 863 at L_s 30) and
        // with extreme G/C first (862 against 867, median of five seeds);
        // those windows stay free and fail as probes.
        const uint32_t uiFail = SampledFailuresAlone();
        const bool bFewFail = uiFail <= uiFailSample / 16;
        bWalkGCFirst = bGCCount && bFewFail;
        // The repair searches free windows only, which are those a strand
        // may hold where few fail on their own; where many fail (28 % at
        // L_s 30, L_c 8 above) its searches end in failed probes, and it
        // made no strand more there in sixteen times the walk's time.
        bWalkRepair = RepairApplies() && bFewFail;
        // Where the set is to take the whole library, the strand walk
        // counts only windows a strand may hold.
        if (!TrailStreams()) {
            if (bShortEntries) BarWindowsWithShortEntries();
            if (uiFail > 0 && bFewFail) BarWindowsFailingAlone();
        }
    }
    if (bWalkRepair) vuiWalkBarred = vuiWalkUsed;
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
    if (bWalkRepair) {
        RepairWalk(uiSet, sWalkLetters);
        std::string().swap(sWalkLetters);
        std::vector<uint64_t>().swap(vuiWalkBarred);
        ProgressQuiet();
    }
    if (bWalkGaveUp) {
        std::cout << "Walk stopped: " << uiWalkPatience << " candidate tests without a strand" << std::endl;
        RecordNoGuarantee(uiSet);
    }
    if (!bOptImprove) WalkSummarise(uiSet, uiWalkSeqCount);
}

uint32_t WalkSetCount()
{
    return uiWalkSeqCount;
}

const std::vector<std::string>& WalkKeptStrands()
{
    return vsWalkKept;
}

void WalkSummarise(uint32_t uiSet, uint32_t uiStrands)
{
    std::cout << uiStrands << " sequences generated. Maximum numbers of sequences was set to " << uiSeqMax << "."
              << std::endl;
    std::cout << "Windows in use: " << uiWalkInUse << " of " << WindowCount();
    // Where the trail got stuck or broke, the windows of the piece begun
    // stay taken but reach no strand.
    if (bWalkTrailCover) std::cout << "; window classes walked into no strand: " << uiWalkWasted;
    std::cout << std::endl;
    RecordSetCount(uiSet, uiStrands);
}
