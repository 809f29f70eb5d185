#include "modCheck.h"

#include <algorithm>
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

// A line that is not a strand is quoted up to this many characters.
static const size_t uiQuotedText = 80;

// The rules a violation line can name, in the order of the tally.
enum CheckRule : size_t {
    eRuleNotBase,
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
    eRuleCount
};

// Each rule as its violation lines name it.
static const char* const apcRuleNames[eRuleCount] = {"not a base",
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
                                                     "dimer dG"};

std::vector<std::string> vsCheckStrands;
std::vector<std::string> vsCheckNeighbours;
std::vector<uint32_t> vuiCheckSet;
std::vector<std::string> vsCheckSetNames;
std::vector<std::string> vsCheckNotStrands;
std::vector<std::string> vsCheckInterrupted;
uint64_t uiCheckViolations;
uint64_t uiCheckFailed;
const size_t uiCheckFailuresKept = 200;
std::vector<CheckFailure> vcfCheckFailures;

// A finding of a window rule: the rule and what the window meets (the
// strand or the neighbour, by number; 0 for a file), eRuleCount for none.
// Its text is made once per line reported, not per window looked at.
struct Finding {
    CheckRule eRule = eRuleCount;
    uint64_t uiWhat = 0;
    bool operator==(const Finding&) const = default;
};

// The energy figures of one set's strands of A, C, G, T (the windows judge
// them, the report of --energy lists them). They come from the same energy
// module as the windows of the search: an independent second model would
// judge other numbers than those the bounds were set on.
struct SetEnergy {
    std::string sPrefix;                // "set NAME " of its lines; empty for one set
    std::vector<std::string> vsStrands; // the strands with figures
    std::vector<uint32_t> vuiNumbers;   // the number of each in its set (from 1)
    std::vector<size_t> vuiFigure;      // per member of the set: its index in vsStrands, npos for none
    PhysicalFigures pf;                 // their figures
};

// Where a table keeps its columns; npos for a column it does not have.
struct TableColumns {
    char cSeparator = '\t';
    size_t uiSequence = std::string::npos;
    size_t uiSet = std::string::npos;
    size_t uiNeighbour = std::string::npos;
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
static std::vector<size_t> vuiSetMembers;       // strands of the set being checked, by index in vsCheckStrands
static std::string sSetPrefix;                  // "set NAME " before its violation lines; empty for one set
static uint64_t auiRuleViolations[eRuleCount];  // violation lines per rule
static std::string sOutput;                     // violation lines not written yet
static std::ostream* posOutput;                 // where CheckSet writes them
static bool bStrandFailed;                      // the strand being checked has a violation
static std::vector<SetEnergy> vSetEnergy;       // energy figures per set, when energies are in use

// Empties what one CheckSet builds and counts, the strands aside.
static void ClearCheckState()
{
    uiCheckViolations = 0;
    uiCheckFailed = 0;
    vcfCheckFailures.clear();
    setFileWindows.clear();
    setNeighbourFileWindows.clear();
    setNeighbourLines.clear();
    mapForbidden.clear();
    mapNeighbourPieces.clear();
    vsPieceOwners.clear();
    setPieceOwners.clear();
    vuiWindowOwner.clear();
    uiWindowsHeld = 0;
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
    vSetEnergy.clear();
}

void ResetVerify()
{
    vsCheckStrands.clear();
    vsCheckNeighbours.clear();
    vuiCheckSet.clear();
    vsCheckSetNames.clear();
    vsCheckNotStrands.clear();
    vsCheckInterrupted.clear();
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

// The text between leading and trailing blanks.
static std::string_view Trimmed(std::string_view sv)
{
    const size_t uiFirst = sv.find_first_not_of(" \t");
    if (uiFirst == std::string_view::npos) return {};
    return sv.substr(uiFirst, sv.find_last_not_of(" \t") - uiFirst + 1);
}

static std::string Lower(std::string_view sv)
{
    std::string s(sv);
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return s;
}

// Reports a line that should hold a strand and does not; a long text is
// cut, so that a binary file checked by mistake gives lines of sane size.
static void NotStrand(const std::string& sName, uint64_t uiLine, std::string_view svText)
{
    std::string sText(svText.substr(0, uiQuotedText));
    if (svText.size() > uiQuotedText) sText += "...";
    vsCheckNotStrands.push_back(sName + " line " + std::to_string(uiLine) + ": not a strand: '" + sText + "'");
}

static void TakeStrand(std::string_view svStrand, std::string_view svNeighbour, uint32_t uiSet)
{
    vsCheckStrands.push_back(Capitals(svStrand));
    vsCheckNeighbours.push_back(Capitals(svNeighbour));
    vuiCheckSet.push_back(uiSet);
}

// The lines of a set file that carry no strand: its header, its deltaG
// lines (comments, as in every list), the attempt-limit, count and timing
// lines. They are taken wherever they stand; blank lines too.
static bool IsRecordLine(std::string_view svLine)
{
    const std::string_view sv = Trimmed(svLine);
    if (sv.empty() || sv[0] == '#' || sv == "No guarantee for completeness of the set!") return true;
    if (sv.rfind("Set Number ", 0) == 0 || sv.rfind("Time needed to generate set takes ", 0) == 0) return true;
    const size_t uiDigits = sv.find_first_not_of("0123456789");
    return uiDigits > 0 && uiDigits != std::string_view::npos && sv.substr(uiDigits) == " sequences generated.";
}

// The last line of a set file that a signal cut short, as the run writes it:
// "Interrupted by SIGTERM: set not finished, 112 strands above."
static bool IsInterruptMark(std::string_view svLine)
{
    const std::string_view sv = Trimmed(svLine);
    const std::string_view svEnd = " strands above.";
    return sv.rfind("Interrupted by SIG", 0) == 0 && sv.size() > svEnd.size() &&
           sv.substr(sv.size() - svEnd.size()) == svEnd;
}

// A line of a set file or a list: a strand alone, or a neighbour (letters)
// and a strand. The record lines of a set file are passed over; every other
// line is reported, since a skipped line would be a strand left unchecked.
static void TakeStrandLine(std::string_view svLine, const std::string& sName, uint64_t uiLine)
{
    if (IsRecordLine(svLine)) return;
    if (IsInterruptMark(svLine)) {
        vsCheckInterrupted.push_back(sName + " line " + std::to_string(uiLine) + ": " + std::string(Trimmed(svLine)));
        return;
    }
    const std::vector<std::string_view> vsvWords = Words(svLine);
    if (vsvWords.size() == 1 && AllBases(vsvWords[0])) TakeStrand(vsvWords[0], "", 0);
    else if (vsvWords.size() == 2 && AllLetters(vsvWords[0]) && AllBases(vsvWords[1]))
        TakeStrand(vsvWords[1], vsvWords[0], 0);
    else NotStrand(sName, uiLine, svLine);
}

// FASTA: a ">" line starts a record whose lines, blanks removed, make one
// strand; ";" lines are comments. Every letter is kept, so that a letter
// other than A, C, G, T is reported rather than a record skipped.
static void ReadFasta(std::istream& isText, std::string sLine)
{
    do {
        if (!sLine.empty() && sLine[0] == '>') TakeStrand("", "", 0);
        else if (!(sLine.empty() || sLine[0] == ';') && !vsCheckStrands.empty()) {
            for (char c : sLine)
                if (c != ' ' && c != '\t') vsCheckStrands.back() += Capital(c);
        }
    } while (ReadTextLine(isText, sLine));
}

// The fields of a table row, blanks around each removed. A field may be
// quoted as spreadsheets write CSV: separators inside quotes are text, and
// a doubled quote is one quote.
static std::vector<std::string> Fields(std::string_view sv, char cSeparator)
{
    std::vector<std::string> vsFields(1);
    bool bQuoted = false;
    for (size_t i = 0; i < sv.size(); ++i) {
        const char c = sv[i];
        if (c == '"' && bQuoted && i + 1 < sv.size() && sv[i + 1] == '"') {
            vsFields.back() += c;
            ++i;
        } else if (c == '"') {
            bQuoted = !bQuoted;
        } else if (c == cSeparator && !bQuoted) {
            vsFields.emplace_back();
        } else {
            vsFields.back() += c;
        }
    }
    for (std::string& sField : vsFields) sField = std::string(Trimmed(sField));
    return vsFields;
}

// A header row: tab-separated when it holds a tab, else comma-separated,
// with a field named "sequence" (any case); "set" and "neighbour" (or
// "neighbor") are optional. False when the line is no such row.
static bool TableHeader(std::string_view svLine, TableColumns& columns)
{
    columns.cSeparator = svLine.find('\t') != std::string_view::npos ? '\t' : ',';
    const std::vector<std::string> vsFields = Fields(svLine, columns.cSeparator);
    for (size_t k = vsFields.size(); k-- > 0;) {
        const std::string sField = Lower(vsFields[k]);
        if (sField == "sequence") columns.uiSequence = k;
        else if (sField == "set") columns.uiSet = k;
        else if (sField == "neighbour" || sField == "neighbor") columns.uiNeighbour = k;
    }
    return columns.uiSequence != std::string::npos;
}

// The rows after a table's header: each row that is not blank holds a
// strand in its sequence column; its set column, when there is one, names
// the set it belongs to, a new value a new set.
static void ReadTable(std::istream& isText, const TableColumns& columns, const std::string& sName, uint64_t uiLine)
{
    std::unordered_map<std::string, uint32_t> mapSets;
    for (uint32_t k = 0; k < vsCheckSetNames.size(); ++k) mapSets.emplace(vsCheckSetNames[k], k);
    std::string sLine;
    while (ReadTextLine(isText, sLine)) {
        ++uiLine;
        if (Trimmed(sLine).empty()) continue;
        const std::vector<std::string> vsFields = Fields(sLine, columns.cSeparator);
        auto Field = [&](size_t k) { return k < vsFields.size() ? vsFields[k] : std::string(); };
        const std::string sStrand = Field(columns.uiSequence);
        if (!AllBases(sStrand)) {
            NotStrand(sName, uiLine, sStrand);
            continue;
        }
        uint32_t uiSet = 0;
        if (columns.uiSet != std::string::npos) {
            const auto [it, bNew] = mapSets.emplace(Field(columns.uiSet), uint32_t(vsCheckSetNames.size()));
            if (bNew) vsCheckSetNames.push_back(it->first);
            uiSet = it->second;
        }
        TakeStrand(sStrand, Field(columns.uiNeighbour), uiSet);
    }
}

void ReadCheckStrands(std::istream& isText, const std::string& sName)
{
    std::string sLine;
    uint64_t uiLine = 0;
    // The first line that is not blank tells the format.
    while (ReadTextLine(isText, sLine)) {
        ++uiLine;
        if (Trimmed(sLine).empty()) continue;
        if (sLine[0] == '>') {
            ReadFasta(isText, sLine);
            return;
        }
        TableColumns columns;
        if (TableHeader(sLine, columns)) {
            ReadTable(isText, columns, sName, uiLine);
            return;
        }
        break;
    }
    if (Trimmed(sLine).empty()) return;
    TakeStrandLine(sLine, sName, uiLine);
    while (ReadTextLine(isText, sLine)) TakeStrandLine(sLine, sName, ++uiLine);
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
        const size_t n = vsCheckStrands[k].size();
        uiWindows += n >= uiCriton ? n - uiCriton + 1 : 0;
    }
    SizeWindowTable(std::min<uint64_t>(uiWindows, uint64_t(1) << (2 * uiCriton)));
}

// Keeps a violation for the report while fewer than uiCheckFailuresKept
// failing strands are held; the violations of a strand come one after
// another.
static void KeepFailure(uint32_t uiStrand, const std::string& sStrand, const std::string& sWhat)
{
    const std::string sSet = sSetPrefix.empty() ? "" : sSetPrefix.substr(4, sSetPrefix.size() - 5);
    if (bStrandFailed && !vcfCheckFailures.empty()) {
        CheckFailure& cfLast = vcfCheckFailures.back();
        if (cfLast.uiStrand == uiStrand && cfLast.sSet == sSet) cfLast.vsWhat.push_back(sWhat);
        return;
    }
    if (vcfCheckFailures.size() < uiCheckFailuresKept) vcfCheckFailures.push_back({sSet, uiStrand, sStrand, {sWhat}});
}

static void Violation(CheckRule eRule, uint32_t uiStrand, const std::string& sStrand, const std::string& sWhat)
{
    sOutput += sSetPrefix + "strand " + std::to_string(uiStrand) + " " + (sStrand.empty() ? "(empty)" : sStrand) +
               ": " + sWhat + "\n";
    ++uiCheckViolations;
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

// Length, GC window and GC ends.
static void CheckComposition(uint32_t uiNo, const std::string& s)
{
    if (s.size() != uiLength)
        Violation(eRuleLength, uiNo, s, "length " + std::to_string(s.size()) + ", not " + std::to_string(uiLength));
    const uint32_t uiGC = VerifyGCCount(s);
    if (bGCCount && (uiGC < uiGCmin || uiGC > uiGCmax))
        Violation(eRuleGC, uiNo, s,
                  "GC content " + std::to_string(uiGC) + " outside " + std::to_string(uiGCmin) + ".." +
                      std::to_string(uiGCmax));
    if (!bFraying || s.empty()) return;
    if (!IsGC(s.front())) Violation(eRuleFirstBase, uiNo, s, std::string("first base ") + s.front() + " is not G or C");
    if (!IsGC(s.back())) Violation(eRuleLastBase, uiNo, s, std::string("last base ") + s.back() + " is not G or C");
}

// Self-complementarity, hairpin and repeats, each at its first place.
static void CheckStructure(uint32_t uiNo, const std::string& s)
{
    const size_t uiSelf = FindSelfComplementary(s);
    if (uiSelf != std::string::npos)
        Violation(eRuleSelfCompl, uiNo, s,
                  "window " + s.substr(uiSelf, uiSelfCompl) + At(uiSelf) + " is self-complementary");
    size_t uiA = 0, uiB = 0;
    if (FindHairpin(s, uiA, uiB))
        Violation(eRuleHairpin, uiNo, s,
                  "hairpin stem " + s.substr(uiA, uiStem) + At(uiA) + " pairs with " + s.substr(uiB, uiStem) + At(uiB));
    if (FindRepeat(s, uiA, uiB))
        Violation(eRuleRepeat, uiNo, s,
                  "window " + s.substr(uiA, uiSlidingLength) + At(uiA) + " occurs again" + At(uiB));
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
        if (q == p + 1) Violation(finding.eRule, uiNo, s, "window " + s.substr(p, L) + At(p) + " " + fnText(finding));
        else
            Violation(finding.eRule, uiNo, s,
                      "stretch " + s.substr(p, q - p + L - 1) + At(p) + " (" + std::to_string(q - p) + " windows of " +
                          std::to_string(L) + ") " + fnText(finding));
        p = q;
    }
}

// The words of a finding that only names its rule.
static std::string RuleText(const Finding& finding)
{
    return apcRuleNames[finding.eRule];
}

// Entries of forbidden.txt and windows of the included and neighbouring files.
static void CheckForbidden(uint32_t uiNo, const std::string& s)
{
    for (const auto& [uiLen, setEntries] : mapForbidden)
        for (size_t p = 0; p + uiLen <= s.size(); ++p)
            if (setEntries.count(std::string_view(s).substr(p, uiLen)))
                Violation(eRuleForbidden, uiNo, s, "forbidden piece " + s.substr(p, uiLen) + At(p));
    if (setFileWindows.empty()) return;
    ReportWindows(
        uiNo, s, uiCriton,
        [&](size_t p) -> Finding {
            const std::string_view svWindow = std::string_view(s).substr(p, uiCriton);
            if (!setFileWindows.count(svWindow)) return {};
            return {setNeighbourFileWindows.count(svWindow) ? eRuleNeighbourFile : eRuleIncluded, 0};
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
            Violation(eRuleUnknownNeighbour, uiNo, s, "neighbour " + sNeighbour + " is not in the neighbouring file");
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
            const auto it = mapNeighbourPieces.find(std::string_view(s).substr(p, L));
            if (it == mapNeighbourPieces.end()) return {};
            return {eRuleNeighbourPiece, it->second};
        },
        [](const Finding& finding) { return "pairs with neighbour " + vsPieceOwners[finding.uiWhat]; });
}

// No L_c window may be shared with another strand or its reverse complement.
static void CheckShared(uint32_t uiNo, const std::string& s)
{
    const size_t L = uiCriton;
    if (s.size() < L) return;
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
        [](const Finding& finding) { return RuleText(finding) + " " + std::to_string(finding.uiWhat); });
    for (size_t p = 0; p < vuiStrandCodes.size(); ++p) HoldWindow(vuiStrandCodes[p], vuiStrandWays[p], uiNo);
}

// The energy windows, on the figures of the strand (k its index among the
// set's figures): each bound broken makes one line; a strand whose most
// stable partner pairs below --dimer-min names that partner.
static void CheckEnergy(uint32_t uiNo, const std::string& s, const SetEnergy& se, size_t k)
{
    const PhysicalFigures& pf = se.pf;
    const double dTm = pf.vdTm[k];
    const bool bLow = bOptTmMin && WindowsBelow(dTm, dOptTmMin), bHigh = bOptTmMax && WindowsBelow(-dTm, -dOptTmMax);
    if (bLow || bHigh)
        Violation(eRuleTm, uiNo, s,
                  "Tm " + PhysicalNumber(dTm) + " C " +
                      (bOptTmMin && bOptTmMax ? "outside " + WindowsTmText()
                       : bLow                 ? "below " + WindowsBoundText(dOptTmMin) + " C"
                                              : "above " + WindowsBoundText(dOptTmMax) + " C"));
    if (bOptHairpinMin && WindowsBelow(pf.vdHairpin[k], dOptHairpinMin))
        Violation(eRuleHairpinDG, uiNo, s,
                  "hairpin dG " + PhysicalNumber(pf.vdHairpin[k]) + " kcal/mol below " +
                      WindowsBoundText(dOptHairpinMin));
    if (!bOptDimerMin) return;
    if (WindowsBelow(pf.vdHomodimer[k], dOptDimerMin))
        Violation(eRuleDimerDG, uiNo, s,
                  "homodimer dG " + PhysicalNumber(pf.vdHomodimer[k]) + " kcal/mol below " +
                      WindowsBoundText(dOptDimerMin));
    const size_t uiPartner = pf.vuiPartner[k];
    if (uiPartner != k && WindowsBelow(pf.vdWorstDimer[k], dOptDimerMin))
        Violation(eRuleDimerDG, uiNo, s,
                  "dimer dG " + PhysicalNumber(pf.vdWorstDimer[k]) + " kcal/mol with strand " +
                      std::to_string(se.vuiNumbers[uiPartner]) + " " + se.vsStrands[uiPartner] + " below " +
                      WindowsBoundText(dOptDimerMin));
}

// The figures of the set's strands made of A, C, G, T only, the pairwise
// ones when --energy or --dimer-min needs them.
static void ComputeSetEnergy(SetEnergy& se)
{
    se.sPrefix = sSetPrefix;
    se.vuiFigure.assign(vuiSetMembers.size(), std::string::npos);
    for (size_t j = 0; j < vuiSetMembers.size(); ++j) {
        const std::string& s = vsCheckStrands[vuiSetMembers[j]];
        if (!AllBases(s)) continue;
        se.vuiFigure[j] = se.vsStrands.size();
        se.vsStrands.push_back(s);
        se.vuiNumbers.push_back(uint32_t(j + 1));
    }
    if (bOptEnergy || bOptDimerMin) PhysicalCompute(se.vsStrands, uiOptJobs, uiPhysicalReportPairs, se.pf);
    else PhysicalComputeStrands(se.vsStrands, se.pf);
}

static void CheckStrand(uint32_t uiNo, const std::string& s, const std::string& sNeighbour)
{
    bStrandFailed = false;
    for (size_t p = 0; p < s.size(); ++p)
        if (!IsBase(s[p])) {
            // A window with such a letter means nothing to the other rules.
            Violation(eRuleNotBase, uiNo, s, std::string("letter ") + s[p] + At(p) + " is not a base");
            ++uiCheckFailed;
            return;
        }
    CheckComposition(uiNo, s);
    CheckStructure(uiNo, s);
    CheckForbidden(uiNo, s);
    if (bNeighboringsequences) CheckNeighbour(uiNo, s, sNeighbour);
    CheckShared(uiNo, s);
    if (!vSetEnergy.empty() && vSetEnergy.back().vuiFigure[uiNo - 1] != std::string::npos)
        CheckEnergy(uiNo, s, vSetEnergy.back(), vSetEnergy.back().vuiFigure[uiNo - 1]);
    if (bStrandFailed) ++uiCheckFailed;
}

// The strands of each set, in file order; strands without a set entry
// belong to the first.
static std::vector<std::vector<size_t>> SetMembers()
{
    std::vector<std::vector<size_t>> vvuiMembers(std::max<size_t>(1, vsCheckSetNames.size()));
    for (size_t k = 0; k < vsCheckStrands.size(); ++k) {
        const size_t uiSet = k < vuiCheckSet.size() ? vuiCheckSet[k] : 0;
        vvuiMembers[uiSet < vvuiMembers.size() ? uiSet : 0].push_back(k);
    }
    return vvuiMembers;
}

void CheckSet(std::ostream& os)
{
    ClearCheckState();
    posOutput = &os;
    PrepareCheck();
    // The set rule holds within each set. The neighbour pieces are kept
    // from set to set, as a run keeps them: a strand avoids the pieces of
    // every neighbour used before it in the run.
    std::vector<std::vector<size_t>> vvuiMembers = SetMembers();
    for (size_t uiSet = 0; uiSet < vvuiMembers.size(); ++uiSet) {
        vuiSetMembers.swap(vvuiMembers[uiSet]);
        sSetPrefix = vsCheckSetNames.empty() ? "" : "set " + vsCheckSetNames[uiSet] + " ";
        BeginSetTable();
        if (PhysicalInUse()) {
            vSetEnergy.emplace_back();
            ComputeSetEnergy(vSetEnergy.back());
        }
        for (size_t j = 0; j < vuiSetMembers.size(); ++j) {
            const size_t k = vuiSetMembers[j];
            CheckStrand(uint32_t(j + 1), vsCheckStrands[k], vsCheckNeighbours[k]);
        }
    }
    os << sOutput;
    sOutput.clear();
    posOutput = nullptr;
}

// The tally after the violation lines: one line per rule broken, in the
// order of the checks, and the total; nothing when every strand passed.
static void WriteTally(std::ostream& os)
{
    if (uiCheckViolations == 0) return;
    os << "violations by rule:\n";
    for (size_t k = 0; k < eRuleCount; ++k)
        if (auiRuleViolations[k] != 0) os << "  " << apcRuleNames[k] << ": " << auiRuleViolations[k] << "\n";
    os << "  total: " << uiCheckViolations << "\n";
}

std::vector<std::pair<std::string, uint64_t>> CheckRuleTally()
{
    std::vector<std::pair<std::string, uint64_t>> vTally;
    for (size_t k = 0; k < eRuleCount; ++k)
        if (auiRuleViolations[k] != 0) vTally.emplace_back(apcRuleNames[k], auiRuleViolations[k]);
    return vTally;
}

// What the summary line adds when lines were not strands.
static std::string NotStrandsNote()
{
    const size_t n = vsCheckNotStrands.size();
    if (n == 0) return "";
    return "; " + std::to_string(n) + (n == 1 ? " line is not a strand" : " lines are not strands");
}

// Sets whose pairs would all be compared beyond uiPhysicalPairwiseMax
// strands are refused before anything is checked (status 2).
static void RefuseLargeSets(const std::string& sPath)
{
    if (!bOptEnergy && !bOptDimerMin) return;
    const std::vector<std::vector<size_t>> vvuiMembers = SetMembers();
    for (size_t uiSet = 0; uiSet < vvuiMembers.size(); ++uiSet) {
        if (vvuiMembers[uiSet].size() <= uiPhysicalPairwiseMax) continue;
        std::cerr << "varno: --energy and --dimer-min compare every pair of strands of a set, at most "
                  << uiPhysicalPairwiseMax << " strands; "
                  << (vsCheckSetNames.empty() ? "" : "set " + vsCheckSetNames[uiSet] + " of ") << sPath << " holds "
                  << vvuiMembers[uiSet].size() << std::endl;
        ExitProgram(2);
    }
}

// After the summary line: the conditions and the model of the energies the
// check used, and with --energy the figures of every set.
static void WriteEnergyReport(std::ostream& os)
{
    if (!PhysicalInUse()) return;
    os << "energy: " << PhysicalConditionsText() << "\n";
    if (!bOptEnergy) return;
    for (const SetEnergy& se : vSetEnergy) {
        PhysicalReport(os, se.vsStrands, se.vuiNumbers, se.pf, se.sPrefix);
        const size_t uiLeft = se.vuiFigure.size() - se.vsStrands.size();
        if (uiLeft != 0)
            os << "energy " << se.sPrefix << Plural(uiLeft, "strand has", "strands have")
               << " no figures (letters other than A, C, G, T)\n";
    }
}

int RunCheck(const std::string& sPath)
{
    std::ifstream ifsCheck(sPath);
    if (!ifsCheck.is_open()) {
        std::cerr << "varno: cannot open <<" << sPath << ">> for --check" << std::endl;
        ExitProgram(2);
    }
    ReadCheckStrands(ifsCheck, sPath);
    if (ifsCheck.bad()) {
        std::cerr << "varno: cannot read <<" << sPath << ">> for --check" << std::endl;
        ExitProgram(2);
    }
    if (ForbiddenFileBroken()) {
        std::cerr << "Error reading <<forbidden.txt>>. Exit programm." << std::endl;
        ExitProgram(3);
    }
    for (const std::string& sReport : vsCheckNotStrands) std::cout << sReport << "\n";
    // A cut set is still judged: its strands must hold every rule, but
    // nothing says the set was complete.
    for (const std::string& sMark : vsCheckInterrupted)
        std::cerr << "warning: " << sMark << " (the run was interrupted; the strands above are judged as they stand)"
                  << std::endl;
    if (vsCheckStrands.empty()) {
        std::cout << "0 strands checked: no strands found in " << sPath << NotStrandsNote() << std::endl;
        return iCheckFailedStatus;
    }
    bool bNeighbours = false;
    for (const std::string& sNeighbour : vsCheckNeighbours) bNeighbours = bNeighbours || !sNeighbour.empty();
    RefuseLargeSets(sPath);
    if (bNeighboringsequences && !bNeighbours)
        std::cerr << "note: " << sPath << " names no neighbours; pieces of the neighbours are not checked" << std::endl;
    CheckSet(std::cout);
    WriteTally(std::cout);
    const uint64_t uiTotal = vsCheckStrands.size(), uiSets = vsCheckSetNames.size();
    std::cout << uiTotal << (uiTotal == 1 ? " strand" : " strands");
    if (uiSets != 0) std::cout << " in " << uiSets << (uiSets == 1 ? " set" : " sets");
    std::cout << " checked: " << uiTotal - uiCheckFailed << " pass, " << uiCheckFailed << " fail (" << uiCheckViolations
              << (uiCheckViolations == 1 ? " violation)" : " violations)") << NotStrandsNote() << std::endl;
    WriteEnergyReport(std::cout);
    return uiCheckFailed == 0 && vsCheckNotStrands.empty() ? 0 : iCheckFailedStatus;
}
