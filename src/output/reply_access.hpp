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
#include "wm/output/table.hpp"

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

// The member, or null when it is missing or `value` is not an object.
inline const Json& member_or_null(const Json& value, std::string_view key) {
    static const Json null;
    const Json* m = json::member(value, key);
    return m == nullptr ? null : *m;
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

// The compact JSON text of a member, "null" when it is missing.
inline std::string compact_member(const Json& value, std::string_view key) {
    return compact_or_null(json::member(value, key));
}

// The string of a member, or `fallback`.
inline std::string string_or(const Json* value, std::string_view fallback) {
    if (value != nullptr && value->is_string()) return value->get<std::string>();
    return std::string(fallback);
}

// The string of a member, or the empty text.
inline std::string string_or_empty(const Json* value) { return string_or(value, ""); }

// The table text of the value at `keys` below `item`, "-" when it is missing.
inline std::string text_at(const Json& item, std::initializer_list<std::string_view> keys) {
    const Json* value = at_path(item, keys);
    return value == nullptr ? "-" : json_value_text(*value);
}

// The cells of a group's "key" object for `keys` in order, "-" for each one
// missing; room is left for one more cell (the group's count).
inline TableRow group_key_cells(const Json& group, const std::vector<std::string>& keys) {
    TableRow row;
    row.reserve(keys.size() + 1);
    const Json* key = json::object_member(group, "key");
    for (const std::string& k : keys) {
        const Json* value = key == nullptr ? nullptr : json::member(*key, k);
        row.push_back(value == nullptr ? "-" : json_value_text(*value));
    }
    return row;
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
