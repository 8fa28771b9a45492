#pragma once
// Printers of the administration commands: users, teams, role bindings,
// trust anchors, zones, audit, assistant providers, tenants.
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
// ID, NAME, SUBJECT, NOT AFTER, CRL, HOST MAPPING.
void print_trust_anchor_list(const OutputContext& ctx, const Json& reply);
// ID, CIDR, LABELS.
void print_zone_list(const OutputContext& ctx, const Json& reply);
// ID, KIND, CONFIG, CURSOR, LAG, LAST ERROR.
void print_audit_sink_list(const OutputContext& ctx, const Json& reply);
// SEQ, TIME, ACTOR, ACTION, OBJECT, ID, DETAILS.
// The audit events as a listing arriving page by page (Call::print_listing).
ListingTable audit_events_listing();
void print_audit_events(const OutputContext& ctx, const Json& reply);
// NAME, KIND, BASE URL, API KEY, ENABLED, MODELS: whether a key is set, never
// the key.
void print_assistant_providers(const OutputContext& ctx, const Json& reply);
// "tenant", "state", then one "{usage} / {limit}" line per limit name: the
// names of "usage" in byte order, then those only in "limits".
void print_tenant_detail(const OutputContext& ctx, const Json& tenant);
// SLUG, NAME, STATE, ID, CREATED.
ListingTable platform_tenant_listing();
void print_platform_tenant_list(const OutputContext& ctx, const Json& reply);
// One aligned line per member, in key order; nothing for a non-object.
void print_object_fields(const OutputContext& ctx, const Json& reply);

}  // namespace wm::output
