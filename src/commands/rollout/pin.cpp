// `wendlectl pin`: list, create and delete the pins that hold agents at a
// revision. A pin names one agent (through its host) or the agents of given
// kinds whose hosts a selector matches.

#include "wm/api/operations.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/message_error.hpp"
#include "wm/commands/rollout.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/rollout.hpp"
#include "wm/output/rows.hpp"
#include "wm/output/views.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::int64_t> kRevision{"revision"};
constexpr ArgKey<std::optional<std::string>> kSelector{"selector"};
constexpr ArgKey<std::vector<AgentKind>> kKinds{"kind"};
constexpr ArgKey<std::optional<std::string>> kAgent{"agent"};
constexpr ArgKey<std::string> kReason{"reason"};
constexpr ArgKey<std::optional<std::string>> kFrom{"from"};
constexpr ArgKey<std::optional<std::string>> kUntil{"until"};
constexpr ArgKey<std::string> kId{"id"};

Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// pin list
int run_list(Call& call) {
    output::print_pin_list(call.out(), call.get_json("/api/v1/pins"));
    return kExitSuccess;
}

// pin create --revision REVISION (--selector SELECTOR --kind KIND... | --agent AGENT [--kind KIND])
//            --reason REASON [--from FROM] [--until UNTIL]
void create_grammar(cli::Command& cmd) {
    cmd.arg(kRevision.arg()
                .long_name("revision")
                .value_name("REVISION")
                .required()
                .int_range(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max())
                .allow_negative_numbers());
    cmd.arg(kSelector.arg().long_name("selector").value_name("SELECTOR").conflicts_with("agent"));
    cmd.arg(value_enum<AgentKind>(kKinds.arg()).long_name("kind").value_name("KIND").action(cli::ArgAction::Append));
    cmd.arg(kAgent.arg().long_name("agent").value_name("AGENT").help("Pin one agent (host name)"));
    cmd.arg(kReason.arg().long_name("reason").value_name("REASON").required());
    cmd.arg(kFrom.arg().long_name("from").value_name("FROM").help("Start time (RFC 3339)"));
    cmd.arg(kUntil.arg().long_name("until").value_name("UNTIL").help("End time (RFC 3339)"));
}

// The body of a create, checked in this order: the target, the kinds of an
// agent pin, the kinds of a selector pin, the selector; the host lookup of an
// agent pin is the one request before the POST.
Json pin_body(Call& call, const PinCommand::Create& pin) {
    Json body = Json::object();
    body["expires_at"] = text_or_null(pin.until);
    body["reason"] = pin.reason;
    body["revision"] = pin.revision;
    body["starts_at"] = text_or_null(pin.from);
    if (pin.agent) {
        if (pin.kind.size() > 1) throw message_error("an agent pin takes one --kind");
        std::optional<AgentKind> kind;
        if (!pin.kind.empty()) kind = pin.kind.front();
        Json agent = api::resolve_host_agent(api_client(call), *pin.agent, kind, call.interrupt());
        const Json* id = json::member(agent, "id");
        body["agent_id"] = id != nullptr ? *id : Json(nullptr);
        return body;
    }
    if (!pin.selector) throw message_error("give --selector with --kind, or --agent HOST");
    if (pin.kind.empty()) throw message_error("a selector pin needs --kind");
    body["selector"] = parse_selector_option(*pin.selector).to_json_value();
    Json kinds = Json::array();
    for (const std::string& name : output::collect_agent_kind_names(pin.kind)) kinds.push_back(name);
    body["agent_kinds"] = std::move(kinds);
    return body;
}

int run_create(Call& call) {
    PinCommand::Create pin{call.arg(kRevision), call.arg(kSelector), call.arg(kKinds), call.arg(kAgent),
                           call.arg(kReason),   call.arg(kFrom),     call.arg(kUntil)};
    Json body = pin_body(call, pin);
    output::print_pin_created(call.out(), call.post_json("/api/v1/pins", body));
    return kExitSuccess;
}

// pin delete ID
void delete_grammar(cli::Command& cmd) { cmd.arg(kId.arg().value_name("ID").required()); }

int run_delete(Call& call) {
    const std::string id = call.arg(kId);
    call.delete_json("/api/v1/pins/" + path_segment_arg(id, "pin id"));
    Json deleted = Json::object();
    deleted["deleted"] = id;
    output::show(call.out(), deleted, [&](const Json&) { return output::TextView{{"deleted pin " + id}}; });
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

Family pin_family() {
    static constexpr CommandRow kRows[] = {
        group("pin", "Pins"),
        {"pin list", "Pins, including scheduled ones", RemoteRead, nullptr, &run_list},
        {"pin create", "Pin agents to a revision", RemoteWrite, &create_grammar, &run_create},
        {"pin delete", "Remove a pin; its agents follow the release again", RemoteWrite, &delete_grammar, &run_delete},
    };
    return kRows;
}

void PinCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, pin_family()); }

PinCommand PinCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return PinCommand{List{}};
    if (*name == "create") {
        return PinCommand{Create{kRevision.read(sub), kSelector.read(sub), kKinds.read(sub), kAgent.read(sub),
                                 kReason.read(sub), kFrom.read(sub), kUntil.read(sub)}};
    }
    if (*name == "delete") return PinCommand{Delete{kId.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
