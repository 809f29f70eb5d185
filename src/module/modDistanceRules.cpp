/*
 * Judges strands against the distance options, first alone and then in pairs, with the cheap tests
 * ahead of the distance tables. The search's path keeps state: a strand is admitted against the
 * strands noted so far, and joins them only when the caller notes it afterwards. The whole-set
 * tests use no such state and compare the strands of the list they are given.
 */
#include "modDistanceRules.h"

#include "modDistance.h"
#include "modOptions.h"
#include "modTwoChannel.h"

// The search's accepted strands of the set being made.
static std::vector<std::string> vsDistanceAccepted; // in the order accepted
// Every strand in the list above belongs to this set; DistanceNoteAccepted empties the list before
// it changes the number.
static uint32_t uiDistanceSet;                      // the set they belong to

void ResetDistanceRules()
{
    vsDistanceAccepted.clear();
    uiDistanceSet = 0;
}

bool DistanceRulesGiven()
{
    return DistancePairRulesGiven() || bOptMaxRun || bOptTwoChannel;
}

bool DistancePairRulesGiven()
{
    return bOptMinHamming || bOptMinEdit || bOptMinSeqLev;
}

// True when a is at least each bound given from b (and, with bRc, from the
// reverse complement of b).
static bool FarEnough(std::string_view svA, std::string_view svB)
{
    // The bounded form returns the bound itself for any distance at or above it. With bound 5, a
    // distance of 7 comes back as 5 and passes, while 3 comes back as 3 and fails.
    if (bOptMinHamming && HammingWithin(svA, svB, uiOptMinHamming) < uiOptMinHamming) return false;
    if (bOptMinEdit && EditWithin(svA, svB, uiOptMinEdit) < uiOptMinEdit) return false;
    return !bOptMinSeqLev || SeqLevWithin(svA, svB, uiOptMinSeqLev) >= uiOptMinSeqLev;
}

bool DistanceStrandPasses(std::string_view svStrand)
{
    if (bOptMaxRun && LongestRun(svStrand) > uiOptMaxRun) return false;
    if (bOptTwoChannel && TwoChannelStartsGG(svStrand)) return false;
    // With no pair bound given, FarEnough tests nothing and the strand passes.
    return !bOptDistanceRc || FarEnough(svStrand, DistanceRevComp(svStrand));
}

bool DistancePrefixPasses(std::string_view svPrefix)
{
    return !bOptTwoChannel || !TwoChannelStartsGG(svPrefix);
}

bool DistancePairPasses(std::string_view svEarlier, std::string_view svLater)
{
    if (!DistancePairRulesGiven()) return true;
    if (!FarEnough(svEarlier, svLater)) return false;
    return !bOptDistanceRc ||
           (FarEnough(svEarlier, DistanceRevComp(svLater)) && FarEnough(svLater, DistanceRevComp(svEarlier)));
}

bool DistanceAdmit(uint32_t uiSet, const std::string& sStrand)
{
    if (!DistanceRulesGiven()) return true;
    if (!DistanceStrandPasses(sStrand)) return false;
    // For another set number the noted strands do not count, so the first strand of a new set has
    // no partner to fail against.
    if (!DistancePairRulesGiven() || uiSet != uiDistanceSet) return true;
    for (const std::string& sEarlier : vsDistanceAccepted)
        if (!DistancePairPasses(sEarlier, sStrand)) return false;
    return true;
}

void DistanceNoteAccepted(uint32_t uiSet, const std::string& sStrand)
{
    if (!DistancePairRulesGiven()) return;
    if (uiSet != uiDistanceSet) vsDistanceAccepted.clear();
    uiDistanceSet = uiSet;
    vsDistanceAccepted.push_back(sStrand);
}

bool DistanceSetHolds(const std::vector<std::string>& vsSet)
{
    if (!DistanceRulesGiven()) return true;
    for (const std::string& s : vsSet)
        if (!DistanceStrandPasses(s)) return false;
    return DistanceNewHold(vsSet, 0);
}

bool DistanceNewHold(const std::vector<std::string>& vsSet, size_t uiFirstNew)
{
    if (!DistancePairRulesGiven()) return true;
    // Pairs of two earlier strands are not measured again. With 5 strands and uiFirstNew 3, this
    // tests 3 + 4 = 7 pairs instead of 10; with uiFirstNew 0 it tests all.
    for (size_t j = uiFirstNew; j < vsSet.size(); ++j)
        for (size_t i = 0; i < j; ++i)
            if (!DistancePairPasses(vsSet[i], vsSet[j])) return false;
    return true;
}

std::string DistanceRulesLogText()
{
    if (!DistanceRulesGiven()) return "";
    std::string sRules, sOptions;
    // Rule and option are appended together, so both lists keep the same order.
    const auto Add = [&](bool bGiven, const std::string& sRule, const char* pcOption) {
        if (!bGiven) return;
        sRules += (sRules.empty() ? "" : ", ") + sRule;
        sOptions += (sOptions.empty() ? "" : ", ") + std::string(pcOption);
    };
    const std::string sRc = bOptDistanceRc ? " (reverse complements too)" : "";
    Add(bOptMinHamming, "Hamming distance at least " + std::to_string(uiOptMinHamming) + sRc, "--min-hamming");
    Add(bOptMinEdit, "edit distance at least " + std::to_string(uiOptMinEdit) + sRc, "--min-edit");
    Add(bOptMinSeqLev, "Sequence-Levenshtein distance at least " + std::to_string(uiOptMinSeqLev) + sRc,
        "--min-seqlev");
    Add(bOptMaxRun, "longest run of one base " + std::to_string(uiOptMaxRun), "--max-run");
    Add(bOptTwoChannel, "no strand starting with GG", "--two-channel");
    return "Distance rules: " + sRules + " (" + sOptions + ")\n";
}
