#include "modJson.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "modChecks.h"
#include "modConfig.h"
#include "modDistanceReport.h"
#include "modEnergy.h"
#include "modEnergyPhysical.h"
#include "modOptions.h"
#include "modOutput.h"
#include "modRandom.h"
#include "modReport.h"
#include "modShared.h"
#include "modThermo.h"

// A figure that is not known or not asked for.
static const char* const pcNull = "null";

// ------------------------------------------------------------ writing

std::string JsonString(const std::string& s)
{
    std::string sOut = "\"";
    for (const unsigned char c : s) {
        if (c == '"' || c == '\\') {
            sOut += '\\';
            sOut += char(c);
        } else if (c < 0x20) {
            char acCode[8];
            std::snprintf(acCode, sizeof acCode, "\\u%04x", c);
            sOut += acCode;
        } else sOut += char(c);
    }
    return sOut + "\"";
}

static std::string Bool(bool b)
{
    return b ? "true" : "false";
}

// A whole number that is there only when bOn.
static std::string NumberOr(bool bOn, uint64_t uiValue)
{
    return bOn ? std::to_string(uiValue) : pcNull;
}

// A bound of the energy options: its value, or null when not given.
static std::string BoundOr(bool bGiven, double dValue)
{
    return bGiven ? PhysicalNumber(dValue) : pcNull;
}

// Lists and objects are built by appending, one piece at a time: g++ 12
// warns falsely about "," + std::string.

// "key":value, with a comma before all but the first of an object.
static void Member(std::string& sOut, bool& bFirst, const char* pcKey, const std::string& sValue)
{
    if (!bFirst) sOut += ',';
    sOut += JsonString(pcKey);
    sOut += ':';
    sOut += sValue;
    bFirst = false;
}

// Item k of a list, with a comma before all but the first.
static void Item(std::string& sList, size_t k, const std::string& sItem)
{
    if (k) sList += ',';
    sList += sItem;
}

// [a,b]
static std::string Pair(const std::string& sA, const std::string& sB)
{
    std::string s = "[";
    Item(s, 0, sA);
    Item(s, 1, sB);
    return s + "]";
}

static std::string WorkingDirectoryText()
{
    std::vector<char> vcPath(4096);
    return getcwd(vcPath.data(), vcPath.size()) != nullptr ? std::string(vcPath.data()) : std::string("?");
}

// The energy options in effect; null when no energy is computed.
static std::string EnergySettings()
{
    if (!PhysicalInUse()) return pcNull;
    std::string s = "{";
    bool bFirst = true;
    Member(s, bFirst, "conditions", JsonString(PhysicalConditionsText()));
    Member(s, bFirst, "tm_min", BoundOr(bOptTmMin, dOptTmMin));
    Member(s, bFirst, "tm_max", BoundOr(bOptTmMax, dOptTmMax));
    Member(s, bFirst, "hairpin_min", BoundOr(bOptHairpinMin, dOptHairpinMin));
    Member(s, bFirst, "dimer_min", BoundOr(bOptDimerMin, dOptDimerMin));
    Member(s, bFirst, "hairpin_tm_max", BoundOr(bOptHairpinTmMax, dOptHairpinTmMax));
    Member(s, bFirst, "dimer_tm_max", BoundOr(bOptDimerTmMax, dOptDimerTmMax));
    return s + "}";
}

// The settings in effect, by the names of the options that set them; a
// rule that is switched off is null, as is every rule no option gives in a
// check without a configuration file, and there the search's settings.
static std::string Settings()
{
    std::string s = "{";
    bool bFirst = true;
    const bool bSearch = !bRulesFromOptions;
    Member(s, bFirst, "length", NumberOr(CheckRuleGiven("L_s[bases]"), uiLength));
    Member(s, bFirst, "criton", NumberOr(CheckRuleGiven("L_c[bases]"), uiCriton));
    Member(s, bFirst, "hairpin_stem", NumberOr(bHairpin, uiStem));
    Member(s, bFirst, "self_complementary", NumberOr(bSelfCompl, uiSelfCompl));
    Member(s, bFirst, "gc_min", NumberOr(bGCCount, uiGCmin));
    Member(s, bFirst, "gc_max", NumberOr(bGCCount, uiGCmax));
    Member(s, bFirst, "repeat", NumberOr(bSliding, uiSlidingLength));
    Member(s, bFirst, "gc_ends", Bool(bFraying));
    Member(s, bFirst, "count", NumberOr(bSearch, uiSeqMax));
    Member(s, bFirst, "sets", NumberOr(bSearch, uiSetMax));
    Member(s, bFirst, "max_attempt", NumberOr(bSearch, uiMaxAttempt));
    Member(s, bFirst, "termination_factor", NumberOr(bSearch, uiTerminationFactor));
    Member(s, bFirst, "included", bPredefinedUsed ? JsonString(FileName) : pcNull);
    Member(s, bFirst, "neighbouring", bNeighboringsequences ? JsonString(cFileNameNeighboursequences) : pcNull);
    Member(s, bFirst, "neighbour_pieces", NumberOr(bNeighboringsequences, uiHairpinStartsequences));
    Member(s, bFirst, "deltaG", Bool(bPostProcess));
    Member(s, bFirst, "energy", EnergySettings());
    return s + "}";
}

// The members every file begins with; the settings of the search but in a
// demultiplexing run, which has none.
static std::string Head(const char* pcKind, int iStatus)
{
    std::string s = "{";
    bool bFirst = true;
    Member(s, bFirst, "schema_version", std::to_string(uiJsonSchemaVersion));
    Member(s, bFirst, "kind", JsonString(pcKind));
    Member(s, bFirst, "program", "{\"name\":\"VARNO\",\"version\":" + JsonString(version) + "}");
    Member(s, bFirst, "command", JsonString(ReportCommand()));
    Member(s, bFirst, "working_directory", JsonString(WorkingDirectoryText()));
    Member(s, bFirst, "status", std::to_string(iStatus));
    if (std::string(pcKind) != "demux") Member(s, bFirst, "settings", Settings());
    return s;
}

// ------------------------------------------------------------ figures

// The energy figures of one strand, at indexes k0 .. k0 + n - 1 of pf (one,
// or one per expansion of its codes: the worst of each figure), partners
// named by vsNames; appended to the figures object s.
static void EnergyFigures(std::string& s, bool& bFirst, const PhysicalFigures& pf,
                          const std::vector<std::string>& vsNames, size_t k0, size_t n)
{
    auto Lowest = [&](const std::vector<double>& vd) {
        double d = vd[k0];
        for (size_t k = k0; k < k0 + n; ++k) d = std::min(d, vd[k]);
        return d;
    };
    if (pf.vdHairpin.size() == pf.vdTm.size()) Member(s, bFirst, "hairpin_dg", PhysicalNumber(Lowest(pf.vdHairpin)));
    if (pf.vdHomodimer.size() == pf.vdTm.size())
        Member(s, bFirst, "homodimer_dg", PhysicalNumber(Lowest(pf.vdHomodimer)));
    if (pf.vdWorstDimer.size() != pf.vdTm.size() || pf.vuiPartner.size() != pf.vdTm.size()) return;
    size_t uiWorst = std::string::npos;
    for (size_t k = k0; k < k0 + n; ++k)
        if (pf.vuiPartner[k] != k && (uiWorst == std::string::npos || pf.vdWorstDimer[k] < pf.vdWorstDimer[uiWorst]))
            uiWorst = k;
    const bool bPartner = uiWorst != std::string::npos && pf.vdWorstDimer[uiWorst] < 0;
    Member(s, bFirst, "worst_dimer_dg", bPartner ? PhysicalNumber(pf.vdWorstDimer[uiWorst]) : pcNull);
    Member(s, bFirst, "worst_dimer_with",
           bPartner && pf.vuiPartner[uiWorst] < vsNames.size() ? JsonString(vsNames[pf.vuiPartner[uiWorst]]) : pcNull);
}

// The Tm of a strand: one figure, or for a strand with codes the lowest and
// highest over its expansions ("tm_range").
static void TmFigures(std::string& s, bool& bFirst, const std::vector<double>& vdTm, bool bCoded)
{
    if (vdTm.empty()) return;
    const auto [itLow, itHigh] = std::minmax_element(vdTm.begin(), vdTm.end());
    if (!bCoded) Member(s, bFirst, "tm", PhysicalNumber(*itLow));
    else Member(s, bFirst, "tm_range", Pair(PhysicalNumber(*itLow), PhysicalNumber(*itHigh)));
}

// The GC of a strand: its count, or for a strand with codes the fewest and
// the most G and C of its expansions ("gc_range").
static void GCFigures(std::string& s, bool& bFirst, const std::string& sStrand, bool bCoded)
{
    if (!bCoded) return Member(s, bFirst, "gc", std::to_string(GCcontent(sStrand)));
    uint32_t uiLeast = 0, uiMost = 0;
    for (char c : sStrand) {
        const std::string sBases = CheckBasesOf(c);
        uiLeast += sBases.find_first_of("AT") == std::string::npos ? 1 : 0;
        uiMost += sBases.find_first_of("GC") != std::string::npos ? 1 : 0;
    }
    Member(s, bFirst, "gc_range", Pair(std::to_string(uiLeast), std::to_string(uiMost)));
}

// ------------------------------------------------------------ the check

// The figures of strand k of the check, place j in its set (pse: the set's
// energy figures, null without).
static std::string CheckFigures(const CheckRead& cr, size_t k, size_t j, const CheckSetEnergy* pse)
{
    const std::string& sStrand = cr.vsStrands[k];
    std::string s = "{";
    bool bFirst = true;
    const bool bLetters = !sStrand.empty() && sStrand.find_first_not_of("ACGTNRYSWKMBDHV") == std::string::npos;
    const uint64_t uiTexts = bLetters ? CheckExpansions(sStrand) : 0;
    if (uiTexts == 0 || uiTexts > uiCheckExpansionsMax) return s + "}";
    const bool bCoded = uiTexts > 1;
    GCFigures(s, bFirst, sStrand, bCoded);
    if (bCoded) Member(s, bFirst, "expansions", std::to_string(uiTexts));
    const bool bEnergy = pse != nullptr && j < pse->vuiFigure.size() && pse->vuiFigure[j] != std::string::npos;
    std::vector<double> vdTm;
    if (bEnergy) {
        const size_t k0 = pse->vuiFigure[j], n = pse->vuiFigures[j];
        vdTm.assign(pse->pf.vdTm.begin() + std::ptrdiff_t(k0), pse->pf.vdTm.begin() + std::ptrdiff_t(k0 + n));
        TmFigures(s, bFirst, vdTm, bCoded);
        EnergyFigures(s, bFirst, pse->pf, pse->vsNames, k0, n);
        return s + "}";
    }
    std::string sText = CheckFirstExpansion(sStrand);
    do vdTm.push_back(EnergyTm(sText));
    while (CheckNextExpansion(sStrand, sText));
    TmFigures(s, bFirst, vdTm, bCoded);
    return s + "}";
}

// One strand of the check: its number, name, bases, neighbour, whether it
// passes, its violation lines (those the outcome kept) and its figures.
static std::string CheckStrand(const CheckOutcome& co, size_t k, size_t j, const CheckSetEnergy* pse,
                               const std::vector<const CheckFailure*>& vpcfByRead)
{
    const CheckRead& cr = co.crRead;
    const uint32_t uiViolations = k < co.vuiStrandViolations.size() ? co.vuiStrandViolations[k] : 0;
    std::string s = "{";
    bool bFirst = true;
    Member(s, bFirst, "number", std::to_string(k < cr.vuiNumbers.size() ? cr.vuiNumbers[k] : j + 1));
    Member(s, bFirst, "name",
           k < cr.vsNames.size() && !cr.vsNames[k].empty() ? JsonString(cr.vsNames[k]) : std::string(pcNull));
    Member(s, bFirst, "sequence", JsonString(cr.vsStrands[k]));
    Member(s, bFirst, "neighbour",
           k < cr.vsNeighbours.size() && !cr.vsNeighbours[k].empty() ? JsonString(cr.vsNeighbours[k])
                                                                     : std::string(pcNull));
    Member(s, bFirst, "pass", Bool(uiViolations == 0));
    Member(s, bFirst, "violations", std::to_string(uiViolations));
    std::string sLines = "[";
    if (const CheckFailure* pcf = vpcfByRead[k])
        for (size_t t = 0; t < pcf->vsWhat.size(); ++t) Item(sLines, t, JsonString(pcf->vsWhat[t]));
    Member(s, bFirst, "violation_lines", sLines + "]");
    Member(s, bFirst, "figures", CheckFigures(cr, k, j, pse));
    return s + "}";
}

// The sets of the check, each with its strands in file order.
static std::string CheckSets(const CheckOutcome& co)
{
    const CheckRead& cr = co.crRead;
    const size_t uiSets = std::max<size_t>(1, cr.vsSetNames.size());
    std::vector<const CheckFailure*> vpcfByRead(cr.vsStrands.size(), nullptr);
    for (const CheckFailure& cf : co.vcfFailures)
        if (cf.uiRead < vpcfByRead.size()) vpcfByRead[cf.uiRead] = &cf;
    std::vector<std::vector<size_t>> vvuiMembers(uiSets);
    for (size_t k = 0; k < cr.vsStrands.size(); ++k)
        vvuiMembers[k < cr.vuiSet.size() && cr.vuiSet[k] < uiSets ? cr.vuiSet[k] : 0].push_back(k);
    std::string s = "[";
    for (size_t uiSet = 0; uiSet < uiSets; ++uiSet) {
        const CheckSetEnergy* pse = uiSet < co.vseEnergy.size() ? &co.vseEnergy[uiSet] : nullptr;
        std::string sSet = "\n{\"name\":";
        sSet += cr.vsSetNames.empty() ? std::string(pcNull) : JsonString(cr.vsSetNames[uiSet]);
        // The set's figures: its distances when they are reported.
        sSet += ",\"figures\":{";
        if (uiSet < co.vsdDistances.size())
            sSet += "\"distances\":{" + DistanceJsonMembers(co.vsdDistances[uiSet].dsr) + "}";
        sSet += "},\"strands\":[";
        for (size_t j = 0; j < vvuiMembers[uiSet].size(); ++j) {
            const std::string sStrand = CheckStrand(co, vvuiMembers[uiSet][j], j, pse, vpcfByRead);
            Item(sSet, j, "\n");
            sSet += sStrand;
        }
        Item(s, uiSet, sSet + "]}");
    }
    return s + "]";
}

void JsonCheck(const CheckOutcome& co, const std::string& sPath)
{
    if (sOptJson.empty()) return;
    const uint64_t uiTotal = co.crRead.vsStrands.size();
    std::string s = Head("check", co.iStatus);
    bool bFirst = false;
    Member(s, bFirst, "file", JsonString(sPath));
    Member(s, bFirst, "sets", CheckSets(co));
    std::string sTally = "{";
    for (size_t k = 0; k < co.vTally.size(); ++k)
        Item(sTally, k, JsonString(co.vTally[k].first) + ":" + std::to_string(co.vTally[k].second));
    std::string sNotStrands = "[";
    for (size_t k = 0; k < co.crRead.vsNotStrands.size(); ++k)
        Item(sNotStrands, k, JsonString(co.crRead.vsNotStrands[k]));
    s += ",\n\"outcome\":{\"strands\":" + std::to_string(uiTotal) +
         ",\"pass\":" + std::to_string(uiTotal - co.uiFailed) + ",\"fail\":" + std::to_string(co.uiFailed) +
         ",\"violations\":" + std::to_string(co.uiViolations) + ",\"tally\":" + sTally +
         "},\"not_strands\":" + sNotStrands + "]}}\n";
    ReportWriteWhole(sOptJson, s, "the JSON file");
}

// ------------------------------------------------------------ the run

// One strand of a run's set (k its row, pf the records' figures when they
// belong to the set, pvfDeltaG their deltaG likewise).
static std::string RunStrand(const CheckRead& cr, size_t k, const PhysicalFigures* ppf,
                             const std::vector<float>* pvfDeltaG)
{
    const std::string& sStrand = cr.vsStrands[k];
    std::string s = "{";
    bool bFirst = true;
    Member(s, bFirst, "number", std::to_string(k + 1));
    Member(s, bFirst, "name", pcNull);
    Member(s, bFirst, "sequence", JsonString(sStrand));
    Member(s, bFirst, "neighbour", cr.vsNeighbours[k].empty() ? std::string(pcNull) : JsonString(cr.vsNeighbours[k]));
    std::string sFigures = "{";
    bool bFirstFigure = true;
    GCFigures(sFigures, bFirstFigure, sStrand, false);
    TmFigures(sFigures, bFirstFigure, {ppf != nullptr ? ppf->vdTm[k] : EnergyTm(sStrand)}, false);
    if (bPostProcess)
        Member(sFigures, bFirstFigure, "deltaG",
               DeltaGText(pvfDeltaG != nullptr ? (*pvfDeltaG)[k] : PostProcess(sStrand)));
    if (ppf != nullptr) {
        std::vector<std::string> vsNumbers;
        for (size_t t = 0; t < cr.vsStrands.size(); ++t) vsNumbers.push_back(std::to_string(t + 1));
        EnergyFigures(sFigures, bFirstFigure, *ppf, vsNumbers, k, 1);
    }
    Member(s, bFirst, "figures", sFigures + "}");
    return s + "}";
}

// Set uiSet of the run, read back from its file, with its outcome.
static std::string RunSet(uint32_t uiSet, const RecordSetOutcome* prso, const RecordSetFigures* prsf)
{
    const std::string sFile = "Set" + std::to_string(uiSet) + ".txt";
    std::ifstream ifs(Name + sFile);
    CheckRead cr;
    ReadCheckStrands(ifs, sFile, cr);
    const PhysicalFigures* ppf = prsf != nullptr && !cr.vsStrands.empty() && prsf->vsStrands == cr.vsStrands &&
                                         prsf->pf.vdTm.size() == cr.vsStrands.size()
                                     ? &prsf->pf
                                     : nullptr;
    const std::vector<float>* pvfDeltaG =
        prsf != nullptr && prsf->vfDeltaG.size() == cr.vsStrands.size() ? &prsf->vfDeltaG : nullptr;
    std::string s = "\n{\"name\":" + JsonString(std::to_string(uiSet)) + ",\"file\":" + JsonString(sFile);
    if (prso != nullptr)
        s += ",\"outcome\":{\"strands\":" + std::to_string(prso->uiStrands) +
             ",\"before_improvement\":" + std::to_string(prso->uiBefore) + ",\"stop\":" + JsonString(prso->sStop) +
             ",\"improvement\":" + (prso->sImprovement.empty() ? std::string(pcNull) : JsonString(prso->sImprovement)) +
             "}";
    s += ",\"figures\":{";
    // A run's sets keep the window rule.
    if (DistanceReportWanted() && !cr.vsStrands.empty()) {
        std::vector<uint32_t> vuiNumbers(cr.vsStrands.size());
        for (size_t k = 0; k < vuiNumbers.size(); ++k) vuiNumbers[k] = uint32_t(k + 1);
        s += "\"distances\":{" + DistanceJsonMembers(DistanceReportOf(cr.vsStrands, vuiNumbers, 0, true, uiCriton)) +
             "}";
    }
    s += "},\"strands\":[";
    for (size_t k = 0; k < cr.vsStrands.size(); ++k) {
        Item(s, k, "\n");
        s += RunStrand(cr, k, ppf, pvfDeltaG);
    }
    return s + "]}";
}

void JsonRun(const std::vector<RecordSetFigures>& vrsfSets)
{
    if (sOptJson.empty()) return;
    const std::vector<RecordSetOutcome> vrsoSets = RecordSetOutcomes();
    std::string s = Head("run", 0);
    bool bFirst = false;
    Member(s, bFirst, "directory", JsonString(Name));
    Member(s, bFirst, "seed", std::to_string(uiSeedUsed));
    std::string sSets = "[";
    uint64_t uiStrands = 0;
    for (size_t k = 0; k < vrsoSets.size(); ++k) {
        uiStrands += vrsoSets[k].uiStrands;
        Item(sSets, k, RunSet(uint32_t(k + 1), &vrsoSets[k], k < vrsfSets.size() ? &vrsfSets[k] : nullptr));
    }
    Member(s, bFirst, "sets", sSets + "]");
    s += ",\n\"outcome\":{\"sets\":" + std::to_string(vrsoSets.size()) + ",\"strands\":" + std::to_string(uiStrands) +
         "}}\n";
    ReportWriteWhole(sOptJson, s, "the JSON file");
}

// ------------------------------------------------------------ demultiplexing

void JsonDemux(const std::string& sDirectory, const std::string& sDemux)
{
    if (sOptJson.empty()) return;
    std::string s = Head("demux", 0);
    bool bFirst = false;
    Member(s, bFirst, "directory", JsonString(sDirectory));
    Member(s, bFirst, "demux", sDemux);
    s += "}\n";
    ReportWriteWhole(sOptJson, s, "the JSON file");
}
