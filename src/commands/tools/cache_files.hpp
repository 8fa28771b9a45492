#pragma once
// Files of the tool-module cache. The folder may hold anything a crashed or
// concurrent run left there, so reading never blocks on a special file and
// never takes more than a limit, and writing never opens an existing file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "wm/core/expected.hpp"

namespace wm::commands::tools {

// The file's bytes; nothing when it is not a regular file or holds more than
// `max_bytes`. The error is the system's I/O error alone.
Expected<std::optional<std::string>> read_cache_file(const std::filesystem::path& file, std::uint64_t max_bytes);

// Writes `bytes` to a newly created temporary file in `dir` and renames it to
// `dir/name`, replacing what was there. The error is the system's I/O error
// alone; the temporary file is removed on failure.
Expected<void> replace_cache_file(const std::filesystem::path& dir, std::string_view name, std::string_view bytes);

}  // namespace wm::commands::tools
