#pragma once
// Five-field cron expressions of suite schedules: minute, hour, day of month,
// month and day of week, each a comma list of values, ranges ("9-17") and
// steps ("*/15", "5/15", "JAN/2"). Months and weekdays may be written as
// three-letter names in any case; weekday 7 is Sunday, like 0. A refusal is
// one error whose message names the field, so callers can show it unchanged.

#include <cstdint>
#include <optional>
#include <string_view>

#include "wm/core/expected.hpp"

namespace wm::spec {

// Each set has bit n for the value n.
struct CronSchedule {
    std::uint64_t minutes = 0;       // 0..59
    std::uint32_t hours = 0;         // 0..23
    std::uint32_t days_of_month = 0; // 1..31
    std::uint16_t months = 0;        // 1..12
    std::uint8_t days_of_week = 0;   // 0..6, Sunday is 0
    bool day_of_month_star = false;  // the day-of-month field was exactly "*"
    bool day_of_week_star = false;   // the day-of-week field was exactly "*"

    bool operator==(const CronSchedule&) const = default;
};

// Reads a month or weekday name; nothing when the token is not one.
using CronNameReader = std::optional<std::uint32_t> (*)(std::string_view token);

// One field: the values it selects and whether it was exactly "*".
struct CronField {
    std::uint64_t values = 0;
    bool star = false;
};

// Fields are separated by any run of Unicode white space. Errors, for example:
// "cron expression must have 5 fields (minute hour day-of-month month
// day-of-week), got 4", "minute value 61 out of range 0..=59".
Expected<CronSchedule> parse_cron_expression(std::string_view expression);

// One field between `lowest` and `highest`; `name` ("minute", "day-of-week")
// is used in messages; `names` reads symbolic values, or is null.
Expected<CronField> parse_cron_field(std::string_view text, std::uint32_t lowest, std::uint32_t highest,
                                     std::string_view name, CronNameReader names);

// One value: a decimal with at most one leading "+", or a name.
Expected<std::uint32_t> parse_cron_value(std::string_view token, std::uint32_t lowest, std::uint32_t highest,
                                         std::string_view name, CronNameReader names);

// JAN..DEC as 1..12 and SUN..SAT as 0..6: exactly three ASCII letters, any case.
std::optional<std::uint32_t> parse_month_name(std::string_view token);
std::optional<std::uint32_t> parse_weekday_name(std::string_view token);

}  // namespace wm::spec
