// Shuffle floor of a run: replays every shuffle a run made, read from its
// console text ("Shuffle sequences in ...-vector (contain: N sequences)."),
// on a vector of N criton codes with the program's own shuffle_vec and
// seeded generator, and prints their total time. The shuffles are a chain
// of dependent draws that no faster search removes, so this is the least
// time a run of that workload can take once its search costs nothing.
//   varno_shuffle_floor < stdout.txt
#include <sys/mman.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>

#include "modRandom.h"

int main()
{
    const std::string sKey = "-vector (contain: ";
    std::vector<size_t> vuiSizes;
    size_t uiLargest = 0;
    for (std::string sLine; std::getline(std::cin, sLine);) {
        const size_t uiAt = sLine.find(sKey);
        if (sLine.rfind("Shuffle sequences in ", 0) != 0 || uiAt == std::string::npos) continue;
        vuiSizes.push_back(std::stoull(sLine.substr(uiAt + sKey.size())));
        uiLargest = std::max(uiLargest, vuiSizes.back());
    }
    // Storage as the set generator gets it for large vectors: 2 MiB pages.
    std::vector<uint32_t> vuiVector;
    vuiVector.reserve(uiLargest);
    const uintptr_t uiPage = uintptr_t(2) << 20;
    const uintptr_t uiBegin = (reinterpret_cast<uintptr_t>(vuiVector.data()) + uiPage - 1) & ~(uiPage - 1);
    const uintptr_t uiEnd = reinterpret_cast<uintptr_t>(vuiVector.data() + uiLargest) & ~(uiPage - 1);
    if (uiEnd > uiBegin) madvise(reinterpret_cast<void*>(uiBegin), uiEnd - uiBegin, MADV_HUGEPAGE);
    SeedRandom(42);
    double dSeconds = 0;
    uint64_t uiDraws = 0;
    for (size_t n : vuiSizes) {
        vuiVector.resize(n);
        std::iota(vuiVector.begin(), vuiVector.end(), uint32_t(1) << 16);
        const auto t0 = std::chrono::steady_clock::now();
        shuffle_vec(vuiVector);
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        uiDraws += n > 1 ? n - 1 : 0;
    }
    std::printf("%zu shuffles, %llu draws, %.3f s (%.2f ns per draw)\n", vuiSizes.size(),
                static_cast<unsigned long long>(uiDraws), dSeconds, uiDraws ? dSeconds * 1e9 / double(uiDraws) : 0.0);
    return 0;
}
