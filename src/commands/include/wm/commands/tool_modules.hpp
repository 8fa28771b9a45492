#pragma once
// The WebAssembly tool modules that telegraf-parse and vector-vrl run, and the
// agent version they are fetched for.
//
// Modules come from the server's catalog and are kept in the folder "wasm" of
// the cache directory: "{sha256}.wasm" holds a module's bytes, and the digest
// sidecar "{kind}-{version}-{name}.sha256" (slashes and backslashes of the
// version made "_") holds the digest of the module last fetched for that
// kind, version and name, and a line feed. A fetch asks the server with the
// cached digest as entity tag, so an unchanged module costs an empty 304
// answer; without a server the cached module is used. A cached module is used
// only when its bytes still have the sidecar's digest, and a sidecar counts
// only when it holds exactly 64 lower-case hexadecimal digits. Both files are
// written to a new temporary file in the folder and renamed into place, so a
// concurrent run never reads half a file.
//
// The folder "wasm/compiled" holds the plug-in host's precompiled modules.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "wm/core/expected.hpp"
#include "wm/core/json_fwd.hpp"
#include "wm/core/kinds.hpp"

namespace wm::commands {

class Call;

// The largest module accepted from the server or the cache (256 MiB).
inline constexpr std::uint64_t kMaxToolModuleBytes = 268'435'456;

// "{cache}/wasm" and "{cache}/wasm/compiled".
std::filesystem::path tool_module_folder(const std::filesystem::path& cache_dir);
std::filesystem::path compiled_module_folder(const std::filesystem::path& cache_dir);

// "{kind}-{version}-{name}.sha256" with "/" and "\" of the version made "_".
std::string tool_module_sidecar_name(AgentKind kind, std::string_view version, std::string_view name);
// "/api/v1/catalog/{kind}/{version}/wasm/{name}", version and name encoded as
// path segments.
std::string tool_module_path(AgentKind kind, std::string_view version, std::string_view name);

// The module's bytes: from the server, or from the cache when the server says
// it is unchanged or cannot be reached (then "offline ({cause}); using the
// cached module" goes to standard error). A module larger than `max_bytes`
// is refused. Throws the command error.
std::string fetch_tool_module(const Call& call, AgentKind kind, std::string_view version,
                              std::string_view name, std::uint64_t max_bytes = kMaxToolModuleBytes);

// Creates the directory and every missing parent; an existing one is fine.
// The error is the system's I/O error alone.
Expected<void> ensure_directory(const std::filesystem::path& dir);

// Creates "{cache}/wasm/compiled" as the plug-in host wants it (mode 0700
// for what it creates) and returns it.
std::filesystem::path prepare_compiled_module_folder(const std::filesystem::path& cache_dir);

// --- default agent version ---------------------------------------------------

struct VersionCount {
    std::int64_t count = 0;
    std::string version;
};

// A row of the version summary: its key's "version" (a non-empty string, else
// nothing) and its "count" (an integer in the signed 64-bit range, else 0).
std::optional<VersionCount> parse_version_count_row(const Json& row);
// The greater count wins; between equal counts the greater or equal version
// text (byte order), so the later of two equal rows.
VersionCount fold_most_common_version(VersionCount best, VersionCount next);
// The most common version among the rows of the reply's "groups"; nothing
// without a usable row.
std::optional<std::string> most_common_version(const Json& summary);

// The most common version among the tenant's agents of the kind, from
// GET /api/v1/agents/summary; "no {kind} agents to take the version from;
// give --version" (a usage error) without one.
std::string default_agent_version(const Call& call, AgentKind kind);

// The version to fetch modules for: `given` when present (refused as a path
// segment when empty, "." or ".."), else default_agent_version.
std::string tool_version(const Call& call, AgentKind kind, const std::optional<std::string>& given);

}  // namespace wm::commands
