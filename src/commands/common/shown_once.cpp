#include "wm/commands/shown_once.hpp"

#include <optional>
#include <string>

#include "wm/commands/message_error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/table.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands {

namespace {

// The reply's secret when a terminal shows it exactly as sent: a secret
// that would be escaped on display could not be copied back unchanged.
std::optional<std::string> printable_secret(const Json& reply) {
    const std::optional<std::string_view> text = json::string_member(reply, "token");
    if (!text || text->empty() || output::visible_text(*text) != *text) return std::nullopt;
    return std::string(*text);
}

}  // namespace

void print_secret_once(const output::OutputContext& out, const Json& reply, std::string_view notice) {
    const std::optional<std::string> secret = printable_secret(reply);
    if (!secret) {
        out.eprintln(notice);
        throw message_error("the reply holds no token; revoke " + output::json_field_text(reply, "id") +
                            " and create another");
    }
    try {
        out.println(*secret);
    } catch (...) {
        out.eprintln(notice);
        throw;
    }
    out.eprintln(notice);
}

}  // namespace wm::commands
