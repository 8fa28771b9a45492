#pragma once
// Inputs that many command families share: a label selector in its short text
// form, repeated KEY=VALUE arguments, and files named on the command line that
// hold text or JSON. Mistaken arguments are usage errors (exit code 2); file
// errors are plain errors (exit code 1). All throw wm::Error.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/core/result.hpp"
#include "wm/core/selector.hpp"

namespace wm::commands {

// "invalid selector: {message}" on failure.
LabelSelector parse_selector_option(std::string_view text);

// A command-line value as one request path segment, encoded. An empty text,
// "." and ".." would reach another endpoint once the path is normalised: they
// are refused with the usage error "{quoted value} is not a valid {what}".
// The same as object_segment of a typed value (object_segment.hpp).
std::string path_segment_arg(std::string_view value, std::string_view what);

// Key before the first "=", value after it (neither trimmed); a later key
// wins. "expected KEY=VALUE, got {argument}" without "=" or with an empty key.
std::map<std::string, std::string> parse_key_value_args(const std::vector<std::string>& arguments);

// The whole file as UTF-8 text; "{path}: {I/O error}" on failure.
std::string read_text_file(const std::filesystem::path& path);
// The whole file when it holds at most `max_bytes`, else nothing; no more
// than one byte beyond the limit is read. "{path}: {I/O error}" on failure.
std::optional<std::string> read_file_at_most(const std::filesystem::path& path, std::uint64_t max_bytes);
// The same as UTF-8 text.
std::optional<std::string> read_text_file_at_most(const std::filesystem::path& path, std::uint64_t max_bytes);

// One JSON value (white space around it allowed); "{path}: {reader message at
// line L column C}" on failure. The file's content is never quoted in the
// error, since such files may hold credentials.
Json read_json_file(const std::filesystem::path& path);

// The elements as table rows when every one is an object; else the failure
// "a JSON table is an array of objects".
Result<std::vector<Json>> json_table_rows(std::vector<Json> elements);

}  // namespace wm::commands
