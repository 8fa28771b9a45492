#pragma once
// Printers of the administration commands: users, teams, role bindings.
//
// Every printer builds a view of its reply and hands it to show() (views.hpp):
// under `--output json` the reply is printed unchanged as pretty JSON,
// otherwise the view's whole text is written at once. Lists are tables over
// the reply's "items" (the header line alone when it has none); fields that
// end in "_at" show as times, every other cell by the value-text rules
// (booleans "yes"/"no", arrays joined by ","). The only failure is a failed
// write to standard output (thrown as wm::Error).

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/listing.hpp"

namespace wm::output {

// ID, KIND, NAME, SUBJECT, EMAIL, TEAMS, DISABLED.
void print_user_list(const OutputContext& ctx, const Json& reply);
ListingTable user_listing();
// SLUG, NAME, SOURCE, EXTERNAL ID, ID.
void print_team_list(const OutputContext& ctx, const Json& reply);
ListingTable team_listing();
// team, name, source, external id, id; an empty line; the members table
// MEMBER, SUBJECT, EMAIL, ID (the header line alone without members).
void print_team_detail(const OutputContext& ctx, const Json& team);
// ID, SUBJECT, SUBJECT ID, ROLE, SCOPE, EXPIRES, EXPIRED, REVIEW DUE, REVIEWED.
void print_role_binding_list(const OutputContext& ctx, const Json& reply);
// ID, NAME, OWNER, CREATED.
void print_service_account_list(const OutputContext& ctx, const Json& reply);
// ID, NAME, PREFIX, OWNER, ROLES, EXPIRES, LAST USED, REVOKED.
void print_token_list(const OutputContext& ctx, const Json& reply);
// ID, CLIENT, USER, ROLES, CONNECTED, LAST USED, EXPIRES.
void print_mcp_grant_list(const OutputContext& ctx, const Json& reply);
// ID, NAME, AGENT KIND, MODE, PREFIX, LABELS, USES, MAX, APPROVAL, EXPIRES, REVOKED.
void print_enrollment_token_list(const OutputContext& ctx, const Json& reply);

}  // namespace wm::output
