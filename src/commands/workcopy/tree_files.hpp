#pragma once
// Reading and writing spec files below one top directory through directory
// descriptors: every name below the top is opened with O_NOFOLLOW, so a
// symbolic link planted inside the tree can neither redirect a write nor
// feed a read.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "wm/commands/working_copy.hpp"
#include "wm/core/expected.hpp"
#include "wm/core/unique_file.hpp"

namespace wm::commands::tree {

// An owned file descriptor; -1 for none.
using Fd = FileDescriptor;

// Opens `path` as a directory, following a link at `path` itself (the caller
// chose it). With `create`, missing directories are made first.
Expected<Fd> open_directory(const std::filesystem::path& path, bool create);

// The directory `name` inside `parent`, never through a link. Absent gives an
// empty Fd unless `create`; a link or other non-directory gives
// "{shown} is a symbolic link" / "{shown} is not a directory".
Expected<Fd> open_child_directory(int parent, const std::string& name, const std::filesystem::path& shown,
                                  bool create);

// Removes `name` inside `parent` and, when it is a directory, everything in
// it, without following links.
Expected<void> remove_all_at(int parent, const std::string& name, const std::filesystem::path& shown);

// Writes and removes files below one top directory. Files are written in
// whatever order callers choose; the directories of the last file stay open,
// so files written in path order open each directory once.
class TreeWriter {
public:
    enum class Mode {
        Replace,  // a hidden temporary file renamed over the name
        Fresh,    // created exclusively in place (the directory is new and ours)
    };

    TreeWriter(Fd top, std::filesystem::path top_path) : top_(std::move(top)), top_path_(std::move(top_path)) {}

    // "writing {target}" around the cause.
    Expected<void> write(std::string_view spec_path, std::string_view content, Mode mode = Mode::Replace);
    // The same for any file below the top ("frames/0007.png"): every
    // "/"-separated name must be a plain one (not empty, "." or "..").
    Expected<void> write_file(std::string_view relative, std::string_view content, Mode mode = Mode::Replace);
    // Makes `spec_path` below `from` (a directory written by a TreeWriter, so
    // holding no links) a second name of the same file here, missing
    // directories created. False when that cannot be done or the name turns
    // out not to be a regular file of `size` bytes: the caller writes it.
    bool link(std::string_view spec_path, int from, std::size_t size);
    // Moves `spec_path` below `from` (a directory written by a TreeWriter)
    // to the same name here, replacing what is there; missing directories
    // are created. False when `from` holds no such name ("writing {target}"
    // around any other cause).
    Expected<bool> take(std::string_view spec_path, int from);
    // "removing {target}" around the cause; an absent file is no error.
    // Directories left empty are removed, up to but not including the top.
    Expected<void> remove(std::string_view spec_path);

private:
    // write, once the path is known to be one of plain names.
    Expected<void> write_checked(std::string_view relative, std::string_view content, Mode mode);
    // The directory holding `spec_path`'s file, opening (and with `create`
    // making) what is missing of the chain. An empty Fd* means absent.
    Expected<int> parent_of(std::string_view spec_path, bool create);

    Fd top_;
    std::filesystem::path top_path_;
    std::vector<std::pair<std::string, Fd>> chain_;  // open directories below the top
    std::string temp_prefix_;  // ".wm-write-{pid}-"
    unsigned temp_counter_ = 0;
};

// Every spec file below the directory `top` (see read_spec_tree).
Expected<SpecFileMap> read_tree(const std::filesystem::path& top);
// Whether read_tree would find at least one spec file; reads no file and
// stops at the first.
Expected<bool> holds_spec_file(const std::filesystem::path& top);

// A regular file, read whole through an open descriptor: at most
// kMaxSpecFileBytes, else "larger than 16 MiB". Nothing when the descriptor
// is not a regular file.
Expected<std::optional<std::string>> read_regular(int fd);

}  // namespace wm::commands::tree
