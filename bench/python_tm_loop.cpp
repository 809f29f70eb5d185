// The bare C++ side of bench/python_bench.py: EnergyTm of one strand N
// times at the default conditions, the seconds per call on standard output.
//   python_tm_loop STRAND N
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "modEnergy.h"

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    const std::string sStrand = argv[1];
    const long liCalls = std::atol(argv[2]);
    EnergySetConditions(EnergyConditions{});
    double dSum = 0;
    const auto tpStart = std::chrono::steady_clock::now();
    for (long k = 0; k < liCalls; ++k) dSum += EnergyTm(sStrand);
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tpStart).count();
    // The sum keeps the calls from being optimised away.
    std::printf("%.9g %.6f\n", dSeconds / double(liCalls), dSum / double(liCalls));
    return 0;
}
