#pragma once
// Small pure helpers that command handlers of several families share:
// defaults for optional values, the Telegraf enrollment environment text, a
// path made absolute for a request, the content type of a pushed file and two
// small JSON shapes. None prints or fails.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/core/selector.hpp"

namespace wm::commands {

// The owner, or "unowned" when none was given (an empty owner stays empty).
std::string owner_or_unowned(const std::optional<std::string>& owner);

// `env` when the enrollment answer carried one; otherwise the two lines
// TELEGRAF_CONTROLLER_TOKEN= and WENDLEMARCH_INSTANCE_ID= from the answer's
// "token" and "instance_id" (empty when missing or not strings).
std::string telegraf_env_text(const std::optional<std::string>& env, const Json& answer);

// The path joined onto `base` and made absolute ("." and ".." resolved, the
// file need not exist); none without a path.
std::optional<std::string> absolute_path_text(const std::filesystem::path& base,
                                              const std::optional<std::filesystem::path>& path);

// True for an extension (without the dot) that is "csv" in any ASCII case.
bool is_csv_extension(const std::optional<std::string>& extension);
// The same for a file name: its extension after the last dot of the name.
bool is_csv_path(const std::filesystem::path& file);

// Full Unicode upper case ("ß" becomes "SS").
std::optional<std::string> upper_case_option(const std::optional<std::string>& text);

// An answer body as one JSON value, or null when it is empty, not JSON or
// followed by anything but white space.
Json json_or_null(std::string_view body);

// The selector's JSON form.
std::optional<Json> selector_json_option(const std::optional<LabelSelector>& selector);

// {"file": second written file, "path": path}; none without a path.
std::optional<Json> path_file_json_entry(const std::optional<std::string>& path,
                                         const std::vector<std::filesystem::path>& written);

}  // namespace wm::commands
