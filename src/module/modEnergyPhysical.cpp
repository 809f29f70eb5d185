#include "modEnergyPhysical.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>

#include "modConfig.h"
#include "modOptions.h"
#include "modShared.h"

// The model behind the figures, as the outputs name it.
static const char* const pcModel = "Tm: SantaLucia 1998 unified nearest-neighbour parameters with their salt "
                                   "correction; hairpin and dimer dG: nearest-neighbour alignment with mismatches, "
                                   "dangling ends, bulges and loops (SantaLucia and Hicks 2004)";

// Pairs most stable first, ties by the indexes: the order of EnergyAllPairs.
static bool MoreStable(const EnergyPair& x, const EnergyPair& y)
{
    if (x.dDeltaG != y.dDeltaG) return x.dDeltaG < y.dDeltaG;
    if (x.uiA != y.uiA) return x.uiA < y.uiA;
    return x.uiB < y.uiB;
}

// Rows uiFirst, uiFirst + uiStep, ... of the upper triangle of the matrix:
// each pair aligned with the strand of the lower index on top, as
// EnergyAllPairs aligns it, and written to both of its cells.
static void MatrixRows(const std::vector<std::string>& vsStrands, size_t uiFirst, size_t uiStep,
                       std::vector<double>& vdPairs)
{
    const size_t n = vsStrands.size();
    for (size_t i = uiFirst; i < n && !ThreadPartsStop(); i += uiStep)
        for (size_t j = i + 1; j < n; ++j)
            vdPairs[i * n + j] = vdPairs[j * n + i] = EnergyDimer(vsStrands[i], vsStrands[j]).dDeltaG;
}

// The pairwise figures from the whole matrix, as EnergyAllPairs finds them:
// per strand the lowest dG below 0 and its partner of lowest index (the
// strand itself when none is below 0), and the uiKeep most stable pairs.
static void MatrixFigures(size_t n, size_t uiKeep, PhysicalFigures& pf)
{
    pf.vdWorstDimer.assign(n, 0);
    pf.vuiPartner.resize(n);
    pf.vepWorstPairs.clear();
    for (size_t i = 0; i < n; ++i) {
        pf.vuiPartner[i] = uint32_t(i);
        for (size_t j = 0; j < n; ++j)
            if (j != i && pf.vdPairs[i * n + j] < pf.vdWorstDimer[i])
                pf.vdWorstDimer[i] = pf.vdPairs[i * n + j], pf.vuiPartner[i] = uint32_t(j);
    }
    if (uiKeep == 0) return;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            pf.vepWorstPairs.push_back(EnergyPair{uint32_t(i), uint32_t(j), pf.vdPairs[i * n + j]});
    const size_t uiKept = std::min(uiKeep, pf.vepWorstPairs.size());
    std::partial_sort(pf.vepWorstPairs.begin(), pf.vepWorstPairs.begin() + std::ptrdiff_t(uiKept),
                      pf.vepWorstPairs.end(), MoreStable);
    pf.vepWorstPairs.resize(uiKept);
}

// Every pair of the strands aligned once, the rows spread over uiJobs
// threads; the cells do not depend on which thread wrote them.
static void ComputeMatrix(const std::vector<std::string>& vsStrands, unsigned uiJobs, size_t uiKeep,
                          PhysicalFigures& pf)
{
    const size_t n = vsStrands.size();
    pf.vdPairs.assign(n * n, 0);
    for (size_t i = 0; i < n; ++i) pf.vdPairs[i * n + i] = pf.vdHomodimer[i];
    // No more threads than the process may run at once, as for all pairs.
    const size_t uiThreads = std::max<size_t>(1, std::min<size_t>(std::min(uiJobs, EnergyUsableCores()), n));
    RunThreadParts(uint32_t(uiThreads), 0, [&](uint32_t t) { MatrixRows(vsStrands, t, uiThreads, pf.vdPairs); });
    MatrixFigures(n, uiKeep, pf);
}

// True when the figures of a set of n strands carry every pair: with
// --energy and --report, for 2 to uiPhysicalMatrixMax strands.
static bool PhysicalMatrixWanted(size_t n)
{
    return bOptEnergy && !sOptReport.empty() && n >= 2 && n <= uiPhysicalMatrixMax;
}

void PhysicalComputeStrands(const std::vector<std::string>& vsStrands, PhysicalFigures& pf)
{
    const size_t n = vsStrands.size();
    pf.vdTm.resize(n);
    pf.vdHairpin.resize(n);
    pf.vdHomodimer.resize(n);
    pf.vdHairpinTm.assign(n, dPhysicalNoTm);
    pf.vdHomodimerTm.assign(n, dPhysicalNoTm);
    // Each figure only where an output or a window reads it: a Tm window
    // alone aligns nothing.
    const bool bShown = bOptEnergy || !sOptReport.empty();
    const bool bHairpinWanted = bShown || bOptHairpinMin || bOptHairpinTmMax;
    const bool bHomodimerWanted = bShown || bOptDimerMin || bOptDimerTmMax;
    for (size_t i = 0; i < n; ++i) {
        pf.vdTm[i] = EnergyTm(vsStrands[i]);
        // A structure above 0 does not form: its figure is 0, as for none.
        const EnergyStructure esHairpin = bHairpinWanted ? EnergyHairpin(vsStrands[i]) : EnergyStructure();
        const EnergyStructure esHomodimer =
            bHomodimerWanted ? EnergyDimer(vsStrands[i], vsStrands[i]) : EnergyStructure();
        pf.vdHairpin[i] = std::min(0.0, esHairpin.dDeltaG);
        pf.vdHomodimer[i] = std::min(0.0, esHomodimer.dDeltaG);
        if (esHairpin.dDeltaG < 0) pf.vdHairpinTm[i] = esHairpin.dTm;
        if (esHomodimer.dDeltaG < 0) pf.vdHomodimerTm[i] = esHomodimer.dTm;
    }
    pf.vdHottestDimer.clear();
    pf.vuiHotPartner.clear();
    pf.vdWorstDimer.clear();
    pf.vuiPartner.clear();
    pf.vepWorstPairs.clear();
    pf.vdPairs.clear();
}

void PhysicalCompute(const std::vector<std::string>& vsStrands, unsigned uiJobs, size_t uiKeepPairs,
                     PhysicalFigures& pf)
{
    PhysicalComputeStrands(vsStrands, pf);
    PhysicalComputePairs(vsStrands, uiJobs, uiKeepPairs, pf);
}

// The hottest dimer found so far per strand, with its partner.
struct HotBest {
    std::vector<double> vdTm;         // highest Tm of a dimer that forms; dPhysicalNoTm for none
    std::vector<uint32_t> vuiPartner; // its partner; the strand itself for none
};

// Notes the dimer of strands i and j (Tm dTm) at strand i: a higher Tm, or
// the same with a partner of lower index, wins.
static void NoteHot(HotBest& hb, size_t i, size_t j, double dTm)
{
    const bool bNone = hb.vuiPartner[i] == i;
    if (dTm > hb.vdTm[i] || (dTm == hb.vdTm[i] && !bNone && j < hb.vuiPartner[i]))
        hb.vdTm[i] = dTm, hb.vuiPartner[i] = uint32_t(j);
}

// Rows uiFirst, uiFirst + uiStep, ... of the pairs, each pair aligned with
// the strand of the lower index on top and noted at both strands in hb.
static void HotRows(const std::vector<std::string>& vsStrands, size_t uiFirst, size_t uiStep, HotBest& hb)
{
    const size_t n = vsStrands.size();
    for (size_t i = uiFirst; i < n && !ThreadPartsStop(); i += uiStep)
        for (size_t j = i + 1; j < n; ++j) {
            const EnergyStructure es = EnergyDimer(vsStrands[i], vsStrands[j]);
            if (es.dDeltaG >= 0) continue;
            NoteHot(hb, i, j, es.dTm);
            NoteHot(hb, j, i, es.dTm);
        }
}

// The hottest dimer of each strand with another (--dimer-tm-max): every
// pair aligned once, the rows over uiJobs threads, each with its own
// bests, merged after (the same for any number of threads).
static void ComputeHottest(const std::vector<std::string>& vsStrands, unsigned uiJobs, PhysicalFigures& pf)
{
    const size_t n = vsStrands.size();
    const size_t uiThreads = std::max<size_t>(1, std::min<size_t>(std::min(uiJobs, EnergyUsableCores()), n));
    std::vector<HotBest> vhb(uiThreads);
    for (HotBest& hb : vhb) {
        hb.vdTm.assign(n, dPhysicalNoTm);
        hb.vuiPartner.resize(n);
        for (size_t i = 0; i < n; ++i) hb.vuiPartner[i] = uint32_t(i);
    }
    RunThreadParts(uint32_t(uiThreads), 0, [&](uint32_t t) { HotRows(vsStrands, t, uiThreads, vhb[t]); });
    for (size_t t = 1; t < uiThreads; ++t)
        for (size_t i = 0; i < n; ++i)
            if (vhb[t].vuiPartner[i] != i) NoteHot(vhb[0], i, vhb[t].vuiPartner[i], vhb[t].vdTm[i]);
    pf.vdHottestDimer = std::move(vhb[0].vdTm);
    pf.vuiHotPartner = std::move(vhb[0].vuiPartner);
}

void PhysicalComputePairs(const std::vector<std::string>& vsStrands, unsigned uiJobs, size_t uiKeepPairs,
                          PhysicalFigures& pf)
{
    if (bOptDimerTmMax) ComputeHottest(vsStrands, uiJobs, pf);
    if (PhysicalMatrixWanted(vsStrands.size())) return ComputeMatrix(vsStrands, uiJobs, uiKeepPairs, pf);
    EnergyAllPairs(vsStrands, uiJobs, uiKeepPairs, pf.vdWorstDimer, pf.vuiPartner, pf.vepWorstPairs);
}

bool PhysicalInUse()
{
    return bOptEnergy || bOptTmMin || bOptTmMax || bOptHairpinMin || bOptDimerMin || bOptHairpinTmMax || bOptDimerTmMax;
}

void PhysicalBegin()
{
    // The report's Tm plot and the Tm of the JSON file are at the conditions given too.
    if (!PhysicalInUse() && sOptReport.empty() && sOptJson.empty()) return;
    EnergyConditions ec;
    ec.dTempC = dOptTempC;
    ec.dMonovalentMM = dOptMonovalentMM;
    ec.dDivalentMM = dOptDivalentMM;
    ec.dDntpMM = dOptDntpMM;
    ec.dStrandNM = dOptStrandNM;
    bEnergyNtthalValues = bOptNtthalValues;
    EnergySetConditions(ec);
    // A check learns the size of its sets when it reads them.
    if (!sOptCheckFile.empty() || !bOptEnergy || !bOptTsv || uiSeqMax <= uiPhysicalPairwiseMax) return;
    std::cerr << "varno: --energy with --tsv compares every pair of strands of a set, at most " << uiPhysicalPairwiseMax
              << " strands; SeqMax is " << uiSeqMax << " (lower it, or leave out --energy)" << std::endl;
    ExitProgram(2);
}

std::string PhysicalNumber(double dValue)
{
    char acText[32];
    std::snprintf(acText, sizeof acText, "%.2f", dValue);
    if (std::string(acText) == "-0.00") return "0.00";
    return acText;
}

std::string PhysicalConditionsText()
{
    return EnergyConditionsText() + (bOptPcrBuffer ? " (PCR buffer, --pcr-buffer)" : "") + "; " + pcModel +
           (bOptNtthalValues ? "; parameter values as primer3's ntthal has them" : "");
}

// "strand 3 ACGT..." or "strand 27F ACGT..." as the check names strand k
// of its set.
static std::string StrandName(const std::vector<std::string>& vsStrands, const std::vector<std::string>& vsNames,
                              size_t k)
{
    return "strand " + vsNames[k] + " " + vsStrands[k];
}

std::string PhysicalFormed(double dDeltaG)
{
    return dDeltaG < 0 ? PhysicalNumber(dDeltaG) : "none";
}

// The melting temperature of a structure whose figure is dDeltaG, as the
// report shows it: "none" when the structure does not form.
static std::string StructureTm(double dDeltaG, double dTm)
{
    return dDeltaG < 0 ? PhysicalNumber(dTm) : "none";
}

// The dimer of strands i and j aligned as the figures align it: the strand
// of the lower index on top, so that its Tm belongs to the figure shown.
static EnergyStructure PairStructure(const std::vector<std::string>& vsStrands, size_t i, size_t j)
{
    return EnergyDimer(vsStrands[std::min(i, j)], vsStrands[std::max(i, j)]);
}

// The line of strand k: its Tm, the dG of its hairpin, homodimer and most
// stable heterodimer (with the partner), then the Tm of each structure.
static void ReportStrand(std::ostream& os, const std::vector<std::string>& vsStrands,
                         const std::vector<std::string>& vsNames, const PhysicalFigures& pf, size_t k)
{
    const size_t uiPartner = pf.vuiPartner[k];
    const bool bPartner = uiPartner != k && pf.vdWorstDimer[k] < 0;
    os << StrandName(vsStrands, vsNames, k) << ": Tm " << PhysicalNumber(pf.vdTm[k]) << " C, dG kcal/mol: hairpin "
       << PhysicalFormed(pf.vdHairpin[k]) << ", homodimer " << PhysicalFormed(pf.vdHomodimer[k]) << ", heterodimer ";
    if (bPartner) os << PhysicalNumber(pf.vdWorstDimer[k]) << " with " << StrandName(vsStrands, vsNames, uiPartner);
    else os << "none";
    os << "; structure Tm C: hairpin " << StructureTm(pf.vdHairpin[k], pf.vdHairpinTm[k]) << ", homodimer "
       << StructureTm(pf.vdHomodimer[k], pf.vdHomodimerTm[k]) << ", heterodimer "
       << StructureTm(bPartner ? pf.vdWorstDimer[k] : 0, bPartner ? PairStructure(vsStrands, k, uiPartner).dTm : 0)
       << "\n";
}

std::vector<EnergyPair> PhysicalMostStable(const PhysicalFigures& pf, size_t uiKeep)
{
    std::vector<EnergyPair> vep;
    for (const EnergyPair& ep : pf.vepWorstPairs)
        if (ep.dDeltaG < 0) vep.push_back(ep);
    for (size_t k = 0; k < pf.vdHomodimer.size(); ++k)
        if (pf.vdHomodimer[k] < 0) vep.push_back(EnergyPair{uint32_t(k), uint32_t(k), pf.vdHomodimer[k]});
    std::sort(vep.begin(), vep.end(), MoreStable);
    if (vep.size() > uiKeep) vep.resize(uiKeep);
    return vep;
}

// Unpaired bases of both strands side by side, from svTop and svBottom
// (the bottom as drawn, 3' to 5'): right-aligned before the first pair,
// left-aligned (gaps '-' inside, spaces after the last pair) elsewhere;
// bases that face each other inside the structure are marked '.'.
static void DrawUnpaired(std::string (&as)[3], std::string_view svTop, std::string_view svBottom, int iWhere)
{
    const size_t uiWidth = std::max(svTop.size(), svBottom.size());
    const char cFill = iWhere == 0 ? '-' : ' ';
    auto Fill = [&](std::string& s, std::string_view sv) {
        if (iWhere < 0) s += std::string(uiWidth - sv.size(), ' ');
        s += sv;
        if (iWhere >= 0) s += std::string(uiWidth - sv.size(), cFill);
    };
    Fill(as[0], svTop);
    Fill(as[2], svBottom);
    const size_t uiFacing = std::min(svTop.size(), svBottom.size());
    as[1] +=
        iWhere == 0 ? std::string(uiFacing, '.') + std::string(uiWidth - uiFacing, ' ') : std::string(uiWidth, ' ');
}

std::vector<std::string> PhysicalDimerDrawing(std::string_view svA, std::string_view svB,
                                              const std::vector<EnergyBasePair>& vbp)
{
    if (vbp.empty()) return {};
    const std::string sBottom(svB.rbegin(), svB.rend());
    const std::string_view svBottom = sBottom;
    auto Low = [&](const EnergyBasePair& bp) { return size_t(int(svB.size()) - 1 - bp.iSecond); };
    std::string as[3];
    DrawUnpaired(as, svA.substr(0, size_t(vbp.front().iFirst)), svBottom.substr(0, Low(vbp.front())), -1);
    for (size_t k = 0; k < vbp.size(); ++k) {
        if (k > 0) {
            const size_t uiA = size_t(vbp[k - 1].iFirst) + 1, uiB = Low(vbp[k - 1]) + 1;
            DrawUnpaired(as, svA.substr(uiA, size_t(vbp[k].iFirst) - uiA), svBottom.substr(uiB, Low(vbp[k]) - uiB), 0);
        }
        as[0] += svA[size_t(vbp[k].iFirst)];
        as[1] += '|';
        as[2] += svBottom[Low(vbp[k])];
    }
    DrawUnpaired(as, svA.substr(size_t(vbp.back().iFirst) + 1), svBottom.substr(Low(vbp.back()) + 1), 1);
    std::string sMarks = "   " + as[1];
    sMarks.erase(sMarks.find_last_not_of(' ') + 1);
    return {"5' " + as[0] + " 3'", sMarks, "3' " + as[2] + " 5'"};
}

std::vector<std::string> PhysicalHairpinDrawing(std::string_view sv, const std::vector<EnergyBasePair>& vbp)
{
    std::vector<size_t> vuiStem; // the first pair of each stem
    for (size_t k = 0; k < vbp.size(); ++k)
        if (k == 0 || vbp[k].iFirst > vbp[k - 1].iSecond) vuiStem.push_back(k);
    std::vector<std::string> vs;
    for (size_t uiS = 0; uiS < vuiStem.size(); ++uiS) {
        const size_t uiEnd = uiS + 1 < vuiStem.size() ? vuiStem[uiS + 1] : vbp.size();
        // The bases of this stem: after the stem before it up to its own
        // last base (the last stem to the 3' end), split in its loop.
        const int iFrom = uiS == 0 ? 0 : vbp[vuiStem[uiS - 1]].iSecond + 1;
        const int iTo = uiS + 1 < vuiStem.size() ? vbp[vuiStem[uiS]].iSecond + 1 : int(sv.size());
        const EnergyBasePair& bpInner = vbp[uiEnd - 1];
        const int iSplit = bpInner.iFirst + 1 + (bpInner.iSecond - bpInner.iFirst) / 2;
        std::vector<EnergyBasePair> vbpStem;
        for (size_t k = vuiStem[uiS]; k < uiEnd; ++k)
            vbpStem.push_back(EnergyBasePair{vbp[k].iFirst - iFrom, vbp[k].iSecond - iSplit});
        std::vector<std::string> vsLines = PhysicalDimerDrawing(
            sv.substr(size_t(iFrom), size_t(iSplit - iFrom)), sv.substr(size_t(iSplit), size_t(iTo - iSplit)), vbpStem);
        // The two halves join in the loop: no ends on the right; on the
        // left only the strand's own.
        vsLines[0].erase(vsLines[0].size() - 3), vsLines[2].erase(vsLines[2].size() - 3);
        if (iFrom > 0) vsLines[0].replace(0, 2, "  ");
        if (iTo < int(sv.size())) vsLines[2].replace(0, 2, "  ");
        if (vuiStem.size() > 1)
            vs.push_back("stem " + std::to_string(uiS + 1) + " of " + std::to_string(vuiStem.size()) + ", bases " +
                         std::to_string(iFrom + 1) + " to " + std::to_string(iTo) + ":");
        for (std::string& sLine : vsLines) {
            sLine.erase(sLine.find_last_not_of(' ') + 1);
            vs.push_back(sLine);
        }
    }
    return vs;
}

// The lines of a drawing under sLead, indented; a structure too long to
// trace (the product of the lengths above kuiDrawnCells) is named instead.
static void ReportLines(std::ostream& os, const std::vector<std::string>& vsLines, bool bTraced,
                        const std::string& sLead)
{
    if (!bTraced) {
        os << sLead << "    not drawn: traced up to " << kuiDrawnCells << " pairs of positions (length times length)\n";
        return;
    }
    for (const std::string& s : vsLines) os << sLead << "    " << s << "\n";
}

// The drawing of the dimer of strands i and j (i on top), each line under
// sLead and indented: the lines that follow its "most stable pair" line.
static void ReportDrawing(std::ostream& os, const std::vector<std::string>& vsStrands, size_t i, size_t j,
                          const std::string& sLead)
{
    std::vector<EnergyBasePair> vbp;
    EnergyDimerStructure(vsStrands[i], vsStrands[j], vbp);
    ReportLines(os, PhysicalDimerDrawing(vsStrands[i], vsStrands[j], vbp), !vbp.empty(), sLead);
}

void PhysicalReport(std::ostream& os, const std::vector<std::string>& vsStrands,
                    const std::vector<std::string>& vsNames, const PhysicalFigures& pf, const std::string& sPrefix)
{
    const std::string sLead = "energy " + sPrefix;
    for (size_t k = 0; k < vsStrands.size(); ++k) {
        os << sLead;
        ReportStrand(os, vsStrands, vsNames, pf, k);
        if (pf.vdHairpin[k] < 0) {
            std::vector<EnergyBasePair> vbp;
            EnergyHairpinStructure(vsStrands[k], vbp);
            ReportLines(os, PhysicalHairpinDrawing(vsStrands[k], vbp), !vbp.empty(), sLead);
        }
    }
    if (vsStrands.empty()) return;
    const auto [itLow, itHigh] = std::minmax_element(pf.vdTm.begin(), pf.vdTm.end());
    os << sLead << "Tm range: " << PhysicalNumber(*itLow) << " to " << PhysicalNumber(*itHigh) << " C (spread "
       << PhysicalNumber(*itHigh - *itLow) << " C) over " << Plural(vsStrands.size(), "strand", "strands") << "\n";
    const std::vector<EnergyPair> vep = PhysicalMostStable(pf, uiPhysicalReportPairs);
    for (size_t k = 0; k < vep.size(); ++k) {
        const EnergyPair& ep = vep[k];
        os << sLead << "most stable pair " << k + 1 << ": " << PhysicalNumber(ep.dDeltaG) << " kcal/mol, "
           << StrandName(vsStrands, vsNames, ep.uiA) << " with "
           << (ep.uiA == ep.uiB ? std::string("itself") : StrandName(vsStrands, vsNames, ep.uiB)) << ", structure Tm "
           << PhysicalNumber(PairStructure(vsStrands, ep.uiA, ep.uiB).dTm) << " C\n";
        ReportDrawing(os, vsStrands, std::min(ep.uiA, ep.uiB), std::max(ep.uiA, ep.uiB), sLead);
    }
}
