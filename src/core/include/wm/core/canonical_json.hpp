#pragma once
// Canonical order of JSON object members: keys compared as byte strings
// (unsigned, a prefix first), so the same data always gives the same text.

#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"

namespace wm {

// True when `a` comes before `b` in canonical order.
bool canonical_key_less(std::string_view a, std::string_view b);

// A copy of `value` with the members of every object, at any depth, in
// canonical order; numbers keep their kind, arrays their order.
Json canonical_json_value(const Json& value);

// The canonical copy written as compact JSON.
std::string canonical_json_text(const Json& value);

// One member of an object, referring to the object's own key and value.
struct ObjectEntry {
    const std::string* key;
    const Json* value;
};

// The members of `object` in canonical order; empty when it is not an object.
std::vector<ObjectEntry> sorted_object_entries(const Json& object);

}  // namespace wm
