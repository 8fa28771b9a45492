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
const std::vector<TableColumn> kTrustAnchorColumns = {{"ID", "id"},           {"NAME", "name"},
                                                      {"SUBJECT", "subject"}, {"NOT AFTER", "not_after"},
                                                      {"CRL", "crl_url"},     {"HOST MAPPING", "host_mapping"}};
const std::vector<TableColumn> kZoneColumns = {{"ID", "id"}, {"CIDR", "cidr"}, {"LABELS", "labels"}};
const std::vector<TableColumn> kAuditSinkColumns = {{"ID", "id"},         {"KIND", "kind"}, {"CONFIG", "config"},
                                                    {"CURSOR", "cursor_seq"}, {"LAG", "lag"},   {"LAST ERROR", "last_error"}};
const std::vector<TableColumn> kAuditEventColumns = {{"SEQ", "seq"},         {"TIME", "ts"},     {"ACTOR", "actor_id"},
                                                     {"ACTION", "action"},   {"OBJECT", "object_kind"},
                                                     {"ID", "object_id"},    {"DETAILS", "details"}};
const std::vector<TableColumn> kProviderColumns = {{"NAME", "name"},         {"KIND", "kind"},
                                                   {"BASE URL", "base_url"}, {"API KEY", "api_key_set"},
                                                   {"ENABLED", "enabled"},   {"MODELS", "models"}};
const std::vector<TableColumn> kPlatformTenantColumns = {
    {"SLUG", "slug"}, {"NAME", "display_name"}, {"STATE", "state"}, {"ID", "id"}, {"CREATED", "created_at"}};

DetailView tenant_view(const Json& tenant) {
    DetailView view;
    view.fields = {{"tenant", json_field_text(tenant, "slug") + " (" + json_field_text(tenant, "display_name") + ")"},
                   {"state", json_field_text(tenant, "state")}};
    const Json& usage = detail::member_or_null(tenant, "usage");
    const Json& limits = detail::member_or_null(tenant, "limits");
    // nlohmann objects iterate in byte order of their keys.
    std::vector<std::string> keys;
    if (usage.is_object()) {
        for (const auto& item : usage.items()) keys.push_back(item.key());
    }
    if (limits.is_object()) {
        for (const auto& item : limits.items()) {
            if (!usage.is_object() || !usage.contains(item.key())) keys.push_back(item.key());
        }
    }
    for (const std::string& key : keys) {
        const Json& used = detail::member_or_null(usage, key);
        const Json& limit = detail::member_or_null(limits, key);
        view.fields.push_back({key, json_value_text(used) + " / " + json_value_text(limit)});
    }
    return view;
}

DetailView object_fields_view(const Json& reply) {
    DetailView view;
    if (!reply.is_object()) return view;
    for (const auto& item : reply.items()) view.fields.push_back({item.key(), json_value_text(item.value())});
    return view;
}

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

void print_trust_anchor_list(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kTrustAnchorColumns); });
}

void print_zone_list(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kZoneColumns); });
}

void print_audit_sink_list(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kAuditSinkColumns); });
}

ListingTable audit_events_listing() { return column_listing(kAuditEventColumns); }

void print_audit_events(const OutputContext& ctx, const Json& reply) {
    print_listing(ctx, reply, audit_events_listing());
}

void print_assistant_providers(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kProviderColumns); });
}

void print_tenant_detail(const OutputContext& ctx, const Json& tenant) { show(ctx, tenant, tenant_view); }

ListingTable platform_tenant_listing() { return column_listing(kPlatformTenantColumns); }

void print_platform_tenant_list(const OutputContext& ctx, const Json& reply) {
    print_listing(ctx, reply, platform_tenant_listing());
}

void print_object_fields(const OutputContext& ctx, const Json& reply) { show(ctx, reply, object_fields_view); }

}  // namespace wm::output
