#include "modBaseComb.h"

#include <iostream>

#include "modChecks.h"
#include "modConfig.h"
#include "modGener.h"
#include "modOutput.h"
#include "modRandom.h"
#include "modSeqFiles.h"

std::vector<std::string> vsForbTemp;
std::set<std::string> setForbTemp;
uint32_t uiStartsequences;
uint32_t uiCount;
uint32_t uiAttempt;
bool bReady;

void ResetBaseComb()
{
    vsForbTemp.clear();
    setForbTemp.clear();
    uiStartsequences = 0;
    uiCount = 0;
    uiAttempt = 0;
    bReady = false;
}

// The vector serving position p: the last one at the last position, the
// first one at position 0 under GC ends, the basis vector otherwise.
static std::vector<std::string>& ServingVector(uint32_t p)
{
    if (p + 1 == uiQuantCriton) return vsLastCr;
    if (p == 0 && bFraying) return vsFirstCr;
    return vsBasisCr;
}

static void AnnounceAndShuffle(const char* pcWhich, std::vector<std::string>& vsVector)
{
    std::cout << "Shuffle sequences in " << pcWhich << "-vector (contain: " << vsVector.size() << " sequences)."
              << std::endl;
    shuffle_vec(vsVector);
}

// Starts a new attempt: empty strand, fresh budget, reshuffled vectors.
static void Restart()
{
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

bool BaseComb(uint32_t uiSet)
{
    // 1-3. Fresh call: first attempt, empty strand, no dead ends yet.
    uiAttempt = 1;
    std::string sH;
    setForbTemp.clear();
    std::string sNeighbour;
    if (bNeighboringsequences) {
        sNeighbour = vsStartsequences[uiStartsequences];
        CutToForbTemp(sNeighbour);
    }
    uint32_t p = 0;
    size_t i = 0;
    for (;;) {
        // 4. Search step: extend by the next candidate that passes.
        if (p == uiQuantCriton) {
            AcceptStrand(sH, sNeighbour, uiSet);
            return bReady;
        }
        std::vector<std::string>& vsServing = ServingVector(p);
        if (i < vsServing.size()) {
            std::string sProbe = sH + vsServing[i];
            ++i;
            if (InSeqTest(sProbe) && !ForbiddenInProbe(sProbe)) {
                sH = std::move(sProbe);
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
            setForbTemp.insert(sH);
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
        if (bFirstExhausted) return bReady;
    }
}

void CutToForbTemp(std::string sNeighbour)
{
    const size_t L = uiHairpinStartsequences;
    const std::string sRev = Comp(sNeighbour);
    if (sRev.size() < L) return;
    for (size_t k = 0; k + L <= sRev.size(); ++k) {
        const std::string sWindow = sRev.substr(k, L);
        bool bBlocked = false;
        for (const std::string& sElement : vsForbTemp) {
            if (sElement.size() <= uiCriton && sWindow.find(sElement) != std::string::npos) {
                bBlocked = true;
                break;
            }
        }
        if (!bBlocked) vsForbTemp.push_back(sWindow);
    }
}
