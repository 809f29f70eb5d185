#include "modReportSvg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>

#include "modShared.h"

// Size of every plot in SVG units (pixels at 100 %) and its margins.
static const double dPlotW = 600, dPlotH = 300;
static const double dLeft = 66, dRight = 18, dTop = 18, dBottom = 58;
// Bins of a histogram of real values, about; positions of the composition plot, at most.
static const size_t uiRealBins = 24;
static const size_t uiPositionColumns = 120;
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

// A coordinate of the SVG, to a tenth.
static std::string Px(double d)
{
    char acText[32];
    std::snprintf(acText, sizeof acText, "%.1f", d);
    std::string s = acText;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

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

static std::string SvgOpen(const std::string& sId, const std::string& sLabel, double dW, double dH)
{
    return "<svg class=\"plot\" id=\"" + sId + "\" role=\"img\" aria-label=\"" + SvgHtml(sLabel) + "\" viewBox=\"0 0 " +
           Px(dW) + " " + Px(dH) + "\" width=\"" + Px(dW) + "\" height=\"" + Px(dH) + "\">\n";
}

static std::string SvgText(double dX, double dY, const std::string& sText, const char* pcAnchor,
                           const std::string& sExtra = "")
{
    return "<text x=\"" + Px(dX) + "\" y=\"" + Px(dY) + "\" text-anchor=\"" + pcAnchor + "\"" + sExtra + ">" +
           SvgHtml(sText) + "</text>\n";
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
        s += SvgText(dLeft - 6, dY + 4, SvgNumber(d) + (bPercent ? " %" : ""), "end");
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

std::string SvgHtml(const std::string& s)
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

// A number as a text stream writes it by default (six significant digits),
// the form of the records; infinite or undefined values become 0.
std::string SvgNumber(double d)
{
    if (!std::isfinite(d)) d = 0;
    std::ostringstream oss;
    oss << d;
    return oss.str();
}

Histogram WholeHistogram(const std::vector<uint32_t>& vuiValues, uint32_t uiLo, uint32_t uiHi)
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

Histogram RealHistogram(const std::vector<double>& vdValues, const std::vector<double>& vdAlso)
{
    Histogram h;
    h.bWhole = false;
    // A value that is no finite number has no bin.
    std::vector<double> vdFinite;
    for (double d : vdValues)
        if (std::isfinite(d)) vdFinite.push_back(d);
    if (vdFinite.empty()) return h;
    auto [dMin, dMax] = std::pair(*std::min_element(vdFinite.begin(), vdFinite.end()),
                                  *std::max_element(vdFinite.begin(), vdFinite.end()));
    for (double d : vdAlso)
        if (std::isfinite(d)) dMin = std::min(dMin, d), dMax = std::max(dMax, d);
    h.dStep = NiceStep(dMax - dMin, uiRealBins);
    h.dLo = std::floor(dMin / h.dStep) * h.dStep;
    const size_t uiBins = size_t(std::floor((dMax - h.dLo) / h.dStep)) + 1;
    h.vuiCount.assign(uiBins, 0);
    for (double d : vdFinite)
        ++h.vuiCount[std::min(uiBins - 1, size_t(std::max(0.0, std::floor((d - h.dLo) / h.dStep))))];
    return h;
}

// Histogram bars with their counts as hover titles, the axes and markers.
std::string SvgHistogram(const std::string& sId, const Histogram& h, const std::string& sXTitle,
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
            h.bWhole ? SvgNumber(h.dLo + double(k))
                     : SvgNumber(h.dLo + h.dStep * double(k)) + " to " + SvgNumber(h.dLo + h.dStep * double(k + 1));
        s += "<rect class=\"bar\" x=\"" + Px(dX0) + "\" y=\"" + Px(dBase - dH) + "\" width=\"" +
             Px(std::max(0.5, dX1 - dX0 - (dX1 - dX0 > 4 ? 1 : 0))) + "\" height=\"" + Px(dH) + "\" fill=\"" +
             pcBarColour + "\"><title>" +
             SvgHtml(sRange + " " + sUnit + ": " + Plural(h.vuiCount[k], "strand", "strands")) + "</title></rect>\n";
    }
    // Tick labels on whole values or bin edges, about ten of them.
    const double dTick = h.bWhole ? std::max(1.0, NiceStep(dTo - dFrom, 10)) : NiceStep(dTo - dFrom, 8);
    const double dFirst = std::ceil((h.bWhole ? h.dLo : dFrom) / dTick - 1e-9) * dTick;
    for (size_t k = 0; dFirst + dTick * double(k) <= dTo + 1e-9; ++k) {
        // Counted from the first tick, so that no sum drifts off 0.
        double d = dFirst + dTick * double(k);
        if (std::fabs(d) < dTick * 1e-6) d = 0;
        s += "<line class=\"axis\" x1=\"" + Px(fnX(d)) + "\" x2=\"" + Px(fnX(d)) + "\" y1=\"" + Px(dBase) + "\" y2=\"" +
             Px(dBase + 5) + "\"/>\n" + SvgText(fnX(d), dBase + 18, SvgNumber(d), "middle");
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
std::string SvgComposition(const std::string& sId, const std::vector<std::array<uint64_t, 4>>& vCounts)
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
        s += SvgText(dX, dBase + 18, SvgNumber(d), "middle");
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

// Pairwise dimer dG as a lower triangle (diagonal: the homodimer), one
// path per colour level so that the page stays small; the values for the
// hover line are in the page's data.
std::string SvgHeatmap(const std::string& sId, const std::vector<double>& vdMatrix, size_t n)
{
    const double dCell = std::max(2.0, std::floor(440.0 / double(n))), dSize = dCell * double(n);
    const double dX0 = 56, dY0 = 14, dW = dX0 + dSize + 110, dH = dY0 + dSize + 46;
    std::string s = SvgOpen(sId, "pairwise dimer dG", dW, dH);
    s.insert(s.size() - 2, " data-n=\"" + std::to_string(n) + "\" data-cell=\"" + Px(dCell) + "\" data-x0=\"" +
                               Px(dX0) + "\" data-y0=\"" + Px(dY0) + "\"");
    double dMin = 0, dMax = 0;
    for (double d : vdMatrix) dMin = std::min(dMin, d), dMax = std::max(dMax, d);
    // The scale runs between round values, so that its labels read as the
    // figures do (-6, -5.5), not as the extreme cell happens to be.
    const double dScaleStep = NiceStep(std::max(dMax - dMin, 1e-9), 4);
    dMin = std::floor(dMin / dScaleStep + 1e-9) * dScaleStep;
    dMax = std::ceil(dMax / dScaleStep - 1e-9) * dScaleStep;
    if (dMax - dMin < dScaleStep / 2) dMin = dMax - dScaleStep;
    std::vector<std::string> vsPaths(uiHeatLevels);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j <= i; ++j) {
            const double dT = (vdMatrix[i * n + j] - dMin) / (dMax - dMin);
            const size_t uiLevel = std::min(uiHeatLevels - 1, size_t(dT * double(uiHeatLevels)));
            // Built step by step: g++ 12 warns falsely about "M" + std::string.
            std::string& sPath = vsPaths[uiLevel];
            sPath += 'M';
            sPath += Px(dX0 + dCell * double(j)) + " " + Px(dY0 + dCell * double(i)) + "h" + Px(dCell) + "v" +
                     Px(dCell) + "h-" + Px(dCell) + "z";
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
        s += SvgText(dX0 + dAt, dY0 + dSize + 16, SvgNumber(d), "middle") +
             SvgText(dX0 - 6, dY0 + dAt + 4, SvgNumber(d), "end");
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
    // A label at each step of the scale, counted from its foot so that no
    // sum drifts off the round values.
    const size_t uiSteps = size_t(std::lround((dMax - dMin) / dScaleStep));
    for (size_t k = 0; k <= uiSteps; ++k) {
        double d = dMin + dScaleStep * double(k);
        if (std::fabs(d) < dScaleStep * 1e-6) d = 0;
        const double dY = dY0 + dBarH - dBarH * double(k) / double(std::max<size_t>(uiSteps, 1));
        s += SvgText(dBarX + 20, dY + 4, SvgNumber(d), "start");
    }
    s += SvgText(dBarX, dY0 + dBarH + 18, "dG (kcal/mol)", "start");
    return s + "</svg>\n";
}
