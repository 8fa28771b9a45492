// `wendlectl connector`: connectors by id or by name, and the Workload
// objects their connectors applied.

#include "wm/commands/connector.hpp"

#include "wm/commands/call.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/effects.hpp"
#include "wm/output/integration_printers.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::string> kConnector{"connector"};

// connector show|forget CONNECTOR
void connector_grammar(cli::Command& cmd) { cmd.arg(kConnector.arg().value_name("CONNECTOR").required()); }

int run_list(Call& call) {
    output::print_connector_list(call.out(), call.get_json("/api/v1/connectors"));
    return kExitSuccess;
}

int run_show(Call& call) {
    output::print_connector_detail(call.out(), call.get_json(connector_api_path(call, call.arg(kConnector))));
    return kExitSuccess;
}

int run_forget(Call& call) {
    const std::string reference = call.arg(kConnector);
    call.delete_json(connector_api_path(call, reference));
    // The reference as typed: a name stays a name.
    output::print_done(call.out(), Json(), "forgot " + reference);
    return kExitSuccess;
}

int run_workloads(Call& call) {
    output::print_connector_workloads(call.out(), call.get_json("/api/v1/workloads"));
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;

bool is_connector_name(std::string_view reference) { return reference.find('/') != std::string_view::npos; }

}  // namespace

std::string resolve_connector_id(const Call& call, std::string_view reference) {
    if (!is_connector_name(reference)) return std::string(reference);
    const Json reply = call.get_json("/api/v1/connectors");
    if (const Json* items = json::array_member(reply, "items")) {
        for (const Json& row : *items) {
            if (json::string_member(row, "name") != reference) continue;
            if (auto id = json::string_member(row, "id")) return std::string(*id);
            break;  // the first row of that name decides
        }
    }
    throw no_connector_error(reference);
}

std::string connector_api_path(const Call& call, std::string_view reference) {
    const SegmentSource source = is_connector_name(reference) ? SegmentSource::Server : SegmentSource::Typed;
    return "/api/v1/connectors/" + object_segment(resolve_connector_id(call, reference), "connector id", source);
}

Family connector_family() {
    static constexpr CommandRow kRows[] = {
        group("connector", "Kubernetes connectors and the Workloads they run"),
        {"connector list", "Connectors with their state", RemoteRead, nullptr, &run_list},
        {"connector show", "A connector (`<cluster>/<namespace>` or id): workloads, pods, conditions, instances",
         RemoteRead, &connector_grammar, &run_show},
        {"connector forget", "Forget a connector with the instances it enrolled", CommandEffect::RemoteWrite,
         &connector_grammar, &run_forget},
        {"connector workloads", "Workload objects and what their connectors applied", RemoteRead, nullptr,
         &run_workloads},
    };
    return kRows;
}

void ConnectorCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, connector_family()); }

ConnectorCommand ConnectorCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return {List{}};
    if (*name == "show") return {Show{kConnector.read(sub)}};
    if (*name == "forget") return {Forget{kConnector.read(sub)}};
    if (*name == "workloads") return {Workloads{}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
