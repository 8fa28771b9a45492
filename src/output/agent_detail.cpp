#include "wm/output/agent_detail.hpp"

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/output/table.hpp"
#include "wm/output/views.hpp"

namespace wm::output {

namespace {

// Every label is padded to the longest one the view can show.
constexpr std::size_t kLabelWidth = 16;  // "pending approval"

using detail::member_or_null;

bool present_and_not_null(const Json& item, std::string_view key) {
    const Json* value = json::member(item, key);
    return value != nullptr && !value->is_null();
}

}  // namespace

std::string format_agent_detail(const Json& agent) {
    std::string health = json_field_text(agent, "health");
    if (auto message = json::string_member(agent, "health_message")) {
        health += ": ";
        health += *message;
    }
    std::string sync = json_field_text(agent, "sync");
    if (auto reason = json::string_member(agent, "sync_reason")) {
        sync += " (";
        sync += *reason;
        sync += ')';
    }
    std::vector<DetailField> fields = {
        {"host", json_field_text(agent, "host_name")},
        {"kind", json_field_text(agent, "kind")},
        {"version", json_field_text(agent, "version")},
        {"id", json_field_text(agent, "id")},
        {"external id", json_field_text(agent, "external_id")},
        {"health", std::move(health)},
        {"sync", std::move(sync)},
        {"desired", revision_hash_text(member_or_null(agent, "desired"))},
        {"served", revision_hash_text(member_or_null(agent, "served"))},
        {"applied", revision_hash_text(member_or_null(agent, "applied"))},
        {"assurance", json_field_text(agent, "assurance")},
        {"identity", json_field_text(agent, "identity_subject")},
        {"pending approval", detail::text_at(agent, {"pending_approval"})},
        {"quarantined", detail::is_true(json::member(agent, "quarantined")) ? "yes: " + json_field_text(agent, "quarantine_reason") : "no"},
        {"last seen", json_timestamp_text(agent, "last_seen_at")},
        {"source ip", json_field_text(agent, "last_source_ip")},
    };
    if (present_and_not_null(agent, "pin_id")) fields.push_back({"pin", json_field_text(agent, "pin_id")});
    if (present_and_not_null(agent, "rollout_id")) fields.push_back({"rollout", json_field_text(agent, "rollout_id")});
    const Json* flags = json::member(agent, "flags");
    if (flags != nullptr && (flags->is_object() || flags->is_array()) && !flags->empty()) {
        fields.push_back({"flags", json_value_text(*flags)});
    }
    return render_detail_lines(fields, kLabelWidth);
}

void print_agent_detail(const OutputContext& ctx, const Json& agent) {
    show(ctx, agent, [](const Json& a) { return RawView{format_agent_detail(a)}; });
}

}  // namespace wm::output
