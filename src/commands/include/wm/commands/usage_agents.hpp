#pragma once
// The agents of a list answer that carry a software-usage observation: a
// "runner" object whose "usage" member is present and not null.

#include <cstddef>
#include <optional>
#include <vector>

#include "wm/core/json_fwd.hpp"

namespace wm::commands {

// A copy of the next agent of `agents` (an array), from `index` on, that
// carries an observation; `index` moves past it. None at the end.
std::optional<Json> next_agent_with_usage(const Json& agents, std::size_t& index);

// Copies of the agents of the answer's "items" that carry an observation, in
// order; empty when there is no "items" array.
std::vector<Json> items_of(const Json& answer);

}  // namespace wm::commands
