#include <cstring>
#include <iostream>

#include "wm/core/version.hpp"

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
        std::cout << "wendlectl " << wm::kVersionText << '\n';
        return 0;
    }
    std::cerr << "error: the command line is not available in this build\n";
    return 2;
}
