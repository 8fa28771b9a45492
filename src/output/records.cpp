#include "wm/output/records.hpp"

#include "reply_access.hpp"
#include "wm/core/unicode.hpp"
#include "wm/output/status_rows.hpp"

namespace wm::output {

namespace {

Json string_array(const std::vector<std::string>& items) {
    Json array = Json::array();
    for (const std::string& item : items) array.push_back(item);
    return array;
}

std::optional<std::string> optional_string(const Json& object, std::string_view key) {
    if (auto text = json::string_member(object, key)) return std::string(*text);
    return std::nullopt;
}

bool is_blank(std::string_view line) { return unicode::trim(line).empty(); }

}  // namespace

Json import_report_item(const ImportReportFields& layer) {
    Json item = Json::object();
    item["source"] = layer.source;
    item["path"] = layer.path;
    item["instances"] = string_array(layer.instances);
    item["files"] = string_array(layer.files);
    item["secrets"] = string_array(layer.secrets);
    item["warnings"] = string_array(layer.warnings);
    return item;
}

Json suite_file_entries(const std::map<std::string, std::string>& files) {
    Json list = Json::array();
    for (const auto& [path, content] : files) list.push_back(Json{{"path", path}, {"content", content}});
    return list;
}

Json preview_change_entries(const std::map<std::string, std::optional<std::string>>& overlay) {
    Json list = Json::array();
    for (const auto& [path, content] : overlay) {
        Json entry = Json::object();
        entry["path"] = path;
        entry["content"] = content ? Json(*content) : Json();
        list.push_back(std::move(entry));
    }
    return list;
}

Provenance Provenance::from_json(const Json& value) {
    Provenance p;
    if (auto directive = json::string_member(value, "directive"); directive && *directive != "set" &&
                                                                    *directive != "absent") {
        p.directive = std::string(*directive);
    }
    p.object = optional_string(value, "object");
    p.template_ref = optional_string(value, "template");
    p.use = optional_string(value, "use");
    p.template_file = optional_string(value, "template_file");
    p.file = detail::string_or_empty(json::member(value, "file"));
    const Json* sets = json::member(value, "target_sets");
    p.target_sets = target_set_names(sets == nullptr ? Json() : *sets);
    p.precedence = detail::as_i64(json::member(value, "precedence"));
    if (const Json* v = json::member(value, "value"); v != nullptr && !v->is_null()) p.value = *v;
    return p;
}

ExplainEntry read_explain_entry(const Json& element) {
    ExplainEntry entry;
    entry.path = detail::string_or_empty(json::member(element, "path"));
    if (const Json* v = json::member(element, "value"); v != nullptr && !v->is_null()) entry.value = *v;
    if (const Json* winner = json::member(element, "winner"); winner != nullptr && !winner->is_null()) {
        entry.contributions.push_back(Provenance::from_json(*winner));
    }
    if (const Json* overridden = json::array_member(element, "overridden")) {
        for (const Json& p : *overridden) entry.contributions.push_back(Provenance::from_json(p));
    }
    return entry;
}

std::vector<ExplainEntry> parse_explain_entries(const Json& reply) {
    std::vector<ExplainEntry> out;
    if (const Json* entries = json::array_member(reply, "entries")) {
        for (const Json& element : *entries) out.push_back(read_explain_entry(element));
    }
    return out;
}

std::vector<std::string_view> split_text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return lines;
}

std::string drop_vector_config_lines(std::string_view text) {
    std::string out;
    for (std::string_view line : split_text_lines(text)) {
        if (unicode::trim_start(line).starts_with("VECTOR_CONFIG=")) continue;
        out += line;
        out += '\n';
    }
    return out;
}

std::vector<std::string> split_table_cells(std::string_view line) {
    std::vector<std::string> cells;
    std::size_t pos = 0;
    while (true) {
        std::size_t comma = line.find(',', pos);
        std::size_t length = comma == std::string_view::npos ? std::string_view::npos : comma - pos;
        std::string_view piece = line.substr(pos, length);
        cells.emplace_back(unicode::trim(piece));
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return cells;
}

Result<std::vector<Json>> read_table_rows(const std::vector<std::string_view>& lines,
                                          const std::vector<std::string>& header) {
    std::vector<Json> rows;
    std::size_t row_number = 1;
    for (std::string_view line : lines) {
        if (is_blank(line)) continue;
        ++row_number;
        std::vector<std::string> cells = split_table_cells(line);
        if (cells.size() != header.size()) {
            return fail("row " + std::to_string(row_number) + ": " + std::to_string(cells.size()) + " cells for " +
                        std::to_string(header.size()) + " columns");
        }
        Json row = Json::object();
        for (std::size_t i = 0; i < cells.size(); ++i) row[header[i]] = std::move(cells[i]);
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<std::vector<Json>> read_csv_table(std::string_view text) {
    std::vector<std::string_view> lines = split_text_lines(text);
    std::size_t first = 0;
    while (first < lines.size() && is_blank(lines[first])) ++first;
    if (first == lines.size()) return fail("an empty table");
    std::vector<std::string> header = split_table_cells(lines[first]);
    std::vector<std::string_view> rest(lines.begin() + static_cast<std::ptrdiff_t>(first) + 1, lines.end());
    return read_table_rows(rest, header);
}

}  // namespace wm::output
