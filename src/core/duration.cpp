#include "wm/core/duration.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "wm/core/unicode.hpp"

namespace wm {

namespace {

struct Unit {
    std::string_view text;
    double factor;
};

constexpr Unit kUnits[] = {
    {"d", 86400.0},   {"h", 3600.0},     {"m", 60.0},      {"s", 1.0},
    {"ms", 0.001},    {"us", 0.000001},  {"\xC2\xB5s", 0.000001},  // µs with U+00B5 MICRO SIGN
    {"ns", 0.000000001},
};

bool is_number_char(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The correctly rounded double of a run of digits with at most one point.
// Nothing when the run is not a decimal number.
std::optional<double> to_double(std::string_view run) {
    std::size_t digits = 0;
    std::size_t points = 0;
    bool nonzero_integer_digit = false;
    for (char c : run) {
        if (c == '.') {
            ++points;
        } else {
            ++digits;
            if (c != '0' && points == 0) nonzero_integer_digit = true;
        }
    }
    if (digits == 0 || points > 1) return std::nullopt;

    double value = 0.0;
    auto [ptr, ec] = std::from_chars(run.data(), run.data() + run.size(), value,
                                     std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double, or so small that it rounds to nothing.
        return nonzero_integer_digit ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (ec != std::errc() || ptr != run.data() + run.size()) return std::nullopt;
    return value;
}

// The exact value of a finite, non-negative double in seconds, rounded to the
// nearest nanosecond with ties to even.
Duration to_duration(double total) {
    const auto bits = std::bit_cast<std::uint64_t>(total);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent;  // total == mantissa * 2^exponent
    if (biased == 0) {
        exponent = 1 - 1075;
    } else {
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased - 1075;
    }

    using u128 = unsigned __int128;
    u128 nanos = static_cast<u128>(mantissa) * 1'000'000'000u;  // below 2^83
    if (exponent >= 0) {
        nanos <<= exponent;  // total is at most 100 years, so this stays far below 2^128
    } else {
        const int shift = -exponent;
        if (shift >= 100) {
            nanos = 0;  // below half a nanosecond
        } else {
            const u128 quotient = nanos >> shift;
            const u128 remainder = nanos - (quotient << shift);
            const u128 half = u128{1} << (shift - 1);
            nanos = quotient;
            if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++nanos;
        }
    }
    Duration d;
    d.seconds = static_cast<std::uint64_t>(nanos / 1'000'000'000u);
    d.nanos = static_cast<std::uint32_t>(nanos % 1'000'000'000u);
    return d;
}

}  // namespace

Result<Duration> parse_duration(std::string_view text) {
    const std::string_view input = unicode::trim(text);
    if (input.empty()) return fail("empty duration");
    if (input == "0") return Duration{};

    const std::string shown(input);
    double total = 0.0;
    std::size_t pos = 0;
    while (pos < input.size()) {
        std::size_t end = pos;
        while (end < input.size() && is_number_char(input[end])) ++end;
        if (end == pos) return fail("invalid duration " + shown);
        if (end == input.size()) return fail("missing unit in " + shown);
        const std::optional<double> number = to_double(input.substr(pos, end - pos));
        if (!number) return fail("invalid number in " + shown);

        pos = end;
        while (end < input.size() && !is_number_char(input[end])) ++end;
        const std::string_view unit = input.substr(pos, end - pos);
        const Unit* found = nullptr;
        for (const Unit& u : kUnits) {
            if (u.text == unit) found = &u;
        }
        if (found == nullptr) return fail("unknown unit " + std::string(unit) + " in " + shown);
        total += *number * found->factor;
        pos = end;
    }

    if (!std::isfinite(total) || total > static_cast<double>(kMaxDurationSeconds)) {
        return fail("duration " + shown + " exceeds 100 years");
    }
    return to_duration(total);
}

}  // namespace wm
