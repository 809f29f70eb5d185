#include "modSeqFiles.h"

#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "modChecks.h"
#include "modCoding.h"
#include "modConfig.h"
#include "modConsole.h"
#include "modDiagnostics.h"
#include "modOptions.h"
#include "modShared.h"

// The letter each byte of a sequence file reads as: bases and IUPAC codes
// in either case as capitals, U as T; 0 for every other byte.
static const std::array<char, 256> acLetterOf = [] {
    std::array<char, 256> acTable{};
    for (const char* pc = "ACGTNRYSWKMBDHV"; *pc != '\0'; ++pc) {
        acTable[static_cast<unsigned char>(*pc)] = *pc;
        acTable[static_cast<unsigned char>(*pc - 'A' + 'a')] = *pc;
    }
    acTable['U'] = 'T';
    acTable['u'] = 'T';
    return acTable;
}();

// Warnings about single records shown per file; a file of many short
// lines would otherwise bury the console.
static const size_t uiShownRecordWarnings = 10;

// What a sequence file may hold besides blanks at the ends of a line.
static const char* const pcLettersRead = "not a base (A C G T U) or an IUPAC code (N R Y S W K M B D H V)";

// Limits of the expansion of codes; beyond them a file is refused with a
// configuration error. The last two are not static: the fuzz target of the
// sequence files reads them.
static constexpr uint64_t uiCodePiecesMax = 1u << 16; // L_ni pieces from codes of one neighbour (cut for each strand)
extern const uint64_t uiCodeTextsMax = 4096;          // texts one entry, window or L_ni piece may stand for
extern const uint64_t uiCodeFileTextsMax = 1u << 20;  // texts from codes one file may add to vsForb0

std::vector<std::string> vsForb0;
std::vector<std::string> vsStartsequences;

SubstringIndex idxForb0;

// Where a source line's letters begin in a record's text and in the file.
struct SeqSegment {
    size_t uiAt;     // offset in the record's text
    size_t uiLine;   // line number
    size_t uiColumn; // column of its first letter, from 1
};

// One record of a sequence file: a line of a plain file, or the sequence
// lines of a FASTA record joined, as capitals with U read as T.
struct SeqRecord {
    std::string sText;                 // bases and codes
    size_t uiLine = 0;                 // line of the header, or of the plain line
    std::vector<SeqSegment> vSegments; // its source lines, for messages
};

// How a sequence file was read.
struct SeqFile {
    size_t uiRecords = 0;     // records handed on
    uint64_t uiCodeTexts = 0; // texts from codes so far (limit uiCodeFileTextsMax)
    size_t uiWarnings = 0;    // warnings about single records, shown or not
    bool bNewReading = false; // a FASTA header, a code or U: read differently from one line per sequence
    bool bValid = true;       // no character error
    bool bTaken = true;       // no record refused
};

// Takes one record of a file as it is read; false refuses it and ends the
// reading.
using RecordTaker = std::function<bool(const SeqRecord&)>;

// forbidden.txt is read once, before the log lists it, and its entries are
// appended to vsForb0 later, at their place in the start-up order.
static bool bForbiddenLoaded;                     // LoadForbiddenFile has run
static bool bForbiddenFound;                      // forbidden.txt could be opened
static bool bForbiddenBroken;                     // it could not be read to its end
static bool bForbiddenInvalid;                    // it holds a configuration error
static std::vector<std::string> vsForbiddenLines; // its entries as used, codes expanded
// The neighbours with codes, kept for the L_ni check of CheckSequenceFiles.
static std::vector<SeqRecord> vNeighbourRecords;

void ResetSeqFiles()
{
    vsForb0.clear();
    vsStartsequences.clear();
    IndexClear(idxForb0);
    bForbiddenLoaded = false;
    bForbiddenFound = false;
    bForbiddenBroken = false;
    bForbiddenInvalid = false;
    vsForbiddenLines.clear();
    vNeighbourRecords.clear();
}

// ------------------------------------------------------------------ codes

// The bases a letter stands for, in the order A, C, G, T.
static const char* BasesOf(char c)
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

// The complement of a letter: A-T, C-G, R-Y, K-M, B-V, D-H; S, W and N are
// their own.
static char ComplementOf(char c)
{
    static const char acFrom[] = "ACGTRYKMBVDHSWN";
    static const char acTo[] = "TGCAYRMKVBHDSWN";
    const char* pc = std::strchr(acFrom, c);
    return (c != '\0' && pc != nullptr) ? acTo[pc - acFrom] : c;
}

// Reverse complement over bases and codes; for A, C, G, T that of Comp.
static std::string CompCodes(const std::string& sText)
{
    std::string sResult(sText.rbegin(), sText.rend());
    for (char& c : sResult) c = ComplementOf(c);
    return sResult;
}

// True when sv holds an IUPAC code; a text of other bytes stands for itself.
static bool HoldsCodes(std::string_view sv)
{
    return sv.find_first_of("NRYSWKMBDHV") != std::string_view::npos;
}

static bool IsNOnly(std::string_view sv)
{
    return !sv.empty() && sv.find_first_not_of('N') == std::string_view::npos;
}

// The texts one byte of sv stands for at its place: the bases of a code,
// any other byte itself.
static std::string_view ChoicesAt(std::string_view sv, size_t i)
{
    const char* pcBases = BasesOf(sv[i]);
    return *pcBases != '\0' ? std::string_view(pcBases) : sv.substr(i, 1);
}

// Number of texts sv stands for, counted up to just beyond uiCodeFileTextsMax.
static uint64_t CodeTexts(std::string_view sv)
{
    uint64_t uiTexts = 1;
    for (size_t i = 0; i < sv.size(); ++i) {
        uiTexts *= ChoicesAt(sv, i).size();
        if (uiTexts > uiCodeFileTextsMax) return uiCodeFileTextsMax + 1;
    }
    return uiTexts;
}

// Appends every text sv stands for, the last position varying fastest.
static void ExpandCodes(std::string_view sv, std::vector<std::string>& vsTexts)
{
    std::string sText;
    for (size_t i = 0; i < sv.size(); ++i) sText += ChoicesAt(sv, i)[0];
    std::vector<size_t> vuiChoice(sv.size(), 0);
    for (;;) {
        vsTexts.push_back(sText);
        // Odometer step: the last position that has a further choice takes
        // it, those after it start again from their first.
        size_t i = sv.size();
        while (i > 0 && vuiChoice[i - 1] + 1 == ChoicesAt(sv, i - 1).size()) {
            --i;
            vuiChoice[i] = 0;
            sText[i] = ChoicesAt(sv, i)[0];
        }
        if (i == 0) return;
        sText[i - 1] = ChoicesAt(sv, i - 1)[++vuiChoice[i - 1]];
    }
}

// --------------------------------------------------------------- messages

// The directory a file name is looked up in.
static std::string DirectoryOf(const std::string& sName)
{
    std::error_code ec;
    const std::filesystem::path pathFile = std::filesystem::absolute(sName, ec);
    return ec ? std::string(".") : pathFile.parent_path().string();
}

// "line L, column C" of position uiPos of the record's text.
static std::string PlaceOf(const SeqRecord& rec, size_t uiPos)
{
    size_t k = 0;
    while (k + 1 < rec.vSegments.size() && rec.vSegments[k + 1].uiAt <= uiPos) ++k;
    if (rec.vSegments.empty()) return "line " + std::to_string(rec.uiLine);
    const SeqSegment& seg = rec.vSegments[k];
    return "line " + std::to_string(seg.uiLine) + ", column " + std::to_string(seg.uiColumn + uiPos - seg.uiAt);
}

// A byte as a message shows it: printable ones quoted, others in hex.
static std::string ShownByte(char c)
{
    const unsigned char uc = static_cast<unsigned char>(c);
    if (uc >= 0x21 && uc < 0x7f) return std::string("'") + c + "'";
    static const char acHex[] = "0123456789ABCDEF";
    return std::string("character 0x") + acHex[uc >> 4] + acHex[uc & 15];
}

// A warning about one record of the file, shown for the first few.
static void RecordWarning(SeqFile& file, const std::string& sText)
{
    if (++file.uiWarnings <= uiShownRecordWarnings) ConfigWarning(sText);
}

// One warning for the record warnings that were not shown.
static void EndRecordWarnings(const SeqFile& file, const std::string& sFile)
{
    if (file.uiWarnings <= uiShownRecordWarnings) return;
    ConfigWarning(sFile + ": " + Plural(file.uiWarnings - uiShownRecordWarnings, "more warning", "more warnings") +
                  " about its records not shown");
}

// ---------------------------------------------------------------- reading

// Hands a complete record on and empties it for the next (keeping its
// buffers); false when the taker refused it.
static bool HandOn(SeqFile& file, SeqRecord& rec, const RecordTaker& fnTake)
{
    ++file.uiRecords;
    file.bTaken = fnTake(rec);
    rec.sText.clear();
    rec.vSegments.clear();
    return file.bTaken;
}

// Ends the open FASTA record: one without sequence adds nothing and is
// named in a warning.
static bool CloseRecord(const std::string& sFile, SeqFile& file, SeqRecord& rec, const std::string& sHeader,
                        const RecordTaker& fnTake)
{
    if (!rec.sText.empty()) return HandOn(file, rec, fnTake);
    RecordWarning(file,
                  sFile + " line " + std::to_string(rec.uiLine) + ": the record '" + sHeader + "' holds no sequence");
    return true;
}

// Appends the letters of one sequence line (columns from uiColumn) to rec;
// false, with a configuration error, at the first byte that is no letter.
static bool AppendLine(const std::string& sFile, std::string_view svLine, size_t uiLine, size_t uiColumn,
                       SeqRecord& rec, SeqFile& file)
{
    rec.vSegments.push_back({rec.sText.size(), uiLine, uiColumn});
    for (size_t i = 0; i < svLine.size(); ++i) {
        const char c = acLetterOf[static_cast<unsigned char>(svLine[i])];
        if (c == 0) {
            ConfigReadError(sFile + " line " + std::to_string(uiLine) + ", column " + std::to_string(uiColumn + i) +
                            ": " + ShownByte(svLine[i]) + " is " + pcLettersRead);
            return false;
        }
        if (std::strchr("ACGT", c) == nullptr || svLine[i] == 'U' || svLine[i] == 'u') file.bNewReading = true;
        rec.sText += c;
    }
    return true;
}

// Reads a sequence file (see the header) and hands each record to fnTake
// as soon as it is complete. Reading stops at the first character error,
// which clears file.bValid, or at the first record refused.
static void ReadSeqFile(std::istream& isFile, const std::string& sFile, SeqFile& file, const RecordTaker& fnTake)
{
    SeqRecord rec;
    bool bOpen = false; // a FASTA record is being joined
    std::string sHeader;
    std::string sLine;
    for (size_t uiLine = 1; ReadTextLine(isFile, sLine); ++uiLine) {
        size_t uiFrom = 0;
        // A byte order mark is what some editors put before the first line.
        if (uiLine == 1 && sLine.compare(0, 3, "\xEF\xBB\xBF") == 0) uiFrom = 3;
        const size_t uiBegin = sLine.find_first_not_of(" \t\r", uiFrom);
        if (uiBegin == std::string::npos) continue;
        const size_t uiEnd = sLine.find_last_not_of(" \t\r") + 1;
        const std::string_view svLine = std::string_view(sLine).substr(uiBegin, uiEnd - uiBegin);
        if (svLine[0] == '>') {
            if (bOpen && !CloseRecord(sFile, file, rec, sHeader, fnTake)) return;
            file.bNewReading = true;
            bOpen = true;
            rec.uiLine = uiLine;
            sHeader = std::string(svLine.substr(0, 60));
            continue;
        }
        if (!bOpen) rec.uiLine = uiLine;
        if (!AppendLine(sFile, svLine, uiLine, uiBegin + 1, rec, file)) {
            file.bValid = false;
            return;
        }
        if (!bOpen && !HandOn(file, rec, fnTake)) return;
    }
    if (bOpen) CloseRecord(sFile, file, rec, sHeader, fnTake);
}

// ---------------------------------------------------------------- cutting

// Appends a copy of sSequence to the end of vsForb0 (the tests call it too).
void WriteToForb(const std::string& sSequence)
{
    vsForb0.push_back(sSequence);
}

// Appends the window unless an entry of at most L_c letters occurs in it.
static void CutWindow(std::string_view svWindow)
{
    // The index answers that without scanning the list.
    IndexSync(idxForb0, vsForb0);
    if (!IndexFindIn(idxForb0, svWindow, 0, uiCriton)) WriteToForb(std::string(svWindow));
}

// Appends to vsForb0 every L_c window of sSequence that no entry of at most
// L_c letters already occurs in (the tests call it too).
void cut(const std::string& sSequence)
{
    if (uiCriton == 0 || sSequence.size() < uiCriton) return;
    for (size_t uiPos = 0; uiPos + uiCriton <= sSequence.size(); ++uiPos)
        CutWindow(std::string_view(sSequence).substr(uiPos, uiCriton));
}

// Cuts a text with codes: each window as every text it stands for, those
// of N only left out.
static void CutCoded(const std::string& sText)
{
    if (uiCriton == 0 || sText.size() < uiCriton) return;
    std::vector<std::string> vsTexts;
    for (size_t uiPos = 0; uiPos + uiCriton <= sText.size(); ++uiPos) {
        const std::string_view svWindow = std::string_view(sText).substr(uiPos, uiCriton);
        if (!HoldsCodes(svWindow)) {
            CutWindow(svWindow);
        } else if (!IsNOnly(svWindow)) {
            vsTexts.clear();
            ExpandCodes(svWindow, vsTexts);
            for (const std::string& sWindow : vsTexts) CutWindow(sWindow);
        }
    }
}

// Cuts one record of the included or neighbouring file and its reverse
// complement. False, with a configuration error, when a window stands for
// more than uiCodeTextsMax texts or the file's texts from codes would pass
// uiCodeFileTextsMax; nothing is cut then.
static bool CutRecord(const std::string& sFile, const SeqRecord& rec, SeqFile& file)
{
    if (!HoldsCodes(rec.sText)) {
        cut(rec.sText);
        cut(Comp(rec.sText));
        return true;
    }
    // The windows of the reverse complement stand for as many texts as
    // those of the text, so the text's windows are counted twice.
    uint64_t uiTexts = 0;
    uint64_t uiNOnly = 0;
    for (size_t uiPos = 0; uiCriton > 0 && uiPos + uiCriton <= rec.sText.size(); ++uiPos) {
        const std::string_view svWindow = std::string_view(rec.sText).substr(uiPos, uiCriton);
        const uint64_t uiWindowTexts = CodeTexts(svWindow);
        if (uiWindowTexts == 1) continue;
        if (IsNOnly(svWindow)) {
            ++uiNOnly;
            continue;
        }
        if (uiWindowTexts > uiCodeTextsMax) {
            ConfigReadError(sFile + " " + PlaceOf(rec, uiPos) + ": the window '" + std::string(svWindow) +
                            "' stands for " + (uiWindowTexts > uiCodeFileTextsMax ? "more than " : "") +
                            std::to_string(std::min(uiWindowTexts, uiCodeFileTextsMax)) + " texts; at most " +
                            std::to_string(uiCodeTextsMax) + " are expanded per window");
            return false;
        }
        uiTexts += 2 * uiWindowTexts;
    }
    if (file.uiCodeTexts + uiTexts > uiCodeFileTextsMax) {
        ConfigReadError(sFile + " line " + std::to_string(rec.uiLine) + ": the codes of the file stand for more than " +
                        std::to_string(uiCodeFileTextsMax) + " windows; at most " + std::to_string(uiCodeFileTextsMax) +
                        " are expanded per file");
        return false;
    }
    file.uiCodeTexts += uiTexts;
    CutCoded(rec.sText);
    CutCoded(CompCodes(rec.sText));
    if (uiNOnly > 0)
        RecordWarning(file, sFile + " line " + std::to_string(rec.uiLine) + ": " +
                                Plural(uiNOnly, "window", "windows") +
                                " of N only left out (each would forbid every strand)");
    return true;
}

// ------------------------------------------------------------ the loaders

// Whether the console names a sequence file it applied and what it added.
// On a terminal always, so that no file (a stray forbidden.txt) applies
// unseen; in a script only when the file was read by the newer rules
// (FASTA records, codes, U), so that a plain file's run prints what it
// always printed.
static bool NameAppliedFile(bool bNewReading)
{
    return bNewReading || isatty(STDERR_FILENO) == 1;
}

std::istream* ReadSeqSource(const std::string& sName, std::ifstream& ifsFile)
{
    if (sName == "-") return &std::cin;
    ifsFile.open(sName);
    return ifsFile.is_open() ? &ifsFile : nullptr;
}

// Cuts the records of a window file (the included file, or that of
// --avoid) from isFile into vsForb0, with the notes and warnings of the
// included file; sName names it and sKey the key or option that named it.
static void CutWindowFile(std::istream& isFile, const std::string& sName, const std::string& sKey)
{
    const size_t uiBefore = vsForb0.size();
    SeqFile file;
    ReadSeqFile(isFile, sName, file, [&](const SeqRecord& rec) {
        // A record shorter than L_c holds no window: the text it names is
        // not kept out of the strands. An L_c beyond its range is reported
        // by validation.
        if (rec.sText.size() < uiCriton && uiCriton <= uiCritonMax)
            RecordWarning(file, sName + " line " + std::to_string(rec.uiLine) + ": '" + rec.sText +
                                    "' is shorter than L_c (" + std::to_string(uiCriton) +
                                    " bases) and adds no window");
        return CutRecord(sName, rec, file);
    });
    CheckInputRead(isFile, sName, 3);
    EndRecordWarnings(file, sName);
    std::cout << vsForb0.size() << " forbidden critons" << std::endl;
    // After an error validation ends the run: nothing more to say.
    if (!file.bValid || !file.bTaken) return;
    const size_t uiAdded = vsForb0.size() - uiBefore;
    const std::string sWhat = sKey == "Included" ? "Included file '" : "File '";
    if (uiAdded == 0)
        ConfigWarning(sWhat + sName + "' adds nothing (" + (sKey == "Included" ? "key " : "option ") + sKey +
                      ", read in " + DirectoryOf(sName) + ")");
    if (NameAppliedFile(file.bNewReading))
        std::cerr << sName << " (" << sKey << "): " << Plural(file.uiRecords, "record", "records") << ", "
                  << Plural(uiAdded, "window", "windows") << std::endl;
}

void LoadIncludedFile()
{
    // A name is held up to a NUL in it: the part that opening uses, so that
    // the messages and the log name the file that was read.
    FileName.resize(std::strlen(FileName.c_str()));
    // "-" is standard input only where --included gave it; a configuration
    // file names a file called "-" as it always did.
    const bool bStdin = FileName == "-" && SettingSourceOf("Included") == eSourceOption;
    std::ifstream ifsIncluded;
    std::istream* pisIncluded = bStdin ? ReadSeqSource(FileName, ifsIncluded) : &ifsIncluded;
    if (!bStdin) ifsIncluded.open(FileName);
    if (!bStdin && !ifsIncluded.is_open()) {
        bPredefinedUsed = false;
        std::cout << "File <<" << FileName << ">> not found!" << std::endl;
        const std::string sMissing =
            "Included file '" + FileName + "' not found (key Included, searched in " + DirectoryOf(FileName) + ")";
        // Nobody reads the console of a batch run: a constraint that was
        // asked for must not be dropped silently.
        if (!ConsoleAttended()) {
            std::cerr << sMissing << std::endl;
            ConsoleErrorOut() << "Exiting program." << std::flush;
            ExitProgram(3);
        }
        ConfigWarning(sMissing);
        return;
    }
    bPredefinedUsed = true;
    CutWindowFile(*pisIncluded, FileName, "Included");
}

void LoadAvoidFile(const std::string& sName)
{
    std::ifstream ifsAvoid;
    std::istream* pisAvoid = ReadSeqSource(sName, ifsAvoid);
    if (pisAvoid == nullptr) {
        std::cerr << "File '" << sName << "' not found (option --avoid, searched in " << DirectoryOf(sName) << ")"
                  << std::endl;
        ExitProgram(3);
    }
    CutWindowFile(*pisAvoid, sName == "-" ? std::string("standard input") : sName, "--avoid");
}

// Asks whether to go on without neighbouring sequences; ends the run on no.
static void AskContinueWithoutNeighbours()
{
    std::cout << "Continue without neighboringsequences? [y]" << std::endl;
    char cAnswer = ' ';
    if (!ReadConsoleChar(cAnswer)) cAnswer = ' ';
    if (cAnswer == 'y') return;
    ConsoleErrorOut() << "Exiting program." << std::flush;
    ExitProgram(3);
}

void LoadNeighbouringFile()
{
    cFileNameNeighboursequences.resize(std::strlen(cFileNameNeighboursequences.c_str()));
    const std::string& sFile = cFileNameNeighboursequences;
    std::ifstream ifsNeighbours(sFile);
    if (!ifsNeighbours.is_open()) {
        bNeighboringsequences = false;
        std::cout << "File <<" << sFile << ">> not found!" << std::endl;
        ConfigWarning("Neighboring file '" + sFile + "' not found (key Neighboring, searched in " + DirectoryOf(sFile) +
                      ")");
        AskContinueWithoutNeighbours();
        return;
    }
    const size_t uiLinesBefore = vsStartsequences.size();
    const size_t uiForbBefore = vsForb0.size();
    SeqFile file;
    ReadSeqFile(ifsNeighbours, sFile, file, [&](const SeqRecord& rec) {
        // Every record is one neighbour, however short: it is written
        // beside a strand and its L_ni pieces are kept out of the later ones.
        vsStartsequences.push_back(rec.sText);
        if (HoldsCodes(rec.sText)) vNeighbourRecords.push_back(rec);
        return CutRecord(sFile, rec, file);
    });
    CheckInputRead(ifsNeighbours, sFile, 3);
    EndRecordWarnings(file, sFile);
    // An empty file is treated like a missing one: neighbouring mode must
    // not begin without a sequence to pair with. After a character error
    // validation ends the run; there is nothing to ask.
    if (vsStartsequences.size() == uiLinesBefore) {
        bNeighboringsequences = false;
        if (!file.bValid) return;
        std::cout << "File <<" << sFile << ">> holds no sequences!" << std::endl;
        ConfigWarning("Neighboring file '" + sFile + "' holds no sequences (key Neighboring, read in " +
                      DirectoryOf(sFile) + ")");
        AskContinueWithoutNeighbours();
        return;
    }
    bNeighboringsequences = true;
    std::cout << vsForb0.size() << " forbidden critons" << std::endl;
    std::cout << vsStartsequences.size() << " in vsStartsequences" << std::endl;
    if (file.bValid && file.bTaken && NameAppliedFile(file.bNewReading))
        std::cerr << sFile << " (Neighboring): " << Plural(file.uiRecords, "neighbour", "neighbours") << ", "
                  << Plural(vsForb0.size() - uiForbBefore, "window", "windows") << std::endl;
}

std::string ForbiddenFileName()
{
    return sOptForbiddenFile.empty() ? std::string("forbidden.txt") : sOptForbiddenFile;
}

// An entry longer than L_s can never occur in a strand of a run: it is
// named, so that an adapter put there is not taken for kept out.
static void WarnLongEntry(const SeqRecord& rec, SeqFile& file)
{
    if (!sOptCheckFile.empty() || uiLength == 0 || rec.sText.size() <= uiLength) return;
    const std::string sShown = rec.sText.size() <= 40 ? rec.sText : rec.sText.substr(0, 40) + "...";
    RecordWarning(file, ForbiddenFileName() + " line " + std::to_string(rec.uiLine) + ": the entry '" + sShown + "' (" +
                            std::to_string(rec.sText.size()) + " bases) is longer than L_s (" +
                            std::to_string(uiLength) + " bases) and can never match; --avoid keeps its windows out");
}

// Takes a record of forbidden.txt as entries: without codes whole, with
// codes as every text it stands for, of N only not at all. False when the
// file's texts from codes would pass the limit.
static bool TakeForbiddenRecord(const SeqRecord& rec, SeqFile& file)
{
    const std::string sLine = ForbiddenFileName() + " line " + std::to_string(rec.uiLine) + ": ";
    const uint64_t uiTexts = CodeTexts(rec.sText);
    WarnLongEntry(rec, file);
    if (uiTexts == 1) {
        vsForbiddenLines.push_back(rec.sText);
    } else if (IsNOnly(rec.sText)) {
        RecordWarning(file,
                      sLine + "the entry '" + rec.sText + "' of N only is left out (it would forbid every strand)");
    } else if (uiTexts > uiCodeTextsMax) {
        ConfigReadError(sLine + "the entry '" + rec.sText + "' stands for " +
                        (uiTexts > uiCodeFileTextsMax ? "more than " : "") +
                        std::to_string(std::min(uiTexts, uiCodeFileTextsMax)) + " texts; at most " +
                        std::to_string(uiCodeTextsMax) + " are expanded per entry");
        bForbiddenInvalid = true;
    } else if (file.uiCodeTexts + uiTexts > uiCodeFileTextsMax) {
        ConfigReadError(sLine + "the codes of the file stand for more than " + std::to_string(uiCodeFileTextsMax) +
                        " entries; at most " + std::to_string(uiCodeFileTextsMax) + " are expanded per file");
        bForbiddenInvalid = true;
        return false;
    } else {
        file.uiCodeTexts += uiTexts;
        ExpandCodes(rec.sText, vsForbiddenLines);
    }
    return true;
}

// Reads the forbidden file once (later calls do nothing): its entries,
// codes expanded, are kept for Read. A file named by --forbidden that
// cannot be opened ends the run with status 3.
static void LoadForbiddenFile()
{
    if (bForbiddenLoaded) return;
    bForbiddenLoaded = true;
    const std::string sName = ForbiddenFileName();
    std::ifstream ifsForbidden(sName);
    bForbiddenFound = ifsForbidden.is_open();
    if (!bForbiddenFound && !sOptForbiddenFile.empty()) {
        std::cerr << "File '" << sName << "' not found (option --forbidden, searched in " << DirectoryOf(sName) << ")"
                  << std::endl;
        ExitProgram(3);
    }
    if (!bForbiddenFound) return;
    SeqFile file;
    ReadSeqFile(ifsForbidden, sName, file, [&](const SeqRecord& rec) { return TakeForbiddenRecord(rec, file); });
    bForbiddenBroken = ifsForbidden.bad();
    if (bForbiddenBroken) return;
    EndRecordWarnings(file, sName);
    if (!file.bValid) bForbiddenInvalid = true;
    if (bForbiddenInvalid) return;
    if (vsForbiddenLines.empty())
        ConfigWarning(sName + " adds nothing: it holds no entry (read in " + DirectoryOf(sName) + ")");
    if (NameAppliedFile(file.bNewReading))
        std::cerr << sName << ": " << Plural(file.uiRecords, "entry", "entries") << ", "
                  << Plural(vsForbiddenLines.size(), "text", "texts") << " after codes" << std::endl;
}

// The L_ni pieces of one neighbour with codes, against the limits; false
// after a configuration error.
static bool CheckNeighbourPieces(const SeqRecord& rec, size_t L, SeqFile& file)
{
    const std::string& sFile = cFileNameNeighboursequences;
    const std::string sRev = CompCodes(rec.sText);
    uint64_t uiPieces = 0;
    uint64_t uiNOnly = 0;
    for (size_t k = 0; k + L <= sRev.size(); ++k) {
        const std::string_view svPiece = std::string_view(sRev).substr(k, L);
        const uint64_t uiTexts = CodeTexts(svPiece);
        if (uiTexts == 1) continue;
        if (IsNOnly(svPiece)) {
            ++uiNOnly;
            continue;
        }
        // The piece faces the stretch of the neighbour that ends where it begins.
        const size_t uiAt = sRev.size() - L - k;
        if (uiTexts > uiCodeTextsMax) {
            ConfigReadError(sFile + " " + PlaceOf(rec, uiAt) + ": the L_ni piece opposite '" +
                            rec.sText.substr(uiAt, L) + "' stands for " +
                            (uiTexts > uiCodeFileTextsMax ? "more than " : "") +
                            std::to_string(std::min(uiTexts, uiCodeFileTextsMax)) + " texts; at most " +
                            std::to_string(uiCodeTextsMax) + " are expanded per piece");
            return false;
        }
        uiPieces += uiTexts;
        if (uiPieces > uiCodePiecesMax) {
            ConfigReadError(sFile + " line " + std::to_string(rec.uiLine) + ": the L_ni pieces of the neighbour " +
                            "stand for more than " + std::to_string(uiCodePiecesMax) + " texts; at most " +
                            std::to_string(uiCodePiecesMax) + " are expanded per neighbour");
            return false;
        }
    }
    if (uiNOnly > 0)
        RecordWarning(file, sFile + " line " + std::to_string(rec.uiLine) + ": " +
                                Plural(uiNOnly, "L_ni piece", "L_ni pieces") +
                                " of N only left out (each would forbid every strand)");
    return true;
}

void CheckSequenceFiles()
{
    LoadForbiddenFile();
    // L_ni 0 is refused by validation.
    if (!bNeighboringsequences || uiHairpinStartsequences == 0) return;
    SeqFile file;
    for (const SeqRecord& rec : vNeighbourRecords)
        if (!CheckNeighbourPieces(rec, uiHairpinStartsequences, file)) return;
    EndRecordWarnings(file, cFileNameNeighboursequences);
}

const std::vector<std::string>* ForbiddenEntries()
{
    LoadForbiddenFile();
    return bForbiddenFound ? &vsForbiddenLines : nullptr;
}

bool ForbiddenFileBroken()
{
    LoadForbiddenFile();
    return bForbiddenBroken;
}

void Read()
{
    LoadForbiddenFile();
    if (!bForbiddenFound) {
        std::cout << "No file with forbidden sequences found. If needed, please create file "
                     "<<forbidden.txt>> with one sequence per line."
                  << std::endl
                  << std::endl;
        return;
    }
    if (bForbiddenBroken) {
        std::cerr << "Error reading <<" << ForbiddenFileName() << ">>. Exit programm." << std::endl;
        ExitProgram(3);
    }
    // Its errors were reported when it was read; a run without them would
    // make strands that hold what the file forbids.
    if (bForbiddenInvalid) ExitProgram(5);
    for (const std::string& sEntry : vsForbiddenLines) WriteToForb(sEntry);
}

void NeighbourPieces(const std::string& sNeighbour, size_t L, std::vector<std::string>& vsPieces)
{
    const std::string sRev = CompCodes(sNeighbour);
    for (size_t k = 0; k + L <= sRev.size(); ++k) {
        const std::string_view svPiece = std::string_view(sRev).substr(k, L);
        if (!HoldsCodes(svPiece)) vsPieces.emplace_back(svPiece);
        else if (!IsNOnly(svPiece) && CodeTexts(svPiece) <= uiCodeTextsMax) ExpandCodes(svPiece, vsPieces);
    }
}
