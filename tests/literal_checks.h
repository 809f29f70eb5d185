// Plain versions of the strand checks, written exactly as the rules read
// (quadratic scans, no index, no early exits beyond the rules'). Tests and
// fuzz targets compare the program's fast checks with these on many inputs.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "modChecks.h"
#include "modConfig.h"
#include "test_hooks.h"

namespace literal {
// Internal to each test source: each keeps the copy compiled with its own
// flags (the sanitizer build compiles most test sources unoptimised).
namespace {

inline std::string Comp(const std::string& s)
{
    std::string r(s.rbegin(), s.rend());
    for (char& c : r) {
        if (c == 'A') c = 'T';
        else if (c == 'T') c = 'A';
        else if (c == 'G') c = 'C';
        else if (c == 'C') c = 'G';
    }
    return r;
}

inline unsigned GCcontent(const std::string& s)
{
    unsigned c = 0;
    for (char x : s)
        if (x == 'G' || x == 'C') ++c;
    return c;
}

inline bool GCWindowTest(const std::string& s)
{
    if (!bGCCount) return true;
    unsigned long long c = GCcontent(s);
    unsigned long long n = s.size();
    uint32_t allowed = uiLength - uiGCmin;
    return !(c > uiGCmax || n - c > allowed);
}

inline bool SelfCompAndStem(const std::string& s)
{
    const size_t n = s.size();
    const std::string r = Comp(s);
    if (bSelfCompl && uiSelfCompl <= n) {
        size_t h = uiSelfCompl / 2;
        for (size_t i = 0; i + uiSelfCompl <= n; ++i)
            if (s.substr(i, h) == Comp(s.substr(i + h, h))) return true;
    }
    if (bHairpin && 2ull * uiStem <= n) {
        size_t L = uiStem;
        for (size_t i = 0; i + L + 1 <= n; ++i) {
            size_t j = n - L - i;
            std::string stem = r.substr(i, L);
            std::string prefix = s.substr(0, j);
            if (prefix.find(stem) != std::string::npos) return true;
        }
    }
    return false;
}

inline bool Sliding(const std::string& s)
{
    const size_t n = s.size(), L = uiSlidingLength;
    if (!bSliding || L >= n) return false;
    for (size_t i = 0; i + L <= n; ++i)
        for (size_t j = i + 1; j + L <= n; ++j)
            if (s.substr(i, L) == s.substr(j, L)) return true;
    return false;
}

inline bool ForbiddenInProbe(const std::string& s, const std::vector<std::string>& forbTemp,
                             const std::set<std::string, std::less<>>& deadEnds, const std::vector<std::string>& forb)
{
    bool hit = false;
    for (const std::string& e : forbTemp)
        if (s.find(e) != std::string::npos) {
            hit = true;
            break;
        }
    if (deadEnds.count(s)) hit = true;
    if (!hit)
        for (const std::string& e : forb)
            if (s.find(e) != std::string::npos) {
                hit = true;
                break;
            }
    return hit;
}

inline bool InSeqTest(const std::string& s)
{
    bool g = GCWindowTest(s);
    bool p = Sliding(s);
    bool q = SelfCompAndStem(s);
    return g && !p && !q;
}

} // namespace
} // namespace literal
