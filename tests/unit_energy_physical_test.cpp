// The energy figures of a set: with the pair matrix that the report's
// heatmap draws, the worst dimers, their partners and the most stable
// pairs must be those of the pairwise search without it, for any number
// of threads, and each cell the dimer of its pair.
#include <random>

#include "modEnergy.h"
#include "modEnergyPhysical.h"
#include "modOptions.h"
#include "test_support.h"

namespace {

using UnitEnergyPhysical = varno_unit::VarnoTest;

// Strands of a few bases that share pieces, so that pairs form stable
// dimers, with a strand repeated and a strand's reverse complement, so
// that equal dimers tie.
std::vector<std::string> PairingStrands(std::mt19937& rng, size_t n)
{
    std::vector<std::string> vs;
    for (size_t k = 0; k < n; ++k) {
        std::string s;
        for (int p = 0; p < 18; ++p) s += "ACGT"[rng() % 4];
        if (k > 0 && rng() % 3 == 0) s.replace(rng() % 8, 8, vs[rng() % k].substr(rng() % 8, 8));
        vs.push_back(s);
    }
    vs.push_back(vs.front());
    std::string sComp(vs[1].rbegin(), vs[1].rend());
    for (char& c : sComp) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : 'G';
    vs.push_back(sComp);
    return vs;
}

TEST_F(UnitEnergyPhysical, MatrixGivesTheFiguresOfThePairwiseSearch)
{
    std::mt19937 rng(1158);
    bOptEnergy = true;
    for (size_t n : {2u, 5u, 40u}) {
        const std::vector<std::string> vs = PairingStrands(rng, n);
        SCOPED_TRACE(std::to_string(vs.size()) + " strands");
        sOptReport.clear();
        PhysicalFigures pfSearch;
        PhysicalCompute(vs, 1, uiPhysicalReportPairs, pfSearch);
        EXPECT_TRUE(pfSearch.vdPairs.empty());
        sOptReport = "page.html";
        for (unsigned uiJobs : {1u, 3u}) {
            PhysicalFigures pf;
            PhysicalCompute(vs, uiJobs, uiPhysicalReportPairs, pf);
            EXPECT_EQ(pf.vdWorstDimer, pfSearch.vdWorstDimer);
            EXPECT_EQ(pf.vuiPartner, pfSearch.vuiPartner);
            ASSERT_EQ(pf.vepWorstPairs.size(), pfSearch.vepWorstPairs.size());
            for (size_t k = 0; k < pf.vepWorstPairs.size(); ++k) {
                EXPECT_EQ(pf.vepWorstPairs[k].uiA, pfSearch.vepWorstPairs[k].uiA);
                EXPECT_EQ(pf.vepWorstPairs[k].uiB, pfSearch.vepWorstPairs[k].uiB);
                EXPECT_EQ(pf.vepWorstPairs[k].dDeltaG, pfSearch.vepWorstPairs[k].dDeltaG);
            }
            const size_t m = vs.size();
            ASSERT_EQ(pf.vdPairs.size(), m * m);
            for (size_t i = 0; i < m; ++i) {
                EXPECT_EQ(pf.vdPairs[i * m + i], pf.vdHomodimer[i]);
                for (size_t j = i + 1; j < m; ++j) {
                    EXPECT_EQ(pf.vdPairs[i * m + j], EnergyDimer(vs[i], vs[j]).dDeltaG);
                    EXPECT_EQ(pf.vdPairs[j * m + i], pf.vdPairs[i * m + j]);
                }
            }
        }
    }
}

// Hairpins and homodimers are aligned only for the outputs and windows that
// read them: a Tm window alone leaves them 0, each window computes its own.
TEST_F(UnitEnergyPhysical, EachFigureOnlyWhereSomethingReadsIt)
{
    const std::vector<std::string> vs = {"ACCGAATTCGGCTACTAGCCGAATTCGG"};
    struct Case {
        bool* pbOption;
        bool bHairpin, bHomodimer;
    };
    const Case ac[] = {{&bOptTmMin, false, false},
                       {&bOptHairpinMin, true, false},
                       {&bOptDimerMin, false, true},
                       {&bOptEnergy, true, true}};
    for (const Case& c : ac) {
        bOptTmMin = bOptHairpinMin = bOptDimerMin = bOptEnergy = false;
        *c.pbOption = true;
        PhysicalFigures pf;
        PhysicalComputeStrands(vs, pf);
        EXPECT_GT(pf.vdTm[0], 50);
        EXPECT_EQ(pf.vdHairpin[0] < 0, c.bHairpin);
        EXPECT_EQ(pf.vdHomodimer[0] < 0, c.bHomodimer);
    }
}

} // namespace
