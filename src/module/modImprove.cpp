#include "modImprove.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "modBaseComb.h"
#include "modChecks.h"
#include "modCoding.h"
#include "modConfig.h"
#include "modDeadlines.h"
#include "modCriton.h"
#include "modExport.h"
#include "modGener.h"
#include "modImproveRules.h"
#include "modOptions.h"
#include "modOutput.h"
#include "modPacking.h"
#include "modRandom.h"
#include "modSeqFiles.h"
#include "modShared.h"
#include "modThermo.h"

// A move lists at most this many candidate strands, and gives up listing
// after this many extensions, so that one move stays within milliseconds
// even when the free windows admit millions of strands.
static const size_t uiMaxCandidates = 20000;
static const uint64_t uiMaxExtensions = 3000000;
// Window codes up to this length index a flat owner table (4^11 entries).
static const uint32_t uiFlatOwnerLength = 11;
// Up to this criton length a move first works out, for every (L_c - 1)-letter
// end, how many more letters can follow over free windows, and the listing
// cuts off every branch that cannot reach the full length.
static const uint32_t uiReachLength = 8;
// A listing cut short is made again with its quota shared out over the
// letters of this many first positions.
static const size_t uiSpreadDepth = 6;
// Moves each thread makes per round when there are several.
static const uint32_t uiMovesPerThread = 8;

uint32_t uiImproveBefore;
uint32_t uiImproveAfter;
uint64_t uiImproveMoves;
double dImproveToFinal;
std::string sImproveStop;

// The set under improvement, in written order, and who owns each window.
static std::vector<std::string> vsStrands;
static std::vector<int32_t> viOwnerFlat;                 // window code -> strand index, -1 free
static std::unordered_map<uint32_t, int32_t> mapOwner;  // the same for long critons

void ResetImprove()
{
    uiImproveBefore = 0;
    uiImproveAfter = 0;
    uiImproveMoves = 0;
    dImproveToFinal = 0;
    sImproveStop.clear();
    vsStrands.clear();
    viOwnerFlat.clear();
    mapOwner.clear();
}

// ---- Windows, in the window code of modCoding.h ----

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

// ---- Listing the strands that fit into the free windows ----

// What one move works with; each move has its own, so that moves can run
// on several threads over the same (unchanged) set.
struct MoveWork {
    std::vector<char> vbRemoved;        // per strand of the set: taken out by this move
    std::vector<int> viRemoved;         // their indices
    std::vector<std::string> vsRemoved; // and the strands themselves
    std::vector<std::string> vsCand;    // candidate strands listed
    std::vector<uint32_t> vuiDeadline;  // their deadlines
    std::string sBuf;                   // the strand being grown
    uint64_t uiExtensions = 0;
    uint64_t uiRng = 0;
    uint32_t uiKept = 0;                // strands the move keeps: a new one must fit behind them
    std::vector<uint8_t> vuiReach;      // [d * 4^(L_c-1) + end]: d more letters can follow that end
    std::vector<int> viChosen;          // candidates of the best packing
    uint32_t uiChosenClasses = 0;
    uint32_t uiRemovedClasses = 0;
};

// Lists the strands that extend w.sBuf, at most uiQuota of them. With
// bSpread the quota is shared out among the letters of the first few
// positions, so that a listing cut short covers every region of the space
// rather than the first branch alone.
static void Grow(MoveWork& w, uint32_t uiCode, uint32_t uiGC, size_t uiQuota, bool bSpread)
{
    const size_t n = w.sBuf.size();
    const size_t uiStart = w.vsCand.size();
    if (n == uiLength) {
        const uint32_t uiDeadline = StrandDeadline(w.sBuf);
        if (uiDeadline == 0) return;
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
        const size_t uiChild = bSpread && n < uiSpreadDepth ? (uiLeft + 3 - k) / (4 - k) : uiLeft;
        ++w.uiExtensions;
        const uint32_t d = ((uiOrder & 3) + ((k + (uiOrder >> 2)) & 3) * ((uiOrder >> 4 & 1) ? 3 : 1)) & 3;
        const char c = acWindowLetter[d];
        const uint32_t uiGCNew = uiGC + (c == 'G' || c == 'C');
        if (bGCCount && (uiGCNew > uiGCmax || (n + 1 - uiGCNew) > size_t(uiLength - uiGCmin))) continue;
        const uint32_t uiCodeNew = ((uiCode << 2) | d) & uiMask;
        if (n + 1 >= uiCriton) {
            const int32_t iOwner = OwnerOf(uiCodeNew);
            if (iOwner >= 0 && !w.vbRemoved[size_t(iOwner)]) continue;
        }
        if (!w.vuiReach.empty() && n + 1 >= uiCriton - 1) {
            const size_t uiEnds = size_t(1) << (2 * (uiCriton - 1));
            if (!w.vuiReach[(uiLength - n - 1) * uiEnds + (uiCodeNew & (uiEnds - 1))]) continue;
        }
        w.sBuf.push_back(c);
        const std::string_view sv(w.sBuf);
        if (PieceFrom(sv) <= w.uiKept) {
            w.sBuf.pop_back();
            continue;
        }
        if (CritonAllowed(sv) && NewestLetterPasses(sv) && !ForbiddenEntryFrom(sv, n))
            Grow(w, uiCodeNew, uiGCNew, uiChild, bSpread);
        w.sBuf.pop_back();
    }
}

// ---- Moves ----

// Chooses the strands to take out: none on the very first move (strands
// that fit as they are), else one to three distinct ones.
static void ChooseRemoved(MoveWork& w, uint64_t uiMove)
{
    const size_t m = vsStrands.size();
    w.vbRemoved.assign(m, 0);
    w.viRemoved.clear();
    if (uiMove == 0 || m == 0) return;
    const uint64_t uiPick = SplitMixBelow(w.uiRng, 10);
    size_t r = uiPick < 4 ? 1 : uiPick < 8 ? 2 : 3;
    r = std::min(r, m);
    while (w.viRemoved.size() < r) {
        const int i = int(SplitMixBelow(w.uiRng, m));
        if (w.vbRemoved[size_t(i)]) continue;
        w.vbRemoved[size_t(i)] = 1;
        w.viRemoved.push_back(i);
    }
    w.vsRemoved.clear();
    for (int i : w.viRemoved) {
        w.uiRemovedClasses += uint32_t(StrandClasses(vsStrands[size_t(i)]).size());
        w.vsRemoved.push_back(vsStrands[size_t(i)]);
    }
}

// For every (L_c - 1)-letter end: whether d more letters can follow it
// over windows that are free or the removed strands' own, for d up to L_s.
static void ComputeReach(MoveWork& w)
{
    w.vuiReach.clear();
    if (uiCriton > uiReachLength || uiCriton < 2) return;
    const size_t uiEnds = size_t(1) << (2 * (uiCriton - 1));
    std::vector<uint8_t> vuiAllowed(uiEnds * 4);
    for (size_t uiCode = 0; uiCode < uiEnds * 4; ++uiCode) {
        const int32_t iOwner = OwnerOf(uint32_t(uiCode));
        vuiAllowed[uiCode] = iOwner < 0 || w.vbRemoved[size_t(iOwner)];
    }
    w.vuiReach.assign((size_t(uiLength) + 1) * uiEnds, 0);
    std::fill(w.vuiReach.begin(), w.vuiReach.begin() + std::ptrdiff_t(uiEnds), 1);
    for (size_t d = 1; d <= uiLength; ++d) {
        const uint8_t* puiBefore = &w.vuiReach[(d - 1) * uiEnds];
        uint8_t* puiNow = &w.vuiReach[d * uiEnds];
        for (size_t uiEnd = 0; uiEnd < uiEnds; ++uiEnd) {
            for (size_t x = 0; x < 4 && !puiNow[uiEnd]; ++x) {
                const size_t uiCode = (uiEnd << 2) | x;
                if (vuiAllowed[uiCode] && puiBefore[uiCode & (uiEnds - 1)]) puiNow[uiEnd] = 1;
            }
        }
    }
}

// Runs one move on the current set without changing it.
static void EvaluateMove(MoveWork& w, uint64_t uiSeedBase, uint64_t uiMove)
{
    w.uiRng = SplitMixSeed(uiSeedBase ^ (uiMove * 0xD1B54A32D192ED03ull));
    w.uiRemovedClasses = 0;
    ChooseRemoved(w, uiMove);
    w.uiKept = uint32_t(vsStrands.size() - w.viRemoved.size());
    w.vsCand.clear();
    w.vuiDeadline.clear();
    w.sBuf.clear();
    w.uiExtensions = 0;
    ComputeReach(w);
    Grow(w, 0, 0, uiMaxCandidates, false);
    if (w.vsCand.size() >= uiMaxCandidates) {
        // Cut short: list again, spread over the whole space.
        w.vsCand.clear();
        w.vuiDeadline.clear();
        w.uiExtensions = 0;
        Grow(w, 0, 0, uiMaxCandidates, true);
    }
    PackBest(w.vsCand, w.uiRng, w.viChosen, w.uiChosenClasses);
}

// Runs the moves uiFirst + t, uiFirst + t + uiStep, ... of a round, one thread's share.
static void EvaluateMoves(std::vector<MoveWork>& vWork, uint64_t uiSeedBase, uint64_t uiFirst, uint32_t t,
                          uint32_t uiStep)
{
    for (size_t j = t; j < vWork.size(); j += uiStep) EvaluateMove(vWork[j], uiSeedBase, uiFirst + j);
}

// Applies a move to the set when it still fits (moves evaluated side by
// side may clash) and does not shrink it. Returns the gain, or -1 when not applied.
static int ApplyMove(const MoveWork& w)
{
    if (w.viChosen.size() < w.viRemoved.size() || (w.viRemoved.empty() && w.viChosen.empty())) return -1;
    if (w.viChosen.size() == w.viRemoved.size() && w.uiChosenClasses > w.uiRemovedClasses) return -1;
    // The removed strands must still be there, and the new ones must use only
    // windows that are free or the removed strands' own.
    std::vector<char> vbGone(vsStrands.size(), 0);
    for (const std::string& sRemoved : w.vsRemoved) {
        auto it = std::find(vsStrands.begin(), vsStrands.end(), sRemoved);
        if (it == vsStrands.end()) return -1;
        vbGone[size_t(it - vsStrands.begin())] = 1;
    }
    for (int c : w.viChosen) {
        const std::string& s = w.vsCand[size_t(c)];
        for (size_t i = 0; i + uiCriton <= s.size(); ++i) {
            const int32_t iOwner = OwnerOf(WindowCodeOf(std::string_view(s).substr(i, uiCriton)));
            if (iOwner >= 0 && !vbGone[size_t(iOwner)]) return -1;
        }
    }
    std::vector<std::string> vsNext;
    std::vector<uint32_t> vuiDeadlines;
    for (size_t i = 0; i < vsStrands.size(); ++i)
        if (!vbGone[i]) vsNext.push_back(vsStrands[i]);
    for (int c : w.viChosen) vsNext.push_back(w.vsCand[size_t(c)]);
    if (vsNext.size() > uiSeqMax) return -1;
    for (const std::string& s : vsNext) vuiDeadlines.push_back(StrandDeadline(s));
    if (!OrderExists(vuiDeadlines)) return -1;
    for (const std::string& s : vsStrands) MarkStrand(s, -1);
    const int iGain = int(w.viChosen.size()) - int(w.viRemoved.size());
    vsStrands = std::move(vsNext);
    for (size_t i = 0; i < vsStrands.size(); ++i) MarkStrand(vsStrands[i], int32_t(i));
    return iGain;
}

// ---- Setting up and finishing ----

static void SetUpSearch(const std::vector<std::string>& vsGreedy)
{
    ImproveRulesBegin();
    mapOwner.clear();
    viOwnerFlat.clear();
    if (uiCriton <= uiFlatOwnerLength) viOwnerFlat.assign(size_t(1) << (2 * uiCriton), -1);
    CollectPieces();
    vsStrands = vsGreedy;
    for (size_t i = 0; i < vsStrands.size(); ++i) MarkStrand(vsStrands[i], int32_t(i));
}

// Every rule once more on the final set, through the engine's own strand
// tests: the structure tests, the forbidden entries, the criton library,
// the neighbour pieces of each strand's position and the set rule.
static bool FinalSetHolds(const std::vector<std::string>& vsSet)
{
    std::vector<uint32_t> vuiSeen;
    for (size_t k = 0; k < vsSet.size(); ++k) {
        const std::string& s = vsSet[k];
        if (s.size() != uiLength || !InSeqTest(s) || IndexFindIn(idxForb0, s, 0, SIZE_MAX)) return false;
        for (size_t n = 1; n <= s.size(); ++n)
            if (!CritonAllowed(std::string_view(s).substr(0, n))) return false;
        if (StrandDeadline(s) <= k) return false;
        for (uint32_t uiClass : StrandClasses(s)) vuiSeen.push_back(uiClass);
    }
    std::sort(vuiSeen.begin(), vuiSeen.end());
    return std::adjacent_find(vuiSeen.begin(), vuiSeen.end()) == vuiSeen.end();
}

// The final order: by deadline when neighbours are paired, else as held.
static void OrderForWriting()
{
    if (!bNeighboringsequences) return;
    std::vector<std::pair<uint32_t, size_t>> vKeys;
    for (size_t i = 0; i < vsStrands.size(); ++i) vKeys.emplace_back(StrandDeadline(vsStrands[i]), i);
    std::stable_sort(vKeys.begin(), vKeys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> vsOrdered;
    for (const auto& key : vKeys) vsOrdered.push_back(vsStrands[key.second]);
    vsStrands = std::move(vsOrdered);
}

[[noreturn]] static void RewriteFailed()
{
    std::cout << "Error writing output-file" << std::endl << "Exit programm with error 3." << std::flush;
    ExitProgram(3);
}

// Replaces a file of the run directory by sText: written beside it,
// forced to disk, renamed over it, the directory forced to disk.
static void ReplaceFile(const std::string& sPath, const std::string& sText)
{
    const std::string sTemp = sPath + ".tmp";
    if (!WriteFileChecked(sTemp, "w", sText) || !SyncFileChecked(sTemp)) RewriteFailed();
    if (std::rename(sTemp.c_str(), sPath.c_str()) != 0) RewriteFailed();
    if (!SyncFileChecked(Name.empty() ? std::string(".") : Name)) RewriteFailed();
}

static std::string ReadWholeFile(const std::string& sPath)
{
    std::ifstream ifs(sPath, std::ios::binary);
    std::ostringstream oss;
    oss << ifs.rdbuf();
    if (!ifs.good() && !ifs.eof()) RewriteFailed();
    return oss.str();
}

// Rewrites the set file with the final strands: the header record as
// written, the strand records, and the attempt-limit line when there was one.
static void RewriteSetFile(uint32_t uiSet, const std::vector<std::string>& vsLines,
                           const std::vector<std::string>& vsEnergyLines)
{
    const std::string sPath = Name + "Set" + std::to_string(uiSet) + ".txt";
    const std::string sOld = ReadWholeFile(sPath);
    const size_t uiFirstEnd = sOld.find('\n');
    if (uiFirstEnd == std::string::npos || uiFirstEnd + 1 >= sOld.size()) RewriteFailed();
    std::string sText = sOld.substr(0, uiFirstEnd + 2);
    for (size_t k = 0; k < vsLines.size(); ++k) {
        sText += vsLines[k] + "\n";
        if (bPostProcess) sText += vsEnergyLines[k] + "\n";
    }
    const std::string sLimit = "No guarantee for completeness of the set!";
    if (sOld.find("\n" + sLimit + "\n") != std::string::npos) sText += sLimit + "\n";
    ReplaceFile(sPath, sText);
}

// Makes the engine's state what it would be after the final set: the
// count, and the neighbour rotation and pieces of every strand written.
static void SyncEngineState()
{
    uiSeqCount = uint32_t(vsStrands.size());
    if (!bNeighboringsequences || vsStartsequences.empty()) return;
    for (size_t k = 0; k < vsStrands.size(); ++k) CutToForbTemp(NeighbourAt(k));
    uiStartsequences = uint32_t((uiImproveNeighbourAt + vsStrands.size()) % vsStartsequences.size());
}

static void WriteImprovedSet(uint32_t uiSet)
{
    std::vector<std::string> vsLines, vsEnergyLines, vsDeltaG, vsNeighbours;
    for (size_t k = 0; k < vsStrands.size(); ++k) {
        const std::string sNeighbour = bNeighboringsequences ? NeighbourAt(k) : std::string();
        vsNeighbours.push_back(sNeighbour);
        vsLines.push_back(bNeighboringsequences ? sNeighbour + " " + vsStrands[k] : vsStrands[k]);
        std::string sDeltaG;
        if (bPostProcess) {
            vsEnergyLines.push_back(PostProcess(vsStrands[k]));
            sDeltaG = vsEnergyLines.back().substr(9, vsEnergyLines.back().size() - 9 - 9);
        }
        vsDeltaG.push_back(sDeltaG);
    }
    RewriteSetFile(uiSet, vsLines, vsEnergyLines);
    ExportReplaceSet(uiSet, vsStrands, vsDeltaG, vsNeighbours);
    std::cout << "Improved set:" << std::endl;
    for (size_t k = 0; k < vsLines.size(); ++k) std::cout << (k + 1) << ". sequence: " << vsLines[k] << std::endl;
}

// The outcome line, as the console and log.txt show it.
static std::string OutcomeText()
{
    std::ostringstream oss;
    oss << "Improvement: " << uiImproveBefore << " -> " << uiImproveAfter << " strands (+"
        << (uiImproveAfter - uiImproveBefore) << "), stopped: " << sImproveStop << "; " << uiImproveMoves
        << " moves, final size after " << dImproveToFinal << " s";
    return oss.str();
}

// Runs the moves until the stop rule, the time limit or a full set.
static void RunMoves(uint32_t uiSet)
{
    const auto tStart = std::chrono::steady_clock::now();
    auto Elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count(); };
    const uint64_t uiSeedBase = SplitMixSetSeed(uiSet);
    const uint32_t uiJobs = std::max<uint32_t>(1, uiOptJobs);
    // With threads, each takes several moves per round, so that starting
    // and joining them costs little against the moves.
    const uint32_t uiRound = uiJobs == 1 ? 1 : uiJobs * uiMovesPerThread;
    std::vector<MoveWork> vWork(uiRound);
    uint64_t uiSinceGain = 0;
    uiImproveMoves = 0;
    dImproveToFinal = 0;
    for (;;) {
        if (vsStrands.size() >= uiSeqMax) { sImproveStop = "set is full (SeqMax)"; return; }
        if (uiSinceGain >= uiOptPatience) { sImproveStop = "no gain in " + std::to_string(uiSinceGain) + " moves"; return; }
        if (Elapsed() >= double(uiOptImproveTime)) {
            sImproveStop = "time limit of " + std::to_string(uiOptImproveTime) + " s";
            return;
        }
        // One round: uiJobs moves on the same set, side by side, then applied
        // in a fixed order (larger gains first, then by number), each only
        // if it still fits the set as the earlier ones left it; so the
        // outcome does not depend on timing.
        std::vector<std::thread> vThreads;
        for (uint32_t t = 1; t < uiJobs; ++t)
            vThreads.emplace_back(EvaluateMoves, std::ref(vWork), uiSeedBase, uiImproveMoves, t, uiJobs);
        EvaluateMoves(vWork, uiSeedBase, uiImproveMoves, 0, uiJobs);
        for (std::thread& th : vThreads) th.join();
        std::vector<std::pair<long, uint32_t>> vOrder;
        for (uint32_t j = 0; j < uiRound; ++j)
            vOrder.emplace_back(long(vWork[j].viRemoved.size()) - long(vWork[j].viChosen.size()), j);
        std::sort(vOrder.begin(), vOrder.end());
        bool bGained = false;
        for (const auto& [iLoss, j] : vOrder)
            if (ApplyMove(vWork[j]) > 0) bGained = true;
        uiImproveMoves += uiRound;
        uiSinceGain = bGained ? 0 : uiSinceGain + uiRound;
        if (bGained) dImproveToFinal = Elapsed();
        if (uiImproveMoves == uiRound && vsStrands.empty()) { sImproveStop = "no strand fits"; return; }
    }
}

// ---- Exported functions ----

void ImproveSetBegin()
{
    RecordNeighbourStart();
}

std::vector<std::string> ImproveGreedyStrands()
{
    std::vector<std::string> vsGreedy;
    const size_t uiWindows = uiLength >= uiCriton ? uiLength - uiCriton + 1 : 0;
    const size_t uiBase = vsForb0.size();
    if (uiWindows == 0 || vsForb.size() < uiBase) return vsGreedy;
    // Each strand left its windows in order, then those of its complement.
    for (size_t at = uiBase; at + 2 * uiWindows <= vsForb.size(); at += 2 * uiWindows) {
        std::string s = vsForb[at];
        for (size_t i = 1; i < uiWindows; ++i) s += vsForb[at + i].back();
        vsGreedy.push_back(s);
    }
    return vsGreedy;
}

void ImproveSet(uint32_t uiSet)
{
    const std::vector<std::string> vsGreedy = ImproveGreedyStrands();
    uiImproveBefore = uint32_t(vsGreedy.size());
    uiImproveAfter = uiImproveBefore;
    uiImproveMoves = 0;
    dImproveToFinal = 0;
    if (vsGreedy.size() != uiSeqCount || uiCriton > uiCritonMax || uiLength < uiCriton) {
        sImproveStop = "not run (the set could not be read back)";
    } else {
        SetUpSearch(vsGreedy);
        if (!OrderExists(SetDeadlines(vsStrands)) || !FinalSetHolds(vsGreedy)) {
            sImproveStop = "not run (the set breaks a rule as read back)";
        } else {
            RunMoves(uiSet);
            OrderForWriting();
            if (vsStrands.size() > vsGreedy.size() && !FinalSetHolds(vsStrands)) {
                sImproveStop += "; the improved set failed the final check and was dropped";
                vsStrands = vsGreedy;
            }
            uiImproveAfter = uint32_t(vsStrands.size());
            if (vsStrands.size() > vsGreedy.size()) {
                WriteImprovedSet(uiSet);
                SyncEngineState();
            }
        }
    }
    const std::string sOutcome = OutcomeText();
    std::cout << sOutcome << std::endl;
    // The log ends without a line break; each outcome line starts with one.
    const std::string sLog = Name + "log.txt";
    if (!WriteFileChecked(sLog, "a", "\nSet " + std::to_string(uiSet) + ": " + sOutcome) || !SyncFileChecked(sLog))
        RewriteFailed();
}
