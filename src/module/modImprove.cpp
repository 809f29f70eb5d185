#include "modImprove.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "modBaseComb.h"
#include "modChecks.h"
#include "modCoding.h"
#include "modConfig.h"
#include "modDistanceRules.h"
#include "modEnergyWindows.h"
#include "modGener.h"
#include "modImproveDeadlines.h"
#include "modImproveMoves.h"
#include "modImprovePacking.h"
#include "modImproveRules.h"
#include "modRecords.h"
#include "modSeqFiles.h"
#include "modShared.h"

// The outcome of the last improved set, as the outcome line reports it.
static uint32_t uiImproveBefore; // strands before the search
static uint32_t uiImproveAfter;  // strands after it
static uint64_t uiImproveMoves;  // moves tried
static double dImproveToFinal;   // seconds the search took to reach its final size
static std::string sImproveStop; // why the search stopped, as the console shows it
// The set under improvement, in written order.
static std::vector<std::string> vsStrands;

void ResetImprove()
{
    uiImproveBefore = 0;
    uiImproveAfter = 0;
    uiImproveMoves = 0;
    dImproveToFinal = 0;
    sImproveStop.clear();
    vsStrands.clear();
}

// ---- Setting up and finishing ----

// Prepares the rules and the piece tables of the set on the main thread and
// takes the greedy strands as the set under improvement.
static void SetUpSearch(const std::vector<std::string>& vsGreedy)
{
    ImproveRulesBegin();
    CollectPieces();
    vsStrands = vsGreedy;
}

// Every rule once more on the final set: the engine's own structure tests
// (InSeqTest) and forbidden index, then the improvement's criton and
// deadline rules for the criton library and the neighbour pieces of each
// strand's position, the set rule and the energy windows.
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
    return std::adjacent_find(vuiSeen.begin(), vuiSeen.end()) == vuiSeen.end() && WindowsSetHolds(vsSet) &&
           DistanceSetHolds(vsSet);
}

// The final order: by deadline when neighbours are paired, else as held.
static void OrderForWriting()
{
    if (!bNeighboringsequences) return;
    std::vector<std::pair<uint32_t, size_t>> vKeys;
    for (size_t i = 0; i < vsStrands.size(); ++i) vKeys.emplace_back(StrandDeadline(vsStrands[i]), i);
    std::stable_sort(vKeys.begin(), vKeys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> vsOrdered;
    for (const auto& key : vKeys) vsOrdered.push_back(vsStrands[key.second]);
    vsStrands = std::move(vsOrdered);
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

// Hands the final strands to the set's records, which replace the set
// file and the exports, and lists them on the console unless a signal
// stopped the moves (the run then ends after the set, without the list).
static void WriteImprovedSet(uint32_t uiSet, bool bStopped)
{
    std::vector<std::string> vsNeighbours;
    for (size_t k = 0; k < vsStrands.size(); ++k)
        vsNeighbours.push_back(bNeighboringsequences ? NeighbourAt(k) : std::string());
    RecordReplaceSet(uiSet, vsStrands, vsNeighbours);
    if (bStopped) return;
    std::cout << "Improved set:" << std::endl;
    for (size_t k = 0; k < vsStrands.size(); ++k)
        std::cout << (k + 1) << ". sequence: " << StrandLine(vsStrands[k], vsNeighbours[k]) << std::endl;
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

// ---- Exported functions ----

void ImproveSetBegin()
{
    DeadlinesSetBegin();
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

uint32_t ImproveSet(uint32_t uiSet, const std::vector<std::string>& vsStart, uint32_t uiStartCount)
{
    const std::vector<std::string>& vsGreedy = vsStart;
    uiSeqCount = uiStartCount;
    uiImproveBefore = uint32_t(vsGreedy.size());
    uiImproveAfter = uiImproveBefore;
    uiImproveMoves = 0;
    dImproveToFinal = 0;
    // The signal that stopped the moves (0 when none did) and their time.
    int iStopSignal = 0;
    double dSeconds = 0;
    if (vsGreedy.size() != uiSeqCount || uiCriton > uiCritonMax || uiLength < uiCriton) {
        sImproveStop = "not run (the set could not be read back)";
    } else {
        SetUpSearch(vsGreedy);
        if (!OrderExists(SetDeadlines(vsStrands)) || !FinalSetHolds(vsGreedy)) {
            sImproveStop = "not run (the set breaks a rule as read back)";
        } else {
            const auto tMovesStart = std::chrono::steady_clock::now();
            const MovesOutcome outcome = RunMoves(uiSet, vsStrands);
            dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tMovesStart).count();
            iStopSignal = iInterruptSignal;
            uiImproveMoves = outcome.uiMoves;
            dImproveToFinal = outcome.dToFinal;
            sImproveStop = outcome.sStop;
            OrderForWriting();
            if (vsStrands.size() > vsGreedy.size() && !FinalSetHolds(vsStrands)) {
                sImproveStop += "; the improved set failed the final check and was dropped";
                vsStrands = vsGreedy;
            }
            uiImproveAfter = uint32_t(vsStrands.size());
            if (vsStrands.size() > vsGreedy.size()) {
                WriteImprovedSet(uiSet, iStopSignal != 0);
                SyncEngineState();
            }
        }
    }
    const std::string sOutcome = OutcomeText();
    std::cout << sOutcome << std::endl;
    RecordImprovementOutcome(uiSet, sOutcome, uiImproveBefore);
    // The set kept passed every rule: the final check, or for the set as
    // it came, the same check before the moves.
    if (iStopSignal != 0) RecordImprovementStopped(uiSet, iStopSignal, dSeconds, uiImproveAfter);
    return uiSeqCount;
}
