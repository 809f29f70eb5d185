// Google Benchmark cases for the hot path: the in-strand tests on partial
// and full strands, the probe test against forbidden lists of growing size,
// and the criton enumeration. Settings are those of the default
// configuration unless a case says otherwise. The forbidden lists are filled
// through the engine's own functions (SuccessDel for vsForb, CutToForbTemp
// for vsForbTemp, cut for vsForb0), so that whatever the engine keeps beside
// those lists is filled as in a run.
#include <benchmark/benchmark.h>

#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "modBaseComb.h"
#include "modChecks.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modGener.h"
#include "modOutput.h"
#include "modSeqFiles.h"
#include "modShared.h"
#include "test_hooks.h"

namespace {

// A strand of the default seeded run: it passes every default check, so the
// tests on it and on its prefixes do their full work.
const std::string sPassing = "TATTATCGTGACATTAGCAGGGGG";

// The default configuration: L_s 24, L_c 5, L_hp 3, L_sc 4, GC 11..13, L_sl 5.
void DefaultSettings(uint32_t uiCritonLength = 5)
{
    ResetConfig();
    ResetCriton();
    ResetGener();
    ResetBaseComb();
    ResetSeqFiles();
    ResetShared();
    ResetOutput();
    uiLength = 24;
    uiCriton = uiCritonLength;
    bHairpin = true;
    uiStem = 3;
    bSelfCompl = true;
    uiSelfCompl = 4;
    bGCCount = true;
    uiGCmin = 11;
    uiGCmax = 13;
    bSliding = true;
    uiSlidingLength = 5;
    bFraying = false;
    const uint32_t uiRest = uiLength % uiCriton;
    uiQuantCriton = uiLength / uiCriton + (uiRest != 0 ? 1 : 0);
    uiShortEndNumber = uiRest != 0 ? uiRest : uiCriton;
    bSameLength = uiRest == 0;
    SwitchFour(uiCriton);
}

std::string RandomStrand(std::mt19937& rng, size_t uiLen)
{
    static const char acBases[] = "ATGC";
    std::string s(uiLen, 'A');
    for (char& c : s) c = acBases[rng() % 4];
    return s;
}

std::set<std::string> Windows(const std::string& s, size_t uiLen)
{
    std::set<std::string> setWindows;
    for (size_t i = 0; i + uiLen <= s.size(); ++i) setWindows.insert(s.substr(i, uiLen));
    return setWindows;
}

// Random probes of one length, to average the tests over the mix of
// candidates a search meets (most fail early).
std::vector<std::string> RandomProbes(size_t uiLen, size_t uiCount)
{
    std::mt19937 rng(1158);
    std::vector<std::string> vs;
    for (size_t k = 0; k < uiCount; ++k) vs.push_back(RandomStrand(rng, uiLen));
    return vs;
}

// ---- In-strand tests on the passing strand and its prefixes ----

template <typename Fn>
void RunOnPrefix(benchmark::State& state, Fn fnTest)
{
    DefaultSettings();
    const std::string sProbe = sPassing.substr(0, size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(fnTest(sProbe));
    state.SetItemsProcessed(state.iterations());
}

void BM_InSeqTest(benchmark::State& state)
{
    RunOnPrefix(state, InSeqTest);
}
void BM_SelfCompAndStem(benchmark::State& state)
{
    RunOnPrefix(state, SelfCompAndStem);
}
void BM_Sliding(benchmark::State& state)
{
    RunOnPrefix(state, Sliding);
}
void BM_GCWindowTest(benchmark::State& state)
{
    RunOnPrefix(state, GCWindowTest);
}

void BM_InSeqTestRandom(benchmark::State& state)
{
    DefaultSettings();
    const std::vector<std::string> vsProbes = RandomProbes(size_t(state.range(0)), 1024);
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(InSeqTest(vsProbes[k]));
        k = (k + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_InSeqTest)->Arg(10)->Arg(15)->Arg(20)->Arg(24);
BENCHMARK(BM_InSeqTestRandom)->Arg(10)->Arg(15)->Arg(20)->Arg(24);
BENCHMARK(BM_SelfCompAndStem)->Arg(10)->Arg(15)->Arg(20)->Arg(24);
BENCHMARK(BM_Sliding)->Arg(10)->Arg(15)->Arg(20)->Arg(24);
BENCHMARK(BM_GCWindowTest)->Arg(10)->Arg(15)->Arg(20)->Arg(24);

// ---- Probe test against growing forbidden lists ----
// The probe is the passing strand; the lists are made of pieces that do not
// occur in it, so the probe passes and every list is searched in full: the
// cost of each candidate that survives the in-strand tests.

// Accepts iStrands random 24-base strands into vsForb as SuccessDel does in
// a set (the strand, then its reverse complement: 2 x 20 windows each),
// choosing strands none of whose windows occurs in the probe.
void AcceptStrandsAvoiding(const std::string& sProbe, int iStrands)
{
    std::set<std::string> setBlocked = Windows(sProbe, uiCriton);
    for (const std::string& s : Windows(Comp(sProbe), uiCriton)) setBlocked.insert(s);
    std::mt19937 rng(42);
    for (int k = 0; k < iStrands;) {
        const std::string s = RandomStrand(rng, uiLength);
        bool bClear = true;
        for (const std::string& w : Windows(s, uiCriton)) bClear = bClear && setBlocked.count(w) == 0;
        if (!bClear) continue;
        SuccessDel(s, true, false, s, 1);
        SuccessDel(Comp(s), true, false, s, 1);
        ++k;
    }
}

// Uses iNeighbours random 24-base neighbouring sequences with L_ni 9, as
// strand assembly does (16 pieces each), choosing neighbours none of whose
// pieces occurs in the probe.
void UseNeighboursAvoiding(const std::string& sProbe, int iNeighbours)
{
    uiHairpinStartsequences = 9;
    std::mt19937 rng(7);
    for (int k = 0; k < iNeighbours;) {
        const std::string s = RandomStrand(rng, 24);
        bool bClear = true;
        for (const std::string& w : Windows(Comp(s), uiHairpinStartsequences))
            bClear = bClear && sProbe.find(w) == std::string::npos;
        if (!bClear) continue;
        CutToForbTemp(s);
        ++k;
    }
}

void RunProbe(benchmark::State& state)
{
    if (ForbiddenInProbe(sPassing)) {
        state.SkipWithError("the probe is forbidden; the case would not search the lists");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ForbiddenInProbe(sPassing));
    state.SetItemsProcessed(state.iterations());
    state.counters["vsForb"] = double(vsForb.size());
    state.counters["vsForbTemp"] = double(vsForbTemp.size());
}

// Argument: accepted strands in the set (0, 2, 25, 250).
void BM_ForbiddenInProbe_Set(benchmark::State& state)
{
    DefaultSettings();
    AcceptStrandsAvoiding(sPassing, int(state.range(0)));
    RunProbe(state);
}

// Argument: neighbouring sequences used so far in the run (0, 63, 625).
void BM_ForbiddenInProbe_Neighbours(benchmark::State& state)
{
    DefaultSettings();
    UseNeighboursAvoiding(sPassing, int(state.range(0)));
    RunProbe(state);
}

BENCHMARK(BM_ForbiddenInProbe_Set)->ArgName("strands")->Arg(0)->Arg(2)->Arg(25)->Arg(250);
BENCHMARK(BM_ForbiddenInProbe_Neighbours)->ArgName("neighbours")->Arg(0)->Arg(63)->Arg(625);

// ---- Criton enumeration ----
// Arguments: L_c (L_s 24, so the end length is 4 for L_c 5 and 8 for L_c 8)
// and the number of included strands whose windows fill vsForb0 (0 or 25).

void FillForb0(int iIncluded)
{
    std::mt19937 rng(5);
    for (int k = 0; k < iIncluded; ++k) {
        const std::string s = RandomStrand(rng, uiLength);
        cut(s);
        cut(Comp(s));
    }
}

void BM_BasisSeq(benchmark::State& state)
{
    DefaultSettings(uint32_t(state.range(0)));
    FillForb0(int(state.range(1)));
    std::cout.setstate(std::ios::failbit); // what the enumeration prints is not wanted here
    for (auto _ : state) {
        ResetCriton();
        SwitchFour(uiCriton);
        BasisSeq();
        benchmark::DoNotOptimize(csBasisCr0.vuiBits.data());
    }
    std::cout.clear();
    state.SetItemsProcessed(state.iterations() *
                            ((int64_t(1) << (2 * uiCriton)) + (int64_t(1) << (2 * uiShortEndNumber))));
    state.counters["vsForb0"] = double(vsForb0.size());
    state.counters["basis"] = double(csBasisCr0.uiSize);
}

// crit_check alone over every criton of length L_c (no text building).
void BM_CritCheck(benchmark::State& state)
{
    DefaultSettings(uint32_t(state.range(0)));
    FillForb0(int(state.range(1)));
    std::vector<std::string> vsCritons;
    for (long k = li_min; k <= li_max; ++k) {
        std::string s;
        for (long kRest = k; (kRest >> 2) != 0; kRest >>= 2) s += int2base(int(kRest % 4));
        vsCritons.push_back(s);
    }
    for (auto _ : state) {
        for (const std::string& s : vsCritons) crit_check(s, false);
        state.PauseTiming();
        ResetCriton();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(vsCritons.size()));
    state.counters["vsForb0"] = double(vsForb0.size());
}

BENCHMARK(BM_BasisSeq)
    ->ArgNames({"Lc", "included"})
    ->Args({5, 0})
    ->Args({5, 25})
    ->Args({8, 0})
    ->Args({8, 25})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CritCheck)
    ->ArgNames({"Lc", "included"})
    ->Args({5, 0})
    ->Args({5, 25})
    ->Args({8, 0})
    ->Args({8, 25})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
