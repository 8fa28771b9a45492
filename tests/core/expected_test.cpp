#include <gtest/gtest.h>

#include <string>

#include "wm/core/expected.hpp"

namespace wm {
namespace {

Expected<int> parse_digit(char c) {
    if (c < '0' || c > '9') return Error::usage(std::string("not a digit: ") + c);
    return c - '0';
}

Expected<void> check(bool good) {
    if (!good) return Error::plain("bad");
    return {};
}

TEST(Expected, CarriesAValueOrAnErrorWithItsContextAndKind) {
    auto seven = parse_digit('7');
    ASSERT_TRUE(seven);
    EXPECT_EQ(*seven, 7);
    EXPECT_EQ(std::move(seven).wrap("reading x").or_throw(), 7);

    auto bad = parse_digit('x').wrap("reading x");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().full_text(), "reading x: not a digit: x");
    // The usage kind of the cause still decides the exit code.
    EXPECT_EQ(exit_code_of_error(bad.error()), 2);
    EXPECT_THROW((void)std::move(bad).or_throw(), Error);
}

TEST(Expected, VoidResults) {
    EXPECT_TRUE(check(true));
    auto failed = check(false).wrap("checking");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().full_text(), "checking: bad");
    EXPECT_NO_THROW(check(true).or_throw());
    EXPECT_THROW(failed.or_throw(), Error);
}

}  // namespace
}  // namespace wm
