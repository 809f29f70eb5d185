#include "modVerify.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "modConfig.h"
#include "modSeqFiles.h"
#include "modShared.h"

// Status of a check that found a violation, or no strand at all.
static const int iCheckFailedStatus = 6;

// Violation lines are gathered and written in blocks of about this size:
// a check of a million strands may print millions of lines.
static const size_t uiOutputBlock = 1 << 20;

std::vector<std::string> vsCheckStrands;
std::vector<std::string> vsCheckNeighbours;
uint64_t uiCheckViolations;
uint64_t uiCheckFailed;

// Hash for looking up string views in sets of strings.
struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view sv) const { return std::hash<std::string_view>{}(sv); }
};
using ViewSet = std::unordered_set<std::string, ViewHash, std::equal_to<>>;
using ViewMap = std::unordered_map<std::string, size_t, ViewHash, std::equal_to<>>;

// What one CheckSet knows besides the strands: built once, read per strand.
static ViewSet setFileWindows;                 // L_c windows of the included and neighbouring files
static ViewSet setNeighbourFileWindows;        // those of them that come from the neighbouring file
static ViewSet setNeighbourLines;              // the lines of the neighbouring file
static std::map<size_t, ViewSet> mapForbidden; // forbidden.txt entries by length
static ViewMap mapNeighbourPieces;             // L_ni pieces of the neighbours seen -> index in vsPieceOwners
static std::vector<std::string> vsPieceOwners; // neighbours whose pieces are held, in file order
static std::vector<uint64_t> vuiWindowOwner;   // open-addressed table: window code << 32 | strand number; 0 free
static size_t uiWindowsHeld;                   // occupied slots of vuiWindowOwner
static std::vector<uint32_t> vuiStrandCodes;   // window codes of the strand being checked
static std::vector<uint32_t> vuiStrandOwners;  // their owners before it, 0 for none
static std::string sOutput;                    // violation lines not written yet
static std::ostream* posOutput;                // where CheckSet writes them
static bool bStrandFailed;                     // the strand being checked has a violation

// Empties what one CheckSet builds and counts, the strands aside.
static void ClearCheckState()
{
    uiCheckViolations = 0;
    uiCheckFailed = 0;
    setFileWindows.clear();
    setNeighbourFileWindows.clear();
    setNeighbourLines.clear();
    mapForbidden.clear();
    mapNeighbourPieces.clear();
    vsPieceOwners.clear();
    vuiWindowOwner.clear();
    uiWindowsHeld = 0;
    vuiStrandCodes.clear();
    vuiStrandOwners.clear();
    sOutput.clear();
    posOutput = nullptr;
    bStrandFailed = false;
}

void ResetVerify()
{
    vsCheckStrands.clear();
    vsCheckNeighbours.clear();
    ClearCheckState();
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

// True when the L letters at uiAt are the reverse complement of those at uiOf.
static bool PairsWith(std::string_view sv, size_t uiAt, size_t uiOf, size_t L)
{
    for (size_t t = 0; t < L; ++t)
        if (sv[uiAt + t] != Complement(sv[uiOf + L - 1 - t])) return false;
    return true;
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

size_t FindSelfComplementary(std::string_view svStrand)
{
    if (!bSelfCompl || uiSelfCompl > svStrand.size()) return std::string_view::npos;
    // Half a window pairs with the other half read backwards.
    const size_t h = uiSelfCompl / 2;
    for (size_t i = 0; i + uiSelfCompl <= svStrand.size(); ++i)
        if (PairsWith(svStrand, i, i + h, h)) return i;
    return std::string_view::npos;
}

bool FindHairpin(std::string_view svStrand, size_t& uiEarly, size_t& uiLate)
{
    const size_t n = svStrand.size(), L = uiStem;
    if (!bHairpin || 2 * L > n) return false;
    for (size_t j = L; j + L <= n; ++j)
        for (size_t k = 0; k + L <= j; ++k)
            if (PairsWith(svStrand, k, j, L)) {
                uiEarly = k;
                uiLate = j;
                return true;
            }
    return false;
}

bool FindRepeat(std::string_view svStrand, size_t& uiFirst, size_t& uiAgain)
{
    const size_t n = svStrand.size(), L = uiSlidingLength;
    if (!bSliding || L >= n) return false;
    for (size_t i = 0; i + L <= n; ++i)
        for (size_t j = i + 1; j + L <= n; ++j)
            if (svStrand.compare(i, L, svStrand, j, L) == 0) {
                uiFirst = i;
                uiAgain = j;
                return true;
            }
    return false;
}

// ------------------------------------------------------------ reading

// Upper case of a, c, g, t; every other character as it is.
static char Capital(char c)
{
    return (c == 'a' || c == 'c' || c == 'g' || c == 't') ? char(c - 'a' + 'A') : c;
}

static bool AllBases(std::string_view sv)
{
    if (sv.empty()) return false;
    for (char c : sv)
        if (!IsBase(Capital(c))) return false;
    return true;
}

static bool AllLetters(std::string_view sv)
{
    for (char c : sv)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return !sv.empty();
}

static std::string Capitals(std::string_view sv)
{
    std::string s(sv);
    for (char& c : s) c = Capital(c);
    return s;
}

// The blank-separated words of a line.
static std::vector<std::string_view> Words(std::string_view sv)
{
    std::vector<std::string_view> vsvWords;
    size_t i = 0;
    while (i < sv.size()) {
        while (i < sv.size() && (sv[i] == ' ' || sv[i] == '\t')) ++i;
        const size_t uiStart = i;
        while (i < sv.size() && sv[i] != ' ' && sv[i] != '\t') ++i;
        if (i > uiStart) vsvWords.push_back(sv.substr(uiStart, i - uiStart));
    }
    return vsvWords;
}

// A line of a set file or a list: a strand alone, or a neighbour (letters)
// and a strand. Every other line (headers, counts, deltaG lines) is skipped.
static void TakeStrandLine(std::string_view svLine)
{
    const std::vector<std::string_view> vsvWords = Words(svLine);
    if (vsvWords.size() == 1 && AllBases(vsvWords[0])) {
        vsCheckStrands.push_back(Capitals(vsvWords[0]));
        vsCheckNeighbours.emplace_back();
    } else if (vsvWords.size() == 2 && AllLetters(vsvWords[0]) && AllBases(vsvWords[1])) {
        vsCheckStrands.push_back(Capitals(vsvWords[1]));
        vsCheckNeighbours.push_back(Capitals(vsvWords[0]));
    }
}

// FASTA: a ">" line starts a record whose lines, blanks removed, make one
// strand; ";" lines are comments. Every letter is kept, so that a letter
// other than A, C, G, T is reported rather than a record skipped.
static void ReadFasta(std::istream& isText, std::string sLine)
{
    do {
        if (!sLine.empty() && sLine[0] == '>') {
            vsCheckStrands.emplace_back();
            vsCheckNeighbours.emplace_back();
        } else if (!(sLine.empty() || sLine[0] == ';') && !vsCheckStrands.empty()) {
            for (char c : sLine)
                if (c != ' ' && c != '\t') vsCheckStrands.back() += Capital(c);
        }
    } while (ReadTextLine(isText, sLine));
}

void ReadCheckStrands(std::istream& isText)
{
    std::string sLine;
    // The first line that is not empty tells the format.
    while (ReadTextLine(isText, sLine)) {
        if (Words(sLine).empty()) continue;
        if (sLine[0] == '>') {
            ReadFasta(isText, sLine);
            return;
        }
        break;
    }
    if (Words(sLine).empty()) return;
    do TakeStrandLine(sLine);
    while (ReadTextLine(isText, sLine));
}

// ------------------------------------------------------------ checking

// Its own copy of the window coding, on purpose: the checker judges the sets independently of modCoding.h.
// 2-bit code of an L_c window (at most 14 letters, so 28 bits), and the
// smaller of it and its reverse complement's: a window occurs in a strand or
// in its reverse complement exactly when its canonical code is among the
// strand's own.
static uint32_t BaseCode(char c)
{
    return c == 'A' ? 0 : c == 'C' ? 1 : c == 'G' ? 2 : 3;
}

static uint32_t CanonicalCode(std::string_view svWindow)
{
    uint32_t uiFwd = 0, uiRev = 0;
    for (size_t t = 0; t < svWindow.size(); ++t) {
        uiFwd = (uiFwd << 2) | BaseCode(svWindow[t]);
        uiRev = (uiRev << 2) | (3 - BaseCode(svWindow[svWindow.size() - 1 - t]));
    }
    return uiFwd < uiRev ? uiFwd : uiRev;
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
    while (vuiWindowOwner[uiSlot] != 0 && (vuiWindowOwner[uiSlot] >> 32) != uiCode) uiSlot = (uiSlot + 1) & uiMask;
    return uiSlot;
}

// The strand (counted from 1) that first held the window; 0 for none.
static uint32_t WindowOwner(uint32_t uiCode)
{
    if (vuiWindowOwner.empty()) return 0;
    return uint32_t(vuiWindowOwner[WindowSlot(uiCode)]);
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
        if (uiEntry != 0) vuiWindowOwner[WindowSlot(uint32_t(uiEntry >> 32))] = uiEntry;
}

// Records the strand as owner of the window unless one is recorded.
static void HoldWindow(uint32_t uiCode, uint32_t uiStrand)
{
    if (uiWindowsHeld + 1 > vuiWindowOwner.size() / 4 * 3) SizeWindowTable(2 * (uiWindowsHeld + 1));
    const size_t uiSlot = WindowSlot(uiCode);
    if (vuiWindowOwner[uiSlot] != 0) return;
    vuiWindowOwner[uiSlot] = (uint64_t(uiCode) << 32) | uiStrand;
    ++uiWindowsHeld;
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
    // Distinct windows: at most one per position, at most 4^L_c.
    uint64_t uiWindows = 0;
    for (const std::string& s : vsCheckStrands) uiWindows += s.size() >= uiCriton ? s.size() - uiCriton + 1 : 0;
    SizeWindowTable(std::min<uint64_t>(uiWindows, uint64_t(1) << (2 * uiCriton)));
    if (!bNeighboringsequences) return;
    for (const std::string& sLine : vsStartsequences) {
        setNeighbourLines.insert(sLine);
        AddWindows(setNeighbourFileWindows, sLine, uiCriton);
    }
}

static void Violation(uint32_t uiStrand, const std::string& sStrand, const std::string& sWhat)
{
    sOutput +=
        "strand " + std::to_string(uiStrand) + " " + (sStrand.empty() ? "(empty)" : sStrand) + ": " + sWhat + "\n";
    ++uiCheckViolations;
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

// Length, GC window and GC ends.
static void CheckComposition(uint32_t uiNo, const std::string& s)
{
    if (s.size() != uiLength)
        Violation(uiNo, s, "length " + std::to_string(s.size()) + ", not " + std::to_string(uiLength));
    const uint32_t uiGC = VerifyGCCount(s);
    if (bGCCount && (uiGC < uiGCmin || uiGC > uiGCmax))
        Violation(uiNo, s,
                  "GC content " + std::to_string(uiGC) + " outside " + std::to_string(uiGCmin) + ".." +
                      std::to_string(uiGCmax));
    if (!bFraying || s.empty()) return;
    if (!IsGC(s.front())) Violation(uiNo, s, std::string("first base ") + s.front() + " is not G or C");
    if (!IsGC(s.back())) Violation(uiNo, s, std::string("last base ") + s.back() + " is not G or C");
}

// Self-complementarity, hairpin and repeats, each at its first place.
static void CheckStructure(uint32_t uiNo, const std::string& s)
{
    const size_t uiSelf = FindSelfComplementary(s);
    if (uiSelf != std::string::npos)
        Violation(uiNo, s, "window " + s.substr(uiSelf, uiSelfCompl) + At(uiSelf) + " is self-complementary");
    size_t uiA = 0, uiB = 0;
    if (FindHairpin(s, uiA, uiB))
        Violation(uiNo, s,
                  "hairpin stem " + s.substr(uiA, uiStem) + At(uiA) + " pairs with " + s.substr(uiB, uiStem) + At(uiB));
    if (FindRepeat(s, uiA, uiB))
        Violation(uiNo, s, "window " + s.substr(uiA, uiSlidingLength) + At(uiA) + " occurs again" + At(uiB));
}

// Reports the windows of L letters that carry a finding (fnFinding gives
// it for a position, empty for none): a run of overlapping windows with the
// same finding makes one line, so that a shared stretch is not listed
// window by window.
static void ReportWindows(uint32_t uiNo, const std::string& s, size_t L,
                          const std::function<std::string(size_t)>& fnFinding)
{
    for (size_t p = 0; L > 0 && p + L <= s.size();) {
        const std::string sFinding = fnFinding(p);
        if (sFinding.empty()) {
            ++p;
            continue;
        }
        size_t q = p + 1;
        while (q + L <= s.size() && fnFinding(q) == sFinding) ++q;
        if (q == p + 1) Violation(uiNo, s, "window " + s.substr(p, L) + At(p) + " " + sFinding);
        else
            Violation(uiNo, s,
                      "stretch " + s.substr(p, q - p + L - 1) + At(p) + " (" + std::to_string(q - p) + " windows of " +
                          std::to_string(L) + ") " + sFinding);
        p = q;
    }
}

// Entries of forbidden.txt and windows of the included and neighbouring files.
static void CheckForbidden(uint32_t uiNo, const std::string& s)
{
    for (const auto& [uiLen, setEntries] : mapForbidden)
        for (size_t p = 0; p + uiLen <= s.size(); ++p)
            if (setEntries.count(std::string_view(s).substr(p, uiLen)))
                Violation(uiNo, s, "forbidden piece " + s.substr(p, uiLen) + At(p));
    if (setFileWindows.empty()) return;
    ReportWindows(uiNo, s, uiCriton, [&](size_t p) -> std::string {
        const std::string_view svWindow = std::string_view(s).substr(p, uiCriton);
        if (!setFileWindows.count(svWindow)) return "";
        return setNeighbourFileWindows.count(svWindow) ? "from the neighbouring file" : "from the included file";
    });
}

// The neighbour written before the strand must come from the neighbouring
// file; the strand must avoid every L_ni piece of the reverse complement of
// each neighbour met so far, its own included.
static void CheckNeighbour(uint32_t uiNo, const std::string& s, const std::string& sNeighbour)
{
    const size_t L = uiHairpinStartsequences;
    if (!sNeighbour.empty()) {
        if (!setNeighbourLines.count(sNeighbour))
            Violation(uiNo, s, "neighbour " + sNeighbour + " is not in the neighbouring file");
        bool bNew = true;
        for (const std::string& sOwner : vsPieceOwners) bNew = bNew && sOwner != sNeighbour;
        if (bNew) {
            vsPieceOwners.push_back(sNeighbour);
            const std::string sRev = VerifyComp(sNeighbour);
            for (size_t p = 0; L > 0 && p + L <= sRev.size(); ++p)
                mapNeighbourPieces.emplace(sRev.substr(p, L), vsPieceOwners.size() - 1);
        }
    }
    if (mapNeighbourPieces.empty()) return;
    ReportWindows(uiNo, s, L, [&](size_t p) -> std::string {
        const auto it = mapNeighbourPieces.find(std::string_view(s).substr(p, L));
        return it == mapNeighbourPieces.end() ? "" : "pairs with neighbour " + vsPieceOwners[it->second];
    });
}

// No L_c window may be shared with another strand or its reverse complement.
static void CheckShared(uint32_t uiNo, const std::string& s)
{
    const size_t L = uiCriton;
    if (s.size() < L) return;
    // Each window is looked up once: its code and owner are kept for the
    // report and for recording the strand's own windows afterwards.
    vuiStrandCodes.resize(s.size() - L + 1);
    vuiStrandOwners.resize(s.size() - L + 1);
    // The table is far larger than the caches: its slots are fetched for
    // all windows at once before any of them is read.
    for (size_t p = 0; p < vuiStrandCodes.size(); ++p) {
        vuiStrandCodes[p] = CanonicalCode(std::string_view(s).substr(p, L));
        __builtin_prefetch(&vuiWindowOwner[HomeSlot(vuiStrandCodes[p])]);
    }
    for (size_t p = 0; p < vuiStrandCodes.size(); ++p) vuiStrandOwners[p] = WindowOwner(vuiStrandCodes[p]);
    ReportWindows(uiNo, s, L, [&](size_t p) -> std::string {
        const uint32_t uiOwner = vuiStrandOwners[p];
        if (uiOwner == 0 || uiOwner == uiNo) return "";
        const bool bDirect = vsCheckStrands[uiOwner - 1].find(s.substr(p, L)) != std::string::npos;
        return std::string("also in ") + (bDirect ? "" : "the reverse complement of ") + "strand " +
               std::to_string(uiOwner);
    });
    for (uint32_t uiCode : vuiStrandCodes) HoldWindow(uiCode, uiNo);
}

static void CheckStrand(uint32_t uiNo, const std::string& s, const std::string& sNeighbour)
{
    bStrandFailed = false;
    for (size_t p = 0; p < s.size(); ++p)
        if (!IsBase(s[p])) {
            // A window with such a letter means nothing to the other rules.
            Violation(uiNo, s, std::string("letter ") + s[p] + At(p) + " is not a base");
            ++uiCheckFailed;
            return;
        }
    CheckComposition(uiNo, s);
    CheckStructure(uiNo, s);
    CheckForbidden(uiNo, s);
    if (bNeighboringsequences) CheckNeighbour(uiNo, s, sNeighbour);
    CheckShared(uiNo, s);
    if (bStrandFailed) ++uiCheckFailed;
}

void CheckSet(std::ostream& os)
{
    ClearCheckState();
    posOutput = &os;
    PrepareCheck();
    for (size_t k = 0; k < vsCheckStrands.size(); ++k)
        CheckStrand(uint32_t(k + 1), vsCheckStrands[k], vsCheckNeighbours[k]);
    os << sOutput;
    sOutput.clear();
    posOutput = nullptr;
}

void RunCheck(const std::string& sPath)
{
    std::ifstream ifsCheck(sPath);
    if (!ifsCheck.is_open()) {
        std::cerr << "varno: cannot open <<" << sPath << ">> for --check" << std::endl;
        ExitProgram(2);
    }
    ReadCheckStrands(ifsCheck);
    if (ifsCheck.bad()) {
        std::cerr << "varno: cannot read <<" << sPath << ">> for --check" << std::endl;
        ExitProgram(2);
    }
    if (ForbiddenFileBroken()) {
        std::cerr << "Error reading <<forbidden.txt>>. Exit programm." << std::endl;
        ExitProgram(3);
    }
    if (vsCheckStrands.empty()) {
        std::cout << "0 strands checked: no strands found in " << sPath << std::endl;
        ExitProgram(iCheckFailedStatus);
    }
    bool bNeighbours = false;
    for (const std::string& sNeighbour : vsCheckNeighbours) bNeighbours = bNeighbours || !sNeighbour.empty();
    if (bNeighboringsequences && !bNeighbours)
        std::cerr << "note: " << sPath << " names no neighbours; pieces of the neighbours are not checked" << std::endl;
    CheckSet(std::cout);
    const uint64_t uiTotal = vsCheckStrands.size();
    std::cout << uiTotal << (uiTotal == 1 ? " strand" : " strands") << " checked: " << uiTotal - uiCheckFailed
              << " pass, " << uiCheckFailed << " fail (" << uiCheckViolations
              << (uiCheckViolations == 1 ? " violation)" : " violations)") << std::endl;
    ExitProgram(uiCheckFailed == 0 ? 0 : iCheckFailedStatus);
}
