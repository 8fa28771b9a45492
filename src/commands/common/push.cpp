#include "wm/commands/push.hpp"

#include "wm/api/json_calls.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/helpers.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/integration_printers.hpp"
#include "wm/output/output_context.hpp"

namespace wm::commands {

namespace {

// The answer's body as one JSON value, null when it is empty.
Json push_answer_json(const api::ApiResponse& response) {
    if (response.body.empty()) return nullptr;
    return json::parse(response.body).wrap("reading the push answer").or_throw();
}

}  // namespace

bool push_would_be_held(const Json& reply) {
    const Json* exceeded = json::array_member(reply, "exceeded");
    return exceeded != nullptr && !exceeded->empty();
}

bool run_is_held(const Json& run) { return json::string_member(run, "state") == "held"; }

int push_file(const Call& call, std::string_view base_path, const std::filesystem::path& file, bool dry_run) {
    const std::filesystem::path joined = call.out().cwd / file;
    std::string text = read_text_file(joined);
    api::ApiRequest request(api::ApiMethod::POST, std::string(base_path) + "/push" + (dry_run ? "?dry_run=true" : ""));
    request = std::move(request).with_header_str("content-type", is_csv_path(joined) ? "text/csv" : "application/json");
    request.body = std::move(text);
    const Json reply = push_answer_json(api::send_checked(api_client(call), std::move(request), call.interrupt()));

    if (dry_run) {
        const bool held = push_would_be_held(reply);
        output::print_push_effect(call.out(), reply, held);
        return held ? kExitConflict : kExitSuccess;
    }
    output::print_targets_push_result(call.out(), reply);
    return run_is_held(reply) ? kExitConflict : kExitSuccess;
}

}  // namespace wm::commands
