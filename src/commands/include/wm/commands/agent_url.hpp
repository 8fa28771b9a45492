#pragma once
// The agent listener's address when none is given: the server's own, with
// the management port 8443 turned into the listener's 8444. Used by the
// enrollment of this machine and by the install snippets of enrollment
// tokens.

#include <string>
#include <string_view>

namespace wm::commands {

// "https://wm.example:8443/" gives "https://wm.example:8444". A URL with an
// explicit port 8443 is rewritten to 8444 and normalized (scheme and host in
// lower case); any other text (no port, another port, not a URL) is kept as
// it is. Every trailing "/" is removed from the result. Never fails.
std::string default_agent_url(std::string_view server_url);

}  // namespace wm::commands
