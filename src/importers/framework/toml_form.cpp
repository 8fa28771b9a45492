#include "wm/importers/framework/toml_form.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "wm/core/json.hpp"
#include "wm/core/toml_string.hpp"
#include "wm/importers/framework/layers.hpp"

namespace wm::importers {

namespace {

// Why a value has no TOML form, or empty when it has one.
std::string unrepresentable(const Json& value) {
    switch (value.type()) {
        case Json::value_t::number_unsigned:
            if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return "integer " + std::to_string(value.get<std::uint64_t>()) + " is out of range";
            return {};
        case Json::value_t::array:
        case Json::value_t::object:
            for (const Json& element : value) {
                std::string reason = unrepresentable(element);
                if (!reason.empty()) return reason;
            }
            return {};
        case Json::value_t::null: return "null has no TOML form";
        case Json::value_t::binary: return "binary data has no TOML form";
        case Json::value_t::discarded: return "a value has no TOML form";
        default: return {};
    }
}

void append_key(std::string& out, const std::string& key) {
    out += toml_string::is_bare_key(key) ? key : toml_string::basic_string(key);
}

// The table's plain entries (every value but a table) as "key = value" lines,
// then each sub-table under its own [header].
void write_table(std::string& out, const Json& table, const std::string& header) {
    for (const auto& [key, value] : table.items()) {
        if (value.is_object()) continue;
        append_key(out, key);
        out += " = ";
        out += toml_value_text(value);
        out += '\n';
    }
    for (const auto& [key, value] : table.items()) {
        if (!value.is_object()) continue;
        std::string path = header;
        if (!path.empty()) path += '.';
        append_key(path, key);
        if (!out.empty()) out += '\n';
        out += '[' + path + "]\n";
        write_table(out, value, path);
    }
}

}  // namespace

Expected<std::string> plain_toml_text(const Json& table) {
    if (!table.is_object()) return not_toml("the document is not a table");
    if (std::string reason = unrepresentable(table); !reason.empty()) return not_toml(reason);
    std::string text;
    write_table(text, table, "");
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
