// wm-script-check: runs the test-script check on one file and prints its
// findings, one "rule: message" line each (for the benchmark and for manual
// checks).
//
//   wm-script-check [--kind browser|desktop|unspecified] FILE
//
// Exit status: 0 no findings, 1 findings, 2 bad arguments or unreadable file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "wm/runner/script_check.hpp"

int main(int argc, char** argv) {
    using wm::runner::TestKind;
    TestKind kind = TestKind::BrowserTest;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--kind" && i + 1 < argc) {
            std::string k = argv[++i];
            if (k == "browser") {
                kind = TestKind::BrowserTest;
            } else if (k == "desktop") {
                kind = TestKind::DesktopTest;
            } else if (k == "unspecified") {
                kind = TestKind::UnspecifiedTest;
            } else {
                std::cerr << "wm-script-check: unknown kind " << k << "\n";
                return 2;
            }
        } else if (path.empty()) {
            path = arg;
        } else {
            std::cerr << "usage: wm-script-check [--kind browser|desktop|unspecified] FILE\n";
            return 2;
        }
    }
    if (path.empty()) {
        std::cerr << "usage: wm-script-check [--kind browser|desktop|unspecified] FILE\n";
        return 2;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "wm-script-check: cannot read " << path << "\n";
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto findings = wm::runner::check_test_script(text.str(), std::nullopt, kind);
    for (const auto& f : findings) std::cout << f.rule << ": " << f.message << "\n";
    return findings.empty() ? 0 : 1;
}
