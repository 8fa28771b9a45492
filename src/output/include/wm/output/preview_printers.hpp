#pragma once
// The printers of the server previews (`validate`, `explain`, `impact`) and of
// `log`. Under `--output json` each prints the reply unchanged; otherwise the
// text below, in one write. Server text is made visible line by line.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/records.hpp"

namespace wm::output {

// Tells whether a diagnostic's file is among the files asked about; empty
// when every file is.
using FileFilter = std::function<bool(std::string_view file)>;

// One format_diagnostic line per diagnostic of "diagnostics", except those
// whose file the filter rejects (their errors are counted), then
// "{ok|failed}: {files} file(s) changed, {artifacts} artifact(s) rendered"
// with " for {agent versions}" and "; {n} error(s) in other files" when there
// are.
void print_validate_report(const OutputContext& ctx, const Json& reply, const FileFilter& filter, bool ok);

// "{path} = {value or (removed)}" per entry, then "  ← {source}{annotation}
// {value}" per contribution; every line ends in "\n".
std::string write_provenance_entry(const std::vector<ExplainEntry>& entries);
void print_explain_report(const OutputContext& ctx, const Json& reply);

// The counters (agents changed, render errors, distinct artifacts, by kind)
// as detail lines, the groups table (one column per key, then AGENTS) and the
// "requirements:" lines; each part is left out when its data is missing.
// `keys` are the grouping keys asked for; none takes the first group's keys.
std::string format_impact_summary(const Json& impact, const std::vector<std::string>& keys);
void print_impact_report(const OutputContext& ctx, const Json& reply, const std::vector<std::string>& keys);

// REVISION, CREATED, AUTHOR, CHANGE SET, [CHANGE with a path], MESSAGE over "items".
void print_log_entries(const OutputContext& ctx, const Json& reply, bool with_path);

}  // namespace wm::output
