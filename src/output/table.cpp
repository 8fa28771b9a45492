#include "wm/output/table.hpp"

#include <algorithm>

#include "reply_access.hpp"
#include "wm/core/clock_time.hpp"
#include "wm/core/json.hpp"
#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::output {

using detail::as_i64;
using detail::join;

namespace {

const Json* lookup(const Json& item, std::string_view field) {
    if (!field.empty() && field[0] == '/') {
        try {
            Json::json_pointer pointer{std::string(field)};
            if (!item.contains(pointer)) return nullptr;
            return &item.at(pointer);
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    return json::member(item, field);
}

}  // namespace

std::string json_value_text(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "-";
        case Json::value_t::boolean: return value.get<bool>() ? "yes" : "no";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return json::to_compact(value);
        case Json::value_t::string: {
            const auto& s = value.get_ref<const std::string&>();
            return s.empty() ? "-" : s;
        }
        case Json::value_t::array: {
            if (value.empty()) return "-";
            std::vector<std::string> parts;
            for (const Json& e : value) parts.push_back(json_value_text(e));
            return join(parts, ",");
        }
        case Json::value_t::object: {
            if (value.empty()) return "-";
            if (auto name = json::string_member(value, "display_name")) return std::string(*name);
            return join(collect_key_value_cells(value), ",");
        }
        default: return "-";
    }
}

std::vector<std::string> collect_key_value_cells(const Json& object) {
    std::vector<std::string> out;
    if (!object.is_object()) return out;
    for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key() + "=" + json_value_text(it.value()));
    return out;
}

std::string json_field_text(const Json& item, std::string_view field) {
    const Json* v = lookup(item, field);
    return v == nullptr ? "-" : json_value_text(*v);
}

std::string json_timestamp_text(const Json& item, std::string_view field) {
    std::string text = json_field_text(item, field);
    if (text.size() >= 20 && text[10] == 'T' && (static_cast<unsigned char>(text[19]) & 0xC0) != 0x80) {
        // A time with a zone offset is shown in UTC, so that "Z" stays true.
        if (text.back() != 'Z' && text.back() != 'z') {
            if (Result<ClockTime> time = parse_rfc3339(text)) return format_timestamp({time->seconds, 0});
        }
        return text.substr(0, 19) + "Z";
    }
    return text;
}

TableRow build_table_row(const Json& item, const std::vector<TableColumn>& columns) {
    TableRow row;
    row.reserve(columns.size());
    for (const TableColumn& c : columns) {
        bool time = c.field.size() >= 3 && c.field.substr(c.field.size() - 3) == "_at";
        row.push_back(time ? json_timestamp_text(item, c.field) : json_field_text(item, c.field));
    }
    return row;
}

std::string format_json_table(const Json& list, const std::vector<TableColumn>& columns) {
    std::vector<TableRow> rows;
    if (list.is_array()) {
        for (const Json& item : list) rows.push_back(build_table_row(item, columns));
    }
    std::vector<std::string> headers;
    for (const TableColumn& c : columns) headers.emplace_back(c.header);
    return format_table(headers, rows);
}

void write_table_line(const std::vector<std::size_t>& widths, std::span<const std::string_view> cells, std::string& out) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        append_visible_text(line, cells[i]);
        if (i + 1 < cells.size() && i < widths.size()) {
            std::size_t w = visible_width(cells[i]);
            line.append(widths[i] - std::min(widths[i], w) + 2, ' ');
        } else if (i + 1 < cells.size()) {
            line += "  ";
        }
    }
    out += unicode::trim_end(line);
    out += '\n';
}

void write_table_line(const std::vector<std::size_t>& widths, const std::vector<std::string>& cells, std::string& out) {
    std::vector<std::string_view> views(cells.begin(), cells.end());
    write_table_line(widths, views, out);
}

std::string format_table(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    widths.reserve(headers.size());
    for (const std::string& h : headers) widths.push_back(visible_width(h));
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], visible_width(row[i]));
        }
    }
    std::string out;
    write_table_line(widths, headers, out);
    for (const auto& row : rows) write_table_line(widths, row, out);
    return out;
}

std::string format_field_lines(const std::vector<DetailField>& fields) {
    std::size_t width = 0;
    for (const DetailField& f : fields) width = std::max(width, visible_width(f.label));
    return render_detail_lines(fields, width);
}

std::string render_detail_lines(const std::vector<DetailField>& fields, std::size_t width) {
    std::string out;
    for (const DetailField& f : fields) {
        append_visible_text(out, f.label);
        out += ':';
        std::size_t w = visible_width(f.label);
        out.append(width > w ? width - w : 0, ' ');
        out += ' ';
        append_visible_text(out, f.value);
        out += '\n';
    }
    return out;
}

namespace {

std::string revision_cell(const Json& agent, std::string_view key) {
    const Json* ref = json::object_member(agent, key);
    if (ref == nullptr) return "-";
    auto rev = as_i64(json::member(*ref, "revision"));
    return rev ? "r" + std::to_string(*rev) : "-";
}

}  // namespace

std::vector<std::string> agent_table_headers() {
    return {"HOST", "KIND", "VERSION", "HEALTH", "SYNC", "DESIRED", "APPLIED", "FLAGS"};
}

TableRow agent_table_row(const Json& agent) {
    std::string sync = json_field_text(agent, "sync");
    if (auto reason = json::string_member(agent, "sync_reason")) sync += " (" + std::string(*reason) + ")";
    std::vector<std::string> flags;
    if (json::bool_member(agent, "pending_approval") == true) flags.push_back("pending-approval");
    if (json::bool_member(agent, "quarantined") == true) flags.push_back("quarantined");
    return {json_field_text(agent, "host_name"), json_field_text(agent, "kind"), json_field_text(agent, "version"),
            json_field_text(agent, "health"),    sync,
            revision_cell(agent, "desired"),     revision_cell(agent, "applied"),
            flags.empty() ? "-" : join(flags, ",")};
}

std::vector<TableRow> agent_table_rows(const Json& list) {
    std::vector<TableRow> rows;
    if (list.is_array()) {
        for (const Json& agent : list) rows.push_back(agent_table_row(agent));
    }
    return rows;
}

std::string format_agent_table(const Json& list) { return format_table(agent_table_headers(), agent_table_rows(list)); }

std::vector<std::string> collect_attr_keys(const Json& list) {
    std::vector<std::string> keys;
    if (!list.is_array()) return keys;
    for (const Json& item : list) {
        if (const Json* attrs = json::object_member(item, "attrs")) {
            for (auto it = attrs->begin(); it != attrs->end(); ++it) keys.push_back(it.key());
        }
    }
    return keys;
}

std::string revision_hash_text(const Json& reference) {
    if (!reference.is_object()) return "-";
    std::string hash = "-";
    if (auto h = json::string_member(reference, "hash")) {
        std::size_t end = 0, count = 0;
        while (end < h->size() && count < 12) {
            end += utf8::decode(*h, end).length;
            ++count;
        }
        hash = std::string(h->substr(0, end));
    }
    if (auto rev = as_i64(json::member(reference, "revision"))) return "r" + std::to_string(*rev) + " " + hash;
    return hash;
}

std::optional<std::string> env_file_value(std::string_view text, std::string_view name) {
    std::string prefix = std::string(name) + "=";
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, prefix.size()) == prefix) {
            std::string_view value = unicode::trim(line.substr(prefix.size()));
            if (value.empty()) return std::nullopt;
            return std::string(value);
        }
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return std::nullopt;
}

std::string object_ref_text(std::string_view reference) {
    std::size_t slash = reference.find('/');
    if (slash == std::string_view::npos) return unicode::to_lower(reference) + ":";
    return unicode::to_lower(reference.substr(0, slash)) + ":" + std::string(reference.substr(slash + 1));
}

}  // namespace wm::output
