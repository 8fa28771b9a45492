#include "literals.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "text.hpp"
#include "wm/core/utf8.hpp"

namespace wm::promql::detail {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An integer with the base taken from its prefix, when it is one and fits in
// 64 signed bits.
std::optional<std::int64_t> read_integer(std::string_view s) {
    int base = 10;
    if (s.size() > 1 && s[0] == '0') {
        if (s[1] == 'x' || s[1] == 'X') {
            base = 16;
            s.remove_prefix(2);
        } else {
            base = 8;
            s.remove_prefix(1);
        }
    }
    if (s.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : s) {
        int d = hex_value(c);
        if (d < 0 || d >= base) return std::nullopt;
        if (value > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - d) / base) {
            return std::nullopt;
        }
        value = value * base + static_cast<std::uint64_t>(d);
    }
    return static_cast<std::int64_t>(value);
}

// Decimal float syntax: digits, an optional fraction, an optional exponent
// with at least one digit; at least one digit before the exponent.
bool is_decimal_float(std::string_view s) {
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < s.size() && is_digit(s[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    return i == s.size();
}

}  // namespace

Read<double> read_number(std::string_view text) {
    if (auto integer = read_integer(text)) return static_cast<double>(*integer);
    std::string lower;
    for (char c : text) lower += static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    if (lower == "inf") return std::numeric_limits<double>::infinity();
    if (lower == "nan") return std::numeric_limits<double>::quiet_NaN();
    std::string prefix = "error parsing number: strconv.ParseFloat: parsing " + quote_text(text);
    if (!is_decimal_float(text)) return prefix + ": invalid syntax";
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return prefix + ": invalid syntax";
    if (ec == std::errc::result_out_of_range) {
        // Too small a value reads as zero; too large a value is refused.
        std::size_t i = 0;
        long long scale = 0;
        while (i < text.size() && text[i] == '0') ++i;
        std::size_t int_digits = 0;
        while (i < text.size() && is_digit(text[i])) ++i, ++int_digits;
        scale = static_cast<long long>(int_digits);
        if (int_digits == 0 && i < text.size() && text[i] == '.') {
            ++i;
            while (i < text.size() && text[i] == '0') ++i, --scale;
        }
        std::size_t e = text.find_first_of("eE");
        if (e != std::string_view::npos) {
            long long exponent = 0;
            std::size_t j = e + 1;
            bool negative = j < text.size() && text[j] == '-';
            if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
            for (; j < text.size(); ++j) {
                if (exponent < 100000000) exponent = exponent * 10 + (text[j] - '0');
            }
            scale += negative ? -exponent : exponent;
        }
        if (scale > 0) return prefix + ": value out of range";
        return 0.0;
    }
    if (std::isinf(value)) return prefix + ": value out of range";
    return value;
}

Read<std::int64_t> read_duration(std::string_view text) {
    struct Unit {
        std::string_view name;
        std::int64_t millis;
    };
    static constexpr Unit kUnits[] = {
        {"y", 1000LL * 60 * 60 * 24 * 365},
        {"w", 1000LL * 60 * 60 * 24 * 7},
        {"d", 1000LL * 60 * 60 * 24},
        {"h", 1000LL * 60 * 60},
        {"m", 1000LL * 60},
        {"s", 1000},
        {"ms", 1},
    };
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kNanosPerMilli = 1000000;
    std::string invalid = "not a valid duration string: " + quote_text(text);
    std::size_t i = 0;
    std::size_t next_unit = 0;
    unsigned __int128 total = 0;
    bool overflow = false;
    if (text.empty()) return invalid;
    while (i < text.size()) {
        std::size_t digits_start = i;
        std::uint64_t n = 0;
        bool big = false;
        while (i < text.size() && is_digit(text[i])) {
            if (n > static_cast<std::uint64_t>(kMax) / 10) big = true;
            n = n * 10 + static_cast<std::uint64_t>(text[i] - '0');
            if (n > static_cast<std::uint64_t>(kMax)) big = true;
            ++i;
        }
        if (i == digits_start || i == text.size()) return invalid;
        std::string_view unit = text.substr(i, 1);
        if (unit == "m" && i + 1 < text.size() && text[i + 1] == 's') unit = text.substr(i, 2);
        i += unit.size();
        std::size_t found = next_unit;
        while (found < std::size(kUnits) && kUnits[found].name != unit) ++found;
        if (found == std::size(kUnits)) return invalid;
        next_unit = found + 1;
        std::int64_t limit = kMax / kUnits[found].millis / kNanosPerMilli;
        if (big || n > static_cast<std::uint64_t>(limit)) {
            overflow = true;
        } else {
            total += static_cast<unsigned __int128>(n) * kNanosPerMilli * kUnits[found].millis;
        }
    }
    if (overflow || total > static_cast<unsigned __int128>(kMax)) return std::string("duration out of range");
    return static_cast<std::int64_t>(total);
}

std::string unquote(std::string_view token) {
    if (token.size() < 2) return {};
    char quote = token.front();
    std::string_view s = token.substr(1, token.size() - 2);
    if (quote == '`') return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        switch (c) {
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        case 'x':
        case 'u':
        case 'U': {
            std::size_t n = c == 'x' ? 2 : c == 'u' ? 4 : 8;
            char32_t v = 0;
            for (std::size_t j = 0; j < n && i + 1 < s.size(); ++j) {
                v = (v << 4) | static_cast<char32_t>(hex_value(s[++i]));
            }
            if (c == 'x') {
                out += static_cast<char>(v);
            } else {
                utf8::append(out, v);
            }
            break;
        }
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7': {
            unsigned v = static_cast<unsigned>(c - '0');
            for (int j = 0; j < 2 && i + 1 < s.size(); ++j) v = (v << 3) | static_cast<unsigned>(s[++i] - '0');
            out += static_cast<char>(v);
            break;
        }
        default: out += c; break;  // \\ and the escaped quote
        }
    }
    return out;
}

}  // namespace wm::promql::detail
