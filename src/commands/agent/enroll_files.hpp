#pragma once
// What the writers of `agent enroll` share: private writes (optionally given
// to the agent's group), paths under --root, copies of the client identity
// files, the group lookup, and the report printed once everything is written.
// Every writer reads the enrollment reply by key; there is no typed record.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"

namespace wm::output {
struct OutputContext;
}

namespace wm::commands::enroll {

// Access of the files that hold a credential or point to one.
inline constexpr unsigned kEnvFileMode = 0640;
inline constexpr unsigned kPlistMode = 0600;
inline constexpr unsigned kIdentityFileMode = 0640;

// The agent's group on the system under the root, looked up by name.
struct AgentGroup {
    std::string name;
    std::uint32_t id = 0;
};

// The numeric id of group `name` in "{root}/etc/group": the third field of
// the first line whose first field is `name` and whose third field is a
// decimal number (an optional "+"); nothing when the file cannot be read or
// no line qualifies.
std::optional<std::uint32_t> agent_group_id(const std::filesystem::path& root, std::string_view name);
// The group as AgentGroup, when the lookup finds it.
std::optional<AgentGroup> find_agent_group(const std::filesystem::path& root, std::string_view name);

// Writes `text` whole through a private write (a temporary file with `mode`,
// renamed over `path`; missing parent directories are made). With a group
// the file is given to it; where the system does not allow that, standard
// error gets "note: {path}: could not give it to group {name}: {error}" and
// the file stays written. Failure: "writing {path}: {error}".
void write_enrollment_file(const output::OutputContext& ctx, const std::filesystem::path& path, std::string_view text,
                           unsigned mode, const std::optional<AgentGroup>& group = std::nullopt);

// The root the files go under: --root joined onto the working directory.
std::filesystem::path root_directory(const output::OutputContext& ctx, const std::filesystem::path& root);
// A named absolute path ("/etc/vector/wendlemarch.toml") under that root.
std::filesystem::path path_under_root(const std::filesystem::path& root_dir, std::string_view named);

// path_under_root for a file the writers are about to write or edit. Inside
// an image (a root other than "/") no symbolic link is followed: a link on
// the way, or in place of the file, could lead out of the image onto this
// machine's own files, and is refused with "{path}: is a symbolic link
// inside {root}; not followed".
std::filesystem::path file_under_root(const std::filesystem::path& root_dir, std::string_view named);

// The bytes of a file about to be edited: the empty text when it does not
// exist (and only then); any other failure, a folder in its place included,
// is "{path}: {error}".
std::string read_file_to_edit(const std::filesystem::path& path);

// Writes `text` to a file that keeps its access: an existing regular file is
// replaced with its mode, owner and group kept; a missing one is created with
// mode 0644 (parent directories made with `make_parents`). Either way the new
// text goes to a temporary file first, so the file is never left half
// written. Failure: the system's error alone.
void write_plain_file(const std::filesystem::path& path, std::string_view text, bool make_parents);

// One identity file to place: a path from the command line and the named
// absolute path it goes to.
struct IdentityCopy {
    std::filesystem::path source;
    std::string target;
};
// Copies each source (joined onto the working directory) to its target under
// the root by a private write with the identity mode, skipping a source that
// already is the target (same canonical path). Returns the destinations in
// order, skipped ones included. A source that cannot be read or is not UTF-8
// text fails with "{source}: {error}".
std::vector<std::filesystem::path> copy_identity_files(const output::OutputContext& ctx,
                                                       const std::vector<IdentityCopy>& copies,
                                                       const std::filesystem::path& root_dir,
                                                       const std::optional<AgentGroup>& group = std::nullopt);

// A path as the report shows it: made absolute, "." and ".." resolved.
std::string shown_path(const output::OutputContext& ctx, const std::filesystem::path& path);

// The reply's `bootstrap` text; "the enrollment response has no bootstrap"
// when it is missing or not a string.
std::string required_bootstrap(const Json& reply);

// "enrolled {host} as {instance_id}{ (pending approval)}; wrote {paths, ", "}".
// The suffix only when `pending_approval` is the boolean true; an instance id
// that is missing or not a string is empty. Host, id and paths are shown as
// visible text, so a writer may append its next-step line after a line feed.
std::string report_line(std::string_view host, const Json& reply, const std::vector<std::string>& paths);

// The reply as JSON under --output json (with its credentials replaced by
// "(redacted)", since they went to the files), else `line` (built by
// report_line) and a line feed. A failed write to standard output is the
// error.
void print_enrollment_result(const output::OutputContext& ctx, const Json& reply, std::string_view line);

// A copy of the reply whose string members token, env, environment,
// bootstrap and settings_block read "(redacted)".
Json redacted_reply(const Json& reply);

}  // namespace wm::commands::enroll
