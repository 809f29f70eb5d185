// The drawing of the report: the plots of the page as inline SVG
// (histograms, base composition by position, the heatmap of pairwise dimer
// dG), so that the page needs no script, font or network to show them, and
// the text forms the page and its plots share. No state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

// Text for HTML and SVG: & < > and " written as entities.
std::string SvgHtml(const std::string& s);

// A number as a text stream writes it by default (six significant digits),
// the form of the records; infinite or undefined values become 0.
std::string SvgNumber(double d);

// One bin per whole value from the lower of uiLo and the least value to
// the higher of uiHi and the greatest, with one empty bin on each side.
Histogram WholeHistogram(const std::vector<uint32_t>& vuiValues, uint32_t uiLo, uint32_t uiHi);

// About two dozen bins of a round width over the finite values and the
// finite values of vdAlso (the bounds of the settings, so that their
// markers fall on the plot); none when there is no finite value.
Histogram RealHistogram(const std::vector<double>& vdValues, const std::vector<double>& vdAlso = {});

// The histogram h as an SVG plot with id sId: bars with their counts as
// hover titles (values in sUnit), the axes titled sXTitle and the markers.
std::string SvgHistogram(const std::string& sId, const Histogram& h, const std::string& sXTitle,
                         const std::string& sUnit, const std::vector<Marker>& vMarkers);

// Base counts per position (A C G T) as stacked shares; long strands are
// shown in groups of positions.
std::string SvgComposition(const std::string& sId, const std::vector<std::array<uint64_t, 4>>& vCounts);

// The lower triangle of the n * n matrix of pairwise dimer dG (diagonal:
// the homodimer), one path per colour level, with its colour bar; the
// bar's ends are rounded outwards to a step of 1, 2 or 5 times a power of
// ten and each step is labelled.
std::string SvgHeatmap(const std::string& sId, const std::vector<double>& vdMatrix, size_t n);
