#pragma once
// `wendlectl connector`: Kubernetes connectors and the Workload objects they
// run. A connector is named by its id or by "<cluster>/<namespace>". The
// commands are the rows of connector_family() (families.hpp); this is the
// family's argument record and the lookup of a connector's id.

#include <string>
#include <string_view>
#include <variant>

#include "wm/cli/cli.hpp"

namespace wm::commands {

class Call;

struct ConnectorCommand {
    struct List {};
    struct Show {
        std::string connector;
    };
    struct Forget {
        std::string connector;
    };
    struct Workloads {};
    std::variant<List, Show, Forget, Workloads> command;

    static void augment_subcommands(cli::Command& cmd);
    static ConnectorCommand from_arg_matches(const cli::ArgMatches& matches);
};

// The id of the connector a reference names. A reference without "/" is the
// id itself and costs no request. A name ("<cluster>/<namespace>") is looked
// up in the one page that GET /api/v1/connectors answers: the first row whose
// "name" is exactly the reference (letter case counts) decides, and its "id"
// must be a string; otherwise "no connector {reference}" (usage error).
std::string resolve_connector_id(const Call& call, std::string_view reference);

// "/api/v1/connectors/{id}" of the connector a reference names, the id as
// one encoded path segment (resolve_connector_id, then object_segment).
std::string connector_api_path(const Call& call, std::string_view reference);

}  // namespace wm::commands
