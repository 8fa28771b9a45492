#pragma once
// `wendlectl mcp-grant`: the grants under which MCP clients act as a user.
// The commands are the rows of mcp_grant_family() (families.hpp); this is
// the family's argument record.

#include <string>
#include <variant>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct McpGrantCommand {
    struct List {};
    struct Revoke {
        std::string grant;
    };
    std::variant<List, Revoke> command;

    static void augment_subcommands(cli::Command& cmd);
    static McpGrantCommand from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
