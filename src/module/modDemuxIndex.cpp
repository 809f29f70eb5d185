#include "modDemuxIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>

// 2-bit code of a base; 4 for a letter the codes cannot hold.
static constexpr std::array<uint8_t, 256> BaseCodes()
{
    std::array<uint8_t, 256> auiCodes{};
    for (uint8_t& uiCode : auiCodes) uiCode = 4;
    auiCodes['A'] = 0;
    auiCodes['C'] = 1;
    auiCodes['G'] = 2;
    auiCodes['T'] = 3;
    return auiCodes;
}
static constexpr std::array<uint8_t, 256> auiBaseCode = BaseCodes();

// Entries of the Hamming table at most (about 400 MB of slots): beyond,
// the barcodes' neighbourhoods are indexed to a smaller radius.
static const uint64_t uiDefaultTableEntries = uint64_t(1) << 24;

uint64_t uiDemuxTableEntries = uiDefaultTableEntries;

// The most letters a 2-bit code holds with its marker bit; a longer start
// of a part is compared with every barcode.
static const size_t uiLongestCode = 31;
// The widest part the edit-distance rows hold.
static const size_t uiLongestPart = 63;

void ResetDemuxIndex()
{
    uiDemuxTableEntries = uiDefaultTableEntries;
}

// Codes of the first uiLen letters of sv (first base in the lowest bits);
// false when one is no base.
static bool Pack(std::string_view sv, size_t uiLen, uint64_t& uiCode)
{
    uiCode = 0;
    for (size_t i = 0; i < uiLen; ++i) {
        const uint8_t uiBase = auiBaseCode[static_cast<unsigned char>(sv[i])];
        if (uiBase > 3) return false;
        uiCode |= uint64_t(uiBase) << (2 * i);
    }
    return true;
}

// A table key: the code of uiLen bases with a marker bit above it, so that
// strings of different lengths differ and no key is 0.
static uint64_t Key(uint64_t uiCode, size_t uiLen)
{
    return uiCode | (uint64_t(1) << (2 * uiLen));
}

static uint64_t LowBits(size_t uiBases)
{
    return uiBases >= 32 ? ~uint64_t(0) : (uint64_t(1) << (2 * uiBases)) - 1;
}

// The code with the base at uiPos deleted.
static uint64_t DeleteAt(uint64_t uiCode, size_t uiPos)
{
    return (uiCode & LowBits(uiPos)) | ((uiCode >> (2 * (uiPos + 1))) << (2 * uiPos));
}

uint32_t DemuxCodeHamming(uint64_t a, uint64_t b)
{
    // One bit per differing base, then the bits summed by halves: the build
    // targets no particular processor, and without its instruction a
    // popcount is a library call several times slower than this.
    const uint64_t x = a ^ b;
    uint64_t v = (x | (x >> 1)) & 0x5555555555555555ull;
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return uint32_t((v * 0x0101010101010101ull) >> 56);
}

static size_t SlotOf(const DemuxCode& code, uint64_t uiKey)
{
    return size_t((uiKey * 0x9E3779B97F4A7C15ull) >> code.uiShift);
}

// Calls fnFound(id) for every slot of uiKey.
template <typename F>
static void ForEachEntry(const DemuxCode& code, uint64_t uiKey, F&& fnFound)
{
    const size_t uiMask = code.vuiSlotKey.size() - 1;
    for (size_t s = SlotOf(code, uiKey); code.vuiSlotKey[s] != 0; s = (s + 1) & uiMask)
        if (code.vuiSlotKey[s] == uiKey) fnFound(code.vuiSlotId[s]);
}

// Adds (uiKey, uiId) unless it is there; returns the id of another barcode
// already holding uiKey, or uiId.
static uint32_t Insert(DemuxCode& code, uint64_t uiKey, uint32_t uiId)
{
    const size_t uiMask = code.vuiSlotKey.size() - 1;
    uint32_t uiOther = uiId;
    size_t s = SlotOf(code, uiKey);
    for (; code.vuiSlotKey[s] != 0; s = (s + 1) & uiMask) {
        if (code.vuiSlotKey[s] != uiKey) continue;
        if (code.vuiSlotId[s] == uiId) return uiOther;
        uiOther = code.vuiSlotId[s];
    }
    code.vuiSlotKey[s] = uiKey;
    code.vuiSlotId[s] = uiId;
    return uiOther;
}

static uint64_t Binomial(uint64_t n, uint64_t k)
{
    if (k > n) return 0;
    uint64_t uiValue = 1;
    for (uint64_t i = 1; i <= k; ++i) uiValue = uiValue * (n - k + i) / i;
    return uiValue;
}

// Strings within radius uiRadius of one barcode under substitutions.
static uint64_t BallSize(uint64_t uiLen, uint32_t uiRadius)
{
    uint64_t uiSize = 0, uiPower = 1;
    for (uint32_t i = 0; i <= uiRadius; ++i, uiPower *= 3) uiSize += Binomial(uiLen, i) * uiPower;
    return uiSize;
}

static void SizeTable(DemuxCode& code, uint64_t uiEntries)
{
    size_t uiSlots = 16;
    while (uiSlots < 2 * uiEntries) uiSlots *= 2;
    code.vuiSlotKey.assign(uiSlots, 0);
    code.vuiSlotId.assign(uiSlots, 0);
    code.uiShift = uint32_t(64 - std::countr_zero(uiSlots));
}

// Calls fnVisit on every code within uiRadius substitutions of uiCode that
// changes only positions from uiFrom on.
template <typename F>
static void Substitutions(uint64_t uiCode, size_t uiLen, size_t uiFrom, uint32_t uiRadius, F&& fnVisit)
{
    fnVisit(uiCode);
    if (uiRadius == 0) return;
    for (size_t p = uiFrom; p < uiLen; ++p)
        for (uint64_t x = 1; x <= 3; ++x) Substitutions(uiCode ^ (x << (2 * p)), uiLen, p + 1, uiRadius - 1, fnVisit);
}

// Calls fnVisit(code, length) on every string made by deleting at least
// uiLeast and at most uiDeletions bases of uiCode, deleting at uiFrom or
// later. Of a run of one base only its first is deleted: deleting any other
// makes the same string. fnVisit returns false to stop; so does this.
template <typename F>
static bool Deletions(uint64_t uiCode, size_t uiLen, size_t uiFrom, uint32_t uiLeast, uint32_t uiDeletions, F&& fnVisit)
{
    if (uiLeast == 0 && !fnVisit(uiCode, uiLen)) return false;
    if (uiDeletions == 0) return true;
    for (size_t p = uiFrom; p < uiLen; ++p) {
        if (p > uiFrom && ((uiCode >> (2 * p)) & 3) == ((uiCode >> (2 * (p - 1))) & 3)) continue;
        if (!Deletions(DeleteAt(uiCode, p), uiLen - 1, p, uiLeast > 0 ? uiLeast - 1 : 0, uiDeletions - 1, fnVisit))
            return false;
    }
    return true;
}

static std::string BuildHamming(DemuxCode& code)
{
    const size_t uiLen = code.uiLength;
    // The widest neighbourhood the table may hold; the reads' own
    // neighbourhoods cover the rest of the radius.
    code.uiIndexedRadius = code.uiRadius;
    while (code.uiIndexedRadius > 0 &&
           BallSize(uiLen, code.uiIndexedRadius) * code.vsBarcodes.size() > uiDemuxTableEntries)
        --code.uiIndexedRadius;
    SizeTable(code, BallSize(uiLen, code.uiIndexedRadius) * code.vsBarcodes.size());
    for (uint32_t uiId = 0; uiId < code.vsBarcodes.size(); ++uiId) {
        uint64_t uiCode = 0;
        Pack(code.vsBarcodes[uiId], uiLen, uiCode);
        code.vuiBarcodeKey.push_back(uiCode);
        uint32_t uiClash = uiId;
        Substitutions(uiCode, uiLen, 0, code.uiIndexedRadius, [&](uint64_t uiNear) {
            const uint32_t uiOther = Insert(code, Key(uiNear, uiLen), uiId);
            if (uiOther != uiId) uiClash = uiOther;
        });
        if (uiClash != uiId)
            return "barcodes " + std::to_string(uiClash + 1) + " and " + std::to_string(uiId + 1) +
                   " are at Hamming distance " + std::to_string(DemuxCodeHamming(code.vuiBarcodeKey[uiClash], uiCode)) +
                   ": a radius of " + std::to_string(code.uiRadius) + " needs at least " +
                   std::to_string(2 * code.uiRadius + 1);
    }
    return "";
}

static void BuildDeletions(DemuxCode& code)
{
    const size_t uiLen = code.uiLength;
    uint64_t uiVariants = 0;
    for (uint32_t i = 0; i <= code.uiRadius; ++i) uiVariants += Binomial(uiLen, i);
    SizeTable(code, uiVariants * code.vsBarcodes.size());
    for (uint32_t uiId = 0; uiId < code.vsBarcodes.size(); ++uiId) {
        uint64_t uiCode = 0;
        Pack(code.vsBarcodes[uiId], uiLen, uiCode);
        code.vuiBarcodeKey.push_back(uiCode);
        Deletions(uiCode, uiLen, 0, 0, code.uiRadius, [&](uint64_t uiVariant, size_t uiVarLen) {
            Insert(code, Key(uiVariant, uiVarLen), uiId);
            return true;
        });
    }
}

std::string BuildDemuxCode(DemuxCode& code, const std::vector<std::string>& vsBarcodes, DemuxDistance eDistance,
                           uint32_t uiRadius, bool bFromEnd, bool bProven)
{
    code = DemuxCode();
    code.bProven = bProven;
    code.eDistance = eDistance;
    code.uiRadius = uiRadius;
    code.uiLength = vsBarcodes.empty() ? 0 : uint32_t(vsBarcodes[0].size());
    code.vsBarcodes = vsBarcodes;
    if (bFromEnd)
        for (std::string& s : code.vsBarcodes) std::reverse(s.begin(), s.end());
    if (eDistance == eDemuxHamming) return BuildHamming(code);
    BuildDeletions(code);
    return "";
}

// The nearest barcodes met so far: the best distance and the barcode, or
// several at that distance.
struct Nearest {
    uint32_t uiBest;
    int32_t iBarcode = eDemuxUnassigned;
    bool bTied = false;
};

static void Offer(Nearest& near, uint32_t uiId, uint32_t uiDistance)
{
    if (uiDistance < near.uiBest) {
        near.uiBest = uiDistance;
        near.iBarcode = int32_t(uiId);
        near.bTied = false;
    } else if (uiDistance == near.uiBest && near.iBarcode != int32_t(uiId)) {
        near.bTied = true;
    }
}

static DemuxCall Outcome(const DemuxCode& code, const Nearest& near)
{
    DemuxCall call;
    call.uiDistance = near.uiBest;
    if (near.uiBest > code.uiRadius) {
        call.uiDistance = code.uiRadius + 1;
        call.iBarcode = eDemuxUnassigned;
    } else {
        call.iBarcode = near.bTied ? eDemuxAmbiguous : near.iBarcode;
    }
    return call;
}

// The edit distance of svBarcode and svPart if it is at most uiBound, else
// uiBound + 1; with bFreeEnd the best of svPart's starts: the read goes on
// after the barcode, so what follows is free, but the whole barcode is
// accounted for.
static uint32_t PartEditWithin(std::string_view svBarcode, std::string_view svPart, uint32_t uiBound, bool bFreeEnd)
{
    const size_t uiLen = svBarcode.size();
    const size_t uiWidth = bFreeEnd ? std::min(svPart.size(), uiLen + uiBound) : svPart.size();
    const size_t uiGap = uiWidth > uiLen ? uiWidth - uiLen : uiLen - uiWidth;
    if (!bFreeEnd && uiGap > uiBound) return uiBound + 1;
    if (uiWidth > uiLongestPart) return uiBound + 1;
    // Row i holds the distances of the barcode's first i bases to each
    // start of the part; only the band |i - j| <= bound is computed (a cell
    // outside it is beyond the bound), every cell capped at bound + 1.
    const uint32_t uiCap = uiBound + 1;
    uint32_t auiRow[uiLongestPart + 2], auiNext[uiLongestPart + 2];
    std::fill(auiRow, auiRow + uiWidth + 2, uiCap);
    std::fill(auiNext, auiNext + uiWidth + 2, uiCap);
    for (size_t j = 0; j <= std::min<size_t>(uiWidth, uiBound); ++j) auiRow[j] = uint32_t(j);
    for (size_t i = 1; i <= uiLen; ++i) {
        const size_t uiLo = i > uiBound ? i - uiBound : 0, uiHi = std::min(uiWidth, i + uiBound);
        if (uiLo > uiHi) return uiCap;
        if (uiLo > 0) auiNext[uiLo - 1] = uiCap;
        uint32_t uiRowBest = uiCap;
        for (size_t j = uiLo; j <= uiHi; ++j) {
            uint32_t uiCell = j == 0 ? uint32_t(std::min<size_t>(i, uiCap)) : uiCap;
            if (j > 0) {
                const uint32_t uiSub = auiRow[j - 1] + (svBarcode[i - 1] == svPart[j - 1] ? 0 : 1);
                const uint32_t uiGapCost = std::min(auiRow[j], auiNext[j - 1]) + 1;
                uiCell = std::min({uiSub, uiGapCost, uiCap});
            }
            auiNext[j] = uiCell;
            uiRowBest = std::min(uiRowBest, uiCell);
        }
        if (uiRowBest >= uiCap) return uiCap;
        // The cell right of the band is read by the next row as beyond it.
        if (uiHi + 1 <= uiWidth) auiNext[uiHi + 1] = uiCap;
        std::copy(auiNext + uiLo, auiNext + uiHi + 2, auiRow + uiLo);
        if (uiLo > 0) auiRow[uiLo - 1] = uiCap;
    }
    if (!bFreeEnd) return auiRow[uiWidth];
    uint32_t uiBest = uiCap;
    for (size_t j = uiLen > uiBound ? uiLen - uiBound : 0; j <= uiWidth; ++j) uiBest = std::min(uiBest, auiRow[j]);
    return uiBest;
}

// The distance of barcode uiId to the part, capped at t + 1.
static uint32_t MeasureBarcode(const DemuxCode& code, uint32_t uiId, std::string_view svPart)
{
    const std::string& sBarcode = code.vsBarcodes[uiId];
    if (code.eDistance != eDemuxHamming)
        return PartEditWithin(sBarcode, svPart, code.uiRadius, code.eDistance == eDemuxSeqlev);
    uint32_t uiDistance = 0;
    for (size_t i = 0; i < sBarcode.size(); ++i) uiDistance += sBarcode[i] != svPart[i] ? 1 : 0;
    return std::min(uiDistance, code.uiRadius + 1);
}

DemuxCall DecodeEveryBarcode(const DemuxCode& code, std::string_view svPart)
{
    Nearest near{code.uiRadius + 1};
    for (uint32_t uiId = 0; uiId < code.vsBarcodes.size(); ++uiId)
        Offer(near, uiId, MeasureBarcode(code, uiId, svPart));
    return Outcome(code, near);
}

static DemuxCall DecodeHamming(const DemuxCode& code, std::string_view svPart)
{
    const size_t uiLen = code.uiLength;
    uint64_t uiCode = 0;
    if (!Pack(svPart, uiLen, uiCode)) return DecodeEveryBarcode(code, svPart);
    Nearest near{code.uiRadius + 1};
    const auto Probe = [&](uint64_t uiNear) {
        ForEachEntry(code, Key(uiNear, uiLen), [&](uint32_t uiId) {
            Offer(near, uiId, std::min(DemuxCodeHamming(uiCode, code.vuiBarcodeKey[uiId]), code.uiRadius + 1));
        });
    };
    // With the whole radius in the table, one probe finds the barcode.
    if (code.uiIndexedRadius == code.uiRadius) Probe(uiCode);
    else Substitutions(uiCode, uiLen, 0, code.uiRadius - code.uiIndexedRadius, Probe);
    return Outcome(code, near);
}

static DemuxCall DecodeEdit(const DemuxCode& code, std::string_view svPart)
{
    const size_t uiLen = code.uiLength, t = code.uiRadius;
    const size_t uiLeast = uiLen > t ? uiLen - t : 0;
    // The part's starts that can lie within t edits: all of it for edit,
    // L - t to L + t letters for Sequence-Levenshtein.
    const bool bFree = code.eDistance == eDemuxSeqlev;
    const size_t uiWidth = bFree ? std::min(svPart.size(), uiLen + t) : svPart.size();
    if (uiWidth < uiLeast || uiWidth > uiLen + t) return Outcome(code, Nearest{code.uiRadius + 1});
    uint64_t uiCode = 0;
    if (uiWidth > uiLongestCode || !Pack(svPart, uiWidth, uiCode)) return DecodeEveryBarcode(code, svPart);
    Nearest near{code.uiRadius + 1};
    // A part that starts with a barcode (is one, for edit) is at distance 0
    // from it and from no other: two barcodes are never alike.
    if (uiWidth >= uiLen && (bFree || uiWidth == uiLen))
        ForEachEntry(code, Key(uiCode & LowBits(uiLen), uiLen), [&](uint32_t uiId) {
            if (code.vuiBarcodeKey[uiId] == (uiCode & LowBits(uiLen))) Offer(near, uiId, 0);
        });
    if (near.uiBest == 0) return Outcome(code, near);
    // Each candidate is measured once; a few are kept in place, more (only
    // in sets that do not correct t errors) in a list.
    uint32_t auiSeen[8];
    size_t uiSeen = 0;
    std::vector<uint32_t> vuiMoreSeen;
    const auto Seen = [&](uint32_t uiId) {
        if (std::find(auiSeen, auiSeen + uiSeen, uiId) != auiSeen + uiSeen) return true;
        if (std::find(vuiMoreSeen.begin(), vuiMoreSeen.end(), uiId) != vuiMoreSeen.end()) return true;
        if (uiSeen < std::size(auiSeen)) auiSeen[uiSeen++] = uiId;
        else vuiMoreSeen.push_back(uiId);
        return false;
    };
    // In a set proven to correct t errors the first barcode within t is
    // the only one: the probes stop there.
    const auto Probe = [&](uint64_t uiVariant, size_t uiVarLen) {
        if (uiVarLen < uiLeast) return true;
        ForEachEntry(code, Key(uiVariant, uiVarLen), [&](uint32_t uiId) {
            if (!Seen(uiId)) Offer(near, uiId, MeasureBarcode(code, uiId, svPart));
        });
        return !(code.bProven && near.uiBest <= code.uiRadius);
    };
    // The starts of L letters first (a substitution, the likeliest error),
    // then the longer ones (an insertion), then the shorter (a deletion).
    std::array<size_t, 2 * 15 + 1> auiStarts{};
    size_t uiStarts = 0;
    if (!bFree) auiStarts[uiStarts++] = uiWidth;
    for (size_t k = uiLen; bFree && k <= uiWidth; ++k) auiStarts[uiStarts++] = k;
    for (size_t k = std::min(uiLen, uiWidth + 1); bFree && k-- > uiLeast;) auiStarts[uiStarts++] = k;
    for (size_t n = 0; n < uiStarts; ++n) {
        const size_t k = auiStarts[n];
        if (!Deletions(uiCode & LowBits(k), k, 0, uint32_t(k > uiLen ? k - uiLen : 0), uint32_t(t), Probe)) break;
    }
    return Outcome(code, near);
}

DemuxCall DecodePart(const DemuxCode& code, std::string_view svPart)
{
    return code.eDistance == eDemuxHamming ? DecodeHamming(code, svPart) : DecodeEdit(code, svPart);
}
