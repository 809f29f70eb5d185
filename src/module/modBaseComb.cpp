#include "modBaseComb.h"

#include <iostream>

#include "modChecks.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modDistanceRules.h"
#include "modEnergyWindows.h"
#include "modGener.h"
#include "modOptions.h"
#include "modProbe.h"
#include "modProgress.h"
#include "modRandom.h"
#include "modRecords.h"
#include "modSeqFiles.h"
#include "modShared.h"

std::vector<std::string> vsForbTemp;
SubstringIndex idxForbTemp;
std::set<std::string, std::less<>> setForbTemp;
uint32_t uiStartsequences;
uint32_t uiCount;
uint32_t uiAttempt;
bool bReady;
uint64_t uiDeadEndLimit = UINT64_MAX; // also before any reset: no bound

static uint64_t uiDeadEndBytes; // estimated memory held by setForbTemp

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
// first one at position 0 under GC ends, the basis vector otherwise; its
// number (0 first, 1 basis, 2 last) names its position map.
static int ServingIndex(uint32_t p)
{
    if (p + 1 == uiQuantCriton) return 2;
    if (p == 0 && bFraying) return 0;
    return 1;
}

static std::vector<uint32_t>& ServingVector(int iVector)
{
    return iVector == 2 ? vsLastCr : iVector == 0 ? vsFirstCr : vsBasisCr;
}

static void AnnounceAndShuffle(const char* pcWhich, std::vector<uint32_t>& vsVector)
{
    ProgressShuffleFigures(SearchFiguresNow());
    ProgressQuiet();
    std::cout << "Shuffle sequences in " << pcWhich << "-vector (contain: " << vsVector.size() << " sequences)."
              << std::endl;
    shuffle_vec(vsVector);
    ProgressQuiet();
}

// Starts a new attempt: empty strand, fresh budget, reshuffled vectors.
static void Restart()
{
    ProgressQuiet();
    uiCount = 0;
    std::cout << "Starting " << uiAttempt << ". attempt" << std::endl;
    AnnounceAndShuffle("base", vsBasisCr);
    if (bFraying) AnnounceAndShuffle("first", vsFirstCr);
    if (bSameLength || bOptBalancedEnds) {
        LastCrToVector();
        AnnounceAndShuffle("last", vsLastCr);
    }
    std::cout << "Done!" << std::endl;
}

// Accepts the complete strand and advances the neighbour rotation.
static void AcceptStrand(const std::string& sStrand, const std::string& sNeighbour, uint32_t uiSet)
{
    SuccessDelStrandAndComplement(sStrand, bNeighboringsequences ? sNeighbour : sStrand, uiSet);
    WindowsNoteAccepted(uiSet, sStrand);
    DistanceNoteAccepted(uiSet, sStrand);
    if (bNeighboringsequences) {
        ++uiStartsequences;
        if (uiStartsequences == vsStartsequences.size()) uiStartsequences = 0;
    }
}

// Tests the probe sH + criton with the checks themselves. The partial
// strand sH passed every test in this call and the forbidden lists have
// not changed since, so only the windows that reach into the new criton
// need a look.
static bool ProbePasses(std::string& sH, uint32_t uiCode)
{
    const size_t uiOld = sH.size();
    AppendCriton(sH, uiCode);
    const std::string_view svProbe(sH);
    const bool bPass = InSeqTestFrom(svProbe, uiOld) && !ForbiddenInProbeFrom(svProbe, uiOld);
    sH.resize(uiOld);
    return bPass;
}

// The last vector while it waits as a bit set in master order: its
// candidates one by one, upwards (the same answers as ProbeNextPassing).
static size_t NextLastInOrder(bool bLetterWise, const std::string& sH, ProbePosition& pos, uint32_t& uiCode)
{
    std::string sProbeText = sH;
    while (pos.uiNext < LastCrSize()) {
        const size_t i = pos.uiNext++;
        uiCode = LastCrAt(i);
        if (bLetterWise ? ProbeCandidate(uiCode) : ProbePasses(sProbeText, uiCode)) return i;
    }
    return SIZE_MAX;
}

// Index of the next passing candidate at the position, and its code in
// uiCode; SIZE_MAX when the position is exhausted. Settings the letter-wise
// decision cannot take are probed candidate by candidate.
static size_t NextCandidate(bool bLetterWise, const std::string& sH, int iVector, ProbePosition& pos, uint32_t& uiCode)
{
    if (iVector == 2 && bLastInOrder) return NextLastInOrder(bLetterWise, sH, pos, uiCode);
    std::vector<uint32_t>& vsServing = ServingVector(iVector);
    if (bLetterWise) {
        const size_t i = ProbeNextPassing(vsServing, iVector, pos);
        if (i != SIZE_MAX) uiCode = vsServing[i];
        return i;
    }
    std::string sProbeText = sH;
    while (pos.uiNext < vsServing.size()) {
        const size_t i = pos.uiNext++;
        uiCode = vsServing[i];
        if (ProbePasses(sProbeText, uiCode)) return i;
    }
    return SIZE_MAX;
}

SearchFigures SearchFiguresNow()
{
    SearchFigures figures;
    figures.uiStrands = uiSeqCount;
    figures.uiAttempt = uiAttempt;
    figures.uiAttempts = uiMaxAttempt > 2 ? uiMaxAttempt - 1 : 1;
    figures.uiDeadEnds = uiCount;
    figures.uiBudget = static_cast<uint32_t>(vsBasisCr.size()) * uiTerminationFactor;
    return figures;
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
    const bool bLetterWise = ProbeUsable();
    if (bLetterWise) {
        ProbeBeginCall();
        ProbeSetPrefix(sH);
    }
    // Where the search stands at each position. After a dead end the
    // previous position resumes after the candidate that led into it: the
    // candidates before it failed and fail again (the lists have not
    // changed, or they are recorded dead ends), and that candidate is a
    // recorded dead end now, so a rescan from the first candidate would
    // visit exactly the same strands.
    std::vector<ProbePosition> vPositions(uiQuantCriton + 1);
    uint32_t p = 0;
    ProgressQuiet();
    for (;;) {
        // The status line looks at the clock once per position decision,
        // which takes microseconds; it returns at once when it is off.
        ProgressSearch(uiSet, SearchFiguresNow());
        CheckInterrupt();
        // 4. Search step: extend by the next candidate that passes.
        if (p == uiQuantCriton && (!WindowsAdmit(uiSet, sH) || !DistanceAdmit(uiSet, sH))) {
            // Outside an energy window or a distance rule: a failed
            // candidate of the last position, whose search goes on after it.
            --p;
            sH.resize(size_t(uiCriton) * p);
            if (bLetterWise) ProbeSetPrefix(sH);
            continue;
        }
        if (p == uiQuantCriton) {
            ProgressQuiet();
            AcceptStrand(sH, sNeighbour, uiSet);
            return bReady;
        }
        const int iVector = ServingIndex(p);
        uint32_t uiCode = 0;
        const size_t i = NextCandidate(bLetterWise, sH, iVector, vPositions[p], uiCode);
        if (i != SIZE_MAX) {
            AppendCriton(sH, uiCode);
            ++p;
            vPositions[p] = ProbePosition();
            if (bLetterWise) ProbeSetPrefix(sH);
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
            if (bLetterWise) ProbeSetPrefix(sH);
        }
        // 6. Budget check after every exhausted position.
        const uint32_t uiBudget = static_cast<uint32_t>(vsBasisCr.size()) * uiTerminationFactor;
        if (uiCount > uiBudget) {
            ++uiAttempt;
            if (uiAttempt >= uiMaxAttempt) {
                ProgressQuiet();
                bReady = true;
                std::cout << "Maximum attempts reached" << std::endl;
                RecordNoGuarantee(uiSet,
                                  "ended by the attempt limit (MaxAttempt " + std::to_string(uiMaxAttempt) + ")");
                return bReady;
            }
            sH.clear();
            Restart();
            p = 0;
            vPositions[0] = ProbePosition();
            if (bLetterWise) {
                ProbeBeginCall();
                ProbeSetPrefix(sH);
            }
        }
        if (bFirstExhausted) {
            ProgressQuiet();
            return bReady;
        }
    }
}

void CutToForbTemp(std::string sNeighbour)
{
    std::vector<std::string> vsPieces;
    NeighbourPieces(sNeighbour, uiHairpinStartsequences, vsPieces);
    for (const std::string& sPiece : vsPieces) {
        // Each piece is compared with every element present at this moment,
        // the pieces appended earlier in this call included.
        IndexSync(idxForbTemp, vsForbTemp);
        if (IndexFindIn(idxForbTemp, sPiece, 0, uiCriton)) continue;
        // A piece already held cannot change any answer of the probe test;
        // holding it again would let a long neighbour fill the memory.
        if (IndexHolds(idxForbTemp, sPiece)) continue;
        vsForbTemp.push_back(sPiece);
    }
}
