#include "modProbe.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "modBaseComb.h"
#include "modChecks.h"
#include "modCoding.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modGener.h"

// Longest list of passing candidates that is sorted; a longer one is
// handed out from a bitmap.
static const size_t uiSortedListMax = 256;

// Bits of the filter that answers most "is this window code among the
// prefix windows" questions without a scan.
static const size_t uiFilterBits = 4096;

// One length of forbidden entries, as the letter test reads it.
struct ForbiddenLength {
    size_t uiLen;           // entry length
    const IndexSlot* pSlot; // its entries
};

// Prefix windows of one length that a new window is compared with, as a
// list of codes and a filter over them.
struct WindowSet {
    std::vector<uint64_t> vuiCodes;
    std::array<uint64_t, uiFilterBits / 64> auiFilter;
};

size_t uiProbeScanFirst = 48;

// Probe letters and, per position, the codes of the windows ending there:
// vuiFwd holds the last 32 letters with the newest in the top bits (the
// window of the last L letters is vuiFwd >> (64 - 2L)), vuiRev the
// complements of the letters with the newest in the lowest bits (the
// reverse complement of the last L letters is vuiRev masked to 2L bits),
// vuiGC the G/C letters up to and including the position.
static std::string sProbe;
static std::vector<uint64_t> vuiFwd;
static std::vector<uint64_t> vuiRev;
static std::vector<uint32_t> vuiGC;
static size_t uiPrefix;                         // letters of the partial strand
static size_t uiPlaced;                         // leading letters of sProbe whose codes are current
static WindowSet wsSliding;                     // L_sl windows of the partial strand
static WindowSet wsStem;                        // L_hp windows of the partial strand a new stem may pair with
static std::vector<ForbiddenLength> vForbidden; // lengths of the forbidden lists, ascending
static bool bAllForbidden;                      // an empty forbidden entry: every probe fails

// Position map and letter presence of the three criton vectors, valid
// while bMapped: vuiPos[code - 4^L] is the index of the criton in the
// vector (UINT32_MAX when absent), avuiLevel[t] a bitset over the t-letter
// beginnings (codes without the leading 1) of the vector's critons.
struct VectorMap {
    bool bMapped = false;
    uint32_t uiLength = 0;
    std::vector<uint32_t> vuiPos;
    std::vector<std::vector<uint64_t>> avuiLevel;
};
static VectorMap aMaps[3];

// State of the listing pass: the map of the vector being listed and the
// position's entry, whose uiNext is the first index that counts.
static const VectorMap* pListMap;
static ProbePosition* pListPos;

void ResetProbe()
{
    uiProbeScanFirst = 48;
    sProbe.clear();
    vuiFwd.clear();
    vuiRev.clear();
    vuiGC.clear();
    uiPrefix = 0;
    uiPlaced = 0;
    wsSliding.vuiCodes.clear();
    wsStem.vuiCodes.clear();
    vForbidden.clear();
    bAllForbidden = false;
    for (VectorMap& map : aMaps) map = VectorMap();
    pListMap = nullptr;
    pListPos = nullptr;
}

static uint64_t Mask(size_t L)
{
    return L >= 32 ? ~uint64_t(0) : (uint64_t(1) << (2 * L)) - 1;
}

static size_t FilterBit(uint64_t uiCode)
{
    return size_t((uiCode * 0x9E3779B97F4A7C15ull) >> 52);
}

static void SetClear(WindowSet& ws)
{
    ws.vuiCodes.clear();
    ws.auiFilter.fill(0);
}

static void SetAdd(WindowSet& ws, uint64_t uiCode)
{
    ws.vuiCodes.push_back(uiCode);
    const size_t b = FilterBit(uiCode);
    ws.auiFilter[b >> 6] |= uint64_t(1) << (b & 63);
}

static bool SetHolds(const WindowSet& ws, uint64_t uiCode)
{
    const size_t b = FilterBit(uiCode);
    if (((ws.auiFilter[b >> 6] >> (b & 63)) & 1) == 0) return false;
    return std::find(ws.vuiCodes.begin(), ws.vuiCodes.end(), uiCode) != ws.vuiCodes.end();
}

// Code of the L-letter window that ends at position e.
static uint64_t Window(size_t e, size_t L)
{
    return vuiFwd[e] >> (64 - 2 * L);
}

// Puts letter x at position k and codes the windows ending there.
static void PlaceLetter(size_t k, uint32_t x)
{
    if (vuiFwd.size() <= k) {
        sProbe.resize(k + 1);
        vuiFwd.resize(k + 1);
        vuiRev.resize(k + 1);
        vuiGC.resize(k + 1);
    }
    sProbe[k] = acCritonLetter[x];
    vuiFwd[k] = (k == 0 ? 0 : vuiFwd[k - 1] >> 2) | (uint64_t(x) << 62);
    vuiRev[k] = (k == 0 ? 0 : vuiRev[k - 1] << 2) | (x ^ 1);
    vuiGC[k] = (k == 0 ? 0 : vuiGC[k - 1]) + (x >= 2 ? 1 : 0);
}

bool ProbeUsable()
{
    const bool bSelf = !bSelfCompl || (uiSelfCompl % 2 == 0 && uiSelfCompl >= 2 && uiSelfCompl <= 64);
    const bool bStem = !bHairpin || (uiStem >= 1 && uiStem <= 32);
    const bool bSlide = !bSliding || (uiSlidingLength >= 1 && uiSlidingLength <= 32);
    return bSelf && bStem && bSlide;
}

static void TakeLengths(const SubstringIndex& idx)
{
    if (idx.bHasEmpty) bAllForbidden = true;
    for (const auto& [uiLen, slot] : idx.mapSlots) {
        const bool bAny = !slot.vuiBits.empty() || !slot.setCodes.empty() || slot.uiOtherBases > 0;
        if (bAny) vForbidden.push_back({uiLen, &slot});
    }
}

void ProbeBeginCall()
{
    IndexSync(idxForbTemp, vsForbTemp);
    IndexSync(idxForb, vsForb);
    vForbidden.clear();
    bAllForbidden = false;
    TakeLengths(idxForbTemp);
    TakeLengths(idxForb);
    std::stable_sort(vForbidden.begin(), vForbidden.end(),
                     [](const ForbiddenLength& a, const ForbiddenLength& b) { return a.uiLen < b.uiLen; });
    for (VectorMap& map : aMaps) map.bMapped = false;
}

void ProbeSetPrefix(const std::string& sPrefix)
{
    // Codes of the letters shared with the last prefix stay valid.
    size_t uiSame = std::min(uiPlaced, sPrefix.size());
    for (size_t k = 0; k < uiSame; ++k) {
        if (sProbe[k] != sPrefix[k]) {
            uiSame = k;
            break;
        }
    }
    // A byte other than A, T, G, C is placed as C (digit 3).
    for (size_t k = uiSame; k < sPrefix.size(); ++k) PlaceLetter(k, uint32_t(CritonDigit(sPrefix[k]) & 3));
    uiPrefix = sPrefix.size();
    uiPlaced = uiPrefix;
    const size_t m = uiPrefix;
    // Earlier windows a new L_sl window may repeat: all of the prefix.
    SetClear(wsSliding);
    if (bSliding) {
        for (size_t e = uiSlidingLength - 1; e < m; ++e) SetAdd(wsSliding, Window(e, uiSlidingLength));
    }
    // Windows a new stem may pair with lie wholly before its arm: ending at
    // m - L_hp at most for the first new letter; later letters add more.
    SetClear(wsStem);
    if (bHairpin) {
        for (size_t e = uiStem - 1; e + uiStem < m + 1; ++e) SetAdd(wsStem, Window(e, uiStem));
    }
}

// True when some forbidden entry ends at position k (n = k + 1 letters).
static bool ForbiddenEndsAt(size_t k)
{
    const size_t n = k + 1;
    for (const ForbiddenLength& fl : vForbidden) {
        const size_t L = fl.uiLen;
        if (L > n) break;
        const IndexSlot& slot = *fl.pSlot;
        if (L <= uiMaxBitsetLength) {
            if (slot.vuiBits.empty()) continue;
            const uint64_t uiCode = Window(k, L);
            if ((slot.vuiBits[uiCode >> 6] >> (uiCode & 63)) & 1) return true;
        } else if (L <= uiMaxCodeLength) {
            if (slot.setCodes.count(Window(k, L)) != 0) return true;
        } else if (slot.setOther.count(std::string_view(sProbe.data() + n - L, L)) != 0) {
            return true;
        }
    }
    return false;
}

// Hairpin: the stem ending at k pairs with a window wholly before its arm.
static bool StemEndsAt(size_t k)
{
    const size_t L = uiStem;
    if (k + 1 < 2 * L) return false;
    const uint64_t uiStemCode = vuiRev[k] & Mask(L);
    if (SetHolds(wsStem, uiStemCode)) return true;
    // Windows ending after the prefix's share, up to k - L.
    const size_t uiFirst = std::max(L - 1, uiPrefix + 1 >= L ? uiPrefix + 1 - L : 0);
    for (size_t e = uiFirst; e + L <= k; ++e) {
        if (Window(e, L) == uiStemCode) return true;
    }
    return false;
}

// Sliding: the L_sl window ending at k repeats an earlier window.
static bool RepeatEndsAt(size_t k)
{
    const size_t L = uiSlidingLength;
    if (k < L) return false;
    const uint64_t uiCode = Window(k, L);
    if (SetHolds(wsSliding, uiCode)) return true;
    for (size_t e = std::max(L - 1, uiPrefix); e < k; ++e) {
        if (Window(e, L) == uiCode) return true;
    }
    return false;
}

// Places letter x at position k and tests every window ending there, the
// cheapest and most often failing tests first. The tests are pure, so
// their order does not change the answer.
static bool LetterPasses(size_t k, uint32_t x)
{
    PlaceLetter(k, x);
    if (bAllForbidden) return false;
    const uint64_t n = k + 1;
    if (bGCCount) {
        const uint64_t uiGC = vuiGC[k];
        const uint32_t uiOtherAllowed = uiLength - uiGCmin;
        if (uiGC > uiGCmax || n - uiGC > uiOtherAllowed) return false;
    }
    if (ForbiddenEndsAt(k)) return false;
    if (bSelfCompl && n >= uiSelfCompl) {
        const size_t h = uiSelfCompl / 2;
        if (Window(k - h, h) == (vuiRev[k] & Mask(h))) return false;
    }
    if (bSliding && RepeatEndsAt(k)) return false;
    if (bHairpin && StemEndsAt(k)) return false;
    return true;
}

// The test of the whole probe of n letters once every letter passed: it
// must not be a recorded dead end.
static bool WholePasses(size_t n)
{
    return setForbTemp.empty() || setForbTemp.count(std::string_view(sProbe.data(), n)) == 0;
}

bool ProbeCandidate(uint32_t uiCode)
{
    const uint32_t L = CritonLength(uiCode);
    for (uint32_t t = 0; t < L; ++t) {
        if (!LetterPasses(uiPrefix + t, (uiCode >> (2 * t)) & 3)) return false;
    }
    return WholePasses(uiPrefix + L);
}

// Builds the position map and the letter presence of a vector.
static void MapVector(VectorMap& map, const std::vector<uint32_t>& vuiVector)
{
    const uint32_t L = CritonLength(vuiVector.front());
    const size_t uiSpan = size_t(1) << (2 * L);
    map.uiLength = L;
    map.vuiPos.assign(uiSpan, UINT32_MAX);
    map.avuiLevel.resize(L + 1);
    map.avuiLevel[L].assign((uiSpan + 63) / 64, 0);
    for (size_t i = 0; i < vuiVector.size(); ++i) {
        const size_t uiDigits = vuiVector[i] - uiSpan;
        map.vuiPos[uiDigits] = uint32_t(i);
        map.avuiLevel[L][uiDigits >> 6] |= uint64_t(1) << (uiDigits & 63);
    }
    // A beginning of t letters is present when one of its four extensions is.
    for (uint32_t t = L; t-- > 0;) {
        const size_t uiQuarter = size_t(1) << (2 * t);
        std::vector<uint64_t>& vuiUp = map.avuiLevel[t];
        const std::vector<uint64_t>& vuiDown = map.avuiLevel[t + 1];
        vuiUp.assign((uiQuarter + 63) / 64, 0);
        if (uiQuarter >= 64) {
            const size_t uiWords = uiQuarter / 64;
            for (size_t w = 0; w < uiWords; ++w)
                vuiUp[w] = vuiDown[w] | vuiDown[w + uiWords] | vuiDown[w + 2 * uiWords] | vuiDown[w + 3 * uiWords];
        } else {
            for (size_t b = 0; b < 4 * uiQuarter; ++b) {
                if ((vuiDown[b >> 6] >> (b & 63)) & 1) vuiUp[0] |= uint64_t(1) << (b % uiQuarter);
            }
        }
    }
    map.bMapped = true;
}

static bool Present(const VectorMap& map, uint32_t t, size_t uiDigits)
{
    return (map.avuiLevel[t][uiDigits >> 6] >> (uiDigits & 63)) & 1;
}

// Depth-first over the letters of the vector's critons: t letters placed,
// uiDigits their codes. A failing letter cuts off every criton that
// begins with the letters so far.
static void ListFrom(uint32_t t, size_t uiDigits)
{
    const VectorMap& map = *pListMap;
    for (uint32_t x = 0; x < 4; ++x) {
        const size_t uiNext = uiDigits | (size_t(x) << (2 * t));
        if (!Present(map, t + 1, uiNext)) continue;
        if (!LetterPasses(uiPrefix + t, x)) continue;
        if (t + 1 < map.uiLength) {
            ListFrom(t + 1, uiNext);
            continue;
        }
        const uint32_t uiIndex = map.vuiPos[uiNext];
        if (uiIndex >= pListPos->uiNext && WholePasses(uiPrefix + map.uiLength))
            pListPos->vuiPassing.push_back(uiIndex);
    }
}

// Hands out the next marked index of a long list, from pos.uiNext on.
static size_t NextMarked(ProbePosition& pos)
{
    const std::vector<uint64_t>& vuiBits = pos.vuiPassBits;
    size_t w = pos.uiNext >> 6;
    if (w >= vuiBits.size()) return SIZE_MAX;
    uint64_t uiWord = vuiBits[w] & (~uint64_t(0) << (pos.uiNext & 63));
    while (uiWord == 0) {
        if (++w == vuiBits.size()) {
            pos.uiNext = w * 64;
            return SIZE_MAX;
        }
        uiWord = vuiBits[w];
    }
    const size_t i = w * 64 + size_t(std::countr_zero(uiWord));
    pos.uiNext = i + 1;
    return i;
}

size_t ProbeNextPassing(const std::vector<uint32_t>& vuiVector, int iVector, ProbePosition& pos)
{
    if (!pos.bListed) {
        // Easy positions, where one of the first candidates passes, are
        // decided candidate by candidate.
        const bool bListable = !vuiVector.empty() && CritonLength(vuiVector.front()) <= uiProbeListMaxLength;
        const size_t uiScanEnd =
            bListable ? std::min(vuiVector.size(), pos.uiNext + uiProbeScanFirst) : vuiVector.size();
        while (pos.uiNext < uiScanEnd) {
            const size_t i = pos.uiNext++;
            if (ProbeCandidate(vuiVector[i])) return i;
        }
        if (pos.uiNext >= vuiVector.size()) return SIZE_MAX;
        VectorMap& map = aMaps[iVector];
        if (!map.bMapped) MapVector(map, vuiVector);
        pListMap = &map;
        pListPos = &pos;
        pos.vuiPassing.clear();
        pos.vuiPassBits.clear();
        ListFrom(0, 0);
        // A long list is handed out from a bitmap over the vector's indexes
        // rather than sorted.
        if (pos.vuiPassing.size() > uiSortedListMax) {
            pos.vuiPassBits.assign((vuiVector.size() + 63) / 64, 0);
            for (uint32_t i : pos.vuiPassing) pos.vuiPassBits[i >> 6] |= uint64_t(1) << (i & 63);
            pos.vuiPassing.clear();
        } else {
            std::sort(pos.vuiPassing.begin(), pos.vuiPassing.end());
        }
        pos.uiListNext = 0;
        pos.bListed = true;
    }
    if (!pos.vuiPassBits.empty()) return NextMarked(pos);
    if (pos.uiListNext == pos.vuiPassing.size()) return SIZE_MAX;
    const size_t i = pos.vuiPassing[pos.uiListNext++];
    pos.uiNext = i + 1;
    return i;
}
