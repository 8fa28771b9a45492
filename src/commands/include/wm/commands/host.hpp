#pragma once
// `wendlectl host`: one host of the fleet (show, label, forget, owner,
// set-availability). The commands are the rows of host_family()
// (families.hpp); this is the argument record of the family and the label
// argument reader its `label` command uses.

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct HostCommand {
    struct Show {
        std::string host;
    };
    struct Label {
        std::string host;
        std::vector<std::string> labels;
    };
    struct Forget {
        std::string host;
    };
    struct Owner {
        std::string selector;
        std::optional<std::string> team;
        bool none = false;
    };
    struct SetAvailability {
        std::string host;
        std::string availability;  // always_on or intermittent
    };
    std::variant<Show, Label, Forget, Owner, SetAvailability> command;

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    static HostCommand from_arg_matches(const cli::ArgMatches& matches);
};

// Label changes by key: a text sets the manual label, null removes it.
using LabelChanges = std::map<std::string, std::optional<std::string>>;

// "KEY=VALUE" sets, "KEY-" removes (the "=" rule first); a later argument for
// a key wins. Anything else fails with "expected KEY=VALUE or KEY-, got {quoted}".
LabelChanges parse_label_changes(const std::vector<std::string>& arguments);

}  // namespace wm::commands
