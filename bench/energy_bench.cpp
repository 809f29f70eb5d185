// The energy model by hand: its values and its speed.
//
//   energy_bench values T MV DV DNTP DNA < lines     per line "tm S", "hairpin S" or
//                                                   "dimer A B": dG (kcal/mol) and Tm
//   energy_bench pairs FILE [REPEAT]                 dimers of the "A,B" lines of FILE
//                                                   (as `ntthal -i` reads them): pairs/s
//   energy_bench allpairs N LENGTH JOBS [SEED]       EnergyAllPairs of N random strands
//
// With VARNO_NTTHAL_VALUES=1 in the environment: the parameter values as
// primer3's files hold them (varno --ntthal-values); with VARNO_3END=1
// allpairs also finds each strand's most stable 3'-end dimer (varno
// --dimer3).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "modEnergy.h"
#include "test_hooks.h"

static double Seconds(std::chrono::steady_clock::time_point tp)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - tp).count();
}

static int Values(char** argv)
{
    EnergySetConditions(
        {std::atof(argv[0]), std::atof(argv[1]), std::atof(argv[2]), std::atof(argv[3]), std::atof(argv[4])});
    std::string sKind, sA, sB;
    while (std::cin >> sKind >> sA) {
        if (sKind == "tm") {
            std::printf("%.4f\n", EnergyTm(sA));
        } else {
            EnergyStructure es;
            if (sKind == "hairpin") es = EnergyHairpin(sA);
            else std::cin >> sB, es = EnergyDimer(sA, sB);
            std::printf("%.4f %.4f\n", es.dDeltaG, es.dTm);
        }
        std::fflush(stdout);
    }
    return 0;
}

static int Pairs(const char* pcFile, int iRepeat)
{
    std::vector<std::pair<std::string, std::string>> vp;
    std::ifstream in(pcFile);
    std::string sLine;
    while (std::getline(in, sLine)) {
        const size_t uiComma = sLine.find(',');
        if (uiComma != std::string::npos) vp.emplace_back(sLine.substr(0, uiComma), sLine.substr(uiComma + 1));
    }
    ResetEnergy();
    double dSum = 0;
    const auto tp = std::chrono::steady_clock::now();
    for (int r = 0; r < iRepeat; ++r)
        for (const auto& p : vp) dSum += EnergyDimer(p.first, p.second).dDeltaG;
    const double dSeconds = Seconds(tp);
    const double dPairs = double(vp.size()) * iRepeat;
    std::printf("%.0f pairs in %.3f s: %.0f pairs/s (sum of dG %.2f)\n", dPairs, dSeconds, dPairs / dSeconds, dSum);
    return 0;
}

static int AllPairs(int n, int iLength, unsigned uiJobs, unsigned uiSeed)
{
    std::mt19937 rng(uiSeed);
    std::vector<std::string> vs(size_t(n), std::string(size_t(iLength), 'A'));
    for (std::string& s : vs)
        for (char& c : s) c = "ACGT"[rng() % 4];
    const bool bNtthal = bEnergyNtthalValues;
    ResetEnergy();
    bEnergyNtthalValues = bNtthal;
    EnergySetConditions(ecEnergy);
    const char* pc3End = std::getenv("VARNO_3END");
    const bool b3End = pc3End && std::string(pc3End) == "1";
    std::vector<double> vdWorst, vdWorst3;
    std::vector<uint32_t> vuiPartner, vuiPartner3;
    std::vector<EnergyPair> vep;
    const auto tp = std::chrono::steady_clock::now();
    EnergyAllPairs(vs, uiJobs, 10, vdWorst, vuiPartner, vep, b3End ? &vdWorst3 : nullptr,
                   b3End ? &vuiPartner3 : nullptr);
    const double dSeconds = Seconds(tp);
    double dSum3 = 0;
    for (double d : vdWorst3) dSum3 += d;
    const double dPairs = double(n) * (n - 1) / 2;
    std::printf("%d strands of %d, %.0f pairs, %u jobs: %.3f s, %.0f pairs/s; worst pair %u-%u %.4f\n", n, iLength,
                dPairs, uiJobs, dSeconds, dPairs / dSeconds, vep.empty() ? 0 : vep[0].uiA, vep.empty() ? 0 : vep[0].uiB,
                vep.empty() ? 0.0 : vep[0].dDeltaG);
    if (b3End) std::printf("3'-end dimers: sum of the strands' lowest %.4f\n", dSum3);
    return 0;
}

int main(int argc, char** argv)
{
    const std::string sMode = argc > 1 ? argv[1] : "";
    const char* pcNtthal = std::getenv("VARNO_NTTHAL_VALUES");
    bEnergyNtthalValues = pcNtthal && std::string(pcNtthal) == "1";
    EnergySetConditions(ecEnergy);
    if (sMode == "values" && argc == 7) return Values(argv + 2);
    if (sMode == "pairs" && (argc == 3 || argc == 4)) return Pairs(argv[2], argc == 4 ? std::atoi(argv[3]) : 1);
    if (sMode == "allpairs" && (argc == 5 || argc == 6))
        return AllPairs(std::atoi(argv[2]), std::atoi(argv[3]), unsigned(std::atoi(argv[4])),
                        argc == 6 ? unsigned(std::atoi(argv[5])) : 1);
    std::fprintf(stderr, "usage: energy_bench values T MV DV DNTP DNA | pairs FILE [REPEAT] | "
                         "allpairs N LENGTH JOBS [SEED]\n");
    return 2;
}
