#include "wm/core/toml_strings.hpp"

#include <gtest/gtest.h>

#include <string>

namespace wm::toml_strings {
namespace {

TEST(TomlStrings, StringEnd) {
    constexpr std::size_t none = std::string_view::npos;
    const std::pair<std::string, std::size_t> cases[] = {
        {R"("a\"b" # x)", 6},
        {R"('a\' # x)", 4},             // no escapes in literal strings
        {"\"\"\" a \" \"\" \\\"\"\" \"\"\" x", 19},
        {R"("""a""""" x)", 9},          // up to two quotes end the content
        {"'''a\n''b''' x", 11},
        {R"("" x)", 2},
        {"\"a\nb\"", none},             // a line ends first
        {R"("abc)", none},
        {R"("a\)", none},
        {"'''abc''", none},
    };
    for (const auto& [text, end] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(string_end(text, 0), end);
    }
    EXPECT_EQ(string_end("x = 'y'", 4), 7u);
}

TEST(TomlStrings, KeysAndBasicStrings) {
    std::string out;
    append_key(out, "a-b_C9");
    out += ' ';
    append_key(out, "a.b");
    out += ' ';
    append_basic_string(out, "\b\t\n\f\r\"\\\x01\x7f\xC2\x85\xC2\xA0\xC3\xA9");
    EXPECT_EQ(out, "a-b_C9 \"a.b\" \"\\b\\t\\n\\f\\r\\\"\\\\\\u0001\\u007F\\u0085\xC2\xA0\xC3\xA9\"");
    EXPECT_FALSE(is_bare_key(""));
}

}  // namespace
}  // namespace wm::toml_strings
