#pragma once
// The error of a source file that cannot be read (a plain error, exit code
// 1). The other source errors are in layers.hpp.

#include <filesystem>

#include "wm/core/error.hpp"

namespace wm::importers {

// "{path}: {system error}": a source file that could not be read, with the
// reason (the error of the read) as its cause.
Error source_io_error(const std::filesystem::path& path, const Error& os_error);

}  // namespace wm::importers
