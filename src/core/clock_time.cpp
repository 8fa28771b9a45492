#include "wm/core/clock_time.hpp"

#include <chrono>
#include <cstdio>

namespace wm {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

Civil civil_from_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

bool is_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(std::int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ >= text_.size(); }
    char peek() const { return at_end() ? '\0' : text_[pos_]; }

    // Exactly `n` digits; "" on success, else the reason.
    const char* digits(int n, unsigned& out) {
        out = 0;
        for (int i = 0; i < n; ++i) {
            if (at_end()) return "premature end of input";
            const char c = text_[pos_];
            if (c < '0' || c > '9') return "input contains invalid characters";
            out = out * 10 + static_cast<unsigned>(c - '0');
            ++pos_;
        }
        return nullptr;
    }

    const char* expect(char a, char b = '\0') {
        if (at_end()) return "premature end of input";
        const char c = text_[pos_];
        if (c != a && (b == '\0' || c != b)) return "input contains invalid characters";
        ++pos_;
        return nullptr;
    }

    void advance() { ++pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

ClockTime system_time_now() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    std::int64_t seconds = ns / 1'000'000'000;
    std::int64_t nanos = ns % 1'000'000'000;
    if (nanos < 0) {
        nanos += 1'000'000'000;
        --seconds;
    }
    return {seconds, static_cast<std::int32_t>(nanos)};
}

ClockTime clock_time_or_epoch(std::int64_t seconds, std::int32_t nanos) {
    if (seconds < 0 || nanos < 0) return {0, 0};
    return {seconds, nanos};
}

Result<ClockTime> parse_rfc3339(std::string_view text) {
    Scanner s(text);
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const char* why = nullptr;
    if ((why = s.digits(4, year)) || (why = s.expect('-')) || (why = s.digits(2, month)) ||
        (why = s.expect('-')) || (why = s.digits(2, day))) {
        return fail(why);
    }
    if (s.at_end()) return fail("premature end of input");
    if (s.peek() != 'T' && s.peek() != 't' && s.peek() != ' ') return fail("input contains invalid characters");
    s.advance();
    if ((why = s.digits(2, hour)) || (why = s.expect(':')) || (why = s.digits(2, minute)) || (why = s.expect(':')) ||
        (why = s.digits(2, second))) {
        return fail(why);
    }
    std::int64_t nanos = 0;
    if (s.peek() == '.') {
        s.advance();
        int count = 0;
        while (!s.at_end() && s.peek() >= '0' && s.peek() <= '9') {
            if (count < 9) nanos = nanos * 10 + (s.peek() - '0');
            ++count;
            s.advance();
        }
        if (count == 0) return fail(s.at_end() ? "premature end of input" : "input contains invalid characters");
        for (int i = count; i < 9; ++i) nanos *= 10;
    }
    if (s.at_end()) return fail("no time zone offset");
    std::int64_t offset = 0;
    if (s.peek() == 'Z' || s.peek() == 'z') {
        s.advance();
    } else if (s.peek() == '+' || s.peek() == '-') {
        const bool negative = s.peek() == '-';
        s.advance();
        unsigned oh = 0, om = 0;
        if ((why = s.digits(2, oh)) || (why = s.expect(':')) || (why = s.digits(2, om))) return fail(why);
        if (oh > 23 || om > 59) return fail("input is out of range");
        offset = (static_cast<std::int64_t>(oh) * 60 + om) * 60;
        if (negative) offset = -offset;
    } else {
        return fail("input contains invalid characters");
    }
    if (!s.at_end()) return fail("trailing input");
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59 ||
        second > 60) {
        return fail("input is out of range");
    }
    // A leap second (:60) counts as the first second of the next minute.
    const std::int64_t seconds = days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 +
                                 static_cast<std::int64_t>(second) - offset;
    return ClockTime{seconds, static_cast<std::int32_t>(nanos)};
}

std::string format_timestamp(const ClockTime& time) {
    std::int64_t days = time.seconds / 86400;
    std::int64_t rest = time.seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const Civil c = civil_from_days(days);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(c.year), c.month, c.day,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    std::string out = buf;
    if (time.nanos > 0) {
        char frac[16];
        std::snprintf(frac, sizeof frac, ".%09d", time.nanos);
        std::string f = frac;
        while (f.back() == '0') f.pop_back();
        out += f;
    }
    out += 'Z';
    return out;
}

}  // namespace wm
