#pragma once
// Reading a whole local file, with the operating system's error text when it
// cannot be read. Callers add the path or their own context with wrap():
//
//     auto text = read_file_bytes(path);
//     if (!text) throw std::move(text).error().wrap(display_path(path));

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "wm/core/expected.hpp"

namespace wm {

// The file's bytes, unchanged; the error is io_error() of the failing call
// (opening a folder fails on the read, "Is a directory (os error 21)").
// Reading stops once more than `max_bytes` came: a result longer than that
// tells the caller that the file is larger (or a pipe that goes on).
Expected<std::string> read_file_bytes(const std::filesystem::path& path,
                                      std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max());

// The text of a regular file of at most `max_bytes` (a file that outside
// input names: it must neither block nor grow without end). A FIFO, socket
// or device is "not a regular file" (opened without waiting for a writer), a
// folder "Is a directory (os error 21)", a larger file "file is larger than
// {N} MiB" (or "{N} bytes"), and bytes that are not UTF-8 "not valid UTF-8".
Expected<std::string> read_text_file(const std::filesystem::path& path, std::uint64_t max_bytes);

// A path as messages show it: invalid UTF-8 replaced by U+FFFD.
std::string display_path(const std::filesystem::path& path);

}  // namespace wm
