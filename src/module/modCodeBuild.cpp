#include "modCodeBuild.h"

#include <algorithm>

#include "modRandom.h"

// Most blockers a move takes out: more free a larger region, but a move
// that takes out many must pack back as many, which grows rarer.
static const size_t uiMostBlockers = 3;
// Draws of a held word before a move gives up.
static const uint32_t uiMoveDraws = 64;

// Shift of the digit of base p (0 first) in a word of n bases.
static uint32_t DigitShift(uint32_t p, uint32_t n)
{
    return 2 * (n - 1 - p);
}

static uint64_t AllOnes(uint32_t n)
{
    return n >= 32 ? ~uint64_t(0) : (uint64_t(1) << (2 * n)) - 1;
}

uint64_t CodeRevComp(uint64_t w, uint32_t n)
{
    uint64_t r = 0;
    for (uint32_t t = 0; t < n; ++t, w >>= 2) r = (r << 2) | (3 - (w & 3));
    return r;
}

std::string CodeText(uint64_t w, uint32_t n)
{
    static const char acLetter[4] = {'A', 'C', 'G', 'T'};
    std::string s(n, 'A');
    for (uint32_t t = n; t-- > 0; w >>= 2) s[t] = acLetter[w & 3];
    return s;
}

uint64_t CodeWordOf(const std::string& s)
{
    uint64_t w = 0;
    for (char c : s) w = (w << 2) | uint64_t(c == 'A' ? 0 : c == 'C' ? 1 : c == 'G' ? 2 : 3);
    return w;
}

// The digits of a word, first base first.
static void Digits(uint64_t w, uint32_t n, uint8_t* puiOut)
{
    for (uint32_t t = n; t-- > 0; w >>= 2) puiOut[t] = uint8_t(w & 3);
}

// Levenshtein table of the two words; Sequence-Levenshtein takes the least
// entry of the last row and column (the rest of either strand is followed
// by other bases, so an edit near the end costs no more than its own).
static uint32_t EditTable(DistanceKind eMetric, uint64_t a, uint64_t b, uint32_t n)
{
    uint8_t auiA[32], auiB[32];
    Digits(a, n, auiA);
    Digits(b, n, auiB);
    uint32_t auiRow[33], auiNext[33];
    for (uint32_t j = 0; j <= n; ++j) auiRow[j] = j;
    uint32_t uiBest = n; // least entry of the last column so far
    for (uint32_t i = 1; i <= n; ++i) {
        auiNext[0] = i;
        for (uint32_t j = 1; j <= n; ++j)
            auiNext[j] = std::min({auiRow[j] + 1, auiNext[j - 1] + 1, auiRow[j - 1] + (auiA[i - 1] != auiB[j - 1])});
        std::copy(auiNext, auiNext + n + 1, auiRow);
        uiBest = std::min(uiBest, auiRow[n]);
    }
    if (eMetric == dkEdit) return auiRow[n];
    return std::min(uiBest, *std::min_element(auiRow, auiRow + n + 1));
}

uint32_t CodeDistance(DistanceKind eMetric, uint64_t a, uint64_t b, uint32_t n)
{
    if (eMetric == dkHamming) {
        const uint64_t v = a ^ b;
        return uint32_t(__builtin_popcountll((v | (v >> 1)) & 0x5555555555555555ull));
    }
    return EditTable(eMetric, a, b, n);
}

// Words within r substitutions, each once: positions changed in rising order.
static void HammingBall(uint64_t x, uint32_t n, uint32_t r, uint32_t uiFrom, std::vector<uint64_t>& vuiOut)
{
    vuiOut.push_back(x);
    if (r == 0) return;
    for (uint32_t p = uiFrom; p < n; ++p) {
        const uint32_t s = DigitShift(p, n);
        for (uint64_t a = 1; a < 4; ++a) HammingBall(x ^ (a << s), n, r - 1, p + 1, vuiOut);
    }
}

// The walk over alignments of x (digits) to a word y being built: i bases
// of x consumed, j bases of y built, at cost c. An alignment that has built
// n bases of y ends; one that has consumed x ends y with every tail.
struct EditWalk {
    DistanceKind eMetric;
    uint32_t n, r;
    uint8_t auiX[32];
    std::vector<uint64_t>* pvuiOut;
};

static void EmitTails(const EditWalk& ew, uint64_t y, uint32_t j)
{
    const uint32_t uiFree = ew.n - j;
    const uint64_t uiTails = uint64_t(1) << (2 * uiFree);
    for (uint64_t t = 0; t < uiTails; ++t) ew.pvuiOut->push_back((y << (2 * uiFree)) | t);
}

static void EditStep(const EditWalk& ew, uint32_t i, uint32_t j, uint64_t y, uint32_t c)
{
    const uint32_t n = ew.n;
    if (j == n) {
        // Levenshtein deletes the rest of x; after a strand it is free.
        if (ew.eMetric == dkSeqLev || c + (n - i) <= ew.r) ew.pvuiOut->push_back(y);
        return;
    }
    if (i == n) {
        if (ew.eMetric == dkSeqLev || c + (n - j) <= ew.r) EmitTails(ew, y, j);
        return;
    }
    EditStep(ew, i + 1, j + 1, (y << 2) | ew.auiX[i], c);
    if (c == ew.r) return;
    for (uint64_t a = 0; a < 4; ++a)
        if (a != ew.auiX[i]) EditStep(ew, i + 1, j + 1, (y << 2) | a, c + 1);
    EditStep(ew, i + 1, j, y, c + 1);
    for (uint64_t a = 0; a < 4; ++a) EditStep(ew, i, j + 1, (y << 2) | a, c + 1);
}

void CodeBall(DistanceKind eMetric, uint64_t x, uint32_t n, uint32_t r, std::vector<uint64_t>& vuiOut)
{
    if (eMetric == dkHamming) {
        HammingBall(x, n, std::min(r, n), 0, vuiOut);
        return;
    }
    EditWalk ew{eMetric, n, r, {}, &vuiOut};
    Digits(x, n, ew.auiX);
    EditStep(ew, 0, 0, 0, 0);
}

void CodeShadow(const CodeRule& rule, uint64_t c, std::vector<uint64_t>& vuiOut)
{
    const uint32_t n = rule.uiLength, r = rule.uiDistance - 1;
    const size_t uiStart = vuiOut.size();
    CodeBall(rule.eMetric, c, n, r, vuiOut);
    if (!rule.bRevComp) return;
    // Hamming and Levenshtein distances are kept by the reverse
    // complement, so the words near c's reverse complement are the reverse
    // complements of those near c; Sequence-Levenshtein needs both.
    if (rule.eMetric == dkSeqLev) {
        const size_t uiEnd = vuiOut.size();
        for (size_t k = uiStart; k < uiEnd; ++k) vuiOut.push_back(CodeRevComp(vuiOut[k], n));
    }
    CodeBall(rule.eMetric, CodeRevComp(c, n), n, r, vuiOut);
}

bool CodeSelfFits(const CodeRule& rule, uint64_t w)
{
    if (!rule.bRevComp) return true;
    return CodeDistance(rule.eMetric, w, CodeRevComp(w, rule.uiLength), rule.uiLength) >= rule.uiDistance;
}

std::vector<uint64_t> CodeGreedy(const CodeRule& rule, const std::vector<uint64_t>& vuiOrder, CodeBitmap& blocked,
                                 uint64_t uiMost)
{
    std::vector<uint64_t> vuiCode, vuiShadow;
    for (uint64_t w : vuiOrder) {
        if (vuiCode.size() >= uiMost) break;
        if (blocked.Test(w)) continue;
        vuiCode.push_back(w);
        vuiShadow.clear();
        CodeShadow(rule, w, vuiShadow);
        for (uint64_t v : vuiShadow) blocked.Set(v);
    }
    return vuiCode;
}

// ------------------------------------------------------------ local search

static std::vector<uint64_t> vuiScratch; // a shadow being spelt out

// The shadow of w as a set: the counts of the search then say how many
// members hold a word.
static void ShadowSet(const CodeRule& rule, uint64_t w, std::vector<uint64_t>& vuiOut)
{
    vuiOut.clear();
    CodeShadow(rule, w, vuiOut);
    if (rule.eMetric == dkHamming && !rule.bRevComp) return;
    std::sort(vuiOut.begin(), vuiOut.end());
    vuiOut.erase(std::unique(vuiOut.begin(), vuiOut.end()), vuiOut.end());
}

// Puts w into the code or takes it out (the list and the places only).
static void Place(CodeSearch& cs, uint64_t w)
{
    cs.vuiCode.push_back(w);
    cs.vuiPlace[w] = uint32_t(cs.vuiCode.size());
}

static void Unplace(CodeSearch& cs, uint64_t w)
{
    const uint32_t k = cs.vuiPlace[w] - 1;
    const uint64_t uiLast = cs.vuiCode.back();
    cs.vuiCode[k] = uiLast;
    cs.vuiPlace[uiLast] = k + 1;
    cs.vuiCode.pop_back();
    cs.vuiPlace[w] = 0;
}

// Adds iDelta to the count of every word of a member's shadow.
static void Cast(CodeSearch& cs, const std::vector<uint64_t>& vuiShadow, int iDelta)
{
    for (uint64_t v : vuiShadow) cs.vuiShadow[v] = uint16_t(cs.vuiShadow[v] + iDelta);
}

void CodeSearchBegin(CodeSearch& cs, const CodeRule& rule, const CodeBitmap& admissible,
                     const std::vector<uint64_t>& vuiStart, uint64_t uiSeed)
{
    const uint64_t uiWords = uint64_t(1) << (2 * rule.uiLength);
    cs.rule = rule;
    cs.pAdmissible = &admissible;
    cs.vuiShadow.assign(uiWords, 0);
    cs.vuiPlace.assign(uiWords, 0);
    cs.vuiCode.clear();
    cs.uiState = SplitMixSeed(uiSeed);
    for (uint64_t w : vuiStart) {
        ShadowSet(rule, w, vuiScratch);
        Place(cs, w);
        Cast(cs, vuiScratch, 1);
    }
}

// A word outside the code that may join it once its few blockers are out:
// admissible, held by at least one shadow; its shadow in vuiNear, its
// blockers in vuiBlockers.
static bool DrawHeldWord(CodeSearch& cs, uint64_t& uiHeld, std::vector<uint64_t>& vuiNear,
                         std::vector<uint64_t>& vuiBlockers)
{
    const uint64_t uiMask = AllOnes(cs.rule.uiLength);
    for (uint32_t uiDraw = 0; uiDraw < uiMoveDraws; ++uiDraw) {
        const uint64_t w = SplitMixDraw(cs.uiState) & uiMask;
        if (cs.vuiShadow[w] == 0 || cs.vuiShadow[w] > uiMostBlockers || cs.vuiPlace[w] != 0 || !cs.pAdmissible->Test(w))
            continue;
        // Shadows are symmetric: the members whose shadow holds w are the
        // members in w's own shadow.
        ShadowSet(cs.rule, w, vuiNear);
        vuiBlockers.clear();
        for (uint64_t v : vuiNear)
            if (cs.vuiPlace[v] != 0) vuiBlockers.push_back(v);
        uiHeld = w;
        return true;
    }
    return false;
}

int CodeSearchMove(CodeSearch& cs, bool bMayLose)
{
    uint64_t uiHeld = 0;
    std::vector<uint64_t> vuiBlockers;
    // Each shadow is spelt out once: the members changed keep theirs for
    // an undo.
    std::vector<std::vector<uint64_t>> vvuiAdded(1), vvuiTaken;
    if (!DrawHeldWord(cs, uiHeld, vvuiAdded[0], vuiBlockers)) return 0;
    // The words freed: those in the shadows of the members taken out.
    std::vector<uint64_t> vuiFree;
    for (uint64_t b : vuiBlockers) {
        vvuiTaken.emplace_back();
        ShadowSet(cs.rule, b, vvuiTaken.back());
        Unplace(cs, b);
        Cast(cs, vvuiTaken.back(), -1);
        for (uint64_t v : vvuiTaken.back())
            if (cs.vuiShadow[v] == 0) vuiFree.push_back(v);
    }
    std::sort(vuiFree.begin(), vuiFree.end());
    vuiFree.erase(std::unique(vuiFree.begin(), vuiFree.end()), vuiFree.end());
    for (size_t k = vuiFree.size(); k > 1; --k) std::swap(vuiFree[k - 1], vuiFree[SplitMixBelow(cs.uiState, k)]);
    std::vector<uint64_t> vuiAdded{uiHeld};
    Place(cs, uiHeld);
    Cast(cs, vvuiAdded[0], 1);
    for (uint64_t w : vuiFree)
        if (cs.vuiShadow[w] == 0 && cs.vuiPlace[w] == 0 && cs.pAdmissible->Test(w)) {
            vvuiAdded.emplace_back();
            ShadowSet(cs.rule, w, vvuiAdded.back());
            Place(cs, w);
            Cast(cs, vvuiAdded.back(), 1);
            vuiAdded.push_back(w);
        }
    const int iGain = int(vuiAdded.size()) - int(vuiBlockers.size());
    if (iGain >= (bMayLose ? -1 : 0)) return iGain;
    for (size_t k = 0; k < vuiAdded.size(); ++k) {
        Unplace(cs, vuiAdded[k]);
        Cast(cs, vvuiAdded[k], -1);
    }
    for (size_t k = 0; k < vuiBlockers.size(); ++k) {
        Place(cs, vuiBlockers[k]);
        Cast(cs, vvuiTaken[k], 1);
    }
    return 0;
}
