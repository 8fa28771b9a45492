#pragma once
// The on-disk cache of precompiled modules. Its files are untrusted input: a
// file is used only when it is a private regular file of this user whose
// header names the module's digest and whose payload matches the checksum in
// the header; the payload is then still checked by the runtime when it is
// deserialized, and the host uses the module only when the module inside has
// that digest too. Files are written to an exclusively created private
// temporary file and renamed into place.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "wm/plugins/plugin_error.hpp"

namespace wm::plugins::detail {

// Creates `dir` and every missing parent with mode 0700. Failure: Cache with
// `dir` as the path.
std::optional<PluginError> create_private_directories(const std::filesystem::path& dir);

// The runtime's serialized module held in `file` for module `id`, or nothing
// when the file is missing, unreadable or not acceptable.
std::optional<std::vector<std::uint8_t>> read_cache_file(const std::filesystem::path& file, const ModuleId& id);

// Writes the serialized module for `id` to a new temporary file in `dir`
// ("tmp{pid}-{counter}") and renames it to `file`. Failure: Cache with the
// temporary file (writing) or `file` (renaming) as the path.
std::optional<PluginError> write_cache_file(const std::filesystem::path& dir, const std::filesystem::path& file,
                                            const ModuleId& id, std::span<const std::uint8_t> serialized);

}  // namespace wm::plugins::detail
