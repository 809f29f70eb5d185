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
    // Each figure only where an output or a window reads it: a Tm window
    // alone aligns nothing.
    const bool bShown = bOptEnergy || !sOptReport.empty();
    const bool bHairpinWanted = bShown || bOptHairpinMin, bHomodimerWanted = bShown || bOptDimerMin;
    for (size_t i = 0; i < n; ++i) {
        pf.vdTm[i] = EnergyTm(vsStrands[i]);
        // A structure above 0 does not form: its figure is 0, as for none.
        pf.vdHairpin[i] = bHairpinWanted ? std::min(0.0, EnergyHairpin(vsStrands[i]).dDeltaG) : 0;
        pf.vdHomodimer[i] = bHomodimerWanted ? std::min(0.0, EnergyDimer(vsStrands[i], vsStrands[i]).dDeltaG) : 0;
    }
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

void PhysicalComputePairs(const std::vector<std::string>& vsStrands, unsigned uiJobs, size_t uiKeepPairs,
                          PhysicalFigures& pf)
{
    if (PhysicalMatrixWanted(vsStrands.size())) return ComputeMatrix(vsStrands, uiJobs, uiKeepPairs, pf);
    EnergyAllPairs(vsStrands, uiJobs, uiKeepPairs, pf.vdWorstDimer, pf.vuiPartner, pf.vepWorstPairs);
}

bool PhysicalInUse()
{
    return bOptEnergy || bOptTmMin || bOptTmMax || bOptHairpinMin || bOptDimerMin;
}

void PhysicalBegin()
{
    // The report's Tm plot is drawn at the conditions given too.
    if (!PhysicalInUse() && sOptReport.empty()) return;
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

// "strand 3 ACGT..." as the check names strand k of its set.
static std::string StrandName(const std::vector<std::string>& vsStrands, const std::vector<uint32_t>& vuiNumbers,
                              size_t k)
{
    return "strand " + std::to_string(vuiNumbers[k]) + " " + vsStrands[k];
}

std::string PhysicalFormed(double dDeltaG)
{
    return dDeltaG < 0 ? PhysicalNumber(dDeltaG) : "none";
}

// The melting temperature of a structure whose figure is dDeltaG, as the
// report shows it: "none" when the structure does not form.
static std::string StructureTm(double dDeltaG, const EnergyStructure& es)
{
    return dDeltaG < 0 ? PhysicalNumber(es.dTm) : "none";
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
                         const std::vector<uint32_t>& vuiNumbers, const PhysicalFigures& pf, size_t k)
{
    const size_t uiPartner = pf.vuiPartner[k];
    const bool bPartner = uiPartner != k && pf.vdWorstDimer[k] < 0;
    os << StrandName(vsStrands, vuiNumbers, k) << ": Tm " << PhysicalNumber(pf.vdTm[k]) << " C, dG kcal/mol: hairpin "
       << PhysicalFormed(pf.vdHairpin[k]) << ", homodimer " << PhysicalFormed(pf.vdHomodimer[k]) << ", heterodimer ";
    if (bPartner) os << PhysicalNumber(pf.vdWorstDimer[k]) << " with " << StrandName(vsStrands, vuiNumbers, uiPartner);
    else os << "none";
    os << "; structure Tm C: hairpin "
       << StructureTm(pf.vdHairpin[k], pf.vdHairpin[k] < 0 ? EnergyHairpin(vsStrands[k]) : EnergyStructure())
       << ", homodimer "
       << StructureTm(pf.vdHomodimer[k],
                      pf.vdHomodimer[k] < 0 ? EnergyDimer(vsStrands[k], vsStrands[k]) : EnergyStructure())
       << ", heterodimer "
       << StructureTm(bPartner ? pf.vdWorstDimer[k] : 0,
                      bPartner ? PairStructure(vsStrands, k, uiPartner) : EnergyStructure())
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

void PhysicalReport(std::ostream& os, const std::vector<std::string>& vsStrands,
                    const std::vector<uint32_t>& vuiNumbers, const PhysicalFigures& pf, const std::string& sPrefix)
{
    const std::string sLead = "energy " + sPrefix;
    for (size_t k = 0; k < vsStrands.size(); ++k) {
        os << sLead;
        ReportStrand(os, vsStrands, vuiNumbers, pf, k);
    }
    if (vsStrands.empty()) return;
    const auto [itLow, itHigh] = std::minmax_element(pf.vdTm.begin(), pf.vdTm.end());
    os << sLead << "Tm range: " << PhysicalNumber(*itLow) << " to " << PhysicalNumber(*itHigh) << " C (spread "
       << PhysicalNumber(*itHigh - *itLow) << " C) over " << Plural(vsStrands.size(), "strand", "strands") << "\n";
    const std::vector<EnergyPair> vep = PhysicalMostStable(pf, uiPhysicalReportPairs);
    for (size_t k = 0; k < vep.size(); ++k) {
        const EnergyPair& ep = vep[k];
        os << sLead << "most stable pair " << k + 1 << ": " << PhysicalNumber(ep.dDeltaG) << " kcal/mol, "
           << StrandName(vsStrands, vuiNumbers, ep.uiA) << " with "
           << (ep.uiA == ep.uiB ? std::string("itself") : StrandName(vsStrands, vuiNumbers, ep.uiB))
           << ", structure Tm " << PhysicalNumber(PairStructure(vsStrands, ep.uiA, ep.uiB).dTm) << " C\n";
    }
}
