#pragma once
// Orders and filters of lists that several command families share: the order
// of version texts (the newest catalog bundle), the order in which a
// directory's entries are walked, and three filters and maps over JSON lists.
// (The runner table's row order is the runner printer's, wm/output/runner.hpp.)
// Pure functions; none fails.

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
