#pragma once
// Lengths of time written as short texts: "0", or parts of a number and a unit
// (d, h, m, s, ms, us, µs, ns) such as 90s, 1h30m or 1.5h, at most 100 years.

#include <cstdint>
#include <string_view>

#include "wm/core/result.hpp"

namespace wm {

struct Duration {
    std::uint64_t seconds = 0;
    std::uint32_t nanos = 0;  // always below 1'000'000'000

    bool operator==(const Duration&) const = default;
};

// 100 years of 365 days, the largest duration that parse_duration returns.
inline constexpr std::uint64_t kMaxDurationSeconds = 3'153'600'000;

// Sums the parts in double precision and rounds the exact total to the nearest
// nanosecond (ties to even). Errors: "empty duration", "invalid duration {}",
// "missing unit in {}", "invalid number in {}", "unknown unit {} in {}",
// "duration {} exceeds 100 years" ({} is the input without surrounding white space).
Result<Duration> parse_duration(std::string_view text);

}  // namespace wm
