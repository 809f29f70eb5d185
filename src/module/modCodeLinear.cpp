#include "modCodeLinear.h"

#include <algorithm>

#include "modRandom.h"

// Most rows whose spans are kept as bitmaps over GF(4)^rows (4^10 bits).
static const uint32_t uiMostSpanRows = 10;
// Column orders drawn beside the rising one, per number of rows.
static const uint32_t uiDrawnOrders = 3;
// Pairs of columns an additive code's position tries at most.
static const uint64_t uiMostPairChecks = 4000000;

// GF(4) = {0, 1, w, w^2} as 0, 1, 2, 3: w^2 = w + 1.
static const uint8_t auiMul[4][4] = {{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}};
static const uint8_t auiInverse[4] = {0, 1, 3, 2};

uint32_t GF4Mul(uint32_t a, uint32_t b)
{
    return auiMul[a & 3][b & 3];
}

// A column (2 bits per row) times a field element.
static uint32_t ScaleColumn(uint32_t uiColumn, uint32_t a, uint32_t uiRows)
{
    uint32_t uiOut = 0;
    for (uint32_t t = 0; t < uiRows; ++t) uiOut |= uint32_t(auiMul[a][(uiColumn >> (2 * t)) & 3]) << (2 * t);
    return uiOut;
}

// Greedy columns in the order vuiOrder: each one outside the span of every
// D - 2 columns taken before. True when n columns were found.
static bool GreedyColumns(uint32_t n, uint32_t D, uint32_t uiRows, const std::vector<uint32_t>& vuiOrder,
                          std::vector<uint32_t>& vuiColumns)
{
    const size_t uiSpace = size_t(1) << (2 * uiRows);
    const uint32_t uiTerms = D - 2;
    // abSpan[t][v]: v is a sum of at most t of the chosen columns' multiples.
    std::vector<std::vector<bool>> vvbSpan(uiTerms + 1, std::vector<bool>(uiSpace, false));
    for (auto& vb : vvbSpan) vb[0] = true;
    vuiColumns.clear();
    for (uint32_t h : vuiOrder) {
        if (vuiColumns.size() == n) break;
        if (vvbSpan[uiTerms][h]) continue;
        vuiColumns.push_back(h);
        for (uint32_t t = uiTerms; t >= 1; --t)
            for (size_t v = 0; v < uiSpace; ++v)
                if (vvbSpan[t - 1][v])
                    for (uint32_t a = 1; a < 4; ++a) vvbSpan[t][v ^ ScaleColumn(h, a, uiRows)] = true;
    }
    return vuiColumns.size() == n;
}

// Reduces column v by the echelon basis (each basis vector with a leading
// row of its own holding 1); returns what is left.
static uint32_t Reduce(uint32_t v, const std::vector<uint32_t>& vuiBasis, const std::vector<uint32_t>& vuiLead,
                       uint32_t uiRows)
{
    for (size_t k = 0; k < vuiBasis.size(); ++k) {
        const uint32_t a = (v >> (2 * vuiLead[k])) & 3;
        if (a != 0) v ^= ScaleColumn(vuiBasis[k], a, uiRows);
    }
    return v;
}

// Splits the positions into pivots (independent columns, found in order)
// and free ones, and tabulates the pivot word of each syndrome.
static void MakeSystematic(LinearCode& lc)
{
    std::vector<uint32_t> vuiBasis, vuiLead;
    lc.vuiInfo.clear();
    lc.vuiPivot.clear();
    for (uint32_t p = 0; p < lc.n; ++p) {
        uint32_t v = Reduce(lc.vuiColumn[p], vuiBasis, vuiLead, lc.uiRedundancy);
        if (v == 0) {
            lc.vuiInfo.push_back(p);
            continue;
        }
        uint32_t uiLead = 0;
        while (((v >> (2 * uiLead)) & 3) == 0) ++uiLead;
        v = ScaleColumn(v, auiInverse[(v >> (2 * uiLead)) & 3], lc.uiRedundancy);
        // Kept fully reduced, so Reduce may take the basis in any order.
        for (uint32_t& b : vuiBasis) {
            const uint32_t a = (b >> (2 * uiLead)) & 3;
            if (a != 0) b ^= ScaleColumn(v, a, lc.uiRedundancy);
        }
        vuiBasis.push_back(v);
        vuiLead.push_back(uiLead);
        lc.vuiPivot.push_back(p);
    }
    const size_t uiRank = lc.vuiPivot.size();
    lc.vuiParity.assign(size_t(1) << (2 * lc.uiRedundancy), 0);
    for (uint64_t uiAssign = 0; uiAssign < (uint64_t(1) << (2 * uiRank)); ++uiAssign) {
        uint32_t uiSyndrome = 0;
        uint64_t uiWord = 0;
        for (size_t k = 0; k < uiRank; ++k) {
            const uint32_t a = uint32_t(uiAssign >> (2 * k)) & 3;
            const uint32_t p = lc.vuiPivot[k];
            uiSyndrome ^= ScaleColumn(lc.vuiColumn[p], a, lc.uiRedundancy);
            uiWord |= uint64_t(a) << (2 * (lc.n - 1 - p));
        }
        lc.vuiParity[uiSyndrome] = uiWord;
    }
}

bool LinearCodeBuild(uint32_t n, uint32_t D, uint64_t uiSeed, uint32_t uiMostRows, LinearCode& lc)
{
    lc = LinearCode{};
    lc.n = n;
    if (D <= 1 || n == 0) {
        // Every word: no rows, every position free.
        for (uint32_t p = 0; p < n; ++p) lc.vuiInfo.push_back(p);
        lc.vuiParity.assign(1, 0);
        return true;
    }
    if (D == 2) {
        // One row of ones: the words whose digits sum to the syndrome.
        lc.uiRedundancy = 1;
        lc.vuiColumn.assign(n, 1);
        MakeSystematic(lc);
        return true;
    }
    uint64_t uiState = SplitMixSeed(uiSeed);
    for (uint32_t uiRows = D - 1; uiRows <= std::min(uiMostRows, uiMostSpanRows); ++uiRows) {
        std::vector<uint32_t> vuiOrder(size_t(1) << (2 * uiRows));
        for (size_t v = 0; v < vuiOrder.size(); ++v) vuiOrder[v] = uint32_t(v);
        vuiOrder.erase(vuiOrder.begin());
        for (uint32_t uiTry = 0; uiTry <= uiDrawnOrders; ++uiTry) {
            if (uiTry > 0)
                for (size_t k = vuiOrder.size(); k > 1; --k)
                    std::swap(vuiOrder[k - 1], vuiOrder[SplitMixBelow(uiState, k)]);
            if (!GreedyColumns(n, D, uiRows, vuiOrder, lc.vuiColumn)) continue;
            lc.uiRedundancy = uiRows;
            MakeSystematic(lc);
            return true;
        }
    }
    return false;
}

uint64_t LinearSyndrome(const LinearCode& lc, uint64_t w)
{
    uint64_t uiSyndrome = 0;
    for (uint32_t p = 0; p < lc.n; ++p) {
        const uint32_t a = uint32_t(w >> (2 * (lc.n - 1 - p))) & 3;
        if (a != 0 && lc.uiRedundancy > 0) uiSyndrome ^= ScaleColumn(lc.vuiColumn[p], a, lc.uiRedundancy);
    }
    return uiSyndrome;
}

uint64_t LinearCosetWord(const LinearCode& lc, uint64_t uiSyndrome, uint64_t uiInfo)
{
    uint64_t uiWord = 0;
    const size_t k = lc.vuiInfo.size();
    for (size_t t = 0; t < k; ++t) {
        const uint64_t a = (uiInfo >> (2 * (k - 1 - t))) & 3;
        uiWord |= a << (2 * (lc.n - 1 - lc.vuiInfo[t]));
    }
    return uiWord | lc.vuiParity[uiSyndrome ^ LinearSyndrome(lc, uiWord)];
}

uint64_t MapDigits(uint64_t w, uint32_t n, const uint8_t (&auiMap)[4])
{
    uint64_t uiOut = 0;
    for (uint32_t t = 0; t < n; ++t) uiOut |= uint64_t(auiMap[(w >> (2 * t)) & 3]) << (2 * t);
    return uiOut;
}

void LinearCosetWords(const LinearCode& lc, uint64_t uiSyndrome, const uint8_t (&auiMap)[4],
                      const std::function<bool(uint64_t)>& fnWord)
{
    const size_t k = lc.vuiInfo.size();
    // Per free position: its digit's shift and the syndrome of a 1 there.
    std::vector<uint32_t> vuiShift(k), vuiMultiple(4 * k);
    for (size_t t = 0; t < k; ++t) {
        vuiShift[t] = 2 * (lc.n - 1 - lc.vuiInfo[t]);
        for (uint32_t a = 0; a < 4 && lc.uiRedundancy > 0; ++a)
            vuiMultiple[4 * t + a] = ScaleColumn(lc.vuiColumn[lc.vuiInfo[t]], a, lc.uiRedundancy);
    }
    // The map applied a byte (four digits) at a time.
    uint8_t auiByteMap[256];
    for (uint32_t b = 0; b < 256; ++b)
        auiByteMap[b] =
            uint8_t(auiMap[b & 3] | auiMap[(b >> 2) & 3] << 2 | auiMap[(b >> 4) & 3] << 4 | auiMap[(b >> 6) & 3] << 6);
    const uint64_t uiMask = lc.n >= 32 ? ~uint64_t(0) : (uint64_t(1) << (2 * lc.n)) - 1;
    std::vector<uint32_t> vuiDigit(k, 0);
    uint64_t uiInfoWord = 0, uiInfoSyndrome = 0;
    while (true) {
        const uint64_t w = uiInfoWord | lc.vuiParity[uiSyndrome ^ uiInfoSyndrome];
        uint64_t uiMapped = 0;
        for (uint32_t s = 0; s < 64; s += 8) uiMapped |= uint64_t(auiByteMap[(w >> s) & 255]) << s;
        if (!fnWord(uiMapped & uiMask)) return;
        // The next digits, the last free position fastest; a digit's change
        // from a to b moves the syndrome by (a ^ b) times its column.
        size_t t = k;
        while (t > 0) {
            --t;
            const uint32_t a = vuiDigit[t], b = (a + 1) & 3;
            vuiDigit[t] = b;
            uiInfoWord ^= uint64_t(a ^ b) << vuiShift[t];
            uiInfoSyndrome ^= vuiMultiple[4 * t + (a ^ b)];
            if (b != 0) break;
            if (t == 0) return;
        }
        if (k == 0) return;
    }
}

// ------------------------------------------------------------ additive codes

// Random greedy columns for an additive code of uiRows rows: for each
// position, in a drawn order, the first pair whose three sums avoid every
// sum of D - 2 earlier positions' spans. True when all n positions found one.
static bool GreedyAdditive(uint32_t n, uint32_t D, uint32_t uiRows, uint64_t& uiState, AdditiveCode& ac)
{
    const size_t uiSpace = size_t(1) << uiRows;
    const uint32_t uiTerms = D - 2;
    std::vector<std::vector<bool>> vvbSpan(uiTerms + 1, std::vector<bool>(uiSpace, false));
    for (auto& vb : vvbSpan) vb[0] = true;
    std::vector<uint32_t> vuiOrder(uiSpace - 1);
    for (size_t v = 0; v + 1 < uiSpace; ++v) vuiOrder[v] = uint32_t(v + 1);
    ac.vuiHigh.clear();
    ac.vuiLow.clear();
    for (uint32_t p = 0; p < n; ++p) {
        for (size_t k = vuiOrder.size(); k > 1; --k) std::swap(vuiOrder[k - 1], vuiOrder[SplitMixBelow(uiState, k)]);
        bool bFound = false;
        // Where few pairs fit, the pairs are too many to try them all.
        uint64_t uiChecks = 0;
        for (size_t i = 0; i < vuiOrder.size() && !bFound && uiChecks < uiMostPairChecks; ++i) {
            const uint32_t a = vuiOrder[i];
            if (vvbSpan[uiTerms][a]) continue;
            for (size_t j = i + 1; j < vuiOrder.size() && !bFound && ++uiChecks < uiMostPairChecks; ++j) {
                const uint32_t b = vuiOrder[j];
                if (vvbSpan[uiTerms][b] || vvbSpan[uiTerms][a ^ b]) continue;
                ac.vuiHigh.push_back(a);
                ac.vuiLow.push_back(b);
                bFound = true;
            }
        }
        if (!bFound) return false;
        const uint32_t auiSum[3] = {ac.vuiHigh.back(), ac.vuiLow.back(), ac.vuiHigh.back() ^ ac.vuiLow.back()};
        for (uint32_t t = uiTerms; t >= 1; --t)
            for (size_t v = 0; v < uiSpace; ++v)
                if (vvbSpan[t - 1][v])
                    for (uint32_t e : auiSum) vvbSpan[t][v ^ e] = true;
    }
    return true;
}

bool AdditiveCodeBuild(uint32_t n, uint32_t D, uint64_t uiSeed, uint32_t uiLeastRows, uint32_t uiMostRows,
                       uint32_t uiTries, AdditiveCode& ac)
{
    ac = AdditiveCode{};
    ac.n = n;
    if (D < 3) return false;
    uint64_t uiState = SplitMixSeed(uiSeed);
    for (uint32_t uiRows = std::max(uiLeastRows, D - 1); uiRows <= std::min(uiMostRows, 2 * uiMostSpanRows); ++uiRows)
        for (uint32_t uiTry = 0; uiTry < uiTries; ++uiTry)
            if (GreedyAdditive(n, D, uiRows, uiState, ac)) {
                ac.uiRows = uiRows;
                return true;
            }
    return false;
}

uint32_t AdditiveSyndrome(const AdditiveCode& ac, uint64_t w)
{
    uint32_t uiSyndrome = 0;
    for (uint32_t p = 0; p < ac.n; ++p) {
        const uint32_t d = uint32_t(w >> (2 * (ac.n - 1 - p))) & 3;
        if (d & 2) uiSyndrome ^= ac.vuiHigh[p];
        if (d & 1) uiSyndrome ^= ac.vuiLow[p];
    }
    return uiSyndrome;
}
