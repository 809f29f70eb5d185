// Moves of the improvement: the windows a move may use, its reach table
// kept in step and its change of the free runs, each against the same
// figures worked out whole over random settings and sets.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "literal_checks.h"
#include "modImproveMoves.h"
#include "modImproveRules.h"
#include "random_checks.h"
#include "test_support.h"

namespace {

using namespace varno_unit;
using namespace random_checks;

using UnitImproveMoves = VarnoTest;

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
TEST_F(UnitImproveMoves, UsableWindowsAreThoseThatPassThePlainTests)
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
TEST_F(UnitImproveMoves, ReachTableKeptInStepEqualsTheWholeOne)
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
TEST_F(UnitImproveMoves, FreeRunsChangeEqualsTheDifferenceOfWholeCounts)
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

} // namespace
