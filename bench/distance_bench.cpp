// Times the exact distance figures of random strands (one core): for each
// count given, that many random strands of the length given, their least
// Hamming distance among themselves and to the reverse complements, the
// nearest distance of each, and with "edit" also the edit distance.
//
//   distance_bench LENGTH COUNT... [edit] [seed=N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "modDistance.h"

static double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Measures one kind (after the Hamming figures pdfHamming when given) and
// prints its time and figures.
static DistanceFigures Time(const std::vector<std::string>& vs, DistanceKind eKind, bool bRc,
                            const DistanceFigures* pdfHamming, double& dTotal)
{
    const auto t0 = std::chrono::steady_clock::now();
    const DistanceFigures df =
        pdfHamming != nullptr ? DistanceMeasureAfter(vs, eKind, *pdfHamming) : DistanceMeasure(vs, eKind, bRc);
    const double dSeconds = Seconds(t0);
    dTotal += dSeconds;
    std::printf("%zu\t%s%s\t%.2f s\tleast %u\tpairs %llu\thistogram", vs.size(), DistanceKindName(eKind),
                bRc ? " rc" : "", dSeconds, df.uiMin, (unsigned long long)df.uiPairsAtMin);
    for (size_t d = 0; d < df.vuiHistogram.size(); ++d)
        if (df.vuiHistogram[d] != 0) std::printf(" %zu:%llu", d, (unsigned long long)df.vuiHistogram[d]);
    std::printf("\n");
    std::fflush(stdout);
    return df;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: distance_bench LENGTH COUNT... [edit] [seed=N]\n");
        return 2;
    }
    const size_t uiLen = std::strtoul(argv[1], nullptr, 10);
    bool bEdit = false;
    unsigned uiSeed = 1;
    std::vector<size_t> vuiCounts;
    for (int k = 2; k < argc; ++k) {
        const std::string s = argv[k];
        if (s == "edit") bEdit = true;
        else if (s.rfind("seed=", 0) == 0) uiSeed = unsigned(std::strtoul(s.c_str() + 5, nullptr, 10));
        else vuiCounts.push_back(std::strtoul(s.c_str(), nullptr, 10));
    }
    for (size_t n : vuiCounts) {
        std::mt19937_64 rng(uiSeed);
        std::vector<std::string> vs(n, std::string(uiLen, 'A'));
        for (std::string& s : vs)
            for (char& c : s) c = "ACGT"[rng() & 3];
        // As the reports measure: Hamming first, its nearest distances the
        // start of the edit distances' bounds.
        double dTotal = 0;
        const DistanceFigures dfAmong = Time(vs, dkHamming, false, nullptr, dTotal);
        const DistanceFigures dfRc = Time(vs, dkHamming, true, nullptr, dTotal);
        if (bEdit) {
            Time(vs, dkEdit, false, &dfAmong, dTotal);
            Time(vs, dkEdit, true, &dfRc, dTotal);
        }
        std::printf("%zu\tall\t%.2f s\n", n, dTotal);
    }
    return 0;
}
