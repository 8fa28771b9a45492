// The printers of `rollout`, `releases` and `pin`.

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/output/rollout.hpp"
#include "wm/output/views.hpp"

namespace wm::output {

using detail::compact_or_null;
using detail::member_or_null;
using detail::text_at;

namespace {

const std::vector<TableColumn> kReleaseColumns = {
    {"AGENT KIND", "agent_kind"}, {"REVISION", "revision"}, {"ROLLOUT", "rollout_id"}, {"SET", "set_at"}};

// A table of rows built one per element of the reply's "items".
template <class Row>
ListView row_view(const Json& reply, std::vector<std::string> headers, Row&& row) {
    ListView view{std::move(headers), {}, {}};
    if (const Json* items = json::array_member(reply, "items")) {
        for (const Json& item : *items) view.rows.push_back(row(item));
    }
    return view;
}

}  // namespace

ListingTable rollout_listing() {
    return {{"ROLLOUT", "AGENT KIND", "STATE", "REVISIONS", "STAGE", "CREATED"},
            [](const Json& item, TableRows& rows) { rows.add(rollout_row(item)); },
            {},
            {}};
}

void print_rollout_list(const OutputContext& ctx, const Json& reply) { print_listing(ctx, reply, rollout_listing()); }

void print_rollout_detail(const OutputContext& ctx, const Json& rollout) {
    show(ctx, rollout, [](const Json& r) { return RawView{format_rollout(r)}; });
}

void print_rollout_started(const OutputContext& ctx, const Json& rollout) {
    show(ctx, rollout, [](const Json& r) {
        return line_view("started RO-" + compact_or_null(json::member(r, "number")) + " (" +
                         json_field_text(r, "agent_kind") + ") r" + compact_or_null(json::member(r, "from_revision")) +
                         " \u2192 r" + compact_or_null(json::member(r, "to_revision")));
    });
}

void print_rollout_state_line(const OutputContext& ctx, const Json& rollout) {
    show(ctx, rollout, [](const Json& r) {
        return line_view("RO-" + compact_or_null(json::member(r, "number")) + ": " + json_field_text(r, "state"));
    });
}

void print_releases_list(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kReleaseColumns); });
}

void print_pin_list(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) {
        return row_view(r, {"ID", "REVISION", "TARGET", "AGENTS", "ACTIVE", "FROM", "UNTIL", "REASON"}, pin_row);
    });
}

void print_pin_created(const OutputContext& ctx, const Json& pin) {
    show(ctx, pin, [](const Json& r) {
        return line_view("pin " + json_field_text(r, "id") + " to r" + compact_or_null(json::member(r, "revision")) +
                         ": " + text_at(r, {"agents"}) + " agent(s)");
    });
}

}  // namespace wm::output
