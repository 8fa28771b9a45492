#pragma once
// What `suite run` shows while it follows a run, computed from one poll's
// reply and the state kept across polls; nothing here writes. The live case
// table grows on standard output as cases finish and failed tries are
// retried; the waiting notes tell on standard error why cases have not
// started. A line or a note is shown at most once per command: the keys of
// what was shown are kept for the whole command and never cleared.

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/duration.hpp"
#include "wm/core/expected.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::commands {

// The live case table of one command.
struct LiveCaseTable {
    // One per column of the case table, fixed from the reply that started
    // the run; a longer later cell pushes the rest of its own line only.
    std::vector<std::size_t> widths;
    // "header" once the header line is out, and "{label}#{try as JSON}" per
    // line shown (a retry line or a finished case's row).
    std::set<std::string> printed;
};

// The widths of the case table's columns for `run`: each header's; TEST as
// wide as the longest case label; RESULT at least 14; TRY wide enough for
// the run's last try ("3 of 3").
std::vector<std::size_t> live_case_table_widths(const Json& run);

// The lines this poll adds to the live table, in the order of "cases": a
// "{label} {status} (try {n} of {m}), retrying[: {message}]" line per earlier
// try not shown yet, and the row of each case that finished under a try not
// shown yet; the header line goes before the first of them in the command.
// Adds what it returns to `printed`.
std::string render_live_case_progress(const Json& run, std::set<std::string>& printed,
                                      const std::vector<std::size_t>& widths);

// Appends the header line to `out` unless `printed` holds "header" (which
// it then does).
void live_case_table_header(const Json& run, const std::vector<std::size_t>& widths, std::set<std::string>& printed,
                            std::string& out);

// One line of cells: every cell but the last padded to max(its column's
// width, its own width) + 2 characters (a column beyond `widths` has width
// 0), trailing blanks removed, "\n" at the end. Cells are made visible.
std::string format_fixed_width_row(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths);

// The waiting notes of this poll: cases that wait for the same reason are
// one note, "{label}: {message}" for one case or "{n} cases {message}" for
// more, and a reason already noted in this command gives none. A case
// waiting for runners of which one is ready, or claimed without a runner
// note, gives no note. Adds the reasons noted to `printed`.
std::vector<std::string> suite_run_waiting_notes(const Json& run, std::set<std::string>& printed);

// The option's duration; "{option} {text}: {reason}" (a usage error) when
// the text is no duration.
Expected<Duration> parse_duration_option(std::string_view option, std::string_view text);

}  // namespace wm::commands
