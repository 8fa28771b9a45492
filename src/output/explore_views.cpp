#include "wm/output/explore_views.hpp"

#include <vector>

#include "wm/output/table.hpp"
#include "wm/output/views.hpp"

namespace wm::output {

void print_explore_sessions(const OutputContext& ctx, const Json& reply) {
    static const std::vector<TableColumn> columns{
        {"SESSION", "id"}, {"RUNNER", "/runner/name"}, {"START URL", "start_url"}, {"UNTIL", "expires_at"}};
    show(ctx, reply, [](const Json& r) { return items_view(r, columns); });
}

void print_explore_runners(const OutputContext& ctx, const Json& reply) {
    static const std::vector<TableColumn> columns{{"RUNNER", "name"},          {"PAIRED", "paired"},
                                                  {"ONLINE", "online"},        {"DESKTOP", "desktop"},
                                                  {"SESSIONS", "open_sessions"}, {"MAX", "sessions"},
                                                  {"LAST SEEN", "last_seen_at"}};
    show(ctx, reply, [](const Json& r) { return items_view(r, columns); });
}

void print_explore_pairing(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) {
        return TextView{{"Run on the computer to lend (until " + json_field_text(r, "expires_at") +
                             "; the code works once):",
                         "", "  " + json_field_text(r, "command"), "",
                         "It serves your exploration sessions until stopped with Ctrl-C."}};
    });
}

}  // namespace wm::output
