#include "modImproveRules.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "modChecks.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modSeqFiles.h"

// Up to this criton length membership in a master vector is a bitset look-up.
static const uint32_t uiBitsetCritonLength = 12;

// The master criton vectors in ascending code order, for membership tests.
static std::vector<uint32_t> vuiFirstSorted, vuiBasisSorted, vuiLastSorted;
static const std::vector<uint32_t>* pvuiFirst = &vuiFirstSorted;
static const std::vector<uint32_t>* pvuiBasis = &vuiBasisSorted;
static const std::vector<uint32_t>* pvuiLast = &vuiLastSorted;
// The same as bitsets over the criton codes, for short critons (else empty).
static std::vector<uint64_t> vuiFirstBits, vuiBasisBits, vuiLastBits;

void ResetImproveRules()
{
    vuiFirstSorted.clear();
    vuiBasisSorted.clear();
    vuiLastSorted.clear();
    pvuiFirst = &vuiFirstSorted;
    pvuiBasis = &vuiBasisSorted;
    pvuiLast = &vuiLastSorted;
    vuiFirstBits.clear();
    vuiBasisBits.clear();
    vuiLastBits.clear();
}

static char ComplementBase(char c)
{
    return c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : 'G';
}

// True when sv[a, a+L) is the reverse complement of sv[b, b+L).
static bool PairsWith(std::string_view sv, size_t a, size_t b, size_t L)
{
    for (size_t t = 0; t < L; ++t)
        if (sv[a + t] != ComplementBase(sv[b + L - 1 - t])) return false;
    return true;
}

// Points at a master vector when it is sorted, else at a sorted copy.
static const std::vector<uint32_t>* SortedMaster(const std::vector<uint32_t>& vuiMaster, std::vector<uint32_t>& vuiCopy)
{
    if (std::is_sorted(vuiMaster.begin(), vuiMaster.end())) return &vuiMaster;
    vuiCopy = vuiMaster;
    std::sort(vuiCopy.begin(), vuiCopy.end());
    return &vuiCopy;
}

// A bitset over the criton codes of a master vector, for short critons.
static void MasterBits(const std::vector<uint32_t>& vuiMaster, std::vector<uint64_t>& vuiBits)
{
    vuiBits.clear();
    if (uiCriton > uiBitsetCritonLength) return;
    vuiBits.assign(((size_t(1) << (2 * uiCriton + 1)) + 63) / 64, 0);
    for (uint32_t uiCode : vuiMaster)
        if (size_t(uiCode >> 6) < vuiBits.size()) vuiBits[uiCode >> 6] |= uint64_t(1) << (uiCode & 63);
}

void ImproveRulesBegin()
{
    IndexSync(idxForb0, vsForb0);
    pvuiFirst = SortedMaster(vsFirstCr0, vuiFirstSorted);
    pvuiBasis = SortedMaster(vsBasisCr0, vuiBasisSorted);
    pvuiLast = SortedMaster(vsLastCr0, vuiLastSorted);
    MasterBits(*pvuiFirst, vuiFirstBits);
    MasterBits(*pvuiBasis, vuiBasisBits);
    MasterBits(*pvuiLast, vuiLastBits);
}

bool NewestLetterPasses(std::string_view sv)
{
    const size_t n = sv.size();
    if (bSelfCompl && uiSelfCompl >= 2 && n >= uiSelfCompl) {
        const size_t h = uiSelfCompl / 2;
        if (PairsWith(sv, n - uiSelfCompl, n - h, h)) return false;
    }
    if (bHairpin && uiStem >= 1 && n >= 2 * size_t(uiStem)) {
        const size_t L = uiStem, b = n - L;
        for (size_t a = 0; a + L <= b; ++a)
            if (PairsWith(sv, a, b, L)) return false;
    }
    if (bSliding && uiSlidingLength >= 1 && n > uiSlidingLength) {
        const size_t L = uiSlidingLength;
        const std::string_view svNew = sv.substr(n - L);
        for (size_t i = 0; i + L < n; ++i)
            if (sv.substr(i, L) == svNew) return false;
    }
    return true;
}

bool CritonAllowed(std::string_view sv)
{
    const size_t n = sv.size();
    const size_t uiLast = size_t(uiCriton) * (uiQuantCriton - 1);
    const std::vector<uint32_t>* pvuiServing = nullptr;
    size_t uiStart = 0;
    if (n == uiLength) {
        pvuiServing = pvuiLast;
        uiStart = uiLast;
    } else if (n % uiCriton == 0 && n <= uiLast) {
        pvuiServing = (n == uiCriton && bFraying) ? pvuiFirst : pvuiBasis;
        uiStart = n - uiCriton;
    } else {
        return true;
    }
    const uint32_t uiCode = CritonCode(sv.substr(uiStart));
    const std::vector<uint64_t>& vuiBits = pvuiServing == pvuiLast    ? vuiLastBits
                                           : pvuiServing == pvuiFirst ? vuiFirstBits
                                                                      : vuiBasisBits;
    if (!vuiBits.empty()) return size_t(uiCode >> 6) < vuiBits.size() && ((vuiBits[uiCode >> 6] >> (uiCode & 63)) & 1);
    return std::binary_search(pvuiServing->begin(), pvuiServing->end(), uiCode);
}

bool ForbiddenEntryFrom(std::string_view sv, size_t uiFrom)
{
    return IndexFindIn(idxForb0, sv, uiFrom, SIZE_MAX);
}
