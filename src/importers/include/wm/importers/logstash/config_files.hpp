#pragma once
// The configuration files of a Logstash pipeline directory: regular files
// (symbolic links followed) whose names do not end in "~". Subdirectories are
// not entered and no extension is required.

#include <filesystem>
#include <vector>

#include "wm/core/expected.hpp"

namespace wm::importers::logstash {

// True for an existing regular file, reached through links, whose name (read
// as UTF-8 with bad sequences replaced) does not end in "~". False otherwise,
// also when the file's metadata cannot be read.
bool is_logstash_config_file(const std::filesystem::path& path);

// The full paths of the directory's configuration files, in the order the
// system lists them; entries that cannot be read are skipped. A directory
// that cannot be opened fails with "reading {directory}" around the system's
// error.
Expected<std::vector<std::filesystem::path>> list_config_files(const std::filesystem::path& directory);

}  // namespace wm::importers::logstash
