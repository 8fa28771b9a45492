// Logstash plugin settings as spec values.

#include "wm/importers/logstash/settings.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <variant>

#include "wm/core/json.hpp"

namespace wm::importers::logstash {

namespace {

// An integer when the text is digits (with an optional sign) within the signed
// 64-bit range; else a finite double; else the text itself.
Json number_to_json(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
        std::int64_t integer = 0;
        const char* start = text.front() == '+' ? first + 1 : first;
        auto [end, ec] = std::from_chars(start, last, integer);
        if (ec == std::errc() && end == last) return integer;
    }
    double number = 0;
    auto [end, ec] = std::from_chars(first, last, number);
    if (end == last) {
        if (ec == std::errc() && std::isfinite(number)) return number;
        if (ec == std::errc::result_out_of_range) {
            // Too small to hold is zero; too large to hold stays text.
            std::string_view whole = digits.substr(0, digits.find('.'));
            if (whole.find_first_not_of('0') == std::string_view::npos) return text.front() == '-' ? -0.0 : 0.0;
        }
    }
    return text;
}

bool is_integer(const Json& v) { return v.is_number_integer(); }

// Equal scalars of one kind: an integer never equals a double, and NaN
// equals nothing.
bool same_scalar(const Json& a, const Json& b) {
    if (a.is_null() || b.is_null()) return a.is_null() && b.is_null();
    if (a.is_boolean() || b.is_boolean()) return a.is_boolean() && b.is_boolean() && a.get<bool>() == b.get<bool>();
    if (a.is_string() || b.is_string()) {
        return a.is_string() && b.is_string() && a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    }
    if (is_integer(a) && is_integer(b)) {
        if (a.is_number_unsigned() || b.is_number_unsigned()) {
            if (a.is_number_unsigned() && b.is_number_unsigned()) return a.get<std::uint64_t>() == b.get<std::uint64_t>();
            const Json& s = a.is_number_unsigned() ? b : a;
            const Json& u = a.is_number_unsigned() ? a : b;
            return s.get<std::int64_t>() >= 0 && static_cast<std::uint64_t>(s.get<std::int64_t>()) == u.get<std::uint64_t>();
        }
        return a.get<std::int64_t>() == b.get<std::int64_t>();
    }
    if (a.is_number_float() && b.is_number_float()) return a.get<double>() == b.get<double>();  // false for NaN
    return false;
}

}  // namespace

Json lscl_value_to_json(const LsclValue& value, bool support_escapes, bool booleans) {
    return std::visit(
        [&](const auto& node) -> Json {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, LsclBareword>) {
                if (booleans && node.text == "true") return true;
                if (booleans && node.text == "false") return false;
                return node.text;
            } else if constexpr (std::is_same_v<T, LsclString>) {
                return unescape_lscl_string(node, support_escapes);
            } else if constexpr (std::is_same_v<T, LsclNumber>) {
                return number_to_json(node.text);
            } else if constexpr (std::is_same_v<T, LsclArray>) {
                Json array = Json::array();
                for (const LsclValue& element : node.elements) {
                    array.push_back(lscl_value_to_json(element, support_escapes, booleans));
                }
                return array;
            } else if constexpr (std::is_same_v<T, LsclHash>) {
                Json object = Json::object();
                for (auto& [key, entry] : lscl_hash_to_json(node, support_escapes, booleans)) {
                    object[key] = std::move(entry);
                }
                return object;
            } else {
                Json object = Json::object();
                object[node.name] = lscl_settings_to_json(node.settings, support_escapes, booleans);
                return object;
            }
        },
        value.node);
}

std::vector<std::pair<std::string, Json>> lscl_hash_to_json(const LsclHash& hash, bool support_escapes,
                                                            bool booleans) {
    std::vector<std::pair<std::string, Json>> pairs;
    pairs.reserve(hash.entries.size());
    for (const LsclHashEntry& entry : hash.entries) {
        std::string key;
        if (auto* string = std::get_if<LsclString>(&entry.key)) {
            key = unescape_lscl_string(*string, support_escapes);
        } else if (auto* number = std::get_if<LsclNumber>(&entry.key)) {
            key = number->text;
        } else {
            key = std::get<LsclBareword>(entry.key).text;
        }
        pairs.emplace_back(std::move(key), lscl_value_to_json(entry.value, support_escapes, booleans));
    }
    return pairs;
}

Json lscl_settings_to_json(const std::vector<LsclSetting>& settings, bool support_escapes, bool booleans) {
    Json object = Json::object();
    for (const LsclSetting& setting : settings) {
        Json value = lscl_value_to_json(setting.value, support_escapes, booleans);
        auto found = object.find(setting.name);
        if (found == object.end()) {
            object[setting.name] = std::move(value);
        } else {
            *found = merge_repeated_setting(std::move(*found), std::move(value));
        }
    }
    return object;
}

Json merge_repeated_setting(Json earlier, Json later) {
    if (earlier.is_array()) {
        if (later.is_array()) {
            for (Json& element : later) earlier.push_back(std::move(element));
        } else {
            earlier.push_back(std::move(later));
        }
        return earlier;
    }
    if (earlier.is_object() && later.is_object()) {
        for (auto& member : later.items()) {
            auto found = earlier.find(member.key());
            if (found == earlier.end()) {
                earlier[member.key()] = std::move(member.value());
            } else {
                *found = merge_repeated_setting(std::move(*found), std::move(member.value()));
            }
        }
        return earlier;
    }
    if (!earlier.is_structured() && !later.is_structured() && same_scalar(earlier, later)) return earlier;
    Json both = Json::array();
    both.push_back(std::move(earlier));
    both.push_back(std::move(later));
    return both;
}

}  // namespace wm::importers::logstash
