#pragma once
// The bearer token of an Alloy configuration's `remotecfg` block, for agent
// enrollment.

#include <optional>
#include <string>
#include <string_view>

namespace wm::importers::alloy {

// The `bearer_token` string of the first top-level `remotecfg` block (any
// label) that sets it to a plain string; nothing when there is none or the
// text does not parse.
std::optional<std::string> read_remotecfg_bearer_token(std::string_view text);

}  // namespace wm::importers::alloy
