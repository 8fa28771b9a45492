#pragma once
// The printers of `spec pull`, `status`, `diff`, `rebase` and the `import` commands. Under `--output json` each prints
// its value unchanged; otherwise the lines below.

#include <cstddef>
#include <functional>
#include <string_view>

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"

namespace wm::output {

// {"dir", "files", "revision"}: "r{revision}: {files} files in {dir}".
void print_pull_result(const OutputContext& ctx, const Json& result);

// {"base_revision", "change_set", "files": [{"change", "path"}], "root"}:
// "base r{n}" with ", change set CS-{number}" and " ({state} when last
// submitted)" when there are, then "no changes" or one "{A|D|M} {path}" per
// file. `findings` counts the findings of an added or modified file; only the
// text form asks, one file at a time, and a count above 0 appends
// "  ({count} syntax error(s))".
void print_status(const OutputContext& ctx, const Json& status,
                  const std::function<std::size_t(std::string_view path)>& findings);

// {"items": [{"files", "instances", "path", "source", "warnings", ...}]}: per
// item "{source} → {path} ({n} instance(s))", then "  + {file}" per file and
// "  warning: {text}" per warning.
void print_import_report(const OutputContext& ctx, const Json& report);

// File text built from working files (diffs): written as it is to a pipe or
// a file, so that it can be applied; on a terminal its control characters
// are shown, its lines and tabs kept.
void print_file_text(const OutputContext& ctx, std::string_view text);

// {"changed", "conflicts", "from", "revision"}: "rebased: r{from} → r{revision}"
// and "files updated: {n}" as field lines, then "conflict: {path}" per
// conflict. Without "from": "already at the latest revision r{revision}".
void print_rebase_result(const OutputContext& ctx, const Json& result);

}  // namespace wm::output
