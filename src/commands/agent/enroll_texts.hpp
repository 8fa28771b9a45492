#pragma once
// The one-text enrollments: the environment files of Telegraf and the
// wendlemarch agent, the launchd property list that runs Telegraf on macOS,
// and the Telegraf token read back out of an earlier file for --reuse.

#include <optional>
#include <string>
#include <string_view>

#include "wm/core/json_fwd.hpp"

namespace wm::commands::enroll {

// The Telegraf binary the property list starts when --telegraf-bin is not
// given: Homebrew's on Apple Silicon macOS, /usr/local/bin/telegraf elsewhere.
std::string_view default_telegraf_binary();

// "&", "<", ">", the double quote and the apostrophe as XML entities.
std::string escape_xml_text(std::string_view text);

// The launchd property list running `telegraf_bin` against the agent URL's
// Telegraf configuration endpoint, with the token, the instance id and the
// TLS settings of the reply's `env` text in its environment.
std::string telegraf_plist_text(const Json& reply, std::string_view agent_url, std::string_view telegraf_bin);

// WENDLEMARCH_SERVER_URL, WENDLEMARCH_AGENT_TOKEN and WENDLEMARCH_INSTANCE_ID
// lines; a missing value is empty.
std::string wendlemarch_agent_env_text(const Json& reply, std::string_view agent_url);

// The Telegraf token of an earlier environment file (the first line starting
// with "TELEGRAF_CONTROLLER_TOKEN=") or, when that line is absent or empty,
// of a property list (its TELEGRAF_CONTROLLER_TOKEN key, unescaped); nothing
// when neither holds a non-empty token.
std::optional<std::string> stored_telegraf_token(std::string_view text);

}  // namespace wm::commands::enroll
