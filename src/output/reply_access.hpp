#pragma once
// Small readers of reply values shared by the row and text builders of this
// component. None of them throws: a missing member or one of another type
// gives null or nothing.

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json.hpp"

namespace wm::output::detail {

// The value at `keys` below `value`, following object members only.
inline const Json* at_path(const Json& value, std::initializer_list<std::string_view> keys) {
    const Json* current = &value;
    for (std::string_view key : keys) {
        current = json::member(*current, key);
        if (current == nullptr) return nullptr;
    }
    return current;
}

// The value as a signed 64-bit integer: any JSON integer in that range.
inline std::optional<std::int64_t> as_i64(const Json* value) {
    if (value == nullptr) return std::nullopt;
    if (value->is_number_unsigned()) {
        auto v = value->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    if (value->is_number_integer()) return value->get<std::int64_t>();
    return std::nullopt;
}

// The compact JSON text of a member, "null" when it is missing.
inline std::string compact_or_null(const Json* value) {
    return value == nullptr ? std::string("null") : json::to_compact(*value);
}

// The string of a member, or the empty text.
inline std::string string_or_empty(const Json* value) {
    if (value == nullptr || !value->is_string()) return {};
    return value->get<std::string>();
}

inline bool is_true(const Json* value) { return value != nullptr && value->is_boolean() && value->get<bool>(); }

inline std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0) out += separator;
        out += items[i];
    }
    return out;
}

// A number with exactly `decimals` digits after the point; ties round to even
// on the exact binary value (printf semantics).
std::string fixed_decimals(double value, int decimals);

}  // namespace wm::output::detail
