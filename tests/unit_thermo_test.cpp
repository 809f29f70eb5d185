// Free energy: the parameter table in its storage order and the printed
// deltaG lines of strands whose terms are worked out by hand.
#include <string>
#include <vector>

#include "modRecords.h"
#include "test_support.h"

namespace {

using namespace varno_unit;

using UnitThermo = VarnoTest;

TEST_F(UnitThermo, TableHoldsThePairsFirstAndTheFourSpecialTermsLast)
{
    FillPostProcessVectors();
    const std::vector<std::string> vsKeys = {
        "AA", "AT", "TA", "CA", "GT", "CT", "GA", "CG", "GC", "GG", "GC-Init", "AT-Init", "Symmetry_Correction", "5-T"};
    const std::vector<float> vfValues = {-1.02f, -0.73f, -0.60f, -1.38f, -1.43f, -1.16f, -1.46f,
                                         -2.09f, -2.28f, -1.77f, 1.82f,  2.8f,   0.4f,   0.4f};
    EXPECT_EQ(vsBase, vsKeys);
    EXPECT_EQ(vfValue, vfValues);
}

TEST_F(UnitThermo, PrintsTheWorkedValues)
{
    FillPostProcessVectors();
    const std::pair<std::string, std::string> aCases[] = {
        {"AAAA", "-0.26"},   // 3 x AA, AT-Init
        {"TTAA", "0.96"},    // 5-T, TT (as AA), TA, AA, AT-Init, symmetry
        {"GCGC", "-4.43"},   // GC, CG, GC, GC-Init, symmetry
        {"CGATCG", "-5.61"}, // CG, GA, AT, TC (as GA), CG, GC-Init, symmetry
        {"T", "3.2"},        // 5-T, AT-Init
        {"G", "2.8"},        // a single base always takes AT-Init
        {"A", "2.8"},
        {"C", "2.8"},
        {"TA", "3"},    // 5-T, TA, AT-Init, symmetry: a whole number
        {"AT", "2.47"}, // AT, AT-Init, symmetry
        {"ACGTACGTACGTACGTACGTACGT", "-30.48"},
    };
    for (const auto& [s, sValue] : aCases)
        EXPECT_EQ(DeltaGLine(PostProcess(s)), "# deltaG=" + sValue + " kcal/mol") << s;
}

} // namespace
