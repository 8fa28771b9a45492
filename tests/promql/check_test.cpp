// Error texts of the PromQL check, the depth bound, and inputs built to
// exhaust a recursive parser.

#include <gtest/gtest.h>

#include <string>

#include "wm/promql/check.hpp"

namespace {

using wm::promql::check_promql;

std::string repeat(std::string_view part, std::size_t n) {
    std::string out;
    out.reserve(part.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += part;
    return out;
}

std::string error_of(std::string_view expr) {
    auto error = check_promql(expr);
    return error ? *error : "(accepted)";
}

TEST(PromqlCheck, ErrorsNameLineColumnAndReason) {
    struct Row {
        const char* expr;
        const char* error;
    } rows[] = {
        {"rate(x)", "1:6: parse error: expected type range vector in call to function \"rate\", got instant vector"},
        {"1 > 2", "1:3: parse error: comparisons between scalars must use BOOL modifier"},
        {"max_over_time(x[1.5h])", "1:17: parse error: not a valid duration string: \"1.5h\""},
        {"x[0s]", "1:3: parse error: duration must be greater than 0"},
        {"{job=~\".*\"}", "1:1: parse error: vector selector must contain at least one non-empty matcher"},
        {"Rate(x[5m])", "1:1: parse error: unknown function with name \"Rate\""},
        {"x{a=\"b\\q\"}", "1:5: parse error: unknown escape sequence U+0071 'q'"},
        {"x{a=~\"[a-\"}", "1:3: parse error: error parsing regexp: invalid character class range: `a-)`"},
        {"x > on (a) group_left (a) y",
         "1:3: parse error: label \"a\" must not occur in ON and GROUP clause at once"},
        {"sum(x\n  ) by (a) +\n  rate(y)", "3:8: parse error: expected type range vector in call to function \"rate\", got instant vector"},
        {"", "1:1: parse error: no expression found in input"},
        {"(x", "1:3: parse error: unclosed left parenthesis"},
    };
    for (const Row& row : rows) EXPECT_EQ(error_of(row.expr), row.error) << row.expr;
}

// A message quotes input text; control characters and broken UTF-8 in it come
// out as escapes, never raw.
TEST(PromqlCheck, MessagesCarryNoControlCharacters) {
    EXPECT_EQ(error_of("x \x1b[2J"), "1:3: parse error: unexpected character: '\\x1b'");
    EXPECT_EQ(error_of("foo\x1b(x)"), "1:4: parse error: unexpected character: '\\x1b'");
    std::string error = error_of("sum(x) by (\xe2\x80\xae\x07)");
    for (char c : error) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << error;
    EXPECT_EQ(error.find("\xe2\x80\xae"), std::string::npos) << error;
}

TEST(PromqlCheck, DepthIsBoundAt512Levels) {
    const std::string too_deep = "1:1: parse error: expression nests deeper than 512 levels";
    // 511 parentheses around a selector make a tree of 512 levels.
    EXPECT_EQ(error_of(repeat("(", 511) + "x" + repeat(")", 511)), "(accepted)");
    EXPECT_NE(error_of(repeat("(", 512) + "x" + repeat(")", 512)).find("nests deeper than 512 levels"),
              std::string::npos);
    EXPECT_EQ(error_of("x" + repeat("+x", 511)), "(accepted)");
    EXPECT_EQ(error_of("x" + repeat("+x", 512)), too_deep);
    EXPECT_NE(error_of(repeat("abs(", 600) + "x" + repeat(")", 600)).find("nests deeper than 512"), std::string::npos);
    // A label regex has a height bound of its own, Go's: 1000 levels with the
    // anchoring group. RE2 alone would take the deeper one.
    EXPECT_EQ(error_of("x{a=~\"" + repeat("(", 998) + "a" + repeat(")", 998) + "\"}"), "(accepted)");
    EXPECT_EQ(error_of("x{a=~\"" + repeat("(", 999) + "a" + repeat(")", 999) + "\"}"),
              "1:3: parse error: error parsing regexp: expression nests too deeply");
    // Signs in front of a number fold into it, as Prometheus folds them.
    EXPECT_EQ(error_of(repeat("-", 5000) + "1"), "(accepted)");
}

// Inputs of the size an alert text may have, nested or chained as deep as
// it goes: each one gets an answer instead of exhausting the stack.
TEST(PromqlCheck, HugeNestingEndsWithAnAnswer) {
    const std::string too_deep[] = {
        repeat("(", 100000) + "x" + repeat(")", 100000),
        "x" + repeat("+x", 99999),
        repeat("-", 50000) + "x",
    };
    for (const std::string& input : too_deep) {
        EXPECT_NE(error_of(input).find("nests deeper than 512 levels"), std::string::npos) << input.substr(0, 40);
    }
    // Go's regexp flattens nested alternations, so this one is no deeper
    // than two levels and is accepted.
    EXPECT_EQ(error_of("x{a=~\"" + repeat("(?:a|", 40000) + repeat(")", 40000) + "\"}"), "(accepted)");
    const std::string refused[] = {
        repeat("- ", 50000) + "x",
        "x" + repeat("^x", 50000),
        repeat("sum(", 50000) + "x" + repeat(")", 50000),
        repeat("(", 100000),
        repeat("x[5m:]", 20000),
        "x{a=~\"" + repeat("(", 50000) + "a" + repeat(")", 50000) + "\"}",
    };
    for (const std::string& input : refused) {
        auto error = check_promql(input);
        ASSERT_TRUE(error) << input.substr(0, 40);
        EXPECT_EQ(error->rfind("1:", 0), 0u) << *error;
    }
}

}  // namespace
