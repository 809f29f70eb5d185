#include "modDistance.h"

#include <algorithm>
#include <array>
#include <vector>

#include "modCoding.h"

// Rows of the edit table up to this many columns live on the stack; longer
// strands take them from the heap.
static constexpr size_t uiStackColumns = 256;

// The banded edit table of a and b capped at uiBound (uiBound >= 1, the
// lengths differ by less than uiBound), in two rows of m + 1 cells. With
// bFreeEnd the result is the least cell of the last row and the last column
// (Sequence-Levenshtein), else the last cell.
static uint32_t BandedTable(std::string_view svA, std::string_view svB, uint32_t uiBound, bool bFreeEnd,
                            uint32_t* puiPrev, uint32_t* puiCur)
{
    const size_t n = svA.size(), m = svB.size(), w = uiBound - 1;
    // Row 0: D[0][j] = j inside the band, the bound beyond it.
    for (size_t j = 0; j <= m; ++j) puiPrev[j] = j <= w ? static_cast<uint32_t>(j) : uiBound;
    uint32_t uiBest = bFreeEnd ? std::min<uint32_t>(puiPrev[m], uiBound) : uiBound;
    for (size_t i = 1; i <= n; ++i) {
        const size_t lo = i > w ? i - w : 1, hi = std::min(m, i + w);
        // The cell left of the band: column 0 or outside the band.
        puiCur[lo - 1] = lo == 1 && i <= w ? static_cast<uint32_t>(i) : uiBound;
        uint32_t uiRowMin = puiCur[lo - 1];
        for (size_t j = lo; j <= hi; ++j) {
            uint32_t v = puiPrev[j - 1] + (svA[i - 1] != svB[j - 1] ? 1 : 0);
            v = std::min({v, puiPrev[j] + 1, puiCur[j - 1] + 1, uiBound});
            puiCur[j] = v;
            uiRowMin = std::min(uiRowMin, v);
        }
        // The next row reads one cell right of this row's band.
        if (hi < m) puiCur[hi + 1] = uiBound;
        if (bFreeEnd && hi == m) uiBest = std::min(uiBest, puiCur[m]);
        if (bFreeEnd && i == n) uiBest = std::min(uiBest, uiRowMin);
        if (uiRowMin >= (bFreeEnd ? uiBest : uiBound)) return bFreeEnd ? uiBest : uiBound;
        std::swap(puiPrev, puiCur);
    }
    if (!bFreeEnd) return std::min(puiPrev[m], uiBound);
    // The last row's cells outside its band are not written: its minimum
    // was taken in the loop (row 0 is the last row of an empty a).
    return n == 0 ? 0 : uiBest;
}

// The banded table with its rows on the stack or the heap.
static uint32_t BandedWithin(std::string_view svA, std::string_view svB, uint32_t uiBound, bool bFreeEnd)
{
    if (uiBound == 0) return 0;
    const size_t n = svA.size(), m = svB.size();
    const size_t uiGap = n > m ? n - m : m - n;
    // Without the free end the distance is at least the difference in length.
    if (!bFreeEnd && uiGap >= uiBound) return uiBound;
    if (m < uiStackColumns) {
        std::array<uint32_t, uiStackColumns + 1> auiPrev, auiCur;
        return BandedTable(svA, svB, uiBound, bFreeEnd, auiPrev.data(), auiCur.data());
    }
    std::vector<uint32_t> vuiPrev(m + 1), vuiCur(m + 1);
    return BandedTable(svA, svB, uiBound, bFreeEnd, vuiPrev.data(), vuiCur.data());
}

// A bound no distance of these strands reaches.
static uint32_t BoundAbove(std::string_view svA, std::string_view svB)
{
    return static_cast<uint32_t>(std::max(svA.size(), svB.size()) + 1);
}

uint32_t HammingDistance(std::string_view svA, std::string_view svB)
{
    return HammingWithin(svA, svB, BoundAbove(svA, svB));
}

uint32_t HammingWithin(std::string_view svA, std::string_view svB, uint32_t uiBound)
{
    const size_t uiShort = std::min(svA.size(), svB.size());
    uint64_t uiCount = std::max(svA.size(), svB.size()) - uiShort;
    for (size_t i = 0; i < uiShort && uiCount < uiBound; ++i) uiCount += svA[i] != svB[i] ? 1 : 0;
    return static_cast<uint32_t>(std::min<uint64_t>(uiCount, uiBound));
}

uint32_t EditDistance(std::string_view svA, std::string_view svB)
{
    return BandedWithin(svA, svB, BoundAbove(svA, svB), false);
}

uint32_t EditWithin(std::string_view svA, std::string_view svB, uint32_t uiBound)
{
    return BandedWithin(svA, svB, uiBound, false);
}

uint32_t SeqLevDistance(std::string_view svA, std::string_view svB)
{
    return BandedWithin(svA, svB, BoundAbove(svA, svB), true);
}

uint32_t SeqLevWithin(std::string_view svA, std::string_view svB, uint32_t uiBound)
{
    return BandedWithin(svA, svB, uiBound, true);
}

uint32_t DistanceOf(DistanceKind eKind, std::string_view svA, std::string_view svB)
{
    return DistanceWithin(eKind, svA, svB, BoundAbove(svA, svB));
}

uint32_t DistanceWithin(DistanceKind eKind, std::string_view svA, std::string_view svB, uint32_t uiBound)
{
    switch (eKind) {
    case dkHamming: return HammingWithin(svA, svB, uiBound);
    case dkEdit: return EditWithin(svA, svB, uiBound);
    case dkSeqLev: return SeqLevWithin(svA, svB, uiBound);
    }
    return 0;
}

std::string DistanceRevComp(std::string_view svStrand)
{
    std::string sRc(svStrand.rbegin(), svStrand.rend());
    for (char& c : sRc) {
        switch (c) {
        case 'A': c = 'T'; break;
        case 'T': c = 'A'; break;
        case 'C': c = 'G'; break;
        case 'G': c = 'C'; break;
        default: break;
        }
    }
    return sRc;
}

uint32_t DistanceRcWithin(DistanceKind eKind, std::string_view svA, std::string_view svB, uint32_t uiBound)
{
    return DistanceWithin(eKind, svA, DistanceRevComp(svB), uiBound);
}

uint32_t DistanceRcOf(DistanceKind eKind, std::string_view svA, std::string_view svB)
{
    return DistanceWithin(eKind, svA, DistanceRevComp(svB), BoundAbove(svA, svB));
}

const char* DistanceKindName(DistanceKind eKind)
{
    switch (eKind) {
    case dkHamming: return "Hamming";
    case dkEdit: return "edit";
    case dkSeqLev: return "Sequence-Levenshtein";
    }
    return "";
}

bool DistancePacks(std::string_view svStrand)
{
    if (svStrand.size() > uiDistancePackMax) return false;
    for (char c : svStrand)
        if (WindowDigit(c) < 0) return false;
    return true;
}

uint64_t DistancePack(std::string_view svStrand)
{
    uint64_t uiCode = 0;
    for (char c : svStrand) uiCode = (uiCode << 2) | uint64_t(WindowDigit(c) & 3);
    return uiCode;
}

uint64_t DistancePackedRevComp(uint64_t uiCode, uint32_t uiLen)
{
    uint64_t uiRev = 0;
    for (uint32_t t = 0; t < uiLen; ++t) {
        uiRev = (uiRev << 2) | (3 - (uiCode & 3));
        uiCode >>= 2;
    }
    return uiRev;
}

uint32_t WindowRuleDistance(uint32_t uiLen, uint32_t uiWindow)
{
    if (uiWindow == 0 || uiWindow > uiLen) return 0;
    return (uiLen - uiWindow + 1 + uiWindow - 1) / uiWindow;
}

uint32_t LongestRun(std::string_view svStrand)
{
    uint32_t uiLongest = 0, uiRun = 0;
    for (size_t i = 0; i < svStrand.size(); ++i) {
        uiRun = i > 0 && svStrand[i] == svStrand[i - 1] ? uiRun + 1 : 1;
        uiLongest = std::max(uiLongest, uiRun);
    }
    return uiLongest;
}
