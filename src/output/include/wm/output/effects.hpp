#pragma once
// What a mutating call did: the confirmation of the call, the summary of its
// "effect" object and the summary of a connection or target-set run. The
// builders never fail; every missing member shows as "-" in value blocks and
// as the empty text in list lines.

#include <string>
#include <string_view>

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"

namespace wm::output {

// JSON mode: the answer ({"ok": true} for null); table mode: the message
// line. Throws the write error.
void print_done(const OutputContext& context, const Json& answer, std::string_view message);

// The targets form when "targets" is an object, else the general form.
std::string format_effect_summary(const Json& effect);

// run, state, error, exceeded, approver, created, then the effect summary.
std::string format_run_summary(const Json& run);

}  // namespace wm::output
