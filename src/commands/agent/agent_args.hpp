#pragma once
// The grammar of the `agent` subcommands and the readers of their parse
// results. The rows use the grammar functions; the handlers and the records'
// from_arg_matches use the same readers, so both read one set of keys.

#include "wm/cli/cli.hpp"
#include "wm/commands/agent.hpp"

namespace wm::commands::agent_args {

// HOST and --kind alone (show, live, restart, events, release,
// revoke-credential, forget).
void agent_ref_grammar(cli::Command& cmd);
void config_grammar(cli::Command& cmd);
void pipeline_grammar(cli::Command& cmd);
void tap_grammar(cli::Command& cmd);
void logs_grammar(cli::Command& cmd);
void approve_grammar(cli::Command& cmd);
void quarantine_grammar(cli::Command& cmd);
void action_grammar(cli::Command& cmd);
// HOST alone, without --kind (diagnostics list).
void diagnostics_host_grammar(cli::Command& cmd);
void diagnostics_request_grammar(cli::Command& cmd);
void diagnostics_download_grammar(cli::Command& cmd);
void enroll_grammar(cli::Command& cmd);

AgentRef read_agent_ref(const cli::ArgMatches& m);
AgentCommand::Config read_config(const cli::ArgMatches& m);
AgentCommand::Pipeline read_pipeline(const cli::ArgMatches& m);
AgentCommand::Tap read_tap(const cli::ArgMatches& m);
AgentCommand::Logs read_logs(const cli::ArgMatches& m);
AgentCommand::Approve read_approve(const cli::ArgMatches& m);
AgentCommand::Quarantine read_quarantine(const cli::ArgMatches& m);
AgentCommand::Action read_action(const cli::ArgMatches& m);
AgentDiagnosticsCommand::Request read_diagnostics_request(const cli::ArgMatches& m);
AgentDiagnosticsCommand::List read_diagnostics_list(const cli::ArgMatches& m);
AgentDiagnosticsCommand::Download read_diagnostics_download(const cli::ArgMatches& m);

}  // namespace wm::commands::agent_args
