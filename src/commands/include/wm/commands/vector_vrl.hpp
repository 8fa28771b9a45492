#pragma once
// vector-vrl: a VRL program (the source of a Vector remap transform) run on
// local event files by the catalog's VRL module for a Vector version, with
// enrichment tables from local files; prints the compiler's diagnostics and
// what became of each event.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/core/result.hpp"

namespace wm::plugins {
struct VrlRequest;
struct VrlResponse;
}  // namespace wm::plugins

namespace wm::commands {

class Call;

struct VectorVrlArgs {
    std::optional<std::string> version;
    std::filesystem::path program;
    std::optional<std::string> time;
    std::optional<std::string> timezone;
    std::vector<std::string> tables;  // NAME=FILE, in command-line order
    std::vector<std::filesystem::path> events;
};

// The events of one file: the elements of a JSON array, one JSON value, or
// JSON lines (blank lines skipped). A line that is no JSON fails with
// "{path}:{line}: {reader message}" (a usage error); an empty file has none.
std::vector<Json> read_events_text(std::string_view text, std::string_view path);

// The rows of an enrichment table: a JSON array of objects, or else CSV with a
// header line (cells split at every "," and trimmed, all strings). Fails with
// "an empty table", "a JSON table is an array of objects" or
// "row {n}: {cells} cells for {columns} columns".
Result<std::vector<Json>> read_enrichment_table(std::string_view text);

// NAME and FILE of a --table argument, split at the first "="; without one
// "--table {argument}: expected NAME=FILE" (a usage error).
std::pair<std::string, std::string> split_table_arg(const std::string& argument);

// The request: the program's text, the events and the tables, read from the
// paths joined to `cwd` within the plug-in request limit.
plugins::VrlRequest build_vector_vrl_request(const VectorVrlArgs& args, const std::filesystem::path& cwd);

// The text form: the diagnostics, then per result its output as compact JSON
// or "# dropped (abort)", and its error; then the summary line. Text of the
// module's reply is made visible.
std::string vector_vrl_text(const plugins::VrlResponse& reply);
// 3 when the program did not compile or an event raised an error, else 0.
int vector_vrl_exit_code(const plugins::VrlResponse& reply);

// The whole command.
int run_vector_vrl_command(const VectorVrlArgs& args, const Call& call);

}  // namespace wm::commands
