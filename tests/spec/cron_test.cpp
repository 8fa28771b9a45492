// Cron expressions of suite schedules: the sets they select and the first
// error of a refused expression.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "wm/spec/cron.hpp"

namespace wm::spec {
namespace {

std::uint64_t bits(std::initializer_list<unsigned> values) {
    std::uint64_t out = 0;
    for (unsigned v : values) out |= std::uint64_t{1} << v;
    return out;
}

std::uint64_t range(unsigned first, unsigned last) {
    std::uint64_t out = 0;
    for (unsigned v = first; v <= last; ++v) out |= std::uint64_t{1} << v;
    return out;
}

CronSchedule parsed(std::string_view expression) {
    auto schedule = parse_cron_expression(expression);
    if (!schedule) {
        ADD_FAILURE() << expression << ": " << schedule.error().message();
        return {};
    }
    return *schedule;
}

TEST(Cron, WorkdaysEveryQuarterHour) {
    CronSchedule s = parsed("*/15 9-17 * * MON-FRI");
    EXPECT_EQ(s.minutes, bits({0, 15, 30, 45}));
    EXPECT_EQ(s.hours, range(9, 17));
    EXPECT_EQ(s.days_of_month, range(1, 31));
    EXPECT_EQ(s.months, range(1, 12));
    EXPECT_EQ(s.days_of_week, range(1, 5));
    EXPECT_TRUE(s.day_of_month_star);
    EXPECT_FALSE(s.day_of_week_star);
}

TEST(Cron, AcceptedForms) {
    // Sunday is 0 or 7; names in any case.
    EXPECT_EQ(parsed("0 0 * * 7"), parsed("0 0 * * 0"));
    EXPECT_EQ(parsed("0 0 * * 7").days_of_week, bits({0}));
    EXPECT_EQ(parsed("0 0 * * 0-7").days_of_week, range(0, 6));
    EXPECT_EQ(parsed("0 0 * * sun").days_of_week, bits({0}));
    EXPECT_EQ(parsed("0 0 * * Sat,mOn").days_of_week, bits({1, 6}));
    EXPECT_TRUE(parsed("0 0 * * *").day_of_week_star);

    EXPECT_EQ(parsed("0 0 1,15 * *").days_of_month, bits({1, 15}));
    EXPECT_FALSE(parsed("0 0 1,15 * *").day_of_month_star);
    EXPECT_EQ(parsed("5/15 * * * *").minutes, bits({5, 20, 35, 50}));
    EXPECT_EQ(parsed("0 0 * JAN/2 *").months, bits({1, 3, 5, 7, 9, 11}));
    EXPECT_EQ(parsed("0 0 * 2-8/3 *").months, bits({2, 5, 8}));
    EXPECT_EQ(parsed("+5 * * * *").minutes, bits({5}));
    EXPECT_EQ(parsed("*/59 * * * *").minutes, bits({0, 59}));
    EXPECT_EQ(parsed("* * 1/31 * *").days_of_month, bits({1}));
    // Any Unicode white space separates fields, and runs of it count once.
    EXPECT_EQ(parsed(" \t0  6\t* *\xE2\x80\x83MON-FRI\n"), parsed("0 6 * * MON-FRI"));
}

TEST(Cron, FirstErrorOfARefusedExpression) {
    const std::pair<std::string, std::string> cases[] = {
        {"0 0 * *", "cron expression must have 5 fields (minute hour day-of-month month day-of-week), got 4"},
        {"0 0 * * * *", "cron expression must have 5 fields (minute hour day-of-month month day-of-week), got 6"},
        {"", "cron expression must have 5 fields (minute hour day-of-month month day-of-week), got 0"},
        {" \t ", "cron expression must have 5 fields (minute hour day-of-month month day-of-week), got 0"},
        {"60 * * * *", "minute value 60 out of range 0..=59"},
        {"61 * * * *", "minute value 61 out of range 0..=59"},
        {"0 24 * * *", "hour value 24 out of range 0..=23"},
        {"0 0 0 * *", "day-of-month value 0 out of range 1..=31"},
        {"0 0 * 13 *", "month value 13 out of range 1..=12"},
        {"0 0 * * 8", "day-of-week value 8 out of range 0..=7"},
        {"4294967295 * * * *", "minute value 4294967295 out of range 0..=59"},
        {"4294967296 * * * *", "invalid minute value \"4294967296\""},
        {"*/0 * * * *", "step 0 out of range in minute field"},
        {"*/60 * * * *", "step 60 out of range in minute field"},
        {"* * 1/32 * *", "step 32 out of range in day-of-month field"},
        {"*/x * * * *", "invalid step \"x\" in minute field"},
        {"5/ * * * *", "invalid step \"\" in minute field"},
        {"*/5/2 * * * *", "invalid step \"5/2\" in minute field"},
        {"* * * * */MON", "invalid step \"MON\" in day-of-week field"},
        {"x/0 * * * *", "step 0 out of range in minute field"},
        {"30-10 * * * *", "range 30-10 is inverted in minute field"},
        {"0 0 * MAR-JAN *", "range 3-1 is inverted in month field"},
        {"1,,2 * * * *", "invalid minute field \"1,,2\""},
        {"1, * * * *", "invalid minute field \"1,\""},
        {"? * * * *", "invalid minute value \"?\""},
        {"-5 * * * *", "invalid minute value \"\""},
        {"++5 * * * *", "invalid minute value \"++5\""},
        {"1-2-3 * * * *", "invalid minute value \"2-3\""},
        {"0 0 * * Sunday", "invalid day-of-week value \"Sunday\""},
        {"0 0 * MON *", "invalid month value \"MON\""},
        {"0 0 * * JAN", "invalid day-of-week value \"JAN\""},
        // Only the first faulty field is reported.
        {"x 99 * * *", "invalid minute value \"x\""},
    };
    for (const auto& [expression, message] : cases) {
        SCOPED_TRACE(expression);
        auto schedule = parse_cron_expression(expression);
        ASSERT_FALSE(schedule);
        EXPECT_EQ(schedule.error().message(), message);
    }
}

TEST(Cron, NameReaders) {
    EXPECT_EQ(parse_month_name("jan"), 1u);
    EXPECT_EQ(parse_month_name("DEC"), 12u);
    EXPECT_EQ(parse_weekday_name("Sun"), 0u);
    EXPECT_EQ(parse_weekday_name("sat"), 6u);
    for (std::string_view bad : {"January", "ja", "", "mo1", "mön"}) {
        EXPECT_FALSE(parse_month_name(bad)) << bad;
        EXPECT_FALSE(parse_weekday_name(bad)) << bad;
    }
}

}  // namespace
}  // namespace wm::spec
