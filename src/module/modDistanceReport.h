// The distance report of a set: its least Hamming and edit distance (and
// Sequence-Levenshtein distance with --seqlev or --min-seqlev), among its
// strands and to their reverse complements, the pairs at the least, how
// many strands have their nearest partner at each distance, and the edit
// distance the window rule guarantees. The check writes it as lines, runs
// with --tsv as a row of distances.tsv, and the page as a section; all of
// them from one DistanceSetReport.
//
// Kept in step with: the check (modCheck), which hands the report its sets
// and whether each keeps the window rule; the page (modReport).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modDistance.h"

// Pairs the check's lines name at a least distance; the rest are counted.
inline constexpr size_t uiDistancePairsShown = 10;

// The distance figures of one set.
struct DistanceSetReport {
    std::vector<uint32_t> vuiNumbers;      // the number in its set of each strand measured (from 1)
    uint32_t uiLeftOut = 0;                // strands not measured (letters other than A, C, G, T)
    std::vector<DistanceFigures> vdfAmong; // per kind reported: among the strands
    std::vector<DistanceFigures> vdfRc;    // per kind reported: to the reverse complements
    bool bWindowKept = false;              // no two strands share a window of uiWindow letters (nor its rc)
    uint32_t uiLength = 0;                 // the shortest strand measured
    uint32_t uiWindow = 0;                 // L_c
};

// True when the distances are reported: --distances or a distance rule on pairs.
bool DistanceReportWanted();

// The kinds reported: Hamming and edit, and Sequence-Levenshtein with
// --seqlev or --min-seqlev.
std::vector<DistanceKind> DistanceKindsReported();

// The figures of the strands vsStrands (those of A, C, G, T; vuiNumbers
// their numbers in the set), with the window rule's verdict.
DistanceSetReport DistanceReportOf(const std::vector<std::string>& vsStrands, const std::vector<uint32_t>& vuiNumbers,
                                   uint32_t uiLeftOut, bool bWindowKept, uint32_t uiWindow);

// The edit distance the window rule guarantees the set (0 when it does not keep the rule).
uint32_t DistanceGuaranteed(const DistanceSetReport& dsr);

// The report's lines, each begun with "distance " and sPrefix ("set NAME " or "").
std::string DistanceReportText(const DistanceSetReport& dsr, const std::string& sPrefix);

// The header row of distances.tsv, and the row of one set (sSet its name or number).
std::string DistanceTsvHeader();
std::string DistanceTsvRow(const DistanceSetReport& dsr, const std::string& sSet);
