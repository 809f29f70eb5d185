// Shuffling: the exchange rule, the number of draws, and the identity with
// a plain loop over the C library's rand.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace varno_unit;

// Scripted draws: returned in order, then 0; every draw is counted.
std::vector<int> viScript;
size_t uiDrawn = 0;

int ScriptedDraw()
{
    const int iDraw = uiDrawn < viScript.size() ? viScript[uiDrawn] : 0;
    ++uiDrawn;
    return iDraw;
}

void UseScript(const std::vector<int>& viDraws)
{
    viScript = viDraws;
    uiDrawn = 0;
    pfnDraw = &ScriptedDraw;
}

using UnitRandom = VarnoTest;

TEST_F(UnitRandom, AllZeroDrawsRotateTheLastElementToTheFront)
{
    UseScript({});
    std::vector<std::string> vs = {"A", "B", "C", "D"};
    shuffle_vec(vs);
    EXPECT_EQ(vs, (std::vector<std::string>{"D", "A", "B", "C"}));
    EXPECT_EQ(uiDrawn, 3u);
}

TEST_F(UnitRandom, DrawsExactlyOneNumberPerPositionAfterTheFirst)
{
    for (size_t n : {0, 1, 2, 3, 7, 50}) {
        UseScript({});
        std::vector<uint32_t> vui(n);
        for (size_t i = 0; i < n; ++i) vui[i] = uint32_t(i);
        shuffle_vec(vui);
        EXPECT_EQ(uiDrawn, n < 2 ? 0 : n - 1) << "n = " << n;
        if (n == 1) {
            EXPECT_EQ(vui[0], 0u);
        }
    }
}

// Each draw x at step k exchanges positions k and x mod (k + 1).
TEST_F(UnitRandom, ExchangesPositionKWithTheDrawModuloKPlusOne)
{
    struct Case {
        std::vector<int> viDraws;
        std::string sStart;
        std::string sExpected;
    };
    const Case aCases[] = {
        // k=1: 5%2=1 stays; k=2: 7%3=1 -> ACBDE; k=3: 100%4=0 -> DCBAE; k=4: 3%5=3 -> DCBEA
        {{5, 7, 100, 3}, "ABCDE", "DCBEA"},
        // every j = k: nothing moves
        {{1, 2, 3, 4}, "ABCDE", "ABCDE"},
        // largest draw: 2147483647 % 2 = 1, % 3 = 1, % 4 = 3
        {{INT_MAX, INT_MAX, INT_MAX}, "ABCD", "ACBD"},
        // k=1: 4%2=0 -> BA; k=2: 8%3=2 stays; k=3: 9%4=1 -> BDCA
        {{4, 8, 9}, "ABCD", "BDCA"},
        {{1}, "AB", "AB"},
        {{0}, "AB", "BA"},
    };
    for (const Case& c : aCases) {
        UseScript(c.viDraws);
        std::vector<char> vc(c.sStart.begin(), c.sStart.end());
        shuffle_vec(vc);
        EXPECT_EQ(std::string(vc.begin(), vc.end()), c.sExpected) << c.sStart;
        EXPECT_EQ(uiDrawn, c.viDraws.size());
    }
}

// With the real generator the shuffle makes the same exchanges as a plain
// loop drawing from rand() directly after the same srand.
TEST_F(UnitRandom, RealGeneratorMatchesAPlainLoopOverRand)
{
    ResetRandom();
    for (unsigned uiSeed : {0u, 1u, 42u, 1158u, 4294967295u}) {
        for (size_t n : {0, 1, 2, 5, 64, 1000}) {
            std::vector<uint32_t> vuiShuffled(n), vuiPlain(n);
            for (size_t i = 0; i < n; ++i) vuiShuffled[i] = vuiPlain[i] = uint32_t(i * 7 + 3);
            std::srand(uiSeed);
            shuffle_vec(vuiShuffled);
            const int iNextAfterShuffle = std::rand();

            std::srand(uiSeed);
            for (size_t k = 1; k < n; ++k) {
                const size_t j = size_t(std::rand()) % (k + 1);
                std::swap(vuiPlain[k], vuiPlain[j]);
            }
            EXPECT_EQ(vuiShuffled, vuiPlain) << "seed " << uiSeed << ", n " << n;
            EXPECT_EQ(iNextAfterShuffle, std::rand()) << "seed " << uiSeed << ", n " << n;

            std::vector<uint32_t> vuiSorted = vuiShuffled;
            std::sort(vuiSorted.begin(), vuiSorted.end());
            for (size_t i = 0; i < n; ++i) EXPECT_EQ(vuiSorted[i], uint32_t(i * 7 + 3));
        }
    }
}

// The improvement's stream is splitmix64: the published numbers for the
// seeds 0 and 1234567; a bound of 0 draws nothing; a seeded stream starts
// after one draw; a set's stream is seeded with the run's seed in the high
// half XOR the set number.
TEST_F(UnitRandom, SplitMixStreamGivesTheReferenceNumbers)
{
    uint64_t uiState = 0;
    EXPECT_EQ(SplitMixDraw(uiState), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(SplitMixDraw(uiState), 0x6E789E6AA1B965F4ull);
    uiState = 1234567;
    for (uint64_t uiExpected : {6457827717110365317ull, 3203168211198807973ull, 9817491932198370423ull})
        EXPECT_EQ(SplitMixDraw(uiState), uiExpected);
    const uint64_t uiBefore = uiState;
    EXPECT_EQ(SplitMixBelow(uiState, 0), 0u);
    EXPECT_EQ(uiState, uiBefore);
    EXPECT_EQ(SplitMixBelow(uiState, 1000), 4593380528125082431ull % 1000);

    uiState = SplitMixSeed(1234567);
    EXPECT_EQ(SplitMixDraw(uiState), 3203168211198807973ull);
    SeedRandom(0);
    uiState = SplitMixSetSeed(1234567);
    EXPECT_EQ(SplitMixDraw(uiState), 3203168211198807973ull);
    SeedRandom(1);
    uiState = SplitMixSetSeed(1234567);
    EXPECT_EQ(SplitMixDraw(uiState), 4582415332571963689ull);
}

} // namespace
