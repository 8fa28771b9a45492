#include "wm/spec/spec_values.hpp"

#include <limits>
#include <utility>

#include "wm/core/json.hpp"

namespace wm::spec {

namespace {

// Both integers: by value, whether each is held signed or unsigned.
bool integers_equal(const Json& a, const Json& b) {
    if (a.is_number_unsigned() && b.is_number_unsigned()) {
        return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    }
    if (!a.is_number_unsigned() && !b.is_number_unsigned()) return a.get<std::int64_t>() == b.get<std::int64_t>();
    const Json& signed_one = a.is_number_unsigned() ? b : a;
    const Json& unsigned_one = a.is_number_unsigned() ? a : b;
    std::int64_t s = signed_one.get<std::int64_t>();
    return s >= 0 && static_cast<std::uint64_t>(s) == unsigned_one.get<std::uint64_t>();
}

}  // namespace

bool spec_values_equal(const Json& a, const Json& b) {
    if (a.is_number_integer() && b.is_number_integer()) return integers_equal(a, b);
    if (a.is_number_float() && b.is_number_float()) return a.get<double>() == b.get<double>();
    if (a.is_number() || b.is_number()) return false;
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Json::value_t::null: return true;
        case Json::value_t::boolean: return a.get<bool>() == b.get<bool>();
        case Json::value_t::string: return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
        case Json::value_t::array: {
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (!spec_values_equal(a[i], b[i])) return false;
            }
            return true;
        }
        case Json::value_t::object: {
            if (a.size() != b.size()) return false;
            // Keys are kept in byte order on both sides.
            for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
                if (x.key() != y.key() || !spec_values_equal(x.value(), y.value())) return false;
            }
            return true;
        }
        default: return a == b;
    }
}

std::string spec_value_text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return json::to_compact(value);
}

std::string format_with_note(std::string_view text, std::optional<std::string_view> note) {
    std::string out(text);
    if (note) {
        out += " [";
        out += *note;
        out += ']';
    }
    return out;
}

bool matrix_exclude_matches(const ValueTable& first, const ValueTable& second, std::span<const ValueTable> rows) {
    for (const ValueTable& row : rows) {
        if (row.empty()) continue;
        bool matches = true;
        for (const auto& [key, wanted] : row) {
            auto found = first.find(key);
            if (found == first.end()) {
                found = second.find(key);
                if (found == second.end()) {
                    matches = false;
                    break;
                }
            }
            if (!spec_values_equal(found->second, wanted)) {
                matches = false;
                break;
            }
        }
        if (matches) return true;
    }
    return false;
}

std::vector<ValueTable> next_included_combination(std::vector<ValueTable> combinations, const ValueTable& second,
                                                  std::span<const ValueTable> rows) {
    std::erase_if(combinations,
                  [&](const ValueTable& combination) { return matrix_exclude_matches(combination, second, rows); });
    return combinations;
}

std::uint64_t matrix_combination_count(const SuiteMatrix& matrix) {
    constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t count = 1;
    for (const auto& [key, values] : matrix) {
        if (values.empty()) continue;
        std::uint64_t n = values.size();
        count = count > kSaturated / n ? kSaturated : count * n;
    }
    return count;
}

std::vector<ValueTable> expand_suite_matrix(const SuiteMatrix& matrix, std::span<const ValueTable> rows) {
    if (matrix.empty()) return {};
    std::vector<ValueTable> combinations(1);
    for (const auto& [key, values] : matrix) {
        std::vector<ValueTable> next;
        next.reserve(combinations.size() * values.size());
        for (const ValueTable& combination : combinations) {
            for (const Json& value : values) {
                ValueTable copy = combination;
                copy.insert_or_assign(key, value);
                next.push_back(std::move(copy));
            }
        }
        combinations = std::move(next);
    }
    return next_included_combination(std::move(combinations), ValueTable{}, rows);
}

}  // namespace wm::spec
