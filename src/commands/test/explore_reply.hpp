#pragma once
// The replies of `test explore start`, `do` and `snapshot`: the screenshot
// saved to the file the user named, then the reply printed as JSON or as a
// few lines of our own followed by a banner and the target's own text.

#include <filesystem>
#include <optional>
#include <string>

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"

namespace wm::commands {

// Takes "screenshot" out of the reply. When it was a text and `path` is
// given: decodes it (strict base64) and writes it to `path` joined onto the
// context's working directory, creating the missing directories above it;
// the written path. Nothing when there was nothing to write.
std::optional<std::filesystem::path> save_explore_screenshot(const output::OutputContext& ctx, Json& reply,
                                                             const std::optional<std::filesystem::path>& path);

// The session line (when the reply names a session), the result line, the
// page or window line, the script's output after "--- output", then the
// banner and the target's text exactly as it stands. Server text in our own
// lines is made visible; the title is quoted as a JSON string.
std::string format_explore_snapshot(const Json& reply);

// Saves the screenshot (before anything is printed), prints the reply and
// gives the exit code: 0 when "result" is "passed", else 3. On a terminal
// the target's text goes through output::lines_with_controls_replaced;
// elsewhere, and under --output json, it stays exact. JSON mode adds
// "screenshot_file" when a file was written.
int print_explore_reply(const output::OutputContext& ctx, Json& reply,
                        const std::optional<std::filesystem::path>& screenshot);

}  // namespace wm::commands
