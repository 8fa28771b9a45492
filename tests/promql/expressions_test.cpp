// The grammar table: every expression of fixtures/expressions.txt is accepted
// or refused as Prometheus 2.42 decides it.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "wm/promql/check.hpp"

namespace {

struct Case {
    int line = 0;
    bool ok = false;
    std::string expr;
};

std::string after_blanks(const std::string& s, std::size_t from) {
    std::size_t i = s.find_first_not_of(" \t", from);
    return i == std::string::npos ? std::string() : s.substr(i);
}

// "ok EXPR" / "error EXPR"; a line starting with "|" continues the case above
// after a line feed; "#" lines and blank lines are skipped.
std::vector<Case> read_cases(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::vector<Case> cases;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '|') {
            EXPECT_FALSE(cases.empty()) << "line " << number << ": continuation without a case";
            if (!cases.empty()) cases.back().expr += "\n" + after_blanks(line, 1);
            continue;
        }
        Case c;
        c.line = number;
        if (line.rfind("ok", 0) == 0) {
            c.ok = true;
            c.expr = after_blanks(line, 2);
        } else if (line.rfind("error", 0) == 0) {
            c.expr = after_blanks(line, 5);
        } else {
            ADD_FAILURE() << "line " << number << ": neither ok nor error: " << line;
            continue;
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

TEST(PromqlExpressions, DecidedAsPrometheusDecides) {
    std::vector<Case> cases = read_cases(WM_PROMQL_FIXTURES "/expressions.txt");
    ASSERT_FALSE(cases.empty());
    for (const Case& c : cases) {
        std::optional<std::string> error = wm::promql::check_promql(c.expr);
        if (c.ok) {
            EXPECT_FALSE(error) << "line " << c.line << ": " << c.expr << "\n  refused: " << *error;
        } else {
            EXPECT_TRUE(error) << "line " << c.line << ": " << c.expr << "\n  accepted";
        }
    }
}

}  // namespace
