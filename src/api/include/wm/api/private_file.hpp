#pragma once
// Files that hold credentials (the configuration file, agent enrollment
// files) are written whole into "{path}.tmp", created exclusively with the
// given mode and without following links, flushed to disk and renamed onto
// the path, so a reader never sees a partly written file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wm::api {

enum class ParentDirs {
    Create,     // missing parent directories are made
    MustExist,  // a missing parent directory is the write's error (a path the user gave)
};

// Errors are the system's error alone; the file at `path` then stays as it
// was and no temporary file is left.
void write_private_file(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0600,
                        ParentDirs parents = ParentDirs::Create);

// The same, and the file is given to group `group_id` (the temporary file's
// group changes before the rename, so the target never has the wrong one).
// When the system does not allow that change (the caller is no member of the
// group and not privileged), the file is written all the same with the
// caller's group, and the refusal's text is returned; nothing otherwise.
std::optional<std::string> write_private_file_for_group(const std::filesystem::path& path, std::string_view bytes,
                                                        unsigned mode, std::uint32_t group_id,
                                                        ParentDirs parents = ParentDirs::Create);

// Replaces the existing regular file at `path` the same way (temporary file,
// flushed, renamed over it), giving the new file the old one's mode, owner
// and group, so an edited file is either the old one or the complete new
// one. Where the system does not allow the old owner, the caller keeps it.
// A missing file or one that is not a regular file is the error.
void replace_file_keeping_access(const std::filesystem::path& path, std::string_view bytes);

}  // namespace wm::api
