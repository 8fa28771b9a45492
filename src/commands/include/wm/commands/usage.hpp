#pragma once
// `wendlectl usage`: the hosts whose wendlemarch-agent collects software
// usage, and for one host what it is configured to collect and how collection
// goes. The commands are the rows of usage_family() (families.hpp); this is
// the family's argument record and the reading of an agent's configuration.

#include <string>
#include <variant>

#include "wm/cli/cli.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::commands {

struct UsageCommand {
    struct List {};
    struct Show {
        std::string host;  // host name or agent id, as typed
    };
    std::variant<List, Show> command;

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    static UsageCommand from_arg_matches(const cli::ArgMatches& matches);
};

// The `usage` document of an agent configuration reply: its "content" read as
// JSON; null when the content is missing, not text, not JSON or has no usage.
Json usage_collects_of(const Json& config_reply);

}  // namespace wm::commands
