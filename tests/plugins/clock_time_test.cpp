#include "test_support.hpp"
#include "wm/plugins/clock_time.hpp"

#include <gtest/gtest.h>

namespace wm::plugins {
namespace {

using testing::failure;

TEST(ClockTime, ParsesRfc3339Instants) {
    struct Case {
        const char* text;
        ClockTime time;
    };
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", {0, 0}},
        {"2024-06-01T12:00:00Z", {1717243200, 0}},
        {"2024-06-01T14:00:00+02:00", {1717243200, 0}},
        {"2024-06-01t11:30:00.25-00:30", {1717243200, 250'000'000}},
        {"2024-02-29 23:59:59.123456789123z", {1709251199, 123'456'789}},
        {"1969-12-31T23:59:59Z", {-1, 0}},
        {"2016-12-31T23:59:60Z", {1483228800, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_rfc3339(c.text);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(*parsed, c.time);
    }
}

TEST(ClockTime, RefusesWhatIsNotAnInstant) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"2024-06-01T12:00:00", "no time zone offset"},
        {"2024-06-01", "premature end of input"},
        {"2024-06-01T12:00", "premature end of input"},
        {"2024-13-01T12:00:00Z", "input is out of range"},
        {"2023-02-29T12:00:00Z", "input is out of range"},
        {"2024-06-01T24:00:00Z", "input is out of range"},
        {"2024-06-01T12:00:00Zjunk", "trailing input"},
        {"2024-06-01T12:00:00.Z", "input contains invalid characters"},
        {"yesterday", "input contains invalid characters"},
        {"", "premature end of input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_rfc3339(c.text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), c.reason);
    }
    auto refused = parse_default_time("noon");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(failure(refused).text(), "invalid request: default_time noon: input contains invalid characters");
}

TEST(ClockTime, FormatsUtcWithShortestFraction) {
    EXPECT_EQ(format_timestamp({1714564800, 0}), "2024-05-01T12:00:00Z");
    EXPECT_EQ(format_timestamp({1714564800, 250'000'000}), "2024-05-01T12:00:00.25Z");
    EXPECT_EQ(format_timestamp({1714564800, 1}), "2024-05-01T12:00:00.000000001Z");
    EXPECT_EQ(format_timestamp({-1, 0}), "1969-12-31T23:59:59Z");
    const ClockTime now = system_time_now();
    EXPECT_EQ(*parse_rfc3339(format_timestamp(now)), now);
}

TEST(ClockTime, TimesBefore1970ShowTheEpoch) {
    EXPECT_EQ(clock_time_or_epoch(-5, 7), (ClockTime{0, 0}));
    EXPECT_EQ(clock_time_or_epoch(5, 7), (ClockTime{5, 7}));
}

}  // namespace
}  // namespace wm::plugins
