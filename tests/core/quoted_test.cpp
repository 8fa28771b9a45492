#include "wm/core/quoted.hpp"

#include <gtest/gtest.h>

#include <string>

namespace wm {
namespace {

TEST(QuotedTest, Text) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"plain text", R"("plain text")"},
        {"it's", R"("it's")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {std::string("t\tr\rn\nz\0", 8), R"("t\tr\rn\nz\0")"},
        {"\x01\x1b\x7f", R"("\u{1}\u{1b}\u{7f}")"},             // Cc
        {"\xC2\x85", R"("\u{85}")"},                             // NEL, Cc
        {"a\xE2\x80\x8B" "b", R"("a\u{200b}b")"},                // zero width space, Cf
        {"\xE2\x80\xAE", R"("\u{202e}")"},                       // right-to-left override, Cf
        {"\xEF\xBB\xBF", R"("\u{feff}")"},                       // BOM, Cf
        {"\xC2\xA0|\xE3\x80\x80", R"("\u{a0}|\u{3000}")"},       // Zs other than the space
        {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u{2028}\u{2029}")"},   // Zl, Zp
        {"\xEE\x80\x80", R"("\u{e000}")"},                       // Co
        {"\xF4\x8F\xBF\xBF", R"("\u{10ffff}")"},                 // Cn
        {"e\xCC\x81", R"("e\u{301}")"},                          // combining acute, Grapheme_Extend
        {"\xE2\x80\x8D", R"("\u{200d}")"},                       // ZWJ
        {"h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80", "\"h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        {"\xFF", "\"\xEF\xBF\xBD\""},  // bytes that are not UTF-8 show as U+FFFD
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoted(c.text), c.expected);
    }
}

TEST(QuotedTest, CharacterLiteral) {
    EXPECT_EQ(quoted_char(U'b'), "'b'");
    EXPECT_EQ(quoted_char(U'\''), R"('\'')");
    EXPECT_EQ(quoted_char(U'"'), R"('"')");
    EXPECT_EQ(quoted_char(U'\\'), R"('\\')");
    EXPECT_EQ(quoted_char(U'\n'), R"('\n')");
    EXPECT_EQ(quoted_char(U'\0'), R"('\0')");
    EXPECT_EQ(quoted_char(U' '), "' '");
    EXPECT_EQ(quoted_char(U'\u00e9'), "'\xC3\xA9'");
    EXPECT_EQ(quoted_char(U'\u0301'), R"('\u{301}')");
}

}  // namespace
}  // namespace wm
