// `wendlectl agent`: one function per subcommand. Each resolves HOST (and
// --kind) to the one agent record of the host, then sends its request to the
// agent's path and hands the reply to one fleet printer. The tap and the
// diagnostics download have files of their own.

#include "wm/commands/agent.hpp"

#include "agent/agent_args.hpp"
#include "agent/agent_frame.hpp"
#include "agent/enroll.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/core/json.hpp"
#include "wm/output/agent_detail.hpp"
#include "wm/output/fleet_printers.hpp"
#include "wm/output/table.hpp"

namespace wm::commands {

namespace {

using agent_args::read_agent_ref;

// The agent record's kind as the success lines show it ("-" without one).
std::string kind_text(const ResolvedAgent& agent) { return output::json_field_text(agent.record, "kind"); }

// --- the views ---------------------------------------------------------------

int run_show(Call& call) {
    ResolvedAgent agent = resolve_agent(call, read_agent_ref(call.args()));
    output::print_agent_detail(call.out(), call.get_json(agent.path));
    return kExitSuccess;
}

int run_config(Call& call) {
    const AgentCommand::Config config = agent_args::read_config(call.args());
    ResolvedAgent agent = resolve_agent(call, config.agent);
    std::string_view which = config.served ? "served" : config.applied ? "applied" : "desired";
    output::print_agent_config(call.out(), call.get_json(agent.path + "/config?which=" + std::string(which)));
    return kExitSuccess;
}

int run_pipeline(Call& call) {
    const AgentCommand::Pipeline pipeline = agent_args::read_pipeline(call.args());
    ResolvedAgent agent = resolve_agent(call, pipeline.agent);
    const std::string path = api::path_with_query(agent.path + "/pipeline",
                                                  {{"which", pipeline.which},
                                                   {"measure", pipeline.measure},
                                                   {"minutes", std::to_string(pipeline.minutes)}});
    output::print_agent_pipeline(call.out(), call.get_json(path));
    return kExitSuccess;
}

// Printed first; anything but a finished request ends with exit code 3.
int run_live(Call& call) {
    ResolvedAgent agent = resolve_agent(call, read_agent_ref(call.args()));
    Json reply = call.get_json(agent.path + "/live");
    output::print_agent_live(call.out(), reply);
    return json::string_member(reply, "state") == std::optional<std::string_view>("done") ? kExitSuccess
                                                                                          : kExitConflict;
}

// An Elastic Agent reports component and unit states instead of heartbeat
// logs; --level does not apply to them.
int run_logs(Call& call) {
    const AgentCommand::Logs logs = agent_args::read_logs(call.args());
    ResolvedAgent agent = resolve_agent(call, logs.agent);
    if (json::string_member(agent.record, "kind") == std::optional<std::string_view>("elastic-agent")) {
        output::print_agent_component_states(call.out(), call.get_json(agent.path + "/components"));
    } else {
        output::print_agent_logs(call.out(),
                                 call.get_json(api::path_with_query(agent.path + "/logs", {{"level", logs.level}})));
    }
    return kExitSuccess;
}

int run_events(Call& call) {
    ResolvedAgent agent = resolve_agent(call, read_agent_ref(call.args()));
    output::print_agent_events(call.out(), call.get_json(agent.path + "/events"));
    return kExitSuccess;
}

// --- the actions -------------------------------------------------------------

// A KEY=VALUE list as a JSON object of texts in key order. Checked after the
// host resolved, so an unknown host is reported before a malformed pair.
Json key_value_object(const std::vector<std::string>& arguments) {
    Json object = Json::object();
    for (const auto& [key, value] : parse_key_value_args(arguments)) object[key] = value;
    return object;
}

int run_restart(Call& call) {
    ResolvedAgent agent = resolve_agent(call, read_agent_ref(call.args()));
    output::print_agent_restart_requested(call.out(), call.post_json(agent.path + "/restart", Json::object()));
    return kExitSuccess;
}

int run_approve(Call& call) {
    const AgentCommand::Approve approve = agent_args::read_approve(call.args());
    ResolvedAgent agent = resolve_agent(call, approve.agent);
    Json body = Json::object();
    body["labels"] = key_value_object(approve.labels);
    call.post_json(agent.path + "/approve", body);
    return output::print_ok(call.out(), "approved " + kind_text(agent) + " agent on " + approve.agent.host);
}

int run_quarantine(Call& call) {
    const AgentCommand::Quarantine quarantine = agent_args::read_quarantine(call.args());
    ResolvedAgent agent = resolve_agent(call, quarantine.agent);
    Json body = Json::object();
    body["reason"] = quarantine.reason;
    call.post_json(agent.path + "/quarantine", body);
    return output::print_ok(call.out(), "quarantined " + kind_text(agent) + " agent on " + quarantine.agent.host);
}

// Lifts the quarantine: the same path, deleted.
int run_release(Call& call) {
    const AgentRef ref = read_agent_ref(call.args());
    ResolvedAgent agent = resolve_agent(call, ref);
    call.delete_json(agent.path + "/quarantine");
    return output::print_ok(call.out(), "released " + kind_text(agent) + " agent on " + ref.host);
}

int run_action(Call& call) {
    const AgentCommand::Action action = agent_args::read_action(call.args());
    ResolvedAgent agent = resolve_agent(call, action.agent);
    Json body = Json::object();
    body["data"] = key_value_object(action.data);
    body["type"] = action.action;
    output::print_agent_action_queued(call.out(), call.post_json(agent.path + "/actions", body));
    return kExitSuccess;
}

int run_revoke_credential(Call& call) {
    const AgentRef ref = read_agent_ref(call.args());
    ResolvedAgent agent = resolve_agent(call, ref);
    call.post_json(agent.path + "/revoke-credential", Json::object());
    return output::print_ok(call.out(), "revoked the credential of the " + kind_text(agent) + " agent on " + ref.host);
}

int run_forget(Call& call) {
    const AgentRef ref = read_agent_ref(call.args());
    ResolvedAgent agent = resolve_agent(call, ref);
    call.delete_json(agent.path);
    return output::print_ok(call.out(), "forgot the " + kind_text(agent) + " agent on " + ref.host);
}

// --- diagnostics ---------------------------------------------------------------

int run_diagnostics_request(Call& call) {
    const auto request = agent_args::read_diagnostics_request(call.args());
    ResolvedAgent agent = resolve_elastic_agent(call, request.host);
    Json data = Json::object();
    if (request.cpu) data["additional_metrics"] = Json::array({"CPU"});
    Json body = Json::object();
    body["data"] = std::move(data);
    body["type"] = "REQUEST_DIAGNOSTICS";
    output::print_agent_diagnostics_requested(call.out(), call.post_json(agent.path + "/actions", body),
                                              request.host);
    return kExitSuccess;
}

int run_diagnostics_list(Call& call) {
    const auto list = agent_args::read_diagnostics_list(call.args());
    ResolvedAgent agent = resolve_elastic_agent(call, list.host);
    output::print_agent_diagnostics_list(call.out(), call.get_json(agent.path + "/diagnostics"));
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteRun = CommandEffect::RemoteRun;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

Family agent_family() {
    using namespace agent_args;
    static constexpr CommandRow kRows[] = {
        group("agent", "One agent instance"),
        {"agent show", "Health, sync and reason, desired/served/applied, flags, identity", RemoteRead,
         &agent_ref_grammar, &run_show},
        {"agent config", "A rendered config of the agent", RemoteRead, &config_grammar, &run_config},
        {"agent pipeline",
         "Configuration graph of a Vector, Telegraf, Logstash or Elastic Agent instance and its runtime history",
         RemoteRead, &pipeline_grammar, &run_pipeline},
        {"agent live", "The components a pod enrolled through a connector runs, with counters, from its API",
         RemoteRead, &agent_ref_grammar, &run_live},
        {"agent tap",
         "Sample the events of a Vector, Logstash or Telegraf agent (or a pod enrolled through a connector), "
         "redacted; prints them as JSON lines",
         RemoteRun, &tap_grammar, &run_tap},
        {"agent restart", "Restart the pod of an agent enrolled through a connector", RemoteWrite, &agent_ref_grammar,
         &run_restart},
        {"agent logs", "Heartbeat logs, or component and unit state for Elastic Agent", RemoteRead, &logs_grammar,
         &run_logs},
        {"agent events", "Status transitions", RemoteRead, &agent_ref_grammar, &run_events},
        {"agent approve", "Approve a pending enrollment, optionally setting manual labels", RemoteWrite,
         &approve_grammar, &run_approve},
        {"agent quarantine", "Stop config and secret delivery", RemoteWrite, &quarantine_grammar, &run_quarantine},
        {"agent release", "Resume config and secret delivery", RemoteWrite, &agent_ref_grammar, &run_release},
        {"agent action", "Queue an action (Elastic Agent), e.g. settings log_level=debug", RemoteWrite,
         &action_grammar, &run_action},
        group("agent diagnostics", "Elastic Agent diagnostics bundles"),
        {"agent diagnostics request", "Ask the Elastic Agent on HOST for a bundle (REQUEST_DIAGNOSTICS)",
         RemoteWrite, &diagnostics_request_grammar, &run_diagnostics_request},
        {"agent diagnostics list", "Requests and bundles of the Elastic Agent on HOST", RemoteRead,
         &diagnostics_host_grammar, &run_diagnostics_list},
        {"agent diagnostics download", "Download a ready bundle (secret-admin; recorded as a secret delivery)",
         RemoteWrite, &diagnostics_download_grammar, &run_diagnostics_download},
        {"agent revoke-credential", "Force re-enrollment", RemoteWrite, &agent_ref_grammar, &run_revoke_credential},
        {"agent forget", "Forget the instance", RemoteWrite, &agent_ref_grammar, &run_forget},
        {"agent enroll", "Enroll this machine and write the env file", RemoteWrite, &enroll_grammar, &run_enroll},
    };
    return kRows;
}

}  // namespace wm::commands
