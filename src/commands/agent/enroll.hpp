#pragma once
// `agent enroll`: the flow that enrolls this machine's agent with the agent
// listener. It checks the option combinations the grammar cannot express,
// settles the host name and the listener URL, with --reuse asks the listener
// whether the credential in the existing --out file is still accepted, sends
// the enrollment and hands the reply to the kind's writer. The pieces are
// declared here so that they can be checked one by one.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "wm/api/request.hpp"
#include "wm/commands/agent.hpp"
#include "wm/commands/call.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm {
class Interrupt;
}

namespace wm::commands::enroll {

enum class TargetOs { Linux, MacOs, Windows };

// The system and processor this program was built for, as the enrollment
// body names them ("linux", "x86_64").
TargetOs build_target_os();
std::string_view target_os_name(TargetOs os);
std::string_view target_arch_name();

// The checks before anything else happens, all plain errors: --format and
// --telegraf-bin only for telegraf; Vector on Windows only with --out.
void check_enroll_args(const EnrollArgs& args, TargetOs os);

// This machine's name, invalid UTF-8 replaced by U+FFFD.
std::string machine_host_name();

// --agent-url as typed, else the default derived from the context's server
// URL; "no agent URL: give --agent-url or log in" without either.
std::string resolve_agent_url(const EnrollArgs& args, const api::ApiClient& client);

// "/agent/v1/{kind}/enroll".
std::string enrollment_path(EnrollKind kind);

// The enrollment body of the kind: hostname, os, arch and the kind's own
// keys, in key order.
Json enrollment_body(const EnrollArgs& args, std::string_view host, const std::filesystem::path& cwd);

// The client certificate and key joined onto the working directory, when
// both are given.
std::optional<api::ClientIdentity> client_identity(const EnrollArgs& args, const std::filesystem::path& cwd);

// The credential an earlier --out file holds for the kind's probe (the
// Logstash pipeline id stands in for a token); nothing sends no probe.
// wendlemarch-agent has no probe: "--reuse supports telegraf, vector,
// logstash, alloy and otelcol".
std::optional<std::string> stored_credential(EnrollKind kind, std::string_view text);

// The request asking the listener whether the credential is still accepted.
api::ApiRequest reuse_probe_request(EnrollKind kind, const std::string& credential, const std::string& agent_url,
                                    const std::optional<api::ClientIdentity>& identity);

// The whole flow; exit code 0 once enrolled and written, or kept.
int run_agent_enroll_command(const output::OutputContext& ctx, const EnrollArgs& args, Interrupt& interrupt);

}  // namespace wm::commands::enroll

namespace wm::commands {

int run_enroll(Call& call);

}  // namespace wm::commands
