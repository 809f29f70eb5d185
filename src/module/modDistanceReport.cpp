/*
 * Turns the strands of one set into distance figures, and those figures into check lines or a row
 * of a table. One pass measures every reported kind twice, among the strands and to their reverse
 * complements, and both writers read only that result. The reported kinds come from the options,
 * which must stay the same between measuring and writing, or header and rows would disagree on
 * their columns.
 */
#include "modDistanceReport.h"

#include "modDistanceRules.h"
#include "modOptions.h"

bool DistanceReportWanted()
{
    return bOptDistances || DistancePairRulesGiven();
}

std::vector<DistanceKind> DistanceKindsReported()
{
    // Hamming must stay first: DistanceReportOf takes entry 0 of each figures list as the start of
    // the bounds for the later kinds.
    std::vector<DistanceKind> veKinds{dkHamming, dkEdit};
    if (bOptSeqLev || bOptMinSeqLev) veKinds.push_back(dkSeqLev);
    return veKinds;
}

DistanceSetReport DistanceReportOf(const std::vector<std::string>& vsStrands, const std::vector<uint32_t>& vuiNumbers,
                                   uint32_t uiLeftOut, bool bWindowKept, uint32_t uiWindow)
{
    DistanceSetReport dsr;
    dsr.vuiNumbers = vuiNumbers;
    dsr.uiLeftOut = uiLeftOut;
    dsr.bWindowKept = bWindowKept;
    dsr.uiWindow = uiWindow;
    // The minimum needs a real length to start from; starting at 0 it would stay 0. An empty set
    // keeps 0.
    dsr.uiLength = vsStrands.empty() ? 0 : uint32_t(vsStrands[0].size());
    for (const std::string& s : vsStrands) dsr.uiLength = std::min(dsr.uiLength, uint32_t(s.size()));
    // Hamming comes first: its nearest distances bound the others.
    for (DistanceKind eKind : DistanceKindsReported()) {
        // The Hamming pass fills entry 0 before a later kind reads it. The two lists grow
        // together, so index k means the same kind in both.
        dsr.vdfAmong.push_back(eKind == dkHamming ? DistanceMeasure(vsStrands, eKind, false)
                                                  : DistanceMeasureAfter(vsStrands, eKind, dsr.vdfAmong[0]));
        dsr.vdfRc.push_back(eKind == dkHamming ? DistanceMeasure(vsStrands, eKind, true)
                                               : DistanceMeasureAfter(vsStrands, eKind, dsr.vdfRc[0]));
    }
    return dsr;
}

uint32_t DistanceGuaranteed(const DistanceSetReport& dsr)
{
    // The shortest strand has the fewest windows, so its value holds for the whole set. With
    // length 20 and window 5 there are 16 windows, and ceil(16 / 5) gives 4.
    return dsr.bWindowKept ? WindowRuleDistance(dsr.uiLength, dsr.uiWindow) : 0;
}

// "least 3 (2 pairs: 4 and 9, 5 and 7)" or, to reverse complements,
// "least 2 (1 pair: 4 and rc 9)"; "none" without a pair.
static std::string LeastText(const DistanceFigures& df, const std::vector<uint32_t>& vuiNumbers)
{
    if (df.vuiNearest.empty()) return "none (fewer than two strands)";
    std::string sText = "least " + std::to_string(df.uiMin) + " (" + std::to_string(df.uiPairsAtMin) +
                        (df.uiPairsAtMin == 1 ? " pair: " : " pairs: ");
    for (size_t k = 0; k < df.vPairsAtMin.size() && k < uiDistancePairsShown; ++k) {
        // The pairs hold indexes into the strands measured, which differ from the set's numbers
        // once a strand is left out. With strands 1, 3 and 4 measured, pair (1, 2) prints as "3
        // and 4".
        const auto [i, j] = df.vPairsAtMin[k];
        sText += (k == 0 ? "" : ", ") + std::to_string(vuiNumbers[i]) + (df.bRc ? " and rc " : " and ") +
                 std::to_string(vuiNumbers[j]);
    }
    // Counted from all pairs at the least distance, not from the shorter list kept: 250 pairs name
    // 10 and add "240 more".
    if (df.uiPairsAtMin > uiDistancePairsShown)
        sText += ", " + std::to_string(df.uiPairsAtMin - uiDistancePairsShown) + " more";
    return sText + ")";
}

// "3: 12, 4: 80, 5: 8": strands per nearest distance, the distances met.
static std::string HistogramText(const DistanceFigures& df)
{
    std::string sText;
    for (size_t d = 0; d < df.vuiHistogram.size(); ++d)
        if (df.vuiHistogram[d] != 0)
            sText += (sText.empty() ? "" : ", ") + std::to_string(d) + ": " + std::to_string(df.vuiHistogram[d]);
    return sText;
}

std::string DistanceReportText(const DistanceSetReport& dsr, const std::string& sPrefix)
{
    const std::string sHead = "distance " + sPrefix;
    std::string sText = sHead + "measured: " + std::to_string(dsr.vuiNumbers.size()) +
                        (dsr.vuiNumbers.size() == 1 ? " strand" : " strands") + ", every pair";
    if (dsr.uiLeftOut != 0) sText += " (" + std::to_string(dsr.uiLeftOut) + " left out: letters other than A, C, G, T)";
    sText += "\n";
    for (size_t k = 0; k < dsr.vdfAmong.size(); ++k) {
        const char* pcName = DistanceKindName(dsr.vdfAmong[k].eKind);
        sText += sHead + pcName + ": " + LeastText(dsr.vdfAmong[k], dsr.vuiNumbers) + "\n";
        sText += sHead + pcName + " to reverse complements: " + LeastText(dsr.vdfRc[k], dsr.vuiNumbers) + "\n";
        // A single strand has no partner among the strands, so its histogram line is dropped.
        if (!dsr.vdfAmong[k].vuiNearest.empty())
            sText += sHead + pcName + " nearest, strands per distance: " + HistogramText(dsr.vdfAmong[k]) + "\n";
    }
    sText += sHead + "window rule: ";
    if (dsr.bWindowKept)
        sText += "no two strands share a window of " + std::to_string(dsr.uiWindow) +
                 " bases, so every edit distance is at least " + std::to_string(DistanceGuaranteed(dsr)) + "\n";
    else sText += "strands share windows of " + std::to_string(dsr.uiWindow) + " bases, so it guarantees no distance\n";
    return sText;
}

std::string DistanceTsvHeader()
{
    std::string sText = "set\tstrands";
    for (DistanceKind eKind : DistanceKindsReported()) {
        const char* pcName = eKind == dkHamming ? "hamming" : eKind == dkEdit ? "edit" : "seqlev";
        // These four columns per kind follow the order in which DistanceTsvRow joins its cells.
        // Two kinds give 2 + 2 * 4 + 1 = 11 columns, three give 15.
        for (const char* pcColumn : {"_min", "_pairs", "_rc_min", "_rc_pairs"}) {
            sText += '\t';
            sText += pcName;
            sText += pcColumn;
        }
    }
    return sText + "\twindow_rule_distance\n";
}

std::string DistanceTsvRow(const DistanceSetReport& dsr, const std::string& sSet)
{
    std::string sText = sSet + "\t" + std::to_string(dsr.vuiNumbers.size());
    const auto Cells = [&](const DistanceFigures& df) {
        // Without a pair both cells stay empty but keep their tabs, so later columns do not shift
        // and no least distance of 0 is claimed.
        if (df.vuiNearest.empty()) return std::string("\t\t");
        std::string sCells = "\t";
        sCells += std::to_string(df.uiMin);
        sCells += '\t';
        sCells += std::to_string(df.uiPairsAtMin);
        return sCells;
    };
    for (size_t k = 0; k < dsr.vdfAmong.size(); ++k) sText += Cells(dsr.vdfAmong[k]) + Cells(dsr.vdfRc[k]);
    sText += '\t';
    sText += std::to_string(DistanceGuaranteed(dsr));
    return sText + "\n";
}
