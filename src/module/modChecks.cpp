#include "modChecks.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "modBaseComb.h"
#include "modCoding.h"
#include "modConfig.h"
#include "modGener.h"

// Complement of every byte: A<->T, G<->C, everything else unchanged.
static const std::array<char, 256> acComplement = [] {
    std::array<char, 256> acTable{};
    for (int i = 0; i < 256; ++i) acTable[i] = static_cast<char>(i);
    acTable['A'] = 'T';
    acTable['T'] = 'A';
    acTable['G'] = 'C';
    acTable['C'] = 'G';
    return acTable;
}();

static char Complement(char c)
{
    return acComplement[static_cast<unsigned char>(c)];
}

std::string Comp(const std::string& sSequence)
{
    std::string sResult(sSequence.rbegin(), sSequence.rend());
    for (char& c : sResult) c = Complement(c);
    return sResult;
}

uint32_t GCcontent(std::string_view sSequence)
{
    uint32_t uiGC = 0;
    for (char c : sSequence) uiGC += (c == 'G' || c == 'C') ? 1 : 0;
    return uiGC;
}

bool GCWindowTest(std::string_view sSequence)
{
    if (!bGCCount) return true;
    uint64_t uiGC = GCcontent(sSequence);
    uint64_t uiOther = sSequence.size() - uiGC;
    uint32_t uiOtherAllowed = uiLength - uiGCmin;
    return !(uiGC > uiGCmax || uiOther > uiOtherAllowed);
}

// First start position of a window of uiWindow letters (the loop of the
// full test runs over starts 0..n-uiWindow) that was not already examined
// for the first uiFrom letters.
static size_t FirstNewStart(size_t uiFrom, size_t uiWindow)
{
    if (uiFrom == 0 || uiFrom < uiWindow) return 0;
    return uiFrom - uiWindow + 1;
}

// Longest window handled by the 2-bit code fast paths (64-bit codes).
static const size_t uiMaxCodeWindow = 32;

// True when every character is one of A, T, G, C.
static bool AllBases(std::string_view s)
{
    for (char c : s) {
        if (CritonDigit(c) < 0) return false;
    }
    return true;
}

// 2-bit codes of every window of L letters of a text of A, T, G, C: the
// forward code (letter t at bits 2t) and the code of its reverse
// complement (complement of letter L-1-t at bits 2t; a complement is the
// code XOR 1). Equal codes mean equal texts.
struct WindowCodeCache {
    std::string sText;            // the text coded last
    size_t uiWindow = 0;          // its window length; 0 when nothing is coded
    std::vector<uint64_t> vuiFwd; // forward code of the window at each start
    std::vector<uint64_t> vuiRev; // reverse-complement code of the window at each start
};

// One cache per check, since each uses its own window length. Strand
// assembly probes one prefix with candidate after candidate, so the codes
// of the windows inside the shared prefix are kept and only the windows
// that reach into the new letters are coded.
static WindowCodeCache aCodeCache[3];

static const WindowCodeCache& WindowCodes(int iCheck, std::string_view s, size_t L, size_t uiFrom)
{
    WindowCodeCache& cache = aCodeCache[iCheck];
    // The codes of the last text are kept when it began with the same
    // uiFrom letters (the prefix being extended).
    size_t uiShared = 0;
    if (cache.uiWindow == L && uiFrom <= cache.sText.size() && uiFrom <= s.size() &&
        std::memcmp(cache.sText.data(), s.data(), uiFrom) == 0) {
        uiShared = uiFrom;
    }
    const size_t uiWindows = s.size() >= L ? s.size() - L + 1 : 0;
    const size_t uiKept = std::min(uiShared >= L ? uiShared - L + 1 : 0, uiWindows);
    cache.vuiFwd.resize(uiWindows);
    cache.vuiRev.resize(uiWindows);
    const uint64_t uiMask = L == 32 ? ~uint64_t(0) : (uint64_t(1) << (2 * L)) - 1;
    uint64_t uiFwd = 0;
    uint64_t uiRev = 0;
    for (size_t q = uiKept; q < uiWindows; ++q) {
        if (q == uiKept) {
            for (size_t t = 0; t < L; ++t) {
                const uint64_t uiDigit = uint64_t(CritonDigit(s[q + t]));
                uiFwd |= uiDigit << (2 * t);
                uiRev = ((uiRev << 2) | (uiDigit ^ 1)) & uiMask;
            }
        } else {
            const uint64_t uiDigit = uint64_t(CritonDigit(s[q + L - 1]));
            uiFwd = (uiFwd >> 2) | (uiDigit << (2 * (L - 1)));
            uiRev = ((uiRev << 2) | (uiDigit ^ 1)) & uiMask;
        }
        cache.vuiFwd[q] = uiFwd;
        cache.vuiRev[q] = uiRev;
    }
    cache.sText.assign(s);
    cache.uiWindow = L;
    return cache;
}

// The caches of the three checks.
static const int iSelfComplCodes = 0;
static const int iHairpinCodes = 1;
static const int iSlidingCodes = 2;

// Self-complementarity: s[i, i+h) equals the reverse complement of s[i+h, i+2h).
static bool SelfComplFrom(std::string_view s, size_t uiFrom)
{
    const size_t n = s.size();
    if (!bSelfCompl || uiSelfCompl > n) return false;
    const size_t h = uiSelfCompl / 2;
    const size_t uiFirst = FirstNewStart(uiFrom, uiSelfCompl);
    if (h >= 1 && h <= uiMaxCodeWindow && AllBases(s)) {
        const WindowCodeCache& codes = WindowCodes(iSelfComplCodes, s, h, uiFrom);
        for (size_t i = uiFirst; i + uiSelfCompl <= n; ++i) {
            if (codes.vuiFwd[i] == codes.vuiRev[i + h]) return true;
        }
        return false;
    }
    for (size_t i = uiFirst; i + uiSelfCompl <= n; ++i) {
        size_t t = 0;
        while (t < h && s[i + t] == Complement(s[i + 2 * h - 1 - t])) ++t;
        if (t == h) return true;
    }
    return false;
}

// Hairpin: the reverse complement of the later arm s[j, j+L) occurs wholly
// in front of it, in s[0, j).
static bool HairpinFrom(std::string_view s, size_t uiFrom)
{
    const size_t n = s.size();
    const size_t L = uiStem;
    if (!bHairpin || 2 * uint64_t(L) > n) return false;
    const size_t uiFirstJ = (uiFrom == 0 || uiFrom < L) ? 1 : uiFrom - L + 1;
    if (L >= 1 && L <= uiMaxCodeWindow && AllBases(s)) {
        const WindowCodeCache& codes = WindowCodes(iHairpinCodes, s, L, uiFrom);
        for (size_t j = uiFirstJ; j + L <= n; ++j) {
            const uint64_t uiStemCode = codes.vuiRev[j];
            for (size_t q = 0; q + L <= j; ++q) {
                if (codes.vuiFwd[q] == uiStemCode) return true;
            }
        }
        return false;
    }
    for (size_t j = uiFirstJ; j + L <= n; ++j) {
        for (size_t q = 0; q + L <= j; ++q) {
            size_t t = 0;
            while (t < L && s[q + t] == Complement(s[j + L - 1 - t])) ++t;
            if (t == L) return true;
        }
    }
    return false;
}

bool SelfCompAndStemFrom(std::string_view sSequence, size_t uiFrom)
{
    return SelfComplFrom(sSequence, uiFrom) || HairpinFrom(sSequence, uiFrom);
}

bool SelfCompAndStem(std::string_view sSequence)
{
    return SelfCompAndStemFrom(sSequence, 0);
}

bool SlidingFrom(std::string_view s, size_t uiFrom)
{
    const size_t n = s.size();
    const size_t L = uiSlidingLength;
    if (!bSliding || L >= n) return false;
    // A repeat needs a later window that was not examined before.
    size_t uiFirstJ = FirstNewStart(uiFrom, L);
    if (uiFirstJ < 1) uiFirstJ = 1;
    if (L >= 1 && L <= uiMaxCodeWindow && AllBases(s)) {
        const WindowCodeCache& codes = WindowCodes(iSlidingCodes, s, L, uiFrom);
        for (size_t j = uiFirstJ; j + L <= n; ++j) {
            for (size_t i = 0; i < j; ++i) {
                if (codes.vuiFwd[i] == codes.vuiFwd[j]) return true;
            }
        }
        return false;
    }
    for (size_t j = uiFirstJ; j + L <= n; ++j) {
        for (size_t i = 0; i < j; ++i) {
            if (std::memcmp(s.data() + i, s.data() + j, L) == 0) return true;
        }
    }
    return false;
}

bool Sliding(std::string_view sSequence)
{
    return SlidingFrom(sSequence, 0);
}

bool InSeqTestFrom(std::string_view sSequence, size_t uiFrom)
{
    return GCWindowTest(sSequence) && !SlidingFrom(sSequence, uiFrom) && !SelfCompAndStemFrom(sSequence, uiFrom);
}

bool InSeqTest(std::string_view sSequence)
{
    return InSeqTestFrom(sSequence, 0);
}

bool ForbiddenInProbeFrom(std::string_view sSequence, size_t uiFrom)
{
    IndexSync(idxForbTemp, vsForbTemp);
    IndexSync(idxForb, vsForb);
    // The three lookups of the rule have no side effects, so their order
    // and early exits do not change the answer.
    if (IndexFindIn(idxForbTemp, sSequence, uiFrom, SIZE_MAX)) return true;
    if (setForbTemp.count(sSequence) != 0) return true;
    return IndexFindIn(idxForb, sSequence, uiFrom, SIZE_MAX);
}

bool ForbiddenInProbe(std::string_view sSequence)
{
    return ForbiddenInProbeFrom(sSequence, 0);
}

// ---------------------------------------------------------------- index

// Bitset position of a text of A, T, G, C; -1 when it holds another character.
static int64_t BitsetCode(std::string_view sText)
{
    int64_t iCode = 0;
    for (size_t t = 0; t < sText.size(); ++t) {
        int iDigit = CritonDigit(sText[t]);
        if (iDigit < 0) return -1;
        iCode |= int64_t(iDigit) << (2 * t);
    }
    return iCode;
}

// 2-bit code of a text of at most 32 letters A, T, G, C, first letter lowest.
static uint64_t WindowCode(std::string_view sText)
{
    uint64_t uiCode = 0;
    for (size_t t = 0; t < sText.size(); ++t) uiCode |= uint64_t(CritonDigit(sText[t])) << (2 * t);
    return uiCode;
}

void IndexClear(SubstringIndex& idx)
{
    idx.mapSlots.clear();
    idx.bHasEmpty = false;
    idx.uiAbsorbed = 0;
    idx.uiFirstPrint = 0;
    idx.uiLastPrint = 0;
}

// Adds one entry to an index.
static void IndexAdd(SubstringIndex& idx, std::string_view sEntry)
{
    if (sEntry.empty()) {
        idx.bHasEmpty = true;
        return;
    }
    IndexSlot& slot = idx.mapSlots[sEntry.size()];
    const bool bBases = AllBases(sEntry);
    if (bBases && sEntry.size() > uiMaxBitsetLength && sEntry.size() <= uiMaxCodeLength) {
        slot.setCodes.insert(WindowCode(sEntry));
        return;
    }
    int64_t iCode = sEntry.size() <= uiMaxBitsetLength ? BitsetCode(sEntry) : -1;
    if (iCode < 0) {
        if (slot.setOther.emplace(sEntry).second && bBases) ++slot.uiOtherBases;
        return;
    }
    if (slot.vuiBits.empty()) slot.vuiBits.assign(((size_t(1) << (2 * sEntry.size())) + 63) / 64, 0);
    slot.vuiBits[size_t(iCode) >> 6] |= uint64_t(1) << (iCode & 63);
}

// A cheap fingerprint of an entry: its length and its first eight letters.
static uint64_t Fingerprint(const std::string& sEntry)
{
    uint64_t uiHead = 0;
    std::memcpy(&uiHead, sEntry.data(), std::min<size_t>(sEntry.size(), sizeof uiHead));
    return uiHead ^ (uint64_t(sEntry.size()) * 0x9E3779B97F4A7C15ull);
}

void IndexSync(SubstringIndex& idx, const std::vector<std::string>& vsSource)
{
    const bool bReplaced = vsSource.size() < idx.uiAbsorbed ||
                           (idx.uiAbsorbed > 0 && (Fingerprint(vsSource.front()) != idx.uiFirstPrint ||
                                                   Fingerprint(vsSource[idx.uiAbsorbed - 1]) != idx.uiLastPrint));
    if (bReplaced) IndexClear(idx);
    if (idx.uiAbsorbed == vsSource.size()) return;
    for (size_t k = idx.uiAbsorbed; k < vsSource.size(); ++k) IndexAdd(idx, vsSource[k]);
    idx.uiAbsorbed = vsSource.size();
    idx.uiFirstPrint = Fingerprint(vsSource.front());
    idx.uiLastPrint = Fingerprint(vsSource.back());
}

// True when an entry of the slot equals the window.
static bool SlotHolds(const IndexSlot& slot, std::string_view sWindow)
{
    if (!slot.setCodes.empty() && sWindow.size() > uiMaxBitsetLength && sWindow.size() <= uiMaxCodeLength &&
        AllBases(sWindow)) {
        return slot.setCodes.count(WindowCode(sWindow)) != 0;
    }
    if (!slot.vuiBits.empty()) {
        int64_t iCode = BitsetCode(sWindow);
        if (iCode >= 0) return (slot.vuiBits[size_t(iCode) >> 6] >> (iCode & 63)) & 1;
    }
    return !slot.setOther.empty() && slot.setOther.count(sWindow) != 0;
}

bool IndexHolds(const SubstringIndex& idx, std::string_view sText)
{
    if (sText.empty()) return idx.bHasEmpty;
    auto it = idx.mapSlots.find(sText.size());
    return it != idx.mapSlots.end() && SlotHolds(it->second, sText);
}

bool IndexFindIn(const SubstringIndex& idx, std::string_view sText, size_t uiFrom, size_t uiMaxLen)
{
    if (idx.bHasEmpty) return true;
    const size_t n = sText.size();
    for (const auto& [uiLen, slot] : idx.mapSlots) {
        if (uiLen > n || uiLen > uiMaxLen) break;
        // Windows ending at or before uiFrom were examined already.
        size_t q = uiFrom >= uiLen ? uiFrom - uiLen + 1 : 0;
        for (; q + uiLen <= n; ++q) {
            if (SlotHolds(slot, sText.substr(q, uiLen))) return true;
        }
    }
    return false;
}
