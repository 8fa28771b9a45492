#include "wm/core/duration.hpp"

#include <gtest/gtest.h>

#include <string>

namespace wm {
namespace {

TEST(DurationTest, Accepted) {
    struct Case {
        std::string text;
        std::uint64_t seconds;
        std::uint32_t nanos;
    };
    const Case cases[] = {
        {"0", 0, 0},
        {" \t0\n", 0, 0},
        {"\xE2\x80\x83" "0", 0, 0},  // EM SPACE is white space too
        {"0s", 0, 0},
        {"90s", 90, 0},
        {"1h30m", 5400, 0},
        {"1.5h", 5400, 0},
        {".5m", 30, 0},
        {"5.s", 5, 0},
        {"1h1h", 7200, 0},
        {"30m1h", 5400, 0},
        {"1us", 0, 1000},
        {"1\xC2\xB5s", 0, 1000},  // micro sign
        {"1ns", 0, 1},
        {"1ms", 0, 1000000},
        {"0.1s", 0, 100000000},
        {"1.5ns", 0, 2},   // 1.5e-9 as a double lies just above the tie
        {"0.4ns", 0, 0},
        {"2d", 172800, 0},
        {"36500d", 3153600000, 0},
        {"36500d1ns", 3153600000, 0},  // the nanosecond is lost in the double total
        {"0." + std::string(400, '0') + "1s", 0, 0},
    };
    for (const Case& c : cases) {
        Result<Duration> d = parse_duration(c.text);
        ASSERT_TRUE(d.ok()) << c.text << ": " << d.error();
        EXPECT_EQ(d->seconds, c.seconds) << c.text;
        EXPECT_EQ(d->nanos, c.nanos) << c.text;
    }
}

TEST(DurationTest, RoundsTheExactBinaryValueTiesToEven) {
    struct Case {
        const char* text;
        std::uint64_t seconds;
        std::uint32_t nanos;
    };
    const Case cases[] = {
        {"0.0009765625s", 0, 976562},    // 2^-10 s is exactly 976562.5 ns: even is down
        {"0.0029296875s", 0, 2929688},   // 3 * 2^-10 s is exactly 2929687.5 ns: even is up
        {"1.0009765625s", 1, 976562},    // the same tie above one second
        {"0.9999999999s", 1, 0},         // rounding up carries into the seconds
        {"1073741824.5s", 1073741824, 500000000},
        {"1.5ms", 0, 1500000},
    };
    for (const Case& c : cases) {
        Result<Duration> d = parse_duration(c.text);
        ASSERT_TRUE(d.ok()) << c.text;
        EXPECT_EQ(d->seconds, c.seconds) << c.text;
        EXPECT_EQ(d->nanos, c.nanos) << c.text;
    }
}

TEST(DurationTest, Refused) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"", "empty duration"},
        {" \t ", "empty duration"},
        {"00", "missing unit in 00"},
        {"5", "missing unit in 5"},
        {" 1.5 ", "missing unit in 1.5"},
        {"1m30", "missing unit in 1m30"},
        {"h", "invalid duration h"},
        {"-1s", "invalid duration -1s"},
        {"1h 30m", "unknown unit h  in 1h 30m"},
        {"5 m", "unknown unit  m in 5 m"},
        {"1e3s", "unknown unit e in 1e3s"},
        {"1min", "unknown unit min in 1min"},
        {"1S", "unknown unit S in 1S"},
        {"1\xCE\xBCs", "unknown unit \xCE\xBCs in 1\xCE\xBCs"},  // Greek mu is not the micro sign
        {"1.2.3s", "invalid number in 1.2.3s"},
        {".s", "invalid number in .s"},
        {"36500d1s", "duration 36500d1s exceeds 100 years"},
        {std::string(400, '9') + "s", "duration " + std::string(400, '9') + "s exceeds 100 years"},
    };
    for (const Case& c : cases) {
        Result<Duration> d = parse_duration(c.text);
        ASSERT_FALSE(d.ok()) << c.text;
        EXPECT_EQ(d.error(), c.message) << c.text;
    }
}

}  // namespace
}  // namespace wm
