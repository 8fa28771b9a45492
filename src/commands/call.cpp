#include "wm/commands/call.hpp"

#include "wm/api/http_client.hpp"
#include "wm/api/json_calls.hpp"
#include "wm/api/operations.hpp"
#include "wm/core/error.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/json.hpp"
#include "wm/output/listing.hpp"
#include "wm/output/output_context.hpp"

namespace wm::commands {

namespace {

// Every answer a handler reads through the call is a JSON document: a
// successful answer that is not one ends the command instead of passing for
// an empty record.
constexpr api::TextAnswer kRefuseText = api::TextAnswer::Refuse;

}  // namespace

api::ApiClient& api_client(const Call& call) {
    const output::OutputContext& ctx = call.out();
    if (!ctx.api) throw Error(std::string(api::kNoServerMessage));
    return *ctx.api;
}

Interrupt& Call::interrupt() const { return out_.interrupt != nullptr ? *out_.interrupt : process_interrupt(); }

Json Call::get_json(std::string_view path) const { return api::api_get_json(api_client(*this), path, interrupt(), kRefuseText); }

std::optional<Json> Call::get_json_optional(std::string_view path) const {
    return api::api_get_json_optional(api_client(*this), path, interrupt(), kRefuseText);
}

Json Call::post_json(std::string_view path, const Json& body) const {
    return api::api_post_json(api_client(*this), path, body, interrupt(), kRefuseText);
}

Json Call::put_json(std::string_view path, const Json& body) const {
    return api::api_put_json(api_client(*this), path, body, interrupt(), kRefuseText);
}

Json Call::patch_json(std::string_view path, const Json& body) const {
    return api::api_patch_json(api_client(*this), path, body, interrupt(), kRefuseText);
}

Json Call::delete_json(std::string_view path) const { return api::api_delete(api_client(*this), path, interrupt(), kRefuseText); }

Json Call::list_all(std::string_view path) const { return api::api_list_all(api_client(*this), path, interrupt()); }

void Call::print_listing(std::string_view path, output::ListingTable table) const {
    output::ListingPrinter listing(out_, std::move(table));
    api::api_list_pages(api_client(*this), path, [&](Json& page) { listing.add_page(page); }, interrupt());
    listing.print();
}

Json Call::wait_for_operation(const Json& answer) const {
    const api::OperationWait wait{api_client(*this), [this](std::string_view line) { out_.eprintln(line); },
                                  out_.poll_interval, interrupt()};
    return api::wait_for_operation(wait, answer);
}

}  // namespace wm::commands
