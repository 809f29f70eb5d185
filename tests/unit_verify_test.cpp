// The checker's own predicates against the plain versions of
// literal_checks.h on many random strands and settings, the places they
// report, the reading of set files, FASTA files, tables and strand lists,
// and the set rule within each set.
#include <random>
#include <sstream>

#include "literal_checks.h"
#include "modCheck.h"
#include "test_support.h"

namespace {

using namespace varno_unit;

using UnitVerify = VarnoTest;
using UnitVerifyDir = VarnoDirTest;

// Shared by Draw and RandomStrand, so the order of the draws fixes every case; a draw added or
// moved changes all the cases after it.
std::mt19937 rng;

uint32_t Draw(uint32_t uiLow, uint32_t uiHigh)
{
    // Both ends are included, and uiLow must not exceed uiHigh.
    return std::uniform_int_distribution<uint32_t>(uiLow, uiHigh)(rng);
}

// Strands over a few letters repeat windows and pair with themselves often
// enough that every predicate answers both ways.
std::string RandomStrand(size_t n)
{
    const char* pcLetters = Draw(0, 1) ? "ACGT" : "AT";
    std::string s;
    // pcLetters[2] is 'G' in the long alphabet but the terminating zero in "AT", so the index runs
    // to 3 or only to 1 and never picks the terminator.
    for (size_t i = 0; i < n; ++i) s += pcLetters[Draw(0, pcLetters[2] ? 3 : 1)];
    return s;
}

TEST_F(UnitVerify, PredicatesAgreeWithThePlainRulesAndPointAtTheirWindows)
{
    rng.seed(1158);
    unsigned auiHits[3] = {0, 0, 0}, uiStrands = 0;
    for (int iCase = 0; iCase < 20000; ++iCase) {
        // Lengths from 0 up take in the empty strand and strands shorter than the windows drawn
        // below.
        const std::string s = RandomStrand(Draw(0, 30));
        uiLength = 30;
        bSelfCompl = Draw(0, 3) != 0;
        // Gives 2, 4, 6 or 8. An odd window can't equal its own reverse complement, as its middle
        // base would have to pair with itself.
        uiSelfCompl = 2 * Draw(1, 4);
        bHairpin = Draw(0, 3) != 0;
        uiStem = Draw(1, 5);
        bSliding = Draw(0, 3) != 0;
        uiSlidingLength = Draw(1, 8);
        // A rule that is switched off shows as length 0 in the trace.
        SCOPED_TRACE(s + " L_sc " + std::to_string(bSelfCompl * uiSelfCompl) + " L_hp " +
                     std::to_string(bHairpin * uiStem) + " L_sl " + std::to_string(bSliding * uiSlidingLength));
        ASSERT_EQ(VerifyComp(s), literal::Comp(s));
        ASSERT_EQ(VerifyGCCount(s), literal::GCcontent(s));

        // Each structure phase on its own, then both as the engine runs them.
        const size_t uiSelf = FindSelfComplementary(s);
        size_t uiEarly = 0, uiLate = 0, uiFirst = 0, uiAgain = 0;
        const bool bHair = FindHairpin(s, uiEarly, uiLate);
        // literal::SelfCompAndStem answers for both phases at once, so each is compared with the
        // other's switch off. The drawn value is put back afterwards because the joint comparison
        // and the next phase depend on it.
        const bool bBoth = bHairpin;
        bHairpin = false;
        ASSERT_EQ(uiSelf != std::string::npos, literal::SelfCompAndStem(s));
        bHairpin = bBoth;
        const bool bSelfOn = bSelfCompl;
        bSelfCompl = false;
        ASSERT_EQ(bHair, literal::SelfCompAndStem(s));
        bSelfCompl = bSelfOn;
        // With both switches as drawn, the plain rule must say yes exactly when at least one of
        // the two finders did.
        ASSERT_EQ(uiSelf != std::string::npos || bHair, literal::SelfCompAndStem(s));
        const bool bRepeat = FindRepeat(s, uiFirst, uiAgain);
        ASSERT_EQ(bRepeat, literal::Sliding(s));

        if (uiSelf != std::string::npos) {
            const std::string w = s.substr(uiSelf, uiSelfCompl);
            EXPECT_EQ(w, literal::Comp(w));
            ++auiHits[0];
        }
        if (bHair) {
            // The halves of a stem may touch but not overlap: with uiStem 3 and the early half at
            // 2, the late one starts at 5 or later.
            EXPECT_LE(uiEarly + uiStem, uiLate);
            EXPECT_EQ(s.substr(uiEarly, uiStem), literal::Comp(s.substr(uiLate, uiStem)));
            ++auiHits[1];
        }
        if (bRepeat) {
            // Repeated windows, unlike stem halves, may overlap: AAAA holds AAA at 0 and at 1.
            EXPECT_LT(uiFirst, uiAgain);
            EXPECT_EQ(s.substr(uiFirst, uiSlidingLength), s.substr(uiAgain, uiSlidingLength));
            ++auiHits[2];
        }
        ++uiStrands;
    }
    // Agreement proves little if a predicate nearly always gives one answer, so each must hit in
    // more than 2000 and fewer than 18000 of the 20000 strands.
    for (unsigned uiHits : auiHits) {
        EXPECT_GT(uiHits, uiStrands / 10);
        EXPECT_LT(uiHits, uiStrands * 9 / 10);
    }
}

TEST_F(UnitVerify, ReadsSetFilesFastaTablesAndLists)
{
    struct Case {
        const char* pcName;
        std::string sText;
        std::vector<std::string> vsStrands, vsNeighbours;
        std::vector<uint32_t> vuiSets;
        std::vector<std::string> vsSetNames, vsNotStrands;
    };
    const Case aCases[] = {
        {"set file with neighbours and deltaG",
         "Set Number 1 - Fri Dec 18 10:09:37 2026\n\nTTTT ACGTAC\n# deltaG=-3.5 kcal/mol\nGGGG cattag\r\n"
         "No guarantee for completeness of the set!\n\n2 sequences generated.\n\n"
         "Time needed to generate set takes 0 seconds\n\n",
         {"ACGTAC", "CATTAG"},
         {"TTTT", "GGGG"},
         {0, 0},
         {},
         {}},
        {"list with other lines",
         "strands\n  ACGT  \nAC GT TT\nACGN\n\n1 ACGT\ngattaca\n sequences generated.",
         {"ACGT", "GATTACA"},
         {"", ""},
         {0, 0},
         {},
         {"f.txt line 1: not a strand: 'strands'", "f.txt line 3: not a strand: 'AC GT TT'",
          "f.txt line 4: not a strand: 'ACGN'", "f.txt line 6: not a strand: '1 ACGT'",
          "f.txt line 8: not a strand: ' sequences generated.'"}},
        {"FASTA over several lines",
         "\n>one\nACG\n; comment\nt a\n>two\n>three\nGGNN\n",
         {"ACGTA", "", "GGNN"},
         {"", "", ""},
         {0, 0, 0},
         {},
         {}},
        {"strands.tsv with sets out of order",
         "\nset\tindex\tsequence\tgc\tdeltaG\tneighbour\n2\t1\tACGT\t2\t-1.5\tTTTT\n1\t1\tgatc\t2\t\t\n"
         "2\t2\tACGU\t1\t\t\n2\t3\tCCCC\t4\t\t\n",
         {"ACGT", "GATC", "CCCC"},
         {"TTTT", "", ""},
         {0, 1, 0},
         {"2", "1"},
         {"f.txt line 5: not a strand: 'ACGU'"}},
        {"CSV with quotes and without a set column",
         "ID,SEQUENCE\r\n\"a, \"\"b\"\"\", acgt \r\nc\nd,\"GG\"\"T\"\n",
         {"ACGT"},
         {""},
         {0},
         {},
         {"f.txt line 3: not a strand: ''", "f.txt line 4: not a strand: 'GG\"T'"}},
        {"a long line is cut",
         std::string(100, 'x'),
         {},
         {},
         {},
         {},
         {"f.txt line 1: not a strand: '" + std::string(80, 'x') + "...'"}},
        {"nothing", "\n\n", {}, {}, {}, {}, {}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcName);
        // The reader's results lie in globals, so each case starts from a reset.
        ResetVerify();
        std::istringstream iss(c.sText);
        // Every layout is read under the same name, so the text alone has to tell them apart.
        ReadCheckStrands(iss, "f.txt");
        EXPECT_EQ(vsCheckStrands, c.vsStrands);
        EXPECT_EQ(vsCheckNeighbours, c.vsNeighbours);
        EXPECT_EQ(vuiCheckSet, c.vuiSets);
        EXPECT_EQ(vsCheckSetNames, c.vsSetNames);
        EXPECT_EQ(vsCheckNotStrands, c.vsNotStrands);
    }
}

// The set rule holds between different strands of one set only: a strand
// may hold a window of its own reverse complement, a second strand of its
// set may not, a strand of another set may.
TEST_F(UnitVerifyDir, SetRuleLooksAtOtherStrandsOnly)
{
    bGCCount = false;
    bFraying = false;
    uiLength = 8;
    uiCriton = 4;
    // The reverse complement of strand 1 is TGAACGTT, which shares TGAA with strand 2; that of
    // strand 3 is all G and shares GGGG with strand 4. Strand 1 also holds ACGT, its own reverse
    // complement, which must go unreported.
    vsCheckStrands = {"AACGTTCA", "TGAAGGCA", "CCCCCCCC", "GGGGAAAA"};
    vsCheckNeighbours.assign(4, "");
    std::ostringstream oss;
    CheckSet(oss);
    // Each clash is told once, at the later strand, although TTCA of strand 1 also lies in the
    // reverse complement of strand 2.
    EXPECT_EQ(oss.str(), "strand 2 TGAAGGCA: window TGAA at 1 also in the reverse complement of strand 1\n"
                         "strand 4 GGGGAAAA: window GGGG at 1 also in the reverse complement of strand 3\n");
    EXPECT_EQ(uiCheckViolations, 2u);
    EXPECT_EQ(uiCheckFailed, 2u);

    // In sets of their own the same strands share nothing.
    vuiCheckSet = {0, 1, 0, 1};
    // Set x now holds strands 1 and 3, set y strands 2 and 4, which parts both clashing pairs.
    vsCheckSetNames = {"x", "y"};
    std::ostringstream ossSets;
    CheckSet(ossSets);
    EXPECT_EQ(ossSets.str(), "");
    // Within a set the strands are counted from 1.
    vuiCheckSet = {0, 0, 1, 1};
    std::ostringstream ossShared;
    CheckSet(ossShared);
    // The fourth strand overall is reported as strand 2 of y, and its partner, the third, as
    // strand 1.
    EXPECT_EQ(ossShared.str(),
              "set x strand 2 TGAAGGCA: window TGAA at 1 also in the reverse complement of strand 1\n"
              "set y strand 2 GGGGAAAA: window GGGG at 1 also in the reverse complement of strand 1\n");
}

} // namespace
