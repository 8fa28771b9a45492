#pragma once
// Orders and filters of lists that several command families share: the order
// of version texts (the newest catalog bundle), the order of the runner
// table's rows, the order in which a directory's entries are walked, and three
// filters and maps over JSON lists. Pure functions; none fails.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/core/kinds.hpp"

namespace wm::commands {

// --- versions ---------------------------------------------------------------

// The sort key of a version text: the text trimmed of white space, leading
// lower-case "v" characters dropped (`text`); the part before the first "-"
// or "+" split at "." into major, minor and patch, each a decimal number or 0
// (missing, empty, not all digits, or too large).
struct VersionKey {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string text;
};

VersionKey version_sort_key(std::string_view version);
// By major, minor and patch, then by the key's text byte by byte (a prefix
// first). Versions with equal keys are neither less nor greater: sort stably.
bool version_less(std::string_view a, std::string_view b);

// --- runner table -----------------------------------------------------------

// A row of the runner table: the value of the grouping label ("-" when the
// runner has none, empty when no grouping was asked for) and the cells.
struct RunnerRow {
    std::string group;
    std::vector<std::string> cells;
};

// Rows of the group "-" come after every other group; otherwise groups, then
// cells one by one, compare byte by byte, a row whose cells run out first
// coming first.
bool runner_row_less(const RunnerRow& a, const RunnerRow& b);
// `rows` is sorted up to its last row; moves that row behind every row that
// does not sort after it (so equal rows keep their input order).
void insert_sorted_runner_row(std::vector<RunnerRow>& rows);

// --- directory walk ---------------------------------------------------------

// The entries of one directory sorted by file name, byte by byte.
std::vector<std::filesystem::directory_entry> sort_dir_entries_by_name(
    std::vector<std::filesystem::directory_entry> entries);

// --- JSON lists -------------------------------------------------------------

// The agents (an array; anything else counts as empty) whose "kind" is the
// kind's name; all of them without a kind.
Json filter_agents_by_kind(const Json& agents, std::optional<AgentKind> kind);
// The runs (an array; anything else counts as empty) whose "result" is not
// the string "passed".
Json drop_passed_runs(const Json& runs);
// [{"content": ..., "path": ...}, ...] in the pairs' order; a pair is (path, content).
Json module_file_objects(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace wm::commands
