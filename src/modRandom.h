// Random source: the one seeding of the C library's generator and the
// shuffle that puts the criton vectors into a random order. Every draw of
// the program goes through pfnDraw, so tests can seed or stub it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

extern int (*pfnDraw)();  // source of draws; the C library's rand unless a test stubs it

// Restores the C library's rand as the source of draws.
void ResetRandom();

// Four bytes of /dev/urandom (0 when fewer can be read) XOR the current time.
uint32_t good_seed();

// Seeds the generator once: srand(time + good_seed()), modulo 2^32.
void SeedGenerator();

// Shuffles in place: for k = 1..n-1, j = draw mod (k + 1), exchange k and j.
// Draws n - 1 numbers; nothing for n < 2.
template <typename T>
void shuffle_vec(std::vector<T>& vVector)
{
    const size_t n = vVector.size();
    for (size_t k = 1; k < n; ++k) {
        const size_t j = static_cast<size_t>(static_cast<unsigned>(pfnDraw())) % (k + 1);
        using std::swap;
        swap(vVector[k], vVector[j]);
    }
}
