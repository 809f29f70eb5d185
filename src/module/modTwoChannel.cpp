/*
 * Tallies the bases of a strand set position by position, then draws the verdict from those
 * tallies and the list of GG starts. The table is built from that result alone, without the
 * strands.
 */
#include "modTwoChannel.h"

#include <algorithm>
#include <cstdio>

static int BaseIndex(char c)
{
    // Every character but A, C and G, lower case included, counts as T.
    return c == 'A' ? 0 : c == 'C' ? 1 : c == 'G' ? 2 : 3;
}

bool TwoChannelStartsGG(std::string_view sv)
{
    return sv.size() >= 2 && sv[0] == 'G' && sv[1] == 'G';
}

TwoChannelCheck CheckTwoChannel(const std::vector<std::string>& vsStrands)
{
    TwoChannelCheck tc;
    size_t uiLongest = 0;
    for (const std::string& s : vsStrands) uiLongest = std::max(uiLongest, s.size());
    tc.vcb.resize(uiLongest);
    for (size_t k = 0; k < vsStrands.size(); ++k) {
        const std::string& s = vsStrands[k];
        if (TwoChannelStartsGG(s)) tc.vuiStartsGG.push_back(k);
        for (size_t i = 0; i < s.size(); ++i) {
            ++tc.vcb[i].auiBases[BaseIndex(s[i])];
            if (s[i] != 'G') tc.vcb[i].bSignal = true;
        }
    }
    // GA and GT fail although neither starts with GG: cycle 1 holds only G. An empty set has no
    // cycles and passes.
    tc.bPasses = tc.vuiStartsGG.empty() &&
                 std::all_of(tc.vcb.begin(), tc.vcb.end(), [](const CycleBalance& cb) { return cb.bSignal; });
    return tc;
}

static std::string Share(uint32_t uiPart, uint32_t uiAll)
{
    char acText[16];
    // The zero test avoids dividing by zero; 1 of 3 gives " 33.3 %".
    std::snprintf(acText, sizeof acText, "%5.1f %%", uiAll == 0 ? 0.0 : 100.0 * uiPart / double(uiAll));
    return acText;
}

std::string TwoChannelTable(const TwoChannelCheck& tc)
{
    std::string sText = "  cycle      A      C      G      T   red (A, C)  green (A, T)  dark (G)\n";
    for (size_t i = 0; i < tc.vcb.size(); ++i) {
        const uint32_t* a = tc.vcb[i].auiBases;
        const uint32_t n = a[0] + a[1] + a[2] + a[3];
        char acLine[160];
        // A counts as red and green, so shares can exceed 100 % together: one A and one G give 50
        // % in each column.
        std::snprintf(acLine, sizeof acLine, "  %5zu %6u %6u %6u %6u %11s %13s %9s%s\n", i + 1, a[0], a[1], a[2], a[3],
                      Share(a[0] + a[1], n).c_str(), Share(a[0] + a[3], n).c_str(), Share(a[2], n).c_str(),
                      tc.vcb[i].bSignal ? "" : "  no signal");
        sText += acLine;
    }
    return sText;
}
