// The checker on arbitrary check files, settings and lists: it must never
// crash, every line it writes must be a violation of a strand it read (in
// its set, for a table with a set column), every line it refuses must be
// named once in file order, its counters must match its lines, and a strand
// it passes must pass the plain rules of literal_checks.h.
// Input: 7 bytes of settings, then sections split at the line "%%": the
// check file, forbidden.txt, the neighbouring lines, the vsForb0 entries.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "../tests/test_hooks.h"
#include "fuzz_support.h"
#include "literal_checks.h"
#include "modCheck.h"

// Settings within the ranges that validation guarantees.
static void DecodeSettings(const uint8_t* puiData)
{
    uiCriton = 1 + puiData[0] % 14;
    uiLength = uiCriton + puiData[1] % 24;
    bSelfCompl = puiData[2] & 1;
    bHairpin = puiData[2] & 2;
    bSliding = puiData[2] & 4;
    bGCCount = puiData[2] & 8;
    bFraying = puiData[2] & 16;
    bNeighboringsequences = puiData[2] & 32;
    uiSelfCompl = 2 + 2 * (puiData[3] % 4);
    uiStem = 1 + (puiData[3] >> 4) % 5;
    uiSlidingLength = 1 + puiData[4] % 8;
    uiGCmin = puiData[5] % 8;
    uiGCmax = uiGCmin + (puiData[5] >> 3) % 16;
    uiHairpinStartsequences = 1 + puiData[6] % 8;
}

static std::vector<std::string> NonEmptyLines(const std::string& sText)
{
    std::vector<std::string> vsLines;
    for (const std::string& sLine : FuzzSplit(sText, "\n"))
        if (!sLine.empty()) vsLines.push_back(sLine);
    return vsLines;
}

// A strand with no violation line passes the plain rules.
static void CheckPassed(const std::string& s, const std::vector<std::string>& vsForbidden)
{
    if (s.size() != uiLength) FuzzFail("passed with a wrong length: " + s);
    const unsigned uiGC = literal::GCcontent(s);
    if (bGCCount && (uiGC < uiGCmin || uiGC > uiGCmax)) FuzzFail("passed outside the GC window: " + s);
    if (literal::SelfCompAndStem(s) || literal::Sliding(s)) FuzzFail("passed a structure rule: " + s);
    for (const std::string& sEntry : vsForbidden)
        if (s.find(sEntry) != std::string::npos) FuzzFail("passed with forbidden " + sEntry + ": " + s);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puiData, size_t uiSize)
{
    if (uiSize < 7) return 0;
    FuzzResetAll();
    DecodeSettings(puiData);
    std::vector<std::string> vsSections = FuzzSplit(std::string(puiData + 7, puiData + uiSize), "\n%%\n");
    vsSections.resize(4);
    FuzzEnterWorkDir();
    FuzzSetConsole("");
    FuzzWriteFile("forbidden.txt", vsSections[1]);
    vsStartsequences = NonEmptyLines(vsSections[2]);
    vsForb0 = NonEmptyLines(vsSections[3]);
    std::istringstream issCheck(vsSections[0]);
    CheckRead crRead;
    ReadCheckStrands(issCheck, "check.txt", crRead);
    std::ostringstream ossOut;
    CheckOutcome co;
    try {
        co = CheckSet(crRead, ossOut);
    } catch (int) {
        FuzzFail("the check ended the program");
    }
    const std::vector<std::string>* pvsForbidden = ForbiddenEntries();
    const std::vector<std::string> vsForbidden = pvsForbidden ? *pvsForbidden : std::vector<std::string>{};
    FuzzLeaveWorkDir();
    const CheckRead& cr = co.crRead;

    // Each line that is not a strand is named once, in file order.
    uint64_t uiLastLine = 0;
    const uint64_t uiFileLines = FuzzSplit(vsSections[0], "\n").size();
    for (const std::string& sReport : cr.vsNotStrands) {
        unsigned long long ullLine = 0;
        if (std::sscanf(sReport.c_str(), "check.txt line %llu: not a strand: '", &ullLine) != 1 ||
            ullLine <= uiLastLine || ullLine > uiFileLines)
            FuzzFail("not a line report: " + sReport);
        uiLastLine = ullLine;
    }
    if (cr.vsStrands.size() != cr.vsNeighbours.size() || cr.vsStrands.size() != cr.vuiSet.size())
        FuzzFail("the strand lists differ in length");

    // The strands of each set in file order: violation lines count within them.
    std::vector<std::vector<size_t>> vvuiMembers(std::max<size_t>(1, cr.vsSetNames.size()));
    for (size_t k = 0; k < cr.vsStrands.size(); ++k) {
        if (cr.vuiSet[k] >= vvuiMembers.size()) FuzzFail("a strand of no set");
        vvuiMembers[cr.vuiSet[k]].push_back(k);
    }
    // How each strand of a set is named in the lines (its name, else its
    // number); with a name given twice the strand of a line is not known,
    // and only the lines and their counts are compared.
    std::vector<std::map<std::string, size_t>> vmapLabels(vvuiMembers.size());
    bool bLabelsUnique = true;
    for (size_t g = 0; g < vvuiMembers.size(); ++g)
        for (size_t i = 0; i < vvuiMembers[g].size(); ++i)
            bLabelsUnique &= vmapLabels[g].emplace(CheckLabel(cr, vvuiMembers[g][i], i + 1), vvuiMembers[g][i]).second;
    std::set<size_t> setFailed;
    size_t uiLines = 0;
    for (const std::string& sLine : NonEmptyLines(ossOut.str())) {
        ++uiLines;
        // The set whose "set NAME " prefix the line carries; the longest
        // name that fits, as a name may hold blanks.
        size_t uiSet = 0, uiPrefix = 0;
        for (size_t g = 0; g < cr.vsSetNames.size(); ++g) {
            const std::string sPrefix = "set " + cr.vsSetNames[g] + " ";
            if (sLine.rfind(sPrefix + "strand ", 0) == 0 && sPrefix.size() >= uiPrefix) {
                uiSet = g;
                uiPrefix = sPrefix.size();
            }
        }
        if (!cr.vsSetNames.empty() && uiPrefix == 0) FuzzFail("a violation line of no set: " + sLine);
        // The longest label that the line names, as a name may hold blanks.
        size_t uiStrand = cr.vsStrands.size(), uiLabel = 0;
        for (const auto& [sLabel, k] : vmapLabels[uiSet])
            if (sLine.compare(uiPrefix, 7 + sLabel.size() + 1, "strand " + sLabel + " ") == 0 &&
                sLabel.size() + 1 > uiLabel) {
                uiStrand = k;
                uiLabel = sLabel.size() + 1;
            }
        if (uiStrand == cr.vsStrands.size()) FuzzFail("not a violation line: " + sLine);
        setFailed.insert(uiStrand);
    }
    if (uiLines != co.uiViolations) FuzzFail("counters do not match the lines");
    if (!bLabelsUnique) return 0;
    if (setFailed.size() != co.uiFailed) FuzzFail("counters do not match the strands");
    for (size_t k = 0; k < cr.vsStrands.size(); ++k)
        if (!setFailed.count(k)) CheckPassed(cr.vsStrands[k], vsForbidden);
    return 0;
}
