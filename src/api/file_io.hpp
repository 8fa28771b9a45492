#pragma once
// Small file and text helpers shared by the sources of this library.

#include <filesystem>
#include <string>
#include <string_view>

#include "wm/core/error.hpp"

namespace wm::api::detail {

// A path as messages show it: invalid UTF-8 replaced by U+FFFD.
std::string display_path(const std::filesystem::path& path);

// The system's text for an errno value ("No such file or directory").
Error os_error(int code);

// Reads the whole file into `out`; returns 0 or the errno value of the failure.
int read_file(const std::filesystem::path& path, std::string& out);

// The whole file; throws "reading {path}" around the system's error.
std::string read_whole_file(const std::filesystem::path& path);

}  // namespace wm::api::detail
