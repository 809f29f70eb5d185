// Strand checks: worked examples of every check, then a randomized
// comparison of the fast checks with the plain versions of literal_checks.h
// over many strands, partial strands, settings and forbidden lists.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "literal_checks.h"
#include "modImproveMoves.h"
#include "modImproveRules.h"
#include "test_support.h"

namespace {

using namespace varno_unit;

using UnitChecks = VarnoTest;

// Settings of the structural tests; a length of 0 switches a test off.
void SetStructure(uint32_t uiSc, uint32_t uiHp, uint32_t uiSl)
{
    bSelfCompl = uiSc != 0;
    uiSelfCompl = uiSc;
    bHairpin = uiHp != 0;
    uiStem = uiHp;
    bSliding = uiSl != 0;
    uiSlidingLength = uiSl;
}

TEST_F(UnitChecks, CompReversesAndComplementsOnlyTheFourBases)
{
    const std::pair<std::string, std::string> aCases[] = {
        {"", ""},           {"A", "T"},       {"AATGC", "GCATT"}, {"GATC", "GATC"}, {"ACGTTG", "CAACGT"},
        {"AxG-c", "c-CxT"}, {"NNAn", "nTNN"}, {"GG\r", "\rCC"},
    };
    for (const auto& [sIn, sOut] : aCases) EXPECT_EQ(Comp(sIn), sOut) << sIn;
}

TEST_F(UnitChecks, GCcontentCountsUpperCaseGAndCOnly)
{
    const std::pair<std::string, uint32_t> aCases[] = {
        {"", 0}, {"ATAT", 0}, {"GCGC", 4}, {"GgCcAT", 2}, {"NGSC", 2}, {"CCCCCCCCCCCCCCCCCCCCCCCC", 24},
    };
    for (const auto& [s, uiGC] : aCases) EXPECT_EQ(GCcontent(s), uiGC) << s;
}

TEST_F(UnitChecks, GCWindowTestJudgesPartialAndFullStrands)
{
    uiLength = 10;
    uiGCmin = 4;
    uiGCmax = 6;
    const std::pair<std::string, bool> aCases[] = {
        {"", true},
        {"AAAAAA", true},   // six others: still room for four G/C
        {"AAAAAAA", false}, // seven others, more than 10 - 4
        {"GGGGGG", true},
        {"GGGGGGG", false}, // seven G/C, more than 6
        {"GGGGAAAAAA", true},
        {"GGGGGGAAAA", true},
        {"GGGAAAAAAA", false}, // three G/C in a full strand
        {"GGGGGGGAAA", false},
        {"ggggAAAAAA", false}, // lower case is no G/C
    };
    bGCCount = true;
    for (const auto& [s, bPass] : aCases) EXPECT_EQ(GCWindowTest(s), bPass) << s;
    bGCCount = false;
    for (const auto& [s, bPass] : aCases) EXPECT_TRUE(GCWindowTest(s)) << s;
}

TEST_F(UnitChecks, SelfCompAndStemFindsPalindromesAndStems)
{
    struct Case {
        uint32_t uiSc, uiHp;
        std::string s;
        bool bFails;
    };
    const Case aCases[] = {
        // self-complementarity with L_sc 4 only
        {4, 0, "GATC", true},
        {4, 0, "ACGT", true},
        {4, 0, "AATT", true},
        {4, 0, "GGCC", true},
        {4, 0, "AGATCA", true},
        {4, 0, "AAAA", false},
        {4, 0, "GAT", false},
        {4, 0, "", false},
        {4, 0, "AAAAGATC", true}, // palindrome at the last window
        {2, 0, "AAT", true},
        {2, 0, "AAA", false},
        {6, 0, "GATC", false},
        {6, 0, "AGATCT", true},
        // hairpins with L_hp 3 only
        {0, 3, "GGGCCC", true},
        {0, 3, "GGGACCC", true},
        {0, 3, "GGGAAACCC", true},
        {0, 3, "AAATTT", true},
        {0, 3, "ATGCAT", true},
        {0, 3, "ACGTAC", false},
        {0, 3, "GGGTTTT", false},
        {0, 3, "GGCC", false},
        {0, 3, "GGGCC", false}, // arms would overlap
        {0, 1, "AT", true},
        {0, 1, "AA", false},
        {0, 1, "A", false},
        {0, 2, "ACTTTTTTTTGT", true}, // arms at both ends
        // both phases
        {4, 3, "GATC", true},
        {4, 3, "AAAAAA", false},
        {4, 3, "GGGTCCC", true},
        // both off
        {0, 0, "GGGCCC", false},
    };
    for (const Case& c : aCases) {
        SetStructure(c.uiSc, c.uiHp, 0);
        EXPECT_EQ(SelfCompAndStem(c.s), c.bFails) << c.s << " L_sc " << c.uiSc << " L_hp " << c.uiHp;
    }
}

TEST_F(UnitChecks, SlidingFindsRepeatedWindows)
{
    struct Case {
        uint32_t uiSl;
        std::string s;
        bool bFails;
    };
    const Case aCases[] = {
        {5, "AAAAAA", true}, {5, "AAAAA", false},  {5, "AAAA", false},   {5, "", false},
        {3, "ATGATG", true}, {3, "ATGCAT", false}, {3, "ATG", false},    {1, "AT", false},
        {1, "AA", true},     {2, "ACGTAC", true},  {2, "ACGTCA", false}, {0, "AAAAAA", false},
    };
    for (const Case& c : aCases) {
        SetStructure(0, 0, c.uiSl);
        EXPECT_EQ(Sliding(c.s), c.bFails) << c.s << " L_sl " << c.uiSl;
    }
}

TEST_F(UnitChecks, InSeqTestCombinesTheThreeTests)
{
    uiLength = 10;
    uiGCmin = 4;
    uiGCmax = 6;
    bGCCount = true;
    SetStructure(4, 3, 3);
    EXPECT_TRUE(InSeqTest(""));
    EXPECT_TRUE(InSeqTest("GCAGT"));
    EXPECT_FALSE(InSeqTest("AAAAAAA")); // GC window
    EXPECT_FALSE(InSeqTest("GACGAC"));  // sliding
    EXPECT_FALSE(InSeqTest("GATC"));    // self-complementary
    EXPECT_FALSE(InSeqTest("GGCAGCC")); // hairpin
}

TEST_F(UnitChecks, ForbiddenInProbeConsultsTheThreeLists)
{
    struct Case {
        std::vector<std::string> vsTemp;
        std::set<std::string> setDead;
        std::vector<std::string> vsWorking;
        std::string s;
        bool bFails;
    };
    const Case aCases[] = {
        {{}, {}, {}, "ACGT", false},
        {{}, {}, {}, "", false},
        {{""}, {}, {}, "ACGT", true},
        {{""}, {}, {}, "", true},
        {{}, {}, {""}, "GGGG", true},
        {{}, {}, {"TTT", ""}, "A", true},
        {{"CGT"}, {}, {}, "ACGTA", true},
        {{"CGA"}, {}, {}, "ACGTA", false},
        {{}, {}, {"GTA"}, "ACGTA", true},
        {{}, {}, {"ACGTAA"}, "ACGTA", false}, // longer than the strand
        {{}, {"ACG"}, {}, "ACG", true},       // equal to a dead end
        {{}, {"ACG"}, {}, "ACGT", false},     // containing one is no reason
        {{}, {"ACG"}, {}, "TACG", false},
        {{"TT"}, {"ACG"}, {"GG"}, "ACGT", false},
        {{"TT"}, {"ACG"}, {"GG"}, "ACGG", true},
        {{"TT"}, {"ACG"}, {"GG"}, "AACGTT", true},
        {{}, {}, {"acg"}, "ACG", false}, // case-sensitive
        {{}, {}, {"N"}, "ACNG", true},
    };
    for (const Case& c : aCases) {
        vsForbTemp = c.vsTemp;
        setForbTemp.clear();
        setForbTemp.insert(c.setDead.begin(), c.setDead.end());
        vsForb = c.vsWorking;
        EXPECT_EQ(ForbiddenInProbe(c.s), c.bFails) << "\"" << c.s << "\"";
    }
}

// Lists replaced by others or grown between two probes: the answer
// follows each list as it is at the time of the probe.
TEST_F(UnitChecks, ForbiddenInProbeFollowsListsReplacedBetweenProbes)
{
    struct Case {
        std::vector<std::string> vsBefore, vsAfter;
        std::string s;
        bool bFails;
    };
    const Case aCases[] = {
        {{"TT"}, {"GG"}, "ATT", false},
        {{"A", "C", "A"}, {"A"}, "CCC", false},
        {{"A", "C", "A"}, {"G", "C", "A"}, "GGG", true},
        {{"TT", "CC"}, {"TT", "CC", "GG"}, "AGGA", true},
    };
    for (const Case& c : aCases) {
        for (std::vector<std::string>* pvsList : {&vsForb, &vsForbTemp}) {
            ResetGener();
            ResetBaseComb();
            *pvsList = c.vsBefore;
            (void)ForbiddenInProbe(c.s);
            *pvsList = c.vsAfter;
            EXPECT_EQ(ForbiddenInProbe(c.s), c.bFails)
                << (pvsList == &vsForb ? "vsForb " : "vsForbTemp ") << c.vsAfter.size() << " entries, probe " << c.s;
        }
    }
}

// ------------------------------------------------------------ randomized

std::mt19937 rng;

uint32_t Draw(uint32_t uiLo, uint32_t uiHi)
{
    return std::uniform_int_distribution<uint32_t>(uiLo, uiHi)(rng);
}

bool Chance(double dP)
{
    return std::bernoulli_distribution(dP)(rng);
}

// A value in lo..hi, the two edges drawn more often than the rest.
uint32_t DrawWithEdges(uint32_t uiLo, uint32_t uiHi)
{
    switch (Draw(0, 3)) {
    case 0: return uiLo;
    case 1: return uiHi;
    default: return Draw(uiLo, uiHi);
    }
}

// Random strand; now and then with letters outside A, T, G, C.
std::string RandomStrand(size_t n)
{
    static const char acBases[] = "ACGT";
    static const char acOdd[] = "ACGTNacg \r";
    const bool bOdd = Chance(0.05);
    std::string s(n, 'A');
    for (char& c : s) c = bOdd ? acOdd[Draw(0, 9)] : acBases[Draw(0, 3)];
    return s;
}

// Settings that validation lets through, the edges of every range included.
void RandomSettings()
{
    uiLength = Chance(0.3) ? DrawWithEdges(1, 40) : Draw(1, 40);
    SetStructure(0, 0, 0);
    if (uiLength >= 2 && Chance(0.6)) {
        bSelfCompl = true;
        uiSelfCompl = 2 * DrawWithEdges(1, uiLength / 2);
    }
    if (uiLength >= 2 && Chance(0.6)) {
        bHairpin = true;
        uiStem = DrawWithEdges(1, uiLength / 2);
    }
    if (bSelfCompl && bHairpin && 2 * uiStem <= uiSelfCompl) bSelfCompl = false;
    if (uiLength >= 2 && Chance(0.6)) {
        bSliding = true;
        uiSlidingLength = DrawWithEdges(1, uiLength - 1);
    }
    uiGCmax = DrawWithEdges(0, uiLength);
    uiGCmin = DrawWithEdges(0, uiGCmax);
    bGCCount = !(uiGCmin == 0 && uiGCmax == uiLength);
}

// Overwrites s from uiPos with sPiece as far as it fits.
void Plant(std::string& s, size_t uiPos, const std::string& sPiece)
{
    for (size_t t = 0; t < sPiece.size() && uiPos + t < s.size(); ++t) s[uiPos + t] = sPiece[t];
}

// A strand for the structural checks: random, or with a palindrome, a stem
// pair or a repeat of about the lengths in force planted into it.
std::string StructuredStrand()
{
    size_t n;
    switch (Draw(0, 3)) {
    case 0: n = uiLength; break;
    case 1: n = Draw(0, 40); break;
    default: n = Draw(0, uiLength); break;
    }
    std::string s = RandomStrand(n);
    if (n == 0 || Chance(0.4)) return s;
    const auto Around = [](uint32_t uiLen) { return size_t(std::max<int64_t>(1, int64_t(uiLen) + Draw(0, 2) - 1)); };
    switch (Draw(0, 2)) {
    case 0: {
        const std::string sHalf = RandomStrand(Around(std::max<uint32_t>(1, uiSelfCompl / 2)));
        Plant(s, Draw(0, uint32_t(n - 1)), sHalf + literal::Comp(sHalf));
        break;
    }
    case 1: {
        const std::string sArm = RandomStrand(Around(std::max<uint32_t>(1, uiStem)));
        const size_t uiFirst = Draw(0, uint32_t(n - 1));
        Plant(s, uiFirst, sArm);
        Plant(s, Draw(uint32_t(uiFirst), uint32_t(n - 1 + sArm.size())), literal::Comp(sArm));
        break;
    }
    default: {
        const std::string sRep = RandomStrand(Around(std::max<uint32_t>(1, uiSlidingLength)));
        Plant(s, Draw(0, uint32_t(n - 1)), sRep);
        Plant(s, Draw(0, uint32_t(n - 1)), sRep);
        break;
    }
    }
    return s;
}

std::string Describe(const std::string& s)
{
    return "strand \"" + s + "\" L_s " + std::to_string(uiLength) + " L_sc " +
           (bSelfCompl ? std::to_string(uiSelfCompl) : "off") + " L_hp " + (bHairpin ? std::to_string(uiStem) : "off") +
           " L_sl " + (bSliding ? std::to_string(uiSlidingLength) : "off") + " GC " +
           (bGCCount ? std::to_string(uiGCmin) + ".." + std::to_string(uiGCmax) : "off");
}

// Results of one check over all cases, so that a comparison that never
// sees one of the two answers is noticed.
struct Tally {
    size_t uiTrue = 0, uiFalse = 0;
};

void Count(Tally& tally, bool b)
{
    ++(b ? tally.uiTrue : tally.uiFalse);
}

TEST_F(UnitChecks, FastStrandChecksAgreeWithThePlainVersions)
{
    rng.seed(1158);
    Tally tGC, tSelf, tSlide, tIn;
    size_t uiMismatches = 0;
    for (int iSettings = 0; iSettings < 2500 && uiMismatches < 20; ++iSettings) {
        RandomSettings();
        for (int iStrand = 0; iStrand < 60; ++iStrand) {
            const std::string s = StructuredStrand();
            const bool bGC = literal::GCWindowTest(s);
            const bool bSelf = literal::SelfCompAndStem(s);
            const bool bSlide = literal::Sliding(s);
            const bool bIn = literal::InSeqTest(s);
            const bool bSame = GCWindowTest(s) == bGC && SelfCompAndStem(s) == bSelf && Sliding(s) == bSlide &&
                               InSeqTest(s) == bIn && Comp(s) == literal::Comp(s) &&
                               GCcontent(s) == literal::GCcontent(s);
            if (!bSame) {
                ++uiMismatches;
                ADD_FAILURE() << Describe(s) << ": GC " << GCWindowTest(s) << "/" << bGC << " self/stem "
                              << SelfCompAndStem(s) << "/" << bSelf << " sliding " << Sliding(s) << "/" << bSlide
                              << " InSeqTest " << InSeqTest(s) << "/" << bIn << " Comp \"" << Comp(s) << "\"";
            }
            Count(tGC, bGC);
            Count(tSelf, bSelf);
            Count(tSlide, bSlide);
            Count(tIn, bIn);
        }
    }
    for (const Tally* pt : {&tGC, &tSelf, &tSlide, &tIn}) {
        EXPECT_GT(pt->uiTrue, 10000u);
        EXPECT_GT(pt->uiFalse, 10000u);
    }
}

// The improvement grows strands letter by letter and tests only the windows
// that end at the newest letter: over all prefixes of a strand that must be
// the whole structure test (self-complementarity, stems, repeats).
TEST_F(UnitChecks, ImprovementLetterTestsAgreeWithThePlainVersions)
{
    rng.seed(2026);
    Tally tLetters;
    size_t uiMismatches = 0;
    for (int iSettings = 0; iSettings < 1500 && uiMismatches < 20; ++iSettings) {
        RandomSettings();
        for (int iStrand = 0; iStrand < 40; ++iStrand) {
            // The improvement grows strands of the four bases only.
            std::string s = StructuredStrand();
            for (char& c : s)
                if (c != 'A' && c != 'C' && c != 'G' && c != 'T') c = "ACGT"[Draw(0, 3)];
            bool bLetters = true;
            for (size_t n = 1; n <= s.size() && bLetters; ++n)
                bLetters = NewestLetterPasses(std::string_view(s).substr(0, n));
            const bool bPlain = !literal::SelfCompAndStem(s) && !literal::Sliding(s);
            if (bLetters != bPlain && ++uiMismatches) ADD_FAILURE() << Describe(s) << ": letters " << bLetters;
            Count(tLetters, bPlain);
        }
    }
    EXPECT_GT(tLetters.uiTrue, 5000u);
    EXPECT_GT(tLetters.uiFalse, 5000u);
}

// A strand of the four bases only, as the improvement grows them.
std::string BasesStrand(size_t n)
{
    std::string s(n, 'A');
    for (char& c : s) c = "ACGT"[Draw(0, 3)];
    return s;
}

// The moves prune their listing with the windows that may stand in a
// strand: exactly those whose own text passes the plain tests (G/C bound of
// a partial strand, structure, forbidden entries), so every window of a
// valid strand is among them.
TEST_F(UnitChecks, UsableWindowsAreThoseThatPassThePlainTests)
{
    rng.seed(2027);
    size_t uiMismatches = 0;
    Tally tUsable;
    for (int iSettings = 0; iSettings < 300 && uiMismatches < 20; ++iSettings) {
        do RandomSettings();
        while (uiLength < 2);
        uiCriton = Draw(2, std::min<uint32_t>(8, uiLength));
        vsForb0.clear();
        if (Chance(0.3))
            for (uint32_t k = Draw(1, 3); k > 0; --k) vsForb0.push_back(BasesStrand(Draw(2, 4)));
        ImproveRulesBegin();
        MovesTestBegin({});
        const auto Plain = [](const std::string& s) {
            for (const std::string& sEntry : vsForb0)
                if (s.find(sEntry) != std::string::npos) return false;
            return literal::InSeqTest(s);
        };
        for (uint32_t uiCode = 0; uiCode < (uint32_t(1) << (2 * uiCriton)); ++uiCode) {
            const std::string sWindow = WindowTextOf(uiCode, uiCriton);
            const bool bPlain = Plain(sWindow);
            if (MovesWindowsUsable(sWindow) != bPlain && ++uiMismatches)
                ADD_FAILURE() << Describe(sWindow) << " L_c " << uiCriton << ": plain " << bPlain;
            Count(tUsable, bPlain);
        }
        for (int iStrand = 0; iStrand < 200; ++iStrand) {
            const std::string s = BasesStrand(uiLength);
            if (Plain(s) && !MovesWindowsUsable(s) && ++uiMismatches)
                ADD_FAILURE() << Describe(s) << ": a valid strand with a window marked unusable";
        }
    }
    vsForb0.clear();
    EXPECT_GT(tUsable.uiTrue, 10000u);
    EXPECT_GT(tUsable.uiFalse, 10000u);
}

// The sanitizer build compares the table after fewer steps: worked out
// whole, it is a hundred times slower there.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t uiReachSteps = 30;
#else
constexpr uint32_t uiReachSteps = 150;
#endif

// Settings of the moves' tests: the hard case of the bound, windows alone,
// short critons with a hairpin rule, and the shortest critons.
struct MovesCase {
    uint32_t uiLs, uiLc, uiSc, uiHp, uiSl, uiGCmin, uiGCmax;
};
const MovesCase aMovesCases[] = {
    {30, 8, 4, 4, 6, 12, 18}, {20, 6, 0, 0, 6, 0, 20}, {10, 3, 0, 2, 0, 3, 7}, {9, 2, 0, 0, 0, 0, 9}};

// Applies the settings of a case, and returns a set of random strands with no
// window class twice (the rules of a strand do not matter to the moves'
// tables), about as full as the moves see it.
std::vector<std::string> MovesCaseSet(const MovesCase& c)
{
    uiLength = c.uiLs;
    uiCriton = c.uiLc;
    SetStructure(c.uiSc, c.uiHp, c.uiSl);
    uiGCmin = c.uiGCmin;
    uiGCmax = c.uiGCmax;
    bGCCount = !(uiGCmin == 0 && uiGCmax == uiLength);
    vsForb0.clear();
    ImproveRulesBegin();
    std::set<std::string> setClasses;
    std::vector<std::string> vsSet;
    for (int iTry = 0; iTry < 20000; ++iTry) {
        const std::string s = BasesStrand(uiLength);
        std::set<std::string> setOwn;
        bool bNew = true;
        for (size_t i = 0; i + uiCriton <= s.size() && bNew; ++i) {
            const std::string sWindow = s.substr(i, uiCriton);
            const std::string sClass = std::min(sWindow, literal::Comp(sWindow));
            bNew = !setClasses.count(sClass) && setOwn.insert(sClass).second;
        }
        if (!bNew) continue;
        setClasses.insert(setOwn.begin(), setOwn.end());
        vsSet.push_back(s);
    }
    return vsSet;
}

// The reach table of the moves is kept in step window by window as strands
// leave and enter the set; after every change it must be the table worked
// out whole, for a move's strands taken out and for the set itself.
TEST_F(UnitChecks, ReachTableKeptInStepEqualsTheWholeOne)
{
    rng.seed(2028);
    for (const MovesCase& c : aMovesCases) {
        const std::vector<std::string> vsSet = MovesCaseSet(c);
        MovesTestBegin(vsSet);
        EXPECT_EQ(MovesReachMismatches(vsSet, 7 + c.uiLc, uiReachSteps), 0u) << "L_s " << c.uiLs << ", L_c " << c.uiLc;
    }
}

// The free runs of a set counted whole: walks of four windows, each
// beginning with the last L_c - 1 letters of the one before, all free (no
// strand of vsSet but a removed one holds them or their complement, no
// strand of vsChosen does) and usable.
long PlainFreeRuns(const std::vector<std::string>& vsSet, const std::vector<int>& viRemoved,
                   const std::vector<std::string>& vsChosen)
{
    std::set<std::string> setTaken;
    auto Take = [&](const std::string& s) {
        for (size_t i = 0; i + uiCriton <= s.size(); ++i) {
            setTaken.insert(s.substr(i, uiCriton));
            setTaken.insert(literal::Comp(s.substr(i, uiCriton)));
        }
    };
    for (size_t i = 0; i < vsSet.size(); ++i)
        if (std::find(viRemoved.begin(), viRemoved.end(), int(i)) == viRemoved.end()) Take(vsSet[i]);
    for (const std::string& s : vsChosen) Take(s);
    std::set<std::string> setFree;
    for (uint32_t uiCode = 0; uiCode < (uint32_t(1) << (2 * uiCriton)); ++uiCode) {
        const std::string sWindow = WindowTextOf(uiCode, uiCriton);
        if (!setTaken.count(sWindow) && MovesWindowsUsable(sWindow)) setFree.insert(sWindow);
    }
    // Walks of k windows ending at each free window, for k = 1 to 4.
    std::map<std::string, long> mapWalks;
    for (const std::string& sWindow : setFree) mapWalks[sWindow] = 1;
    for (int k = 2; k <= 4; ++k) {
        std::map<std::string, long> mapLonger;
        for (const std::string& sWindow : setFree)
            for (char c : std::string("ACGT")) {
                const auto it = mapWalks.find(c + sWindow.substr(0, uiCriton - 1));
                if (it != mapWalks.end()) mapLonger[sWindow] += it->second;
            }
        mapWalks = std::move(mapLonger);
    }
    long lRuns = 0;
    for (const auto& [sWindow, lWalks] : mapWalks) lRuns += lWalks;
    return lRuns;
}

// A move that keeps the size is judged by how it changes the free runs,
// worked out from the windows it changes: that must be the difference of
// the counts taken whole, for moves that take out up to three strands and
// put in up to three (some of them a removed strand shifted by a letter,
// so that windows come back).
TEST_F(UnitChecks, FreeRunsChangeEqualsTheDifferenceOfWholeCounts)
{
    rng.seed(2029);
    for (const MovesCase& c : aMovesCases) {
        const std::vector<std::string> vsSet = MovesCaseSet(c);
        MovesTestBegin(vsSet);
        const long lBefore = PlainFreeRuns(vsSet, {}, {});
        EXPECT_GT(lBefore, 0) << "L_c " << c.uiLc;
        for (int iMove = 0; iMove < 12; ++iMove) {
            std::vector<int> viRemoved;
            for (uint32_t k = Draw(0, 3); k > 0; --k) {
                const int i = int(Draw(0, uint32_t(vsSet.size() - 1)));
                if (std::find(viRemoved.begin(), viRemoved.end(), i) == viRemoved.end()) viRemoved.push_back(i);
            }
            std::vector<std::string> vsChosen;
            for (uint32_t k = Draw(0, 3); k > 0; --k)
                vsChosen.push_back(Chance(0.5) && !viRemoved.empty()
                                       ? vsSet[size_t(viRemoved[0])].substr(1) + "ACGT"[Draw(0, 3)]
                                       : BasesStrand(uiLength));
            EXPECT_EQ(MovesFreeRunsChange(vsSet, viRemoved, vsChosen),
                      PlainFreeRuns(vsSet, viRemoved, vsChosen) - lBefore)
                << "L_s " << c.uiLs << ", L_c " << c.uiLc << ", move " << iMove;
        }
    }
}

// An entry of a forbidden list: mostly short, some of criton length up to
// 14, some longer than any strand, rarely empty; often a piece of sBase so
// that probes built from sBase meet it.
std::string RandomEntry(const std::string& sBase)
{
    if (Chance(0.01)) return "";
    size_t n;
    const uint32_t uiKind = Draw(0, 19);
    if (uiKind < 2) n = Draw(1, 2);
    else if (uiKind < 14) n = Draw(3, 6);
    else if (uiKind < 18) n = Draw(7, 11);
    else if (uiKind < 19) n = Draw(12, 14);
    else n = Draw(15, 45);
    if (n <= sBase.size() && Chance(0.5)) return sBase.substr(Draw(0, uint32_t(sBase.size() - n)), n);
    return RandomStrand(n);
}

std::vector<std::string> RandomList(const std::string& sBase, uint32_t uiMax)
{
    std::vector<std::string> vs(Draw(0, uiMax));
    for (std::string& s : vs) s = RandomEntry(sBase);
    return vs;
}

// A probe as strand assembly makes them: a prefix of the base strand, a
// random strand, a dead end itself, or a dead end extended by one letter.
std::string RandomProbe(const std::string& sBase)
{
    const uint32_t uiKind = Draw(0, 9);
    if (uiKind < 5) return sBase.substr(0, Draw(0, uint32_t(sBase.size())));
    if (uiKind < 7 || setForbTemp.empty()) return RandomStrand(Draw(0, 40));
    auto it = setForbTemp.begin();
    std::advance(it, Draw(0, uint32_t(setForbTemp.size() - 1)));
    return uiKind < 9 ? *it : *it + RandomStrand(1);
}

TEST_F(UnitChecks, FastForbiddenTestAgreesWithThePlainVersion)
{
    rng.seed(4242);
    Tally tally;
    size_t uiMismatches = 0;
    for (int iScene = 0; iScene < 3000 && uiMismatches < 20; ++iScene) {
        const std::string sBase = RandomStrand(Draw(0, 40));
        // Now and then the lists carry on from the previous scene, as the
        // neighbour pieces and the working list do from set to set.
        if (iScene == 0 || Chance(0.8)) {
            vsForbTemp = RandomList(sBase, 6);
            vsForb = RandomList(sBase, 14);
            setForbTemp.clear();
        }
        for (int iDead = int(Draw(0, 4)); iDead > 0; --iDead)
            setForbTemp.insert(sBase.substr(0, Draw(0, uint32_t(sBase.size()))));
        for (int iProbe = 0; iProbe < 40; ++iProbe) {
            // The lists grow between probes as accepted strands and used
            // neighbours add to them.
            if (Chance(0.05)) vsForb.push_back(RandomEntry(sBase));
            if (Chance(0.03)) vsForbTemp.push_back(RandomEntry(sBase));
            if (Chance(0.05)) setForbTemp.insert(RandomProbe(sBase));
            const std::string s = RandomProbe(sBase);
            const bool bExpected = literal::ForbiddenInProbe(s, vsForbTemp, setForbTemp, vsForb);
            const bool bActual = ForbiddenInProbe(s);
            Count(tally, bExpected);
            if (bActual != bExpected) {
                ++uiMismatches;
                std::string sLists = "vsForbTemp:";
                for (const std::string& e : vsForbTemp) sLists += " \"" + e + "\"";
                sLists += " setForbTemp:";
                for (const std::string& e : setForbTemp) sLists += " \"" + e + "\"";
                sLists += " vsForb:";
                for (const std::string& e : vsForb) sLists += " \"" + e + "\"";
                ADD_FAILURE() << "scene " << iScene << " probe \"" << s << "\": " << bActual << ", expected "
                              << bExpected << "; " << sLists;
            }
        }
    }
    EXPECT_GT(tally.uiTrue, 20000u);
    EXPECT_GT(tally.uiFalse, 20000u);
}

} // namespace
