// Random source: the program's two generators, their seeding, and the
// shuffle that puts the criton vectors into a random order. Every draw of
// the program comes from one of the two:
//
// - The search's generator, behind pfnDraw, so tests can seed or stub it:
//   the shuffles of the criton vectors and the window walk draw from it.
//   It is the C library's rand. After SeedRandom the draws come from
//   DrawFast, our inline copy of the same additive generator (31 words,
//   taps 3 and 31), which yields exactly the numbers rand yields after the
//   same srand but avoids rand's locking in shuffles of millions of critons.
//
// - The improvement's stream (--improve): splitmix64 over a state word that
//   the caller owns, so that moves evaluated side by side on several
//   threads each draw from a word of their own and the outcome does not
//   depend on timing. Each set seeds it from the run's seed and the set
//   number (SplitMixSetSeed) and nothing else; its draws leave the search's
//   generator untouched.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

extern int (*pfnDraw)();         // source of draws: std::rand, DrawFast, or a test's stub
extern int32_t aiDrawState[31];  // state of DrawFast
extern int iDrawFront;           // index of the word that receives the sum
extern int iDrawRear;            // index of the word added to it
extern void (*pfnShuffleTick)(); // called every 4096 exchanges of a shuffle when set (the status line)
extern uint32_t uiSeedUsed;      // the seed last handed to srand by SeedRandom (the run's seed)

// Restores the C library's rand as the source of draws.
void ResetRandom();

// Seeds srand and DrawFast with uiSeed and makes DrawFast the source of draws.
void SeedRandom(uint32_t uiSeed);

// Seeds once from the clock: SeedRandom(time + good_seed()), modulo 2^32.
void SeedGenerator();

// Next number of the generator seeded by SeedRandom, 0..2147483647.
int DrawFast();

// Inline body of DrawFast for the shuffle loop.
inline int DrawFastInline()
{
    const uint32_t uiSum = uint32_t(aiDrawState[iDrawFront]) + uint32_t(aiDrawState[iDrawRear]);
    aiDrawState[iDrawFront] = int32_t(uiSum);
    if (++iDrawFront == 31) iDrawFront = 0;
    if (++iDrawRear == 31) iDrawRear = 0;
    return int(uiSum >> 1);
}

// Next number of the splitmix64 stream whose state word is uiState; advances it.
inline uint64_t SplitMixDraw(uint64_t& uiState)
{
    uint64_t z = (uiState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A draw of the stream modulo uiBound; 0, and no draw, when uiBound is 0.
inline uint64_t SplitMixBelow(uint64_t& uiState, uint64_t uiBound)
{
    return uiBound == 0 ? 0 : SplitMixDraw(uiState) % uiBound;
}

// State word of a stream seeded with uiWord: uiWord with one draw discarded.
inline uint64_t SplitMixSeed(uint64_t uiWord)
{
    SplitMixDraw(uiWord);
    return uiWord;
}

// State word of the improvement's stream for set uiSet: seeded with the
// run's seed (uiSeedUsed) in the high half, XOR the set number.
uint64_t SplitMixSetSeed(uint32_t uiSet);

// Shuffles in place: for k = 1..n-1, j = draw mod (k + 1), exchange k and j.
// Draws n - 1 numbers; nothing for n < 2.
template <typename T>
void shuffle_vec(std::vector<T>& vVector)
{
    const size_t n = vVector.size();
    using std::swap;
    if (pfnDraw == &DrawFast && n <= UINT32_MAX) {
        // The draws do not depend on the vector, so a block of partner
        // indexes is drawn ahead and their elements fetched into the cache
        // before the exchanges; the exchanges themselves keep their order.
        constexpr uint32_t uiBlock = 64;
        uint32_t auiPartner[uiBlock];
        const uint32_t uiN = uint32_t(n);
        for (uint32_t k0 = 1; k0 < uiN; k0 += uiBlock) {
            if (pfnShuffleTick != nullptr && (k0 & 0xFFF) < uiBlock) pfnShuffleTick();
            const uint32_t uiEnd = uiN - k0 < uiBlock ? uiN : k0 + uiBlock;
            for (uint32_t k = k0; k < uiEnd; ++k) {
                const uint32_t j = uint32_t(DrawFastInline()) % (k + 1);
                auiPartner[k - k0] = j;
                __builtin_prefetch(&vVector[j], 1);
            }
            for (uint32_t k = k0; k < uiEnd; ++k) swap(vVector[k], vVector[auiPartner[k - k0]]);
        }
        return;
    }
    for (size_t k = 1; k < n; ++k) {
        if (pfnShuffleTick != nullptr && (k & 0xFFF) == 0) pfnShuffleTick();
        const size_t j = static_cast<size_t>(static_cast<unsigned>(pfnDraw())) % (k + 1);
        swap(vVector[k], vVector[j]);
    }
}
