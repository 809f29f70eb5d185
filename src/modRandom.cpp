#include "modRandom.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

int (*pfnDraw)() = &std::rand;

void ResetRandom()
{
    pfnDraw = &std::rand;
}

uint32_t good_seed()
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

void SeedGenerator()
{
    const uint32_t uiNow = static_cast<uint32_t>(std::time(nullptr));
    std::srand(uiNow + good_seed());
}
