#pragma once
// Puppet Hiera 5 data that configures Telegraf ("telegraf::*" keys) as
// Telegraf layers. Every hierarchy level is a precedence band (100 apart, the
// first and most specific level highest); every data file that a level's
// paths match and that sets Telegraf keys is one layer whose selector holds
// the values the paths' interpolations matched: with
// nodes/%{trusted.certname}.yaml the file nodes/web01.yaml gives a layer for
// host.name = web01.
//
// Puppet's first-found lookup, where the most specific level replaces the
// others, is not reproduced: layers add up, and the import warns about the
// plugin sections that several data files set.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/expected.hpp"
#include "wm/core/json_fwd.hpp"
#include "wm/importers/framework/layers.hpp"

namespace wm::importers::hiera {

// A data directory is walked at most this many directories deep, and lists
// at most this many directories (links to one directory from several places
// would otherwise multiply the walk).
inline constexpr int kMaxDataDirectoryDepth = 32;
inline constexpr std::size_t kMaxDataDirectories = 10'000;

// The data files below `data_dir` with the extension yaml or yml (exactly),
// as paths relative to it: entries in byte order of their names, a
// subdirectory (links followed) listed in its place. A directory that cannot
// be listed gives nothing. A directory already on the current walk (same
// device and inode, reached through a link) is not entered again: the note
// "{shown}/{relative}: directory loop; skipped" goes to `notes` instead, once;
// likewise "{shown}/{relative}: more than 32 directories deep; skipped" and,
// after `max_directories` listings, "{shown}: more than {max} directories; the
// rest skipped". `shown` is how the data directory appears in notes.
std::vector<std::filesystem::path> list_data_files(const std::filesystem::path& data_dir, std::string_view shown,
                                                   std::vector<std::string>& notes,
                                                   std::size_t max_directories = kMaxDataDirectories);

// One piece of a hierarchy path: literal text (which may hold '*') or the
// text of an interpolation "%{...}" exactly as written.
struct PathSegment {
    enum class Kind : std::uint8_t { Literal, Variable };
    Kind kind;
    std::string text;

    bool operator==(const PathSegment&) const = default;
};

// "nodes/%{trusted.certname}.yaml" as the literal "nodes/", the variable
// "trusted.certname" and the literal ".yaml"; a "%{" without "}" is literal.
std::vector<PathSegment> split_path_pattern(std::string_view pattern);

// A variable and the text it matched.
struct Capture {
    std::string variable;
    std::string value;

    bool operator==(const Capture&) const = default;
};

// Whether the pattern matches the whole relative path. A variable matches a
// non-empty run without '/', a '*' any run without '/' (the empty one too);
// earlier ones take the shortest text that lets the rest match. On a match
// the captures are appended in pattern order; otherwise `captures` is
// unchanged.
bool match_path_pattern(const std::vector<PathSegment>& pattern, std::string_view path,
                        std::vector<Capture>& captures);

// The Telegraf table of one data file's mapping: the agent settings
// (telegraf::interval, ...) under `agent`, telegraf::inputs, outputs,
// processors, aggregators and global_tags as they are. Other "telegraf::"
// keys go to `unknown_keys` in key order; other keys are ignored.
Json hiera_data_to_telegraf_toml(const Json& data, std::vector<std::string>& unknown_keys);

// The label key of an interpolated variable: trimmed, looked up in `facts`,
// then with leading "::", "facts." and "trusted.extensions." removed and
// looked up again; the host-name facts (fqdn, clientcert, networking.fqdn,
// trusted.certname) give "host.name". The result may be no valid label key.
std::string label_key_for_variable(std::string_view variable, const std::map<std::string, std::string>& facts);

// The layers of the Hiera 5 hierarchy in `dir` (holding hiera.yaml), in
// hierarchy order, then pattern order, then file order, with the notes that
// belong to no one layer. Errors: "reading {path}", "hiera.yaml: not valid
// YAML", "hiera.yaml: only Hiera 5 hierarchies are imported", "hiera.yaml: no
// hierarchy", "reading {source}", "{source}: not valid YAML", "not
// representable as TOML", the builder's errors, and "no data file of {path}
// sets telegraf::*".
Expected<HieraImport> import_hiera(const std::filesystem::path& dir, const HieraImportOptions& options);

}  // namespace wm::importers::hiera
