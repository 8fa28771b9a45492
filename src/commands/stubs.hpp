#pragma once
// Placeholders for the command families that are not part of this build: the
// grammar of their subcommands (names and about texts) and a handler that
// reports the command as unavailable. A family that is built replaces its
// placeholders in the table of families with its own functions.

#include <any>

#include "wm/cli/cli.hpp"
#include "wm/commands/families.hpp"

namespace wm::commands::stubs {

// One command below a family: its path relative to the family ("diagnostics
// list") and its about text. A row whose children follow it requires a
// subcommand.
struct StubRow {
    std::string_view path;
    std::string_view about;
};

void add_stub_rows(cli::Command& cmd, const StubRow* rows, std::size_t count);

template <const auto& Rows>
void augment(cli::Command& cmd) {
    add_stub_rows(cmd, Rows.data(), Rows.size());
}

// Fails with "{path} is not available in this build".
int run(const Command& command, output::OutputContext& ctx);

void augment_spec(cli::Command&);
void augment_changeset(cli::Command&);
void augment_agent(cli::Command&);
void augment_inventory(cli::Command&);
void augment_targets(cli::Command&);
void augment_rollout(cli::Command&);
void augment_pin(cli::Command&);
void augment_secret(cli::Command&);
void augment_test(cli::Command&);
void augment_suite(cli::Command&);
void augment_monitor(cli::Command&);
void augment_environment(cli::Command&);
void augment_runner(cli::Command&);
void augment_import(cli::Command&);
void augment_catalog(cli::Command&);
void augment_user(cli::Command&);
void augment_team(cli::Command&);
void augment_role_binding(cli::Command&);
void augment_connection(cli::Command&);
void augment_connector(cli::Command&);
void augment_service_account(cli::Command&);
void augment_token(cli::Command&);
void augment_mcp_grant(cli::Command&);
void augment_enrollment_token(cli::Command&);
void augment_trust_anchor(cli::Command&);
void augment_zone(cli::Command&);
void augment_audit(cli::Command&);
void augment_assistant(cli::Command&);
void augment_platform(cli::Command&);

}  // namespace wm::commands::stubs
