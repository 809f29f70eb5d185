#include "modChecks.h"

#include <array>

#include "modBaseComb.h"
#include "modConfig.h"
#include "modGener.h"

// Complement of every byte: A<->T, G<->C, everything else unchanged.
static const std::array<char, 256> acComplement = [] {
    std::array<char, 256> acTable{};
    for (int i = 0; i < 256; ++i) acTable[i] = static_cast<char>(i);
    acTable['A'] = 'T';
    acTable['T'] = 'A';
    acTable['G'] = 'C';
    acTable['C'] = 'G';
    return acTable;
}();

std::string Comp(const std::string& sSequence)
{
    std::string sResult(sSequence.rbegin(), sSequence.rend());
    for (char& c : sResult) c = acComplement[static_cast<unsigned char>(c)];
    return sResult;
}

uint32_t GCcontent(const std::string& sSequence)
{
    uint32_t uiGC = 0;
    for (char c : sSequence) uiGC += (c == 'G' || c == 'C') ? 1 : 0;
    return uiGC;
}

bool GCWindowTest(const std::string& sSequence)
{
    if (!bGCCount) return true;
    uint64_t uiGC = GCcontent(sSequence);
    uint64_t uiOther = sSequence.size() - uiGC;
    uint32_t uiOtherAllowed = uiLength - uiGCmin;
    return !(uiGC > uiGCmax || uiOther > uiOtherAllowed);
}

bool SelfCompAndStem(const std::string& sSequence)
{
    const size_t n = sSequence.size();
    if (bSelfCompl && uiSelfCompl <= n) {
        const size_t h = uiSelfCompl / 2;
        for (size_t i = 0; i + uiSelfCompl <= n; ++i) {
            if (sSequence.compare(i, h, Comp(sSequence.substr(i + h, h))) == 0) return true;
        }
    }
    if (bHairpin && 2 * uint64_t(uiStem) <= n) {
        const size_t L = uiStem;
        const std::string sRev = Comp(sSequence);
        // Later arm at j, from the 3' end towards the 5' end; the earlier
        // arm must lie wholly in front of it.
        for (size_t i = 0; i + L + 1 <= n; ++i) {
            size_t j = n - L - i;
            if (sSequence.substr(0, j).find(sRev.substr(i, L)) != std::string::npos) return true;
        }
    }
    return false;
}

bool Sliding(const std::string& sSequence)
{
    const size_t n = sSequence.size();
    const size_t L = uiSlidingLength;
    if (!bSliding || L >= n) return false;
    for (size_t i = 0; i + L <= n; ++i) {
        for (size_t j = i + 1; j + L <= n; ++j) {
            if (sSequence.compare(i, L, sSequence, j, L) == 0) return true;
        }
    }
    return false;
}

bool ForbiddenInProbe(const std::string& sSequence)
{
    bool bHit = false;
    for (const std::string& sEntry : vsForbTemp) {
        if (sSequence.find(sEntry) != std::string::npos) {
            bHit = true;
            break;
        }
    }
    if (setForbTemp.count(sSequence) != 0) bHit = true;
    if (!bHit) {
        for (const std::string& sEntry : vsForb) {
            if (sSequence.find(sEntry) != std::string::npos) return true;
        }
    }
    return bHit;
}

bool InSeqTest(const std::string& sSequence)
{
    return GCWindowTest(sSequence) && !Sliding(sSequence) && !SelfCompAndStem(sSequence);
}
