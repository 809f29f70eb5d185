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

// Sets of fewer strands compare every pair for the edit distance: the
// indexes cost more than they save there.
static constexpr size_t uiEditIndexLeast = 2000;

// From this many strands on, a strand far from every Hamming partner looks
// up its edit candidates before it is compared with every strand. Not
// constant: a test lowers it to try that way on small sets.
size_t uiEditLookUpFirst = 30000;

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
    std::vector<uint32_t> avuiId[2];   // strand indexes by bucket
    std::vector<uint64_t> avuiCode[2]; // their codes, beside them: one memory fetch per bucket, not one per strand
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
        hi.avuiCode[b].resize(hi.vuiCode.size());
        for (size_t i = 0; i < hi.vuiCode.size(); ++i) {
            const uint32_t k = vuiFill[BucketOf(hi, BlockKey(hi, b, hi.vuiCode[i]))]++;
            hi.avuiId[b][k] = uint32_t(i);
            hi.avuiCode[b][k] = hi.vuiCode[i];
        }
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
// for none): their distance, and their indexes in vuiAt (each once). With a
// radius (not UINT32_MAX) instead every strand within it, and the radius.
static uint32_t HammingNearest(const HammingIndex& hi, uint64_t uiQuery, uint32_t uiSkip, std::vector<uint32_t>& vuiAt,
                               uint32_t uiRadius = UINT32_MAX)
{
    const bool bRadius = uiRadius != UINT32_MAX;
    uint32_t uiBest = bRadius ? uiRadius : UINT32_MAX;
    vuiAt.clear();
    const auto Consider = [&](uint32_t uiId, uint64_t uiCode) {
        if (uiId == uiSkip) return;
        const uint32_t d = HammingPacked(uiCode, uiQuery);
        if (d < uiBest && !bRadius) {
            uiBest = d;
            vuiAt.clear();
        }
        if (d <= uiBest && (bRadius || d == uiBest)) vuiAt.push_back(uiId);
    };
    int aiRing[2] = {-1, -1};
    for (int b = 0;; b ^= 1) {
        if (aiRing[b] >= int(hi.auiBlockLen[b])) b ^= 1;
        const uint32_t r = uint32_t(aiRing[b] + 1);
        if (RingSize(hi.auiBlockLen[b], r) * 4 > double(hi.vuiCode.size())) {
            vuiAt.clear();
            uiBest = bRadius ? uiRadius : UINT32_MAX;
            for (uint32_t i = 0; i < hi.vuiCode.size(); ++i) Consider(i, hi.vuiCode[i]);
            break;
        }
        aiRing[b] = int(r);
        const uint64_t uiHome = BlockKey(hi, b, uiQuery);
        const auto Visit = [&](uint64_t uiKey) {
            const uint32_t uiBucket = BucketOf(hi, uiKey);
            for (uint32_t k = hi.avuiStart[b][uiBucket]; k < hi.avuiStart[b][uiBucket + 1]; ++k)
                if (BlockKey(hi, b, hi.avuiCode[b][k]) == uiKey) Consider(hi.avuiId[b][k], hi.avuiCode[b][k]);
        };
        RingKeys(uiHome, hi.auiBlockLen[b], r, 0, Visit);
        if (uiBest != UINT32_MAX && int64_t(uiBest) <= int64_t(aiRing[0]) + aiRing[1] + 1) break;
    }
    std::sort(vuiAt.begin(), vuiAt.end());
    vuiAt.erase(std::unique(vuiAt.begin(), vuiAt.end()), vuiAt.end());
    return uiBest;
}

// Edit index. For strands of one length, a pair at edit distance e whose
// alignment holds s substitutions and g insertion-deletion pairs (s + 2g =
// e) keeps a common subsequence of L - (s + g) letters: deleting s + g
// letters of each strand gives the same text. With g = 0 the pair is at
// Hamming distance e, which the Hamming index finds. A strand whose
// nearest Hamming partner lies at k has an edit partner below k only with
// g >= 1, so with s + g <= k - 2 deletions: none for k <= 2; for k = 3 one
// deletion, found by filing every strand under its texts less one letter;
// for k = 4 two, found by taking each text of the strand less two letters,
// putting one letter back anywhere and looking the result up in the same
// file (a text less two letters of the partner is one less a letter of a
// text less one letter of it). A strand whose nearest Hamming partner lies
// farther looks up its candidates of two letters less too; unless they
// hold a partner within 4 edits it is compared with every strand (in sets
// of a million random 16-mers there are none such).

// Code of the uiLen-letter code uiCode without its letter p (from the first).
static uint64_t DeleteLetter(uint64_t uiCode, uint32_t uiLen, uint32_t p)
{
    const uint32_t uiBelow = 2 * (uiLen - 1 - p);
    const uint64_t uiLow = uiBelow == 0 ? 0 : uiCode & (~0ULL >> (64 - uiBelow));
    const uint64_t uiHigh = p == 0 ? 0 : uiCode >> (uiBelow + 2);
    return (uiHigh << uiBelow) | uiLow;
}

// Code of the uiLen-letter code uiCode with letter x put before its letter p.
static uint64_t InsertLetter(uint64_t uiCode, uint32_t uiLen, uint32_t p, uint64_t x)
{
    const uint32_t uiBelow = 2 * (uiLen - p);
    const uint64_t uiLow = uiBelow == 0 ? 0 : uiCode & (~0ULL >> (64 - uiBelow));
    const uint64_t uiHigh = p == 0 ? 0 : uiCode >> uiBelow;
    return (((uiHigh << 2) | x) << uiBelow) | uiLow;
}

// The distinct codes of a strand less one letter.
static void LessOne(uint64_t uiCode, uint32_t uiLen, std::vector<uint64_t>& vuiOut)
{
    vuiOut.clear();
    for (uint32_t p = 0; p < uiLen; ++p) vuiOut.push_back(DeleteLetter(uiCode, uiLen, p));
    std::sort(vuiOut.begin(), vuiOut.end());
    vuiOut.erase(std::unique(vuiOut.begin(), vuiOut.end()), vuiOut.end());
}

// Every strand filed under each of its texts less one letter.
struct DeletionIndex {
    uint32_t uiBits = 0;
    std::vector<uint32_t> vuiStart; // by bucket of the text's hash
    std::vector<uint64_t> vuiText;  // the texts, in bucket order
    std::vector<uint32_t> vuiId;    // their strands
};

static uint32_t DeletionBucket(const DeletionIndex& di, uint64_t uiText)
{
    return di.uiBits == 0 ? 0 : uint32_t(((uiText + 1) * 0x9E3779B97F4A7C15ULL) >> (64 - di.uiBits));
}

static DeletionIndex BuildDeletionIndex(const std::vector<uint64_t>& vuiCodes, uint32_t uiLen)
{
    DeletionIndex di;
    std::vector<std::pair<uint64_t, uint32_t>> vEntries;
    std::vector<uint64_t> vuiLess;
    for (size_t i = 0; i < vuiCodes.size(); ++i) {
        LessOne(vuiCodes[i], uiLen, vuiLess);
        for (uint64_t uiText : vuiLess) vEntries.emplace_back(uiText, uint32_t(i));
    }
    while ((uint64_t(1) << di.uiBits) < vEntries.size()) ++di.uiBits;
    di.vuiStart.assign((size_t(1) << di.uiBits) + 1, 0);
    for (const auto& [uiText, uiId] : vEntries) ++di.vuiStart[DeletionBucket(di, uiText) + 1];
    for (size_t k = 1; k < di.vuiStart.size(); ++k) di.vuiStart[k] += di.vuiStart[k - 1];
    std::vector<uint32_t> vuiFill(di.vuiStart.begin(), di.vuiStart.end() - 1);
    di.vuiText.resize(vEntries.size());
    di.vuiId.resize(vEntries.size());
    for (const auto& [uiText, uiId] : vEntries) {
        const uint32_t k = vuiFill[DeletionBucket(di, uiText)]++;
        di.vuiText[k] = uiText;
        di.vuiId[k] = uiId;
    }
    return di;
}

// Adds to vuiOut the strands filed under text uiText.
static void DeletionLookUp(const DeletionIndex& di, uint64_t uiText, std::vector<uint32_t>& vuiOut)
{
    const uint32_t uiBucket = DeletionBucket(di, uiText);
    for (uint32_t k = di.vuiStart[uiBucket]; k < di.vuiStart[uiBucket + 1]; ++k)
        if (di.vuiText[k] == uiText) vuiOut.push_back(di.vuiId[k]);
}

// The strands that share a text less uiLess letters (1 or 2) with the
// strand of code uiCode (uiLen letters), each once.
static void DeletionCandidates(const DeletionIndex& di, uint64_t uiCode, uint32_t uiLen, uint32_t uiLess,
                               std::vector<uint32_t>& vuiOut)
{
    vuiOut.clear();
    std::vector<uint64_t> vuiOne, vuiTexts;
    LessOne(uiCode, uiLen, vuiOne);
    if (uiLess == 1) {
        vuiTexts = vuiOne;
    } else {
        std::vector<uint64_t> vuiTwo;
        for (uint64_t uiOne : vuiOne)
            for (uint32_t p = 0; p + 1 < uiLen; ++p) vuiTwo.push_back(DeleteLetter(uiOne, uiLen - 1, p));
        std::sort(vuiTwo.begin(), vuiTwo.end());
        vuiTwo.erase(std::unique(vuiTwo.begin(), vuiTwo.end()), vuiTwo.end());
        for (uint64_t uiTwo : vuiTwo)
            for (uint32_t p = 0; p + 1 < uiLen; ++p)
                for (uint64_t x = 0; x < 4; ++x) vuiTexts.push_back(InsertLetter(uiTwo, uiLen - 2, p, x));
        std::sort(vuiTexts.begin(), vuiTexts.end());
        vuiTexts.erase(std::unique(vuiTexts.begin(), vuiTexts.end()), vuiTexts.end());
    }
    for (uint64_t uiText : vuiTexts) DeletionLookUp(di, uiText, vuiOut);
    std::sort(vuiOut.begin(), vuiOut.end());
    vuiOut.erase(std::unique(vuiOut.begin(), vuiOut.end()), vuiOut.end());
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

// The edit distance of two packed strands of uiLen letters by the bit
// columns of the edit table (one machine word holds a column of up to 64
// cells): auiPeq[c] marks the letters of the first strand that equal c,
// the second strand is read letter by letter, and the last cell of the
// column follows the vertical differences as they are updated. It costs a
// few word operations a letter and no branch, about a tenth of the
// banded table when every strand is compared with a strand.
static uint32_t ColumnEdit(const uint64_t auiPeq[4], uint32_t uiLen, uint64_t uiText)
{
    const uint64_t uiTop = uint64_t(1) << (uiLen - 1);
    uint64_t uiPv = uiLen == 64 ? ~0ULL : (uiTop << 1) - 1, uiMv = 0;
    uint32_t uiScore = uiLen;
    for (uint32_t j = uiLen; j-- > 0;) {
        const uint64_t uiEq = auiPeq[(uiText >> (2 * j)) & 3];
        const uint64_t uiXv = uiEq | uiMv;
        const uint64_t uiXh = (((uiEq & uiPv) + uiPv) ^ uiPv) | uiEq;
        uint64_t uiPh = uiMv | ~(uiXh | uiPv);
        uint64_t uiMh = uiPv & uiXh;
        uiScore += (uiPh & uiTop) ? 1 : 0;
        uiScore -= (uiMh & uiTop) ? 1 : 0;
        uiPh = (uiPh << 1) | 1;
        uiMh <<= 1;
        uiPv = uiMh | ~(uiXv | uiPh);
        uiMv = uiPh & uiXv;
    }
    return uiScore;
}

// The letter masks of a packed strand for ColumnEdit: bit i of auiPeq[c]
// is set when letter i (from the first) is c.
static void ColumnMasks(uint64_t uiCode, uint32_t uiLen, uint64_t auiPeq[4])
{
    for (int c = 0; c < 4; ++c) auiPeq[c] = 0;
    for (uint32_t i = 0; i < uiLen; ++i) auiPeq[(uiCode >> (2 * (uiLen - 1 - i))) & 3] |= uint64_t(1) << i;
}

// Edit distances of strands of one length that pack, through the Hamming
// and the deletion index (see above); df.vuiNearest holds the nearest
// Hamming distances. The pairs at the least distance e are looked for
// among the Hamming partners within e and, for e <= 4, the strands that
// share a text less e - 1 letters (e - 1 <= 2) or, beyond, all strands.
static void MeasureEditIndexed(const std::vector<std::string>& vsSet, bool bRc, DistanceFigures& df)
{
    const size_t n = vsSet.size();
    const uint32_t uiLen = uint32_t(vsSet[0].size());
    const HammingIndex hi = BuildHammingIndex(vsSet);
    const DeletionIndex di = BuildDeletionIndex(hi.vuiCode, uiLen);
    std::vector<std::string> vsQuery;
    for (const std::string& s : vsSet) vsQuery.push_back(bRc ? DistanceRevComp(s) : s);
    const auto Skip = [&](size_t i) { return bRc ? UINT32_MAX : uint32_t(i); };
    const auto Code = [&](size_t i) { return bRc ? DistancePackedRevComp(hi.vuiCode[i], uiLen) : hi.vuiCode[i]; };
    std::vector<uint32_t> vuiCand;
    uint64_t auiPeq[4];
    for (size_t i = 0; i < n; ++i) {
        uint32_t& uiNear = df.vuiNearest[i];
        if (uiNear <= 2) continue;
        ColumnMasks(Code(i), uiLen, auiPeq);
        const auto Measure = [&] {
            for (uint32_t j : vuiCand)
                if (j != Skip(i)) uiNear = std::min(uiNear, ColumnEdit(auiPeq, uiLen, hi.vuiCode[j]));
        };
        // The candidates of two letters less hold every partner within 3
        // edits: a strand farther from every Hamming partner whose nearest
        // among them is at most 4 edits away needs nothing more. (In small
        // sets comparing with every strand costs less than looking them up.)
        if (uiNear <= 4 || n >= uiEditLookUpFirst) {
            DeletionCandidates(di, Code(i), uiLen, std::min<uint32_t>(uiNear - 2, 2), vuiCand);
            Measure();
            if (uiNear <= 4) continue;
        }
        vuiCand.resize(n);
        for (size_t j = 0; j < n; ++j) vuiCand[j] = uint32_t(j);
        Measure();
    }
    df.uiMin = *std::min_element(df.vuiNearest.begin(), df.vuiNearest.end());
    std::vector<uint32_t> vuiHamming;
    for (size_t i = 0; i < n; ++i) {
        if (df.vuiNearest[i] != df.uiMin) continue;
        HammingNearest(hi, Code(i), Skip(i), vuiHamming, df.uiMin);
        // At distance 1 a pair of one length differs in one letter.
        if (df.uiMin >= 2 && df.uiMin <= 3) {
            DeletionCandidates(di, Code(i), uiLen, df.uiMin - 1, vuiCand);
        } else if (df.uiMin > 3) {
            vuiCand.resize(n);
            for (size_t j = 0; j < n; ++j) vuiCand[j] = uint32_t(j);
        } else {
            vuiCand.clear();
        }
        vuiCand.insert(vuiCand.end(), vuiHamming.begin(), vuiHamming.end());
        std::sort(vuiCand.begin(), vuiCand.end());
        vuiCand.erase(std::unique(vuiCand.begin(), vuiCand.end()), vuiCand.end());
        for (uint32_t j : vuiCand)
            if ((bRc ? i <= j : i < j) && EditWithin(vsQuery[i], vsSet[j], df.uiMin + 1) == df.uiMin)
                KeepPair(df, uint32_t(i), j);
    }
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

// The figures; pdfHamming, when given, the Hamming figures of the same
// strands and bRc.
static DistanceFigures MeasureFrom(const std::vector<std::string>& vsSet, DistanceKind eKind, bool bRc,
                                   const DistanceFigures* pdfHamming)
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
        if (bPacked && !vsSet[0].empty())
            df.vuiNearest =
                pdfHamming != nullptr ? pdfHamming->vuiNearest : DistanceMeasure(vsSet, dkHamming, bRc).vuiNearest;
        if (eKind == dkEdit && bPacked && vsSet[0].size() >= 3 && n >= uiEditIndexLeast)
            MeasureEditIndexed(vsSet, bRc, df);
        else MeasureAllPairs(vsSet, eKind, bRc, df);
    }
    df.vuiHistogram.assign(*std::max_element(df.vuiNearest.begin(), df.vuiNearest.end()) + 1, 0);
    for (uint32_t d : df.vuiNearest) ++df.vuiHistogram[d];
    return df;
}

DistanceFigures DistanceMeasure(const std::vector<std::string>& vsSet, DistanceKind eKind, bool bRc)
{
    return MeasureFrom(vsSet, eKind, bRc, nullptr);
}

DistanceFigures DistanceMeasureAfter(const std::vector<std::string>& vsSet, DistanceKind eKind,
                                     const DistanceFigures& dfHamming)
{
    return MeasureFrom(vsSet, eKind, dfHamming.bRc, eKind == dkHamming ? nullptr : &dfHamming);
}
