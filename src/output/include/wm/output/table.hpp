#pragma once
// Text tables, detail lines and the cell texts of JSON values: the one way
// every view turns a reply into text. Nothing here fails: a missing value
// shows as "-".
//
// Every cell, label and value is shown through visible_text (control
// characters, bidirectional overrides and bytes that are not UTF-8 escaped),
// so a reply cannot drive the terminal or forge a line. Table columns are
// measured in characters (Unicode scalar values) of that escaped form, not
// bytes or display columns; lines carry no trailing white space and end in
// "\n". The cell texts themselves (json_value_text and friends) stay raw.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wm/core/json_fwd.hpp"

namespace wm::output {

// One column of a list view: an upper-case header and a field, which is a
// member name or, when it begins with "/", a JSON pointer. A field ending in
// "_at" is shown as a time.
struct TableColumn {
    std::string_view header;
    std::string_view field;
};

// The cell texts of one row, in column order.
using TableRow = std::vector<std::string>;

// One line of a detail view: a label (without the colon) and a value.
struct DetailField {
    std::string label;
    std::string value;
};

// null "-", booleans "yes"/"no", numbers as JSON, strings as they are ("" is
// "-"), arrays joined by "," ("-" when empty), objects by their string
// display_name or else their key=value cells joined by "," ("-" when empty).
std::string json_value_text(const Json& value);
// "{key}={cell text}" per member, keys ascending.
std::vector<std::string> collect_key_value_cells(const Json& object);
// The cell text of a member (or of a JSON pointer); "-" when missing.
std::string json_field_text(const Json& item, std::string_view field);
// json_field_text, cut to whole seconds plus "Z" when it reads as an RFC 3339
// time ("2024-05-01T12:34:56.123Z" -> "2024-05-01T12:34:56Z").
std::string json_timestamp_text(const Json& item, std::string_view field);

TableRow build_table_row(const Json& item, const std::vector<TableColumn>& columns);
// One row per element when `list` is an array; otherwise the header line alone.
std::string format_json_table(const Json& list, const std::vector<TableColumn>& columns);
// The header line and one line per row; every cell but the last of a line is
// padded to its column's width plus two blanks. Only as many columns as there
// are headers are measured; further cells are written unpadded.
std::string format_table(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows);
void write_table_line(const std::vector<std::size_t>& widths, const std::vector<std::string>& cells, std::string& out);
void write_table_line(const std::vector<std::size_t>& widths, std::span<const std::string_view> cells, std::string& out);

// "{label}:{blanks} {value}\n" per field, values aligned after the longest label.
std::string format_field_lines(const std::vector<DetailField>& fields);
// The same with the label width given by the caller.
std::string render_detail_lines(const std::vector<DetailField>& fields, std::size_t width);

// HOST, KIND, VERSION, HEALTH, SYNC, DESIRED, APPLIED, FLAGS of a list of agents.
std::string format_agent_table(const Json& list);
// Its headers, and its rows (one per element of an array, none otherwise).
std::vector<std::string> agent_table_headers();
std::vector<TableRow> agent_table_rows(const Json& list);
TableRow agent_table_row(const Json& agent);
// The keys of every element's "attrs" object, element by element (duplicates kept).
std::vector<std::string> collect_attr_keys(const Json& list);
// "r{revision} {first 12 characters of hash}" of a configuration reference.
std::string revision_hash_text(const Json& reference);
// The value of the first "{name}=" line of an environment file, trimmed; none
// when absent or blank.
std::optional<std::string> env_file_value(std::string_view text, std::string_view name);
// "Template/nginx" -> "template:nginx".
std::string object_ref_text(std::string_view reference);

}  // namespace wm::output
