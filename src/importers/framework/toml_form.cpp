#include "wm/importers/framework/toml_form.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include <toml++/toml.h>

#include "wm/core/json.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/toml_string.hpp"
#include "wm/importers/framework/layers.hpp"

namespace wm::importers {

namespace {

// toml++ writes a key of letters, digits, "-" and "_" bare even when it also
// holds a line break, a tab or a single quote, which no reader takes back.
bool misprinted_key(std::string_view key) {
    bool special = false;
    for (char c : key) {
        if (c == '\n' || c == '\t' || c == '\'') {
            special = true;
        } else if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_')) {
            return false;
        }
    }
    return special;
}

// The TOML node of a spec value, or the reason there is none.
std::unique_ptr<toml::node> to_node(const Json& value, std::string& reason) {
    switch (value.type()) {
        case Json::value_t::string: return std::make_unique<toml::value<std::string>>(value.get<std::string>());
        case Json::value_t::boolean: return std::make_unique<toml::value<bool>>(value.get<bool>());
        case Json::value_t::number_integer:
            return std::make_unique<toml::value<std::int64_t>>(value.get<std::int64_t>());
        case Json::value_t::number_unsigned: {
            auto n = value.get<std::uint64_t>();
            if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                reason = "integer " + std::to_string(n) + " is out of range";
                return nullptr;
            }
            return std::make_unique<toml::value<std::int64_t>>(static_cast<std::int64_t>(n));
        }
        case Json::value_t::number_float: return std::make_unique<toml::value<double>>(value.get<double>());
        case Json::value_t::array: {
            auto array = std::make_unique<toml::array>();
            for (const Json& element : value) {
                auto node = to_node(element, reason);
                if (!node) return nullptr;
                array->push_back(std::move(*node));
            }
            return array;
        }
        case Json::value_t::object: {
            auto table = std::make_unique<toml::table>();
            for (const auto& [key, element] : value.items()) {
                if (misprinted_key(key)) {
                    reason = "key " + quoted(key) + " cannot be written";
                    return nullptr;
                }
                auto node = to_node(element, reason);
                if (!node) return nullptr;
                table->insert(key, std::move(*node));
            }
            return table;
        }
        case Json::value_t::null: reason = "null has no TOML form"; return nullptr;
        case Json::value_t::binary: reason = "binary data has no TOML form"; return nullptr;
        case Json::value_t::discarded: break;
    }
    reason = "a value has no TOML form";
    return nullptr;
}

// No literal strings: toml++ picks them for texts with line breaks too.
constexpr toml::format_flags kFlags = toml::format_flags::allow_unicode_strings |
                                      toml::format_flags::allow_real_tabs_in_strings |
                                      toml::format_flags::indentation;

}  // namespace

Expected<std::string> plain_toml_text(const Json& table) {
    if (!table.is_object()) return not_toml("the document is not a table");
    std::string reason;
    auto node = to_node(table, reason);
    if (!node) return not_toml(reason);
    std::ostringstream out;
    out << toml::toml_formatter(*node->as_table(), kFlags);
    std::string text = out.str();
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text;
}

std::string toml_value_text(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string: return toml_string::basic_string(value.get_ref<const std::string&>());
        case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer: return std::to_string(value.get<std::int64_t>());
        case Json::value_t::number_unsigned: return std::to_string(value.get<std::uint64_t>());
        case Json::value_t::number_float: {
            double d = value.get<double>();
            if (std::isnan(d)) return "nan";
            if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
            return json::double_text(d);
        }
        case Json::value_t::array: {
            std::string out = "[";
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i > 0) out += ", ";
                out += toml_value_text(value[i]);
            }
            return out + "]";
        }
        case Json::value_t::object: {
            if (value.empty()) return "{}";
            std::string out = "{ ";
            bool first = true;
            for (const auto& [key, element] : value.items()) {
                if (!first) out += ", ";
                first = false;
                out += toml_string::is_bare_key(key) ? key : toml_string::basic_string(key);
                out += " = ";
                out += toml_value_text(element);
            }
            return out + " }";
        }
        case Json::value_t::binary: {
            const auto& bytes = value.get_binary();
            return std::string(bytes.begin(), bytes.end());
        }
        case Json::value_t::null:
        case Json::value_t::discarded: break;
    }
    return json::to_compact(value);
}

namespace {

void date_times_at(Json& value, std::string_view key, const std::string& path, std::vector<std::string>& warnings) {
    auto join = [&](const std::string& piece) { return path.empty() ? piece : path + "." + piece; };
    if (value.is_object()) {
        for (auto& [child_key, child] : value.items()) date_times_at(child, key, join(child_key), warnings);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) date_times_at(value[i], key, join(std::to_string(i)), warnings);
    } else if (value.is_binary()) {
        value = toml_value_text(value);
        warnings.push_back(std::string(key) + ": option " + path + " is a TOML date-time; imported as text");
    }
}

}  // namespace

void date_times_as_text(Json& options, std::string_view instance_key, std::vector<std::string>& warnings) {
    date_times_at(options, instance_key, "", warnings);
}

}  // namespace wm::importers
