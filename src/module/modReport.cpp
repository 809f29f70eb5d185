#include "modReport.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <type_traits>

#include "modCheck.h"
#include "modChecks.h"
#include "modConfig.h"
#include "modEnergy.h"
#include "modEnergyPhysical.h"
#include "modOptions.h"
#include "modOutput.h"
#include "modRecords.h"
#include "modShared.h"
#include "modThermo.h"

// Size of every plot in SVG units (pixels at 100 %) and its margins.
static const double dPlotW = 600, dPlotH = 300;
static const double dLeft = 66, dRight = 18, dTop = 18, dBottom = 58;
// Bins of a histogram of real values, about; positions of the composition plot, at most.
static const size_t uiRealBins = 24;
static const size_t uiPositionColumns = 120;
// Lines that are not strands listed in a check's page, at most.
static const size_t uiNotStrandsKept = 50;
// Violations shown in the row of a failing strand, at most.
static const size_t uiViolationsShown = 6;
// Colours of the Okabe-Ito palette, told apart also by colour-blind readers;
// the bases add their letters, so greyscale prints stay readable.
static const char* const pcBarColour = "#0072B2";
static const char* const pcMarkColour = "#D55E00";
static const char* const apcBaseColour[4] = {"#009E73", "#0072B2", "#E69F00", "#F0E442"};
static const char* const apcBaseText[4] = {"#fff", "#fff", "#000", "#000"};
static const char acBases[4] = {'A', 'C', 'G', 'T'};
// The viridis ramp at nine points, dark (most stable dimer) to light.
static const unsigned auiRamp[9][3] = {{68, 1, 84},    {71, 44, 122}, {59, 81, 139},  {44, 113, 142}, {33, 144, 141},
                                       {39, 173, 129}, {92, 200, 99}, {170, 220, 50}, {253, 231, 37}};
static const size_t uiHeatLevels = 16;

const size_t uiReportPerStrandMax = 5000;
const size_t uiReportHeatmapMax = 150;

static std::string sReportCommand; // the command line, each argument quoted where needed

void ResetReport()
{
    sReportCommand.clear();
}

// ------------------------------------------------------------ text

static std::string Html(const std::string& s)
{
    std::string sOut;
    for (const char c : s) {
        if (c == '&') sOut += "&amp;";
        else if (c == '<') sOut += "&lt;";
        else if (c == '>') sOut += "&gt;";
        else if (c == '"') sOut += "&quot;";
        else sOut += c;
    }
    return sOut;
}

static std::string JsonText(const std::string& s)
{
    std::string sOut = "\"";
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

// A number as a text stream writes it by default (six significant digits),
// the form of the records; infinite or undefined values become 0.
static std::string Num(double d)
{
    if (!std::isfinite(d)) d = 0;
    std::ostringstream oss;
    oss << d;
    return oss.str();
}

// A coordinate of the SVG, to a tenth.
static std::string Px(double d)
{
    char acText[32];
    std::snprintf(acText, sizeof acText, "%.1f", d);
    std::string s = acText;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

template <typename T>
static std::string JsonList(const std::vector<T>& v)
{
    std::string s = "[";
    for (size_t k = 0; k < v.size(); ++k) {
        if (k) s += ",";
        if constexpr (std::is_integral_v<T>) s += std::to_string(v[k]);
        else s += Num(double(v[k]));
    }
    return s + "]";
}

static std::string ShellWord(const std::string& s)
{
    if (!s.empty() && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-./=:,+@%") ==
                          std::string::npos)
        return s;
    std::string sOut = "'";
    for (const char c : s) sOut += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return sOut + "'";
}

void ReportCommandLine(int argc, char** argv)
{
    sReportCommand.clear();
    for (int k = 0; k < argc; ++k) sReportCommand += (k ? " " : "") + ShellWord(argv[k]);
}

// ----------------------------------------------------- nearest approach

// 2-bit code of a base; 4 for any other letter.
static unsigned BaseCode(char c)
{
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
    vuiKeys.clear();
    size_t uiWindows = 0;
    for (const std::string& s : vsStrands) uiWindows += s.size() >= k ? s.size() - k + 1 : 0;
    vuiKeys.reserve(uiWindows);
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
            uiFwd = ((uiFwd << 2) | uiCode) & uiMask;
            uiRev = (uiRev >> 2) | (uint64_t(3 - uiCode) << (2 * (k - 1)));
            if (++uiValid >= k) vuiKeys.push_back((std::min(uiFwd, uiRev) << uiIndexBits) | i);
        }
    }
    std::sort(vuiKeys.begin(), vuiKeys.end());
    vbShared.assign(vsStrands.size(), 0);
    const uint64_t uiIndexMask = (uint64_t(1) << uiIndexBits) - 1;
    for (size_t a = 0; a < vuiKeys.size();) {
        size_t b = a + 1;
        while (b < vuiKeys.size() && (vuiKeys[b] >> uiIndexBits) == (vuiKeys[a] >> uiIndexBits)) ++b;
        // Sorted by strand within the window: two strands differ at the ends.
        if ((vuiKeys[a] & uiIndexMask) != (vuiKeys[b - 1] & uiIndexMask))
            for (size_t c = a; c < b; ++c) vbShared[vuiKeys[c] & uiIndexMask] = 1;
        a = b;
    }
}

std::vector<uint32_t> ReportNearestApproach(const std::vector<std::string>& vsStrands, uint32_t uiStart,
                                            uint32_t& uiCap)
{
    const size_t n = vsStrands.size();
    std::vector<uint32_t> vuiLongest(n, 0);
    unsigned uiIndexBits = 1;
    while (uiIndexBits < 40 && (uint64_t(1) << uiIndexBits) < n) ++uiIndexBits;
    size_t uiLongestStrand = 0;
    for (const std::string& s : vsStrands) uiLongestStrand = std::max(uiLongestStrand, s.size());
    uiCap = uint32_t(std::min<size_t>(uiLongestStrand, (64 - uiIndexBits) / 2));
    if (n < 2 || uiCap == 0) return vuiLongest;
    uiStart = std::clamp<uint32_t>(uiStart, 1, uiCap);
    std::vector<uint64_t> vuiKeys;
    std::vector<char> vbShared;
    // A stretch shared at k letters is shared at every shorter length: up
    // from uiStart while some strand still shares, then down for the rest.
    SharedAtLength(vsStrands, uiStart, uiIndexBits, vuiKeys, vbShared);
    size_t uiLeft = n;
    for (size_t i = 0; i < n; ++i)
        if (vbShared[i]) vuiLongest[i] = uiStart, --uiLeft;
    for (uint32_t k = uiStart + 1; uiLeft < n && k <= uiCap; ++k) {
        SharedAtLength(vsStrands, k, uiIndexBits, vuiKeys, vbShared);
        bool bAny = false;
        for (size_t i = 0; i < n; ++i)
            if (vbShared[i]) vuiLongest[i] = k, bAny = true;
        if (!bAny) break;
    }
    for (uint32_t k = uiStart - 1; uiLeft > 0 && k >= 1; --k) {
        SharedAtLength(vsStrands, k, uiIndexBits, vuiKeys, vbShared);
        for (size_t i = 0; i < n; ++i)
            if (vbShared[i] && vuiLongest[i] == 0) vuiLongest[i] = k, --uiLeft;
    }
    return vuiLongest;
}

// ------------------------------------------------------------ plots

// A histogram: bin k holds the values from dLo + k * dStep up to the next
// bin; whole-number histograms have one value per bin, centred.
struct Histogram {
    double dLo = 0;
    double dStep = 1;
    bool bWhole = true;
    std::vector<uint64_t> vuiCount;
};

// A vertical line drawn at a value with its label (a limit of the settings).
struct Marker {
    double dAt;
    std::string sLabel;
    bool bLabelLeft = false; // the label goes left of the line where there is room
};

// 1, 2 or 5 times a power of ten, near dRange / uiParts.
static double NiceStep(double dRange, size_t uiParts)
{
    if (!(dRange > 0)) return 1;
    const double dRaw = dRange / double(uiParts);
    const double dPow = std::pow(10.0, std::floor(std::log10(dRaw)));
    for (const double dMul : {1.0, 2.0, 5.0})
        if (dMul * dPow >= dRaw) return dMul * dPow;
    return 10 * dPow;
}

static Histogram WholeHistogram(const std::vector<uint32_t>& vuiValues, uint32_t uiLo, uint32_t uiHi)
{
    Histogram h;
    for (uint32_t ui : vuiValues) uiLo = std::min(uiLo, ui), uiHi = std::max(uiHi, ui);
    // One empty bin on each side shows where the values end.
    if (uiLo > 0) --uiLo;
    ++uiHi;
    h.dLo = uiLo;
    h.vuiCount.assign(size_t(uiHi - uiLo) + 1, 0);
    for (uint32_t ui : vuiValues) ++h.vuiCount[ui - uiLo];
    return h;
}

static Histogram RealHistogram(const std::vector<double>& vdValues)
{
    Histogram h;
    h.bWhole = false;
    // A value that is no finite number has no bin.
    std::vector<double> vdFinite;
    for (double d : vdValues)
        if (std::isfinite(d)) vdFinite.push_back(d);
    if (vdFinite.empty()) return h;
    const auto [itMin, itMax] = std::minmax_element(vdFinite.begin(), vdFinite.end());
    h.dStep = NiceStep(*itMax - *itMin, uiRealBins);
    h.dLo = std::floor(*itMin / h.dStep) * h.dStep;
    const size_t uiBins = size_t(std::floor((*itMax - h.dLo) / h.dStep)) + 1;
    h.vuiCount.assign(uiBins, 0);
    for (double d : vdFinite)
        ++h.vuiCount[std::min(uiBins - 1, size_t(std::max(0.0, std::floor((d - h.dLo) / h.dStep))))];
    return h;
}

static std::string JsonHistogram(const Histogram& h)
{
    return "{\"lo\":" + Num(h.dLo) + ",\"step\":" + Num(h.dStep) + ",\"whole\":" + (h.bWhole ? "true" : "false") +
           ",\"counts\":" + JsonList(h.vuiCount) + "}";
}

static std::string SvgOpen(const std::string& sId, const std::string& sLabel, double dW, double dH)
{
    return "<svg class=\"plot\" id=\"" + sId + "\" role=\"img\" aria-label=\"" + Html(sLabel) + "\" viewBox=\"0 0 " +
           Px(dW) + " " + Px(dH) + "\" width=\"" + Px(dW) + "\" height=\"" + Px(dH) + "\">\n";
}

static std::string SvgText(double dX, double dY, const std::string& sText, const char* pcAnchor,
                           const std::string& sExtra = "")
{
    return "<text x=\"" + Px(dX) + "\" y=\"" + Px(dY) + "\" text-anchor=\"" + pcAnchor + "\"" + sExtra + ">" +
           Html(sText) + "</text>\n";
}

// The y axis from 0 to dTop with grid lines, its title turned upright.
static std::string SvgYAxis(double dTopValue, const std::string& sTitle, bool bPercent)
{
    const double dBase = dPlotH - dBottom, dSpan = dPlotH - dBottom - dTop;
    const double dStep = NiceStep(dTopValue, 5);
    std::string s;
    for (size_t k = 0; dStep * double(k) <= dTopValue + dStep * 1e-9; ++k) {
        const double d = dStep * double(k);
        const double dY = dBase - d / dTopValue * dSpan;
        s += "<line class=\"grid\" x1=\"" + Px(dLeft) + "\" x2=\"" + Px(dPlotW - dRight) + "\" y1=\"" + Px(dY) +
             "\" y2=\"" + Px(dY) + "\"/>\n";
        s += SvgText(dLeft - 6, dY + 4, Num(d) + (bPercent ? " %" : ""), "end");
    }
    s += "<line class=\"axis\" x1=\"" + Px(dLeft) + "\" x2=\"" + Px(dLeft) + "\" y1=\"" + Px(dTop) + "\" y2=\"" +
         Px(dBase) + "\"/>\n";
    const double dMid = dTop + dSpan / 2;
    s += SvgText(16, dMid, sTitle, "middle", " transform=\"rotate(-90 16 " + Px(dMid) + ")\"");
    return s;
}

static std::string SvgXTitle(const std::string& sTitle)
{
    const double dBase = dPlotH - dBottom;
    return "<line class=\"axis\" x1=\"" + Px(dLeft) + "\" x2=\"" + Px(dPlotW - dRight) + "\" y1=\"" + Px(dBase) +
           "\" y2=\"" + Px(dBase) + "\"/>\n" +
           SvgText(dLeft + (dPlotW - dLeft - dRight) / 2, dPlotH - 10, sTitle, "middle");
}

// Histogram bars with their counts as hover titles, the axes and markers.
static std::string SvgHistogram(const std::string& sId, const Histogram& h, const std::string& sXTitle,
                                const std::string& sUnit, const std::vector<Marker>& vMarkers)
{
    std::string s = SvgOpen(sId, sXTitle, dPlotW, dPlotH);
    uint64_t uiMax = 1;
    for (uint64_t ui : h.vuiCount) uiMax = std::max(uiMax, ui);
    const double dTopValue = std::ceil(double(uiMax) / NiceStep(double(uiMax), 5)) * NiceStep(double(uiMax), 5);
    s += SvgYAxis(dTopValue, "strands", false);
    const double dBase = dPlotH - dBottom, dSpan = dPlotH - dBottom - dTop, dWidth = dPlotW - dLeft - dRight;
    // Whole numbers sit in the middle of their bins; real bins start at their value.
    const double dFrom = h.bWhole ? h.dLo - 0.5 : h.dLo;
    const double dTo = dFrom + h.dStep * double(std::max<size_t>(h.vuiCount.size(), 1));
    const auto fnX = [&](double d) { return dLeft + (d - dFrom) / (dTo - dFrom) * dWidth; };
    for (size_t k = 0; k < h.vuiCount.size(); ++k) {
        if (h.vuiCount[k] == 0) continue;
        const double dX0 = fnX(dFrom + h.dStep * double(k)), dX1 = fnX(dFrom + h.dStep * double(k + 1));
        const double dH = double(h.vuiCount[k]) / dTopValue * dSpan;
        const std::string sRange =
            h.bWhole ? Num(h.dLo + double(k))
                     : Num(h.dLo + h.dStep * double(k)) + " to " + Num(h.dLo + h.dStep * double(k + 1));
        s += "<rect class=\"bar\" x=\"" + Px(dX0) + "\" y=\"" + Px(dBase - dH) + "\" width=\"" +
             Px(std::max(0.5, dX1 - dX0 - (dX1 - dX0 > 4 ? 1 : 0))) + "\" height=\"" + Px(dH) + "\" fill=\"" +
             pcBarColour + "\"><title>" +
             Html(sRange + " " + sUnit + ": " + Plural(h.vuiCount[k], "strand", "strands")) + "</title></rect>\n";
    }
    // Tick labels on whole values or bin edges, about ten of them.
    const double dTick = h.bWhole ? std::max(1.0, NiceStep(dTo - dFrom, 10)) : NiceStep(dTo - dFrom, 8);
    const double dFirst = std::ceil((h.bWhole ? h.dLo : dFrom) / dTick - 1e-9) * dTick;
    for (size_t k = 0; dFirst + dTick * double(k) <= dTo + 1e-9; ++k) {
        // Counted from the first tick, so that no sum drifts off 0.
        double d = dFirst + dTick * double(k);
        if (std::fabs(d) < dTick * 1e-6) d = 0;
        s += "<line class=\"axis\" x1=\"" + Px(fnX(d)) + "\" x2=\"" + Px(fnX(d)) + "\" y1=\"" + Px(dBase) + "\" y2=\"" +
             Px(dBase + 5) + "\"/>\n" + SvgText(fnX(d), dBase + 18, Num(d), "middle");
    }
    for (const Marker& m : vMarkers) {
        const double dX = fnX(m.dAt);
        if (dX < dLeft - 1 || dX > dPlotW - dRight + 1) continue;
        s += "<line class=\"mark\" x1=\"" + Px(dX) + "\" x2=\"" + Px(dX) + "\" y1=\"" + Px(dTop) + "\" y2=\"" +
             Px(dBase) + "\" stroke=\"" + pcMarkColour + "\"/>\n" +
             ((m.bLabelLeft && dX > dLeft + 80) || dX > dPlotW - dRight - 80
                  ? SvgText(dX - 3, dTop + 10, m.sLabel, "end", " class=\"marklabel\"")
                  : SvgText(dX + 3, dTop + 10, m.sLabel, "start", " class=\"marklabel\""));
    }
    return s + SvgXTitle(sXTitle) + "</svg>\n";
}

// Base counts per position, as stacked shares of A, C, G and T; long
// strands are shown in groups of positions.
static std::string SvgComposition(const std::string& sId, const std::vector<std::array<uint64_t, 4>>& vCounts)
{
    std::string s = SvgOpen(sId, "base composition by position", dPlotW, dPlotH);
    s += SvgYAxis(100, "share of strands", true);
    const size_t uiPositions = vCounts.size();
    const size_t uiGroup = std::max<size_t>(1, (uiPositions + uiPositionColumns - 1) / uiPositionColumns);
    const size_t uiColumns = (uiPositions + uiGroup - 1) / uiGroup;
    const double dBase = dPlotH - dBottom, dSpan = dPlotH - dBottom - dTop, dWidth = dPlotW - dLeft - dRight;
    const double dCol = dWidth / double(std::max<size_t>(uiColumns, 1));
    for (size_t c = 0; c < uiColumns; ++c) {
        std::array<uint64_t, 4> auiSum{};
        for (size_t p = c * uiGroup; p < std::min(uiPositions, (c + 1) * uiGroup); ++p)
            for (size_t b = 0; b < 4; ++b) auiSum[b] += vCounts[p][b];
        const uint64_t uiTotal = auiSum[0] + auiSum[1] + auiSum[2] + auiSum[3];
        if (uiTotal == 0) continue;
        const std::string sWhere = uiGroup == 1 ? "position " + std::to_string(c + 1)
                                                : "positions " + std::to_string(c * uiGroup + 1) + " to " +
                                                      std::to_string(std::min(uiPositions, (c + 1) * uiGroup));
        double dY = dBase;
        for (size_t b = 0; b < 4; ++b) {
            const double dShare = double(auiSum[b]) / double(uiTotal), dH = dShare * dSpan;
            dY -= dH;
            if (dH <= 0) continue;
            char acShare[32];
            std::snprintf(acShare, sizeof acShare, "%.1f %%", 100 * dShare);
            s += "<rect x=\"" + Px(dLeft + dCol * double(c)) + "\" y=\"" + Px(dY) + "\" width=\"" +
                 Px(std::max(0.5, dCol - (dCol > 4 ? 1 : 0))) + "\" height=\"" + Px(dH) + "\" fill=\"" +
                 apcBaseColour[b] + "\"><title>" + sWhere + ": " + acBases[b] + " " + acShare + "</title></rect>\n";
            if (dH >= 13 && dCol >= 10)
                s += SvgText(dLeft + dCol * (double(c) + 0.5) - 0.5, dY + dH / 2 + 4, std::string(1, acBases[b]),
                             "middle", std::string(" class=\"baselabel\" fill=\"") + apcBaseText[b] + "\"");
        }
    }
    const double dTick = std::max(1.0, NiceStep(double(uiPositions), 12));
    for (double d = dTick; d <= double(uiPositions) + 1e-9; d += dTick) {
        const double dX = dLeft + (d - 0.5) / double(uiPositions) * dWidth;
        s += SvgText(dX, dBase + 18, Num(d), "middle");
    }
    if (dTick > 1) s += SvgText(dLeft + 0.5 / double(uiPositions) * dWidth, dBase + 18, "1", "middle");
    // The legend, above the plot: colour and letter for each base.
    for (size_t b = 0; b < 4; ++b) {
        const double dX = dPlotW - dRight - 4 * 44 + double(b) * 44;
        s += "<rect x=\"" + Px(dX) + "\" y=\"2\" width=\"14\" height=\"12\" fill=\"" + apcBaseColour[b] +
             "\" stroke=\"#333\"/>" + SvgText(dX + 18, 12, std::string(1, acBases[b]), "start");
    }
    return s + SvgXTitle("position in the strand, from its 5' end (base)") + "</svg>\n";
}

static std::string RampColour(double dT)
{
    dT = std::clamp(dT, 0.0, 1.0) * 8;
    const size_t k = std::min<size_t>(7, size_t(dT));
    const double f = dT - double(k);
    char acColour[8];
    std::snprintf(acColour, sizeof acColour, "#%02x%02x%02x",
                  unsigned(std::lround(auiRamp[k][0] + f * (double(auiRamp[k + 1][0]) - auiRamp[k][0]))),
                  unsigned(std::lround(auiRamp[k][1] + f * (double(auiRamp[k + 1][1]) - auiRamp[k][1]))),
                  unsigned(std::lround(auiRamp[k][2] + f * (double(auiRamp[k + 1][2]) - auiRamp[k][2]))));
    return acColour;
}

// Pairwise dimer dG as a lower triangle (diagonal: the homodimer), one
// path per colour level so that the page stays small; the values for the
// hover line are in the page's data.
static std::string SvgHeatmap(const std::string& sId, const std::vector<double>& vdMatrix, size_t n)
{
    const double dCell = std::max(2.0, std::floor(440.0 / double(n))), dSize = dCell * double(n);
    const double dX0 = 56, dY0 = 14, dW = dX0 + dSize + 110, dH = dY0 + dSize + 46;
    std::string s = SvgOpen(sId, "pairwise dimer dG", dW, dH);
    s.insert(s.size() - 2, " data-n=\"" + std::to_string(n) + "\" data-cell=\"" + Px(dCell) + "\" data-x0=\"" +
                               Px(dX0) + "\" data-y0=\"" + Px(dY0) + "\"");
    double dMin = 0, dMax = 0;
    for (double d : vdMatrix) dMin = std::min(dMin, d), dMax = std::max(dMax, d);
    if (dMax - dMin < 1e-9) dMin = dMax - 1;
    std::vector<std::string> vsPaths(uiHeatLevels);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j <= i; ++j) {
            const double dT = (vdMatrix[i * n + j] - dMin) / (dMax - dMin);
            const size_t uiLevel = std::min(uiHeatLevels - 1, size_t(dT * double(uiHeatLevels)));
            vsPaths[uiLevel] += "M" + Px(dX0 + dCell * double(j)) + " " + Px(dY0 + dCell * double(i)) + "h" +
                                Px(dCell) + "v" + Px(dCell) + "h-" + Px(dCell) + "z";
        }
    for (size_t k = 0; k < uiHeatLevels; ++k)
        if (!vsPaths[k].empty())
            s += "<path fill=\"" + RampColour((double(k) + 0.5) / double(uiHeatLevels)) + "\" d=\"" + vsPaths[k] +
                 "\"/>\n";
    s += "<rect x=\"" + Px(dX0) + "\" y=\"" + Px(dY0) + "\" width=\"" + Px(dSize) + "\" height=\"" + Px(dSize) +
         "\" fill=\"none\" stroke=\"#333\"/>\n";
    const double dTick = std::max(1.0, NiceStep(double(n), 6));
    for (double d = dTick; d <= double(n) + 1e-9; d += dTick) {
        const double dAt = (d - 0.5) * dCell;
        s += SvgText(dX0 + dAt, dY0 + dSize + 16, Num(d), "middle") + SvgText(dX0 - 6, dY0 + dAt + 4, Num(d), "end");
    }
    s += SvgText(dX0 + dSize / 2, dH - 6, "strand number in the set", "middle");
    s += SvgText(14, dY0 + dSize / 2, "strand number in the set", "middle",
                 " transform=\"rotate(-90 14 " + Px(dY0 + dSize / 2) + ")\"");
    // The colour bar: most stable (most negative) at the bottom, dark.
    const double dBarX = dX0 + dSize + 22, dBarH = std::max(120.0, dSize * 0.8);
    for (size_t k = 0; k < uiHeatLevels; ++k) {
        const double dStepH = dBarH / double(uiHeatLevels);
        s += "<rect x=\"" + Px(dBarX) + "\" y=\"" + Px(dY0 + dStepH * double(uiHeatLevels - 1 - k)) +
             "\" width=\"16\" height=\"" + Px(dStepH + 0.3) + "\" fill=\"" +
             RampColour((double(k) + 0.5) / double(uiHeatLevels)) + "\"/>\n";
    }
    s += SvgText(dBarX + 20, dY0 + 10, Num(dMax), "start") + SvgText(dBarX + 20, dY0 + dBarH, Num(dMin), "start") +
         SvgText(dBarX, dY0 + dBarH + 18, "dG (kcal/mol)", "start");
    return s + "</svg>\n";
}

// --------------------------------------------------------- the figures

// One set as the page shows it.
struct ReportSet {
    std::string sTitle;                                     // "Set 1", "set A", "strands checked"
    std::vector<std::pair<std::string, std::string>> vRows; // what the set file says: label, value
    std::vector<std::string> vsStrands;                     // the strands, A C G T
};

// A figure block: the plot and the caption under it.
static std::string Figure(const std::string& sSvg, const std::string& sCaption)
{
    return "<figure>\n" + sSvg + "<figcaption>" + sCaption + "</figcaption>\n</figure>\n";
}

static std::vector<Marker> GCMarkers()
{
    if (!bGCCount) return {};
    return {{double(uiGCmin) - 0.5, "GC_min " + std::to_string(uiGCmin), true},
            {double(uiGCmax) + 0.5, "GC_max " + std::to_string(uiGCmax), false}};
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

// The energy plots of a set with --energy: worst dimer (pairs for sets of
// up to uiPhysicalPairwiseMax strands, as strands.tsv) and hairpin, and the
// heatmap for small sets. Appends their data to sJson.
static std::string EnergySection(const ReportSet& set, const std::string& sId, std::string& sJson)
{
    const size_t n = set.vsStrands.size();
    const bool bPairs = n >= 2 && n <= uiPhysicalPairwiseMax;
    PhysicalFigures pf;
    if (bPairs) PhysicalCompute(set.vsStrands, uiOptJobs, 0, pf);
    else PhysicalComputeStrands(set.vsStrands, pf);
    const Histogram hWorst = RealHistogram(pf.vdWorstDimer), hHairpin = RealHistogram(pf.vdHairpin);
    sJson += ",\"hist_hairpin\":" + JsonHistogram(hHairpin);
    if (bPairs) sJson += ",\"hist_worst_dimer\":" + JsonHistogram(hWorst);
    if (n <= uiReportPerStrandMax) {
        sJson += ",\"hairpin\":" + NumberList(pf.vdHairpin) + ",\"homodimer\":" + NumberList(pf.vdHomodimer);
        if (bPairs) sJson += ",\"worst_dimer\":" + NumberList(pf.vdWorstDimer);
    }
    const std::string sAt = " Computed at " + Html(PhysicalConditionsText()) + ".";
    std::string s;
    if (n > uiPhysicalPairwiseMax)
        s += "<p class=\"note\">The dimers between strands are computed for sets of up to " +
             std::to_string(uiPhysicalPairwiseMax) + " strands, as for strands.tsv; this set has " + std::to_string(n) +
             ".</p>\n";
    if (bPairs)
        s += Figure(SvgHistogram(sId + "-worst", hWorst, "dG of the most stable dimer with another strand (kcal/mol)",
                                 "kcal/mol", {}),
                    "<b>Worst dimer.</b> For each strand, the free energy of the most stable dimer it forms with any "
                    "other strand of the set. More negative means a more stable, unwanted duplex; bars far to the "
                    "left are the strands to look at first." +
                        sAt);
    s += Figure(
        SvgHistogram(sId + "-hairpin", hHairpin, "dG of the most stable hairpin (kcal/mol; 0: none)", "kcal/mol", {}),
        "<b>Hairpins.</b> For each strand, the free energy of its most stable hairpin; 0 means none forms." + sAt);
    if (n >= 2 && n <= uiReportHeatmapMax) {
        std::vector<double> vdMatrix(n * n, 0);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j <= i; ++j)
                vdMatrix[i * n + j] = vdMatrix[j * n + i] =
                    i == j ? pf.vdHomodimer[i] : EnergyDimer(set.vsStrands[i], set.vsStrands[j]).dDeltaG;
        sJson += ",\"heatmap\":" + NumberList(vdMatrix);
        s += Figure(SvgHeatmap(sId + "-heat", vdMatrix, n) + "<p class=\"hover\" id=\"" + sId + "-heat-hover\"></p>",
                    "<b>Pairwise dimers.</b> Each cell is the dG of the most stable dimer of the strand of its row "
                    "with the strand of its column (the diagonal: a strand with itself); dark cells are the most "
                    "stable pairs. Drawn for sets of up to " +
                        std::to_string(uiReportHeatmapMax) + " strands; point at a cell to read its value." + sAt);
    } else if (n > uiReportHeatmapMax) {
        s += "<p class=\"note\">The heatmap of pairwise dimers is drawn for sets of up to " +
             std::to_string(uiReportHeatmapMax) + " strands.</p>\n";
    }
    return s;
}

// Counts of A, C, G and T at each position of the strands.
static std::vector<std::array<uint64_t, 4>> Composition(const std::vector<std::string>& vsStrands, size_t uiLongest)
{
    std::vector<std::array<uint64_t, 4>> vCounts(uiLongest, std::array<uint64_t, 4>{});
    for (const std::string& sStrand : vsStrands)
        for (size_t p = 0; p < sStrand.size(); ++p) {
            const unsigned uiCode = BaseCode(sStrand[p]);
            if (uiCode < 4) ++vCounts[p][uiCode];
        }
    return vCounts;
}

static std::string CompositionJson(const std::vector<std::array<uint64_t, 4>>& vCounts)
{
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
    std::vector<double> vdDeltaG;                      // deltaG per strand with deltaG on
    std::vector<std::string> vsDeltaG;                 // the same as the records write it
    std::vector<std::array<uint64_t, 4>> vComposition; // A C G T counts per position
    std::vector<uint32_t> vuiNearest;                  // longest shared stretch per strand
    uint32_t uiCap = 0;                                // the longest stretch measured
    size_t uiLongest = 0;                              // the longest strand
    Histogram hGC, hTm, hDeltaG, hNearest;
};

static SetFigures ComputeFigures(const std::vector<std::string>& vsStrands)
{
    SetFigures sf;
    for (const std::string& sStrand : vsStrands) {
        sf.vuiGC.push_back(GCcontent(sStrand));
        sf.vdTm.push_back(EnergyTm(sStrand));
        sf.uiLongest = std::max(sf.uiLongest, sStrand.size());
        if (!bPostProcess) continue;
        const float fDeltaG = PostProcess(sStrand);
        sf.vdDeltaG.push_back(double(fDeltaG));
        sf.vsDeltaG.push_back(DeltaGText(fDeltaG));
    }
    sf.vComposition = Composition(vsStrands, sf.uiLongest);
    sf.vuiNearest = ReportNearestApproach(vsStrands, uiCriton, sf.uiCap);
    sf.hGC = WholeHistogram(sf.vuiGC, bGCCount ? uiGCmin : UINT32_MAX, bGCCount ? uiGCmax : 0);
    sf.hTm = RealHistogram(sf.vdTm);
    sf.hDeltaG = RealHistogram(sf.vdDeltaG);
    sf.hNearest = WholeHistogram(sf.vuiNearest, 0, uiCriton);
    return sf;
}

// The figures in the page's data: per strand for sets of up to
// uiReportPerStrandMax strands, the histograms and base counts always.
static std::string FiguresJson(const std::vector<std::string>& vsStrands, const SetFigures& sf)
{
    std::string sJson;
    if (vsStrands.size() <= uiReportPerStrandMax) {
        sJson += ",\"sequence\":[";
        for (size_t k = 0; k < vsStrands.size(); ++k) sJson += (k ? "," : "") + JsonText(vsStrands[k]);
        sJson += "],\"gc\":" + JsonList(sf.vuiGC) + ",\"tm\":" + NumberList(sf.vdTm) +
                 ",\"nearest\":" + JsonList(sf.vuiNearest);
        if (bPostProcess) {
            sJson += ",\"deltaG\":[";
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
    s += Figure(SvgHistogram(sId + "-tm", sf.hTm, "melting temperature Tm with the full complement (" + sDegrees + ")",
                             sDegrees, {}),
                "<b>Melting temperature.</b> Tm of each strand with its perfect complement at " +
                    Html(PhysicalConditionsText()) +
                    ". A narrow spread means the strands behave alike in one protocol.");
    if (bPostProcess)
        s += Figure(SvgHistogram(sId + "-dg", sf.hDeltaG, "deltaG of the strand (kcal/mol)", "kcal/mol", {}),
                    "<b>Free energy.</b> deltaG of each strand as its set file gives it (nearest-neighbour model, "
                    "SantaLucia 1996).");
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

// The section of one set: what its file says, the plots, and its data.
static std::string SetSection(const ReportSet& set, size_t uiNo, std::string& sJson)
{
    const std::string sId = "set" + std::to_string(uiNo);
    std::string s =
        "<section class=\"set\" id=\"" + sId + "\">\n<h2>" + Html(set.sTitle) + "</h2>\n<table class=\"kv\">";
    for (const auto& [sLabel, sValue] : set.vRows)
        s += "<tr><th>" + Html(sLabel) + "</th><td>" + Html(sValue) + "</td></tr>";
    s += "</table>\n";
    sJson += "{\"title\":" + JsonText(set.sTitle) + ",\"strands\":" + std::to_string(set.vsStrands.size());
    if (set.vsStrands.empty()) {
        sJson += "}";
        return s + "<p class=\"note\">No strands: nothing to plot.</p>\n</section>\n";
    }
    const SetFigures sf = ComputeFigures(set.vsStrands);
    sJson += FiguresJson(set.vsStrands, sf);
    s += "<div class=\"plots\">\n" + FiguresPlots(sId, sf);
    if (bOptEnergy) s += EnergySection(set, sId, sJson);
    sJson += "}";
    return s + "</div>\n</section>\n";
}

// ------------------------------------------------------------- page

static const char* const pcStyle =
    "body{font-family:sans-serif;margin:24px auto;max-width:1280px;color:#111;background:#fff;line-height:1.4}"
    "h1{font-size:1.6em}h2{border-bottom:2px solid #0072B2;padding-bottom:2px}"
    "table{border-collapse:collapse;margin:8px 0}th,td{border:1px solid #bbb;padding:3px 8px;text-align:left;"
    "vertical-align:top}th{background:#eef3f8}td.num{text-align:right}"
    "code,pre,.seq{font-family:monospace}pre{background:#f5f5f5;padding:8px;overflow:auto;max-height:420px}"
    ".plots{display:flex;flex-wrap:wrap;gap:18px}figure{margin:0;width:560px;max-width:100%}"
    "figcaption{font-size:.9em;color:#333}svg.plot{background:#fff;font-size:12px;display:block;width:100%;"
    "height:auto}"
    "svg .grid{stroke:#ddd}svg .axis{stroke:#333}svg .bar{stroke:none}"
    "svg .mark{stroke-dasharray:5 4;stroke-width:2}svg .marklabel{fill:#8a3c00}"
    "svg .baselabel{font-size:11px;font-weight:bold}.note{color:#555;font-style:italic}.hover{min-height:1.3em;"
    "font-family:monospace}";

// Hover values of the heatmaps, read from the page's data; the plots are
// complete without it.
static const char* const pcScript =
    "(function(){var d=JSON.parse(document.getElementById('varno-data').textContent);"
    "d.sets.forEach(function(s,i){var g=document.getElementById('set'+(i+1)+'-heat');if(!g||!s.heatmap)return;"
    "var o=document.getElementById('set'+(i+1)+'-heat-hover'),n=+g.dataset.n,c=+g.dataset.cell,"
    "x0=+g.dataset.x0,y0=+g.dataset.y0;g.addEventListener('mousemove',function(e){var r=g.getBoundingClientRect(),"
    "k=r.width/g.viewBox.baseVal.width,x=Math.floor(((e.clientX-r.left)/k-x0)/c),y=Math.floor(((e.clientY-r.top)/k-y0)/"
    "c);"
    "o.textContent=(x>=0&&y>=0&&x<n&&y<n)?'strand '+(y+1)+' with strand '+(x+1)+': '+s.heatmap[y*n+x]+' kcal/mol':'';"
    "});});})();";

static std::string KeyValueTable(const std::vector<std::pair<std::string, std::string>>& vRows)
{
    std::string s = "<table class=\"kv\">";
    for (const auto& [sLabel, sValue] : vRows) s += "<tr><th>" + Html(sLabel) + "</th><td>" + sValue + "</td></tr>";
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
        {"Included", bPredefinedUsed ? Html(FileName) : "none"},
        {"Neighboring", bNeighboringsequences
                            ? Html(cFileNameNeighboursequences) + ", L_ni " + std::to_string(uiHairpinStartsequences)
                            : "none"},
        {"deltaG", bPostProcess ? "computed" : "not computed"},
        {"Generator", bOptWalk      ? "window walk (--walk)"
                      : bOptImprove ? "criton search and improvement"
                                    : "criton search"}};
}

static std::string WorkingDirectory()
{
    std::vector<char> vcPath(4096);
    return getcwd(vcPath.data(), vcPath.size()) != nullptr ? std::string(vcPath.data()) : std::string("?");
}

static std::string PageHead(const std::string& sTitle)
{
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" "
           "content=\"width=device-width, initial-scale=1\">\n<title>" +
           Html(sTitle) + "</title>\n<style>" + pcStyle + "</style>\n</head>\n<body>\n<h1>" + Html(sTitle) + "</h1>\n";
}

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

[[noreturn]] static void ReportWriteFailed(int iErrno)
{
    std::cerr << "varno: cannot write the report '" << sOptReport
              << "': " << (iErrno != 0 ? std::strerror(iErrno) : "the write failed") << std::endl;
    ExitProgram(3);
}

static void WritePage(const std::string& sPage)
{
    errno = 0;
    if (!WriteFileChecked(sOptReport, "w", sPage)) ReportWriteFailed(errno);
}

// ------------------------------------------------------- run and check

// Reads a set file back: its strands and what its lines say about the set.
static ReportSet ReadSetFile(uint32_t uiSet, const std::string& sSummary)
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
                 {"Outcome", sSummary.substr(sSummary.find(": ") + 2)},
                 {"Started", sStarted},
                 {"Time to generate", sSeconds + " s"}};
    return set;
}

static std::string LogText()
{
    std::ifstream ifs(Name + "log.txt", std::ios::binary);
    std::ostringstream oss;
    oss << ifs.rdbuf();
    return oss.str();
}

static std::string Seconds(std::time_t tFrom, std::time_t tTo)
{
    return Num(std::difftime(tTo, tFrom)) + " s";
}

void ReportRun(std::time_t tRunStart, std::time_t tLibrary)
{
    if (sOptReport.empty()) return;
    const std::time_t tNow = ClockNow();
    const std::string sLog = LogText();
    std::string sSeed = "?";
    const size_t uiSeedAt = sLog.find("Random seed: ");
    if (uiSeedAt != std::string::npos) sSeed = sLog.substr(uiSeedAt + 13, sLog.find('\n', uiSeedAt) - uiSeedAt - 13);
    const std::vector<std::string> vsSummaries = RecordSetSummaries();
    std::string sPage = PageHead("VARNO report: run " + Name);
    std::string sOverview = "<table><tr><th>Set file</th><th>Strands and outcome</th></tr>";
    for (const std::string& sLine : vsSummaries)
        sOverview += "<tr><td>" + Html(sLine.substr(0, sLine.find(':'))) + "</td><td>" +
                     Html(sLine.substr(sLine.find(": ") + 2)) + "</td></tr>";
    sOverview += "</table>\n";
    sPage += KeyValueTable(
        {{"Command line", "<code>" + Html(sReportCommand) + "</code>"},
         {"Working directory", "<code>" + Html(WorkingDirectory()) + "</code>"},
         {"Results", "<code>" + Html(Name) + "</code>"},
         {"Seed", "<code>" + Html(sSeed) + "</code> (repeat the run with <code>--seed " + Html(sSeed) + "</code>)"},
         {"Started", Html(ClockText(tRunStart))},
         {"Criton library or walk set-up", Seconds(tRunStart, tLibrary)},
         {"Sets", Seconds(tLibrary, tNow)},
         {"Overall, up to this report", Seconds(tRunStart, tNow)}});
    sPage += "<h2>Sets</h2>\n" + sOverview + "<h2>Settings</h2>\n" + KeyValueTable(SettingRows());
    sPage += "<details><summary>log.txt</summary><pre>" + Html(sLog) + "</pre></details>\n";
    std::string sJson = "{\"kind\":\"run\",\"version\":" + JsonText(version) +
                        ",\"command\":" + JsonText(sReportCommand) + ",\"seed\":" + JsonText(sSeed) + ",\"sets\":[";
    for (size_t k = 0; k < vsSummaries.size(); ++k) {
        if (k) sJson += ",";
        sPage += SetSection(ReadSetFile(uint32_t(k + 1), vsSummaries[k]), k + 1, sJson);
    }
    sJson += "]}";
    WritePage(sPage + PageTail(sJson));
}

// The check's tally per rule.
static std::string CheckTally()
{
    std::string s = "<h2>Violations by rule</h2>\n";
    const std::vector<std::pair<std::string, uint64_t>> vTally = CheckRuleTally();
    if (vTally.empty()) s += "<p>No strand breaks a rule.</p>\n";
    else {
        s += "<table><tr><th>Rule</th><th>Violations</th></tr>";
        for (const auto& [sRule, uiCount] : vTally)
            s += "<tr><td>" + Html(sRule) + "</td><td class=\"num\">" + std::to_string(uiCount) + "</td></tr>";
        s += "<tr><th>total</th><th class=\"num\">" + std::to_string(uiCheckViolations) + "</th></tr></table>\n";
    }
    return s;
}

// The failing strands, each with its first violations, and the lines that
// are not strands.
static std::string CheckFailures()
{
    std::string s;
    bool bSets = false;
    for (const CheckFailure& cf : vcfCheckFailures) bSets = bSets || !cf.sSet.empty();
    if (!vcfCheckFailures.empty()) {
        s += "<h2>Failing strands</h2>\n<p>" +
             (uiCheckFailed > vcfCheckFailures.size()
                  ? "The first " + std::to_string(vcfCheckFailures.size()) + " of " + std::to_string(uiCheckFailed) +
                        " failing strands (the page lists up to " + std::to_string(uiCheckFailuresKept) +
                        "; the console lists them all)."
                  : Plural(uiCheckFailed, "failing strand", "failing strands") + ".") +
             " Each row shows up to " + std::to_string(uiViolationsShown) +
             " violations of its strand.</p>\n<table><tr>" + (bSets ? "<th>Set</th>" : "") +
             "<th>Strand</th><th>Sequence</th><th>Violations</th></tr>";
        for (const CheckFailure& cf : vcfCheckFailures) {
            std::string sWhat;
            for (size_t k = 0; k < std::min(cf.vsWhat.size(), uiViolationsShown); ++k)
                sWhat += (k ? "<br>" : "") + Html(cf.vsWhat[k]);
            if (cf.vsWhat.size() > uiViolationsShown)
                sWhat += "<br><i>and " + std::to_string(cf.vsWhat.size() - uiViolationsShown) + " more</i>";
            s += "<tr>" + (bSets ? "<td>" + Html(cf.sSet) + "</td>" : std::string()) + "<td class=\"num\">" +
                 std::to_string(cf.uiStrand) + "</td><td class=\"seq\">" + Html(cf.sStrand) + "</td><td>" + sWhat +
                 "</td></tr>";
        }
        s += "</table>\n";
    }
    if (!vsCheckNotStrands.empty()) {
        s += "<h2>Lines that are not strands</h2>\n<pre>";
        for (size_t k = 0; k < std::min(vsCheckNotStrands.size(), uiNotStrandsKept); ++k)
            s += Html(vsCheckNotStrands[k]) + "\n";
        if (vsCheckNotStrands.size() > uiNotStrandsKept)
            s += "... and " + std::to_string(vsCheckNotStrands.size() - uiNotStrandsKept) + " more\n";
        s += "</pre>\n";
    }
    return s;
}

void ReportCheck(const std::string& sPath, int iStatus)
{
    if (sOptReport.empty()) return;
    std::string sPage = PageHead("VARNO report: check of " + sPath);
    const uint64_t uiTotal = vsCheckStrands.size();
    sPage += KeyValueTable({{"Command line", "<code>" + Html(sReportCommand) + "</code>"},
                            {"Working directory", "<code>" + Html(WorkingDirectory()) + "</code>"},
                            {"Checked", Html(ClockText(ClockNow()))},
                            {"Strands", std::to_string(uiTotal) + ": " + std::to_string(uiTotal - uiCheckFailed) +
                                            " pass, " + std::to_string(uiCheckFailed) + " fail (" +
                                            Plural(uiCheckViolations, "violation", "violations") + ")"},
                            {"Exit status", std::to_string(iStatus) + (iStatus == 0 ? " (every strand passes)"
                                                                                    : " (a rule is broken, a line "
                                                                                      "is no strand, or no strand)")}});
    sPage += CheckTally();
    std::string sJson = "{\"kind\":\"check\",\"version\":" + JsonText(version) +
                        ",\"command\":" + JsonText(sReportCommand) + ",\"status\":" + std::to_string(iStatus) +
                        ",\"tally\":{";
    const std::vector<std::pair<std::string, uint64_t>> vTally = CheckRuleTally();
    for (size_t k = 0; k < vTally.size(); ++k)
        sJson += (k ? "," : "") + JsonText(vTally[k].first) + ":" + std::to_string(vTally[k].second);
    sJson += "},\"sets\":[";
    // The strands of each set, those of A C G T only: the others have no figures.
    const size_t uiSets = std::max<size_t>(1, vsCheckSetNames.size());
    std::vector<ReportSet> vSets(uiSets);
    std::vector<size_t> vuiOther(uiSets, 0);
    for (size_t k = 0; k < vsCheckStrands.size(); ++k) {
        const size_t uiSet = k < vuiCheckSet.size() && vuiCheckSet[k] < uiSets ? vuiCheckSet[k] : 0;
        if (vsCheckStrands[k].find_first_not_of("ACGT") == std::string::npos && !vsCheckStrands[k].empty())
            vSets[uiSet].vsStrands.push_back(vsCheckStrands[k]);
        else ++vuiOther[uiSet];
    }
    for (size_t k = 0; k < uiSets; ++k) {
        vSets[k].sTitle = vsCheckSetNames.empty() ? "Strands checked" : "Set " + vsCheckSetNames[k];
        vSets[k].vRows = {{"Strands of A, C, G and T", std::to_string(vSets[k].vsStrands.size())}};
        if (vuiOther[k] != 0) vSets[k].vRows.push_back({"Other strands, not plotted", std::to_string(vuiOther[k])});
        if (k) sJson += ",";
        sPage += SetSection(vSets[k], k + 1, sJson);
    }
    sJson += "]}";
    sPage += CheckFailures() + "<h2>Settings</h2>\n" + KeyValueTable(SettingRows());
    WritePage(sPage + PageTail(sJson));
}
