#include <gtest/gtest.h>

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

}  // namespace
}  // namespace wm::toml_string
