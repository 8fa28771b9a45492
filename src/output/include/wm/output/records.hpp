#pragma once
// Small records built from local data or read out of replies: the import
// report item, the files of `suite run --files`, the changes of a preview
// request, the entries of an `explain` reply, the Vector defaults file
// without its config line, and the rows of a comma-separated enrichment
// table. Pure functions; only read_table_rows can fail.
//
// Included by the few views that use these records only: it brings in the
// full JSON header because the records hold JSON values.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json.hpp"
#include "wm/core/result.hpp"

namespace wm::output {

// --- import report ----------------------------------------------------------

// What the import report shows of one imported layer.
struct ImportReportFields {
    std::string source;                   // the layer's source text
    std::string path;                     // path of the layer file
    std::vector<std::string> instances;   // instance keys
    std::vector<std::string> files;       // paths of the extra files (no contents)
    std::vector<std::string> secrets;     // secret entries
    std::vector<std::string> warnings;
};
// {"files", "instances", "path", "secrets", "source", "warnings"}; empty
// lists give empty arrays.
Json import_report_item(const ImportReportFields& layer);

// --- request bodies ---------------------------------------------------------

// [{"content", "path"}, ...] in path order.
Json suite_file_entries(const std::map<std::string, std::string>& files);
// [{"content": text or null, "path"}, ...] in path order; none is a deleted file.
Json preview_change_entries(const std::map<std::string, std::optional<std::string>>& overlay);

// --- explain entries --------------------------------------------------------

// One directive behind an explained value.
struct Provenance {
    std::optional<std::string> directive;  // unset for "set", "absent" or a non-string
    std::optional<std::string> object;
    std::optional<std::string> template_ref;  // the reply's "template"
    std::optional<std::string> use;
    std::optional<std::string> template_file;
    std::string file;
    std::vector<std::string> target_sets;
    std::optional<std::int64_t> precedence;
    std::optional<Json> value;  // unset when missing or null

    static Provenance from_json(const Json& value);
    bool operator==(const Provenance&) const = default;
};

struct ExplainEntry {
    std::string path;
    std::vector<Provenance> contributions;  // the winner first, then the overridden ones
    std::optional<Json> value;              // unset when the value is not set

    bool operator==(const ExplainEntry&) const = default;
};

ExplainEntry read_explain_entry(const Json& element);
// One entry per element of the reply's "entries"; none when it is not an array.
std::vector<ExplainEntry> parse_explain_entries(const Json& reply);

// --- line-based files -------------------------------------------------------

// Lines split at "\n", a "\r" before it removed; a final line feed does not
// start an empty last line.
std::vector<std::string_view> split_text_lines(std::string_view text);

// The Vector defaults file without the lines that set VECTOR_CONFIG; every
// kept line ends in "\n".
std::string drop_vector_config_lines(std::string_view text);

// Cells of a table line: split at every ",", each trimmed of white space.
std::vector<std::string> split_table_cells(std::string_view line);
// The data lines after the header (blank lines skipped) as objects of column
// name to cell text; fails with "row {}: {} cells for {} columns".
Result<std::vector<Json>> read_table_rows(const std::vector<std::string_view>& lines,
                                          const std::vector<std::string>& header);
// A whole comma-separated table: the first non-blank line is the header;
// fails with "an empty table" when there is none.
Result<std::vector<Json>> read_csv_table(std::string_view text);

}  // namespace wm::output
