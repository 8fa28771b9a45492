#pragma once
// Instants as seconds and nanoseconds since the epoch, and their RFC 3339
// texts.

#include <cstdint>
#include <string>
#include <string_view>

#include "wm/core/result.hpp"

namespace wm {

// Seconds and nanoseconds (0 to 999,999,999) since 1970-01-01T00:00:00Z.
struct ClockTime {
    std::int64_t seconds = 0;
    std::int32_t nanos = 0;

    bool operator==(const ClockTime&) const = default;
};

// The current system time.
ClockTime system_time_now();

// The time for the module's fixed wall clock: a time before 1970 gives
// 1970-01-01T00:00:00Z.
ClockTime clock_time_or_epoch(std::int64_t seconds, std::int32_t nanos);

// An RFC 3339 date-time with "Z" or a numeric offset (lower-case "t" and "z"
// and a space as the date-time separator are accepted too). Errors name the
// reason: "premature end of input", "input contains invalid characters",
// "input is out of range", "no time zone offset", "trailing input".
Result<ClockTime> parse_rfc3339(std::string_view text);

// UTC, "YYYY-MM-DDTHH:MM:SS", a fraction only when the nanoseconds are not 0
// (trailing zeros dropped), then "Z".
std::string format_timestamp(const ClockTime& time);

}  // namespace wm
