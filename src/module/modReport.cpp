#include "modReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <type_traits>

#include "modCheck.h"
#include "modChecks.h"
#include "modConfig.h"
#include "modDistanceReport.h"
#include "modEnergy.h"
#include "modEnergyPhysical.h"
#include "modEnergyWindows.h"
#include "modOptions.h"
#include "modOutput.h"
#include "modRecords.h"
#include "modReportSvg.h"
#include "modSeqFiles.h"
#include "modShared.h"
#include "modThermo.h"
#include "modTwoChannel.h"

// Lines that are not strands listed in a check's page, at most.
static const size_t uiNotStrandsKept = 50;
// Violations shown in the row of a failing strand, at most.
static const size_t uiViolationsShown = 6;
// Sets whose strands are listed one by one in the page's data (larger
// sets carry their histograms only), and that get the heatmap of pairwise
// dimer dG with --energy. The dimers between strands follow strands.tsv:
// sets of up to uiPhysicalPairwiseMax strands (modEnergyPhysical).
// The same limit holds for the table of strands.
static const size_t uiReportPerStrandMax = 5000;
static const size_t uiReportHeatmapMax = uiPhysicalMatrixMax;
// Rows of the table of the most stable pairs.
static const size_t uiReportPairRows = uiPhysicalReportPairs;

// Set by ReportCommandLine and read by ReportRun and ReportCheck, for the table as well as for the
// JSON.
static std::string sReportCommand; // the command line, each argument quoted where needed

void ResetReport()
{
    sReportCommand.clear();
}

// ------------------------------------------------------------ text

static std::string JsonText(const std::string& s)
{
    std::string sOut = "\"";
    // Unsigned, so that bytes of UTF-8 text above 0x7F do not compare as negative and fall under
    // the control characters; they pass unchanged.
    for (const unsigned char c : s) {
        if (c == '"' || c == '\\') sOut += std::string("\\") + char(c);
        else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            char acCode[8];
            std::snprintf(acCode, sizeof acCode, "\\u%04x", c);
            sOut += acCode;
        } else sOut += char(c);
    }
    return sOut + "\"";
}

template <typename T>
static std::string JsonList(const std::vector<T>& v)
{
    std::string s = "[";
    for (size_t k = 0; k < v.size(); ++k) {
        if (k) s += ",";
        if constexpr (std::is_integral_v<T>) s += std::to_string(v[k]);
        else s += SvgNumber(double(v[k]));
    }
    return s + "]";
}

// Quotes an argument for a POSIX shell, so that the command line shown in the report can be pasted
// and run again.
static std::string ShellWord(const std::string& s)
{
    // Words made only of characters without a meaning to the shell stay bare. The empty argument
    // has to be quoted too, or it would vanish from the line.
    if (!s.empty() && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-./=:,+@%") ==
                          std::string::npos)
        return s;
    std::string sOut = "'";
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'.
    for (const char c : s) sOut += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return sOut + "'";
}

// Joins the program name and its arguments with blanks, each quoted by ShellWord, replacing what
// an earlier call stored.
void ReportCommandLine(int argc, char** argv)
{
    sReportCommand.clear();
    for (int k = 0; k < argc; ++k) sReportCommand += (k ? " " : "") + ShellWord(argv[k]);
}

// ----------------------------------------------------- nearest approach

// 2-bit code of a base; 4 for any other letter.
static unsigned BaseCode(char c)
{
    // The numbering makes 3 - code the complement (A 0 with T 3, C 1 with G 2), which
    // SharedAtLength relies on. Lower-case letters count as no base.
    switch (c) {
    case 'A': return 0;
    case 'C': return 1;
    case 'G': return 2;
    case 'T': return 3;
    default: return 4;
    }
}

// Marks the strands that share a window of k letters with another strand
// or its reverse complement: every window as its canonical code (the lower
// of its code and its reverse complement's) with the strand number below
// it, sorted, so that equal windows lie together.
static void SharedAtLength(const std::vector<std::string>& vsStrands, uint32_t k, unsigned uiIndexBits,
                           std::vector<uint64_t>& vuiKeys, std::vector<char>& vbShared)
{
    // The buffers belong to the caller and are emptied here without giving up their memory, since
    // ReportNearestApproach calls this once for each length.
    vuiKeys.clear();
    size_t uiWindows = 0;
    // An upper bound for the number of keys: windows holding a letter that is no base are counted
    // here but not stored later.
    for (const std::string& s : vsStrands) uiWindows += s.size() >= k ? s.size() - k + 1 : 0;
    vuiKeys.reserve(uiWindows);
    // Keeps the low 2 * k bits, for k = 3 the value 63. A shift by 64 is undefined in C++, hence
    // the separate case from k = 32 on.
    const uint64_t uiMask = k >= 32 ? ~uint64_t(0) : (uint64_t(1) << (2 * k)) - 1;
    for (size_t i = 0; i < vsStrands.size(); ++i) {
        const std::string& s = vsStrands[i];
        uint64_t uiFwd = 0, uiRev = 0;
        size_t uiValid = 0; // letters since the last one that is no base
        for (size_t p = 0; p < s.size(); ++p) {
            const unsigned uiCode = BaseCode(s[p]);
            if (uiCode > 3) {
                uiValid = 0;
                continue;
            }
            // Both codes roll along the strand, so a window costs the same at any length. The new
            // base enters the forward code at the low end, and the mask drops the base that
            // leaves.
            uiFwd = ((uiFwd << 2) | uiCode) & uiMask;
            // The complement of the new base enters at the high end, which builds the reverse
            // complement. For k = 2, "AC" gives forward 1 and reverse 11, and "GT" gives 11 and 1;
            // both get the canonical code 1 and so count as shared.
            uiRev = (uiRev >> 2) | (uint64_t(3 - uiCode) << (2 * (k - 1)));
            // A window counts only after k valid bases in a row; by then the bases before the last
            // invalid letter have been shifted out of both codes. The key needs 2 * k +
            // uiIndexBits bits, which must not exceed 64; uiCap of the caller keeps to that.
            if (++uiValid >= k) vuiKeys.push_back((std::min(uiFwd, uiRev) << uiIndexBits) | i);
        }
    }
    std::sort(vuiKeys.begin(), vuiKeys.end());
    // Clears the marks of the previous length, because the caller reuses the same vector.
    vbShared.assign(vsStrands.size(), 0);
    const uint64_t uiIndexMask = (uint64_t(1) << uiIndexBits) - 1;
    // Walks over runs of equal windows, from a up to but not including b. A window that occurs
    // twice within one strand makes a run too, but with the same strand number at both ends, so it
    // marks nothing.
    for (size_t a = 0; a < vuiKeys.size();) {
        size_t b = a + 1;
        while (b < vuiKeys.size() && (vuiKeys[b] >> uiIndexBits) == (vuiKeys[a] >> uiIndexBits)) ++b;
        // Sorted by strand within the window: two strands differ at the ends.
        if ((vuiKeys[a] & uiIndexMask) != (vuiKeys[b - 1] & uiIndexMask))
            for (size_t c = a; c < b; ++c) vbShared[vuiKeys[c] & uiIndexMask] = 1;
        a = b;
    }
}

// Returns for each strand the longest stretch of bases it shares with another strand or its
// reverse complement, 0 where there is none. uiStart is only the length the search begins at: a
// guess near the answers saves passes and does not change them. uiCap receives the longest length
// measured; a result equal to it may stand for a longer stretch.
std::vector<uint32_t> ReportNearestApproach(const std::vector<std::string>& vsStrands, uint32_t uiStart,
                                            uint32_t& uiCap)
{
    const size_t n = vsStrands.size();
    std::vector<uint32_t> vuiLongest(n, 0);
    // Bits needed to hold the strand numbers 0 to n - 1: 1000 strands take 10 bits.
    unsigned uiIndexBits = 1;
    while (uiIndexBits < 40 && (uint64_t(1) << uiIndexBits) < n) ++uiIndexBits;
    size_t uiLongestStrand = 0;
    for (const std::string& s : vsStrands) uiLongestStrand = std::max(uiLongestStrand, s.size());
    // The window code gets the bits that the strand number leaves free, two for each base. With
    // 1000 strands that is (64 - 10) / 2 = 27 bases, or the longest strand if that is shorter.
    uiCap = uint32_t(std::min<size_t>(uiLongestStrand, (64 - uiIndexBits) / 2));
    // One strand has no other to share with, and no letters give no windows. uiCap is set before
    // this return, since the caller reads it in any case.
    if (n < 2 || uiCap == 0) return vuiLongest;
    // Length 0 would shift by a negative count in SharedAtLength, and lengths above uiCap would
    // not fit the key.
    uiStart = std::clamp<uint32_t>(uiStart, 1, uiCap);
    std::vector<uint64_t> vuiKeys;
    std::vector<char> vbShared;
    // A stretch shared at k letters is shared at every shorter length: up
    // from uiStart while some strand still shares, then down for the rest.
    SharedAtLength(vsStrands, uiStart, uiIndexBits, vuiKeys, vbShared);
    // Counts the strands that have no length yet. It equals n after the first pass if nothing is
    // shared at uiStart, and then the upward search is skipped.
    size_t uiLeft = n;
    for (size_t i = 0; i < n; ++i)
        if (vbShared[i]) vuiLongest[i] = uiStart, --uiLeft;
    // Longer lengths overwrite shorter ones, so each strand keeps the last length at which it
    // still shared. uiLeft needs no change here: a strand sharing at k letters also shared at
    // uiStart and has been counted.
    for (uint32_t k = uiStart + 1; uiLeft < n && k <= uiCap; ++k) {
        SharedAtLength(vsStrands, k, uiIndexBits, vuiKeys, vbShared);
        bool bAny = false;
        for (size_t i = 0; i < n; ++i)
            if (vbShared[i]) vuiLongest[i] = k, bAny = true;
        // If no strand shares k letters, none can share k + 1.
        if (!bAny) break;
    }
    // Going down, the first length that marks a strand is its longest, so later passes must not
    // overwrite it; the test for 0 sees to that. The loop ends when every strand has a length or
    // at k = 0, which is tested before k is lowered again and could wrap.
    for (uint32_t k = uiStart - 1; uiLeft > 0 && k >= 1; --k) {
        SharedAtLength(vsStrands, k, uiIndexBits, vuiKeys, vbShared);
        for (size_t i = 0; i < n; ++i)
            if (vbShared[i] && vuiLongest[i] == 0) vuiLongest[i] = k, --uiLeft;
    }
    return vuiLongest;
}

// ------------------------------------------------------------ histograms

static std::string JsonHistogram(const Histogram& h)
{
    return "{\"lo\":" + SvgNumber(h.dLo) + ",\"step\":" + SvgNumber(h.dStep) +
           ",\"whole\":" + (h.bWhole ? "true" : "false") + ",\"counts\":" + JsonList(h.vuiCount) + "}";
}

// --------------------------------------------------------- the figures

// One set as the page shows it.
struct ReportSet {
    std::string sTitle;                                     // "Set 1", "set A", "strands checked"
    std::vector<std::pair<std::string, std::string>> vRows; // what the set file says: label, value
    std::vector<std::string> vsStrands;                     // the strands, A C G T
    std::vector<std::string> vsLabels;                      // how a check names them; empty: by place, from 1
    const PhysicalFigures* ppf = nullptr;                   // their energy figures as the check or the records
                                                            // computed them; null: the page computes them
    const std::vector<float>* pvfDeltaG = nullptr;          // their deltaG as the records computed it; null: the
                                                            // page computes it
    const DistanceSetReport* pdsr = nullptr;                // their distances as the check measured them; null:
                                                            // the page measures them when they are reported
};

// A figure block: the plot and the caption under it.
static std::string Figure(const std::string& sSvg, const std::string& sCaption)
{
    // Puts both texts in unchanged, so a caption may hold markup and has to bring its inserted
    // values already escaped.
    return "<figure>\n" + sSvg + "<figcaption>" + sCaption + "</figcaption>\n</figure>\n";
}

// The limits are shifted by half a base so that the lines run outside the permitted bars: a window
// of 8 to 12 has its lines at 7.5 and 12.5. The labels point away from the window to keep the bars
// free.
static std::vector<Marker> GCMarkers()
{
    if (!bGCCount) return {};
    return {{double(uiGCmin) - 0.5, "GC_min " + std::to_string(uiGCmin), true},
            {double(uiGCmax) + 0.5, "GC_max " + std::to_string(uiGCmax), false}};
}

// The Tm window of the settings (--tm-min, --tm-max) as markers.
static std::vector<Marker> TmMarkers()
{
    std::vector<Marker> vm;
    if (bOptTmMin) vm.push_back({dOptTmMin, "tm-min " + WindowsBoundText(dOptTmMin), true});
    if (bOptTmMax) vm.push_back({dOptTmMax, "tm-max " + WindowsBoundText(dOptTmMax), false});
    return vm;
}

// The bounds of the Tm window, for the range of the Tm plot.
static std::vector<double> TmBounds()
{
    std::vector<double> vd;
    if (bOptTmMin) vd.push_back(dOptTmMin);
    if (bOptTmMax) vd.push_back(dOptTmMax);
    return vd;
}

// Energy figures as every output writes them (two decimals).
static std::string NumberList(const std::vector<double>& vd)
{
    std::string s = "[";
    // Built step by step: g++ 12 warns falsely about "," + std::string.
    for (size_t k = 0; k < vd.size(); ++k) {
        if (k) s += ',';
        s += PhysicalNumber(vd[k]);
    }
    return s + "]";
}

// The energy figures of a set with --energy: as the check or the records
// computed them, else computed here into pfOwn (every pair for sets of up
// to uiPhysicalPairwiseMax strands, as strands.tsv).
static const PhysicalFigures& SetEnergy(const ReportSet& set, PhysicalFigures& pfOwn)
{
    if (set.ppf != nullptr) return *set.ppf;
    const size_t n = set.vsStrands.size();
    if (n >= 2 && n <= uiPhysicalPairwiseMax) PhysicalCompute(set.vsStrands, uiOptJobs, uiReportPairRows, pfOwn);
    else PhysicalComputeStrands(set.vsStrands, pfOwn);
    return pfOwn;
}

// A lower bound of the settings as a marker on its plot; none when not given.
static std::vector<Marker> BoundMarker(bool bGiven, double dBound, const std::string& sName)
{
    if (!bGiven) return {};
    return {{dBound, sName + " " + WindowsBoundText(dBound), true}};
}

// The most stable pairs of the set and homodimers (uiA == uiB) that form,
// most stable first: the pairs the energy figures kept, else each strand's
// worst dimer once per pair, as the check's list of them.
static std::vector<EnergyPair> WorstPairs(const PhysicalFigures& pf)
{
    std::vector<EnergyPair> vep = pf.vepWorstPairs;
    if (vep.empty())
        for (size_t i = 0; i < pf.vuiPartner.size() && i < pf.vdWorstDimer.size(); ++i) {
            const uint32_t j = pf.vuiPartner[i];
            if (j == i || (j < i && j < pf.vuiPartner.size() && pf.vuiPartner[j] == i)) continue;
            vep.push_back({uint32_t(std::min<size_t>(i, j)), uint32_t(std::max<size_t>(i, j)), pf.vdWorstDimer[i]});
        }
    for (size_t k = 0; k < pf.vdHomodimer.size(); ++k)
        if (pf.vdHomodimer[k] < 0) vep.push_back({uint32_t(k), uint32_t(k), pf.vdHomodimer[k]});
    std::stable_sort(vep.begin(), vep.end(),
                     [](const EnergyPair& x, const EnergyPair& y) { return x.dDeltaG < y.dDeltaG; });
    if (vep.size() > uiReportPairRows) vep.resize(uiReportPairRows);
    return vep;
}

// The label of strand k of the set: its name or number from the checked
// file, else its place from 1.
static std::string StrandLabel(const ReportSet& set, size_t k)
{
    return k < set.vsLabels.size() ? set.vsLabels[k] : std::to_string(k + 1);
}

// The table of the most stable pairs and homodimers, with their sequences
// (a homodimer's partner is "itself").
static std::string PairTable(const ReportSet& set, const std::vector<EnergyPair>& vep)
{
    const std::vector<std::string>& vsStrands = set.vsStrands;
    if (vep.empty()) return "";
    std::string s = "<h3>Most stable pairs</h3>\n<table class=\"strands\"><tr><th>Strand</th><th>Sequence</th>"
                    "<th>With strand</th><th>Sequence</th><th>dimer dG (kcal/mol)</th></tr>";
    for (const EnergyPair& ep : vep)
        s += "<tr><td class=\"num\">" + SvgHtml(StrandLabel(set, ep.uiA)) + "</td><td class=\"sequence\">" +
             SvgHtml(vsStrands[ep.uiA]) + "</td><td class=\"num\">" +
             (ep.uiA == ep.uiB ? std::string("itself") : SvgHtml(StrandLabel(set, ep.uiB))) +
             "</td><td class=\"sequence\">" + SvgHtml(vsStrands[ep.uiB]) + "</td><td class=\"num\">" +
             PhysicalNumber(ep.dDeltaG) + "</td></tr>";
    return s + "</table>\n";
}

// The energy plots of a set with --energy: worst dimer (pairs for sets of
// up to uiPhysicalPairwiseMax strands, as strands.tsv) and hairpin, each
// with the bound of the settings where one is given, and the heatmap for
// small sets. Appends their data to sJson.
static std::string EnergySection(const ReportSet& set, const PhysicalFigures& pf, const std::string& sId,
                                 std::string& sJson)
{
    const size_t n = set.vsStrands.size();
    const bool bPairs = n >= 2 && n <= uiPhysicalPairwiseMax;
    const Histogram hWorst =
        RealHistogram(pf.vdWorstDimer, bOptDimerMin ? std::vector<double>{dOptDimerMin} : std::vector<double>{});
    const Histogram hHairpin =
        RealHistogram(pf.vdHairpin, bOptHairpinMin ? std::vector<double>{dOptHairpinMin} : std::vector<double>{});
    sJson += ",\"hist_hairpin\":" + JsonHistogram(hHairpin);
    if (bPairs) sJson += ",\"hist_worst_dimer\":" + JsonHistogram(hWorst);
    if (n <= uiReportPerStrandMax) {
        sJson += ",\"hairpin\":" + NumberList(pf.vdHairpin) + ",\"homodimer\":" + NumberList(pf.vdHomodimer);
        if (bPairs) sJson += ",\"worst_dimer\":" + NumberList(pf.vdWorstDimer);
    }
    std::string s;
    if (n > uiPhysicalPairwiseMax)
        s += "<p class=\"note\">The dimers between strands are computed for sets of up to " +
             std::to_string(uiPhysicalPairwiseMax) + " strands, as for strands.tsv; this set has " + std::to_string(n) +
             ".</p>\n";
    const std::string sDimerBound =
        bOptDimerMin ? " The dashed line is the bound of --dimer-min: no dimer lies left of it." : "";
    if (bPairs)
        s += Figure(SvgHistogram(sId + "-worst", hWorst, "dG of the most stable dimer with another strand (kcal/mol)",
                                 "kcal/mol", BoundMarker(bOptDimerMin, dOptDimerMin, "dimer-min")),
                    "<b>Worst dimer.</b> For each strand, the free energy of the most stable dimer it forms with any "
                    "other strand of the set. More negative means a more stable, unwanted duplex; bars far to the "
                    "left are the strands to look at first." +
                        sDimerBound);
    s += Figure(SvgHistogram(sId + "-hairpin", hHairpin, "dG of the most stable hairpin (kcal/mol; 0: none)",
                             "kcal/mol", BoundMarker(bOptHairpinMin, dOptHairpinMin, "hairpin-min")),
                "<b>Hairpins.</b> For each strand, the free energy of its most stable hairpin; 0 means none forms." +
                    std::string(bOptHairpinMin ? " The dashed line is the bound of --hairpin-min." : ""));
    if (n >= 2 && n <= uiReportHeatmapMax) {
        // PhysicalCompute keeps every pair for the sets the heatmap is drawn for.
        const std::vector<double>& vdMatrix = pf.vdPairs;
        sJson += ",\"heatmap\":" + NumberList(vdMatrix);
        s += Figure(SvgHeatmap(sId + "-heat", vdMatrix, n) + "<p class=\"hover\" id=\"" + sId + "-heat-hover\"></p>",
                    "<b>Pairwise dimers.</b> Each cell is the dG of the most stable dimer of the strand of its row "
                    "with the strand of its column (the diagonal: a strand with itself); dark cells are the most "
                    "stable pairs, listed in the table of the most stable pairs. Drawn for sets of up to " +
                        std::to_string(uiReportHeatmapMax) + " strands." + sDimerBound);
    } else if (n > uiReportHeatmapMax) {
        s += "<p class=\"note\">The heatmap of pairwise dimers is drawn for sets of up to " +
             std::to_string(uiReportHeatmapMax) + " strands.</p>\n";
    }
    return s;
}

// Counts of A, C, G and T at each position of the strands.
static std::vector<std::array<uint64_t, 4>> Composition(const std::vector<std::string>& vsStrands, size_t uiLongest)
{
    // uiLongest must be at least the length of the longest strand, because positions are used as
    // indices without a further test.
    std::vector<std::array<uint64_t, 4>> vCounts(uiLongest, std::array<uint64_t, 4>{});
    for (const std::string& sStrand : vsStrands)
        for (size_t p = 0; p < sStrand.size(); ++p) {
            const unsigned uiCode = BaseCode(sStrand[p]);
            // Letters other than A, C, G and T are left out of the counts.
            if (uiCode < 4) ++vCounts[p][uiCode];
        }
    return vCounts;
}

static std::string CompositionJson(const std::vector<std::array<uint64_t, 4>>& vCounts)
{
    // A list with one entry per position, each holding the four counts in the order A, C, G, T.
    std::string s = "[";
    for (size_t p = 0; p < vCounts.size(); ++p)
        s += std::string(p ? "," : "") + "[" + std::to_string(vCounts[p][0]) + "," + std::to_string(vCounts[p][1]) +
             "," + std::to_string(vCounts[p][2]) + "," + std::to_string(vCounts[p][3]) + "]";
    return s + "]";
}

// The figures of a set: those of strands.tsv, from the functions its writer
// uses, and what the plots add.
struct SetFigures {
    std::vector<uint32_t> vuiGC;                       // G and C per strand
    std::vector<double> vdTm;                          // Tm per strand, degrees C
    // Stays empty with deltaG off, as does vsDeltaG; in that case neither the plot nor the data
    // mentions it.
    std::vector<double> vdDeltaG;                      // deltaG per strand with deltaG on
    std::vector<std::string> vsDeltaG;                 // the same as the records write it
    std::vector<std::array<uint64_t, 4>> vComposition; // A C G T counts per position
    std::vector<uint32_t> vuiNearest;                  // longest shared stretch per strand
    // Below uiLongest when the strand numbers leave too few bits for the longest windows; the
    // caption of the nearest-approach plot then says so.
    uint32_t uiCap = 0;                                // the longest stretch measured
    size_t uiLongest = 0;                              // the longest strand
    Histogram hGC, hTm, hDeltaG, hNearest;
};

// The figures of the set's strands; Tm from the set's energy figures when
// they came with it.
static SetFigures ComputeFigures(const ReportSet& set)
{
    const std::vector<std::string>& vsStrands = set.vsStrands;
    SetFigures sf;
    for (size_t k = 0; k < vsStrands.size(); ++k) {
        const std::string& sStrand = vsStrands[k];
        sf.vuiGC.push_back(GCcontent(sStrand));
        sf.vdTm.push_back(set.ppf != nullptr ? set.ppf->vdTm[k] : EnergyTm(sStrand));
        sf.uiLongest = std::max(sf.uiLongest, sStrand.size());
        if (!bPostProcess) continue;
        const float fDeltaG = set.pvfDeltaG != nullptr ? (*set.pvfDeltaG)[k] : PostProcess(sStrand);
        sf.vdDeltaG.push_back(double(fDeltaG));
        sf.vsDeltaG.push_back(DeltaGText(fDeltaG));
    }
    sf.vComposition = Composition(vsStrands, sf.uiLongest);
    sf.vuiNearest = ReportNearestApproach(vsStrands, uiCriton, sf.uiCap);
    sf.hGC = WholeHistogram(sf.vuiGC, bGCCount ? uiGCmin : UINT32_MAX, bGCCount ? uiGCmax : 0);
    sf.hTm = RealHistogram(sf.vdTm, TmBounds());
    sf.hDeltaG = RealHistogram(sf.vdDeltaG);
    sf.hNearest = WholeHistogram(sf.vuiNearest, 0, uiCriton);
    return sf;
}

// The figures in the page's data: per strand for sets of up to
// uiReportPerStrandMax strands, the histograms and base counts always.
static std::string FiguresJson(const std::vector<std::string>& vsStrands, const SetFigures& sf)
{
    // Begins with a comma in either case, because SetSection has already written the title and the
    // strand count of the object.
    std::string sJson;
    if (vsStrands.size() <= uiReportPerStrandMax) {
        sJson += ",\"sequence\":[";
        for (size_t k = 0; k < vsStrands.size(); ++k) sJson += (k ? "," : "") + JsonText(vsStrands[k]);
        sJson += "],\"gc\":" + JsonList(sf.vuiGC) + ",\"tm\":" + NumberList(sf.vdTm) +
                 ",\"nearest\":" + JsonList(sf.vuiNearest);
        if (bPostProcess) {
            sJson += ",\"deltaG\":[";
            // Already number text from DeltaGText, so it goes in without quotes.
            for (size_t k = 0; k < sf.vsDeltaG.size(); ++k) sJson += (k ? "," : "") + sf.vsDeltaG[k];
            sJson += "]";
        }
    }
    sJson += ",\"hist_gc\":" + JsonHistogram(sf.hGC) + ",\"hist_tm\":" + JsonHistogram(sf.hTm) +
             ",\"hist_nearest\":" + JsonHistogram(sf.hNearest);
    if (bPostProcess) sJson += ",\"hist_deltaG\":" + JsonHistogram(sf.hDeltaG);
    return sJson + ",\"composition\":" + CompositionJson(sf.vComposition);
}

// The plots of a set's figures, each with its caption.
static std::string FiguresPlots(const std::string& sId, const SetFigures& sf)
{
    const std::string sDegrees = "\xC2\xB0"
                                 "C";
    std::string s =
        Figure(SvgHistogram(sId + "-gc", sf.hGC, "G and C bases per strand (bases)", "G+C", GCMarkers()),
               "<b>GC count.</b> How many strands hold each number of G and C bases" +
                   std::string(bGCCount ? "; the dashed lines are the limits GC_min and GC_max of the settings."
                                        : "; the settings set no limit."));
    s += Figure(
        SvgHistogram(sId + "-tm", sf.hTm, "melting temperature Tm with the full complement (" + sDegrees + ")",
                     sDegrees, TmMarkers()),
        "<b>Melting temperature.</b> Tm of each strand with its perfect complement. A narrow spread means "
        "the strands behave alike in one protocol." +
            std::string(WindowsGiven() && (bOptTmMin || bOptTmMax)
                            ? " The dashed lines are the Tm window of the settings (" + SvgHtml(WindowsTmText()) + ")."
                            : ""));
    if (bPostProcess)
        s += Figure(SvgHistogram(sId + "-dg", sf.hDeltaG, "deltaG of the strand (kcal/mol)", "kcal/mol", {}),
                    "<b>Free energy.</b> deltaG of each strand as its set file gives it.");
    s += Figure(SvgComposition(sId + "-comp", sf.vComposition),
                "<b>Base composition by position.</b> Share of A, C, G and T at each position over all strands of "
                "the set. Equal bands mean no position bias; a band that swells at the first or last positions "
                "shows an end bias.");
    s += Figure(
        SvgHistogram(sId + "-near", sf.hNearest, "longest stretch shared with another strand (bases)", "bases",
                     {{double(uiCriton) - 0.5, "L_c " + std::to_string(uiCriton)}}),
        "<b>Nearest approach.</b> For each strand, the longest stretch it shares with any other strand of "
        "the set or with another strand's reverse complement. The set rule keeps every stretch of L_c = " +
            std::to_string(uiCriton) + " bases unique, so every bar of a valid set lies left of the line." +
            (sf.uiCap < sf.uiLongest ? " Stretches are measured up to " + std::to_string(sf.uiCap) + " bases." : ""));
    return s;
}

// The distances of a set (--distances or a distance rule): the least
// distances and their pairs as a table, the nearest distances as plots.
static std::string DistanceSection(const std::string& sId, const DistanceSetReport& dsr, std::string& sJson)
{
    std::string s, sTable = "<table class=\"kv\"><tr><th>Distance</th><th>Least between strands</th><th>Pairs"
                            "</th><th>Least to reverse complements</th><th>Pairs</th></tr>";
    sJson += ",\"distances\":{\"window_rule\":" + std::to_string(DistanceGuaranteed(dsr));
    const auto Cells = [](const DistanceFigures& df) {
        return df.vuiNearest.empty() ? std::string("<td>none</td><td></td>")
                                     : "<td class=\"num\">" + std::to_string(df.uiMin) + "</td><td class=\"num\">" +
                                           std::to_string(df.uiPairsAtMin) + "</td>";
    };
    for (size_t k = 0; k < dsr.vdfAmong.size(); ++k) {
        const DistanceFigures& df = dsr.vdfAmong[k];
        const std::string sName = DistanceKindName(df.eKind);
        sTable += "<tr><th>" + sName + "</th>" + Cells(df) + Cells(dsr.vdfRc[k]) + "</tr>";
        sJson += "," + JsonText(sName) + ":{\"least\":" + std::to_string(df.uiMin) +
                 ",\"pairs\":" + std::to_string(df.uiPairsAtMin) +
                 ",\"least_rc\":" + std::to_string(dsr.vdfRc[k].uiMin) +
                 ",\"pairs_rc\":" + std::to_string(dsr.vdfRc[k].uiPairsAtMin) + "}";
        if (df.vuiNearest.empty()) continue;
        const uint32_t uiGuaranteed = DistanceGuaranteed(dsr);
        const Histogram h = WholeHistogram(df.vuiNearest, uiGuaranteed == 0 ? UINT32_MAX : uiGuaranteed, 0);
        s += Figure(SvgHistogram(sId + "-dist" + std::to_string(k), h,
                                 "distance to the nearest other strand (" + sName + ")", "",
                                 uiGuaranteed == 0 || df.eKind == dkSeqLev
                                     ? std::vector<Marker>{}
                                     : std::vector<Marker>{{double(uiGuaranteed) - 0.5, "window rule"}}),
                    "<b>Nearest " + SvgHtml(sName) + " distance.</b> For each strand, the " + SvgHtml(sName) +
                        " distance to its nearest other strand, every pair measured." +
                        (uiGuaranteed == 0 || df.eKind == dkSeqLev
                             ? std::string()
                             : " The dashed line is the distance the window rule guarantees (" +
                                   std::to_string(uiGuaranteed) + "): every bar lies right of it."));
    }
    sJson += "}";
    return s + Figure(sTable + "</table>\n", "<b>Least distances.</b> The least distance of the set and the pairs "
                                             "at it, among its strands and from a strand to the reverse complement "
                                             "of a strand (its own included).");
}

// The colour balance per cycle of a set (--two-channel): the bases of each
// cycle and the shares of the strands that light the red channel (A, C),
// the green (A, T) and neither (G), a dark cycle marked; and the strands
// that start with GG.
static std::string TwoChannelSection(const ReportSet& set)
{
    const TwoChannelCheck tc = CheckTwoChannel(set.vsStrands);
    const auto Share = [](uint32_t uiPart, uint32_t uiAll) {
        char acText[16];
        std::snprintf(acText, sizeof acText, "%.1f %%", uiAll == 0 ? 0.0 : 100.0 * uiPart / double(uiAll));
        return std::string(acText);
    };
    std::string s = "<h3>Two-channel colour balance</h3>\n<p>" +
                    std::string(tc.bPasses ? "Every cycle has a signal and no strand starts with GG."
                                           : "The two-channel rule fails: ") +
                    (tc.bPasses ? "" : Plural(tc.vuiStartsGG.size(), "strand starts", "strands start") + " with GG, ");
    uint32_t uiDark = 0;
    for (const CycleBalance& cb : tc.vcb) uiDark += cb.bSignal ? 0 : 1;
    if (!tc.bPasses) s += Plural(uiDark, "cycle is", "cycles are") + " dark.";
    s += "</p>\n<table class=\"kv\"><tr><th>Cycle</th><th>A</th><th>C</th><th>G</th><th>T</th><th>Red (A, C)</th>"
         "<th>Green (A, T)</th><th>Dark (G)</th></tr>";
    for (size_t i = 0; i < tc.vcb.size(); ++i) {
        const uint32_t* a = tc.vcb[i].auiBases;
        const uint32_t n = a[0] + a[1] + a[2] + a[3];
        s += "<tr><th>" + std::to_string(i + 1) + "</th>";
        for (int b = 0; b < 4; ++b) s += "<td class=\"num\">" + std::to_string(a[b]) + "</td>";
        s += "<td class=\"num\">" + Share(a[0] + a[1], n) + "</td><td class=\"num\">" + Share(a[0] + a[3], n) +
             "</td><td class=\"num\">" + Share(a[2], n) + (tc.vcb[i].bSignal ? "" : " (no signal)") + "</td></tr>";
    }
    return s + "</table>\n";
}

// The strands of a set as a table that prints as it shows: number,
// sequence, GC, Tm, deltaG with deltaG on and the energies with --energy
// (ppf); for sets of up to uiReportPerStrandMax strands, larger ones get
// a line that says so.
static std::string StrandTable(const ReportSet& set, const SetFigures& sf, const PhysicalFigures* ppf)
{
    const std::vector<std::string>& vsStrands = set.vsStrands;
    if (vsStrands.size() > uiReportPerStrandMax)
        return "<p class=\"note\">The table of strands lists sets of up to " + std::to_string(uiReportPerStrandMax) +
               " strands; this set has " + std::to_string(vsStrands.size()) + ", listed in its set file.</p>\n";
    const bool bPairs = ppf != nullptr && ppf->vdWorstDimer.size() == vsStrands.size();
    std::string s = "<details class=\"strands\" open><summary>Strands</summary>\n<table class=\"strands\"><tr>"
                    "<th>Strand</th><th>Sequence</th><th>GC</th><th>Tm (\xC2\xB0"
                    "C)</th>";
    if (bPostProcess) s += "<th>deltaG</th>";
    if (ppf != nullptr) s += "<th>hairpin dG</th><th>homodimer dG</th>";
    if (bPairs) s += "<th>worst dimer dG</th><th>with strand</th>";
    // The dimers that pair a 3' end, where they were computed (--dimer3).
    const bool b3End =
        bPairs && ppf->vdHomodimer3.size() == vsStrands.size() && ppf->vdWorstDimer3.size() == vsStrands.size();
    if (b3End) s += "<th>3' homodimer dG</th><th>3' worst dimer dG</th><th>with strand</th>";
    s += "</tr>";
    for (size_t k = 0; k < vsStrands.size(); ++k) {
        s += "<tr><td class=\"num\">" + SvgHtml(StrandLabel(set, k)) + "</td><td class=\"sequence\">" +
             SvgHtml(vsStrands[k]) + "</td><td class=\"num\">" + std::to_string(sf.vuiGC[k]) +
             "</td><td class=\"num\">" + PhysicalNumber(sf.vdTm[k]) + "</td>";
        if (bPostProcess) s += "<td class=\"num\">" + sf.vsDeltaG[k] + "</td>";
        if (ppf != nullptr)
            s += "<td class=\"num\">" + PhysicalNumber(ppf->vdHairpin[k]) + "</td><td class=\"num\">" +
                 PhysicalNumber(ppf->vdHomodimer[k]) + "</td>";
        if (bPairs)
            s += "<td class=\"num\">" + PhysicalNumber(ppf->vdWorstDimer[k]) + "</td><td class=\"num\">" +
                 SvgHtml(StrandLabel(set, ppf->vuiPartner[k])) + "</td>";
        if (b3End)
            s += "<td class=\"num\">" + PhysicalNumber(ppf->vdHomodimer3[k]) + "</td><td class=\"num\">" +
                 PhysicalNumber(ppf->vdWorstDimer3[k]) + "</td><td class=\"num\">" +
                 (ppf->vuiPartner3[k] == k ? std::string() : SvgHtml(StrandLabel(set, ppf->vuiPartner3[k]))) + "</td>";
        s += "</tr>";
    }
    s += "</table>\n";
    if (bPairs) s += PairTable(set, WorstPairs(*ppf));
    return s + "</details>\n";
}

// The section of one set: what its file says, the plots, its tables and
// its data.
static std::string SetSection(const ReportSet& set, size_t uiNo, std::string& sJson)
{
    const std::string sId = "set" + std::to_string(uiNo);
    std::string s =
        "<section class=\"set\" id=\"" + sId + "\">\n<h2>" + SvgHtml(set.sTitle) + "</h2>\n<table class=\"kv\">";
    for (const auto& [sLabel, sValue] : set.vRows)
        s += "<tr><th>" + SvgHtml(sLabel) + "</th><td>" + SvgHtml(sValue) + "</td></tr>";
    s += "</table>\n";
    sJson += "{\"title\":" + JsonText(set.sTitle) + ",\"strands\":" + std::to_string(set.vsStrands.size());
    if (set.vsStrands.empty()) {
        sJson += "}";
        return s + "<p class=\"note\">No strands: nothing to plot.</p>\n</section>\n";
    }
    const SetFigures sf = ComputeFigures(set);
    sJson += FiguresJson(set.vsStrands, sf);
    // The hover of the heatmap names the strands as the tables do.
    bool bNamed = false;
    for (size_t k = 0; k < set.vsLabels.size(); ++k) bNamed = bNamed || set.vsLabels[k] != std::to_string(k + 1);
    if (bNamed && set.vsStrands.size() <= uiReportPerStrandMax) {
        sJson += ",\"names\":[";
        for (size_t k = 0; k < set.vsLabels.size(); ++k) {
            if (k) sJson += ',';
            sJson += JsonText(set.vsLabels[k]);
        }
        sJson += "]";
    }
    s += "<div class=\"plots\">\n" + FiguresPlots(sId, sf);
    PhysicalFigures pfOwn;
    const PhysicalFigures* ppf = bOptEnergy ? &SetEnergy(set, pfOwn) : nullptr;
    if (ppf != nullptr) s += EnergySection(set, *ppf, sId, sJson);
    if (set.pdsr != nullptr) s += DistanceSection(sId, *set.pdsr, sJson);
    if (set.pdsr == nullptr && DistanceReportWanted()) {
        std::vector<uint32_t> vuiNumbers(set.vsStrands.size());
        for (size_t k = 0; k < vuiNumbers.size(); ++k) vuiNumbers[k] = uint32_t(k + 1);
        // A run's sets keep the window rule.
        s += DistanceSection(sId, DistanceReportOf(set.vsStrands, vuiNumbers, 0, true, uiCriton), sJson);
    }
    sJson += "}";
    s += "</div>\n";
    if (bOptTwoChannel) s += TwoChannelSection(set);
    return s + StrandTable(set, sf, ppf) + "</section>\n";
}

// ------------------------------------------------------------- page

static const char* const pcStyle =
    "body{font-family:sans-serif;margin:24px auto;max-width:1280px;color:#111;background:#fff;line-height:1.4}"
    "h1{font-size:1.6em}h2{border-bottom:2px solid #0072B2;padding-bottom:2px}"
    "table{border-collapse:collapse;margin:8px 0}th,td{border:1px solid #bbb;padding:3px 8px;text-align:left;"
    "vertical-align:top}th{background:#eef3f8}td.num{text-align:right}"
    "code,pre,.seq,.sequence{font-family:monospace}pre{background:#f5f5f5;padding:8px;overflow:auto;max-height:420px}"
    ".plots{display:flex;flex-wrap:wrap;gap:18px}figure{margin:0;width:560px;max-width:100%}"
    "figcaption{font-size:.9em;color:#333}svg.plot{background:#fff;font-size:12px;display:block;width:100%;"
    "height:auto}"
    "svg .grid{stroke:#ddd}svg .axis{stroke:#333}svg .bar{stroke:none}"
    "svg .mark{stroke-dasharray:5 4;stroke-width:2}svg .marklabel{fill:#8a3c00}"
    "svg .baselabel{font-size:11px;font-weight:bold}.note{color:#555;font-style:italic}.hover{min-height:1.3em;"
    "font-family:monospace}"
    "@media print{.plots{display:block}figure{page-break-inside:avoid}pre{max-height:none}}";

// Hover values of the heatmaps, read from the page's data; the plots are
// complete without it.
static const char* const pcScript =
    "(function(){var d=JSON.parse(document.getElementById('varno-data').textContent);"
    "d.sets.forEach(function(s,i){var g=document.getElementById('set'+(i+1)+'-heat');if(!g||!s.heatmap)return;"
    "var o=document.getElementById('set'+(i+1)+'-heat-hover'),n=+g.dataset.n,c=+g.dataset.cell,"
    "x0=+g.dataset.x0,y0=+g.dataset.y0;g.addEventListener('mousemove',function(e){var r=g.getBoundingClientRect(),"
    "k=r.width/g.viewBox.baseVal.width,x=Math.floor(((e.clientX-r.left)/k-x0)/c),y=Math.floor(((e.clientY-r.top)/k-y0)/"
    "c);"
    "var m=function(k){return s.names?s.names[k]:k+1;};"
    "o.textContent=(x>=0&&y>=0&&x<n&&y<n)?'strand '+m(y)+' with strand '+m(x)+': '+s.heatmap[y*n+x]+' kcal/mol':'';"
    "});});})();";

static std::string KeyValueTable(const std::vector<std::pair<std::string, std::string>>& vRows)
{
    std::string s = "<table class=\"kv\">";
    for (const auto& [sLabel, sValue] : vRows) s += "<tr><th>" + SvgHtml(sLabel) + "</th><td>" + sValue + "</td></tr>";
    return s + "</table>\n";
}

// The settings in effect, as the run log words them.
static std::vector<std::pair<std::string, std::string>> SettingRows()
{
    const auto fnOr = [](bool bOn, uint32_t ui, const char* pcOff) {
        return bOn ? std::to_string(ui) : std::string(pcOff);
    };
    return {
        {"L_s, strand length", std::to_string(uiLength) + " bases"},
        {"L_c, criton length", std::to_string(uiCriton) + " bases"},
        {"L_hp, forbidden hairpin stem", fnOr(bHairpin, uiStem, "any hairpin allowed")},
        {"L_sc, forbidden self-complementary stretch", fnOr(bSelfCompl, uiSelfCompl, "allowed")},
        {"GC window", bGCCount ? std::to_string(uiGCmin) + " to " + std::to_string(uiGCmax) + " bases" : "no limits"},
        {"L_sl, forbidden repeat", fnOr(bSliding, uiSlidingLength, "allowed")},
        {"GC ends", bFraying ? "demanded" : "not demanded"},
        {"SeqMax, SetMax", std::to_string(uiSeqMax) + ", " + std::to_string(uiSetMax)},
        {"MaxAttempt, TerminationFactor", std::to_string(uiMaxAttempt) + ", " + std::to_string(uiTerminationFactor)},
        {"Included", bPredefinedUsed ? SvgHtml(FileName) : "none"},
        {"Neighboring", bNeighboringsequences
                            ? SvgHtml(cFileNameNeighboursequences) + ", L_ni " + std::to_string(uiHairpinStartsequences)
                            : "none"},
        {"deltaG", bPostProcess ? "computed" : "not computed"},
        {"Generator", bOptWalk      ? "window walk (--walk)"
                      : bOptImprove ? "criton search and improvement"
                                    : "criton search"}};
}

static std::string WorkingDirectory()
{
    std::vector<char> vcPath(4096);
    // If the path cannot be read or is longer than the buffer, the report shows a question mark
    // and is still written.
    return getcwd(vcPath.data(), vcPath.size()) != nullptr ? std::string(vcPath.data()) : std::string("?");
}

static std::string PageHead(const std::string& sTitle)
{
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" "
           "content=\"width=device-width, initial-scale=1\">\n<title>" +
           SvgHtml(sTitle) + "</title>\n<style>" + pcStyle + "</style>\n</head>\n<body>\n<h1>" + SvgHtml(sTitle) +
           "</h1>\n";
}

// The one statement of the models behind the figures, under the settings:
// the conditions and models of the energy figures (Tm always, hairpin and
// dimer dG with --energy) and the deltaG of the set files.
static std::string ModelCaption()
{
    std::string s = "<p class=\"model\"><b>Models.</b> Tm" + std::string(bOptEnergy ? ", hairpin and dimer dG" : "") +
                    " are computed at " + SvgHtml(PhysicalConditionsText()) + ".";
    if (bPostProcess) s += " deltaG is the set files' own figure (nearest-neighbour model, SantaLucia 1996).";
    return s + "</p>\n";
}

// Closes the page. The data block must come before the script, which reads it as soon as the
// browser reaches it.
static std::string PageTail(const std::string& sJson)
{
    std::string sSafe;
    // "</" would end the data block early.
    for (size_t k = 0; k < sJson.size(); ++k) {
        if (sJson[k] == '<') sSafe += "\\u003c";
        else sSafe += sJson[k];
    }
    return "<footer><p class=\"note\">Written by VARNO " + std::string(version) + " (" + BuildStamp() +
           "). The plots are drawn by VARNO itself as SVG in this file: it needs no network.</p></footer>\n"
           "<script type=\"application/json\" id=\"varno-data\">" +
           sSafe + "</script>\n<script>" + pcScript + "</script>\n</body>\n</html>\n";
}

[[noreturn]] static void ReportWriteFailed(const std::string& sNoun, const std::string& sPath, int iErrno)
{
    std::cerr << "varno: cannot write " << sNoun << " '" << sPath
              << "': " << (iErrno != 0 ? std::strerror(iErrno) : "the write failed") << std::endl;
    ExitProgram(3);
}

// The report's directory as its path names it ("." when it names none),
// and its file name.
static std::pair<std::string, std::string> DirectoryAndName(const std::string& sPath)
{
    const size_t uiSlash = sPath.find_last_of('/');
    if (uiSlash == std::string::npos) return {".", sPath};
    return {uiSlash == 0 ? "/" : sPath.substr(0, uiSlash), sPath.substr(uiSlash + 1)};
}

void ReportWriteWhole(const std::string& sPath, const std::string& sText, const std::string& sNoun)
{
    const auto [sDir, sName] = DirectoryAndName(sPath);
    const std::string sTemp = (sDir == "/" ? "/" : sDir + "/") + "." + sName + ".varno-" + std::to_string(getpid());
    errno = 0;
    bool bOk = WriteFileChecked(sTemp, "w", sText) && SyncFileChecked(sTemp);
    if (bOk && std::rename(sTemp.c_str(), sPath.c_str()) != 0) bOk = false;
    if (!bOk) {
        const int iErrno = errno;
        (void)unlink(sTemp.c_str());
        ReportWriteFailed(sNoun, sPath, iErrno);
    }
    if (iInterruptSignal == 0) return;
    // Without the records (a check) nobody else says what was kept.
    if (pfnInterruptHook == nullptr)
        std::cerr << "Interrupted by " << SignalName(iInterruptSignal) << ": " << sNoun << " '" << sPath
                  << "' is whole." << std::endl;
    Interrupted();
}

// The page, written whole over the report (ReportWriteWhole).
static void WritePage(const std::string& sPage)
{
    ReportWriteWhole(sOptReport, sPage, "the report");
}

// ------------------------------------------------------ the page's path

// sPath made absolute with its longest existing part resolved (symbolic
// links, . and ..) and the rest appended with . and .. taken by name, so
// that two spellings of one place compare equal before it exists.
static std::string ResolvedPath(const std::string& sPath)
{
    const std::string sAbsolute = !sPath.empty() && sPath[0] == '/' ? sPath : WorkingDirectory() + "/" + sPath;
    std::vector<std::string> vsParts;
    for (size_t a = 0; a < sAbsolute.size();) {
        const size_t b = std::min(sAbsolute.find('/', a), sAbsolute.size());
        if (b > a) vsParts.push_back(sAbsolute.substr(a, b - a));
        a = b + 1;
    }
    for (size_t k = vsParts.size() + 1; k-- > 0;) {
        std::string sPrefix = "/";
        for (size_t j = 0; j < k; ++j) sPrefix += vsParts[j] + "/";
        char* pcReal = realpath(sPrefix.c_str(), nullptr);
        if (pcReal == nullptr) continue;
        std::string sOut = pcReal;
        std::free(pcReal);
        for (size_t j = k; j < vsParts.size(); ++j) {
            if (vsParts[j] == ".") continue;
            if (vsParts[j] == "..") sOut.resize(std::max<size_t>(1, sOut.find_last_of('/')));
            else sOut += (sOut.back() == '/' ? "" : "/") + vsParts[j];
        }
        return sOut;
    }
    return sAbsolute;
}

// True when sA and sB name one file: the same device and inode where both
// exist, else the same resolved path.
static bool SameFile(const std::string& sA, const std::string& sB)
{
    struct stat stA, stB;
    if (stat(sA.c_str(), &stA) == 0 && stat(sB.c_str(), &stB) == 0)
        return stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
    return ResolvedPath(sA) == ResolvedPath(sB);
}

// True when sPath lies in the directory sDir or below it.
static bool Within(const std::string& sPath, const std::string& sDir)
{
    if (SameFile(DirectoryAndName(sPath).first, sDir)) return true;
    std::string sRoot = ResolvedPath(sDir);
    if (sRoot.back() != '/') sRoot += '/';
    return ResolvedPath(sPath).compare(0, sRoot.size(), sRoot) == 0;
}

// An output file of an option (--report, --json) as its messages name it.
struct OutputFile {
    const char* pcOption; // "--report"
    const char* pcNoun;   // "the report"
    std::string sPath;    // the file's path
};

[[noreturn]] static void ReportPathRefused(const OutputFile& of, const std::string& sWhy)
{
    std::cerr << "varno: " << of.pcOption << " '" << of.sPath << "' " << sWhy << "; choose another file for "
              << of.pcNoun << std::endl;
    ExitProgram(2);
}

[[noreturn]] static void ReportDirectoryRefused(const OutputFile& of, const std::string& sDir, const std::string& sWhy)
{
    std::cerr << "varno: cannot write " << of.pcNoun << " '" << of.sPath << "': its directory '" << sDir << "' " << sWhy
              << std::endl;
    ExitProgram(2);
}

// The refusals of ReportCheckPath for one output file.
static void CheckOutputPath(const OutputFile& of, int argc, char** argv)
{
    const std::string& sPath = of.sPath;
    // Demultiplexing reads no configuration: its barcode and reads files instead.
    std::vector<std::pair<std::string, std::string>> vInputs;
    if (sOptDemux.empty()) {
        vInputs = {{"the configuration file", argc >= 2 ? argv[1] : "config.txt"},
                   {"the forbidden file", ForbiddenFileName()}};
    } else {
        vInputs = {{"the barcode file", sOptDemux},
                   {"the barcode file", sOptDemux2},
                   {"the reads file", sOptReads},
                   {"the reads file", sOptReads2}};
    }
    if (!sOptAvoidFile.empty()) vInputs.push_back({"the file of --avoid", sOptAvoidFile});
    if (bPredefinedUsed) vInputs.push_back({"the included file", FileName});
    if (bNeighboringsequences) vInputs.push_back({"the neighbouring file", cFileNameNeighboursequences});
    if (!sOptCheckFile.empty() && sOptCheckFile != "-") vInputs.push_back({"the file checked", sOptCheckFile});
    for (const auto& [sWhat, sFile] : vInputs)
        if (!sFile.empty() && SameFile(sPath, sFile))
            ReportPathRefused(of, "is " + sWhat + " '" + sFile + "', which the run reads");
    if (sOptCheckFile.empty() && !sOptOutputDir.empty() && SameFile(sPath, sOptOutputDir))
        ReportPathRefused(of, "is the output directory, which the run writes");
    if (sOptCheckFile.empty() && !sOptOutputDir.empty() && Within(sPath, sOptOutputDir))
        ReportPathRefused(of, "lies in the output directory '" + sOptOutputDir + "', which the run writes");
    const std::string sDir = DirectoryAndName(sPath).first;
    struct stat st;
    if (stat(sDir.c_str(), &st) != 0)
        ReportDirectoryRefused(of, sDir, std::string("cannot be used: ") + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) ReportDirectoryRefused(of, sDir, "is not a directory");
    if (access(sDir.c_str(), W_OK | X_OK) != 0)
        ReportDirectoryRefused(of, sDir, std::string("cannot be written: ") + std::strerror(errno));
    if (stat(sPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ReportPathRefused(of, "is a directory");
}

const std::string& ReportCommand()
{
    return sReportCommand;
}

void ReportCheckPath(int argc, char** argv)
{
    // Demultiplexing writes no report page.
    if (!sOptReport.empty() && sOptDemux.empty()) CheckOutputPath({"--report", "the report", sOptReport}, argc, argv);
    if (sOptJson.empty()) return;
    const OutputFile ofJson = {"--json", "the JSON file", sOptJson};
    CheckOutputPath(ofJson, argc, argv);
    if (!sOptReport.empty() && SameFile(sOptJson, sOptReport))
        ReportPathRefused(ofJson, "is the report '" + sOptReport + "', which the run writes");
}

// ------------------------------------------------------ the page's memory

uint64_t ReportMemoryNeed(uint64_t uiStrands, uint32_t uiStrandLength)
{
    if (sOptReport.empty()) return 0;
    // Per strand: its text as the set file is read back (the string and,
    // beyond the short-string buffer, its block with the allocator's
    // header); GC, Tm, the nearest approach and its marks; the sorted
    // windows of the nearest approach at L_c - 1, the length a valid set
    // shares at for nearly every strand (below it few are left to search).
    const uint64_t uiText = sizeof(std::string) + (uiStrandLength >= 16 ? (uiStrandLength + 1 + 15) / 16 * 16 + 16 : 0);
    const uint64_t uiShareAt = uiCriton > 1 ? uiCriton - 1 : 1;
    const uint64_t uiWindows = uiStrandLength >= uiShareAt ? uiStrandLength - uiShareAt + 1 : 1;
    uint64_t uiPerStrand =
        uiText + sizeof(uint32_t) + sizeof(double) + 2 * sizeof(uint32_t) + 1 + uiWindows * sizeof(uint64_t);
    // deltaG as a number twice and as text; the energy figures per strand.
    if (bPostProcess) uiPerStrand += sizeof(float) + sizeof(double) + sizeof(std::string);
    if (bOptEnergy) uiPerStrand += 3 * sizeof(double);
    return uiStrands * uiPerStrand;
}

// ------------------------------------------------------- run and check

// How a set ended, in the words of the search, the walk and the
// improvement: "86 strands, ended by the attempt limit (MaxAttempt 3);
// Improvement: 86 -> 96 strands (+10), stopped: set is full (SeqMax); ...".
static std::string OutcomeText(const RecordSetOutcome& rso)
{
    std::string s = Plural(rso.uiBefore, "strand", "strands") + ", " + rso.sStop;
    if (!rso.sImprovement.empty()) s += "; " + rso.sImprovement;
    return s;
}

// Reads a set file back: its strands and what its lines say about the set.
static ReportSet ReadSetFile(uint32_t uiSet, const std::string& sOutcome)
{
    ReportSet set;
    set.sTitle = "Set " + std::to_string(uiSet);
    const std::string sPath = Name + "Set" + std::to_string(uiSet) + ".txt";
    std::ifstream ifs(sPath);
    std::string sLine, sStarted, sSeconds = "?";
    while (ReadTextLine(ifs, sLine)) {
        if (sLine.rfind("Set Number ", 0) == 0) {
            const size_t uiDash = sLine.find(" - ");
            if (uiDash != std::string::npos) sStarted = sLine.substr(uiDash + 3);
        } else if (sLine.rfind("Time needed to generate set takes ", 0) == 0) {
            sSeconds = sLine.substr(34, sLine.rfind(" seconds") - 34);
        } else {
            // A strand line is the strand, or the neighbour (as its file
            // gives it, codes included), a blank and the strand; no other
            // line ends in a word of bases alone.
            const size_t uiBlank = sLine.find(' ');
            const std::string sLast = sLine.substr(sLine.find_last_of(' ') + 1);
            if (!sLast.empty() && sLast.find_first_not_of("ACGT") == std::string::npos &&
                (uiBlank == std::string::npos || uiBlank == sLine.find_last_of(' ')))
                set.vsStrands.push_back(sLast);
        }
    }
    set.vRows = {{"File", sPath},
                 {"Strands", std::to_string(set.vsStrands.size()) + " of SeqMax " + std::to_string(uiSeqMax)},
                 {"Outcome", sOutcome},
                 {"Started", sStarted},
                 {"Time to generate", sSeconds + " s"}};
    return set;
}

// Reads the whole log into one text. A log that cannot be opened gives an empty text, and the seed
// is then shown as a question mark.
static std::string LogText()
{
    std::ifstream ifs(Name + "log.txt", std::ios::binary);
    std::ostringstream oss;
    oss << ifs.rdbuf();
    return oss.str();
}

static std::string Seconds(std::time_t tFrom, std::time_t tTo)
{
    return SvgNumber(std::difftime(tTo, tFrom)) + " s";
}

void ReportRun(std::time_t tRunStart, std::time_t tLibrary, const std::vector<RecordSetFigures>& vrsfSets)
{
    if (sOptReport.empty()) return;
    const std::time_t tNow = ClockNow();
    const std::string sLog = LogText();
    std::string sSeed = "?";
    const size_t uiSeedAt = sLog.find("Random seed: ");
    if (uiSeedAt != std::string::npos) sSeed = sLog.substr(uiSeedAt + 13, sLog.find('\n', uiSeedAt) - uiSeedAt - 13);
    const std::vector<RecordSetOutcome> vrsoSets = RecordSetOutcomes();
    std::vector<std::string> vsOutcomes;
    for (const RecordSetOutcome& rso : vrsoSets) vsOutcomes.push_back(OutcomeText(rso));
    std::string sPage = PageHead("VARNO report: run " + Name);
    std::string sOverview = "<table><tr><th>Set file</th><th>Strands and outcome</th></tr>";
    for (size_t k = 0; k < vsOutcomes.size(); ++k)
        sOverview += "<tr><td>Set" + std::to_string(k + 1) + ".txt</td><td>" + SvgHtml(vsOutcomes[k]) + "</td></tr>";
    sOverview += "</table>\n";
    sPage += KeyValueTable({{"Command line", "<code>" + SvgHtml(sReportCommand) + "</code>"},
                            {"Working directory", "<code>" + SvgHtml(WorkingDirectory()) + "</code>"},
                            {"Results", "<code>" + SvgHtml(Name) + "</code>"},
                            {"Seed", "<code>" + SvgHtml(sSeed) + "</code> (repeat the run with <code>--seed " +
                                         SvgHtml(sSeed) + "</code>)"},
                            {"Started", SvgHtml(ClockText(tRunStart))},
                            {"Criton library or walk set-up", Seconds(tRunStart, tLibrary)},
                            {"Sets", Seconds(tLibrary, tNow)},
                            {"Overall, up to this report", Seconds(tRunStart, tNow)}});
    sPage += "<h2>Sets</h2>\n" + sOverview + "<h2>Settings</h2>\n" + KeyValueTable(SettingRows()) + ModelCaption();
    sPage += "<details><summary>log.txt</summary><pre>" + SvgHtml(sLog) + "</pre></details>\n";
    std::string sJson = "{\"kind\":\"run\",\"version\":" + JsonText(version) +
                        ",\"command\":" + JsonText(sReportCommand) + ",\"seed\":" + JsonText(sSeed) + ",\"sets\":[";
    for (size_t k = 0; k < vsOutcomes.size(); ++k) {
        if (k) sJson += ",";
        ReportSet set = ReadSetFile(uint32_t(k + 1), vsOutcomes[k]);
        // The records' figures belong to the strands they were computed for.
        if (k < vrsfSets.size() && !set.vsStrands.empty() && vrsfSets[k].vsStrands == set.vsStrands)
            set.ppf = &vrsfSets[k].pf;
        // The records' deltaG values follow the set file strand by strand.
        if (k < vrsfSets.size() && vrsfSets[k].vfDeltaG.size() == set.vsStrands.size())
            set.pvfDeltaG = &vrsfSets[k].vfDeltaG;
        sPage += SetSection(set, k + 1, sJson);
    }
    sJson += "]}";
    // A signal caught while the page was built ends the run before it is
    // written: no page rather than one the run did not finish.
    CheckInterrupt();
    WritePage(sPage + PageTail(sJson));
}

// The check's tally per rule.
static std::string CheckTally(const CheckOutcome& co)
{
    std::string s = "<h2>Violations by rule</h2>\n";
    const std::vector<std::pair<std::string, uint64_t>>& vTally = co.vTally;
    if (vTally.empty()) s += "<p>No strand breaks a rule.</p>\n";
    else {
        s += "<table><tr><th>Rule</th><th>Violations</th></tr>";
        for (const auto& [sRule, uiCount] : vTally)
            s += "<tr><td>" + SvgHtml(sRule) + "</td><td class=\"num\">" + std::to_string(uiCount) + "</td></tr>";
        s += "<tr><th>total</th><th class=\"num\">" + std::to_string(co.uiViolations) + "</th></tr></table>\n";
    }
    return s;
}

// The failing strands, each with its first violations, and the lines that
// are not strands.
static std::string CheckFailures(const CheckOutcome& co)
{
    // The page lists the first uiCheckFailuresKept, however many were kept.
    const std::vector<CheckFailure> vcfFailures(
        co.vcfFailures.begin(),
        co.vcfFailures.begin() + std::ptrdiff_t(std::min(co.vcfFailures.size(), uiCheckFailuresKept)));
    const std::vector<std::string>& vsNotStrands = co.crRead.vsNotStrands;
    std::string s;
    bool bSets = false;
    for (const CheckFailure& cf : vcfFailures) bSets = bSets || !cf.sSet.empty();
    if (!vcfFailures.empty()) {
        s += "<h2>Failing strands</h2>\n<p>" +
             (co.uiFailed > vcfFailures.size()
                  ? "The first " + std::to_string(vcfFailures.size()) + " of " + std::to_string(co.uiFailed) +
                        " failing strands (the page lists up to " + std::to_string(uiCheckFailuresKept) +
                        "; the console lists them all)."
                  : Plural(co.uiFailed, "failing strand", "failing strands") + ".") +
             " Each row shows up to " + std::to_string(uiViolationsShown) +
             " violations of its strand.</p>\n<table><tr>" + (bSets ? "<th>Set</th>" : "") +
             "<th>Strand</th><th>Sequence</th><th>Violations</th></tr>";
        for (const CheckFailure& cf : vcfFailures) {
            std::string sWhat;
            for (size_t k = 0; k < std::min(cf.vsWhat.size(), uiViolationsShown); ++k)
                sWhat += (k ? "<br>" : "") + SvgHtml(cf.vsWhat[k]);
            if (cf.vsWhat.size() > uiViolationsShown)
                sWhat += "<br><i>and " + std::to_string(cf.vsWhat.size() - uiViolationsShown) + " more</i>";
            s += "<tr>" + (bSets ? "<td>" + SvgHtml(cf.sSet) + "</td>" : std::string()) + "<td class=\"num\">" +
                 SvgHtml(cf.sLabel.empty() ? std::to_string(cf.uiStrand) : cf.sLabel) + "</td><td class=\"seq\">" +
                 SvgHtml(cf.sStrand) + "</td><td>" + sWhat + "</td></tr>";
        }
        s += "</table>\n";
    }
    if (!vsNotStrands.empty()) {
        s += "<h2>Lines that are not strands</h2>\n<pre>";
        for (size_t k = 0; k < std::min(vsNotStrands.size(), uiNotStrandsKept); ++k)
            s += SvgHtml(vsNotStrands[k]) + "\n";
        if (vsNotStrands.size() > uiNotStrandsKept)
            s += "... and " + std::to_string(vsNotStrands.size() - uiNotStrandsKept) + " more\n";
        s += "</pre>\n";
    }
    return s;
}

// The strands of each set of the check that are made of A, C, G and T (the
// others have no figures), with the set's energy figures when the check
// computed them: those are the same strands in the same order.
static std::vector<ReportSet> CheckSets(const CheckOutcome& co)
{
    const CheckRead& cr = co.crRead;
    const size_t uiSets = std::max<size_t>(1, cr.vsSetNames.size());
    std::vector<ReportSet> vSets(uiSets);
    std::vector<size_t> vuiOther(uiSets, 0), vuiPlace(uiSets, 0);
    for (size_t k = 0; k < cr.vsStrands.size(); ++k) {
        const size_t uiSet = k < cr.vuiSet.size() && cr.vuiSet[k] < uiSets ? cr.vuiSet[k] : 0;
        ++vuiPlace[uiSet];
        if (cr.vsStrands[k].find_first_not_of("ACGT") == std::string::npos && !cr.vsStrands[k].empty()) {
            vSets[uiSet].vsStrands.push_back(cr.vsStrands[k]);
            vSets[uiSet].vsLabels.push_back(CheckLabel(cr, k, vuiPlace[uiSet]));
        } else ++vuiOther[uiSet];
    }
    for (size_t k = 0; k < uiSets; ++k) {
        vSets[k].sTitle = cr.vsSetNames.empty() ? "Strands checked" : "Set " + cr.vsSetNames[k];
        vSets[k].vRows = {{"Strands of A, C, G and T", std::to_string(vSets[k].vsStrands.size())}};
        if (vuiOther[k] != 0) vSets[k].vRows.push_back({"Other strands, not plotted", std::to_string(vuiOther[k])});
        if (k < co.vseEnergy.size() && co.vseEnergy[k].vsStrands == vSets[k].vsStrands)
            vSets[k].ppf = &co.vseEnergy[k].pf;
        if (k < co.vsdDistances.size()) vSets[k].pdsr = &co.vsdDistances[k].dsr;
    }
    return vSets;
}

void ReportCheck(const CheckOutcome& co, const std::string& sPath)
{
    if (sOptReport.empty()) return;
    const int iStatus = co.iStatus;
    std::string sPage = PageHead("VARNO report: check of " + sPath);
    const uint64_t uiTotal = co.crRead.vsStrands.size();
    sPage += KeyValueTable({{"Command line", "<code>" + SvgHtml(sReportCommand) + "</code>"},
                            {"Working directory", "<code>" + SvgHtml(WorkingDirectory()) + "</code>"},
                            {"Checked", SvgHtml(ClockText(ClockNow()))},
                            {"Strands", std::to_string(uiTotal) + ": " + std::to_string(uiTotal - co.uiFailed) +
                                            " pass, " + std::to_string(co.uiFailed) + " fail (" +
                                            Plural(co.uiViolations, "violation", "violations") + ")"},
                            {"Exit status", std::to_string(iStatus) + (iStatus == 0 ? " (every strand passes)"
                                                                                    : " (a rule is broken, a line "
                                                                                      "is no strand, or no strand)")}});
    sPage += ModelCaption() + CheckTally(co);
    std::string sJson = "{\"kind\":\"check\",\"version\":" + JsonText(version) +
                        ",\"command\":" + JsonText(sReportCommand) + ",\"status\":" + std::to_string(iStatus) +
                        ",\"tally\":{";
    for (size_t k = 0; k < co.vTally.size(); ++k)
        sJson += (k ? "," : "") + JsonText(co.vTally[k].first) + ":" + std::to_string(co.vTally[k].second);
    sJson += "},\"sets\":[";
    const std::vector<ReportSet> vSets = CheckSets(co);
    for (size_t k = 0; k < vSets.size(); ++k) {
        if (k) sJson += ",";
        sPage += SetSection(vSets[k], k + 1, sJson);
    }
    sJson += "]}";
    sPage += CheckFailures(co) + "<h2>Settings</h2>\n" + KeyValueTable(SettingRows());
    // A signal from here on waits until the page is whole.
    DeferInterrupts();
    WritePage(sPage + PageTail(sJson));
}
