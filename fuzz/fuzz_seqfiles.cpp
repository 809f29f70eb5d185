// The three sequence-file loaders on arbitrary file contents, criton
// lengths 1..14 and L_ni 1..16, compared with a plain model of the rules:
// records are lines, or FASTA records joined; blanks, tabs and carriage
// returns at the ends of a line and empty lines go; bases and IUPAC codes in
// either case, U as T, any other byte ends the file with an error. Windows of
// every record and of its reverse complement are listed once unless an entry
// of at most L_c letters already occurs in them, a window with codes as every
// text it stands for, one of N only left out, one of more than 4096 texts or
// a file past 2^20 texts refused; forbidden.txt records taken whole or
// expanded. The neighbour pieces of L_ni are compared with the model too.
// Input: byte 0 the criton length and L_ni, byte 1 up to four operations
// (two bits each: included file, neighbouring file, forbidden.txt, stop),
// then sections split at the line "%%": the included file, the neighbouring
// file, forbidden.txt, standard input. A missing section is a missing file.
// A table of hostile inputs runs before the first input.
#include <cstdint>
#include <set>

#include "fuzz_support.h"
#include "literal_checks.h"

// Plain model of the lists the loaders fill.
static std::vector<std::string> vsModelForb;
static std::vector<std::string> vsModelStart;
static std::set<std::string> setModelListed; // entries of exactly L_c letters
static std::set<std::string> setModelShort;  // entries shorter than L_c

static const std::string sModelCodes = "NRYSWKMBDHV";

static void ModelWriteToForb(const std::string& sEntry)
{
    vsModelForb.push_back(sEntry);
    if (sEntry.size() == uiCriton) setModelListed.insert(sEntry);
    if (sEntry.size() < uiCriton) setModelShort.insert(sEntry);
}

static bool ModelCovered(const std::string& sWindow)
{
    if (setModelListed.count(sWindow) != 0) return true;
    for (const std::string& sEntry : setModelShort)
        if (sWindow.find(sEntry) != std::string::npos) return true;
    return false;
}

static std::string ModelBases(char c)
{
    static const char* const apcBases[] = {"ACGT", "AG", "CT", "CG", "AT", "GT", "AC", "CGT", "AGT", "ACT", "ACG"};
    const size_t uiAt = sModelCodes.find(c);
    return uiAt == std::string::npos ? std::string(1, c) : apcBases[uiAt];
}

static bool ModelHasCodes(const std::string& s)
{
    return s.find_first_of(sModelCodes) != std::string::npos;
}

static bool ModelNOnly(const std::string& s)
{
    return !s.empty() && s.find_first_not_of('N') == std::string::npos;
}

static uint64_t ModelCount(const std::string& s)
{
    uint64_t uiProduct = 1;
    for (char c : s) uiProduct = std::min<uint64_t>(uiProduct * ModelBases(c).size(), uint64_t(1) << 40);
    return uiProduct;
}

// Every text s stands for, built position by position.
static std::vector<std::string> ModelExpand(const std::string& s)
{
    std::vector<std::string> vsTexts{""};
    for (char c : s) {
        std::vector<std::string> vsLonger;
        for (const std::string& sText : vsTexts)
            for (char cBase : ModelBases(c)) vsLonger.push_back(sText + cBase);
        vsTexts.swap(vsLonger);
    }
    return vsTexts;
}

static std::string ModelComp(const std::string& s)
{
    static const std::string sFrom = "ACGTRYKMBVDHSWN", sTo = "TGCAYRMKVBHDSWN";
    std::string sRev(s.rbegin(), s.rend());
    for (char& c : sRev) c = sTo[sFrom.find(c)];
    return sRev;
}

static void ModelCut(const std::string& sText)
{
    for (size_t uiPos = 0; uiPos + uiCriton <= sText.size(); ++uiPos) {
        const std::string sWindow = sText.substr(uiPos, uiCriton);
        if (ModelNOnly(sWindow)) continue;
        for (const std::string& s : ModelExpand(sWindow))
            if (!ModelCovered(s)) ModelWriteToForb(s);
    }
}

// A file as the model reads it.
struct ModelFile {
    std::vector<std::string> vsRecords;
    bool bValid = true;
    std::string sErrorPlace; // "line L, column C" of the first bad byte
};

static ModelFile ModelRead(const std::string& sText)
{
    ModelFile file;
    std::istringstream iss(sText);
    std::string sLine, sRecord;
    bool bFasta = false;
    for (size_t uiLine = 1; std::getline(iss, sLine); ++uiLine) {
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        size_t uiFrom = (uiLine == 1 && sLine.compare(0, 3, "\xEF\xBB\xBF") == 0) ? 3 : 0;
        while (uiFrom < sLine.size() && std::string(" \t\r").find(sLine[uiFrom]) != std::string::npos) ++uiFrom;
        size_t uiTo = sLine.size();
        while (uiTo > uiFrom && std::string(" \t\r").find(sLine[uiTo - 1]) != std::string::npos) --uiTo;
        if (uiFrom == uiTo) continue;
        if (sLine[uiFrom] == '>') {
            if (bFasta && !sRecord.empty()) file.vsRecords.push_back(sRecord);
            sRecord.clear();
            bFasta = true;
            continue;
        }
        std::string sLetters;
        for (size_t i = uiFrom; i < uiTo; ++i) {
            const char c = char(std::toupper(static_cast<unsigned char>(sLine[i])));
            if (std::string("ACGTU").find(c) == std::string::npos && sModelCodes.find(c) == std::string::npos) {
                file.bValid = false;
                file.sErrorPlace = "line " + std::to_string(uiLine) + ", column " + std::to_string(i + 1);
                return file;
            }
            sLetters += c == 'U' ? 'T' : c;
        }
        if (bFasta) sRecord += sLetters;
        else file.vsRecords.push_back(sLetters);
    }
    if (bFasta && !sRecord.empty()) file.vsRecords.push_back(sRecord);
    return file;
}

// Cuts the records of the included or neighbouring file up to the first
// that is refused, where reading ends; returns the number of records read,
// the refused one included.
static size_t ModelCutRecords(const std::vector<std::string>& vsRecords, bool& bRefused)
{
    uint64_t uiFileTexts = 0;
    bRefused = true;
    for (size_t k = 0; k < vsRecords.size(); ++k) {
        const std::string& s = vsRecords[k];
        uint64_t uiTexts = 0;
        for (size_t uiPos = 0; ModelHasCodes(s) && uiPos + uiCriton <= s.size(); ++uiPos) {
            const std::string sWindow = s.substr(uiPos, uiCriton);
            const uint64_t uiWindowTexts = ModelCount(sWindow);
            if (uiWindowTexts == 1 || ModelNOnly(sWindow)) continue;
            if (uiWindowTexts > uiCodeTextsMax) return k + 1;
            uiTexts += 2 * uiWindowTexts;
        }
        if (uiFileTexts + uiTexts > uiCodeFileTextsMax) return k + 1;
        uiFileTexts += uiTexts;
        ModelCut(s);
        ModelCut(ModelComp(s));
    }
    bRefused = false;
    return vsRecords.size();
}

// The entries forbidden.txt gives; false when it is refused. Past the limit
// per file reading ends (bStopped).
static bool ModelForbidden(const ModelFile& file, std::vector<std::string>& vsEntries, bool& bStopped)
{
    bStopped = false;
    bool bValid = file.bValid;
    uint64_t uiFileTexts = 0;
    for (const std::string& s : file.vsRecords) {
        const uint64_t uiEntryTexts = ModelCount(s);
        if (uiEntryTexts == 1) vsEntries.push_back(s);
        else if (ModelNOnly(s)) continue;
        else if (uiEntryTexts > uiCodeTextsMax) bValid = false;
        else if (uiFileTexts + uiEntryTexts > uiCodeFileTextsMax) {
            bStopped = true;
            return false;
        } else {
            uiFileTexts += uiEntryTexts;
            for (const std::string& sText : ModelExpand(s)) vsEntries.push_back(sText);
        }
    }
    return bValid;
}

static std::vector<std::string> ModelPieces(const std::string& sNeighbour, size_t L)
{
    std::vector<std::string> vsPieces;
    const std::string sRev = ModelComp(sNeighbour);
    for (size_t k = 0; k + L <= sRev.size(); ++k) {
        const std::string sPiece = sRev.substr(k, L);
        if (ModelNOnly(sPiece) || ModelCount(sPiece) > uiCodeTextsMax) continue;
        for (const std::string& s : ModelExpand(sPiece)) vsPieces.push_back(s);
    }
    return vsPieces;
}

static void Expect(bool bCondition, const char* pcWhat)
{
    if (!bCondition) FuzzFail(pcWhat);
}

static std::string ErrorText()
{
    return static_cast<std::stringbuf*>(std::cerr.rdbuf())->str();
}

static void RunOne(const uint8_t* puiData, size_t uiSize)
{
    if (uiSize < 2) return;
    const uint32_t uiLc = 1 + puiData[0] % 14;
    const uint32_t uiLni = 1 + (puiData[0] / 14) % 16;
    const uint8_t uiOps = puiData[1];
    const std::string sRest(reinterpret_cast<const char*>(puiData) + 2, uiSize - 2);
    const std::vector<std::string> vsSections = FuzzSplit(sRest, "\n%%\n");
    const std::string sInput = vsSections.size() > 3 ? vsSections[3] : std::string();

    FuzzResetAll();
    FuzzSetConsole(sInput);
    FuzzEnterWorkDir();
    if (vsSections.size() > 0) FuzzWriteFile("inc.txt", vsSections[0]);
    if (vsSections.size() > 1) FuzzWriteFile("nb.txt", vsSections[1]);
    if (vsSections.size() > 2) FuzzWriteFile("forbidden.txt", vsSections[2]);
    uiCriton = uiLc;
    FileName = "inc.txt";
    cFileNameNeighboursequences = "nb.txt";
    vsModelForb.clear();
    vsModelStart.clear();
    setModelListed.clear();
    setModelShort.clear();
    std::istringstream issModelInput(sInput);

    for (int k = 0; k < 4; ++k) {
        const int iOp = (uiOps >> (2 * k)) & 3;
        if (iOp == 3) break;
        const size_t uiSection = size_t(iOp);
        const bool bPresent = vsSections.size() > uiSection;
        const ModelFile file = bPresent ? ModelRead(vsSections[uiSection]) : ModelFile();
        int iExpected = -1;
        bool bRefused = false;
        if (iOp == 0) {
            ModelCutRecords(file.vsRecords, bRefused);
        } else if (iOp == 1) {
            const size_t uiRead = ModelCutRecords(file.vsRecords, bRefused);
            vsModelStart.insert(vsModelStart.end(), file.vsRecords.begin(), file.vsRecords.begin() + long(uiRead));
            if (file.vsRecords.empty() && file.bValid) {
                char cAnswer = ' ';
                if (!(issModelInput >> cAnswer)) cAnswer = ' ';
                if (cAnswer != 'y') iExpected = 3;
            }
        } else if (bPresent) {
            std::vector<std::string> vsEntries;
            if (!ModelForbidden(file, vsEntries, bRefused)) iExpected = 5;
            else
                for (const std::string& s : vsEntries) ModelWriteToForb(s);
        }
        int iStatus = -1;
        try {
            if (iOp == 0) LoadIncludedFile();
            else if (iOp == 1) LoadNeighbouringFile();
            else Read();
        } catch (int iThrown) {
            iStatus = iThrown;
        }
        Expect(vsForb0 == vsModelForb, "vsForb0 differs from the model");
        Expect(vsStartsequences == vsModelStart, "vsStartsequences differs from the model");
        if (iOp == 0) Expect(bPredefinedUsed == bPresent, "bPredefinedUsed");
        if (iOp == 1 && iStatus == -1)
            Expect(bNeighboringsequences == !file.vsRecords.empty(), "bNeighboringsequences");
        if (!file.bValid && !bRefused)
            Expect(ErrorText().find(file.sErrorPlace + ": ") != std::string::npos, "error place");
        Expect(iStatus == iExpected, "exit status other than the model's");
        if (iStatus != -1) break;
    }
    for (const std::string& sNeighbour : vsStartsequences) {
        std::vector<std::string> vsPieces;
        NeighbourPieces(sNeighbour, uiLni, vsPieces);
        Expect(vsPieces == ModelPieces(sNeighbour, uiLni), "neighbour pieces differ from the model");
    }
    FuzzLeaveWorkDir();
}

// The sections of an input joined with the separator line.
static std::string Sections(const std::vector<std::string>& vsSections)
{
    std::string sData;
    for (size_t k = 0; k < vsSections.size(); ++k) sData += (k == 0 ? "" : "\n%%\n") + vsSections[k];
    return sData;
}

// Hostile inputs for the FASTA and IUPAC reader: the L_c and L_ni byte, the
// operations byte, then the sections.
static std::vector<std::string> HostileInputs()
{
    const std::string sIncluded("\x05\xfc", 2);   // the included file only; L_c 6
    const std::string sNeighbours("\x2b\xfd", 2); // the neighbouring file only; L_c 2, L_ni 4
    const std::string sForbidden("\x04\xfe", 2);  // forbidden.txt only
    const std::string sAll("\x0d\xe4", 2);        // all three; L_c 14, L_ni 1
    std::string sRecordLines = ">long\n";
    for (int k = 0; k < 2000; ++k) sRecordLines += "ACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTAC\n";
    std::string sManyCodes;
    for (int k = 0; k < 300; ++k) sManyCodes += "GNNNNNN\n";
    return {
        sIncluded + ">a\n>b\n",
        sIncluded + ">\n",
        sIncluded + "ACGTACGT\n>",
        sIncluded + "AC\r\nGTACGT\r\n\r\n",
        sIncluded + "ACGTAC\rGTACGT\n",
        sIncluded + std::string("ACGT\0ACGT\n", 10),
        sIncluded + std::string(100000, 'A') + "\n",
        sIncluded + sRecordLines,
        sIncluded + "acgtnrysw\nkmbdhvu\nUUUUUUU\n",
        sIncluded + "ACGT12\n",
        sIncluded + "\xEF\xBB\xBF>x\nACG\nTAC\n",
        sIncluded + " \tACGTAC\t \n>  \nGG GG\n",
        sIncluded + "ANNNNNNNNNNNNNNN\n",
        sAll + Sections({"ANNNNNNNNNNNNNA", "NNNNNNNNNNNNNNNN", "NNNN"}),
        sAll + "GNNNNNNNNNNNNN\n",
        sNeighbours + Sections({"", ">n1\nACGN\nNNNA\n>n2\n>n3\nrrrr", "", "y\n"}),
        sNeighbours + Sections({"", ">", "", "n\n"}),
        sNeighbours + Sections({"", "AC\x01GT", "", "n\n"}),
        sForbidden + Sections({"", "", sManyCodes}),
        sForbidden + Sections({"", "", "GGTCTCN\n>site\nGG\nTCTC\n>\nnnn\nANNNNNNNG"}),
        sForbidden + Sections({"", "", std::string(200000, 'N')}),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puiData, size_t uiSize)
{
    static const bool bHostileRun = [] {
        for (const std::string& sCase : HostileInputs())
            RunOne(reinterpret_cast<const uint8_t*>(sCase.data()), sCase.size());
        return true;
    }();
    (void)bHostileRun;
    RunOne(puiData, uiSize);
    return 0;
}
