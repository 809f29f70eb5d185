// The three sequence-file loaders on arbitrary file contents and criton
// lengths 1..14, compared with a plain model of the rules: windows of every
// line and of its reverse complement, each listed once unless an entry of at
// most L_c letters already occurs in it; forbidden.txt lines taken whole.
// Lines lose one carriage return, a c g t read as capitals, and empty lines
// are left out.
// Input: byte 0 the criton length, byte 1 up to four operations (two bits
// each: included file, neighbouring file, forbidden.txt, stop), then
// sections split at the line "%%": the included file, the neighbouring
// file, forbidden.txt, standard input. A missing section is a missing file.
#include <cstdint>
#include <set>

#include "fuzz_support.h"
#include "literal_checks.h"

// Plain model of the lists the loaders fill.
static std::vector<std::string> vsModelForb;
static std::vector<std::string> vsModelStart;
static std::set<std::string> setModelListed; // entries of exactly L_c letters
static std::set<std::string> setModelShort;  // entries shorter than L_c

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

static void ModelCut(const std::string& sLine)
{
    for (size_t uiPos = 0; uiPos + uiCriton <= sLine.size(); ++uiPos) {
        const std::string sWindow = sLine.substr(uiPos, uiCriton);
        if (!ModelCovered(sWindow)) ModelWriteToForb(sWindow);
    }
}

// Lines as the loaders use them: a final line without a newline counts.
static std::vector<std::string> Lines(const std::string& sText)
{
    std::vector<std::string> vsLines;
    std::istringstream iss(sText);
    std::string sLine;
    while (std::getline(iss, sLine)) {
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        for (char& c : sLine) {
            if (c == 'a') c = 'A';
            if (c == 'c') c = 'C';
            if (c == 'g') c = 'G';
            if (c == 't') c = 'T';
        }
        if (!sLine.empty()) vsLines.push_back(sLine);
    }
    return vsLines;
}

static void Expect(bool bCondition, const char* pcWhat)
{
    if (!bCondition) FuzzFail(pcWhat);
}

static void CompareLists()
{
    Expect(vsForb0 == vsModelForb, "vsForb0 differs from the model");
    Expect(vsStartsequences == vsModelStart, "vsStartsequences differs from the model");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puiData, size_t uiSize)
{
    if (uiSize < 2) return 0;
    const uint32_t uiLc = 1 + puiData[0] % 14;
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
        const std::vector<std::string> vsLines = bPresent ? Lines(vsSections[uiSection]) : std::vector<std::string>();
        bool bExpectExit = false;
        if (iOp == 0) {
            for (const std::string& sLine : vsLines) {
                ModelCut(sLine);
                ModelCut(literal::Comp(sLine));
            }
        } else if (iOp == 1) {
            for (const std::string& sLine : vsLines) {
                vsModelStart.push_back(sLine);
                ModelCut(sLine);
                ModelCut(literal::Comp(sLine));
            }
            if (vsLines.empty()) {
                char cAnswer = ' ';
                if (!(issModelInput >> cAnswer)) cAnswer = ' ';
                bExpectExit = cAnswer != 'y';
            }
        } else {
            for (const std::string& sLine : vsLines) ModelWriteToForb(sLine);
        }
        int iStatus = -1;
        try {
            if (iOp == 0) LoadIncludedFile();
            else if (iOp == 1) LoadNeighbouringFile();
            else Read();
        } catch (int iThrown) {
            iStatus = iThrown;
        }
        CompareLists();
        if (iOp == 0) Expect(bPredefinedUsed == bPresent, "bPredefinedUsed");
        if (iOp == 1) Expect(bNeighboringsequences == !vsLines.empty(), "bNeighboringsequences");
        Expect(bExpectExit == (iStatus == 3), "exit status 3 exactly when the question is declined");
        Expect(iStatus == -1 || iStatus == 3, "no other exit status");
        if (iStatus != -1) break;
    }
    FuzzLeaveWorkDir();
    return 0;
}
