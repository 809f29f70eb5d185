// Prints a manual page with its OPTIONS section made anew from the option
// table, the rest as it stands. After a change to an option:
//   build/tests/varno_manual_page docs/varno.1 > varno.1.new && mv varno.1.new docs/varno.1
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "test_hooks.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: varno_manual_page PAGE\n";
        return 2;
    }
    std::ifstream ifs(argv[1], std::ios::binary);
    if (!ifs) {
        std::cerr << "varno_manual_page: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string sPage((std::istreambuf_iterator<char>(ifs)), std::istreambuf_iterator<char>());
    const size_t uiStart = sPage.find(".SH OPTIONS\n");
    const size_t uiEnd = uiStart == std::string::npos ? uiStart : sPage.find("\n.SH ", uiStart);
    if (uiEnd == std::string::npos) {
        std::cerr << "varno_manual_page: " << argv[1] << " has no OPTIONS section followed by another\n";
        return 1;
    }
    std::cout << sPage.substr(0, uiStart) << ManualOptionSection() << sPage.substr(uiEnd + 1) << std::flush;
    return std::cout.good() ? 0 : 1;
}
