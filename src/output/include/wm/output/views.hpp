#pragma once
// What a command shows of a reply in table mode, and the one place that
// chooses between that and JSON. A printer builds a view of its reply;
// show() prints the value unchanged as pretty JSON under `--output json`
// and otherwise renders the view, which it builds only then.
//
//   void print_hosts_list(const OutputContext& ctx, const Json& reply) {
//       show(ctx, reply, [](const Json& r) { return items_view(r, kHostColumns); });
//   }
//
// Three shapes cover the printers: a list view (a column table and the lines
// under it), a detail view (aligned field lines, then sections that each hold
// a table or lines) and a text view (lines). Server text in a view is made
// visible when it is rendered (visible_text.hpp): cells and field values by
// the table functions, every other line here. A raw view is written as built,
// for file contents that the printer shows as it decides.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/table.hpp"

namespace wm::output {

struct ListView {
    std::vector<std::string> headers;
    std::vector<TableRow> rows;
    std::vector<std::string> footer;  // lines under the table
};

// The columns over the elements of `list` (no rows when it is not an array).
ListView column_view(const Json& list, const std::vector<TableColumn>& columns);
// The same over the reply's "items".
ListView items_view(const Json& reply, const std::vector<TableColumn>& columns);

struct DetailView {
    // A block after the field lines: a heading line after a blank line (no
    // heading: neither), then a formatted table or text lines, each line
    // indented by `indent` blanks.
    struct Section {
        std::string heading;
        std::string table;
        std::vector<std::string> lines;
        std::size_t indent = 2;
    };
    std::vector<DetailField> fields;
    std::vector<Section> sections;
};

struct TextView {
    std::vector<std::string> lines;
};

// The view of one line.
inline TextView line_view(std::string line) { return TextView{{std::move(line)}}; }

// Text written exactly as built (a file's content, made visible or not by the
// printer).
struct RawView {
    std::string text;
};

std::string render(const ListView& view);
std::string render(const DetailView& view);
std::string render(const TextView& view);
inline std::string render(const RawView& view) { return view.text; }

// The pretty JSON form of `value` and "\n".
std::string json_text(const Json& value);

// What show() writes: `value` as JSON when `json`; otherwise render(build(value)).
template <class Build>
std::string view_text(bool json, const Json& value, Build&& build) {
    if (json) return json_text(value);
    return render(build(value));
}

// view_text on standard output, with the mode of the global --output.
template <class Build>
void show(const OutputContext& ctx, const Json& value, Build&& build) {
    ctx.write_str(view_text(ctx.json, value, std::forward<Build>(build)));
}

}  // namespace wm::output
