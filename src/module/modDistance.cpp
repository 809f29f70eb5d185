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

// ------------------------------------------------------------ sets
//
// Hamming index. Every strand (all of one length L, packed) is filed twice,
// by its first h = L / 2 letters (block 0) and by the other L - h (block 1),
// each in a hash table of about as many buckets as strands. If two strands
// are at distance d <= t0 + t1 + 1, then block 0 differs in at most t0
// letters or block 1 in at most t1 (else d >= t0 + 1 + t1 + 1). So a strand
// looks for its nearest partner ring by ring: the keys of block 0 at
// exactly t0 changed letters, then those of block 1 at t1, alternately,
// and stops as soon as the nearest distance found is within the radius
// t0 + t1 + 1 that the rings done cover. Random 16-mers in a million are
// about 5 apart, so a strand visits some thousand keys of about one strand
// each instead of a million strands; when the next ring would hold more
// keys than a quarter of the strands, the strand compares with all of them.
// Every distance is computed whole (HammingPacked), so a hash collision
// only costs a look.

// A set's strands packed, and its two-block index.
struct HammingIndex {
    uint32_t uiLen = 0;
    uint32_t auiBlockLen[2] = {0, 0};
    uint32_t auiShift[2] = {0, 0}; // a block's key: (code >> shift) & mask
    uint64_t auiMask[2] = {0, 0};
    uint32_t uiBits = 0;           // buckets: 2^uiBits
    std::vector<uint64_t> vuiCode; // the strands' codes, by index
    std::vector<uint32_t> avuiStart[2];
    std::vector<uint32_t> avuiId[2]; // strand indexes by bucket
};

static uint64_t BlockKey(const HammingIndex& hi, int b, uint64_t uiCode)
{
    return (uiCode >> hi.auiShift[b]) & hi.auiMask[b];
}

static uint32_t BucketOf(const HammingIndex& hi, uint64_t uiKey)
{
    return hi.uiBits == 0 ? 0 : uint32_t((uiKey * 0x9E3779B97F4A7C15ULL) >> (64 - hi.uiBits));
}

static HammingIndex BuildHammingIndex(const std::vector<std::string>& vsSet)
{
    HammingIndex hi;
    hi.uiLen = uint32_t(vsSet[0].size());
    hi.auiBlockLen[0] = hi.uiLen / 2;
    hi.auiBlockLen[1] = hi.uiLen - hi.uiLen / 2;
    hi.auiShift[0] = 2 * hi.auiBlockLen[1];
    for (int b = 0; b < 2; ++b) hi.auiMask[b] = hi.auiBlockLen[b] == 0 ? 0 : ~0ULL >> (64 - 2 * hi.auiBlockLen[b]);
    while ((uint64_t(1) << hi.uiBits) < vsSet.size()) ++hi.uiBits;
    hi.vuiCode.reserve(vsSet.size());
    for (const std::string& s : vsSet) hi.vuiCode.push_back(DistancePack(s));
    const size_t uiBuckets = size_t(1) << hi.uiBits;
    for (int b = 0; b < 2; ++b) {
        std::vector<uint32_t>& vuiStart = hi.avuiStart[b];
        vuiStart.assign(uiBuckets + 1, 0);
        for (uint64_t uiCode : hi.vuiCode) ++vuiStart[BucketOf(hi, BlockKey(hi, b, uiCode)) + 1];
        for (size_t k = 1; k <= uiBuckets; ++k) vuiStart[k] += vuiStart[k - 1];
        std::vector<uint32_t> vuiFill(vuiStart.begin(), vuiStart.end() - 1);
        hi.avuiId[b].resize(hi.vuiCode.size());
        for (size_t i = 0; i < hi.vuiCode.size(); ++i)
            hi.avuiId[b][vuiFill[BucketOf(hi, BlockKey(hi, b, hi.vuiCode[i]))]++] = uint32_t(i);
    }
    return hi;
}

// Calls fnKey for every key of uiLen letters that differs from uiKey in
// exactly uiLeft of the letters from uiFrom on.
template <class Fn>
static void RingKeys(uint64_t uiKey, uint32_t uiLen, uint32_t uiLeft, uint32_t uiFrom, Fn& fnKey)
{
    if (uiLeft == 0) {
        fnKey(uiKey);
        return;
    }
    for (uint32_t p = uiFrom; p + uiLeft <= uiLen; ++p)
        for (uint64_t x = 1; x <= 3; ++x) RingKeys(uiKey ^ (x << (2 * p)), uiLen, uiLeft - 1, p + 1, fnKey);
}

// Keys at exactly r changed letters of uiLen.
static double RingSize(uint32_t uiLen, uint32_t r)
{
    double dSize = 1;
    for (uint32_t k = 0; k < r; ++k) dSize = dSize * double(uiLen - k) / double(k + 1) * 3;
    return dSize;
}

// The nearest strands to code uiQuery other than strand uiSkip (UINT32_MAX
// for none): their distance, and their indexes in vuiAt (each once).
static uint32_t HammingNearest(const HammingIndex& hi, uint64_t uiQuery, uint32_t uiSkip, std::vector<uint32_t>& vuiAt)
{
    uint32_t uiBest = UINT32_MAX;
    vuiAt.clear();
    const auto Consider = [&](uint32_t uiId) {
        if (uiId == uiSkip) return;
        const uint32_t d = HammingPacked(hi.vuiCode[uiId], uiQuery);
        if (d < uiBest) {
            uiBest = d;
            vuiAt.clear();
        }
        if (d == uiBest) vuiAt.push_back(uiId);
    };
    int aiRing[2] = {-1, -1};
    for (int b = 0;; b ^= 1) {
        if (aiRing[b] >= int(hi.auiBlockLen[b])) b ^= 1;
        const uint32_t r = uint32_t(aiRing[b] + 1);
        if (RingSize(hi.auiBlockLen[b], r) * 4 > double(hi.vuiCode.size())) {
            vuiAt.clear();
            uiBest = UINT32_MAX;
            for (uint32_t i = 0; i < hi.vuiCode.size(); ++i) Consider(i);
            break;
        }
        aiRing[b] = int(r);
        const uint64_t uiHome = BlockKey(hi, b, uiQuery);
        const auto Visit = [&](uint64_t uiKey) {
            const uint32_t uiBucket = BucketOf(hi, uiKey);
            for (uint32_t k = hi.avuiStart[b][uiBucket]; k < hi.avuiStart[b][uiBucket + 1]; ++k) {
                const uint32_t uiId = hi.avuiId[b][k];
                if (BlockKey(hi, b, hi.vuiCode[uiId]) == uiKey) Consider(uiId);
            }
        };
        RingKeys(uiHome, hi.auiBlockLen[b], r, 0, Visit);
        if (uiBest != UINT32_MAX && int64_t(uiBest) <= int64_t(aiRing[0]) + aiRing[1] + 1) break;
    }
    std::sort(vuiAt.begin(), vuiAt.end());
    vuiAt.erase(std::unique(vuiAt.begin(), vuiAt.end()), vuiAt.end());
    return uiBest;
}

// The distance of a pair as the figures count it (see DistanceFigures),
// bounded; vsRc holds the reverse complements.
static uint32_t PairWithin(DistanceKind eKind, bool bRc, const std::vector<std::string>& vsSet,
                           const std::vector<std::string>& vsRc, size_t i, size_t j, uint32_t uiBound)
{
    if (!bRc) return DistanceWithin(eKind, vsSet[i], vsSet[j], uiBound);
    const uint32_t d = DistanceWithin(eKind, vsSet[i], vsRc[j], uiBound);
    if (eKind != dkSeqLev || d == 0) return d;
    return std::min(d, DistanceWithin(eKind, vsSet[j], vsRc[i], d));
}

// Keeps pair (i, j) at the least distance.
static void KeepPair(DistanceFigures& df, uint32_t i, uint32_t j)
{
    ++df.uiPairsAtMin;
    if (df.vPairsAtMin.size() < uiDistancePairsKept) df.vPairsAtMin.emplace_back(i, j);
}

// The nearest distances through the Hamming index, and the pairs at the least.
static void MeasureIndexed(const std::vector<std::string>& vsSet, bool bRc, DistanceFigures& df)
{
    const HammingIndex hi = BuildHammingIndex(vsSet);
    const size_t n = vsSet.size();
    std::vector<std::vector<uint32_t>> vvuiAt(n);
    std::vector<uint32_t> vuiAt;
    uint32_t uiLeast = UINT32_MAX;
    for (size_t i = 0; i < n; ++i) {
        const uint64_t uiQuery = bRc ? DistancePackedRevComp(hi.vuiCode[i], hi.uiLen) : hi.vuiCode[i];
        df.vuiNearest[i] = HammingNearest(hi, uiQuery, bRc ? UINT32_MAX : uint32_t(i), vuiAt);
        // Only the strands at the least distance so far keep their partners.
        if (df.vuiNearest[i] <= uiLeast) {
            uiLeast = df.vuiNearest[i];
            vvuiAt[i] = vuiAt;
        }
    }
    df.uiMin = uiLeast;
    for (uint32_t i = 0; i < n; ++i)
        if (df.vuiNearest[i] == uiLeast)
            for (uint32_t j : vvuiAt[i])
                if (bRc ? i <= j : i < j) KeepPair(df, i, j);
}

// The nearest distances by all pairs, each bounded by the larger of the two
// strands' nearest distances so far (below it the pair changes neither),
// and the pairs at the least in a second pass over its strands.
static void MeasureAllPairs(const std::vector<std::string>& vsSet, DistanceKind eKind, bool bRc, DistanceFigures& df)
{
    const size_t n = vsSet.size();
    std::vector<std::string> vsRc;
    if (bRc)
        for (const std::string& s : vsSet) vsRc.push_back(DistanceRevComp(s));
    std::vector<uint32_t>& vuiNear = df.vuiNearest;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = bRc ? i : i + 1; j < n; ++j) {
            const uint32_t d = PairWithin(eKind, bRc, vsSet, vsRc, i, j, std::max(vuiNear[i], vuiNear[j]));
            vuiNear[i] = std::min(vuiNear[i], d);
            vuiNear[j] = std::min(vuiNear[j], d);
        }
    df.uiMin = *std::min_element(vuiNear.begin(), vuiNear.end());
    for (size_t i = 0; i < n; ++i) {
        if (vuiNear[i] != df.uiMin) continue;
        for (size_t j = bRc ? i : i + 1; j < n; ++j)
            if (PairWithin(eKind, bRc, vsSet, vsRc, i, j, df.uiMin + 1) == df.uiMin)
                KeepPair(df, uint32_t(i), uint32_t(j));
    }
}

DistanceFigures DistanceMeasure(const std::vector<std::string>& vsSet, DistanceKind eKind, bool bRc)
{
    DistanceFigures df;
    df.eKind = eKind;
    df.bRc = bRc;
    const size_t n = vsSet.size();
    if (n == 0 || (n == 1 && !bRc)) return df;
    bool bPacked = true;
    size_t uiLongest = 0;
    for (const std::string& s : vsSet) {
        bPacked = bPacked && s.size() == vsSet[0].size() && DistancePacks(s);
        uiLongest = std::max(uiLongest, s.size());
    }
    // No distance of these strands reaches this bound.
    df.vuiNearest.assign(n, uint32_t(uiLongest + 1));
    if (eKind == dkHamming && bPacked && !vsSet[0].empty()) {
        MeasureIndexed(vsSet, bRc, df);
    } else {
        // Every distance here is at most the Hamming distance, whose
        // nearest values the index finds fast: they start the bounds.
        if (eKind != dkHamming && bPacked && !vsSet[0].empty())
            df.vuiNearest = DistanceMeasure(vsSet, dkHamming, bRc).vuiNearest;
        MeasureAllPairs(vsSet, eKind, bRc, df);
    }
    df.vuiHistogram.assign(*std::max_element(df.vuiNearest.begin(), df.vuiNearest.end()) + 1, 0);
    for (uint32_t d : df.vuiNearest) ++df.vuiHistogram[d];
    return df;
}
