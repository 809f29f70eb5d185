/*
 * Holds the state of the set being made and the steps the walk's makers share over it. The strand
 * walk draws start windows from NextFreeWindow, tests each grown letter with WalkProbePasses,
 * takes the windows of a finished strand in the bitmap itself and then hands the strand to
 * AcceptWalkStrand, which leaves the bitmap alone.
 */
#include "modWalkShared.h"

#include <algorithm>
#include <bit>

#include "modBaseComb.h"
#include "modChecks.h"
#include "modDistanceRules.h"
#include "modEnergyWindows.h"
#include "modImprove.h"
#include "modOptions.h"
#include "modRecords.h"
#include "modSeqFiles.h"

std::vector<uint64_t> vuiWalkUsed;
uint64_t uiWalkInUse;
uint64_t uiWalkWasted;
uint32_t uiWalkSeqCount;
bool bShortEntries;
bool bWalkGCFirst;
bool bWalkRepair;
std::string sWalkLetters;
std::vector<uint64_t> vuiWalkBarred;
std::vector<std::string> vsWalkKept;

void ResetWalkShared()
{
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint64_t>().swap(vuiWalkUsed);
    uiWalkInUse = 0;
    uiWalkWasted = 0;
    uiWalkSeqCount = 0;
    bShortEntries = false;
    bWalkGCFirst = false;
    bWalkRepair = false;
    std::string().swap(sWalkLetters);
    std::vector<uint64_t>().swap(vuiWalkBarred);
    vsWalkKept.clear();
}

// The caller owns uiCursor and uiScanned, so a round can span several calls; StrandWalk zeroes
// uiScanned after each strand it accepts.
bool NextFreeWindow(uint64_t& uiCursor, uint64_t& uiScanned, uint32_t& uiWindow)
{
    const uint64_t uiWindows = WindowCount();
    while (uiScanned < uiWindows) {
        const uint64_t uiBit = uiCursor & 63;
        const uint64_t uiWordBase = uiCursor - uiBit;
        const uint64_t uiWordEnd = std::min<uint64_t>(uiWordBase + 64, uiWindows);
        // Bits below the cursor count as used: they were passed over before.
        const uint64_t uiWord = vuiWalkUsed[uiCursor >> 6] | ((uint64_t(1) << uiBit) - 1);
        // A full word gives 64, which fails the test below. With fewer than 64 windows the unused
        // high bits are clear, so 16 taken windows give 16, equal to uiWordEnd, and are not
        // mistaken for a free one.
        const uint64_t uiAt = uiWordBase + uint64_t(std::countr_one(uiWord));
        if (uiAt < uiWordEnd) {
            uiScanned += uiAt - uiCursor + 1;
            uiWindow = uint32_t(uiAt);
            uiCursor = uiAt + 1 == uiWindows ? 0 : uiAt + 1;
            return true;
        }
        uiScanned += uiWordEnd - uiCursor;
        uiCursor = uiWordEnd == uiWindows ? 0 : uiWordEnd;
    }
    return false;
}

void AcceptWalkStrand(const std::string& sStrand, const std::string& sNeighbour, uint32_t uiSet)
{
    ++uiWalkSeqCount;
    if (bOptImprove && uiWalkSeqCount <= uiImproveMostStrands) vsWalkKept.push_back(sStrand);
    if (bWalkRepair) sWalkLetters += sStrand;
    RecordBlockStrand(uiSet, uiWalkSeqCount, sStrand, sNeighbour);
}

uint64_t ClassCount()
{
    // Only an even length can equal its own reverse complement, the first half fixing the second:
    // for L_c 4, 16 of 256 windows, hence (256 + 16) / 2 = 136 classes.
    const uint64_t uiPalindromes = uiCriton % 2 == 0 ? uint64_t(1) << uiCriton : 0;
    return (WindowCount() + uiPalindromes) / 2;
}

bool TrailStreams()
{
    return uint64_t(uiSeqMax) * (uint64_t(uiLength) - uiCriton + 1) * 2 <= ClassCount();
}

uint32_t StrandWindows()
{
    return uiLength - uiCriton + 1;
}

bool WalkProbePasses(const std::string& sStrand, size_t uiOld)
{
    const std::string_view svProbe(sStrand);
    return InSeqTestFrom(svProbe, uiOld) && !IndexFindIn(idxForbTemp, svProbe, uiOld, SIZE_MAX) &&
           !IndexFindIn(idxForb0, svProbe, uiOld, SIZE_MAX);
}

uint32_t GCNearness(uint32_t uiWindow)
{
    const uint32_t Lc = uiCriton;
    int64_t iGC = 0;
    for (uint32_t k = 0; k < Lc; ++k) iGC += IsGCDigit((uiWindow >> (2 * k)) & 3) ? 1 : 0;
    // Share minus middle, scaled to stay whole: with L_s 16, L_c 4 and GC 7 to 9, three G/C give
    // 96 - 64 = 32, so 4 - 32 / 16 = 2.
    const int64_t iOff = 2 * iGC * int64_t(uiLength) - int64_t(uiGCmin + uiGCmax) * int64_t(Lc);
    // The cap at L_c keeps the unsigned subtraction from wrapping when the middle is far from
    // half.
    return Lc - uint32_t(std::min<int64_t>(Lc, (iOff < 0 ? -iOff : iOff) / int64_t(uiLength)));
}

bool WalkTrailCoverApplies()
{
    if (bGCCount || bFraying || bSelfCompl || bHairpin || bSliding || bNeighboringsequences || WindowsGiven() ||
        DistanceRulesGiven())
        return false;
    // The cover takes each window class once, also within a strand; for
    // very short windows that leaves too few strands, and the strand walk,
    // which lets a strand repeat its own windows, makes more.
    if (WindowCount() < 64 * (uint64_t(uiLength) - uiCriton + 1)) return false;
    // A longer entry spans several windows, so no single bit of the bitmap can stand for it.
    for (const std::string& sEntry : vsForb0)
        if (sEntry.size() > uiCriton) return false;
    return true;
}
