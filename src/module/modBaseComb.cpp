#include "modBaseComb.h"

#include <iostream>

#include "modChecks.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modGener.h"
#include "modOutput.h"
#include "modProgress.h"
#include "modRandom.h"
#include "modSeqFiles.h"
#include "modShared.h"

std::vector<std::string> vsForbTemp;
SubstringIndex idxForbTemp;
std::set<std::string, std::less<>> setForbTemp;
uint32_t uiStartsequences;
uint32_t uiCount;
uint32_t uiAttempt;
bool bReady;
uint64_t uiDeadEndBytes;
uint64_t uiDeadEndLimit = UINT64_MAX;  // also before any reset: no bound

void ResetBaseComb()
{
    vsForbTemp.clear();
    IndexClear(idxForbTemp);
    setForbTemp.clear();
    uiStartsequences = 0;
    uiCount = 0;
    uiAttempt = 0;
    bReady = false;
    uiDeadEndBytes = 0;
    uiDeadEndLimit = UINT64_MAX;
}

void BoundDeadEnds()
{
    const uint64_t uiAvailable = MemoryAvailable();
    const uint64_t uiNeed = LibraryMemoryNeed();
    uiDeadEndLimit = uiAvailable > uiNeed ? (uiAvailable - uiNeed) / 2 : 0;
}

// Records a dead end. The store is not emptied by restarts, and settings
// that allow no strand (for reasons no check foresees) would fill it
// until the kernel kills the process; past its bound the run ends instead.
static void RecordDeadEnd(const std::string& sH, uint32_t uiSet)
{
    // A tree node with its string, plus the heap block of a long string.
    uiDeadEndBytes += 80 + (sH.size() > 15 ? sH.size() + 24 : 0);
    setForbTemp.insert(sH);
    if (uiDeadEndBytes <= uiDeadEndLimit) return;
    const uint64_t uiMiB = 1024 * 1024;
    std::cerr << "Not enough memory for the dead ends of the search: about " << uiDeadEndBytes / uiMiB
              << " MiB held in set " << uiSet << " without completing a strand. The settings may allow no "
              << "strand; relax them, or lower TerminationFactor or MaxAttempt." << std::endl;
    ExitProgram(4);
}

// The vector serving position p: the last one at the last position, the
// first one at position 0 under GC ends, the basis vector otherwise.
static std::vector<uint32_t>& ServingVector(uint32_t p)
{
    if (p + 1 == uiQuantCriton) return vsLastCr;
    if (p == 0 && bFraying) return vsFirstCr;
    return vsBasisCr;
}

static void AnnounceAndShuffle(const char* pcWhich, std::vector<uint32_t>& vsVector)
{
    std::cout << "Shuffle sequences in " << pcWhich << "-vector (contain: " << vsVector.size() << " sequences)."
              << std::endl;
    shuffle_vec(vsVector);
}

// Starts a new attempt: empty strand, fresh budget, reshuffled vectors.
static void Restart()
{
    ProgressQuiet();
    uiCount = 0;
    std::cout << "Starting " << uiAttempt << ". attempt" << std::endl;
    AnnounceAndShuffle("base", vsBasisCr);
    if (bFraying) AnnounceAndShuffle("first", vsFirstCr);
    if (bSameLength) AnnounceAndShuffle("last", vsLastCr);
    std::cout << "Done!" << std::endl;
}

// Accepts the complete strand and advances the neighbour rotation.
static void AcceptStrand(const std::string& sStrand, const std::string& sNeighbour, uint32_t uiSet)
{
    SuccessDel(sStrand, true, true, bNeighboringsequences ? sNeighbour : sStrand, uiSet);
    SuccessDel(Comp(sStrand), true, false, sStrand, uiSet);
    if (bNeighboringsequences) {
        ++uiStartsequences;
        if (uiStartsequences == vsStartsequences.size()) uiStartsequences = 0;
    }
}

// Tests the probe sH + criton. The partial strand sH passed every test in
// this call and the forbidden lists have not changed since, so only the
// windows that reach into the new criton need a look.
static bool ProbePasses(std::string& sH, uint32_t uiCode)
{
    const size_t uiOld = sH.size();
    AppendCriton(sH, uiCode);
    const std::string_view svProbe(sH);
    const bool bPass = InSeqTestFrom(svProbe, uiOld) && !ForbiddenInProbeFrom(svProbe, uiOld);
    if (!bPass) sH.resize(uiOld);
    return bPass;
}

bool BaseComb(uint32_t uiSet)
{
    // 1-3. Fresh call: first attempt, empty strand, no dead ends yet.
    uiAttempt = 1;
    std::string sH;
    setForbTemp.clear();
    uiDeadEndBytes = 0;
    std::string sNeighbour;
    if (bNeighboringsequences) {
        sNeighbour = vsStartsequences[uiStartsequences];
        CutToForbTemp(sNeighbour);
    }
    uint32_t p = 0;
    size_t i = 0;
    ProgressQuiet();
    for (uint32_t uiSteps = 0;; ++uiSteps) {
        // The status line looks at the clock every few dozen steps.
        if ((uiSteps & 63) == 0) ProgressSearch(uiSet);
        // 4. Search step: extend by the next candidate that passes.
        if (p == uiQuantCriton) {
            ProgressQuiet();
            AcceptStrand(sH, sNeighbour, uiSet);
            return bReady;
        }
        std::vector<uint32_t>& vsServing = ServingVector(p);
        if (i < vsServing.size()) {
            const uint32_t uiCandidate = vsServing[i];
            ++i;
            if (ProbePasses(sH, uiCandidate)) {
                ++p;
                i = 0;
            }
            continue;
        }
        // 5. Position exhausted: at 0 the set is finished, else a dead end.
        const bool bFirstExhausted = (p == 0);
        if (bFirstExhausted) {
            bReady = true;
        } else {
            RecordDeadEnd(sH, uiSet);
            ++uiCount;
            sH.resize(size_t(uiCriton) * (p - 1));
            --p;
            i = 0;
        }
        // 6. Budget check after every exhausted position.
        const uint32_t uiBudget = static_cast<uint32_t>(vsBasisCr.size()) * uiTerminationFactor;
        if (uiCount > uiBudget) {
            ++uiAttempt;
            if (uiAttempt >= uiMaxAttempt) {
                ProgressQuiet();
                bReady = true;
                std::cout << "Maximum attempts reached" << std::endl;
                WriteToFile("No guarantee for completeness of the set!", uiSet);
                return bReady;
            }
            sH.clear();
            Restart();
            p = 0;
            i = 0;
        }
        if (bFirstExhausted) {
            ProgressQuiet();
            return bReady;
        }
    }
}

void CutToForbTemp(std::string sNeighbour)
{
    const size_t L = uiHairpinStartsequences;
    const std::string sRev = Comp(sNeighbour);
    if (sRev.size() < L) return;
    for (size_t k = 0; k + L <= sRev.size(); ++k) {
        // Each window is compared with every element present at this moment,
        // the windows appended earlier in this call included.
        IndexSync(idxForbTemp, vsForbTemp);
        const std::string_view svWindow = std::string_view(sRev).substr(k, L);
        if (IndexFindIn(idxForbTemp, svWindow, 0, uiCriton)) continue;
        // A piece already held cannot change any answer of the probe test;
        // holding it again would let a long neighbour fill the memory.
        if (IndexHolds(idxForbTemp, svWindow)) continue;
        vsForbTemp.emplace_back(svWindow);
    }
}
