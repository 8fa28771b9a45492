// wm-promql-check: checks PromQL expressions with the parser behind template
// alert checks.
//
//   wm-promql-check < exprs.txt     one expression per input line
//   wm-promql-check --file F        the whole file is one expression
//   wm-promql-check --rules F       every expr of a Prometheus rule file
//
// Prints "ok" or the error for each expression (with --rules, after
// "group/index: "). Exit 0 when all parse, 3 when one does not, 2 on bad
// usage, 1 when the input cannot be read.

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "rule_file.hpp"
#include "wm/promql/check.hpp"

namespace {

// Writes the answer for one expression; true when it parses.
bool report(const std::string& prefix, const std::string& expr) {
    auto error = wm::promql::check_promql(expr);
    std::cout << prefix << (error ? *error : "ok") << '\n';
    return !error;
}

int usage() {
    std::cerr << "usage: wm-promql-check [--file FILE | --rules FILE] (expressions on standard input otherwise)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    bool all_ok = true;
    try {
        if (argc == 1) {
            std::string line;
            while (std::getline(std::cin, line)) all_ok = report("", line) && all_ok;
        } else if (argc == 3 && std::string(argv[1]) == "--file") {
            std::ifstream in(argv[2], std::ios::binary);
            if (!in) {
                std::cerr << "wm-promql-check: cannot read " << argv[2] << '\n';
                return 1;
            }
            std::ostringstream text;
            text << in.rdbuf();
            all_ok = report("", text.str());
        } else if (argc == 3 && std::string(argv[1]) == "--rules") {
            for (const auto& rule : wm::promql::read_rule_expressions(argv[2])) {
                all_ok = report(rule.group + "/" + std::to_string(rule.index) + ": ", rule.expr) && all_ok;
            }
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        std::cerr << "wm-promql-check: " << e.what() << '\n';
        return 1;
    }
    std::cout.flush();
    return all_ok ? 0 : 3;
}
