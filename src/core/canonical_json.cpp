#include "wm/core/canonical_json.hpp"

#include <algorithm>
#include <cstring>

#include "wm/core/json.hpp"

namespace wm {

bool canonical_key_less(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);  // memcmp compares unsigned bytes
    return c != 0 ? c < 0 : a.size() < b.size();
}

std::vector<ObjectEntry> sorted_object_entries(const Json& object) {
    std::vector<ObjectEntry> entries;
    if (!object.is_object()) return entries;
    const auto& members = object.get_ref<const Json::object_t&>();
    entries.reserve(members.size());
    for (const auto& [key, value] : members) entries.push_back(ObjectEntry{&key, &value});
    std::sort(entries.begin(), entries.end(),
              [](const ObjectEntry& a, const ObjectEntry& b) { return canonical_key_less(*a.key, *b.key); });
    return entries;
}

Json canonical_json_value(const Json& value) {
    if (value.is_array()) {
        Json copy = Json::array();
        auto& elements = copy.get_ref<Json::array_t&>();
        elements.reserve(value.size());
        for (const Json& element : value.get_ref<const Json::array_t&>()) {
            elements.push_back(canonical_json_value(element));
        }
        return copy;
    }
    if (value.is_object()) {
        Json copy = Json::object();
        auto& members = copy.get_ref<Json::object_t&>();
        for (const ObjectEntry& entry : sorted_object_entries(value)) {
            members.emplace_hint(members.end(), *entry.key, canonical_json_value(*entry.value));
        }
        return copy;
    }
    return value;
}

std::string canonical_json_text(const Json& value) { return json::to_compact(canonical_json_value(value)); }

}  // namespace wm
