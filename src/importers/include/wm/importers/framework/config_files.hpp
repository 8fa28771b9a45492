#pragma once
// Agent configuration files as the importers read them: one helper for every
// file, with the same errors, size cap and text check, and the limits under
// which their TOML is read.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/expected.hpp"
#include "wm/core/toml_text.hpp"

namespace wm::importers {

inline constexpr std::size_t kMaxAgentConfigBytes = 16u << 20;

// The whole file as UTF-8 text. Failures are "reading {path}" around the
// system's error, "file is larger than 16 MiB" or "not valid UTF-8". Only
// regular files are read (a FIFO or a device would block or never end).
Expected<std::string> read_agent_config_file(const std::filesystem::path& path);
// The same with "reading {shown}" naming the file as the import shows it.
Expected<std::string> read_agent_config_file(const std::filesystem::path& path, std::string_view shown);

// A path below an imported directory as sources and notes show it: invalid
// UTF-8 replaced, '/' between the pieces (a '\\' too).
std::string relative_path_text(const std::filesystem::path& relative);

// The entries of a directory that `keep` accepts, sorted by path (within one
// directory: by the bytes of their names); entries the listing cannot reach
// are passed over. A directory that cannot be listed fails with "reading
// {directory}" around the system's error.
Expected<std::vector<std::filesystem::path>> list_directory_entries(
    const std::filesystem::path& directory, const std::function<bool(const std::filesystem::path&)>& keep);

// The last named component of a path as text: "conf/" and "conf/." name
// conf; a root or a path ending in ".." has none (empty).
std::string last_path_component(const std::filesystem::path& path);

// TOML of agent configurations: up to the file cap, 64 levels of nesting, and
// date-times kept as opaque values (their TOML text) for the importer to note.
TomlReadOptions agent_config_toml_options();

}  // namespace wm::importers
