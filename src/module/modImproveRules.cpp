#include "modImproveRules.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "modChecks.h"
#include "modConfig.h"
#include "modCriton.h"
#include "modOptions.h"
#include "modSeqFiles.h"

// The master criton vectors answer membership themselves: a bit per criton.
void ResetImproveRules() {}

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

void ImproveRulesBegin()
{
    IndexSync(idxForb0, vsForb0);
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
        // Letter by letter: most windows differ at their first letter.
        const size_t L = uiSlidingLength;
        const char* pcNew = sv.data() + (n - L);
        for (size_t i = 0; i + L < n; ++i) {
            size_t t = 0;
            while (t < L && sv[i + t] == pcNew[t]) ++t;
            if (t == L) return false;
        }
    }
    return true;
}

// The walk builds strands over windows, not critons: its strands keep the
// rules of a whole strand, of which only the G/C ends are left to test here.
static bool WalkEndsAllowed(std::string_view sv)
{
    if (!bFraying) return true;
    const size_t n = sv.size();
    const auto GC = [](char c) { return c == 'G' || c == 'C'; };
    return (n != 1 || GC(sv[0])) && (n != uiLength || GC(sv[n - 1]));
}

bool CritonAllowed(std::string_view sv)
{
    if (bOptWalk) return WalkEndsAllowed(sv);
    const size_t n = sv.size();
    const size_t uiLast = size_t(uiCriton) * (uiQuantCriton - 1);
    const CritonSet* pcsServing = nullptr;
    size_t uiStart = 0;
    if (n == uiLength) {
        pcsServing = &csLastCr0;
        uiStart = uiLast;
    } else if (n % uiCriton == 0 && n <= uiLast) {
        pcsServing = (n == uiCriton && bFraying) ? &csFirstCr0 : &csBasisCr0;
        uiStart = n - uiCriton;
    } else {
        return true;
    }
    return CritonSetHolds(*pcsServing, CritonCode(sv.substr(uiStart)));
}

bool ForbiddenEntryFrom(std::string_view sv, size_t uiFrom)
{
    return IndexFindIn(idxForb0, sv, uiFrom, SIZE_MAX);
}
