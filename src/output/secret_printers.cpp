#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/output/secret.hpp"
#include "wm/output/table.hpp"
#include "wm/output/views.hpp"

namespace wm::output {

using detail::text_at;

namespace {

const std::vector<TableColumn> kSecretColumns = {{"NAME", "name"},
                                                 {"OWNER", "owner"},
                                                 {"CURRENT", "current_version"},
                                                 {"MIN ASSURANCE", "min_assurance"},
                                                 {"SPEC REFS", "/referenced_by/spec_objects"},
                                                 {"AGENTS", "/referenced_by/agents"}};
const std::vector<TableColumn> kVersionColumns = {
    {"VERSION", "version"}, {"STATE", "state"}, {"BY", "created_by"}, {"AT", "created_at"}, {"COMMENT", "comment"}};
const std::vector<TableColumn> kDeliveryColumns = {{"TIME", "ts"},         {"VERSION", "version"},
                                                   {"HOST", "host"},       {"AGENT", "agent_id"},
                                                   {"CHANNEL", "channel"}, {"ASSURANCE", "assurance"}};

}  // namespace

void print_secret_list(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kSecretColumns); });
}

void print_secret_detail(const OutputContext& ctx, const Json& secret) {
    show(ctx, secret, [](const Json& s) {
        std::vector<DetailField> fields = {
            {"name", json_field_text(s, "name")},
            {"owner", json_field_text(s, "owner")},
            {"description", json_field_text(s, "description")},
            {"min assurance", json_field_text(s, "min_assurance")},
            {"grant", text_at(s, {"grant"})},
            {"current version", json_field_text(s, "current_version")},
            {"referenced by", text_at(s, {"referenced_by", "spec_objects"})},
            {"agents", text_at(s, {"referenced_by", "agents"})},
        };
        const Json* versions = json::member(s, "versions");
        return RawView{format_field_lines(fields) + "\n" +
                       format_json_table(versions != nullptr ? *versions : Json(), kVersionColumns)};
    });
}

ListingTable secret_delivery_listing() { return column_listing(kDeliveryColumns); }

void print_secret_deliveries(const OutputContext& ctx, const Json& reply) {
    print_listing(ctx, reply, secret_delivery_listing());
}

void print_secret_staged(const OutputContext& ctx, const Json& reply, std::string_view name,
                         std::string_view change_set) {
    show(ctx, reply, [&](const Json&) {
        return TextView{{std::string(name) + ": value staged in " + std::string(change_set) + "; its merge writes it"}};
    });
}

void print_secret_version_written(const OutputContext& ctx, const Json& reply, std::string_view name) {
    show(ctx, reply, [&](const Json& r) {
        return TextView{{std::string(name) + ": version " + json_field_text(r, "version") + " written"}};
    });
}

}  // namespace wm::output
