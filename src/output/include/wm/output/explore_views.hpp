#pragma once
// The views of exploration: the user's open sessions, the exploration runners
// and the pairing that lends this computer as a runner.

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"

namespace wm::output {

// test explore list: SESSION, RUNNER, START URL, UNTIL over the reply's "items".
void print_explore_sessions(const OutputContext& ctx, const Json& reply);
// test explore runners: RUNNER, PAIRED, ONLINE, DESKTOP, SESSIONS, MAX, LAST SEEN.
void print_explore_runners(const OutputContext& ctx, const Json& reply);
// test explore pair: the command to run on the lending computer, indented by
// two blanks, with the pairing's expiry as the server sent it.
void print_explore_pairing(const OutputContext& ctx, const Json& reply);

}  // namespace wm::output
