#include "modCriton.h"

#include <iostream>

#include "modChecks.h"
#include "modConfig.h"
#include "modSeqFiles.h"

std::vector<std::string> vsFirstCr0;
std::vector<std::string> vsBasisCr0;
std::vector<std::string> vsLastCr0;

void ResetCriton()
{
    vsFirstCr0.clear();
    vsBasisCr0.clear();
    vsLastCr0.clear();
}

void SwitchFour(uint32_t n)
{
    if (n < 1 || n > 14) return;
    li_min = int32_t(1) << (2 * n);
    li_max = 2 * li_min - 1;
}

char int2base(int iDigit)
{
    switch (iDigit) {
    case 0: return 'A';
    case 1: return 'T';
    case 2: return 'G';
    case 3: return 'C';
    default: return ' ';
    }
}

// True when an entry of vsForb0 of at most L_c letters occurs in the criton.
static bool ContainsForbidden(const std::string& sCriton)
{
    for (const std::string& sEntry : vsForb0) {
        if (sEntry.size() > uiCriton) continue;
        if (sCriton.find(sEntry) != std::string::npos) return true;
    }
    return false;
}

static bool IsGC(char c)
{
    return c == 'G' || c == 'C';
}

void crit_check(const std::string& sCriton, bool bLastPass)
{
    if (ContainsForbidden(sCriton)) return;
    if (SelfCompAndStem(sCriton)) return;
    if (!bLastPass) {
        if (bFraying && IsGC(sCriton.front())) vsFirstCr0.push_back(sCriton);
        vsBasisCr0.push_back(sCriton);
    } else if (!bFraying || IsGC(sCriton.back())) {
        vsLastCr0.push_back(sCriton);
    }
}

void four(long liFirst, long liLast, bool bLastPass)
{
    std::string sCriton;
    for (long k = liFirst; k <= liLast; ++k) {
        // Base-4 digits from the least significant: the first letter changes
        // fastest; the leading 1 only marks the length and is not emitted.
        sCriton.clear();
        for (long kRest = k; (kRest >> 2) != 0; kRest >>= 2) sCriton += int2base(int(kRest % 4));
        crit_check(sCriton, bLastPass);
    }
    if (!bLastPass) {
        if (bFraying) std::cout << vsFirstCr0.size() << " sequences stored in First-Vector" << std::endl;
        std::cout << vsBasisCr0.size() << " sequences stored in Basis-Vector" << std::endl;
    } else {
        std::cout << vsLastCr0.size() << " sequences stored in Last-Vector" << std::endl;
    }
}

void BasisSeq()
{
    four(li_min, li_max, false);
    SwitchFour(uiShortEndNumber);
    four(li_min, li_max, bShortEnd);
}
