#pragma once
// Errors of the importers about their sources as a whole. Each is a plain
// error (exit code 1).

#include <filesystem>
#include <string_view>

#include "wm/core/error.hpp"

namespace wm::importers {

// "{path}: {system error}": a source file that could not be read, with the
// reason (the error of the read) as its cause.
Error source_io_error(const std::filesystem::path& path, const Error& os_error);

// "{source}: no components to import".
Error no_components_to_import_error(std::string_view source);

}  // namespace wm::importers
