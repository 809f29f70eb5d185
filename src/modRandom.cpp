#include "modRandom.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

int (*pfnDraw)() = &std::rand;
int32_t aiDrawState[31];
int iDrawFront;
int iDrawRear;
void (*pfnShuffleTick)() = nullptr;
uint32_t uiSeedUsed;

void ResetRandom()
{
    pfnDraw = &std::rand;
    pfnShuffleTick = nullptr;
    uiSeedUsed = 0;
}

// Four bytes of /dev/urandom (0 when fewer can be read) XOR the current time.
static uint32_t good_seed()
{
    uint32_t r = 0;
    std::FILE* pDevice = std::fopen("/dev/urandom", "rb");
    if (pDevice != nullptr) {
        unsigned char acBytes[4];
        if (std::fread(acBytes, 1, sizeof acBytes, pDevice) == sizeof acBytes) {
            r = uint32_t(acBytes[0]) | uint32_t(acBytes[1]) << 8 | uint32_t(acBytes[2]) << 16 |
                uint32_t(acBytes[3]) << 24;
        }
        std::fclose(pDevice);
    }
    return r ^ static_cast<uint32_t>(std::time(nullptr));
}

int DrawFast()
{
    return DrawFastInline();
}

void SeedRandom(uint32_t uiSeed)
{
    std::srand(uiSeed);
    // Stored before 0 becomes 1, so SplitMixSetSeed sees the seed as given.
    uiSeedUsed = uiSeed;
    // The same seeding as the C library's: a zero seed counts as 1, the
    // words follow 16807 * w mod (2^31 - 1), and 310 numbers are discarded.
    if (uiSeed == 0) uiSeed = 1;
    int32_t iWord = static_cast<int32_t>(uiSeed);
    aiDrawState[0] = iWord;
    for (int i = 1; i < 31; ++i) {
        // Splitting by 127773 avoids 32-bit overflow, as 2^31 - 1 = 16807 * 127773 + 2836; word 1
        // splits into 0 and 1, giving 16807.
        const long liHi = iWord / 127773;
        const long liLo = iWord % 127773;
        iWord = static_cast<int32_t>(16807 * liLo - 2836 * liHi);
        if (iWord < 0) iWord += 2147483647;
        aiDrawState[i] = iWord;
    }
    iDrawFront = 3;
    iDrawRear = 0;
    for (int i = 0; i < 310; ++i) DrawFastInline();
    // shuffle_vec compares pfnDraw with this address to pick its block-wise loop.
    pfnDraw = &DrawFast;
}

void SeedGenerator()
{
    const uint32_t uiNow = static_cast<uint32_t>(std::time(nullptr));
    SeedRandom(uiNow + good_seed());
}

uint64_t SplitMixSetSeed(uint32_t uiSet)
{
    // Seed 1 and set 2 give 0x100000002; the halves never overlap, so different pairs yield
    // different words.
    return SplitMixSeed((uint64_t(uiSeedUsed) << 32) ^ uiSet);
}
