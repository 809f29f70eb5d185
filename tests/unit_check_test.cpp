// The checker's own predicates against the plain versions of
// literal_checks.h on many random strands and settings, the places they
// report, and the set rule within each set.
#include <random>
#include <sstream>

#include "literal_checks.h"
#include "modCheck.h"
#include "test_support.h"

namespace {

using namespace varno_unit;

using UnitCheck = VarnoTest;
using UnitCheckDir = VarnoDirTest;

std::mt19937 rng;

uint32_t Draw(uint32_t uiLow, uint32_t uiHigh)
{
    return std::uniform_int_distribution<uint32_t>(uiLow, uiHigh)(rng);
}

// Strands over a few letters repeat windows and pair with themselves often
// enough that every predicate answers both ways.
std::string RandomStrand(size_t n)
{
    const char* pcLetters = Draw(0, 1) ? "ACGT" : "AT";
    std::string s;
    for (size_t i = 0; i < n; ++i) s += pcLetters[Draw(0, pcLetters[2] ? 3 : 1)];
    return s;
}

TEST_F(UnitCheck, PredicatesAgreeWithThePlainRulesAndPointAtTheirWindows)
{
    rng.seed(1158);
    unsigned auiHits[3] = {0, 0, 0}, uiStrands = 0;
    for (int iCase = 0; iCase < 20000; ++iCase) {
        const std::string s = RandomStrand(Draw(0, 30));
        uiLength = 30;
        bSelfCompl = Draw(0, 3) != 0;
        uiSelfCompl = 2 * Draw(1, 4);
        bHairpin = Draw(0, 3) != 0;
        uiStem = Draw(1, 5);
        bSliding = Draw(0, 3) != 0;
        uiSlidingLength = Draw(1, 8);
        SCOPED_TRACE(s + " L_sc " + std::to_string(bSelfCompl * uiSelfCompl) + " L_hp " +
                     std::to_string(bHairpin * uiStem) + " L_sl " + std::to_string(bSliding * uiSlidingLength));
        ASSERT_EQ(VerifyComp(s), literal::Comp(s));
        ASSERT_EQ(VerifyGCCount(s), literal::GCcontent(s));

        // Each structure phase on its own, then both as the engine runs them.
        const size_t uiSelf = FindSelfComplementary(s);
        size_t uiEarly = 0, uiLate = 0, uiFirst = 0, uiAgain = 0;
        const bool bHair = FindHairpin(s, uiEarly, uiLate);
        const bool bBoth = bHairpin;
        bHairpin = false;
        ASSERT_EQ(uiSelf != std::string::npos, literal::SelfCompAndStem(s));
        bHairpin = bBoth;
        const bool bSelfOn = bSelfCompl;
        bSelfCompl = false;
        ASSERT_EQ(bHair, literal::SelfCompAndStem(s));
        bSelfCompl = bSelfOn;
        ASSERT_EQ(uiSelf != std::string::npos || bHair, literal::SelfCompAndStem(s));
        const bool bRepeat = FindRepeat(s, uiFirst, uiAgain);
        ASSERT_EQ(bRepeat, literal::Sliding(s));

        if (uiSelf != std::string::npos) {
            const std::string w = s.substr(uiSelf, uiSelfCompl);
            EXPECT_EQ(w, literal::Comp(w));
            ++auiHits[0];
        }
        if (bHair) {
            EXPECT_LE(uiEarly + uiStem, uiLate);
            EXPECT_EQ(s.substr(uiEarly, uiStem), literal::Comp(s.substr(uiLate, uiStem)));
            ++auiHits[1];
        }
        if (bRepeat) {
            EXPECT_LT(uiFirst, uiAgain);
            EXPECT_EQ(s.substr(uiFirst, uiSlidingLength), s.substr(uiAgain, uiSlidingLength));
            ++auiHits[2];
        }
        ++uiStrands;
    }
    for (unsigned uiHits : auiHits) {
        EXPECT_GT(uiHits, uiStrands / 10);
        EXPECT_LT(uiHits, uiStrands * 9 / 10);
    }
}

// The set rule holds between different strands of one set only: a strand
// may hold a window of its own reverse complement, a second strand of its
// set may not, a strand of another set may.
TEST_F(UnitCheckDir, SetRuleLooksAtOtherStrandsOnly)
{
    bGCCount = false;
    bFraying = false;
    uiLength = 8;
    uiCriton = 4;
    CheckRead cr;
    cr.vsStrands = {"AACGTTCA", "TGAAGGCA", "CCCCCCCC", "GGGGAAAA"};
    cr.vsNeighbours.assign(4, "");
    std::ostringstream oss;
    const CheckOutcome co = CheckSet(cr, oss);
    EXPECT_EQ(oss.str(), "strand 2 TGAAGGCA: window TGAA at 1 also in the reverse complement of strand 1\n"
                         "strand 4 GGGGAAAA: window GGGG at 1 also in the reverse complement of strand 3\n");
    EXPECT_EQ(co.uiViolations, 2u);
    EXPECT_EQ(co.uiFailed, 2u);

    // In sets of their own the same strands share nothing.
    cr.vuiSet = {0, 1, 0, 1};
    cr.vsSetNames = {"x", "y"};
    std::ostringstream ossSets;
    CheckSet(cr, ossSets);
    EXPECT_EQ(ossSets.str(), "");
    // Within a set the strands are counted from 1.
    cr.vuiSet = {0, 0, 1, 1};
    std::ostringstream ossShared;
    CheckSet(cr, ossShared);
    EXPECT_EQ(ossShared.str(),
              "set x strand 2 TGAAGGCA: window TGAA at 1 also in the reverse complement of strand 1\n"
              "set y strand 2 GGGGAAAA: window GGGG at 1 also in the reverse complement of strand 1\n");
}

} // namespace
