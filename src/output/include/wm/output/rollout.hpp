#pragma once
// The rollout family's views: rollouts (list, detail text, the lines of
// start and of an action, the wait's progress line), release pointers and
// pins. Every printer prints the reply unchanged under `--output json`.
// Nothing here fails but the write.

#include <string>

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/listing.hpp"
#include "wm/output/table.hpp"

namespace wm::output {

// The six-line block (rollout, state, revisions, change sets, policy,
// created), then an empty line and the stage table when there are stages.
std::string format_rollout(const Json& rollout);

// "(all hosts)" for an empty selector, the compact JSON of a selector that
// reads, and the cell text of anything else.
std::string selector_display_text(const Json& selector);

// ROLLOUT, AGENT KIND, STATE, REVISIONS, STAGE, CREATED.
TableRow rollout_row(const Json& item);
// #, STAGE, STATE, APPLIED, BAKE, GUARDRAILS.
TableRow rollout_stage_row(const Json& stage);
// "{name} {value:.2}/{threshold} {ok|BREACHED|?}".
std::string guardrail_text(const Json& guardrail);
// ID, REVISION, TARGET, AGENTS, ACTIVE, FROM, UNTIL, REASON.
TableRow pin_row(const Json& item);

// "RO-{number} {state}", and ": stage {name} {state} {applied}/{total}" when
// "current_stage" indexes "stages". Server text in it is made visible.
std::string rollout_progress_line(const Json& rollout);

void print_rollout_list(const OutputContext& ctx, const Json& reply);
ListingTable rollout_listing();
void print_rollout_detail(const OutputContext& ctx, const Json& rollout);
// "started RO-{} ({}) r{} → r{}"
void print_rollout_started(const OutputContext& ctx, const Json& rollout);
// "RO-{}: {state}"
void print_rollout_state_line(const OutputContext& ctx, const Json& rollout);
void print_releases_list(const OutputContext& ctx, const Json& reply);
void print_pin_list(const OutputContext& ctx, const Json& reply);
// "pin {} to r{}: {} agent(s)"
void print_pin_created(const OutputContext& ctx, const Json& pin);

}  // namespace wm::output
