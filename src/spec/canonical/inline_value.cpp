#include "wm/spec/inline_value.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "wm/core/json.hpp"
#include "wm/core/toml_string.hpp"
#include "writer.hpp"

namespace wm::spec {

namespace {

using canonical::TextSink;

constexpr std::array<std::string_view, 3> kParamRefOrder = {"param", "each", "format"};
constexpr std::array<std::string_view, 3> kTargetsRefOrder = {"targets", "where", "format"};
constexpr std::array<std::string_view, 6> kDeclarationOrder = {"type",   "required", "default",
                                                               "values", "alert",    "description"};

// Tables under these keys are always inline; so are arrays of tables under
// them and under matchExpressions.
constexpr std::array<std::string_view, 23> kInlineTableKeys = {
    "anyHost",  "browser",     "forEach",     "grant",      "among",        "label",       "attrs",
    "hosts",    "labels",      "limits",      "selector",   "usableBy",     "viewport",    "httpAuth",
    "appliesTo", "heartbeat",  "constraints", "matchLabels", "alertLabels", "geolocation", "testSelector",
    "networkAttrs", "matrixExclude",
};

constexpr std::size_t kCompactInlineEntries = 4;
constexpr std::size_t kCompactInlineBytes = 80;
constexpr std::size_t kDeclarationInlineBytes = 120;

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

const Json::object_t& object_of(const Json& table) { return table.get_ref<const Json::object_t&>(); }

const Json* find(const Json::object_t& table, std::string_view key) {
    auto it = table.find(std::string(key));
    return it == table.end() ? nullptr : &it->second;
}

bool holds(const Json::object_t& table, std::string_view key) { return find(table, key) != nullptr; }

bool holds_string_targets(const Json::object_t& table) {
    const Json* targets = find(table, "targets");
    return targets != nullptr && targets->is_string();
}

bool is_plain_table(const Json& value) { return value.is_object() && !is_reference_table(value); }

// At least one element, and every element a plain table.
bool is_array_of_plain_tables(const Json& value) {
    if (!value.is_array() || value.empty()) return false;
    return std::all_of(value.begin(), value.end(), [](const Json& e) { return is_plain_table(e); });
}

// Length of the inline text, counted up to just past `limit`.
std::size_t inline_length(const Json& value, std::size_t limit,
                          std::span<const std::string_view> order = {}) {
    std::string scratch;
    TextSink sink(scratch, 0, limit);
    if (order.empty()) {
        canonical::append_inline_value(sink, value);
    } else {
        canonical::append_inline_table_ordered(sink, value, order);
    }
    return sink.size();
}

void append_integer_digits(TextSink& out, std::uint64_t magnitude, bool negative) {
    char buffer[24];
    char* end = buffer + sizeof buffer;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    out.append(std::string_view(p, static_cast<std::size_t>(end - p)));
}

bool can_be_multiline_literal(std::string_view text) {
    if (text.find("'''") != std::string_view::npos) return false;
    if (!text.empty() && text.back() == '\'') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n') return false;
        if (c == 0x7F) return false;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return false;
    }
    return true;
}

void append_string_value(TextSink& out, std::string_view text) {
    if (text.find('\n') != std::string_view::npos && can_be_multiline_literal(text)) {
        out.append("'''\n");
        out.append(text);
        out.append("'''");
        return;
    }
    out.append_basic_string(text);
}

void append_entries(TextSink& out, const Json::object_t& table, const std::vector<std::string_view>& keys) {
    out.append("{ ");
    bool first = true;
    for (std::string_view key : keys) {
        if (out.stopped()) return;
        if (!first) out.append(", ");
        first = false;
        canonical::append_key(out, key);
        out.append(" = ");
        canonical::append_inline_value(out, *find(table, key));
    }
    out.append(" }");
}

}  // namespace

namespace canonical {

void append_key(TextSink& out, std::string_view key) { out.append_key(key); }

void append_inline_table_ordered(TextSink& out, const Json& table, std::span<const std::string_view> order) {
    append_entries(out, object_of(table), ordered_table_keys(table, order));
}

void append_inline_value(TextSink& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::boolean: out.append(value.get<bool>() ? "true" : "false"); return;
        case Json::value_t::number_unsigned: append_integer_digits(out, value.get<std::uint64_t>(), false); return;
        case Json::value_t::number_integer: {
            std::int64_t n = value.get<std::int64_t>();
            // The magnitude as unsigned: INT64_MIN has no signed negation.
            std::uint64_t magnitude = n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n)
                                            : static_cast<std::uint64_t>(n);
            append_integer_digits(out, magnitude, n < 0);
            return;
        }
        case Json::value_t::number_float: out.append(json::double_positional_text(value.get<double>())); return;
        case Json::value_t::string: append_string_value(out, value.get_ref<const std::string&>()); return;
        case Json::value_t::array: {
            out.append("[");
            bool first = true;
            for (const Json& element : value) {
                if (out.stopped()) return;
                if (!first) out.append(", ");
                first = false;
                append_inline_value(out, element);
            }
            out.append("]");
            return;
        }
        case Json::value_t::object: {
            const Json::object_t& table = object_of(value);
            if (table.empty()) {
                out.append("{}");
            } else if (holds(table, "param") || holds(table, "each")) {
                append_inline_table_ordered(out, value, kParamRefOrder);
            } else if (holds_string_targets(table)) {
                append_inline_table_ordered(out, value, kTargetsRefOrder);
            } else {
                append_inline_table_ordered(out, value, {});
            }
            return;
        }
        case Json::value_t::null:
        case Json::value_t::binary:
        case Json::value_t::discarded: out.append("\"\""); return;
    }
}

}  // namespace canonical

std::string format_inline_value(const Json& value) {
    std::string text;
    canonical::TextSink sink(text);
    canonical::append_inline_value(sink, value);
    return text;
}

std::string format_inline_table_ordered(const Json& table, std::span<const std::string_view> order) {
    std::string text;
    canonical::TextSink sink(text);
    canonical::append_inline_table_ordered(sink, table, order);
    return text;
}

std::vector<std::string_view> ordered_table_keys(const Json& table, std::span<const std::string_view> order) {
    const Json::object_t& entries = object_of(table);
    std::vector<std::string_view> keys;
    keys.reserve(entries.size());
    for (std::string_view name : order) {
        if (holds(entries, name)) keys.push_back(name);
    }
    for (const auto& [key, value] : entries) {
        if (order.empty() || std::find(order.begin(), order.end(), key) == order.end()) keys.push_back(key);
    }
    return keys;
}

std::string format_key(std::string_view key) {
    std::string text;
    canonical::TextSink sink(text);
    sink.append_key(key);
    return text;
}

std::string format_basic_string(std::string_view text) {
    std::string out;
    toml_string::append_canonical_basic_string(out, text);
    return out;
}

std::string format_string_value(std::string_view text) {
    std::string out;
    canonical::TextSink sink(out);
    append_string_value(sink, text);
    return out;
}

std::string format_float_value(double value) { return json::double_positional_text(value); }

bool is_reference_table(const Json& table) {
    if (!table.is_object()) return false;
    const Json::object_t& entries = object_of(table);
    if (entries.empty()) return false;
    if (holds(entries, "secretRef") || holds(entries, "param")) return true;
    const Json* each = find(entries, "each");
    if (each != nullptr && each->is_boolean() && each->get<bool>()) return true;
    if (entries.size() == 1 && holds(entries, "label")) return true;
    return holds_string_targets(entries);
}

bool keeps_table_inline(std::string_view key, const Json& table, bool compact) {
    const Json::object_t& entries = object_of(table);
    if (!compact && key == "browser") {
        return std::all_of(entries.begin(), entries.end(), [](const auto& entry) {
            return entry.first == "allowHosts" || entry.first == "startUrl" || entry.first == "viewport";
        });
    }
    if (listed(kInlineTableKeys, key)) return true;
    if (holds(entries, "secretRef")) return true;
    if (entries.empty()) return true;
    if (holds_string_targets(entries)) return true;
    if (holds(entries, "param") && std::all_of(entries.begin(), entries.end(), [](const auto& entry) {
            return entry.first == "param" || entry.first == "format";
        }))
        return true;
    if (!compact) return false;
    for (const auto& [name, value] : entries) {
        if (is_plain_table(value) || is_array_of_plain_tables(value)) return false;
    }
    if (entries.size() > kCompactInlineEntries) return false;
    return inline_length(table, kCompactInlineBytes) <= kCompactInlineBytes;
}

bool declaration_fits_inline(const Json& declaration) {
    for (const auto& [name, value] : object_of(declaration)) {
        if (value.is_object() || is_array_of_plain_tables(value)) return false;
    }
    return inline_length(declaration, kDeclarationInlineBytes, kDeclarationOrder) <= kDeclarationInlineBytes;
}

std::span<const std::string_view> declaration_key_order() { return kDeclarationOrder; }

EntryPlacement place_entry(std::string_view key, const Json& value, const CommentPath& table_path, bool compact) {
    if (value.is_array()) {
        if (!is_array_of_plain_tables(value)) return EntryPlacement::Plain;
        return key == "matchExpressions" || listed(kInlineTableKeys, key) ? EntryPlacement::Plain
                                                                         : EntryPlacement::Section;
    }
    if (!value.is_object()) return EntryPlacement::Plain;
    if (table_path.size() == 2) {
        if (table_path[1] == "params" && declaration_fits_inline(value)) return EntryPlacement::Declaration;
        if (table_path[1] == "files" || table_path[1] == "secrets") return EntryPlacement::Plain;
    }
    if (table_path.size() == 3 && table_path[0] == "spec" && table_path[1] == "cases" && key == "params")
        return EntryPlacement::Plain;
    return keeps_table_inline(key, value, compact || key == "with") ? EntryPlacement::Plain
                                                                    : EntryPlacement::Section;
}

}  // namespace wm::spec
