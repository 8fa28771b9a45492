#include "wm/output/admin_printers.hpp"

#include <vector>

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/output/table.hpp"
#include "wm/output/views.hpp"

namespace wm::output {

namespace {

const std::vector<TableColumn> kUserColumns = {{"ID", "id"},           {"KIND", "kind"},   {"NAME", "display_name"},
                                               {"SUBJECT", "subject"}, {"EMAIL", "email"}, {"TEAMS", "teams"},
                                               {"DISABLED", "disabled"}};
const std::vector<TableColumn> kTeamColumns = {{"SLUG", "slug"},
                                               {"NAME", "display_name"},
                                               {"SOURCE", "source"},
                                               {"EXTERNAL ID", "external_id"},
                                               {"ID", "id"}};
const std::vector<TableColumn> kTeamMemberColumns = {
    {"MEMBER", "display_name"}, {"SUBJECT", "subject"}, {"EMAIL", "email"}, {"ID", "id"}};
const std::vector<TableColumn> kRoleBindingColumns = {
    {"ID", "id"},           {"SUBJECT", "subject_kind"}, {"SUBJECT ID", "subject_id"},
    {"ROLE", "role"},       {"SCOPE", "scope"},          {"EXPIRES", "expires_at"},
    {"EXPIRED", "expired"}, {"REVIEW DUE", "review_due"}, {"REVIEWED", "reviewed_at"}};

const std::vector<TableColumn> kServiceAccountColumns = {
    {"ID", "id"}, {"NAME", "name"}, {"OWNER", "owner"}, {"CREATED", "created_at"}};
const std::vector<TableColumn> kTokenColumns = {
    {"ID", "id"},         {"NAME", "name"},          {"PREFIX", "prefix"},         {"OWNER", "owner"},
    {"ROLES", "roles"},   {"EXPIRES", "expires_at"}, {"LAST USED", "last_used_at"}, {"REVOKED", "revoked"}};
const std::vector<TableColumn> kMcpGrantColumns = {
    {"ID", "id"},       {"CLIENT", "client_name"},       {"USER", "user"},         {"ROLES", "roles"},
    {"CONNECTED", "created_at"}, {"LAST USED", "last_used_at"}, {"EXPIRES", "expires_at"}};
const std::vector<TableColumn> kEnrollmentTokenColumns = {
    {"ID", "id"},         {"NAME", "name"},     {"AGENT KIND", "agent_kind"},        {"MODE", "mode"},
    {"PREFIX", "prefix"}, {"LABELS", "labels"}, {"USES", "uses"},                    {"MAX", "max_uses"},
    {"APPROVAL", "requires_approval"},          {"EXPIRES", "expires_at"},           {"REVOKED", "revoked"}};

DetailView team_view(const Json& team) {
    DetailView view;
    view.fields = {{"team", json_field_text(team, "slug")},
                   {"name", json_field_text(team, "display_name")},
                   {"source", json_field_text(team, "source")},
                   {"external id", json_field_text(team, "external_id")},
                   {"id", json_field_text(team, "id")}};
    DetailView::Section members;
    members.indent = 0;
    members.table = "\n" + format_json_table(detail::member_or_null(team, "members"), kTeamMemberColumns);
    view.sections.push_back(std::move(members));
    return view;
}

}  // namespace

ListingTable user_listing() { return column_listing(kUserColumns); }

void print_user_list(const OutputContext& ctx, const Json& reply) { print_listing(ctx, reply, user_listing()); }

ListingTable team_listing() { return column_listing(kTeamColumns); }

void print_team_list(const OutputContext& ctx, const Json& reply) { print_listing(ctx, reply, team_listing()); }

void print_team_detail(const OutputContext& ctx, const Json& team) { show(ctx, team, team_view); }

void print_role_binding_list(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kRoleBindingColumns); });
}

void print_service_account_list(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kServiceAccountColumns); });
}

void print_token_list(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kTokenColumns); });
}

void print_mcp_grant_list(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kMcpGrantColumns); });
}

void print_enrollment_token_list(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kEnrollmentTokenColumns); });
}

}  // namespace wm::output
