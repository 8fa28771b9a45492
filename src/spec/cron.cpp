#include "wm/spec/cron.hpp"

#include <array>
#include <string>
#include <vector>

#include "wm/core/decimal.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"

namespace wm::spec {

namespace {

struct FieldSpec {
    std::string_view name;
    std::uint32_t lowest;
    std::uint32_t highest;
    CronNameReader names;
};

constexpr std::array<FieldSpec, 5> kFields = {{
    {"minute", 0, 59, nullptr},
    {"hour", 0, 23, nullptr},
    {"day-of-month", 1, 31, nullptr},
    {"month", 1, 12, parse_month_name},
    {"day-of-week", 0, 7, parse_weekday_name},
}};

constexpr std::array<std::string_view, 12> kMonthNames = {"jan", "feb", "mar", "apr", "may", "jun",
                                                          "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr std::array<std::string_view, 7> kWeekdayNames = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

std::string str(std::uint64_t n) { return std::to_string(n); }

// The index of the three-letter name in `names`, compared without ASCII case.
template <std::size_t N>
std::optional<std::uint32_t> name_index(std::string_view token, const std::array<std::string_view, N>& names) {
    if (token.size() != 3) return std::nullopt;
    char lower[3];
    for (std::size_t i = 0; i < 3; ++i) {
        char c = token[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c < 'a' || c > 'z') return std::nullopt;
        lower[i] = c;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == std::string_view(lower, 3)) return static_cast<std::uint32_t>(i);
    }
    return std::nullopt;
}

// The pieces of `text` between runs of Unicode white space.
std::vector<std::string_view> split_at_white_space(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = std::string_view::npos;
    utf8::for_each(text, [&](char32_t c, std::size_t offset, std::size_t) {
        bool blank = unicode::is_white_space(c);
        if (blank && start != std::string_view::npos) {
            pieces.push_back(text.substr(start, offset - start));
            start = std::string_view::npos;
        } else if (!blank && start == std::string_view::npos) {
            start = offset;
        }
    });
    if (start != std::string_view::npos) pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

std::optional<std::uint32_t> parse_month_name(std::string_view token) {
    auto index = name_index(token, kMonthNames);
    if (!index) return std::nullopt;
    return *index + 1;
}

std::optional<std::uint32_t> parse_weekday_name(std::string_view token) { return name_index(token, kWeekdayNames); }

Expected<std::uint32_t> parse_cron_value(std::string_view token, std::uint32_t lowest, std::uint32_t highest,
                                         std::string_view name, CronNameReader names) {
    std::optional<std::uint32_t> value = read_u32_decimal(token);
    if (!value && names != nullptr) value = names(token);
    if (!value) return Error::plain("invalid " + std::string(name) + " value " + quoted(token));
    if (*value < lowest || *value > highest) {
        return Error::plain(std::string(name) + " value " + str(*value) + " out of range " + str(lowest) +
                            "..=" + str(highest));
    }
    return *value;
}

Expected<CronField> parse_cron_field(std::string_view text, std::uint32_t lowest, std::uint32_t highest,
                                     std::string_view name, CronNameReader names) {
    CronField field;
    field.star = text == "*";
    std::size_t item_start = 0;
    for (;;) {
        std::size_t comma = text.find(',', item_start);
        std::string_view item = text.substr(item_start, comma == std::string_view::npos ? comma : comma - item_start);
        if (item.empty()) return Error::plain("invalid " + std::string(name) + " field " + quoted(text));

        std::string_view base = item;
        std::uint32_t step = 1;
        std::size_t slash = item.find('/');
        bool stepped = slash != std::string_view::npos;
        if (stepped) {
            base = item.substr(0, slash);
            std::string_view step_text = item.substr(slash + 1);
            auto read = read_u32_decimal(step_text);
            if (!read) return Error::plain("invalid step " + quoted(step_text) + " in " + std::string(name) + " field");
            if (*read == 0 || *read > highest) {
                return Error::plain("step " + str(*read) + " out of range in " + std::string(name) + " field");
            }
            step = *read;
        }

        std::uint32_t start = lowest;
        std::uint32_t end = highest;
        if (base != "*") {
            std::size_t dash = base.find('-');
            if (dash != std::string_view::npos) {
                auto first = parse_cron_value(base.substr(0, dash), lowest, highest, name, names);
                if (!first) return std::move(first).error();
                auto last = parse_cron_value(base.substr(dash + 1), lowest, highest, name, names);
                if (!last) return std::move(last).error();
                if (*last < *first) {
                    return Error::plain("range " + str(*first) + "-" + str(*last) + " is inverted in " +
                                        std::string(name) + " field");
                }
                start = *first;
                end = *last;
            } else {
                auto value = parse_cron_value(base, lowest, highest, name, names);
                if (!value) return std::move(value).error();
                start = *value;
                end = stepped ? highest : *value;
            }
        }
        // Bounds are at most 59 and steps at least 1: no overflow, at most 64 bits.
        for (std::uint64_t v = start; v <= end; v += step) field.values |= std::uint64_t{1} << v;

        if (comma == std::string_view::npos) break;
        item_start = comma + 1;
    }
    return field;
}

Expected<CronSchedule> parse_cron_expression(std::string_view expression) {
    std::vector<std::string_view> pieces = split_at_white_space(expression);
    if (pieces.size() != kFields.size()) {
        return Error::plain(
            "cron expression must have 5 fields (minute hour day-of-month month day-of-week), got " +
            str(pieces.size()));
    }
    std::array<CronField, 5> fields;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const FieldSpec& spec = kFields[i];
        auto field = parse_cron_field(pieces[i], spec.lowest, spec.highest, spec.name, spec.names);
        if (!field) return std::move(field).error();
        fields[i] = *field;
    }
    CronSchedule schedule;
    schedule.minutes = fields[0].values;
    schedule.hours = static_cast<std::uint32_t>(fields[1].values);
    schedule.days_of_month = static_cast<std::uint32_t>(fields[2].values);
    schedule.months = static_cast<std::uint16_t>(fields[3].values);
    std::uint64_t week = fields[4].values;
    if (week & (std::uint64_t{1} << 7)) week |= 1;  // 7 is Sunday too
    schedule.days_of_week = static_cast<std::uint8_t>(week & 0x7F);
    schedule.day_of_month_star = fields[2].star;
    schedule.day_of_week_star = fields[4].star;
    return schedule;
}

}  // namespace wm::spec
