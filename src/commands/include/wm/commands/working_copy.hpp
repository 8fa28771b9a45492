#pragma once
// The working copy: a directory (the root) holding the spec files of one
// revision at their spec paths, beside `.wendlemarch/` with the base tree
// (`.wendlemarch/base/`, the files exactly as the server sent them) and
// `.wendlemarch/base.json` (the BaseInfo record).
//
// Every tree operation works one directory descriptor at a time and never
// follows a symbolic link below the directory it was given: walks skip links,
// hidden entries, names that are not UTF-8 and anything that is not a regular
// file; writes go to a hidden temporary file that is renamed over its name.
// A pull fills the base tree beside the old one and swaps it in whole; a
// rebase stages the changed base files, records the update in a journal
// (`.wendlemarch/base.journal`) and then moves them in, writing base.json
// last. Opening a working copy finishes an update a crash left recorded, so
// a crash leaves at worst a hidden file that walks skip, and base.json with
// the base tree of its revision, never a mix.
//
// Spec paths are "/"-separated and accepted by spec::is_valid_spec_path.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "wm/api/request.hpp"
#include "wm/commands/base_info.hpp"
#include "wm/core/diagnostic.hpp"
#include "wm/core/expected.hpp"
#include "wm/core/interrupt.hpp"

namespace wm::commands {

// Spec path to file bytes, in byte order of the path.
using SpecFileMap = std::map<std::string, std::string>;
// Spec path to the new bytes, or nothing for a file deleted locally.
using Overlay = std::map<std::string, std::optional<std::string>>;

// Files larger than this are refused, in trees and in revision archives.
inline constexpr std::uint64_t kMaxSpecFileBytes = 16u << 20;
// A revision archive may unpack to at most this many bytes in all.
inline constexpr std::uint64_t kMaxArchiveBytes = 1u << 30;

// What validation said of one file, kept for the length of one command so a
// file compared with its base and then shown is validated once.
class ValidationCache {
public:
    struct Outcome {
        std::optional<std::string> canonical;  // when the file was accepted
        std::vector<Diagnostic> diagnostics;   // otherwise, never empty
    };

    const Outcome& check(std::string_view path, std::string_view bytes);

private:
    struct Entry {
        std::string bytes;
        Outcome outcome;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

struct WorkingCopy {
    std::filesystem::path root;  // as found: neither normalised nor made absolute
    BaseInfo base;

    // The deepest directory from `start` upwards (lexically, nothing resolved)
    // holding `.wendlemarch/base.json` as a regular file, or nothing. A file
    // that cannot be read or parsed is "reading {path}" with the cause. An
    // update of the base tree that a crash interrupted is finished first.
    static Expected<std::optional<WorkingCopy>> discover(const std::filesystem::path& start);
    // discover, with nothing found being "not in a working copy (run
    // `wendlectl spec pull` first)".
    static Expected<WorkingCopy> open(const std::filesystem::path& start);

    std::filesystem::path metadata_dir() const { return root / ".wendlemarch"; }
    std::filesystem::path base_dir() const { return root / ".wendlemarch" / "base"; }

    Expected<SpecFileMap> read_base() const;
    Expected<SpecFileMap> read_working() const;
    // The working files against the base tree.
    Expected<Overlay> changes(ValidationCache* cache = nullptr) const;

    // Makes `dir` (created with its parents) a working copy of `revision`:
    // removes the working files of the old base that `tree` lacks, writes every
    // file of `tree`, then the base tree and base.json (without change set).
    // A `.wendlemarch` or base tree that is not a real directory is refused
    // before anything is written.
    static Expected<WorkingCopy> checkout(const std::filesystem::path& dir, std::int64_t revision,
                                          const SpecFileMap& tree);
    // Moves the working copy to `revision`, whose files are `tree`: writes
    // (or removes) the working files of `updates` in path order while the
    // base files that differ from `current` (the base tree as read) are
    // staged, then records the update, updates the base tree in place and
    // writes base.json (base.revision = revision). A failure before the
    // record leaves base.json and the base tree at the old revision; after
    // it, the next opening of the working copy finishes the update.
    Expected<void> move_to(std::int64_t revision, const Overlay& updates, const SpecFileMap& tree,
                           const SpecFileMap& current);
    // Fills `.wendlemarch/base.new`, swaps it with `.wendlemarch/base` and
    // removes the old tree.
    Expected<void> write_base(const SpecFileMap& tree) const;
    // base.json from `base`.
    Expected<void> write_base_info() const;
    // Writes the working file, or removes it (and parents left empty) when
    // `content` is nothing.
    Expected<void> apply_file(std::string_view spec_path, const std::optional<std::string>& content) const;

    // The path the user gave, relative to the root ("" for the root itself),
    // or "{given} is outside the working copy {root}".
    Expected<std::string> relative_path(const std::filesystem::path& cwd, std::string_view given) const;
};

// Every spec file below `dir`: an absent directory gives an empty map.
Expected<SpecFileMap> read_spec_tree(const std::filesystem::path& dir);
// One file below `top`, replacing what is at its name; missing directories
// are created, a symbolic link on the way is refused ("writing {target}").
Expected<void> write_tree_file(const std::filesystem::path& top, std::string_view spec_path,
                               std::string_view content);
// Removes the file (absent is no error) and the directories it leaves empty,
// up to but never including `top`.
Expected<void> remove_tree_file(const std::filesystem::path& top, std::string_view spec_path);

// `path` below `top` as "/"-joined names (whole components compared); a path
// not below `top` gives all of its names.
std::string relative_spec_path(const std::filesystem::path& top, const std::filesystem::path& path);
// "." dropped, ".." removing the name before it (nothing goes above the
// root), nothing looked up on disk; a relative path with nothing left is empty.
std::filesystem::path normalize_path(const std::filesystem::path& path);

// Equal bytes, or a working file whose canonical text is the base's bytes.
bool spec_files_equal(std::string_view path, std::string_view working, std::string_view base,
                      ValidationCache* cache = nullptr);
Overlay compute_overlay(const SpecFileMap& base, const SpecFileMap& working, ValidationCache* cache = nullptr);
// "added", "deleted" or "modified".
std::string_view change_kind(const SpecFileMap& base, std::string_view path, const std::optional<std::string>& entry);
// Whether a spec path is selected by a set of paths given by the user: an
// empty set selects all; a filter selects itself and what lies below it.
bool path_matches_filters(std::string_view path, const std::set<std::string>& filters);

// How much a revision archive may unpack to.
struct ArchiveLimits {
    std::uint64_t entry_bytes = kMaxSpecFileBytes;
    std::uint64_t total_bytes = kMaxArchiveBytes;
};

// The spec files of a gzip-compressed tar archive. Only regular files are
// kept (links, directories, devices and sparse entries are skipped); every
// name must be a UTF-8 spec path; a path that is also the directory of
// another is refused.
Expected<SpecFileMap> read_spec_archive(std::string_view bytes, const ArchiveLimits& limits = {});

// The number of the latest revision on the server: the reply's integer
// "revision", else "no revision in {reply}".
Expected<std::int64_t> fetch_latest_revision(api::ApiClient& client, Interrupt& interrupt = process_interrupt());
// The spec files of one revision (read_spec_archive of its archive).
Expected<SpecFileMap> fetch_revision_tree(api::ApiClient& client, std::int64_t revision,
                                          Interrupt& interrupt = process_interrupt());

// What the server says of the change set base.json names: gone (HTTP 404),
// finished (its "state" is "merged" or "closed") or anything else. The id
// goes into the path through change_set_path as a value read from a file:
// "", "." and ".." are an error, never a request.
enum class ChangeSetStanding { Absent, Finished, Other };
Expected<ChangeSetStanding> look_up_change_set(api::ApiClient& client, const ChangeSetRef& change_set,
                                               Interrupt& interrupt = process_interrupt());

}  // namespace wm::commands
