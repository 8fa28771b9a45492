#pragma once
// `wendlectl runner`: the test runners of a tenant (the wendlemarch-agent of
// each host) with their engines, load, desktop, trust and drain; one runner in
// detail; drain and resume. The commands are the rows of runner_family()
// (families.hpp); this is the family's argument record and the lookup of a
// host's runner that show, drain and resume start with.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "wm/cli/cli.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::commands {

class Call;

struct RunnerCommand {
    struct List {
        std::optional<std::string> selector;  // short form, sent as typed
        std::optional<std::string> group;     // a label key
    };
    struct Show {
        std::string host;
    };
    struct Drain {
        std::string host;
        std::optional<std::string> reason;
    };
    struct Resume {
        std::string host;
    };
    std::variant<List, Show, Drain, Resume> command;

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    static RunnerCommand from_arg_matches(const cli::ArgMatches& matches);
};

// The runner of `host` as its agent record: the host's one wendlemarch-agent
// (from /api/v1/hosts/{host}), then /api/v1/agents/{id}. Errors: "host {} has
// no wendlemarch-agent agent", "host {} has several wendlemarch-agent agents",
// "the server's agent record for {host} has no id", and those of the requests.
Json fetch_runner_agent(const Call& call, std::string_view host);

}  // namespace wm::commands
