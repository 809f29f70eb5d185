#include "modCheckRead.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "modShared.h"

// A line that is not a strand is quoted up to this many characters.
static const size_t uiQuotedText = 80;

// Where a table keeps its columns; npos for a column it does not have.
struct TableColumns {
    char cSeparator = '\t';
    size_t uiSequence = std::string::npos;
    size_t uiSet = std::string::npos;
    size_t uiNeighbour = std::string::npos;
    size_t uiName = std::string::npos;
};

// The letter a strand's byte reads as, as in the sequence files: bases and
// IUPAC codes in either case as capitals, U as T; every other byte as it is.
static char Capital(char c)
{
    const char cUpper = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    if (cUpper == 'U') return 'T';
    return *CheckBasesOf(cUpper) != '\0' ? cUpper : c;
}

// True when sv is not empty and every byte reads as a base or a code.
static bool AllStrandLetters(std::string_view sv)
{
    if (sv.empty()) return false;
    for (char c : sv)
        if (*CheckBasesOf(Capital(c)) == '\0') return false;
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
static void NotStrand(CheckRead& cr, const std::string& sName, uint64_t uiLine, std::string_view svText)
{
    std::string sText(svText.substr(0, uiQuotedText));
    if (svText.size() > uiQuotedText) sText += "...";
    cr.vsNotStrands.push_back(sName + " line " + std::to_string(uiLine) + ": not a strand: '" + sText + "'");
}

// The upper case of a letter as written, any other byte as it is.
static char UpperLetter(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

static std::string UpperText(std::string_view sv)
{
    std::string s(sv);
    for (char& c : s) c = UpperLetter(c);
    return s;
}

static void TakeStrand(CheckRead& cr, std::string_view svStrand, std::string_view svNeighbour, uint32_t uiSet,
                       uint32_t uiNumber, std::string_view svName = {}, bool bAsWritten = false)
{
    // Names are kept from the first one on: a file without names costs none.
    if (!svName.empty() && cr.vsNames.size() < cr.vsStrands.size()) cr.vsNames.resize(cr.vsStrands.size());
    if (!svName.empty() || !cr.vsNames.empty()) cr.vsNames.emplace_back(svName);
    cr.vsStrands.push_back(bAsWritten ? UpperText(svStrand) : Capitals(svStrand));
    cr.vuiNumbers.push_back(uiNumber);
    cr.vsNeighbours.push_back(Capitals(svNeighbour));
    cr.vuiSet.push_back(uiSet);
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
static void TakeStrandLine(CheckRead& cr, std::string_view svLine, const std::string& sName, uint64_t uiLine,
                           uint32_t& uiEntries)
{
    if (IsRecordLine(svLine)) return;
    if (IsInterruptMark(svLine)) {
        cr.vsInterrupted.push_back(sName + " line " + std::to_string(uiLine) + ": " + std::string(Trimmed(svLine)));
        return;
    }
    const std::vector<std::string_view> vsvWords = Words(svLine);
    ++uiEntries;
    if (vsvWords.size() == 1 && AllStrandLetters(vsvWords[0])) TakeStrand(cr, vsvWords[0], "", 0, uiEntries);
    else if (vsvWords.size() == 2 && AllLetters(vsvWords[0]) && AllStrandLetters(vsvWords[1]))
        TakeStrand(cr, vsvWords[1], vsvWords[0], 0, uiEntries);
    else NotStrand(cr, sName, uiLine, svLine);
}

// FASTA: a ">" line starts a record whose lines, blanks removed, make one
// strand named by the first word after the ">"; ";" lines are comments.
// Every letter is kept, so that a letter that is no base is reported
// rather than a record skipped; bAsWritten keeps them as written (upper
// case, U not read as T).
static void ReadFasta(CheckRead& cr, std::istream& isText, std::string sLine, bool bAsWritten)
{
    uint32_t uiRecords = 0;
    do {
        if (!sLine.empty() && sLine[0] == '>') {
            const std::vector<std::string_view> vsvWords = Words(std::string_view(sLine).substr(1));
            TakeStrand(cr, "", "", 0, ++uiRecords, vsvWords.empty() ? std::string_view() : vsvWords[0]);
        } else if (!(sLine.empty() || sLine[0] == ';') && !cr.vsStrands.empty()) {
            for (char c : sLine)
                if (c != ' ' && c != '\t') cr.vsStrands.back() += bAsWritten ? UpperLetter(c) : Capital(c);
        }
    } while (ReadTextLine(isText, sLine));
}

std::vector<std::string> CheckTableFields(std::string_view sv, char cSeparator)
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
// with a field named "sequence" (any case); "set", "neighbour" (or
// "neighbor") and "name" (or "id") are optional: the first "name" column
// names the strands, else the last "id" column, or with bFirstName the
// first of either. False when the
// line is no such row.
static bool TableHeader(std::string_view svLine, TableColumns& columns, bool bFirstName)
{
    columns.cSeparator = svLine.find('\t') != std::string_view::npos ? '\t' : ',';
    const std::vector<std::string> vsFields = CheckTableFields(svLine, columns.cSeparator);
    for (size_t k = vsFields.size(); k-- > 0;) {
        const std::string sField = Lower(vsFields[k]);
        if (sField == "sequence") columns.uiSequence = k;
        else if (sField == "set") columns.uiSet = k;
        else if (sField == "neighbour" || sField == "neighbor") columns.uiNeighbour = k;
        else if (sField == "name" || (sField == "id" && (bFirstName || columns.uiName == std::string::npos)))
            columns.uiName = k;
    }
    return columns.uiSequence != std::string::npos;
}

// The rows after a table's header: each row that is not blank holds a
// strand in its sequence column; its set column, when there is one, names
// the set it belongs to, a new value a new set; its name column names it.
// Rows are numbered within their set's value, those that hold no strand too.
// bAsWritten takes every row's sequence as written (upper case), refusing
// none: the caller judges them.
static void ReadTable(CheckRead& cr, std::istream& isText, const TableColumns& columns, const std::string& sName,
                      uint64_t uiLine, bool bAsWritten)
{
    std::unordered_map<std::string, uint32_t> mapSets, mapRows;
    for (uint32_t k = 0; k < cr.vsSetNames.size(); ++k) mapSets.emplace(cr.vsSetNames[k], k);
    std::string sLine;
    while (ReadTextLine(isText, sLine)) {
        ++uiLine;
        if (Trimmed(sLine).empty()) continue;
        const std::vector<std::string> vsFields = CheckTableFields(sLine, columns.cSeparator);
        auto Field = [&](size_t k) { return k < vsFields.size() ? vsFields[k] : std::string(); };
        const std::string sStrand = Field(columns.uiSequence);
        const uint32_t uiRow = ++mapRows[columns.uiSet != std::string::npos ? Field(columns.uiSet) : std::string()];
        if (!bAsWritten && !AllStrandLetters(sStrand)) {
            NotStrand(cr, sName, uiLine, sStrand);
            continue;
        }
        uint32_t uiSet = 0;
        if (columns.uiSet != std::string::npos) {
            const auto [it, bNew] = mapSets.emplace(Field(columns.uiSet), uint32_t(cr.vsSetNames.size()));
            if (bNew) cr.vsSetNames.push_back(it->first);
            uiSet = it->second;
        }
        TakeStrand(cr, sStrand, Field(columns.uiNeighbour), uiSet, uiRow, Field(columns.uiName), bAsWritten);
    }
}

const char* CheckBasesOf(char c)
{
    switch (c) {
    case 'A': return "A";
    case 'C': return "C";
    case 'G': return "G";
    case 'T': return "T";
    case 'R': return "AG";
    case 'Y': return "CT";
    case 'S': return "CG";
    case 'W': return "AT";
    case 'K': return "GT";
    case 'M': return "AC";
    case 'B': return "CGT";
    case 'D': return "AGT";
    case 'H': return "ACT";
    case 'V': return "ACG";
    case 'N': return "ACGT";
    default: return "";
    }
}

uint64_t CheckExpansions(std::string_view sv)
{
    uint64_t uiTexts = 1;
    for (char c : sv) {
        const uint64_t uiChoices = std::max<size_t>(1, std::strlen(CheckBasesOf(c)));
        uiTexts = uiTexts > UINT64_MAX / uiChoices ? UINT64_MAX : uiTexts * uiChoices;
    }
    return uiTexts;
}

std::string CheckFirstExpansion(std::string_view sv)
{
    std::string sText(sv);
    for (char& c : sText)
        if (*CheckBasesOf(c) != '\0') c = CheckBasesOf(c)[0];
    return sText;
}

bool CheckNextExpansion(std::string_view sv, std::string& sText)
{
    // Odometer: the last position with a further base takes it, those after
    // it start again from their first.
    for (size_t i = sv.size(); i-- > 0;) {
        const char* pcBases = CheckBasesOf(sv[i]);
        const char* pcAt = *pcBases != '\0' ? std::strchr(pcBases, sText[i]) : nullptr;
        if (pcAt != nullptr && pcAt[1] != '\0') {
            sText[i] = pcAt[1];
            return true;
        }
        if (pcAt != nullptr) sText[i] = pcBases[0];
    }
    return false;
}

std::string CheckLabel(const CheckRead& cr, size_t k, size_t uiPlace)
{
    if (k < cr.vsNames.size() && !cr.vsNames[k].empty()) return cr.vsNames[k];
    return std::to_string(k < cr.vuiNumbers.size() ? cr.vuiNumbers[k] : uiPlace);
}

void ReadCheckStrands(std::istream& isText, const std::string& sName, CheckRead& cr, bool bAsWritten)
{
    std::string sLine;
    uint64_t uiLine = 0;
    // The first line that is not blank tells the format.
    while (ReadTextLine(isText, sLine)) {
        ++uiLine;
        if (Trimmed(sLine).empty()) continue;
        if (sLine[0] == '>') {
            ReadFasta(cr, isText, sLine, bAsWritten);
            return;
        }
        TableColumns columns;
        if (TableHeader(sLine, columns, bAsWritten)) {
            ReadTable(cr, isText, columns, sName, uiLine, bAsWritten);
            return;
        }
        break;
    }
    if (Trimmed(sLine).empty()) return;
    uint32_t uiEntries = 0;
    TakeStrandLine(cr, sLine, sName, uiLine, uiEntries);
    while (ReadTextLine(isText, sLine)) TakeStrandLine(cr, sLine, sName, ++uiLine, uiEntries);
}
