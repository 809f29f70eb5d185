#include "modWalkCover.h"

#include <algorithm>
#include <string>
#include <vector>

#include "modChecks.h"
#include "modProgress.h"
#include "modSeqFiles.h"
#include "modShared.h"
#include "modWalkShared.h"

// A window the trail cover may take: free, and holding no forbidden entry
// shorter than L_c (entries of L_c letters are barred in the bitmap).
static bool EdgeOpen(uint32_t uiEdge)
{
    if (IsUsed(uiEdge)) return false;
    if (!bShortEntries) return true;
    if (!IndexFindIn(idxForb0, WindowTextOf(uiEdge, uiCriton), 0, uiCriton)) return true;
    TakeWindow(uiEdge);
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
        TakeWindow(uiEdge);
        TakeWindow(((3 - y) << shape.uiFirstShift) | uiRevNode);
        uiNode = uiEdge & shape.uiNodeMask;
        uiRevNode = uiCriton >= 2 ? ((3 - y) << shape.uiNodeShift) | (uiRevNode >> 2) : 0;
        return y;
    }
    return 4;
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
    bool bStopped;                   // a signal came: the walks ended where they were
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
            // A signal ends the walk here: the steps on the stack and the
            // trail being traced are kept, for the strands a stop writes.
            if (iInterruptSignal != 0) {
                walk.bStopped = true;
                break;
            }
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
    walk.bStopped = false;
    walk.vuiStarts.clear();
    // Barred windows unbalance their nodes from the start.
    if (uiWalkInUse > 0 || bShortEntries)
        for (uint32_t uiNode = 0; uiNode <= shape.uiNodeMask; ++uiNode)
            if (FreeBalance(uiNode, shape) > 0) walk.vuiStarts.push_back(uiNode);
    uint64_t uiCursor = ((uint64_t(WalkDraw()) << 31) ^ WalkDraw()) % shape.uiWindows;
    uint64_t uiScanned = 0;
    uint32_t uiStart = 0;
    while (!walk.bStopped) {
        while (!walk.vuiStarts.empty() && !walk.bStopped) {
            const uint32_t uiNode = walk.vuiStarts.back();
            if (FreeBalance(uiNode, shape) > 0) CoverFrom(uiNode, walk, shape, uiSet);
            else walk.vuiStarts.pop_back();
        }
        if (walk.bStopped || !NextFreeWindow(uiCursor, uiScanned, uiStart)) break;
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
    // A signal ends the tuning between two swaps, where every trail is whole.
    while (!vuiQueue.empty() && iInterruptSignal == 0) {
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

// The tuning's start: the kept places of the walked trails, and each
// walked trail a tuned trail of one piece.
static void StartTuning(const std::vector<CoverTrail>& vWalked, const std::vector<uint8_t>& vuiBuf,
                        const TrailShape& shape, CoverTuning& tune)
{
    const uint32_t uiTrails = uint32_t(vWalked.size());
    uint64_t uiWindows = 0;
    for (const CoverTrail& trail : vWalked) uiWindows += trail.uiLen;
    // About four million places at most: 48 MiB.
    uint32_t uiSampleShift = 0;
    while ((uiWindows >> uiSampleShift) > (uint64_t(1) << 20)) ++uiSampleShift;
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
}

// The rests left are mostly on short trails, whose nodes meet few kept
// places of the long ones; long whole trails meet all of theirs, so they
// look for them, and the one that takes a rest carries it on. A sweep ends
// after uiTuneIdle long trails in a row found nothing.
static void SweepRests(CoverTuning& tune, const std::vector<CoverTrail>& vWalked, const std::vector<uint8_t>& vuiBuf,
                       const TrailShape& shape)
{
    const uint32_t uiTrails = uint32_t(vWalked.size());
    std::vector<uint32_t> vuiQueue;
    std::vector<uint64_t> vuiRests;
    for (uint32_t uiRound = 0; uiRound < uiTuneRounds && RestsOf(tune, vWalked, vuiBuf, shape, vuiRests); ++uiRound) {
        uint32_t uiIdle = 0;
        for (uint32_t t = 0; t < uiTrails && uiIdle < uiTuneIdle && iInterruptSignal == 0; ++t) {
            if (tune.vuiTunedLen[t] < uiTuneShort) continue;
            vuiQueue.push_back(t);
            uiIdle = DrainQueue(tune, vuiQueue, vWalked, vuiBuf, shape, &vuiRests) > 0 ? 0 : uiIdle + 1;
        }
    }
}

// The tuned trails of the tuning, each as its list of stretches; empty
// ones are left out.
static std::vector<CoverTrail> TunedTrails(const CoverTuning& tune, const std::vector<CoverTrail>& vWalked,
                                           const std::vector<uint8_t>& vuiBuf, const TrailShape& shape)
{
    std::vector<CoverTrail> vTuned;
    for (uint32_t t = 0; t < vWalked.size(); ++t) {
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

// Tunes the walked trails into trails that are, all but a few, a whole
// number of strands long; the tuned trails as lists of stretches.
static std::vector<CoverTrail> TuneCover(const std::vector<CoverTrail>& vWalked, const std::vector<uint8_t>& vuiBuf,
                                         const TrailShape& shape)
{
    const uint64_t L = shape.uiPieceLen;
    CoverTuning tune;
    StartTuning(vWalked, vuiBuf, shape, tune);
    // First each trail with a rest, last first, looks for a partner.
    std::vector<uint32_t> vuiQueue;
    for (uint32_t t = uint32_t(vWalked.size()); t-- > 0;)
        if (vWalked[t].uiLen % L != 0) vuiQueue.push_back(t);
    DrainQueue(tune, vuiQueue, vWalked, vuiBuf, shape);
    SweepRests(tune, vWalked, vuiBuf, shape);
    return TunedTrails(tune, vWalked, vuiBuf, shape);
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

// Cuts the forward steps left on the walk's stack into strands, as a stop
// keeps them: the steps between two jumps spell a path, whose first node
// is spelt by the letters its first L_c - 1 steps dropped.
static void EmitStack(const CoverWalk& walk, uint32_t uiSet)
{
    const uint32_t Lc = uiCriton;
    const size_t uiPieceLen = size_t(uiLength) - Lc + 1;
    std::string sStrand;
    for (uint64_t uiBegin = 0; uiBegin < walk.uiTop;) {
        uint64_t uiEnd = uiBegin;
        while (uiEnd < walk.uiTop && walk.vuiBuf[uiEnd] != uiJumpStep) ++uiEnd;
        if (Lc >= 2 && uiEnd - uiBegin >= Lc - 1) {
            sStrand.clear();
            for (uint64_t k = uiBegin; k < uiBegin + Lc - 1; ++k) sStrand += acWindowLetter[walk.vuiBuf[k] >> 2];
            for (uint64_t k = uiBegin; k < uiEnd && uiWalkSeqCount < uiSeqMax; ++k) {
                sStrand += acWindowLetter[walk.vuiBuf[k] & 3];
                if (sStrand.size() < uiLength) continue;
                AcceptWalkStrand(sStrand, std::string(), uiSet);
                sStrand.erase(0, uiPieceLen);
            }
        }
        uiBegin = uiEnd + 1;
    }
}

// The strands a signal keeps: the trails walked and traced (tuned as far as
// the tuning came), then the steps still on the stack. The signal is held
// back while they are written and acted on by the caller's next check, so
// that it cuts the set after them.
static void EmitStopped(const std::vector<CoverTrail>& vTrails, const CoverWalk& walk, uint32_t uiSet)
{
    const int iSignal = iInterruptSignal;
    iInterruptSignal = 0;
    for (const CoverTrail& trail : vTrails)
        if (!EmitTrail(trail, walk.vuiBuf, uiSet)) break;
    if (uiWalkSeqCount < uiSeqMax) EmitStack(walk, uiSet);
    iInterruptSignal = iSignal;
}

void TrailStream(uint32_t uiSet)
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

void TrailCover(uint32_t uiSet)
{
    const TrailShape shape = ShapeOfTrails();
    CoverWalk walk;
    WalkCover(walk, shape, uiSet);
    if (walk.bStopped) {
        EmitStopped(walk.vTrails, walk, uiSet);
        return;
    }
    ProgressWalk(uiSet, "trail tuning", uiWalkSeqCount, uiWalkInUse, shape.uiWindows, walk.uiTraced, walk.uiWalked);
    const std::vector<CoverTrail> vTrails = TuneCover(walk.vTrails, walk.vuiBuf, shape);
    std::vector<CoverTrail>().swap(walk.vTrails);
    if (iInterruptSignal != 0) {
        EmitStopped(vTrails, walk, uiSet);
        return;
    }
    for (const CoverTrail& trail : vTrails) {
        CheckInterrupt();
        if (!EmitTrail(trail, walk.vuiBuf, uiSet)) return;
    }
}
