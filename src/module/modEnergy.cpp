// Placeholder of the energy module: rough values with the final interface,
// replaced by the nearest-neighbour model.
#include "modEnergy.h"

#include <algorithm>
#include <cstdio>

EnergyConditions ecEnergy;

void ResetEnergy()
{
    ecEnergy = EnergyConditions();
}

void EnergySetConditions(const EnergyConditions& ec)
{
    ecEnergy = ec;
}

std::string EnergyConditionsText()
{
    char acText[160];
    std::snprintf(acText, sizeof acText, "%g C, %g mM monovalent, %g mM divalent, %g mM dNTP, %g nM strands",
                  ecEnergy.dTempC, ecEnergy.dMonovalentMM, ecEnergy.dDivalentMM, ecEnergy.dDntpMM, ecEnergy.dStrandNM);
    return acText;
}

double EnergyTm(std::string_view svStrand)
{
    double dGC = 0;
    for (const char c : svStrand) dGC += (c == 'G' || c == 'C');
    return 64.9 + 41 * (dGC - 16.4) / double(std::max<size_t>(svStrand.size(), 1));
}

static char Complement(char c)
{
    return c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : 'G';
}

// The longest stretch of svA that pairs with svB read backwards, at -1.5 a pair.
static EnergyStructure Stretch(std::string_view svA, std::string_view svB, bool bHairpin)
{
    size_t uiBest = 0;
    for (size_t i = 0; i < svA.size(); ++i)
        for (size_t j = 0; j < svB.size(); ++j) {
            size_t n = 0;
            while (i + n < svA.size() && n < j + 1 && svA[i + n] == Complement(svB[j - n])) ++n;
            if (bHairpin && i + n + 3 > j - n + 1) continue;
            uiBest = std::max(uiBest, n);
        }
    EnergyStructure es;
    if (uiBest < 2) return es;
    es.bFound = true;
    es.dDeltaG = -1.5 * double(uiBest) + 3;
    es.dTm = 4.0 * double(uiBest);
    return es;
}

EnergyStructure EnergyHairpin(std::string_view svStrand)
{
    return Stretch(svStrand, svStrand, true);
}

EnergyStructure EnergyDimer(std::string_view svA, std::string_view svB)
{
    return Stretch(svA, svB, false);
}

void EnergyAllPairs(const std::vector<std::string>& vsStrands, unsigned, size_t uiKeep, std::vector<double>& vdWorst,
                    std::vector<uint32_t>& vuiPartner, std::vector<EnergyPair>& vepWorst)
{
    const size_t n = vsStrands.size();
    vdWorst.assign(n, 0);
    vuiPartner.resize(n);
    for (size_t i = 0; i < n; ++i) vuiPartner[i] = uint32_t(i);
    vepWorst.clear();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            const double dG = EnergyDimer(vsStrands[i], vsStrands[j]).dDeltaG;
            if (dG < vdWorst[i]) vdWorst[i] = dG, vuiPartner[i] = uint32_t(j);
            if (dG < vdWorst[j]) vdWorst[j] = dG, vuiPartner[j] = uint32_t(i);
            vepWorst.push_back({uint32_t(i), uint32_t(j), dG});
        }
    std::stable_sort(vepWorst.begin(), vepWorst.end(),
                     [](const EnergyPair& a, const EnergyPair& b) { return a.dDeltaG < b.dDeltaG; });
    if (vepWorst.size() > uiKeep) vepWorst.resize(uiKeep);
}
