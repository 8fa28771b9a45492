// `wendlectl mcp-grant`: the grants under which MCP clients act as a user.
// Lists them (the server decides whose) and revokes one by its id.

#include "wm/commands/mcp_grant.hpp"

#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/json.hpp"
#include "wm/output/admin_printers.hpp"
#include "wm/output/effects.hpp"

namespace wm::commands {

namespace {

constexpr std::string_view kCollection = "/api/v1/mcp/grants";

constexpr ArgKey<std::string> kGrant{"grant"};

void revoke_grammar(cli::Command& cmd) { cmd.arg(kGrant.arg().value_name("GRANT").required()); }

int run_list(Call& call) {
    output::print_mcp_grant_list(call.out(), call.get_json(kCollection));
    return kExitSuccess;
}

int run_revoke(Call& call) {
    const std::string grant = call.arg(kGrant);
    call.delete_json(std::string(kCollection) + "/" + object_segment(grant, "grant id"));
    output::print_done(call.out(), Json(), "revoked MCP grant " + grant);
    return kExitSuccess;
}

}  // namespace

Family mcp_grant_family() {
    static constexpr CommandRow kRows[] = {
        group("mcp-grant", "MCP clients connected as a user (docs/mcp.md)"),
        {"mcp-grant list", "MCP clients connected as a user: your own; an admin's: every user's",
         CommandEffect::RemoteRead, nullptr, &run_list},
        {"mcp-grant revoke", "Revoke an MCP client's grant: its tokens stop working", CommandEffect::RemoteWrite,
         &revoke_grammar, &run_revoke},
    };
    return kRows;
}

void McpGrantCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, mcp_grant_family()); }

McpGrantCommand McpGrantCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return {List{}};
    if (*name == "revoke") return {Revoke{kGrant.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
