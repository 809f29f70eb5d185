#include "modDemuxReads.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "modCheckRead.h"
#include "modShared.h"

// The decompressed text is read in pieces of this size; a line longer than
// the buffer grows it.
static const size_t uiReadsBuffer = size_t(1) << 20;
// zlib's own input buffer: large reads of the compressed file.
static const unsigned uiGzBuffer = 1u << 18;
// The longest barcode: its 2-bit code with a marker bit fits in 64 bits.
static const size_t uiLongestBarcode = 31;
// A text quoted in a message is cut to this many characters.
static const size_t uiQuoted = 60;

static std::string Quoted(const std::string& s)
{
    return "'" + (s.size() > uiQuoted ? s.substr(0, uiQuoted) + "..." : s) + "'";
}

static std::string RecordPrefix(const ReadsFile& rf, uint64_t uiRecord)
{
    return rf.sName + " record " + std::to_string(uiRecord) + ": ";
}

// zlib's reason for a failed read, or "" when the stream is fine.
static std::string GzFault(ReadsFile& rf)
{
    int iErr = Z_OK;
    const char* pcText = gzerror(gzFile(rf.pGz), &iErr);
    if (iErr == Z_OK || iErr == Z_STREAM_END) return "";
    if (iErr == Z_BUF_ERROR) return "the compressed data ends inside a gzip member (the file is cut short)";
    if (iErr == Z_ERRNO) return std::strerror(errno);
    return std::string("the compressed data is damaged (") + (pcText != nullptr ? pcText : "zlib error") + ")";
}

// Moves what is left to the front and fills the buffer from zlib. Returns
// "" or zlib's reason.
static std::string Refill(ReadsFile& rf)
{
    std::memmove(rf.pcBuffer.get(), rf.pcBuffer.get() + rf.uiBegin, rf.uiEnd - rf.uiBegin);
    rf.uiEnd -= rf.uiBegin;
    rf.uiBegin = 0;
    while (!rf.bEof && rf.uiEnd < rf.uiCapacity) {
        const int iGot = gzread(gzFile(rf.pGz), rf.pcBuffer.get() + rf.uiEnd, unsigned(rf.uiCapacity - rf.uiEnd));
        if (iGot < 0) return GzFault(rf);
        if (iGot == 0) {
            const std::string sFault = GzFault(rf);
            if (!sFault.empty()) return sFault;
            rf.bEof = true;
        }
        rf.uiEnd += size_t(iGot);
    }
    rf.uiBytesRead = uint64_t(gzoffset(gzFile(rf.pGz)));
    return "";
}

// The next line (without its line end, a carriage return dropped) as a
// view into the buffer, valid until the next call. Returns 1 for a line, 0
// at the end of the file, -1 on a fault.
static int NextLine(ReadsFile& rf, std::string_view& svLine, std::string& sError)
{
    for (;;) {
        const char* pcStart = rf.pcBuffer.get() + rf.uiBegin;
        const void* pNl = std::memchr(pcStart, '\n', rf.uiEnd - rf.uiBegin);
        if (pNl != nullptr || (rf.bEof && rf.uiEnd > rf.uiBegin)) {
            const size_t uiLen =
                pNl != nullptr ? size_t(static_cast<const char*>(pNl) - pcStart) : rf.uiEnd - rf.uiBegin;
            svLine = std::string_view(pcStart, uiLen);
            if (!svLine.empty() && svLine.back() == '\r') svLine.remove_suffix(1);
            rf.uiBegin += uiLen + (pNl != nullptr ? 1 : 0);
            return 1;
        }
        if (rf.bEof) return 0;
        // A line longer than the buffer: the buffer doubles.
        if (rf.uiBegin == 0 && rf.uiEnd == rf.uiCapacity) {
            std::unique_ptr<char[]> pcBigger(new char[2 * rf.uiCapacity]);
            std::memcpy(pcBigger.get(), rf.pcBuffer.get(), rf.uiEnd);
            rf.pcBuffer = std::move(pcBigger);
            rf.uiCapacity *= 2;
        }
        const std::string sFault = Refill(rf);
        if (!sFault.empty()) {
            sError = rf.sName + ": " + sFault;
            return -1;
        }
    }
}

// Upper case of every letter; 0 for anything else.
static constexpr std::array<char, 256> ReadLetters()
{
    std::array<char, 256> acLetters{};
    for (int c = 'A'; c <= 'Z'; ++c) acLetters[size_t(c)] = char(c);
    for (int c = 'a'; c <= 'z'; ++c) acLetters[size_t(c)] = char(c - 'a' + 'A');
    return acLetters;
}
static constexpr std::array<char, 256> acReadLetter = ReadLetters();

// Appends the letters of a read's line in upper case; any letter is kept
// (N and IUPAC codes match no barcode base), anything else is a fault at
// uiBad.
static bool TakeBases(std::string& sSeq, std::string_view svLine, size_t& uiBad)
{
    const size_t uiOld = sSeq.size();
    sSeq.resize(uiOld + svLine.size());
    char* pcOut = sSeq.data() + uiOld;
    char cAll = 1;
    for (size_t i = 0; i < svLine.size(); ++i) {
        pcOut[i] = acReadLetter[static_cast<unsigned char>(svLine[i])];
        cAll = cAll != 0 && pcOut[i] != 0 ? cAll : 0;
    }
    if (cAll != 0) return true;
    for (uiBad = 0; acReadLetter[static_cast<unsigned char>(svLine[uiBad])] != 0;) ++uiBad;
    return false;
}

static std::string BadLetter(const ReadsFile& rf, uint64_t uiRecord, std::string_view svLine, size_t uiBad)
{
    return RecordPrefix(rf, uiRecord) + "the sequence holds " + Quoted(std::string(1, svLine[uiBad])) +
           ", which is no base (at " + std::to_string(uiBad + 1) + ")";
}

// FASTQ: four lines, "@header", bases, "+" (optionally the header again),
// qualities as many as bases; svLine holds the first.
static int NextFastq(ReadsFile& rf, DemuxRecord& rec, std::string& sError, std::string_view svLine)
{
    const uint64_t uiRecord = rf.uiRecords + 1;
    if (svLine.empty() || svLine[0] != '@') {
        sError = RecordPrefix(rf, uiRecord) + "a FASTQ record must start with '@', not " + Quoted(std::string(svLine));
        return -1;
    }
    rec.sHeader.assign(svLine.substr(1));
    rec.sSeq.clear();
    int iGot = NextLine(rf, svLine, sError);
    size_t uiBad = 0;
    if (iGot > 0 && !TakeBases(rec.sSeq, svLine, uiBad)) {
        sError = BadLetter(rf, uiRecord, svLine, uiBad);
        return -1;
    }
    if (iGot > 0) iGot = NextLine(rf, svLine, sError);
    if (iGot > 0 && (svLine.empty() || svLine[0] != '+')) {
        sError = RecordPrefix(rf, uiRecord) + "the third line must start with '+', not " + Quoted(std::string(svLine));
        return -1;
    }
    if (iGot > 0) iGot = NextLine(rf, svLine, sError);
    if (iGot < 0) return -1;
    if (iGot == 0) {
        sError = RecordPrefix(rf, uiRecord) + "the file ends inside the record (truncated FASTQ)";
        return -1;
    }
    rec.sQual.assign(svLine);
    if (rec.sQual.size() != rec.sSeq.size()) {
        sError = RecordPrefix(rf, uiRecord) + "the quality line holds " + std::to_string(rec.sQual.size()) +
                 " characters, the sequence " + std::to_string(rec.sSeq.size()) + " bases";
        return -1;
    }
    rf.uiRecords = uiRecord;
    return 1;
}

// FASTA: a ">" header (sHeader) and the lines up to the next header, joined.
static int NextFasta(ReadsFile& rf, DemuxRecord& rec, std::string& sError, const std::string& sHeader)
{
    const uint64_t uiRecord = rf.uiRecords + 1;
    rec.sHeader.assign(sHeader, 1);
    rec.sSeq.clear();
    rec.sQual.clear();
    std::string_view svLine;
    rf.sPendingHeader.clear();
    for (;;) {
        const int iGot = NextLine(rf, svLine, sError);
        if (iGot < 0) return -1;
        if (iGot == 0) break;
        if (!svLine.empty() && svLine[0] == '>') {
            rf.sPendingHeader.assign(svLine);
            break;
        }
        size_t uiBad = 0;
        if (!TakeBases(rec.sSeq, svLine, uiBad)) {
            sError = BadLetter(rf, uiRecord, svLine, uiBad);
            return -1;
        }
    }
    rf.uiRecords = uiRecord;
    return 1;
}

std::string OpenReads(ReadsFile& rf, const std::string& sName)
{
    CloseReads(rf);
    rf = ReadsFile();
    rf.sName = sName;
    errno = 0;
    gzFile gz = gzopen(sName.c_str(), "rb");
    if (gz == nullptr) return sName + ": cannot be opened (" + std::strerror(errno != 0 ? errno : ENOMEM) + ")";
    gzbuffer(gz, uiGzBuffer);
    rf.pGz = gz;
    rf.pcBuffer.reset(new char[uiReadsBuffer]);
    rf.uiCapacity = uiReadsBuffer;
    return "";
}

int NextRead(ReadsFile& rf, DemuxRecord& rec, std::string& sError)
{
    if (rf.bFormatKnown && rf.bFasta) {
        if (rf.sPendingHeader.empty()) return 0;
        const std::string sHeader = rf.sPendingHeader;
        return NextFasta(rf, rec, sError, sHeader);
    }
    // Blank lines between records (and at the end) are passed over.
    std::string_view svLine;
    int iGot = 0;
    do iGot = NextLine(rf, svLine, sError);
    while (iGot > 0 && svLine.empty());
    if (iGot <= 0) return iGot;
    if (!rf.bFormatKnown) {
        rf.bFormatKnown = true;
        rf.bFasta = svLine[0] == '>';
    }
    if (rf.bFasta) return NextFasta(rf, rec, sError, std::string(svLine));
    return NextFastq(rf, rec, sError, svLine);
}

void CloseReads(ReadsFile& rf)
{
    if (rf.pGz != nullptr) gzclose(gzFile(rf.pGz));
    rf.pGz = nullptr;
}

std::string ReadId(const std::string& sHeader)
{
    std::string sId = sHeader.substr(0, sHeader.find_first_of(" \t"));
    if (sId.size() >= 2 && sId[sId.size() - 2] == '/' && (sId.back() == '1' || sId.back() == '2'))
        sId.resize(sId.size() - 2);
    return sId;
}

// The first line of a file that is not blank, without reading further.
static std::string FirstLine(std::istream& isText)
{
    std::string sLine;
    while (ReadTextLine(isText, sLine))
        if (sLine.find_first_not_of(" \t") != std::string::npos) return sLine;
    return "";
}

static std::string LowerText(std::string s)
{
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return s;
}

// True when sHeader is a table's header row naming a "sequence" column and
// a "name" or "id" column: the table names its barcodes.
static bool NamingTableHeader(const std::string& sHeader)
{
    const char cSeparator = sHeader.find('\t') != std::string::npos ? '\t' : ',';
    bool bSeq = false, bName = false;
    for (const std::string& sField : CheckTableFields(sHeader, cSeparator)) {
        const std::string sLower = LowerText(sField);
        bSeq = bSeq || sLower == "sequence";
        bName = bName || sLower == "name" || sLower == "id";
    }
    return bSeq && bName;
}

// A name is used as a file name in the output directory: no slash, no
// leading dot, none of the names of the other outputs.
static bool UsableName(const std::string& sName)
{
    static const char* const apcTaken[] = {"unassigned", "ambiguous", "counts", "summary", "assignments"};
    if (sName.empty() || sName[0] == '.' || sName.find('/') != std::string::npos) return false;
    for (char c : sName)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    for (const char* pcTaken : apcTaken)
        if (sName == pcTaken) return false;
    return true;
}

// The checks that make the barcodes a set; "" when they pass.
static std::string CheckBarcodeSet(const BarcodeSet& bs)
{
    const std::string& sFile = bs.sFile;
    if (bs.vsSeq.empty()) return sFile + ": holds no barcode";
    std::unordered_map<std::string, size_t> mapSeq, mapName;
    for (size_t k = 0; k < bs.vsSeq.size(); ++k) {
        const std::string sWhere = sFile + " barcode " + std::to_string(k + 1) + " (" + Quoted(bs.vsName[k]) + "): ";
        if (bs.vsSeq[k].find_first_not_of("ACGT") != std::string::npos)
            return sWhere + "not a barcode of A, C, G, T: " + Quoted(bs.vsSeq[k]);
        if (bs.vsSeq[k].size() > uiLongestBarcode)
            return sWhere + std::to_string(bs.vsSeq[k].size()) + " bases; barcodes may be at most " +
                   std::to_string(uiLongestBarcode) + " bases long";
        if (bs.vsSeq[k].size() != bs.vsSeq[0].size())
            return sWhere + std::to_string(bs.vsSeq[k].size()) + " bases, barcode 1 " +
                   std::to_string(bs.vsSeq[0].size()) + ": the barcodes of a set must be of one length";
        if (!UsableName(bs.vsName[k]))
            return sWhere + "the name cannot name a file (empty, a '/', a leading '.', or one of unassigned, "
                            "ambiguous, counts, summary, assignments)";
        const auto [itSeq, bNewSeq] = mapSeq.emplace(bs.vsSeq[k], k);
        if (!bNewSeq) return sWhere + "the same sequence as barcode " + std::to_string(itSeq->second + 1);
        const auto [itName, bNewName] = mapName.emplace(bs.vsName[k], k);
        if (!bNewName) return sWhere + "the same name as barcode " + std::to_string(itName->second + 1);
    }
    return "";
}

std::string ReadBarcodeSet(const std::string& sName, BarcodeSet& bs)
{
    bs = BarcodeSet();
    bs.sFile = sName;
    std::ifstream isFile(sName, std::ios::binary);
    if (!isFile) return sName + ": cannot be opened (" + std::strerror(errno) + ")";
    const std::string sFirst = FirstLine(isFile);
    isFile.clear();
    isFile.seekg(0);
    // FASTA and tables with names are read as written: the set's own checks
    // judge their letters. A set file or a list is read as the check reads
    // it, its strands named in file order.
    const bool bNamed = !sFirst.empty() && (sFirst[0] == '>' || NamingTableHeader(sFirst));
    CheckRead cr;
    ReadCheckStrands(isFile, sName, cr, bNamed);
    if (!bNamed && !cr.vsNotStrands.empty()) return cr.vsNotStrands[0];
    bs.vsSeq = std::move(cr.vsStrands);
    bs.vsName = std::move(cr.vsNames);
    bs.vsName.resize(bs.vsSeq.size());
    if (!bNamed)
        for (size_t k = 0; k < bs.vsSeq.size(); ++k) bs.vsName[k] = "bc" + std::to_string(k + 1);
    if (isFile.bad()) return sName + ": cannot be read to its end";
    return CheckBarcodeSet(bs);
}
