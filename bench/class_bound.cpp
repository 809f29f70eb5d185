// The class bound of a window walk: window classes (a window with its
// reverse complement) that a strand may hold, over the windows a strand
// needs. A window counts when it passes, on its own as a partial strand,
// every test that fits into it: no forbidden entry of at most L_c letters,
// the GC window's partial-strand rule, no self-complementary window of
// L_sc letters, no hairpin stem of L_hp letters, no repeat of L_sl letters;
// a class counts when one of its two windows counts.
// The tests are written here again, plainly, on purpose: the figure must
// not lean on the program's own forms.
//
//   g++ -O2 -std=c++17 -o class_bound bench/class_bound.cpp
//   class_bound L_s L_c [--gc MIN MAX] [--hp L] [--sc L] [--sl L] [--forbidden FILE]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

static const char acLetter[4] = {'A', 'C', 'G', 'T'};

static std::string RevComp(const std::string& s)
{
    std::string r(s.rbegin(), s.rend());
    for (char& c : r) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : 'G';
    return r;
}

struct Rules {
    unsigned uiLs = 0, uiLc = 0;
    bool bGC = false;
    unsigned uiGCmin = 0, uiGCmax = 0;
    unsigned uiHp = 0, uiSc = 0, uiSl = 0;
    std::vector<std::string> vsForbidden;
};

static bool Passes(const std::string& s, const Rules& rules)
{
    const size_t n = s.size();
    for (const std::string& e : rules.vsForbidden)
        if (e.size() <= n && s.find(e) != std::string::npos) return false;
    if (rules.bGC) {
        size_t c = 0;
        for (char x : s) c += x == 'G' || x == 'C';
        if (c > rules.uiGCmax || n - c > rules.uiLs - rules.uiGCmin) return false;
    }
    if (rules.uiSc > 0 && rules.uiSc <= n) {
        const size_t h = rules.uiSc / 2;
        for (size_t i = 0; i + rules.uiSc <= n; ++i)
            if (s.substr(i, h) == RevComp(s.substr(i + h, h))) return false;
    }
    if (rules.uiHp > 0 && 2 * rules.uiHp <= n) {
        const size_t L = rules.uiHp;
        const std::string r = RevComp(s);
        for (size_t i = 0; i + L + 1 <= n; ++i) {
            const size_t j = n - L - i;
            if (s.substr(0, j).find(r.substr(i, L)) != std::string::npos) return false;
        }
    }
    if (rules.uiSl > 0 && rules.uiSl < n) {
        for (size_t i = 0; i + rules.uiSl <= n; ++i)
            for (size_t j = i + 1; j + rules.uiSl <= n; ++j)
                if (s.compare(i, rules.uiSl, s, j, rules.uiSl) == 0) return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: class_bound L_s L_c [--gc MIN MAX] [--hp L] [--sc L] [--sl L] [--forbidden FILE]\n");
        return 2;
    }
    Rules rules;
    rules.uiLs = unsigned(std::atoi(argv[1]));
    rules.uiLc = unsigned(std::atoi(argv[2]));
    for (int k = 3; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--gc" && k + 2 < argc) {
            rules.bGC = true;
            rules.uiGCmin = unsigned(std::atoi(argv[++k]));
            rules.uiGCmax = unsigned(std::atoi(argv[++k]));
        } else if (a == "--hp" && k + 1 < argc) rules.uiHp = unsigned(std::atoi(argv[++k]));
        else if (a == "--sc" && k + 1 < argc) rules.uiSc = unsigned(std::atoi(argv[++k]));
        else if (a == "--sl" && k + 1 < argc) rules.uiSl = unsigned(std::atoi(argv[++k]));
        else if (a == "--forbidden" && k + 1 < argc) {
            std::ifstream in(argv[++k]);
            for (std::string line; std::getline(in, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.size() <= rules.uiLc) rules.vsForbidden.push_back(line);
            }
        } else {
            std::fprintf(stderr, "class_bound: unknown argument '%s'\n", a.c_str());
            return 2;
        }
    }
    // The self-complementarity test is off where a hairpin stem covers it.
    if (rules.uiHp > 0 && rules.uiSc >= 2 * rules.uiHp) rules.uiSc = 0;
    const unsigned Lc = rules.uiLc;
    const uint64_t uiWindows = uint64_t(1) << (2 * Lc);
    // A class counts when either of its windows passes: a strand may hold
    // that one (the forbidden entries need not come with their reverse
    // complements).
    uint64_t uiValid = 0, uiPalindromes = 0, uiClasses = 0;
    std::string s(Lc, 'A');
    for (uint64_t w = 0; w < uiWindows; ++w) {
        for (unsigned i = 0; i < Lc; ++i) s[i] = acLetter[(w >> (2 * (Lc - 1 - i))) & 3];
        const std::string r = RevComp(s);
        if (r < s) continue;
        const bool bPasses = Passes(s, rules);
        const bool bRevPasses = r == s ? bPasses : Passes(r, rules);
        uiValid += (bPasses ? 1 : 0) + (r != s && bRevPasses ? 1 : 0);
        if (r == s && bPasses) ++uiPalindromes;
        if (bPasses || bRevPasses) ++uiClasses;
    }
    const uint64_t uiPerStrand = rules.uiLs - Lc + 1;
    std::printf("windows passing %llu, palindromes among them %llu, classes %llu, windows a strand %llu, bound %llu\n",
                (unsigned long long)uiValid, (unsigned long long)uiPalindromes, (unsigned long long)uiClasses,
                (unsigned long long)uiPerStrand, (unsigned long long)(uiClasses / uiPerStrand));
    return 0;
}
