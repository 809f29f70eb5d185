#include "modWalk.h"

#include <algorithm>
#include <iostream>

#include "modBaseComb.h"
#include "modChecks.h"
#include "modCriton.h"
#include "modImprove.h"
#include "modOptions.h"
#include "modProgress.h"
#include "modRecords.h"
#include "modReport.h"
#include "modSeqFiles.h"
#include "modShared.h"
#include "modWalkCover.h"
#include "modWalkRepair.h"
#include "modWalkShared.h"
#include "modWalkStrand.h"

// Room for the output blocks and the small vectors of the walk.
static const uint64_t uiWalkSlack = uint64_t(16) << 20;

// Windows tried to tell how many fail the strand tests on their own.
static const uint32_t uiFailSample = 1u << 16;

static bool bWalkTrailCover; // the current set is made by the trail cover

void ResetWalk()
{
    ResetWalkShared();
    ResetWalkStrand();
    bWalkTrailCover = false;
}

// Bytes the walk needs at most for the settings (bitmap, trail stack,
// output blocks).
static uint64_t WalkMemoryNeed()
{
    const uint64_t uiWindows = WindowCount();
    uint64_t uiNeed = uiWindows / 8 + 8 + uiWalkSlack;
    if (WalkTrailCoverApplies() && !TrailStreams()) uiNeed += ClassCount() + 64 + uiTuneRoom;
    else uiNeed += uiSurplusRoom * sizeof(uint32_t);
    if (RepairApplies()) {
        // The index from window to strand, the barred windows, and the
        // set's letters twice (in one string and as the replaced set).
        const uint64_t uiStrands = std::min<uint64_t>(uiSeqMax, ClassCount() / StrandWindows() + 1);
        uiNeed += uiWindows * sizeof(uint32_t) + uiWindows / 8 + uiStrands * (2 * uint64_t(uiLength) + 64);
    }
    return uiNeed;
}

// Bars every window that holds a forbidden entry shorter than L_c, so
// that the strand walk's counts of free windows (its choice of letters and
// of starts) count only windows a strand may hold; every probe is still
// tested against the whole list. The windows are spelt out around each
// entry at each place, which costs far less than testing every window
// for the usual entries of a few letters.
static void BarWindowsWithShortEntries()
{
    const uint32_t Lc = uiCriton;
    for (const std::string& sEntry : vsForb0) {
        const uint32_t k = uint32_t(sEntry.size());
        if (k >= Lc || sEntry.find_first_not_of("ACGT") != std::string::npos) continue;
        const uint64_t uiEntry = WindowCodeOf(sEntry);
        const uint64_t uiFills = uint64_t(1) << (2 * (Lc - k));
        for (uint32_t o = 0; o + k <= Lc; ++o) {
            const uint32_t uiLow = 2 * (Lc - o - k);
            const uint64_t uiLowMask = (uint64_t(1) << uiLow) - 1;
            for (uint64_t f = 0; f < uiFills; ++f)
                TakeWindow(uint32_t(((f >> uiLow) << (uiLow + 2 * k)) | (uiEntry << uiLow) | (f & uiLowMask)));
        }
    }
}

// True when a window fails the strand tests on its own, as a partial
// strand: GC window, sliding, self-complementarity, hairpin.
static bool FailsAlone(uint32_t uiWindow, std::string& sWindow)
{
    sWindow = WindowTextOf(uiWindow, uiCriton);
    return !InSeqTestFrom(std::string_view(sWindow), 0);
}

// Windows of uiFailSample, spread by a multiplicative hash, that fail the
// strand tests on their own.
static uint32_t SampledFailuresAlone()
{
    if (!bGCCount && !bSelfCompl && !bHairpin && !bSliding) return 0;
    const uint64_t uiWindows = WindowCount();
    std::string sWindow;
    uint32_t uiFail = 0;
    for (uint32_t k = 0; k < uiFailSample; ++k)
        if (FailsAlone(uint32_t((uint64_t(k) * 2654435761u) & (uiWindows - 1)), sWindow)) ++uiFail;
    return uiFail;
}

// Bars every window that fails the strand tests on its own.
static void BarWindowsFailingAlone()
{
    const uint64_t uiWindows = WindowCount();
    std::string sWindow;
    for (uint64_t w = 0; w < uiWindows; ++w)
        if (!IsUsed(uint32_t(w)) && FailsAlone(uint32_t(w), sWindow)) TakeWindow(uint32_t(w));
}

// For the strand walk of the set: whether it prefers windows of extreme G/C
// share, whether its set is repaired, and, for a whole library, the
// windows it bars from the start (those that hold a short forbidden entry,
// and those that fail the strand tests on their own when few do).
static void PrepareStrandWalk()
{
    // Where at most one window in 16 fails the strand tests on its own
    // (hairpins of 5 over windows of 14 bar 1.3 %), barring them makes
    // the counts of free windows exact, and the G/C share tells the
    // hard windows. Where the tests bar many (hairpins of 4, L_sc 4 and
    // sliding 6 over windows of 8 bar 28 %), hairpins and repeats
    // rather than the G/C share make windows hard, and the walk made
    // fewer strands with them barred (824 against 863 at L_s 30) and
    // with extreme G/C first (862 against 867, median of five seeds);
    // those windows stay free and fail as probes.
    const uint32_t uiFail = SampledFailuresAlone();
    const bool bFewFail = uiFail <= uiFailSample / 16;
    bWalkGCFirst = bGCCount && bFewFail;
    // The repair searches free windows only, which are those a strand
    // may hold where few fail on their own; where many fail (28 % at
    // L_s 30, L_c 8 above) its searches end in failed probes, and it
    // made no strand more there in sixteen times the walk's time.
    bWalkRepair = RepairApplies() && bFewFail;
    // Where the set is to take the whole library, the strand walk
    // counts only windows a strand may hold.
    if (!TrailStreams()) {
        if (bShortEntries) BarWindowsWithShortEntries();
        if (uiFail > 0 && bFewFail) BarWindowsFailingAlone();
    }
}

// Clears the bitmap and bars the windows of vsForb0 that are L_c long
// (for the strand walk of a whole library also those that hold a shorter
// entry, and those that fail the strand tests on their own when few do).
static void StartWalkSet()
{
    vuiWalkUsed.assign(size_t((WindowCount() + 63) / 64), 0);
    uiWalkInUse = 0;
    uiWalkWasted = 0;
    uiWalkSeqCount = 0;
    vsWalkKept.clear();
    bShortEntries = false;
    for (const std::string& sEntry : vsForb0) {
        if (sEntry.size() < uiCriton) bShortEntries = true;
        if (sEntry.size() == uiCriton && sEntry.find_first_not_of("ACGT") == std::string::npos)
            TakeWindow(WindowCodeOf(sEntry));
    }
    IndexSync(idxForb0, vsForb0);
    IndexSync(idxForbTemp, vsForbTemp);
    bWalkTrailCover = WalkTrailCoverApplies();
    bWalkGCFirst = false;
    bWalkRepair = false;
    sWalkLetters.clear();
    if (!bWalkTrailCover) PrepareStrandWalk();
    if (bWalkRepair) vuiWalkBarred = vuiWalkUsed;
    RecordBlocksBegin();
}

void CheckWalkMemory()
{
    // The report reads the walk's largest set back while the bitmap is
    // still held: the most strands a set can take (every window class in
    // one strand's windows at most once), or SeqMax.
    const uint64_t uiMostStrands =
        std::min<uint64_t>(uiSeqMax, ClassCount() / std::max<uint32_t>(1, StrandWindows()) + 1);
    const uint64_t uiPage = ReportMemoryNeed(uiMostStrands, uiLength);
    const uint64_t uiNeed = WalkMemoryNeed() + uiPage;
    const uint64_t uiAvailable = MemoryAvailable();
    if (uiNeed <= uiAvailable) return;
    const uint64_t uiMiB = 1024 * 1024;
    if (uiPage == 0) {
        std::cerr << "Not enough memory for the window walk: about " << (uiNeed + uiMiB - 1) / uiMiB
                  << " MiB needed for L_c " << uiCriton << ", " << uiAvailable / uiMiB
                  << " MiB available. Choose a smaller criton length." << std::endl;
    } else {
        std::cerr << "Not enough memory for the window walk and its report: about " << (uiNeed + uiMiB - 1) / uiMiB
                  << " MiB needed for L_c " << uiCriton << " (" << (uiPage + uiMiB - 1) / uiMiB
                  << " MiB of them for the report of up to " << uiMostStrands << " strands), " << uiAvailable / uiMiB
                  << " MiB available. Choose a smaller criton length or SeqMax, or leave out --report." << std::endl;
    }
    ExitProgram(4);
}

void CheckWalkImproveLimit()
{
    if (!bOptImprove) return;
    uint64_t uiMost = uiSeqMax;
    if (WalkTrailCoverApplies()) uiMost = std::min<uint64_t>(uiMost, ClassCount() / StrandWindows());
    if (uiMost <= uiImproveMostStrands) return;
    std::cout.flush();
    std::cerr << "varno: --improve takes sets of at most " << uiImproveMostStrands << " strands; with SeqMax "
              << uiSeqMax << " the walk may make up to " << uiMost << " in a set (lower SeqMax to "
              << uiImproveMostStrands << " or less)" << std::endl;
    ExitProgram(2);
}

void WalkAnnounce()
{
    ProgressQuiet();
    std::cout << "Window walk: " << WindowCount() << " windows of " << uiCriton << " bases in a bitmap of "
              << (WindowCount() / 8 + 1023) / 1024 << " KiB, no criton library" << std::endl;
    std::cout << (WalkTrailCoverApplies() ? "Generator: trail cover (no strand test beyond the windows)"
                                          : "Generator: strand walk (strand tests as each strand grows)")
              << std::endl;
}

void WalkSet(uint32_t uiSet)
{
    StartWalkSet();
    ProgressQuiet();
    bool bGaveUp = false;
    if (uiSeqMax > 0) {
        if (!bWalkTrailCover) bGaveUp = StrandWalk(uiSet);
        else if (TrailStreams()) TrailStream(uiSet);
        else TrailCover(uiSet);
    }
    ProgressQuiet();
    RecordFlushBlocks(uiSet);
    if (bWalkRepair) {
        RepairWalk(uiSet, sWalkLetters);
        std::string().swap(sWalkLetters);
        std::vector<uint64_t>().swap(vuiWalkBarred);
        ProgressQuiet();
    }
    if (bGaveUp) {
        std::cout << "Walk stopped: " << uiWalkPatience << " candidate tests without a strand" << std::endl;
        RecordNoGuarantee(uiSet,
                          "stopped after " + std::to_string(uiWalkPatience) + " candidate tests without a strand");
    }
    if (!bOptImprove) WalkSummarise(uiSet, uiWalkSeqCount);
}

uint32_t WalkSetCount()
{
    return uiWalkSeqCount;
}

const std::vector<std::string>& WalkKeptStrands()
{
    return vsWalkKept;
}

void WalkSummarise(uint32_t uiSet, uint32_t uiStrands)
{
    std::cout << uiStrands << " sequences generated. Maximum numbers of sequences was set to " << uiSeqMax << "."
              << std::endl;
    std::cout << "Windows in use: " << uiWalkInUse << " of " << WindowCount();
    // Where the trail got stuck or broke, the windows of the piece begun
    // stay taken but reach no strand.
    if (bWalkTrailCover) std::cout << "; window classes walked into no strand: " << uiWalkWasted;
    std::cout << std::endl;
    RecordSetCount(uiSet, uiStrands);
}
