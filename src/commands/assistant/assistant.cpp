// `wendlectl assistant providers`: read the assistant's model providers and
// replace the list from a file, guarded by the list's entity tag so that a
// concurrent edit is refused (412) rather than overwritten.

#include "wm/commands/assistant.hpp"

#include <string>
#include <string_view>

#include "wm/api/json_calls.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/helpers.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/admin_printers.hpp"
#include "wm/output/effects.hpp"

namespace wm::commands {

namespace {

constexpr std::string_view kProviders = "/api/v1/assistant/providers";

constexpr ArgKey<std::filesystem::path> kFile{"file"};

void set_grammar(cli::Command& cmd) { cmd.arg(kFile.arg().value_name("FILE").required()); }

int run_get(Call& call) {
    output::print_assistant_providers(call.out(), call.get_json(kProviders));
    return kExitSuccess;
}

int run_set(Call& call) {
    Json list = read_json_file(call.out().cwd / call.arg(kFile));
    if (list.is_array()) {
        Json wrapped = Json::object();
        wrapped["items"] = std::move(list);
        list = std::move(wrapped);
    }
    api::ApiClient& client = api_client(call);
    const api::ApiResponse current =
        api::send_checked(client, api::ApiRequest(api::ApiMethod::GET, std::string(kProviders)), call.interrupt());
    api::ApiRequest put = api::ApiRequest(api::ApiMethod::PUT, std::string(kProviders)).with_json_body(list);
    if (const std::optional<std::string_view> etag = current.header("etag")) {
        put = std::move(put).with_header("if-match", std::string(*etag));
    }
    const Json answer = json_or_null(api::send_checked(client, std::move(put), call.interrupt()).body);
    const Json* items = json::array_member(answer, "items");
    const std::size_t count = items != nullptr ? items->size() : 0;
    output::print_done(call.out(), answer, "set " + std::to_string(count) + " provider(s)");
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

Family assistant_family() {
    static constexpr CommandRow kRows[] = {
        group("assistant", "Assistant settings"),
        group("assistant providers", "LLM providers"),
        {"assistant providers get", "The providers", RemoteRead, nullptr, &run_get},
        {"assistant providers set", "Replace the provider list from a JSON file ({\"items\": [...]})", RemoteWrite,
         &set_grammar, &run_set},
    };
    return kRows;
}

void AssistantCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, assistant_family()); }

void AssistantProvidersCommand::augment_subcommands(cli::Command& cmd) {
    add_family(cmd, subfamily(assistant_family(), "assistant providers"));
}

AssistantCommand AssistantCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    if (*name == "providers") return {AssistantProvidersCommand::from_arg_matches(*matches.subcommand_matches())};
    cli::throw_unrecognized_subcommand(*name);
}

AssistantProvidersCommand AssistantProvidersCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "get") return {Get{}};
    if (*name == "set") return {Set{kFile.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
