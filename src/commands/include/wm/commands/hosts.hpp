#pragma once
// `wendlectl hosts`: the hosts the server knows, filtered on the server's side
// by a label selector and a host kind, in the order asked for. The command is
// the row of hosts_family() (families.hpp); this is its argument record.

#include <optional>
#include <string>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct HostsArgs {
    std::optional<std::string> selector;
    std::optional<std::string> kind;
    std::optional<std::string> sort;

    // The row's grammar: --selector, --kind and --sort.
    static void augment_args(cli::Command& cmd);
    static HostsArgs from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
