#pragma once
// The change-set views: the validation report, the detail text of
// `changeset show`, and the printers of the `changeset` commands. A change
// set is read by key; a member of another JSON type than the one expected
// counts as missing. Under `--output json` every printer prints the value it
// is given unchanged. Server text is made visible line by line.

#include <cstdint>
#include <string>
#include <string_view>

#include "wm/core/json_fwd.hpp"
#include "wm/output/listing.hpp"
#include "wm/output/output_context.hpp"

namespace wm::output {

// One format_diagnostic line per diagnostic of "validation"."diagnostics"
// (elements that do not read are skipped), then
// "CS-{number}: validation {passed|failed}".
std::string format_changeset_validation(const Json& change_set, bool passed);

// Nine detail lines (values in column 15), then the sections "validation:",
// "impact:", "requirements:" and "reviews:", each after an empty line and
// only when it has something to show.
std::string format_changeset_detail(const Json& change_set, const Json& reviews, std::string_view link);

// CHANGE SET, STATE, APPROVED, VALIDATED, AUTHOR, BASE, TITLE over "items".
// The change sets as a listing arriving page by page (Call::print_listing).
ListingTable changeset_listing();
void print_changeset_list(const OutputContext& ctx, const Json& reply);
void print_changeset_validation(const OutputContext& ctx, const Json& change_set, bool passed);
// "CS-{number} draft reverting r{rev}: {files_changed} file(s)" and the link.
void print_changeset_revert_draft(const OutputContext& ctx, const Json& reply, std::int64_t revision,
                                  std::string_view link);
// "{decision} CS-{number} as {acting_teams}".
void print_changeset_review(const OutputContext& ctx, const Json& reply, const Json& change_set);
// "merged CS-{number} as r{revision}", then "rollout RO-{number} ({kind}) {state}" per rollout started.
void print_changeset_merge_result(const OutputContext& ctx, const Json& reply, const Json& change_set);
// The diagnostics of "validation", then "CS-{number} {state}[, approved]" and the link.
void print_changeset_submit_result(const OutputContext& ctx, const Json& change_set, std::string_view link);

}  // namespace wm::output
