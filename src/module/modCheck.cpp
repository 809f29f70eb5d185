#include "modCheck.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "modConfig.h"
#include "modEnergyPhysical.h"
#include "modEnergyWindows.h"
#include "modOptions.h"
#include "modSeqFiles.h"
#include "modShared.h"

// Status of a check that found a violation, or no strand at all.
static const int iCheckFailedStatus = 6;

// Violation lines are gathered and written in blocks of about this size:
// a check of a million strands may print millions of lines.
static const size_t uiOutputBlock = 1 << 20;

// A violation line shows a strand, a stretch, a neighbour or a partner of
// at most uiShownWhole bases whole; a longer one by its first and last
// uiShownEnd bases and its length, since every violation of a strand names
// it: a line of 10^6 bases with thousands of findings would print gigabytes.
static const size_t uiShownWhole = 100;
static const size_t uiShownEnd = 20;

// The rules a violation line can name, in the order of the tally.
enum CheckRule : size_t {
    eRuleNotBase,
    eRuleExpansions,
    eRuleLength,
    eRuleGC,
    eRuleFirstBase,
    eRuleLastBase,
    eRuleSelfCompl,
    eRuleHairpin,
    eRuleRepeat,
    eRuleForbidden,
    eRuleIncluded,
    eRuleNeighbourFile,
    eRuleUnknownNeighbour,
    eRuleNeighbourPiece,
    eRuleShared,
    eRuleSharedReverse,
    eRuleTm,
    eRuleHairpinDG,
    eRuleDimerDG,
    eRuleHairpinTm,
    eRuleDimerTm,
    eRuleDimer3DG,
    eRuleRun,
    eRuleHamming,
    eRuleEdit,
    eRuleSeqLev,
    eRuleStartsGG,
    eRuleDarkCycle,
    eRuleCount
};

// Each rule as its violation lines name it.
static const char* const apcRuleNames[eRuleCount] = {"not a base",
                                                     "too many expansions",
                                                     "length",
                                                     "GC content",
                                                     "first base",
                                                     "last base",
                                                     "self-complementary",
                                                     "hairpin stem",
                                                     "occurs again",
                                                     "forbidden piece",
                                                     "from the included file",
                                                     "from the neighbouring file",
                                                     "not in the neighbouring file",
                                                     "pairs with neighbour",
                                                     "also in strand",
                                                     "also in the reverse complement of strand",
                                                     "Tm window",
                                                     "hairpin dG",
                                                     "dimer dG",
                                                     "hairpin Tm",
                                                     "dimer Tm",
                                                     "3' dimer dG",
                                                     "run of one base",
                                                     "Hamming distance",
                                                     "edit distance",
                                                     "Sequence-Levenshtein distance",
                                                     "starts with GG",
                                                     "dark cycle"};

// A finding of a window rule: the rule and what the window meets (the
// strand or the neighbour, by number; 0 for a file), eRuleCount for none.
// Its text is made once per line reported, not per window looked at.
struct Finding {
    CheckRule eRule = eRuleCount;
    uint64_t uiWhat = 0;
    bool operator==(const Finding&) const = default;
};

// Hash for looking up string views in sets of strings.
struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view sv) const { return std::hash<std::string_view>{}(sv); }
};
using ViewSet = std::unordered_set<std::string, ViewHash, std::equal_to<>>;
using ViewMap = std::unordered_map<std::string, size_t, ViewHash, std::equal_to<>>;

// What one CheckSet knows besides the strands: built once, read per strand.
static ViewSet setFileWindows;                  // L_c windows of the included and neighbouring files
static ViewSet setNeighbourFileWindows;         // those of them that come from the neighbouring file
static ViewSet setNeighbourLines;               // the lines of the neighbouring file
static std::map<size_t, ViewSet> mapForbidden;  // forbidden.txt entries by length
static ViewMap mapNeighbourPieces;              // L_ni pieces of the neighbours seen -> index in vsPieceOwners
static std::vector<std::string> vsPieceOwners;  // neighbours whose pieces are held, in file order
static ViewSet setPieceOwners;                  // the same, for looking them up
static std::vector<uint64_t> vuiWindowOwner;    // open-addressed table: window code << 32 | strand number; 0 free
static size_t uiWindowsHeld;                    // occupied slots of vuiWindowOwner
static std::vector<uint32_t> vuiStrandCodes;    // window codes of the strand being checked
static std::vector<uint8_t> vuiStrandWays;      // the ways the strand holds them (uiWayAsCode, uiWayReversed)
static std::vector<uint32_t> vuiStrandOwners;   // their owners before it, 0 for none
static std::vector<uint8_t> vuiStrandOwnerWays; // the ways those owners hold them
static std::vector<size_t> vuiSetMembers;       // strands of the set being checked, by index in the strands read
static std::string sSetPrefix;                  // "set NAME " before its violation lines; empty for one set
static uint64_t auiRuleViolations[eRuleCount];  // violation lines per rule
static std::string sOutput;                     // violation lines not written yet
static std::ostream* posOutput;                 // where CheckSet writes them
static bool bStrandFailed;                      // the strand being checked has a violation
static CheckOutcome* pcoOutcome;                // what the running CheckSet finds, its strands among it
static bool bCheckLength = true;                // the length rule applies (CheckRuleGiven)
static bool bCheckWindows = true;               // the set rule of L_c windows applies (CheckRuleGiven)
static std::vector<std::string> vsCheckedRc;    // reverse complements of the set's strands checked so far

// Empties what one CheckSet builds and counts, the strands aside.
static void ClearCheckState()
{
    setFileWindows.clear();
    setNeighbourFileWindows.clear();
    setNeighbourLines.clear();
    mapForbidden.clear();
    mapNeighbourPieces.clear();
    vsPieceOwners.clear();
    setPieceOwners.clear();
    vuiWindowOwner.clear();
    uiWindowsHeld = 0;
    if (bOptCode) return;
    vuiStrandCodes.clear();
    vuiStrandWays.clear();
    vuiStrandOwners.clear();
    vuiStrandOwnerWays.clear();
    vuiSetMembers.clear();
    sSetPrefix.clear();
    for (uint64_t& uiCount : auiRuleViolations) uiCount = 0;
    sOutput.clear();
    posOutput = nullptr;
    bStrandFailed = false;
    pcoOutcome = nullptr;
    bCheckLength = true;
    bCheckWindows = true;
    vsCheckedRc.clear();
}

size_t uiCheckFailuresHeld = uiCheckFailuresKept;

void ResetCheck()
{
    ClearCheckState();
    uiCheckFailuresHeld = uiCheckFailuresKept;
}

static char Complement(char c)
{
    switch (c) {
    case 'A': return 'T';
    case 'T': return 'A';
    case 'G': return 'C';
    case 'C': return 'G';
    default: return c;
    }
}

static bool IsBase(char c)
{
    return c == 'A' || c == 'C' || c == 'G' || c == 'T';
}

static bool IsGC(char c)
{
    return c == 'G' || c == 'C';
}

std::string VerifyComp(std::string_view svStrand)
{
    std::string sResult(svStrand.rbegin(), svStrand.rend());
    for (char& c : sResult) c = Complement(c);
    return sResult;
}

uint32_t VerifyGCCount(std::string_view svStrand)
{
    uint32_t uiGC = 0;
    for (char c : svStrand) uiGC += IsGC(c) ? 1 : 0;
    return uiGC;
}

// Windows over A, C, G, T up to this length are classed by their code at
// once (4^8 classes), longer ones in passes from there.
static const size_t uiCodedLetters = 8;

// The structure rules below compare windows through class numbers: two
// windows of a text get the same number exactly when they hold the same
// letters. Comparing numbers instead of letters keeps a check of a line of
// n letters near n log n whatever the line holds; a scan of window pairs
// takes n^2 steps on a line such as a million A's.

// Ranks the pairs (vuiClass[i], vuiClass[i + uiStep]), i < uiCount, whose
// classes are all below uiClasses: equal pairs get equal ranks, counted
// from 0 in the pairs' order, and uiClasses becomes the number of ranks.
// Two counting sorts, so the cost is linear in uiCount and uiClasses.
static std::vector<uint32_t> RankPairs(const std::vector<uint32_t>& vuiClass, size_t uiStep, size_t uiCount,
                                       uint32_t& uiClasses)
{
    std::vector<uint32_t> vuiStart(size_t(uiClasses) + 1), vuiBySecond(uiCount), vuiOrder(uiCount);
    for (size_t i = 0; i < uiCount; ++i) ++vuiStart[vuiClass[i + uiStep] + 1];
    for (size_t c = 1; c < vuiStart.size(); ++c) vuiStart[c] += vuiStart[c - 1];
    for (size_t i = 0; i < uiCount; ++i) vuiBySecond[vuiStart[vuiClass[i + uiStep]]++] = uint32_t(i);
    std::fill(vuiStart.begin(), vuiStart.end(), 0);
    for (size_t i = 0; i < uiCount; ++i) ++vuiStart[vuiClass[i] + 1];
    for (size_t c = 1; c < vuiStart.size(); ++c) vuiStart[c] += vuiStart[c - 1];
    for (uint32_t i : vuiBySecond) vuiOrder[vuiStart[vuiClass[i]]++] = i;
    std::vector<uint32_t> vuiRank(uiCount);
    uint32_t uiRank = 0;
    for (size_t t = 0; t < uiCount; ++t) {
        const uint32_t i = vuiOrder[t], b = t > 0 ? vuiOrder[t - 1] : i;
        if (vuiClass[i] != vuiClass[b] || vuiClass[i + uiStep] != vuiClass[b + uiStep]) ++uiRank;
        vuiRank[i] = uiRank;
    }
    uiClasses = uiCount == 0 ? 0 : uiRank + 1;
    return vuiRank;
}

// The classes of the first pass of WindowClasses: over A, C, G and T the
// windows of up to uiCodedLetters letters by their 2-bit code, else single
// letters by their value. Returns the length of the windows classed.
static size_t FirstClasses(std::string_view sv, size_t L, std::vector<uint32_t>& vuiClass, uint32_t& uiClasses)
{
    const size_t m = sv.size();
    if (sv.find_first_not_of("ACGT") != std::string_view::npos) {
        vuiClass.resize(m);
        for (size_t i = 0; i < m; ++i) vuiClass[i] = static_cast<unsigned char>(sv[i]);
        uiClasses = 256;
        return 1;
    }
    const size_t k = std::min(L, uiCodedLetters);
    const uint32_t uiMask = (uint32_t(1) << (2 * k)) - 1;
    vuiClass.resize(m - k + 1);
    uint32_t uiCode = 0;
    for (size_t i = 0; i < m; ++i) {
        uiCode = ((uiCode << 2) | (sv[i] == 'A' ? 0 : sv[i] == 'C' ? 1 : sv[i] == 'G' ? 2 : 3)) & uiMask;
        if (i + 1 >= k) vuiClass[i + 1 - k] = uiCode;
    }
    uiClasses = uiMask + 1;
    return k;
}

// The class of each window of L letters of sv, by start (sv.size() - L + 1
// of them; none when L exceeds the text), and their number in uiClasses.
// After the first pass, a window of length a + b (b <= a) is the pair of
// the windows of length a at its start and b letters later, so the length
// doubles per pass: about log2 L passes.
static std::vector<uint32_t> WindowClasses(std::string_view sv, size_t L, uint32_t& uiClasses)
{
    const size_t m = sv.size();
    uiClasses = 0;
    if (L > m) return {};
    // Positions and classes are 32-bit: a text of 4G letters would not fit
    // in memory beside its tables anyway.
    if (m >= UINT32_MAX) throw std::bad_alloc();
    if (L == 0) {
        uiClasses = 1;
        return std::vector<uint32_t>(m + 1, 0);
    }
    std::vector<uint32_t> vuiClass;
    for (size_t uiHave = FirstClasses(sv, L, vuiClass, uiClasses); uiHave < L;) {
        const size_t uiStep = std::min(uiHave, L - uiHave);
        vuiClass = RankPairs(vuiClass, uiStep, m - (uiHave + uiStep) + 1, uiClasses);
        uiHave += uiStep;
    }
    vuiClass.resize(m - L + 1);
    return vuiClass;
}

// Classes of the windows of L letters of sv followed by its reverse
// complement r: the window of sv at i has index i, that of r at q index
// sv.size() + q (windows across the join are classed too, and never read).
static std::vector<uint32_t> ClassesWithComplement(std::string_view sv, size_t L, uint32_t& uiClasses)
{
    return WindowClasses(std::string(sv) + VerifyComp(sv), L, uiClasses);
}

// No position: a class not met yet.
static const uint32_t uiNoPosition = UINT32_MAX;

// The first window of 2h letters of sv that is self-complementary, sv
// read whole; npos for none.
static size_t FirstSelfComplementary(std::string_view sv, size_t h)
{
    // Half a window pairs with the other half read backwards: s[i, i+h) is
    // the reverse complement of s[i+h, i+2h), which is r[n-i-2h, n-i-h).
    const size_t n = sv.size();
    uint32_t uiClasses = 0;
    const std::vector<uint32_t> vuiClass = ClassesWithComplement(sv, h, uiClasses);
    for (size_t i = 0; i + uiSelfCompl <= n; ++i)
        if (vuiClass[i] == vuiClass[2 * n - i - 2 * h]) return i;
    return std::string_view::npos;
}

// The first hairpin stem of L letters in sv, sv read whole.
static bool FirstHairpin(std::string_view sv, size_t L, size_t& uiEarly, size_t& uiLate)
{
    // Later arms in order of their start j; the earlier arm is the first
    // window before j - L + 1 of the class of the reverse complement of
    // s[j, j+L), which is r[n-L-j, n-j).
    const size_t n = sv.size();
    uint32_t uiClasses = 0;
    const std::vector<uint32_t> vuiClass = ClassesWithComplement(sv, L, uiClasses);
    std::vector<uint32_t> vuiFirstAt(uiClasses, uiNoPosition);
    for (size_t j = L; j + L <= n; ++j) {
        uint32_t& uiFirst = vuiFirstAt[vuiClass[j - L]];
        if (uiFirst == uiNoPosition) uiFirst = uint32_t(j - L);
        const uint32_t uiPartner = vuiFirstAt[vuiClass[2 * n - L - j]];
        if (uiPartner != uiNoPosition) {
            uiEarly = uiPartner;
            uiLate = j;
            return true;
        }
    }
    return false;
}

// Self-complementary windows and hairpin stems are found in order of their
// end, and whether one ends at a letter depends on the letters before it
// alone: so they are looked for in ever longer starts of the strand, each
// twice the last, and a long line that breaks the rule early costs little.
static size_t FirstPrefix(size_t uiWindow, size_t n)
{
    return std::min(n, std::max<size_t>(4096, 4 * uiWindow));
}

size_t FindSelfComplementary(std::string_view svStrand)
{
    const size_t n = svStrand.size();
    if (!bSelfCompl || uiSelfCompl > n) return std::string_view::npos;
    for (size_t m = FirstPrefix(uiSelfCompl, n);; m = std::min(n, 2 * m)) {
        const size_t uiAt = FirstSelfComplementary(svStrand.substr(0, m), uiSelfCompl / 2);
        if (uiAt != std::string_view::npos || m == n) return uiAt;
    }
}

bool FindHairpin(std::string_view svStrand, size_t& uiEarly, size_t& uiLate)
{
    const size_t n = svStrand.size(), L = uiStem;
    if (!bHairpin || 2 * L > n) return false;
    for (size_t m = FirstPrefix(2 * L, n);; m = std::min(n, 2 * m)) {
        if (FirstHairpin(svStrand.substr(0, m), L, uiEarly, uiLate)) return true;
        if (m == n) return false;
    }
}

bool FindRepeat(std::string_view svStrand, size_t& uiFirst, size_t& uiAgain)
{
    const size_t n = svStrand.size(), L = uiSlidingLength;
    if (!bSliding || L >= n) return false;
    // From the end backwards, each window's next start of its class: the
    // last window met that has one is the first that occurs again.
    uint32_t uiClasses = 0;
    const std::vector<uint32_t> vuiClass = WindowClasses(svStrand, L, uiClasses);
    std::vector<uint32_t> vuiNextAt(uiClasses, uiNoPosition);
    bool bFound = false;
    for (size_t i = vuiClass.size(); i-- > 0;) {
        uint32_t& uiNext = vuiNextAt[vuiClass[i]];
        if (uiNext != uiNoPosition) {
            uiFirst = i;
            uiAgain = uiNext;
            bFound = true;
        }
        uiNext = uint32_t(i);
    }
    return bFound;
}

// ------------------------------------------------------------ checking

// Its own copy of the window coding, on purpose: the checker judges the sets independently of modCoding.h.
// 2-bit code of an L_c window (at most 14 letters, so 28 bits), and the
// smaller of it and its reverse complement's: a window occurs in a strand or
// in its reverse complement exactly when its canonical code is among the
// strand's own. Which way round the window is goes with the code: uiWayAsCode
// when its text is that of the canonical code, uiWayReversed when it is the
// reverse complement of that text, both for a window that is its own.
static const uint32_t uiWayAsCode = 1, uiWayReversed = 2;

static uint32_t BaseCode(char c)
{
    return c == 'A' ? 0 : c == 'C' ? 1 : c == 'G' ? 2 : 3;
}

static uint32_t CanonicalCode(std::string_view svWindow, uint8_t& uiWays)
{
    uint32_t uiFwd = 0, uiRev = 0;
    for (size_t t = 0; t < svWindow.size(); ++t) {
        uiFwd = (uiFwd << 2) | BaseCode(svWindow[t]);
        uiRev = (uiRev << 2) | (3 - BaseCode(svWindow[svWindow.size() - 1 - t]));
    }
    uiWays = uint8_t((uiFwd <= uiRev ? uiWayAsCode : 0) | (uiRev <= uiFwd ? uiWayReversed : 0));
    return uiFwd < uiRev ? uiFwd : uiRev;
}

// An entry of the window table: the canonical code in bits 32 to 59, the
// ways its owner holds it in bits 60 and 61, the owner in bits 0 to 31.
static uint32_t EntryCode(uint64_t uiEntry)
{
    return uint32_t(uiEntry >> 32) & 0x0FFFFFFFu;
}

static uint32_t EntryWays(uint64_t uiEntry)
{
    return uint32_t(uiEntry >> 60);
}

// The slot where the search for a window starts.
static size_t HomeSlot(uint32_t uiCode)
{
    return size_t((uint64_t(uiCode) * 0x9E3779B97F4A7C15ull >> 20) & (vuiWindowOwner.size() - 1));
}

// The slot that holds the window, or the empty slot where it would go.
static size_t WindowSlot(uint32_t uiCode)
{
    const uint64_t uiMask = vuiWindowOwner.size() - 1;
    size_t uiSlot = HomeSlot(uiCode);
    while (vuiWindowOwner[uiSlot] != 0 && EntryCode(vuiWindowOwner[uiSlot]) != uiCode) uiSlot = (uiSlot + 1) & uiMask;
    return uiSlot;
}

// The entry of the window: its owner, the strand (counted from 1) that
// first held it, in the low 32 bits, 0 for none; the ways it holds it.
static uint64_t WindowEntry(uint32_t uiCode)
{
    if (vuiWindowOwner.empty()) return 0;
    return vuiWindowOwner[WindowSlot(uiCode)];
}

// Sizes the table for uiWindows windows at most three quarters full, so that
// a check of known size never has to grow it.
static void SizeWindowTable(uint64_t uiWindows)
{
    size_t uiSlots = 1024;
    while (uiSlots / 4 * 3 < uiWindows) uiSlots *= 2;
    std::vector<uint64_t> vuiOld(uiSlots, 0);
    vuiOld.swap(vuiWindowOwner);
    for (uint64_t uiEntry : vuiOld)
        if (uiEntry != 0) vuiWindowOwner[WindowSlot(EntryCode(uiEntry))] = uiEntry;
}

// Records the strand as owner of the window unless another one is
// recorded, and the way it holds the window beside the others it holds.
static void HoldWindow(uint32_t uiCode, uint32_t uiWays, uint32_t uiStrand)
{
    if (uiWindowsHeld + 1 > vuiWindowOwner.size() / 4 * 3) SizeWindowTable(2 * (uiWindowsHeld + 1));
    uint64_t& uiEntry = vuiWindowOwner[WindowSlot(uiCode)];
    if (uiEntry == 0) {
        uiEntry = (uint64_t(uiCode) << 32) | uiStrand;
        ++uiWindowsHeld;
    }
    if (uint32_t(uiEntry) == uiStrand) uiEntry |= uint64_t(uiWays) << 60;
}

// Adds the windows of sText and of its reverse complement to a set.
static void AddWindows(ViewSet& set, const std::string& sText, size_t L)
{
    for (const std::string& s : {sText, VerifyComp(sText)})
        for (size_t p = 0; p + L <= s.size(); ++p) set.emplace(s.substr(p, L));
}

// Gathers what the strands are tested against: forbidden.txt, the windows
// of the included and neighbouring files, the neighbouring lines.
static void PrepareCheck()
{
    if (const std::vector<std::string>* pvsEntries = ForbiddenEntries())
        for (const std::string& sEntry : *pvsEntries) mapForbidden[sEntry.size()].insert(sEntry);
    for (const std::string& sEntry : vsForb0)
        if (sEntry.size() == uiCriton) setFileWindows.insert(sEntry);
    if (!bNeighboringsequences) return;
    for (const std::string& sLine : vsStartsequences) {
        setNeighbourLines.insert(sLine);
        AddWindows(setNeighbourFileWindows, sLine, uiCriton);
    }
}

// Starts the set rule afresh for the strands of vuiSetMembers: an empty
// window table sized for their windows.
static void BeginSetTable()
{
    vuiWindowOwner.clear();
    uiWindowsHeld = 0;
    // Distinct windows: at most one per position, at most 4^L_c.
    uint64_t uiWindows = 0;
    for (size_t k : vuiSetMembers) {
        const size_t n = pcoOutcome->crRead.vsStrands[k].size();
        uiWindows += n >= uiCriton ? n - uiCriton + 1 : 0;
    }
    SizeWindowTable(std::min<uint64_t>(uiWindows, uint64_t(1) << (2 * uiCriton)));
}

// How the lines name the strand at place uiStrand (from 1) of the set being
// checked (CheckLabel); made per line, so that a check of a million
// strands holds no label per strand.
static std::string Label(uint32_t uiStrand)
{
    return CheckLabel(pcoOutcome->crRead, vuiSetMembers[uiStrand - 1], uiStrand);
}

// Keeps a violation for the report while fewer than uiCheckFailuresHeld
// failing strands are held; the violations of a strand come one after
// another.
static void KeepFailure(uint32_t uiStrand, const std::string& sStrand, const std::string& sWhat)
{
    const std::string sSet = sSetPrefix.empty() ? "" : sSetPrefix.substr(4, sSetPrefix.size() - 5);
    std::vector<CheckFailure>& vcfFailures = pcoOutcome->vcfFailures;
    if (bStrandFailed && !vcfFailures.empty()) {
        CheckFailure& cfLast = vcfFailures.back();
        if (cfLast.uiStrand == uiStrand && cfLast.sSet == sSet) cfLast.vsWhat.push_back(sWhat);
        return;
    }
    if (vcfFailures.size() < uiCheckFailuresHeld)
        vcfFailures.push_back({sSet, uiStrand, Label(uiStrand), sStrand, {sWhat}, vuiSetMembers[uiStrand - 1]});
}

// Bases as a violation line shows them (see uiShownWhole): whole, or
// "first...last (N bases)".
static std::string Shown(std::string_view svBases)
{
    if (svBases.size() <= uiShownWhole) return std::string(svBases);
    return std::string(svBases.substr(0, uiShownEnd)) + "..." +
           std::string(svBases.substr(svBases.size() - uiShownEnd)) + " (" + std::to_string(svBases.size()) + " bases)";
}

// Writes one violation line of strand uiStrand (its place in the set, named
// by its label and its bases as Shown gives them), counts it under eRule and
// keeps it for the report.
static void Violation(CheckRule eRule, uint32_t uiStrand, const std::string& sStrand, const std::string& sWhat)
{
    sOutput += sSetPrefix + "strand " + Label(uiStrand) + " " + (sStrand.empty() ? "(empty)" : Shown(sStrand)) + ": " +
               sWhat + "\n";
    ++pcoOutcome->uiViolations;
    ++pcoOutcome->vuiStrandViolations[vuiSetMembers[uiStrand - 1]];
    ++auiRuleViolations[eRule];
    KeepFailure(uiStrand, sStrand, sWhat);
    bStrandFailed = true;
    if (sOutput.size() >= uiOutputBlock) {
        *posOutput << sOutput;
        sOutput.clear();
    }
}

static std::string At(size_t uiPos)
{
    return " at " + std::to_string(uiPos + 1);
}

// True when every base the letter stands for is G or C.
static bool OnlyGC(char c)
{
    return std::strcspn(CheckBasesOf(c), "GC") == 0 && std::strpbrk(CheckBasesOf(c), "AT") == nullptr;
}

// Length, GC window and GC ends; for a strand with codes those of its
// worst expansion: the fewest and the most G and C any of them holds, and
// an end that some expansion does not end in G or C.
static void CheckComposition(uint32_t uiNo, const std::string& s)
{
    if (bCheckLength && s.size() != uiLength)
        Violation(eRuleLength, uiNo, s, "length " + std::to_string(s.size()) + ", not " + std::to_string(uiLength));
    uint32_t uiGCLeast = 0, uiGCMost = 0;
    for (char c : s) {
        uiGCLeast += OnlyGC(c) ? 1 : 0;
        uiGCMost += std::strpbrk(CheckBasesOf(c), "GC") != nullptr ? 1 : 0;
    }
    if (bGCCount && (uiGCLeast < uiGCmin || uiGCMost > uiGCmax))
        Violation(eRuleGC, uiNo, s,
                  "GC content " + std::to_string(uiGCMost > uiGCmax ? uiGCMost : uiGCLeast) + " outside " +
                      std::to_string(uiGCmin) + ".." + std::to_string(uiGCmax));
    if (!bFraying || s.empty()) return;
    if (!OnlyGC(s.front()))
        Violation(eRuleFirstBase, uiNo, s, std::string("first base ") + s.front() + " is not G or C");
    if (!OnlyGC(s.back())) Violation(eRuleLastBase, uiNo, s, std::string("last base ") + s.back() + " is not G or C");
}

// Self-complementarity, hairpin and repeats, each at its first place, of
// the strand s (its bases, sShown as the line shows it). For a strand with
// codes, s is each expansion in turn and a rule already reported is passed
// over (abDone, one per rule); the windows are those of the expansion.
static void CheckStructure(uint32_t uiNo, const std::string& sShown, const std::string& s, bool (&abDone)[3])
{
    const size_t uiSelf = abDone[0] ? std::string::npos : FindSelfComplementary(s);
    if (uiSelf != std::string::npos) {
        abDone[0] = true;
        Violation(eRuleSelfCompl, uiNo, sShown,
                  "window " + Shown(s.substr(uiSelf, uiSelfCompl)) + At(uiSelf) + " is self-complementary");
    }
    size_t uiA = 0, uiB = 0;
    if (!abDone[1] && FindHairpin(s, uiA, uiB)) {
        abDone[1] = true;
        Violation(eRuleHairpin, uiNo, sShown,
                  "hairpin stem " + Shown(s.substr(uiA, uiStem)) + At(uiA) + " pairs with " +
                      Shown(s.substr(uiB, uiStem)) + At(uiB));
    }
    if (!abDone[2] && FindRepeat(s, uiA, uiB)) {
        abDone[2] = true;
        Violation(eRuleRepeat, uiNo, sShown,
                  "window " + Shown(s.substr(uiA, uiSlidingLength)) + At(uiA) + " occurs again" + At(uiB));
    }
}

// The structure rules on every expansion of a strand with codes (at most
// uiCheckExpansionsMax of them), each rule reported at most once.
static void CheckStructureCoded(uint32_t uiNo, const std::string& s)
{
    bool abDone[3] = {false, false, false};
    std::string sText = CheckFirstExpansion(s);
    do CheckStructure(uiNo, s, sText, abDone);
    while (!(abDone[0] && abDone[1] && abDone[2]) && CheckNextExpansion(s, sText));
}

// True when fn holds for some text the window sv stands for (sv itself when
// it holds no code).
static bool AnyExpansion(std::string_view sv, const std::function<bool(std::string_view)>& fn)
{
    if (sv.find_first_not_of("ACGT") == std::string_view::npos) return fn(sv);
    std::string sText = CheckFirstExpansion(sv);
    do
        if (fn(sText)) return true;
    while (CheckNextExpansion(sv, sText));
    return false;
}

// Reports the windows of L letters that carry a finding (fnFinding gives
// it for a position, fnText the words that end its line): a run of
// overlapping windows with the same finding makes one line, so that a
// shared stretch is not listed window by window.
static void ReportWindows(uint32_t uiNo, const std::string& s, size_t L,
                          const std::function<Finding(size_t)>& fnFinding,
                          const std::function<std::string(const Finding&)>& fnText)
{
    for (size_t p = 0; L > 0 && p + L <= s.size();) {
        const Finding finding = fnFinding(p);
        if (finding.eRule == eRuleCount) {
            ++p;
            continue;
        }
        size_t q = p + 1;
        while (q + L <= s.size() && fnFinding(q) == finding) ++q;
        const std::string_view sv(s);
        if (q == p + 1)
            Violation(finding.eRule, uiNo, s, "window " + Shown(sv.substr(p, L)) + At(p) + " " + fnText(finding));
        else
            Violation(finding.eRule, uiNo, s,
                      "stretch " + Shown(sv.substr(p, q - p + L - 1)) + At(p) + " (" + std::to_string(q - p) +
                          " windows of " + std::to_string(L) + ") " + fnText(finding));
        p = q;
    }
}

// The words of a finding that only names its rule.
static std::string RuleText(const Finding& finding)
{
    return apcRuleNames[finding.eRule];
}

// Entries of forbidden.txt and windows of the included and neighbouring
// files; a window with codes breaks the rule when one of its texts does
// (the entry it matches is shown).
static void CheckForbidden(uint32_t uiNo, const std::string& s, bool bCoded)
{
    for (const auto& entry : mapForbidden) {
        const size_t uiLen = entry.first;
        const auto& setEntries = entry.second;
        for (size_t p = 0; p + uiLen <= s.size(); ++p) {
            const std::string_view svWindow = std::string_view(s).substr(p, uiLen);
            std::string sMatch;
            if (!bCoded) {
                if (setEntries.count(svWindow)) sMatch = svWindow;
            } else {
                AnyExpansion(svWindow, [&](std::string_view sv) {
                    if (setEntries.count(sv)) sMatch = sv;
                    return !sMatch.empty();
                });
            }
            if (!sMatch.empty()) Violation(eRuleForbidden, uiNo, s, "forbidden piece " + Shown(sMatch) + At(p));
        }
    }
    if (setFileWindows.empty()) return;
    ReportWindows(
        uiNo, s, uiCriton,
        [&](size_t p) -> Finding {
            const std::string_view svWindow = std::string_view(s).substr(p, uiCriton);
            if (!bCoded) {
                if (!setFileWindows.count(svWindow)) return {};
                return {setNeighbourFileWindows.count(svWindow) ? eRuleNeighbourFile : eRuleIncluded, 0};
            }
            Finding finding;
            AnyExpansion(svWindow, [&](std::string_view sv) {
                if (setFileWindows.count(sv))
                    finding = {setNeighbourFileWindows.count(sv) ? eRuleNeighbourFile : eRuleIncluded, 0};
                return finding.eRule != eRuleCount;
            });
            return finding;
        },
        RuleText);
}

// The neighbour written before the strand must come from the neighbouring
// file; the strand must avoid every L_ni piece of the reverse complement of
// each neighbour met so far, its own included.
static void CheckNeighbour(uint32_t uiNo, const std::string& s, const std::string& sNeighbour)
{
    const size_t L = uiHairpinStartsequences;
    if (!sNeighbour.empty()) {
        if (!setNeighbourLines.count(sNeighbour))
            Violation(eRuleUnknownNeighbour, uiNo, s,
                      "neighbour " + Shown(sNeighbour) + " is not in the neighbouring file");
        if (setPieceOwners.insert(sNeighbour).second) {
            vsPieceOwners.push_back(sNeighbour);
            const std::string sRev = VerifyComp(sNeighbour);
            for (size_t p = 0; L > 0 && p + L <= sRev.size(); ++p)
                mapNeighbourPieces.emplace(sRev.substr(p, L), vsPieceOwners.size() - 1);
        }
    }
    if (mapNeighbourPieces.empty()) return;
    ReportWindows(
        uiNo, s, L,
        [&](size_t p) -> Finding {
            // Of the neighbours that pair with one of the window's texts,
            // the first met is named.
            Finding finding;
            AnyExpansion(std::string_view(s).substr(p, L), [&](std::string_view sv) {
                const auto it = mapNeighbourPieces.find(sv);
                if (it != mapNeighbourPieces.end() && (finding.eRule == eRuleCount || it->second < finding.uiWhat))
                    finding = {eRuleNeighbourPiece, it->second};
                return false;
            });
            return finding;
        },
        [](const Finding& finding) { return "pairs with neighbour " + Shown(vsPieceOwners[finding.uiWhat]); });
}

// The set rule for a strand with codes: each window as every text it
// stands for, the first shared one named; all of them become the strand's.
static void CheckSharedCoded(uint32_t uiNo, const std::string& s)
{
    const size_t L = uiCriton;
    std::vector<Finding> vFindings(s.size() - L + 1);
    std::vector<std::pair<uint32_t, uint8_t>> vHeld;
    for (size_t p = 0; p < vFindings.size(); ++p)
        AnyExpansion(std::string_view(s).substr(p, L), [&](std::string_view sv) {
            uint8_t uiWays = 0;
            const uint32_t uiCode = CanonicalCode(sv, uiWays);
            vHeld.emplace_back(uiCode, uiWays);
            // The first strand that holds one of the texts is named; it
            // holds the window itself when it holds one of them one way
            // this strand does.
            const uint64_t uiEntry = WindowEntry(uiCode);
            const uint32_t uiOwner = uint32_t(uiEntry);
            Finding& finding = vFindings[p];
            if (uiOwner == 0 || uiOwner == uiNo || (finding.eRule != eRuleCount && finding.uiWhat < uiOwner))
                return false;
            const bool bDirect = (EntryWays(uiEntry) & uiWays) != 0;
            if (finding.eRule == eRuleCount || finding.uiWhat > uiOwner || bDirect)
                finding = {bDirect ? eRuleShared : eRuleSharedReverse, uiOwner};
            return false;
        });
    ReportWindows(
        uiNo, s, L, [&](size_t p) { return vFindings[p]; },
        [](const Finding& finding) { return RuleText(finding) + " " + Label(uint32_t(finding.uiWhat)); });
    for (const auto& [uiCode, uiWays] : vHeld) HoldWindow(uiCode, uiWays, uiNo);
}

// No L_c window may be shared with another strand or its reverse complement.
static void CheckShared(uint32_t uiNo, const std::string& s, bool bCoded)
{
    const size_t L = uiCriton;
    // A distance code (--code) keeps a distance between its strands, not
    // distinct windows.
    if (!bCheckWindows || s.size() < L || bOptCode) return;
    if (bCoded) return CheckSharedCoded(uiNo, s);
    // Each window is looked up once: its code, way and owner are kept for
    // the report and for recording the strand's own windows afterwards.
    vuiStrandCodes.resize(s.size() - L + 1);
    vuiStrandWays.resize(s.size() - L + 1);
    vuiStrandOwners.resize(s.size() - L + 1);
    vuiStrandOwnerWays.resize(s.size() - L + 1);
    // The table is far larger than the caches: its slots are fetched for
    // all windows at once before any of them is read.
    for (size_t p = 0; p < vuiStrandCodes.size(); ++p) {
        vuiStrandCodes[p] = CanonicalCode(std::string_view(s).substr(p, L), vuiStrandWays[p]);
        __builtin_prefetch(&vuiWindowOwner[HomeSlot(vuiStrandCodes[p])]);
    }
    for (size_t p = 0; p < vuiStrandCodes.size(); ++p) {
        const uint64_t uiEntry = WindowEntry(vuiStrandCodes[p]);
        vuiStrandOwners[p] = uint32_t(uiEntry);
        vuiStrandOwnerWays[p] = uint8_t(EntryWays(uiEntry));
    }
    // The owner holds the window itself, not only its reverse complement,
    // when it holds it one way this strand does.
    ReportWindows(
        uiNo, s, L,
        [&](size_t p) -> Finding {
            const uint32_t uiOwner = vuiStrandOwners[p];
            if (uiOwner == 0 || uiOwner == uiNo) return {};
            const bool bDirect = (vuiStrandOwnerWays[p] & vuiStrandWays[p]) != 0;
            return {bDirect ? eRuleShared : eRuleSharedReverse, uiOwner};
        },
        [](const Finding& finding) { return RuleText(finding) + " " + Label(uint32_t(finding.uiWhat)); });
    for (size_t p = 0; p < vuiStrandCodes.size(); ++p) HoldWindow(vuiStrandCodes[p], vuiStrandWays[p], uiNo);
}

// The index in [k0, k0 + n) of the lowest (bLowest) or highest figure of
// vd, the first of equals; among those whose partner is not themselves
// when pvuiPartner is given. npos when none qualifies.
static size_t WorstIndex(const std::vector<double>& vd, size_t k0, size_t n, bool bLowest,
                         const std::vector<uint32_t>* pvuiPartner = nullptr)
{
    size_t uiBest = std::string::npos;
    for (size_t k = k0; k < k0 + n; ++k) {
        if (pvuiPartner != nullptr && (*pvuiPartner)[k] == k) continue;
        if (uiBest == std::string::npos || (bLowest ? vd[k] < vd[uiBest] : vd[k] > vd[uiBest])) uiBest = k;
    }
    return uiBest;
}

// A lower bound on dimers of the strand (its figures at k0, n of them: one,
// or one per expansion of its codes, the worst of which is judged): its
// homodimers vdHomodimer and its most stable partner (vdWorst, vuiPartner),
// each broken one a line under eRule: "homodimer dG ..." and "dimer dG ...
// with strand ..." after pcKind.
static void CheckDimersBelow(CheckRule eRule, const char* pcKind, uint32_t uiNo, const std::string& s,
                             const CheckSetEnergy& se, const std::vector<double>& vdHomodimer,
                             const std::vector<double>& vdWorst, const std::vector<uint32_t>& vuiPartner, size_t k0,
                             size_t n, double dBound)
{
    const double dHomodimer = vdHomodimer[WorstIndex(vdHomodimer, k0, n, true)];
    if (WindowsBelow(dHomodimer, dBound))
        Violation(eRule, uiNo, s,
                  pcKind + std::string("homodimer dG ") + PhysicalNumber(dHomodimer) + " kcal/mol below " +
                      WindowsBoundText(dBound));
    const size_t k = WorstIndex(vdWorst, k0, n, true, &vuiPartner);
    if (k == std::string::npos) return;
    const size_t uiPartner = vuiPartner[k];
    if (WindowsBelow(vdWorst[k], dBound))
        Violation(eRule, uiNo, s,
                  pcKind + std::string("dimer dG ") + PhysicalNumber(vdWorst[k]) + " kcal/mol with strand " +
                      se.vsNames[uiPartner] + " " + Shown(se.vsStrands[uiPartner]) + " below " +
                      WindowsBoundText(dBound));
}

// The energy windows, on the figures of the strand (at k0, n of them: one,
// or one per expansion of its codes, the worst of which is judged): each
// bound broken makes one line; a strand whose most stable partner pairs
// below --dimer-min names that partner.
static void CheckEnergy(uint32_t uiNo, const std::string& s, const CheckSetEnergy& se, size_t k0, size_t n)
{
    const PhysicalFigures& pf = se.pf;
    const double dTmLow = pf.vdTm[WorstIndex(pf.vdTm, k0, n, true)];
    const double dTmHigh = pf.vdTm[WorstIndex(pf.vdTm, k0, n, false)];
    const bool bLow = bOptTmMin && WindowsBelow(dTmLow, dOptTmMin);
    const bool bHigh = bOptTmMax && WindowsBelow(-dTmHigh, -dOptTmMax);
    if (bLow || bHigh)
        Violation(eRuleTm, uiNo, s,
                  "Tm " + PhysicalNumber(bLow ? dTmLow : dTmHigh) + " C " +
                      (bOptTmMin && bOptTmMax ? "outside " + WindowsTmText()
                       : bLow                 ? "below " + WindowsBoundText(dOptTmMin) + " C"
                                              : "above " + WindowsBoundText(dOptTmMax) + " C"));
    const double dHairpin = pf.vdHairpin[WorstIndex(pf.vdHairpin, k0, n, true)];
    if (bOptHairpinMin && WindowsBelow(dHairpin, dOptHairpinMin))
        Violation(eRuleHairpinDG, uiNo, s,
                  "hairpin dG " + PhysicalNumber(dHairpin) + " kcal/mol below " + WindowsBoundText(dOptHairpinMin));
    if (bOptDimerMin)
        CheckDimersBelow(eRuleDimerDG, "", uiNo, s, se, pf.vdHomodimer, pf.vdWorstDimer, pf.vuiPartner, k0, n,
                         dOptDimerMin);
}

// The window on dimers that pair a 3' end (--dimer3-min) on the figures of
// the strand, as --dimer-min: the homodimer, and the most stable partner.
static void CheckEnergy3End(uint32_t uiNo, const std::string& s, const CheckSetEnergy& se, size_t k0, size_t n)
{
    const PhysicalFigures& pf = se.pf;
    if (bOptDimer3Min)
        CheckDimersBelow(eRuleDimer3DG, "3' ", uiNo, s, se, pf.vdHomodimer3, pf.vdWorstDimer3, pf.vuiPartner3, k0, n,
                         dOptDimer3Min);
}

// The Tm windows of structures (--hairpin-tm-max, --dimer-tm-max) on the
// figures of the strand (k0, n as for CheckEnergy): each bound broken makes
// one line; a strand whose hottest partner melts above the bound names
// that partner.
static void CheckEnergyTm(uint32_t uiNo, const std::string& s, const CheckSetEnergy& se, size_t k0, size_t n)
{
    const PhysicalFigures& pf = se.pf;
    const size_t kHairpin = WorstIndex(pf.vdHairpinTm, k0, n, false);
    if (bOptHairpinTmMax && WindowsTmAbove(pf.vdHairpin[kHairpin], pf.vdHairpinTm[kHairpin], dOptHairpinTmMax))
        Violation(eRuleHairpinTm, uiNo, s,
                  "hairpin Tm " + PhysicalNumber(pf.vdHairpinTm[kHairpin]) + " C above " +
                      WindowsBoundText(dOptHairpinTmMax) + " C");
    if (!bOptDimerTmMax) return;
    const size_t kHomodimer = WorstIndex(pf.vdHomodimerTm, k0, n, false);
    if (WindowsTmAbove(pf.vdHomodimer[kHomodimer], pf.vdHomodimerTm[kHomodimer], dOptDimerTmMax))
        Violation(eRuleDimerTm, uiNo, s,
                  "homodimer Tm " + PhysicalNumber(pf.vdHomodimerTm[kHomodimer]) + " C above " +
                      WindowsBoundText(dOptDimerTmMax) + " C");
    const size_t k = WorstIndex(pf.vdHottestDimer, k0, n, false, &pf.vuiHotPartner);
    if (k == std::string::npos) return;
    const size_t uiPartner = pf.vuiHotPartner[k];
    if (WindowsTmAbove(-1, pf.vdHottestDimer[k], dOptDimerTmMax))
        Violation(eRuleDimerTm, uiNo, s,
                  "dimer Tm " + PhysicalNumber(pf.vdHottestDimer[k]) + " C with strand " + se.vsNames[uiPartner] + " " +
                      Shown(se.vsStrands[uiPartner]) + " above " + WindowsBoundText(dOptDimerTmMax) + " C");
}

// The figures of the set's strands: one per strand of A, C, G, T, one per
// expansion of a strand with codes (its variants pair with one another as
// with the others: a degenerate primer is a mix of them), none for a strand
// with another letter or beyond uiCheckExpansionsMax; the pairwise ones when
// --energy or a pair window needs them.
static void ComputeSetEnergy(CheckSetEnergy& se)
{
    se.sPrefix = sSetPrefix;
    se.vuiFigure.assign(vuiSetMembers.size(), std::string::npos);
    se.vuiFigures.assign(vuiSetMembers.size(), 0);
    for (size_t j = 0; j < vuiSetMembers.size(); ++j) {
        const std::string& s = pcoOutcome->crRead.vsStrands[vuiSetMembers[j]];
        if (s.empty() || s.find_first_not_of("ACGTNRYSWKMBDHV") != std::string::npos ||
            CheckExpansions(s) > uiCheckExpansionsMax)
            continue;
        se.vuiFigure[j] = se.vsStrands.size();
        std::string sText = CheckFirstExpansion(s);
        do {
            se.vsStrands.push_back(sText);
            se.vsNames.push_back(Label(uint32_t(j + 1)));
            ++se.vuiFigures[j];
        } while (CheckNextExpansion(s, sText));
    }
    if (bOptEnergy || WindowsPairGiven()) PhysicalCompute(se.vsStrands, uiOptJobs, uiPhysicalReportPairs, se.pf);
    else PhysicalComputeStrands(se.vsStrands, se.pf);
}

// The distances of the distance rules, written out plainly: every pair of
// strands is compared whole, with the whole edit table, and nothing is
// shared with the distance module that the search's rules call, so that the
// check judges those rules independently.

// Positions at which a and b differ, the missing ones of the shorter included.
static uint32_t PlainHamming(std::string_view a, std::string_view b)
{
    uint32_t uiCount = uint32_t(std::max(a.size(), b.size()) - std::min(a.size(), b.size()));
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) uiCount += a[i] != b[i] ? 1 : 0;
    return uiCount;
}

// The edit table of a and b, every cell; with bFreeEnd the least cell of
// its last row and last column (Sequence-Levenshtein), else its last cell.
static uint32_t PlainEditTable(std::string_view a, std::string_view b, bool bFreeEnd)
{
    // Two rows of the table, kept from call to call: every pair of a set
    // is measured, and a fresh pair of rows would cost more than the table.
    static std::vector<uint32_t> vuiPrev, vuiCur;
    vuiPrev.resize(b.size() + 1);
    vuiCur.resize(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) vuiPrev[j] = uint32_t(j);
    uint32_t uiBest = vuiPrev[b.size()];
    for (size_t i = 1; i <= a.size(); ++i) {
        vuiCur[0] = uint32_t(i);
        for (size_t j = 1; j <= b.size(); ++j)
            vuiCur[j] = std::min({vuiPrev[j - 1] + (a[i - 1] != b[j - 1] ? 1 : 0), vuiPrev[j] + 1, vuiCur[j - 1] + 1});
        uiBest = std::min(uiBest, vuiCur[b.size()]);
        vuiPrev.swap(vuiCur);
    }
    if (!bFreeEnd) return vuiPrev[b.size()];
    for (uint32_t uiCell : vuiPrev) uiBest = std::min(uiBest, uiCell);
    return uiBest;
}

// The distance of kind iKind: 0 Hamming, 1 edit, 2 Sequence-Levenshtein.
static uint32_t PlainDistance(int iKind, std::string_view a, std::string_view b)
{
    return iKind == 0 ? PlainHamming(a, b) : PlainEditTable(a, b, iKind == 2);
}

// The longest run of one base: a run longer than --max-run makes one line.
static void CheckRun(uint32_t uiNo, const std::string& s)
{
    size_t uiBest = 0, uiBestAt = 0;
    for (size_t p = 0, q = 0; p < s.size(); p = q) {
        for (q = p + 1; q < s.size() && s[q] == s[p];) ++q;
        if (q - p > uiBest) uiBest = q - p, uiBestAt = p;
    }
    if (uiBest > uiOptMaxRun)
        Violation(eRuleRun, uiNo, s,
                  "run of " + std::to_string(uiBest) + " " + s[uiBestAt] + At(uiBestAt) + " longer than " +
                      std::to_string(uiOptMaxRun));
}

// The closest of the strands a rule compares with strand uiNo: its distance,
// the strand's number (0 for its own reverse complement), whether it is a
// reverse complement, and how many others lie below the bound.
struct PlainClosest {
    uint32_t uiDistance = UINT32_MAX;
    uint32_t uiStrand = 0;
    bool bRc = false;
    uint32_t uiBelow = 0;
};

// Compares strand uiNo with every earlier strand of its set of A, C, G, T
// (with --distance-rc also with their reverse complements, both ways, and
// with its own), and writes one line per rule whose bound the closest breaks.
static void CheckDistances(uint32_t uiNo, const std::string& s)
{
    const bool abGiven[3] = {bOptMinHamming, bOptMinEdit, bOptMinSeqLev};
    const uint32_t auiBound[3] = {uiOptMinHamming, uiOptMinEdit, uiOptMinSeqLev};
    const CheckRule aeRule[3] = {eRuleHamming, eRuleEdit, eRuleSeqLev};
    // The reverse complements of the set's strands, by number, as they
    // are checked (strands with other letters stay empty and are passed over).
    if (uiNo == 1) vsCheckedRc.clear();
    vsCheckedRc.resize(uiNo);
    vsCheckedRc[uiNo - 1] = VerifyComp(s);
    const std::string& sRc = vsCheckedRc[uiNo - 1];
    for (int k = 0; k < 3; ++k) {
        if (!abGiven[k]) continue;
        PlainClosest pc;
        const auto Note = [&](uint32_t d, uint32_t uiStrand, bool bRc) {
            if (d < auiBound[k]) ++pc.uiBelow;
            if (d < pc.uiDistance) pc = {d, uiStrand, bRc, pc.uiBelow};
        };
        for (uint32_t j = 1; j < uiNo; ++j) {
            const std::string& t = pcoOutcome->crRead.vsStrands[vuiSetMembers[j - 1]];
            if (t.find_first_not_of("ACGT") != std::string::npos) continue;
            Note(PlainDistance(k, t, s), j, false);
            // Reversing and complementing both strands keeps a Hamming or
            // edit distance, so t to the reverse complement of s is s to
            // that of t; the free end of the third kind lies at one end.
            if (bOptDistanceRc)
                Note(k != 2 ? PlainDistance(k, t, sRc)
                            : std::min(PlainDistance(k, t, sRc), PlainDistance(k, s, vsCheckedRc[j - 1])),
                     j, true);
        }
        if (bOptDistanceRc) Note(PlainDistance(k, s, sRc), 0, true);
        if (pc.uiDistance >= auiBound[k]) continue;
        const std::string sTo = pc.uiStrand == 0
                                    ? "its own reverse complement"
                                    : (pc.bRc ? "the reverse complement of strand " : "strand ") + Label(pc.uiStrand) +
                                          " " + Shown(pcoOutcome->crRead.vsStrands[vuiSetMembers[pc.uiStrand - 1]]);
        const uint32_t uiMore = pc.uiBelow - 1;
        Violation(aeRule[k], uiNo, s,
                  std::string(apcRuleNames[aeRule[k]]) + " " + std::to_string(pc.uiDistance) + " to " + sTo +
                      " below " + std::to_string(auiBound[k]) +
                      (uiMore == 0
                           ? ""
                           : " (and " + std::to_string(uiMore) + " more below " + std::to_string(auiBound[k]) + ")"));
    }
}

// The count of texts a strand's codes stand for, as its refusal names it.
static std::string ExpansionsText(uint64_t uiTexts)
{
    return uiTexts == UINT64_MAX ? "more than 10^19" : std::to_string(uiTexts);
}

static void CheckStrand(uint32_t uiNo, const std::string& s, const std::string& sNeighbour)
{
    bStrandFailed = false;
    bool bCoded = false;
    for (size_t p = 0; p < s.size(); ++p) {
        if (IsBase(s[p])) continue;
        bCoded = true;
        if (*CheckBasesOf(s[p]) != '\0') continue;
        // A window with such a letter means nothing to the other rules.
        Violation(eRuleNotBase, uiNo, s, std::string("letter ") + s[p] + At(p) + " is not a base");
        ++pcoOutcome->uiFailed;
        return;
    }
    // A strand with IUPAC codes is judged as every text it stands for, up
    // to uiCheckExpansionsMax of them.
    const uint64_t uiTexts = bCoded ? CheckExpansions(s) : 1;
    if (uiTexts > uiCheckExpansionsMax) {
        Violation(eRuleExpansions, uiNo, s,
                  "its IUPAC codes stand for " + ExpansionsText(uiTexts) + " strands; at most " +
                      std::to_string(uiCheckExpansionsMax) + " are checked");
        ++pcoOutcome->uiFailed;
        return;
    }
    CheckComposition(uiNo, s);
    bool abDone[3] = {false, false, false};
    if (bCoded) CheckStructureCoded(uiNo, s);
    else CheckStructure(uiNo, s, s, abDone);
    CheckForbidden(uiNo, s, bCoded);
    if (bNeighboringsequences) CheckNeighbour(uiNo, s, sNeighbour);
    CheckShared(uiNo, s, bCoded);
    // The run and distance rules judge strands of A, C, G, T: a strand with
    // IUPAC codes stands for several, and no one distance.
    if (bOptMaxRun && !bCoded) CheckRun(uiNo, s);
    if ((bOptMinHamming || bOptMinEdit || bOptMinSeqLev) && !bCoded) CheckDistances(uiNo, s);
    if (bOptTwoChannel && !bCoded && s.size() >= 2 && s[0] == 'G' && s[1] == 'G')
        Violation(eRuleStartsGG, uiNo, s, "starts with GG (two dark cycles on two-channel dyes)");
    const std::vector<CheckSetEnergy>& vseEnergy = pcoOutcome->vseEnergy;
    if (!vseEnergy.empty() && vseEnergy.back().vuiFigure[uiNo - 1] != std::string::npos) {
        const CheckSetEnergy& se = vseEnergy.back();
        CheckEnergy(uiNo, s, se, se.vuiFigure[uiNo - 1], se.vuiFigures[uiNo - 1]);
        CheckEnergyTm(uiNo, s, se, se.vuiFigure[uiNo - 1], se.vuiFigures[uiNo - 1]);
        CheckEnergy3End(uiNo, s, se, se.vuiFigure[uiNo - 1], se.vuiFigures[uiNo - 1]);
    }
    if (bStrandFailed) ++pcoOutcome->uiFailed;
}

// Whether the strands of a set of a distance code (--code, whose check
// leaves the window rule out) keep it all the same, for the distance
// report: no L_c window of a strand is a window of an earlier strand or of
// its reverse complement. One bit per window (4^L_c bits).
static bool CodeKeepsWindows(const CheckOutcome& co)
{
    const size_t L = uiCriton;
    std::vector<uint64_t> vuiSeen(((size_t(1) << (2 * L)) >> 6) + 1, 0);
    const auto Code = [](std::string_view sv) {
        uint64_t uiCode = 0;
        for (char c : sv) uiCode = (uiCode << 2) | uint64_t(c == 'A' ? 0 : c == 'C' ? 1 : c == 'G' ? 2 : 3);
        return uiCode;
    };
    for (size_t k : vuiSetMembers) {
        const std::string& s = co.crRead.vsStrands[k];
        if (s.size() < L || s.find_first_not_of("ACGT") != std::string::npos) continue;
        for (size_t p = 0; p + L <= s.size(); ++p) {
            const uint64_t c = Code(std::string_view(s).substr(p, L));
            if ((vuiSeen[c >> 6] >> (c & 63)) & 1) return false;
        }
        const std::string sRc = VerifyComp(s);
        for (const std::string* ps : {&s, &sRc})
            for (size_t p = 0; p + L <= ps->size(); ++p) {
                const uint64_t c = Code(std::string_view(*ps).substr(p, L));
                vuiSeen[c >> 6] |= uint64_t(1) << (c & 63);
            }
    }
    return true;
}

// The distance figures of the set being checked, of its strands of A, C,
// G, T; bWindowKept: none of them shares a window with another.
static void MeasureSetDistances(CheckOutcome& co, bool bWindowKept)
{
    if (bOptCode) bWindowKept = CodeKeepsWindows(co);
    std::vector<std::string> vsStrands;
    std::vector<uint32_t> vuiNumbers;
    for (size_t j = 0; j < vuiSetMembers.size(); ++j) {
        const std::string& s = co.crRead.vsStrands[vuiSetMembers[j]];
        if (s.empty() || s.find_first_not_of("ACGT") != std::string::npos) continue;
        vsStrands.push_back(s);
        vuiNumbers.push_back(uint32_t(j + 1));
    }
    const uint32_t uiLeftOut = uint32_t(vuiSetMembers.size() - vsStrands.size());
    // Without the set rule (a check without its L_c) no window is known to be unshared.
    co.vsdDistances.push_back(
        {sSetPrefix, DistanceReportOf(vsStrands, vuiNumbers, uiLeftOut, bCheckWindows && bWindowKept,
                                      bCheckWindows ? uiCriton : 0)});
    // The lines name the strands as the violation lines do.
    for (uint32_t uiNo : vuiNumbers) co.vsdDistances.back().dsr.vsLabels.push_back(Label(uiNo));
}

// The two-channel rule of the set being checked, of its strands of A, C,
// G, T: one line per dark cycle (every strand that reaches it has G there),
// a violation of the set, not of a strand.
static void CheckCycles(CheckOutcome& co)
{
    std::vector<std::string> vsStrands;
    for (size_t k : vuiSetMembers) {
        const std::string& s = co.crRead.vsStrands[k];
        if (!s.empty() && s.find_first_not_of("ACGT") == std::string::npos) vsStrands.push_back(s);
    }
    co.vscCycles.push_back({sSetPrefix, uint32_t(vsStrands.size()), CheckTwoChannel(vsStrands)});
    const std::vector<CycleBalance>& vcb = co.vscCycles.back().tc.vcb;
    for (size_t i = 0; i < vcb.size(); ++i) {
        if (vcb[i].bSignal) continue;
        sOutput += sSetPrefix + "cycle " + std::to_string(i + 1) + ": dark: every strand has G (no signal on " +
                   "two-channel dyes)\n";
        ++co.uiViolations;
        ++co.uiSetViolations;
        ++auiRuleViolations[eRuleDarkCycle];
    }
}

// The strands of each set, in file order; strands without a set entry
// belong to the first.
static std::vector<std::vector<size_t>> SetMembers(const CheckRead& cr)
{
    std::vector<std::vector<size_t>> vvuiMembers(std::max<size_t>(1, cr.vsSetNames.size()));
    for (size_t k = 0; k < cr.vsStrands.size(); ++k) {
        const size_t uiSet = k < cr.vuiSet.size() ? cr.vuiSet[k] : 0;
        vvuiMembers[uiSet < vvuiMembers.size() ? uiSet : 0].push_back(k);
    }
    return vvuiMembers;
}

// The rules broken by the running CheckSet with their violation lines, in
// the order of the tally.
static std::vector<std::pair<std::string, uint64_t>> RuleTally()
{
    std::vector<std::pair<std::string, uint64_t>> vTally;
    for (size_t k = 0; k < eRuleCount; ++k)
        if (auiRuleViolations[k] != 0) vTally.emplace_back(apcRuleNames[k], auiRuleViolations[k]);
    return vTally;
}

CheckOutcome CheckSet(CheckRead crRead, std::ostream& os)
{
    ClearCheckState();
    CheckOutcome co;
    co.crRead = std::move(crRead);
    co.vuiStrandViolations.assign(co.crRead.vsStrands.size(), 0);
    pcoOutcome = &co;
    posOutput = &os;
    bCheckLength = CheckRuleGiven("L_s[bases]");
    bCheckWindows = CheckRuleGiven("L_c[bases]");
    PrepareCheck();
    // The set rule holds within each set. The neighbour pieces are kept
    // from set to set, as a run keeps them: a strand avoids the pieces of
    // every neighbour used before it in the run.
    const CheckRead& cr = co.crRead;
    std::vector<std::vector<size_t>> vvuiMembers = SetMembers(cr);
    for (size_t uiSet = 0; uiSet < vvuiMembers.size(); ++uiSet) {
        vuiSetMembers.swap(vvuiMembers[uiSet]);
        sSetPrefix = cr.vsSetNames.empty() ? "" : "set " + cr.vsSetNames[uiSet] + " ";
        BeginSetTable();
        if (PhysicalInUse()) {
            co.vseEnergy.emplace_back();
            ComputeSetEnergy(co.vseEnergy.back());
        }
        const uint64_t uiSharedBefore = auiRuleViolations[eRuleShared] + auiRuleViolations[eRuleSharedReverse];
        for (size_t j = 0; j < vuiSetMembers.size(); ++j) {
            const size_t k = vuiSetMembers[j];
            CheckStrand(uint32_t(j + 1), cr.vsStrands[k], cr.vsNeighbours[k]);
        }
        if (bOptTwoChannel) CheckCycles(co);
        if (DistanceReportWanted())
            MeasureSetDistances(co, auiRuleViolations[eRuleShared] + auiRuleViolations[eRuleSharedReverse] ==
                                        uiSharedBefore);
    }
    os << sOutput;
    sOutput.clear();
    posOutput = nullptr;
    co.vTally = RuleTally();
    pcoOutcome = nullptr;
    return co;
}

// The tally after the violation lines: one line per rule broken, in the
// order of the checks, and the total; nothing when every strand passed.
static void WriteTally(std::ostream& os, const CheckOutcome& co)
{
    if (co.uiViolations == 0) return;
    os << "violations by rule:\n";
    for (const auto& [sRule, uiCount] : co.vTally) os << "  " << sRule << ": " << uiCount << "\n";
    os << "  total: " << co.uiViolations << "\n";
}

std::string CheckCyclesText(const CheckSetCycles& sc)
{
    if (sc.uiStrands == 0) return "";
    return sc.sPrefix + "two-channel colour balance (" + std::to_string(sc.uiStrands) +
           (sc.uiStrands == 1 ? " strand" : " strands") + " of A, C, G, T): " + (sc.tc.bPasses ? "passes" : "fails") +
           "\n" + TwoChannelTable(sc.tc);
}

// What the summary line adds when lines were not strands.
static std::string NotStrandsNote(const CheckRead& cr)
{
    const size_t n = cr.vsNotStrands.size();
    if (n == 0) return "";
    return "; " + std::to_string(n) + (n == 1 ? " line is not a strand" : " lines are not strands");
}

// The options given that compare every pair, as the refusal of a large set
// names them: "--energy and --dimer-tm-max compare", "--dimer3-min
// compares"; --energy alone "--energy and --dimer-min compare" (either
// would).
static std::string PairOptionsText()
{
    std::vector<std::string> vs;
    if (bOptEnergy) vs.push_back("--energy");
    if (bOptDimerMin) vs.push_back("--dimer-min");
    if (bOptDimerTmMax) vs.push_back("--dimer-tm-max");
    if (bOptDimer3Min) vs.push_back("--dimer3-min");
    if (vs.size() == 1 && bOptEnergy) vs.push_back("--dimer-min");
    std::string sText;
    for (size_t k = 0; k < vs.size(); ++k) sText += (k == 0 ? "" : k + 1 == vs.size() ? " and " : ", ") + vs[k];
    return sText + (vs.size() == 1 ? " compares" : " compare");
}

// Sets whose pairs would all be compared beyond uiPhysicalPairwiseMax
// strands are refused before anything is checked (status 2).
static void RefuseLargeSets(const CheckRead& cr, const std::string& sPath)
{
    if (!bOptEnergy && !WindowsPairGiven()) return;
    const std::vector<std::vector<size_t>> vvuiMembers = SetMembers(cr);
    for (size_t uiSet = 0; uiSet < vvuiMembers.size(); ++uiSet) {
        // A strand with codes has a figure per text it stands for.
        uint64_t uiFigures = 0;
        for (size_t k : vvuiMembers[uiSet]) {
            const uint64_t uiTexts = CheckExpansions(cr.vsStrands[k]);
            uiFigures += uiTexts <= uiCheckExpansionsMax ? uiTexts : 1;
        }
        if (uiFigures <= uiPhysicalPairwiseMax) continue;
        const size_t n = vvuiMembers[uiSet].size();
        std::cerr << "varno: " << PairOptionsText() << " every pair of strands of a set, at most "
                  << uiPhysicalPairwiseMax << " strands; "
                  << (cr.vsSetNames.empty() ? "" : "set " + cr.vsSetNames[uiSet] + " of ") << sPath << " holds " << n
                  << (uiFigures == n ? ""
                                     : " (" + std::to_string(uiFigures) + " with the expansions of their IUPAC codes)")
                  << std::endl;
        ExitProgram(2);
    }
}

// After the summary line: the conditions and the model of the energies the
// check used, and with --energy the figures of every set.
static void WriteEnergyReport(std::ostream& os, const CheckOutcome& co)
{
    if (!PhysicalInUse()) return;
    os << "energy: " << PhysicalConditionsText() << "\n";
    if (!bOptEnergy) return;
    for (const CheckSetEnergy& se : co.vseEnergy) {
        PhysicalReport(os, se.vsStrands, se.vsNames, se.pf, se.sPrefix);
        const size_t uiLeft = size_t(std::count(se.vuiFigure.begin(), se.vuiFigure.end(), std::string::npos));
        if (uiLeft != 0)
            os << "energy " << se.sPrefix << Plural(uiLeft, "strand has", "strands have")
               << " no figures (letters other than bases and IUPAC codes, or more than " << uiCheckExpansionsMax
               << " expansions)\n";
    }
}

std::string CheckFileName(const std::string& sPath)
{
    return sPath == "-" ? "standard input" : sPath;
}

CheckOutcome RunCheck(const std::string& sFile)
{
    // "-" reads standard input, which a check never asks questions on.
    const std::string sPath = CheckFileName(sFile);
    std::ifstream ifsCheck;
    if (sFile != "-") {
        ifsCheck.open(sFile);
        if (!ifsCheck.is_open()) {
            std::cerr << "varno: cannot open <<" << sPath << ">> for --check" << std::endl;
            ExitProgram(2);
        }
    }
    std::istream& isCheck = sFile == "-" ? std::cin : ifsCheck;
    CheckRead cr;
    ReadCheckStrands(isCheck, sPath, cr);
    if (isCheck.bad()) {
        std::cerr << "varno: cannot read <<" << sPath << ">> for --check" << std::endl;
        ExitProgram(2);
    }
    if (ForbiddenFileBroken()) {
        std::cerr << "Error reading <<" << ForbiddenFileName() << ">>. Exit programm." << std::endl;
        ExitProgram(3);
    }
    for (const std::string& sReport : cr.vsNotStrands) std::cout << sReport << "\n";
    // A cut set is still judged: its strands must hold every rule, but
    // nothing says the set was complete.
    for (const std::string& sMark : cr.vsInterrupted)
        std::cerr << "warning: " << sMark << " (the run was interrupted; the strands above are judged as they stand)"
                  << std::endl;
    if (cr.vsStrands.empty()) {
        std::cout << "0 strands checked: no strands found in " << sPath << NotStrandsNote(cr) << std::endl;
        CheckOutcome co;
        co.crRead = std::move(cr);
        co.iStatus = iCheckFailedStatus;
        return co;
    }
    bool bNeighbours = false;
    for (const std::string& sNeighbour : cr.vsNeighbours) bNeighbours = bNeighbours || !sNeighbour.empty();
    RefuseLargeSets(cr, sPath);
    if (bNeighboringsequences && !bNeighbours)
        std::cerr << "note: " << sPath << " names no neighbours; pieces of the neighbours are not checked" << std::endl;
    CheckOutcome co = CheckSet(std::move(cr), std::cout);
    WriteTally(std::cout, co);
    const uint64_t uiTotal = co.crRead.vsStrands.size(), uiSets = co.crRead.vsSetNames.size();
    std::cout << uiTotal << (uiTotal == 1 ? " strand" : " strands");
    if (uiSets != 0) std::cout << " in " << uiSets << (uiSets == 1 ? " set" : " sets");
    std::cout << " checked: " << uiTotal - co.uiFailed << " pass, " << co.uiFailed << " fail (" << co.uiViolations
              << (co.uiViolations == 1 ? " violation)" : " violations)") << NotStrandsNote(co.crRead) << std::endl;
    WriteEnergyReport(std::cout, co);
    for (const CheckSetDistances& sd : co.vsdDistances) std::cout << DistanceReportText(sd.dsr, sd.sPrefix);
    for (const CheckSetCycles& sc : co.vscCycles) std::cout << CheckCyclesText(sc);
    co.iStatus = co.uiFailed == 0 && co.uiSetViolations == 0 && co.crRead.vsNotStrands.empty() ? 0 : iCheckFailedStatus;
    return co;
}
