#include "modImproveMoves.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "modCoding.h"
#include "modConfig.h"
#include "modDistanceRules.h"
#include "modEnergyWindows.h"
#include "modImproveDeadlines.h"
#include "modImprovePacking.h"
#include "modImproveRules.h"
#include "modOptions.h"
#include "modProgress.h"
#include "modRandom.h"
#include "modShared.h"

// A move lists at most this many candidate strands, and gives up listing
// after this many extensions, so that one move stays within milliseconds
// even when the free windows admit millions of strands.
static const size_t uiMaxCandidates = 20000;
static const uint64_t uiMaxExtensions = 3000000;
// Window codes up to this length index a flat owner table (4^11 entries).
static const uint32_t uiFlatOwnerLength = 11;
// Up to this criton length a move first works out, for every (L_c - 1)-letter
// end, how many more letters can follow over free windows, and the listing
// starts from the first windows that can reach the full length and cuts off
// every branch that cannot.
static const uint32_t uiReachLength = 8;
// A listing cut short is made again with its quota shared out over the
// letters of this many first positions.
static const size_t uiSpreadDepth = 6;
// Moves each job makes per round when there are several.
static const uint32_t uiMovesPerThread = 8;
// A listing looks at the clock after this many extensions.
static const uint64_t uiPollExtensions = 4096;
// Every this many moves one takes out no strand: it lists the strands that
// fit into the free windows alone, which the other moves skip.
static const uint64_t uiFillEvery = 16;
// A move grows the strand that chooses what it takes out within this many
// extensions.
static const uint64_t uiMaxGuideExtensions = 20000;
// A move that keeps the set's size, of strands that hold each window class
// once (so their classes tell such moves apart no more), but lowers its free
// runs of this many windows (see FreeRunsChange) is applied in
// uiLoweringKeptPercent of 100 moves, drawn from its own stream; the others
// are dropped. So the free windows gather into runs from which more strands
// can be made, yet the search can still leave a plateau.
static const uint32_t uiFreeRunWindows = 4;
static const uint64_t uiLoweringKeptPercent = 2;

// Work lists of an update of a reach table.
struct ReachScratch {
    std::vector<uint32_t> vuiStamp; // per end: uiStamp when visited in the current row
    uint32_t uiStamp = 0;
    std::vector<uint32_t> vuiOwn;     // ends a changed window leaves from
    std::vector<uint32_t> vuiChanged; // ends changed in the row before
    std::vector<uint32_t> vuiNext;    // ends changed in this row
    std::vector<uint32_t> vuiKept;    // ends changed in the row asked for
};

// What a move works with; each thread has its own, used by one move after
// another, so that moves can run side by side over the same (unchanged) set.
struct MoveWork {
    std::vector<char> vbRemoved;        // per strand of the set: taken out by this move
    std::vector<int> viRemoved;         // their indices
    std::vector<std::string> vsRemoved; // and the strands themselves
    std::vector<std::string> vsCand;    // candidate strands listed
    std::vector<uint32_t> vuiDeadline;  // their deadlines
    std::string sBuf;                   // the strand being grown
    uint64_t uiExtensions = 0;
    uint64_t uiRng = 0;               // the move's own splitmix stream word
    uint32_t uiKept = 0;              // strands the move keeps: a new one must fit behind them
    std::vector<uint8_t> vuiReach;    // [d * 4^(L_c-1) + end]: bit 1, d more letters can follow that end;
                                      // bit 2, they can and one of their windows is a removed strand's
    std::vector<uint8_t> vuiAllowed;  // per window: 0 taken, 1 free, 2 removed (with the reach table)
    std::vector<uint32_t> vuiWindows; // the removed strands' windows and their reverse complements
    ReachScratch rs;                  // work lists of the reach table's update
    std::vector<uint32_t> vuiStarts;  // with the reach table: the first windows a listed strand may have
    bool bNeedFreed = false;          // list only strands that use a window of a removed strand
    std::vector<int> viChosen;        // candidates of the best packing
    uint32_t uiChosenClasses = 0;
    uint32_t uiRemovedClasses = 0;
    uint64_t uiPolls = 0; // extensions since the clock was last read
    bool bCut = false;    // the moves must stop: this move is cut short
};

// What a move found, kept until the round is applied: the strands it takes
// out and the strands it puts in, not its lists.
struct MoveResult {
    std::vector<int> viRemoved;         // indices of the strands taken out
    std::vector<std::string> vsRemoved; // and the strands themselves
    std::vector<std::string> vsChosen;  // the strands of the best packing, in its order
    uint32_t uiChosenClasses = 0;
    uint32_t uiRemovedClasses = 0;
    uint64_t uiKeepDraw = 0; // 0 to 99, drawn by the move: whether it is kept when it lowers the free runs
    bool bDone = false;      // evaluated to its end; a move cut short is not applied
};

// Per window code, for criton lengths the reach table serves: 1 when the
// window alone passes the strand tests that fit into it (so it may stand
// in a strand), else 0. Made before the moves, read by them.
static std::vector<uint8_t> vuiWindowUsable;

// The reach table of the set between moves (no window removed) and the
// marks it was made from: 1 for a free window that may stand in a strand,
// else 0. Made by RunMoves, kept in step by ApplyMove, read by the moves.
static std::vector<uint8_t> vuiBaseAllowed;
static std::vector<uint8_t> vuiBaseReach;
static ReachScratch rsBase;

// Who owns each window of the set under the moves: strand index, -1 free.
static std::vector<int32_t> viOwnerFlat;               // by window code, for short windows (else empty)
static std::unordered_map<uint32_t, int32_t> mapOwner; // the same for long windows

// The end of the time limit, and the flag that tells every thread to stop:
// set by the first thread that finds the time up or a signal caught.
static std::chrono::steady_clock::time_point tMovesEnd; // written between rounds, read by the threads
static std::atomic<bool> bMovesStop;                    // the moves must stop now

void ResetMoves()
{
    vuiWindowUsable.clear();
    vuiBaseAllowed.clear();
    vuiBaseReach.clear();
    rsBase = ReachScratch();
    viOwnerFlat.clear();
    mapOwner.clear();
    tMovesEnd = std::chrono::steady_clock::time_point::max();
    bMovesStop = false;
}

// True once the moves must stop: the time limit passed or a signal came.
// Read between moves and every uiPollExtensions extensions of a listing,
// so that a round of many moves stops within milliseconds of the limit.
static bool MovesMustStop()
{
    if (bMovesStop.load(std::memory_order_relaxed)) return true;
    if (ThreadPartsStop()) return true;
    if (iInterruptSignal == 0 && std::chrono::steady_clock::now() < tMovesEnd) return false;
    bMovesStop.store(true, std::memory_order_relaxed);
    return true;
}

// The threads the moves run on: one per job, but no more than the cores
// this process may run on, since more would share them and only add
// memory. The moves of a round and their order do not depend on it.
static uint32_t MoveThreads(uint32_t uiJobs)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    uint32_t uiCores = sched_getaffinity(0, sizeof set, &set) == 0 ? uint32_t(CPU_COUNT(&set)) : 0;
    if (uiCores == 0) uiCores = std::thread::hardware_concurrency();
    return std::max<uint32_t>(1, std::min(uiJobs, uiCores));
}

// ---- Owners of the windows ----

static int32_t OwnerOf(uint32_t uiCode)
{
    if (uiCriton <= uiFlatOwnerLength) return viOwnerFlat[uiCode];
    auto it = mapOwner.find(uiCode);
    return it == mapOwner.end() ? -1 : it->second;
}

static void SetOwner(uint32_t uiCode, int32_t iOwner)
{
    if (uiCriton <= uiFlatOwnerLength) viOwnerFlat[uiCode] = iOwner;
    else if (iOwner < 0) mapOwner.erase(uiCode);
    else mapOwner[uiCode] = iOwner;
}

// Marks (or clears, with -1) the windows of a strand and their complements.
static void MarkStrand(const std::string& sStrand, int32_t iOwner)
{
    for (size_t i = 0; i + uiCriton <= sStrand.size(); ++i) {
        const uint32_t uiCode = WindowCodeOf(std::string_view(sStrand).substr(i, uiCriton));
        SetOwner(uiCode, iOwner);
        SetOwner(WindowRevComp(uiCode, uiCriton), iOwner);
    }
}

// Makes the owner table that of vsSet alone.
static void MarkSet(const std::vector<std::string>& vsSet)
{
    mapOwner.clear();
    viOwnerFlat.clear();
    if (uiCriton <= uiFlatOwnerLength) viOwnerFlat.assign(size_t(1) << (2 * uiCriton), -1);
    for (size_t i = 0; i < vsSet.size(); ++i) MarkStrand(vsSet[i], int32_t(i));
}

// ---- Listing the strands that fit into the free windows ----

// The letter code tried at turn k (0 to 3) of a position, in the order
// drawn as uiOrder: every letter once.
static inline uint32_t LetterOfTurn(uint32_t uiOrder, uint32_t k)
{
    return ((uiOrder & 3) + ((k + (uiOrder >> 2)) & 3) * ((uiOrder >> 4 & 1) ? 3 : 1)) & 3;
}

// Whether a strand of uiLetters letters, uiGC of them G or C, can still end
// within the G/C bounds.
static inline bool GCStaysPossible(size_t uiLetters, uint32_t uiGC)
{
    return !bGCCount || (uiGC <= uiGCmax && uiLetters - uiGC <= size_t(uiLength - uiGCmin));
}

// Lists the strands that extend w.sBuf, at most uiQuota of them. With
// bSpread the quota is shared out among the letters of the first few
// positions, so that a listing cut short covers every region of the space
// rather than the first branch alone. bFreed: w.sBuf holds a window of a
// removed strand (with w.bNeedFreed, a strand must hold one).
static void Grow(MoveWork& w, uint32_t uiCode, uint32_t uiGC, size_t uiQuota, bool bSpread, bool bFreed)
{
    const size_t n = w.sBuf.size();
    const size_t uiStart = w.vsCand.size();
    if (n == uiLength) {
        if (w.bNeedFreed && !bFreed) return;
        const uint32_t uiDeadline = StrandDeadline(w.sBuf);
        if (uiDeadline == 0 || !WindowsStrandPasses(w.sBuf) || !DistanceStrandPasses(w.sBuf)) return;
        w.vsCand.push_back(w.sBuf);
        w.vuiDeadline.push_back(uiDeadline);
        return;
    }
    const uint32_t uiMask = uiCriton >= 16 ? 0xFFFFFFFFu : (uint32_t(1) << (2 * uiCriton)) - 1;
    // The letters in a random order, so that a listing cut short differs from move to move.
    const uint32_t uiOrder = uint32_t(SplitMixDraw(w.uiRng));
    for (uint32_t k = 0; k < 4; ++k) {
        const size_t uiLeft = uiQuota - (w.vsCand.size() - uiStart);
        if (uiLeft == 0 || w.vsCand.size() >= uiMaxCandidates || w.uiExtensions >= uiMaxExtensions) return;
        if (++w.uiPolls >= uiPollExtensions) {
            w.uiPolls = 0;
            w.bCut = w.bCut || MovesMustStop();
        }
        if (w.bCut) return;
        const size_t uiChild = bSpread && n < uiSpreadDepth ? (uiLeft + 3 - k) / (4 - k) : uiLeft;
        ++w.uiExtensions;
        const uint32_t d = LetterOfTurn(uiOrder, k);
        const char c = acWindowLetter[d];
        const uint32_t uiGCNew = uiGC + (c == 'G' || c == 'C');
        if (!GCStaysPossible(n + 1, uiGCNew)) continue;
        const uint32_t uiCodeNew = ((uiCode << 2) | d) & uiMask;
        bool bFreedNew = bFreed;
        if (n + 1 >= uiCriton) {
            const int32_t iOwner = OwnerOf(uiCodeNew);
            if (iOwner >= 0 && !w.vbRemoved[size_t(iOwner)]) continue;
            bFreedNew = bFreedNew || iOwner >= 0;
        }
        if (!w.vuiReach.empty() && n + 1 >= uiCriton - 1) {
            const size_t uiEnds = size_t(1) << (2 * (uiCriton - 1));
            const uint8_t uiNeed = w.bNeedFreed && !bFreedNew ? 2 : 1;
            if (!(w.vuiReach[(uiLength - n - 1) * uiEnds + (uiCodeNew & (uiEnds - 1))] & uiNeed)) continue;
        }
        w.sBuf.push_back(c);
        const std::string_view sv(w.sBuf);
        if (PieceFrom(sv) <= w.uiKept) {
            w.sBuf.pop_back();
            continue;
        }
        if (CritonAllowed(sv) && NewestLetterPasses(sv) && !ForbiddenEntryFrom(sv, n))
            Grow(w, uiCodeNew, uiGCNew, uiChild, bSpread, bFreedNew);
        w.sBuf.pop_back();
    }
}

// Lists the strands that begin with one of the windows w.vuiStarts, at
// most uiQuota of them, the windows taken in a drawn order; with bSpread
// the quota is shared out among them. The letters of a first window pass
// the tests Grow makes for each letter; the walk over the letter tree up
// to the first whole window, which the reach table cannot prune, is saved.
static void GrowFromStarts(MoveWork& w, size_t uiQuota, bool bSpread)
{
    std::vector<uint32_t>& vuiStarts = w.vuiStarts;
    for (size_t i = vuiStarts.size(); i > 1; --i) std::swap(vuiStarts[i - 1], vuiStarts[SplitMixBelow(w.uiRng, i)]);
    for (size_t k = 0; k < vuiStarts.size(); ++k) {
        const size_t uiLeft = uiQuota - w.vsCand.size();
        if (uiLeft == 0 || w.uiExtensions >= uiMaxExtensions || w.bCut) return;
        const uint32_t uiCode = vuiStarts[k];
        w.sBuf.clear();
        uint32_t uiGC = 0;
        bool bPasses = true;
        for (uint32_t t = 0; t < uiCriton && bPasses; ++t) {
            ++w.uiExtensions;
            const char c = acWindowLetter[(uiCode >> (2 * (uiCriton - 1 - t))) & 3];
            uiGC += c == 'G' || c == 'C';
            w.sBuf.push_back(c);
            const std::string_view sv(w.sBuf);
            bPasses = GCStaysPossible(t + 1, uiGC) && PieceFrom(sv) > w.uiKept && CritonAllowed(sv) &&
                      NewestLetterPasses(sv) && !ForbiddenEntryFrom(sv, t);
        }
        if (!bPasses) continue;
        const int32_t iOwner = OwnerOf(uiCode);
        const size_t uiChild = bSpread ? (uiLeft + vuiStarts.size() - k - 1) / (vuiStarts.size() - k) : uiLeft;
        Grow(w, uiCode, uiGC, uiChild, false, iOwner >= 0);
    }
    w.sBuf.clear();
}

// ---- Moves ----

// Grows a valid strand (by the rules of a strand alone, not its place or
// energy) letter by letter from w.sBuf, preferring at each letter windows
// that are free or already taken out, and otherwise taking out the strand
// that owns the window while fewer than uiMaxOwners are out. True when a
// whole strand was reached: its owners are then in w.viRemoved.
static bool GuideGrow(MoveWork& w, uint32_t uiCode, uint32_t uiGC, size_t uiMaxOwners)
{
    const size_t n = w.sBuf.size();
    if (n == uiLength) return true;
    const uint32_t uiMask = uiCriton >= 16 ? 0xFFFFFFFFu : (uint32_t(1) << (2 * uiCriton)) - 1;
    const uint32_t uiOrder = uint32_t(SplitMixDraw(w.uiRng));
    for (int iPass = 0; iPass < 2; ++iPass) {
        for (uint32_t k = 0; k < 4; ++k) {
            if (w.uiExtensions >= uiMaxGuideExtensions) return false;
            ++w.uiExtensions;
            const uint32_t d = LetterOfTurn(uiOrder, k);
            const char c = acWindowLetter[d];
            const uint32_t uiGCNew = uiGC + (c == 'G' || c == 'C');
            if (!GCStaysPossible(n + 1, uiGCNew)) continue;
            const uint32_t uiCodeNew = ((uiCode << 2) | d) & uiMask;
            int32_t iNewOwner = -1;
            if (n + 1 >= uiCriton) {
                const int32_t iOwner = OwnerOf(uiCodeNew);
                const bool bOpen = iOwner < 0 || w.vbRemoved[size_t(iOwner)];
                if (bOpen != (iPass == 0) || (!bOpen && w.viRemoved.size() >= uiMaxOwners)) continue;
                iNewOwner = bOpen ? -1 : iOwner;
            } else if (iPass == 1) {
                continue;
            }
            w.sBuf.push_back(c);
            const std::string_view sv(w.sBuf);
            if (CritonAllowed(sv) && NewestLetterPasses(sv) && !ForbiddenEntryFrom(sv, n)) {
                if (iNewOwner >= 0) {
                    w.vbRemoved[size_t(iNewOwner)] = 1;
                    w.viRemoved.push_back(iNewOwner);
                }
                if (GuideGrow(w, uiCodeNew, uiGCNew, uiMaxOwners)) return true;
                if (iNewOwner >= 0) {
                    w.vbRemoved[size_t(iNewOwner)] = 0;
                    w.viRemoved.pop_back();
                }
            }
            w.sBuf.pop_back();
        }
    }
    return false;
}

// Chooses the strands to take out: none on every uiFillEvery-th move (strands
// that fit as they are), else one to three distinct ones. In half of the
// moves they are the owners of a strand grown over free windows where it
// can (GuideGrow), so that the windows they free lie next to free ones and
// a packing of more strands may fit there; else, or when no such strand is
// found, they are drawn.
static void ChooseRemoved(MoveWork& w, const std::vector<std::string>& vsSet, uint64_t uiMove)
{
    const size_t m = vsSet.size();
    w.vbRemoved.assign(m, 0);
    w.viRemoved.clear();
    w.vsRemoved.clear();
    if (uiMove % uiFillEvery == 0 || m == 0) return;
    const uint64_t uiPick = SplitMixBelow(w.uiRng, 10);
    size_t r = uiPick < 4 ? 1 : uiPick < 8 ? 2 : 3;
    r = std::min(r, m);
    bool bGuided = false;
    if (SplitMixBelow(w.uiRng, 2) != 0) {
        w.sBuf.clear();
        w.uiExtensions = 0;
        bGuided = GuideGrow(w, 0, 0, r);
        w.sBuf.clear();
    }
    while (!bGuided && w.viRemoved.size() < r) {
        // Of two drawn, the one with more window classes: replacing it frees more.
        int i = int(SplitMixBelow(w.uiRng, m));
        const int iOther = int(SplitMixBelow(w.uiRng, m));
        if (StrandClasses(vsSet[size_t(iOther)]).size() > StrandClasses(vsSet[size_t(i)]).size()) i = iOther;
        if (w.vbRemoved[size_t(i)]) continue;
        w.vbRemoved[size_t(i)] = 1;
        w.viRemoved.push_back(i);
    }
    for (int i : w.viRemoved) {
        w.uiRemovedClasses += uint32_t(StrandClasses(vsSet[size_t(i)]).size());
        w.vsRemoved.push_back(vsSet[size_t(i)]);
    }
}

// Marks the windows that may stand in a strand: their letters, as a
// strand's beginning, pass the G/C bound, the structure tests and the
// forbidden entries. A window that fails cannot be part of any strand, as
// every such test of the window recurs in a strand that holds it.
static void MarkUsableWindows()
{
    vuiWindowUsable.clear();
    if (uiCriton > uiReachLength || uiCriton < 2) return;
    vuiWindowUsable.assign(size_t(1) << (2 * uiCriton), 0);
    std::string sWindow(uiCriton, 'A');
    for (size_t uiCode = 0; uiCode < vuiWindowUsable.size(); ++uiCode) {
        uint32_t uiGC = 0;
        bool bPasses = true;
        for (uint32_t t = 0; t < uiCriton && bPasses; ++t) {
            sWindow[t] = acWindowLetter[(uiCode >> (2 * (uiCriton - 1 - t))) & 3];
            uiGC += sWindow[t] == 'G' || sWindow[t] == 'C';
            const std::string_view sv(sWindow.data(), t + 1);
            bPasses = GCStaysPossible(t + 1, uiGC) && NewestLetterPasses(sv) && !ForbiddenEntryFrom(sv, t);
        }
        vuiWindowUsable[uiCode] = bPasses ? 1 : 0;
    }
}

// ---- The reach table ----

// What a window (0 taken, 1 free, 2 removed) makes of what can follow it.
static const uint8_t auiReachStep[3][4] = {{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 3, 3, 3}};

static size_t ReachEnds()
{
    return size_t(1) << (2 * (uiCriton - 1));
}

// Grow reads no more than L_s - L_c + 1 letters ahead of a whole end.
static size_t ReachDepth()
{
    return uiLength - uiCriton + 1;
}

// The reach of one end at depth d from the row d - 1 and the windows.
static inline uint8_t ReachOf(const std::vector<uint8_t>& vuiAllowed, const uint8_t* puiBefore, size_t uiEnd,
                              size_t uiEnds)
{
    const size_t uiCode = uiEnd << 2;
    const uint8_t* puiAfter = puiBefore + (uiCode & (uiEnds - 1));
    return auiReachStep[vuiAllowed[uiCode]][puiAfter[0]] | auiReachStep[vuiAllowed[uiCode | 1]][puiAfter[1]] |
           auiReachStep[vuiAllowed[uiCode | 2]][puiAfter[2]] | auiReachStep[vuiAllowed[uiCode | 3]][puiAfter[3]];
}

// The whole table, [d * 4^(L_c-1) + end], for every (L_c - 1)-letter end:
// whether d more letters can follow it over windows that are free or
// removed (bit 1), and whether they can with a removed window among them
// (bit 2), from the windows' marks vuiAllowed (0 taken, 1 free, 2 removed).
static void ReachFull(const std::vector<uint8_t>& vuiAllowed, std::vector<uint8_t>& vuiReach)
{
    const size_t uiEnds = ReachEnds(), uiDepth = ReachDepth();
    vuiReach.assign((uiDepth + 1) * uiEnds, 0);
    std::fill(vuiReach.begin(), vuiReach.begin() + std::ptrdiff_t(uiEnds), 1);
    for (size_t d = 1; d <= uiDepth; ++d)
        for (size_t uiEnd = 0; uiEnd < uiEnds; ++uiEnd)
            vuiReach[d * uiEnds + uiEnd] = ReachOf(vuiAllowed, &vuiReach[(d - 1) * uiEnds], uiEnd, uiEnds);
}

// Makes vuiReach that of vuiAllowed again after the marks of the windows
// vuiWindows changed (it was that of the marks before). Only the ends a
// changed window leaves from, and row by row those that lead to an end
// changed in the row before, are worked out again; so a move that changes
// a few dozen windows costs a few thousand ends, not the whole table. The
// ends changed in row uiKeepDepth go to rs.vuiKept.
static void ReachUpdate(const std::vector<uint8_t>& vuiAllowed, std::vector<uint8_t>& vuiReach,
                        const std::vector<uint32_t>& vuiWindows, ReachScratch& rs, size_t uiKeepDepth)
{
    const size_t uiEnds = ReachEnds(), uiDepth = ReachDepth();
    const uint32_t uiHigh = 2 * (uiCriton - 2);
    if (rs.vuiStamp.size() != uiEnds) rs.vuiStamp.assign(uiEnds, 0);
    rs.vuiOwn.clear();
    for (uint32_t uiCode : vuiWindows) rs.vuiOwn.push_back(uiCode >> 2);
    rs.vuiChanged.clear();
    rs.vuiKept.clear();
    for (size_t d = 1; d <= uiDepth; ++d) {
        if (++rs.uiStamp == 0) {
            std::fill(rs.vuiStamp.begin(), rs.vuiStamp.end(), 0);
            rs.uiStamp = 1;
        }
        rs.vuiNext.clear();
        const uint8_t* puiBefore = &vuiReach[(d - 1) * uiEnds];
        uint8_t* puiNow = &vuiReach[d * uiEnds];
        auto Visit = [&](uint32_t uiEnd) {
            if (rs.vuiStamp[uiEnd] == rs.uiStamp) return;
            rs.vuiStamp[uiEnd] = rs.uiStamp;
            const uint8_t uiNew = ReachOf(vuiAllowed, puiBefore, uiEnd, uiEnds);
            if (uiNew == puiNow[uiEnd]) return;
            puiNow[uiEnd] = uiNew;
            rs.vuiNext.push_back(uiEnd);
        };
        for (uint32_t uiEnd : rs.vuiOwn) Visit(uiEnd);
        for (uint32_t uiAfter : rs.vuiChanged)
            for (uint32_t y = 0; y < 4; ++y) Visit((y << uiHigh) | (uiAfter >> 2));
        std::swap(rs.vuiChanged, rs.vuiNext);
        if (d == uiKeepDepth) rs.vuiKept = rs.vuiChanged;
    }
}

// Makes the base marks and table for the set as marked in the owners.
static void MarkBaseReach()
{
    vuiBaseAllowed.clear();
    vuiBaseReach.clear();
    if (vuiWindowUsable.empty()) return;
    vuiBaseAllowed.assign(vuiWindowUsable.size(), 0);
    for (size_t uiCode = 0; uiCode < vuiBaseAllowed.size(); ++uiCode)
        vuiBaseAllowed[uiCode] = OwnerOf(uint32_t(uiCode)) < 0 ? vuiWindowUsable[uiCode] : 0;
    ReachFull(vuiBaseAllowed, vuiBaseReach);
}

// The windows of a strand and their reverse complements, appended.
static void AppendWindows(const std::string& sStrand, std::vector<uint32_t>& vuiWindows)
{
    for (size_t i = 0; i + uiCriton <= sStrand.size(); ++i) {
        const uint32_t uiCode = WindowCodeOf(std::string_view(sStrand).substr(i, uiCriton));
        vuiWindows.push_back(uiCode);
        vuiWindows.push_back(WindowRevComp(uiCode, uiCriton));
    }
}

// Brings the base marks and table in step with the owners after the
// windows vuiWindows changed hands.
static void BaseReachUpdate(const std::vector<uint32_t>& vuiWindows)
{
    if (vuiBaseReach.empty()) return;
    for (uint32_t uiCode : vuiWindows) vuiBaseAllowed[uiCode] = OwnerOf(uiCode) < 0 ? vuiWindowUsable[uiCode] : 0;
    ReachUpdate(vuiBaseAllowed, vuiBaseReach, vuiWindows, rsBase, 0);
}

// The move's reach table: the base one with the removed strands' windows
// marked 2, and the first windows from which the rest of a strand can
// follow, as Grow's test of the window's last letter would find them.
static void ComputeReach(MoveWork& w, const std::vector<std::string>& vsSet)
{
    w.vuiReach.clear();
    if (vuiBaseReach.empty()) return;
    const size_t uiEnds = ReachEnds();
    w.vuiAllowed = vuiBaseAllowed;
    w.vuiReach = vuiBaseReach;
    w.vuiWindows.clear();
    for (int i : w.viRemoved) AppendWindows(vsSet[size_t(i)], w.vuiWindows);
    for (uint32_t uiCode : w.vuiWindows) w.vuiAllowed[uiCode] = 2;
    const size_t uiRestDepth = uiLength - uiCriton;
    ReachUpdate(w.vuiAllowed, w.vuiReach, w.vuiWindows, w.rs, uiRestDepth);
    w.vuiStarts.clear();
    const uint8_t* puiRest = &w.vuiReach[uiRestDepth * uiEnds];
    auto Consider = [&](uint32_t uiCode) {
        const uint8_t uiAllowed = w.vuiAllowed[uiCode];
        if (uiAllowed == 0) return;
        const uint8_t uiNeed = w.bNeedFreed && uiAllowed != 2 ? 2 : 1;
        if (puiRest[uiCode & (uiEnds - 1)] & uiNeed) w.vuiStarts.push_back(uiCode);
    };
    if (!w.bNeedFreed) {
        for (size_t uiCode = 0; uiCode < uiEnds * 4; ++uiCode) Consider(uint32_t(uiCode));
    } else {
        // A free first window needs a removed one later, so its rest is
        // among the ends the removal changed; or it is removed itself.
        for (uint32_t uiCode : w.vuiWindows) Consider(uiCode);
        const uint32_t uiHigh = 2 * (uiCriton - 1);
        for (uint32_t uiEnd : w.rs.vuiKept)
            for (uint32_t y = 0; y < 4; ++y)
                if (w.vuiAllowed[(y << uiHigh) | uiEnd] == 1) Consider((y << uiHigh) | uiEnd);
        std::sort(w.vuiStarts.begin(), w.vuiStarts.end());
        w.vuiStarts.erase(std::unique(w.vuiStarts.begin(), w.vuiStarts.end()), w.vuiStarts.end());
    }
}

// Of the candidates chosen for a move (viChosen, indexes into vsCand), drops
// those whose pair test (--dimer-min) fails with a strand of vsSet that
// stays (vbRemoved false) or with a chosen candidate kept before it;
// uiChosenClasses is lowered by the window classes of each dropped one.
static void DropWindowClashes(const std::vector<std::string>& vsCand, const std::vector<std::string>& vsSet,
                              const std::vector<char>& vbRemoved, std::vector<int>& viChosen, uint32_t& uiChosenClasses)
{
    if (!WindowsPairGiven() && !DistancePairRulesGiven()) return;
    const auto PairPasses = [](const std::string& sEarlier, const std::string& sLater) {
        return WindowsPairPasses(sEarlier, sLater) && DistancePairPasses(sEarlier, sLater);
    };
    std::vector<int> viKept;
    for (const int c : viChosen) {
        const std::string& sCand = vsCand[size_t(c)];
        bool bFits = true;
        for (size_t i = 0; bFits && i < vsSet.size(); ++i) bFits = vbRemoved[i] || PairPasses(vsSet[i], sCand);
        for (size_t k = 0; bFits && k < viKept.size(); ++k) bFits = PairPasses(vsCand[size_t(viKept[k])], sCand);
        if (bFits) viKept.push_back(c);
        else uiChosenClasses -= uint32_t(StrandClasses(sCand).size());
    }
    viChosen.swap(viKept);
}

// Runs one move on the current set without changing it; its outcome goes
// to result, marked done unless the moves had to stop before its end.
static void EvaluateMove(MoveWork& w, const std::vector<std::string>& vsSet, uint64_t uiSeedBase, uint64_t uiMove,
                         MoveResult& result)
{
    result.bDone = false;
    w.bCut = false;
    w.uiRng = SplitMixSeed(uiSeedBase ^ (uiMove * 0xD1B54A32D192ED03ull));
    w.uiRemovedClasses = 0;
    ChooseRemoved(w, vsSet, uiMove);
    w.uiKept = uint32_t(vsSet.size() - w.viRemoved.size());
    w.vsCand.clear();
    w.vuiDeadline.clear();
    w.sBuf.clear();
    w.uiExtensions = 0;
    // Strands of free windows alone are listed by the moves that take out
    // none; the others skip that part of the space.
    w.bNeedFreed = !w.viRemoved.empty();
    ComputeReach(w, vsSet);
    auto List = [&](bool bSpread) {
        if (w.vuiReach.empty()) Grow(w, 0, 0, uiMaxCandidates, bSpread, false);
        else GrowFromStarts(w, uiMaxCandidates, bSpread);
    };
    List(false);
    if (w.vsCand.size() >= uiMaxCandidates) {
        // Cut short: list again, spread over the whole space.
        w.vsCand.clear();
        w.vuiDeadline.clear();
        w.uiExtensions = 0;
        List(true);
    }
    if (w.bCut) return;
    PackBest(w.vsCand, w.uiRng, w.viChosen, w.uiChosenClasses);
    DropWindowClashes(w.vsCand, vsSet, w.vbRemoved, w.viChosen, w.uiChosenClasses);
    result.viRemoved = w.viRemoved;
    result.vsRemoved = w.vsRemoved;
    result.vsChosen.clear();
    for (int c : w.viChosen) result.vsChosen.push_back(w.vsCand[size_t(c)]);
    result.uiChosenClasses = w.uiChosenClasses;
    result.uiRemovedClasses = w.uiRemovedClasses;
    result.uiKeepDraw = SplitMixBelow(w.uiRng, 100);
    result.bDone = true;
}

// One thread's share of a round: the next move not taken yet (uiFirst + j
// for j = uiNext), until every move of the round is taken or the moves
// must stop. Which thread makes a move does not change what it finds.
static void EvaluateMoves(MoveWork& w, std::vector<MoveResult>& vResults, const std::vector<std::string>& vsSet,
                          uint64_t uiSeedBase, uint64_t uiFirst, std::atomic<size_t>& uiNext)
{
    for (;;) {
        const size_t j = uiNext.fetch_add(1);
        if (j >= vResults.size() || MovesMustStop()) return;
        EvaluateMove(w, vsSet, uiSeedBase, uiFirst + j, vResults[j]);
    }
}

// The free windows before or after a move: not owned (or owned by a strand
// the move takes out, vuiGone, sorted), not among the windows of the
// strands it puts in (vuiChosen, sorted) after it, and marked as ones that
// may stand in a strand.
struct FreeView {
    bool bAfter = false;
    const std::vector<size_t>* pvuiGone = nullptr;
    const std::vector<uint32_t>* pvuiChosen = nullptr;
    const std::vector<uint32_t>* pvuiChanged = nullptr; // sorted: the windows whose marks the move changes
};

static bool FreeIn(const FreeView& fv, uint32_t uiCode)
{
    if (!vuiWindowUsable[uiCode]) return false;
    const int32_t iOwner = OwnerOf(uiCode);
    if (!fv.bAfter) return iOwner < 0;
    if (std::binary_search(fv.pvuiChosen->begin(), fv.pvuiChosen->end(), uiCode)) return false;
    return iOwner < 0 || std::binary_search(fv.pvuiGone->begin(), fv.pvuiGone->end(), size_t(iOwner));
}

// Walks of uiMore further free windows after uiCode (each the one before
// shifted by a letter).
static long FreeWalksAfter(const FreeView& fv, uint32_t uiCode, uint32_t uiMore)
{
    if (uiMore == 0) return 1;
    const uint32_t uiMask = (uint32_t(1) << (2 * uiCriton)) - 1;
    long lWalks = 0;
    for (uint32_t x = 0; x < 4; ++x) {
        const uint32_t uiNext = ((uiCode << 2) | x) & uiMask;
        if (FreeIn(fv, uiNext)) lWalks += FreeWalksAfter(fv, uiNext, uiMore - 1);
    }
    return lWalks;
}

// Walks of uiMore free windows before uiCode whose marks the move does not change.
static long FreeWalksBefore(const FreeView& fv, uint32_t uiCode, uint32_t uiMore)
{
    if (uiMore == 0) return 1;
    const uint32_t uiHigh = 2 * (uiCriton - 1);
    long lWalks = 0;
    for (uint32_t x = 0; x < 4; ++x) {
        const uint32_t uiPrev = (x << uiHigh) | (uiCode >> 2);
        if (FreeIn(fv, uiPrev) && !std::binary_search(fv.pvuiChanged->begin(), fv.pvuiChanged->end(), uiPrev))
            lWalks += FreeWalksBefore(fv, uiPrev, uiMore - 1);
    }
    return lWalks;
}

// The windows a move changes: those of the strands it takes out (vuiGone,
// indices into vsSet), then those of the strands it puts in, each with its
// reverse complement.
static void MoveWindows(const std::vector<std::string>& vsSet, const std::vector<size_t>& vuiGone,
                        const std::vector<std::string>& vsChosen, std::vector<uint32_t>& vuiChanged)
{
    for (size_t uiAt : vuiGone) AppendWindows(vsSet[uiAt], vuiChanged);
    for (const std::string& s : vsChosen) AppendWindows(s, vuiChanged);
}

// How a move changes the set's free runs: the walks of uiFreeRunWindows
// free windows, each beginning with the last L_c - 1 letters of the one
// before, along which a strand could run. Only the walks through a window
// whose marks change can change; each is counted at the first such window
// it holds (the windows before it in the walk are unchanged ones).
// vuiChanged as MoveWindows makes it, its last uiChosenWindows those of the
// strands put in; vuiGone (sorted): see FreeView. 0 where there are no
// window marks (long critons).
static long FreeRunsChange(std::vector<uint32_t> vuiChanged, size_t uiChosenWindows, const std::vector<size_t>& vuiGone)
{
    if (vuiWindowUsable.empty()) return 0;
    std::vector<uint32_t> vuiChosen(vuiChanged.end() - std::ptrdiff_t(uiChosenWindows), vuiChanged.end());
    std::sort(vuiChosen.begin(), vuiChosen.end());
    std::sort(vuiChanged.begin(), vuiChanged.end());
    vuiChanged.erase(std::unique(vuiChanged.begin(), vuiChanged.end()), vuiChanged.end());
    long lChange = 0;
    for (int iSide = 0; iSide < 2; ++iSide) {
        const FreeView fv{iSide == 1, &vuiGone, &vuiChosen, &vuiChanged};
        long lRuns = 0;
        for (uint32_t uiCode : vuiChanged) {
            if (!FreeIn(fv, uiCode)) continue;
            for (uint32_t j = 0; j < uiFreeRunWindows; ++j) {
                const long lBefore = FreeWalksBefore(fv, uiCode, j);
                if (lBefore != 0) lRuns += lBefore * FreeWalksAfter(fv, uiCode, uiFreeRunWindows - 1 - j);
            }
        }
        lChange += fv.bAfter ? lRuns : -lRuns;
    }
    return lChange;
}

// Applies a move to the set when it still fits (moves evaluated side by
// side may clash) and does not shrink it. The new strands take the places
// of the removed ones, in order, and the rest go to the end; only their
// windows are marked again, so that a move costs the same in a set of a
// hundred strands as in one of a hundred thousand. Returns the gain, or -1
// when not applied.
static int ApplyMove(const MoveResult& w, std::vector<std::string>& vsSet)
{
    if (!w.bDone) return -1;
    if (w.vsChosen.size() < w.viRemoved.size() || (w.viRemoved.empty() && w.vsChosen.empty())) return -1;
    if (w.vsChosen.size() == w.viRemoved.size() && w.uiChosenClasses > w.uiRemovedClasses) return -1;
    if (vsSet.size() - w.vsRemoved.size() + w.vsChosen.size() > uiSeqMax) return -1;
    // The removed strands must still be there (the owner of a strand's first
    // window is the strand), and the new ones must use only windows that are
    // free or the removed strands' own.
    std::vector<size_t> vuiGone;
    for (const std::string& sRemoved : w.vsRemoved) {
        const int32_t iAt = OwnerOf(WindowCodeOf(std::string_view(sRemoved).substr(0, uiCriton)));
        if (iAt < 0 || vsSet[size_t(iAt)] != sRemoved) return -1;
        vuiGone.push_back(size_t(iAt));
    }
    std::sort(vuiGone.begin(), vuiGone.end());
    auto Gone = [&](int32_t iOwner) { return std::binary_search(vuiGone.begin(), vuiGone.end(), size_t(iOwner)); };
    for (const std::string& s : w.vsChosen) {
        for (size_t i = 0; i + uiCriton <= s.size(); ++i) {
            const int32_t iOwner = OwnerOf(WindowCodeOf(std::string_view(s).substr(i, uiCriton)));
            if (iOwner >= 0 && !Gone(iOwner)) return -1;
        }
    }
    // The set as it would be, for the pair energies and the neighbour order
    // (both rules of the whole set, so built only when they are on).
    if (WindowsPairGiven() || DistancePairRulesGiven() || bNeighboringsequences) {
        std::vector<std::string> vsNext;
        for (size_t i = 0; i < vsSet.size(); ++i)
            if (!Gone(int32_t(i))) vsNext.push_back(vsSet[i]);
        const size_t uiFirstNew = vsNext.size();
        for (const std::string& s : w.vsChosen) vsNext.push_back(s);
        if (!WindowsNewHold(vsNext, uiFirstNew) || !DistanceNewHold(vsNext, uiFirstNew) ||
            !OrderExists(SetDeadlines(vsNext)))
            return -1;
    }
    std::vector<uint32_t> vuiChanged;
    MoveWindows(vsSet, vuiGone, w.vsChosen, vuiChanged);
    const size_t uiWindows = uiLength - uiCriton + 1;
    if (w.vsChosen.size() == w.viRemoved.size() && w.uiChosenClasses == w.uiRemovedClasses &&
        w.uiChosenClasses == w.vsChosen.size() * uiWindows && w.uiKeepDraw >= uiLoweringKeptPercent &&
        FreeRunsChange(vuiChanged, 2 * uiWindows * w.vsChosen.size(), vuiGone) < 0)
        return -1;
    for (size_t uiAt : vuiGone) MarkStrand(vsSet[uiAt], -1);
    for (size_t k = 0; k < w.vsChosen.size(); ++k) {
        const size_t uiAt = k < vuiGone.size() ? vuiGone[k] : vsSet.size();
        if (uiAt == vsSet.size()) vsSet.push_back(w.vsChosen[k]);
        else vsSet[uiAt] = w.vsChosen[k];
        MarkStrand(vsSet[uiAt], int32_t(uiAt));
    }
    BaseReachUpdate(vuiChanged);
    return int(w.vsChosen.size()) - int(w.viRemoved.size());
}

MovesOutcome RunMoves(uint32_t uiSet, std::vector<std::string>& vsSet)
{
    MarkSet(vsSet);
    MarkUsableWindows();
    MarkBaseReach();
    const auto tStart = std::chrono::steady_clock::now();
    auto Elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count(); };
    const uint64_t uiSeedBase = SplitMixSetSeed(uiSet);
    const uint32_t uiJobs = std::max<uint32_t>(1, uiOptJobs);
    // With threads, each job takes several moves per round, so that starting
    // and joining them costs little against the moves.
    const uint32_t uiRound = uiJobs == 1 ? 1 : uiJobs * uiMovesPerThread;
    const uint32_t uiThreads = MoveThreads(uiJobs);
    std::vector<MoveWork> vWork(uiThreads);
    std::vector<MoveResult> vResults(uiRound);
    tMovesEnd = tStart + std::chrono::seconds(uiOptImproveTime);
    bMovesStop = false;
    const size_t uiStartSize = vsSet.size();
    uint64_t uiSinceGain = 0;
    MovesOutcome outcome;
    for (;;) {
        if (vsSet.size() >= uiSeqMax) {
            outcome.sStop = "set is full (SeqMax)";
            return outcome;
        }
        if (uiSinceGain >= ImprovePatience(vsSet.size())) {
            outcome.sStop = "no gain in " + std::to_string(uiSinceGain) + " moves";
            return outcome;
        }
        if (Elapsed() >= double(uiOptImproveTime)) {
            outcome.sStop = "time limit of " + std::to_string(uiOptImproveTime) + " s";
            return outcome;
        }
        // A signal stops the moves; the set as they left it is whole and
        // valid, and is kept.
        if (iInterruptSignal != 0) {
            outcome.sStop = "interrupted by " + std::string(SignalName(iInterruptSignal));
            return outcome;
        }
        ProgressImprove(uiSet, vsSet.size(), uiStartSize, outcome.uiMoves, double(uiOptImproveTime) - Elapsed());
        // One round: uiRound moves on the same set, side by side, then
        // applied in a fixed order (larger gains first, then by number), each
        // only if it still fits the set as the earlier ones left it; so the
        // outcome does not depend on timing. When the time limit or a signal
        // cuts the round, the moves done by then are applied, the others
        // dropped.
        for (MoveResult& result : vResults) result.bDone = false;
        std::atomic<size_t> uiNext{0};
        RunThreadParts(uiThreads, 0, [&](uint32_t t) {
            EvaluateMoves(vWork[t], vResults, vsSet, uiSeedBase, outcome.uiMoves, uiNext);
        });
        std::vector<std::pair<long, uint32_t>> vOrder;
        uint64_t uiDone = 0;
        for (uint32_t j = 0; j < uiRound; ++j) {
            if (!vResults[j].bDone) continue;
            vOrder.emplace_back(long(vResults[j].viRemoved.size()) - long(vResults[j].vsChosen.size()), j);
            ++uiDone;
        }
        std::sort(vOrder.begin(), vOrder.end());
        bool bGained = false;
        for (const auto& [iLoss, j] : vOrder)
            if (ApplyMove(vResults[j], vsSet) > 0) bGained = true;
        outcome.uiMoves += uiDone;
        uiSinceGain = bGained ? 0 : uiSinceGain + uiDone;
        if (bGained) outcome.dToFinal = Elapsed();
        if (outcome.uiMoves == uiRound && vsSet.empty()) {
            outcome.sStop = "no strand fits";
            return outcome;
        }
    }
}

// ---- For tests ----

void MovesTestBegin(const std::vector<std::string>& vsSet)
{
    MarkSet(vsSet);
    MarkUsableWindows();
    MarkBaseReach();
}

bool MovesWindowsUsable(const std::string& sStrand)
{
    for (size_t i = 0; i + uiCriton <= sStrand.size(); ++i)
        if (!vuiWindowUsable[WindowCodeOf(std::string_view(sStrand).substr(i, uiCriton))]) return false;
    return true;
}

// The marks of a move's windows as the owners give them, its table worked
// out whole, and its first windows by a scan of every window.
static bool ReachAgreesWithWhole(const MoveWork& w, const std::vector<uint8_t>& vuiAllowed,
                                 const std::vector<uint8_t>& vuiReach)
{
    std::vector<uint8_t> vuiWhole(vuiWindowUsable.size());
    for (size_t uiCode = 0; uiCode < vuiWhole.size(); ++uiCode) {
        const int32_t iOwner = OwnerOf(uint32_t(uiCode));
        vuiWhole[uiCode] = iOwner < 0 ? vuiWindowUsable[uiCode] : w.vbRemoved[size_t(iOwner)] ? 2 : 0;
    }
    std::vector<uint8_t> vuiWholeReach;
    ReachFull(vuiWhole, vuiWholeReach);
    return vuiWhole == vuiAllowed && vuiWholeReach == vuiReach;
}

uint32_t MovesReachMismatches(const std::vector<std::string>& vsSet, uint64_t uiStream, uint32_t uiSteps)
{
    if (vuiBaseReach.empty() || vsSet.empty()) return 0;
    MoveWork w;
    w.uiRng = SplitMixSeed(uiStream);
    std::vector<char> vbIn(vsSet.size(), 1);
    uint32_t uiMismatches = 0;
    const size_t uiEnds = ReachEnds();
    for (uint32_t uiStep = 0; uiStep < uiSteps; ++uiStep) {
        // A move's table: up to three strands of the set taken out.
        w.vbRemoved.assign(vsSet.size(), 0);
        w.viRemoved.clear();
        const uint64_t uiWant = SplitMixBelow(w.uiRng, 4);
        for (uint64_t t = 0; t < 3 * uiWant && w.viRemoved.size() < uiWant; ++t) {
            const size_t i = SplitMixBelow(w.uiRng, vsSet.size());
            if (!vbIn[i] || w.vbRemoved[i]) continue;
            w.vbRemoved[i] = 1;
            w.viRemoved.push_back(int(i));
        }
        w.bNeedFreed = !w.viRemoved.empty();
        ComputeReach(w, vsSet);
        std::vector<uint32_t> vuiStarts;
        const uint8_t* puiRest = &w.vuiReach[(uiLength - uiCriton) * uiEnds];
        for (size_t uiCode = 0; uiCode < uiEnds * 4; ++uiCode) {
            const uint8_t uiAllowed = w.vuiAllowed[uiCode];
            const uint8_t uiNeed = w.bNeedFreed && uiAllowed != 2 ? 2 : 1;
            if (uiAllowed != 0 && (puiRest[uiCode & (uiEnds - 1)] & uiNeed)) vuiStarts.push_back(uint32_t(uiCode));
        }
        std::vector<uint32_t> vuiGot = w.vuiStarts;
        std::sort(vuiGot.begin(), vuiGot.end());
        if (!ReachAgreesWithWhole(w, w.vuiAllowed, w.vuiReach) || vuiGot != vuiStarts) ++uiMismatches;
        // The set's table after a change: the move's strands taken out of
        // the set, or one taken out before put back.
        std::vector<uint32_t> vuiChanged;
        if (SplitMixBelow(w.uiRng, 2) == 0) {
            for (int i : w.viRemoved) {
                vbIn[size_t(i)] = 0;
                MarkStrand(vsSet[size_t(i)], -1);
                AppendWindows(vsSet[size_t(i)], vuiChanged);
            }
        } else {
            const size_t i = SplitMixBelow(w.uiRng, vsSet.size());
            if (!vbIn[i]) {
                vbIn[i] = 1;
                MarkStrand(vsSet[i], int32_t(i));
                AppendWindows(vsSet[i], vuiChanged);
            }
        }
        BaseReachUpdate(vuiChanged);
        w.vbRemoved.assign(vsSet.size(), 0);
        if (!ReachAgreesWithWhole(w, vuiBaseAllowed, vuiBaseReach)) ++uiMismatches;
    }
    return uiMismatches;
}

long MovesFreeRunsChange(const std::vector<std::string>& vsSet, const std::vector<int>& viRemoved,
                         const std::vector<std::string>& vsChosen)
{
    std::vector<size_t> vuiGone(viRemoved.begin(), viRemoved.end());
    std::sort(vuiGone.begin(), vuiGone.end());
    std::vector<uint32_t> vuiChanged;
    MoveWindows(vsSet, vuiGone, vsChosen, vuiChanged);
    size_t uiChosenWindows = 0;
    for (const std::string& s : vsChosen) uiChosenWindows += 2 * (s.size() + 1 - uiCriton);
    return FreeRunsChange(vuiChanged, uiChosenWindows, vuiGone);
}
