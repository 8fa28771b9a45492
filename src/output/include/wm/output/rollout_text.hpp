#pragma once
// The text of one rollout as `rollout show` prints it, and the display text of
// a label selector that the server returned. Neither fails.

#include <string>

#include "wm/core/json_fwd.hpp"

namespace wm::output {

// The six-line block (rollout, state, revisions, change sets, policy,
// created), then an empty line and the stage table when there are stages.
std::string format_rollout(const Json& rollout);

// "(all hosts)" for an empty selector, the compact JSON of a selector that
// reads, and the cell text of anything else.
std::string selector_display_text(const Json& selector);

}  // namespace wm::output
