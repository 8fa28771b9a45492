#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "wm/core/toml_string.hpp"

namespace wm::toml_string {
namespace {

TEST(TomlString, BasicString) {
    struct Case {
        std::string_view text;
        std::string_view quoted;
    };
    const Case cases[] = {
        {"inputs.snmp", R"("inputs.snmp")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        // TOML allows neither raw control characters nor DEL in a basic string
        {std::string_view("\x00\x01\x1f\x7f", 4), R"("\u0000\u0001\u001f\u007f")"},
        {"z\u00e9\u202e", "\"z\u00e9\u202e\""},
        {"", R"("")"},
    };
    for (const Case& c : cases) EXPECT_EQ(basic_string(c.text), c.quoted) << c.text;
}

TEST(TomlString, CanonicalBasicStringAndKeys) {
    std::string out;
    append_canonical_basic_string(out, "\b\t\n\f\r\"\\\x01\x7f\xC2\x85\xC2\x9F\xC2\xA0\xC3\xA9\xC2");
    EXPECT_EQ(out, "\"\\b\\t\\n\\f\\r\\\"\\\\\\u0001\\u007F\\u0085\\u009F\xC2\xA0\xC3\xA9\xC2\"");
    EXPECT_TRUE(is_bare_key("a-b_C9"));
    EXPECT_FALSE(is_bare_key("a.b"));
    EXPECT_FALSE(is_bare_key(""));
    EXPECT_FALSE(is_bare_key("\xC3\xA9"));
}

TEST(TomlString, StringEnd) {
    constexpr std::size_t none = std::string_view::npos;
    const std::pair<std::string, std::size_t> cases[] = {
        {R"("a\"b" # x)", 6},
        {R"('a\' # x)", 4},  // no escapes in literal strings
        {"\"\"\" a \" \"\" \\\"\"\" \"\"\" x", 19},
        {R"("""a""""" x)", 9},  // up to two quotes end the content
        {"'''a\n''b''' x", 11},
        {R"("" x)", 2},
        {"\"a\nb\"", none},  // a line ends first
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

}  // namespace
}  // namespace wm::toml_string
