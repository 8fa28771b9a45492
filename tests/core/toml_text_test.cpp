#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "wm/core/toml_text.hpp"

namespace wm {
namespace {

std::string error_of(std::string_view text, const TomlReadOptions& options = {}) {
    Expected<Json> value = read_toml(text, options);
    return value ? "<no error>" : value.error().full_text();
}

TEST(TomlText, ReadsIntoTheValueTree) {
    Expected<Json> value = read_toml("b = 1\na = -2\n[t]\nx = [1.5, \"s\", true]\n");
    ASSERT_TRUE(value) << value.error().full_text();
    EXPECT_EQ(*value, Json::parse(R"({"a":-2,"b":1,"t":{"x":[1.5,"s",true]}})"));
    EXPECT_TRUE((*value)["b"].is_number_unsigned());
    EXPECT_TRUE((*value)["a"].is_number_integer() && !(*value)["a"].is_number_unsigned());
}

TEST(TomlText, LimitsComeFromTheCaller) {
    TomlReadOptions small;
    small.limits = TomlLimits{64, 4, 3, 2};
    EXPECT_EQ(error_of(std::string(65, '#'), small), "file is 65 bytes, the limit is 64");
    EXPECT_EQ(error_of("s = \"12345\"", small), "string of 5 bytes, the limit is 4");
    EXPECT_EQ(error_of("a = 1\nb = 2\nc = 3\nd = 4", small), "more than 3 keys");
    EXPECT_EQ(error_of("a.b.c = 1", small), "nesting deeper than 2");
    EXPECT_EQ(error_of("a.b = 1", small), "<no error>");
    // The pre-scan refuses what the library would overflow on, whatever the limit.
    EXPECT_EQ(error_of("x = " + std::string(200'000, '[')), "nesting deeper than 32");
}

TEST(TomlText, DateTimesAreRefusedOrKeptOpaque) {
    EXPECT_EQ(error_of("d = 1979-05-27"), "datetime 1979-05-27 is not supported; quote it as a string");
    TomlReadOptions opaque;
    opaque.date_times = TomlDateTimes::Opaque;
    Expected<Json> value = read_toml("d = 1979-05-27\nt = 07:32:00", opaque);
    ASSERT_TRUE(value);
    EXPECT_TRUE((*value)["d"].is_binary());
    const auto& bytes = (*value)["d"].get_binary();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "1979-05-27");
    EXPECT_FALSE((*value)["t"].is_string());
}

TEST(TomlText, SyntaxErrorsCarryTheirPosition) {
    Expected<Json> value = read_toml("a = 1\n\nb = = 2\n");
    ASSERT_FALSE(value);
    const auto* at = value.error().find_payload<TomlSyntaxPosition>();
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->line, 3u);
    EXPECT_EQ(at->column, 5u);
    EXPECT_FALSE(value.error().message().empty());
    EXPECT_EQ(read_toml("x = nan").error().find_payload<TomlSyntaxPosition>(), nullptr);
}

}  // namespace
}  // namespace wm
