// The parts of a job on threads (RunThreadParts): every part runs once
// whatever thread starts fail, a failing part stops the others and its
// failure reaches the calling thread only after every thread was joined,
// and a memory failure on a thread ends the run with status 4. The energy
// of all pairs, one of its users, gives the same figures when starts fail.
#include <atomic>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "modEnergy.h"
#include "test_support.h"

namespace {

using namespace varno_unit;

// Every module's reset, the energy model's among them, before and after.
using UnitThreads = VarnoTest;

// Every part runs exactly once; from the first start that fails on, the
// parts run on the calling thread, the ones before on threads of their own.
TEST_F(UnitThreads, EveryPartRunsOnceWhateverStartFails)
{
    const uint32_t uiParts = 5;
    for (int iFail = 0; iFail <= int(uiParts); ++iFail) {
        SCOPED_TRACE("start " + std::to_string(iFail) + " fails");
        iThreadFaultCountdown = iFail;
        std::vector<std::atomic<int>> viRuns(uiParts);
        std::vector<std::thread::id> vidOn(uiParts);
        const Outcome out = RunCaptured([&] {
            RunThreadParts(uiParts, 0, [&](uint32_t t) {
                ++viRuns[t];
                vidOn[t] = std::this_thread::get_id();
            });
        });
        for (uint32_t t = 0; t < uiParts; ++t) EXPECT_EQ(viRuns[t].load(), 1) << "part " << t;
        for (uint32_t t = 1; t < uiParts; ++t)
            EXPECT_EQ(vidOn[t] == std::this_thread::get_id(), iFail != 0 && int(t) >= iFail) << "part " << t;
        const bool bShort = iFail != 0 && iFail < int(uiParts);
        EXPECT_EQ(out.sErr, bShort ? "warning: only " + std::to_string(iFail) +
                                         " of 5 threads could be started (Resource temporarily unavailable); the "
                                         "work goes on with fewer, more slowly.\n"
                                   : "");
        ResetShared();
    }
}

// The shortfall is told once in a run, not at every round of moves.
TEST_F(UnitThreads, ShortfallIsToldOnce)
{
    const Outcome out = RunCaptured([] {
        for (int k = 0; k < 3; ++k) {
            iThreadFaultCountdown = 1;
            RunThreadParts(3, 0, [](uint32_t) {});
        }
    });
    EXPECT_EQ(out.sErr, "warning: only 1 of 3 threads could be started (Resource temporarily unavailable); the work "
                        "goes on with fewer, more slowly.\n");
}

// A part that fails: the others see ThreadPartsStop and end early, and the
// failure reaches the caller after all of them ended. A memory failure
// (thrown, or the new-handler called on a thread) ends with status 4 and
// the message; any other is thrown again on the calling thread.
TEST_F(UnitThreads, FailingPartStopsTheOthersBeforeTheEnd)
{
    enum class Failure { BadAlloc, NewHandler, Other };
    for (const Failure f : {Failure::BadAlloc, Failure::NewHandler, Failure::Other}) {
        SCOPED_TRACE(int(f));
        std::atomic<int> iEnded{0};
        std::atomic<bool> bFailed{false};
        auto Part = [&](uint32_t t) {
            if (t == 2) {
                bFailed = true;
                if (f == Failure::BadAlloc) throw std::bad_alloc();
                if (f == Failure::NewHandler) OutOfMemory();
                throw std::runtime_error("part failed");
            }
            // The others wait for the failure and must then be told to stop.
            while (!bFailed.load()) std::this_thread::yield();
            while (!ThreadPartsStop()) std::this_thread::yield();
            ++iEnded;
        };
        if (f == Failure::Other) {
            EXPECT_THROW(RunThreadParts(4, 0, Part), std::runtime_error);
        } else {
            const Outcome out = RunCaptured([&] { RunThreadParts(4, 0, Part); });
            EXPECT_TRUE(out.bExited);
            EXPECT_EQ(out.iStatus, 4);
            EXPECT_EQ(out.sErr.rfind("Not enough memory to continue.\n", 0), 0u) << out.sErr;
        }
        EXPECT_EQ(iEnded.load(), 3);
        EXPECT_FALSE(ThreadPartsStop());
    }
}

// The energy of all pairs over threads that cannot all be started: the
// figures of one thread.
TEST_F(UnitThreads, AllPairsWithFailedStartsEqualOneThread)
{
    std::mt19937 rng(5);
    std::vector<std::string> vs;
    for (int k = 0; k < 40; ++k) {
        std::string s(14 + rng() % 15, 'A');
        for (char& c : s) c = "ACGT"[rng() % 4];
        vs.push_back(s);
    }
    std::vector<double> vdOne;
    std::vector<uint32_t> vuiOne;
    std::vector<EnergyPair> vepOne;
    EnergyAllPairs(vs, 1, 20, vdOne, vuiOne, vepOne);
    for (const int iFail : {1, 2, 4}) {
        iThreadFaultCountdown = iFail;
        std::vector<double> vdWorst;
        std::vector<uint32_t> vuiPartner;
        std::vector<EnergyPair> vep;
        RunCaptured([&] { EnergyAllPairs(vs, 6, 20, vdWorst, vuiPartner, vep); });
        EXPECT_EQ(vdWorst, vdOne) << "start " << iFail << " fails";
        EXPECT_EQ(vuiPartner, vuiOne) << "start " << iFail << " fails";
        ASSERT_EQ(vep.size(), vepOne.size());
        for (size_t k = 0; k < vep.size(); ++k) {
            EXPECT_EQ(vep[k].uiA, vepOne[k].uiA);
            EXPECT_EQ(vep[k].uiB, vepOne[k].uiB);
            EXPECT_EQ(vep[k].dDeltaG, vepOne[k].dDeltaG);
        }
    }
}

} // namespace
