// Plain check of the set rule for sets too large for the Python checker:
// reads a set file, and for each strand line tests that no window of L_c
// letters was taken by an earlier strand (as itself or as the reverse
// complement of one of its windows), then takes its windows and their
// reverse complements. One bit per window. Prints the strand count and "ok",
// or the first offending strand and exits 1.
//     walk_check SET_FILE L_c L_s
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "../src/module/modCoding.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: walk_check SET_FILE L_c L_s\n";
        return 2;
    }
    std::ifstream ifs(argv[1]);
    const size_t L = std::strtoul(argv[2], nullptr, 10);
    const size_t n = std::strtoul(argv[3], nullptr, 10);
    if (L < 1 || L > uiCritonMax) {
        std::cerr << "L_c must be between 1 and " << uiCritonMax << "\n";
        return 2;
    }
    std::vector<uint64_t> vuiTaken(((uint64_t(1) << (2 * L)) + 63) / 64, 0);
    auto Code = [&](const std::string& s, size_t i) {
        return uint64_t(WindowCodeOf(std::string_view(s).substr(i, L)));
    };
    std::string sLine;
    std::getline(ifs, sLine);
    std::getline(ifs, sLine);
    size_t uiCount = 0;
    while (std::getline(ifs, sLine) && !sLine.empty() && sLine.rfind("No guarantee", 0) != 0) {
        const std::string s = sLine.substr(sLine.rfind(' ') + 1);
        bool bBases = s.size() == n;
        for (char c : s) bBases = bBases && WindowDigit(c) >= 0;
        // The reverse complement; it is read only when every letter is a base.
        std::string r(s.rbegin(), s.rend());
        const std::string* apsBoth[2] = {&s, &r};
        for (char& c : r) c = acWindowLetter[3 - (WindowDigit(c) & 3)];
        for (size_t i = 0; bBases && i + L <= n; ++i) {
            const uint64_t c = Code(s, i);
            if ((vuiTaken[c >> 6] >> (c & 63)) & 1) bBases = false;
        }
        if (!bBases) {
            std::cout << "strand " << uiCount + 1 << " breaks a rule: " << s << "\n";
            return 1;
        }
        for (size_t i = 0; i + L <= n; ++i)
            for (const std::string* p : apsBoth) {
                const uint64_t c = Code(*p, i);
                vuiTaken[c >> 6] |= uint64_t(1) << (c & 63);
            }
        ++uiCount;
    }
    std::cout << uiCount << " ok\n";
    return 0;
}
