// `wendlectl hosts`: every page of the host listing, as a table or as the
// merged listing under --output json.

#include "wm/commands/hosts.hpp"

#include "common/fleet_query.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/core/json.hpp"
#include "wm/output/fleet_printers.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::optional<std::string>> kKind{"kind"};
constexpr ArgKey<std::optional<std::string>> kSort{"sort"};

int run_hosts(Call& call) {
    const std::optional<std::string> selector = call.arg(kSelector);
    check_selector(selector);
    const std::string path =
        api::path_with_query("/api/v1/hosts", QueryPairs{{"selector", selector}, {"kind", call.arg(kKind)},
                                                         {"sort", call.arg(kSort)}});
    call.print_listing(path, output::hosts_listing());
    return kExitSuccess;
}

}  // namespace

void HostsArgs::augment_args(cli::Command& cmd) {
    cmd.arg(selector_arg().help("Selector in the short form, e.g. 'stage in (prod),!decommissioned'"));
    cmd.arg(kKind.arg().long_name("kind").value_name("KIND").help("Host kind (server, client, pod)"));
    cmd.arg(kSort.arg()
                .long_name("sort")
                .value_name("SORT")
                .allow_hyphen_values()
                .help("Order: name, kind, owner or last_seen_at; a leading '-' descends"));
}

HostsArgs HostsArgs::from_arg_matches(const cli::ArgMatches& matches) {
    return HostsArgs{kSelector.read(matches), kKind.read(matches), kSort.read(matches)};
}

Family hosts_family() {
    static constexpr CommandRow kRows[] = {
        {"hosts", "Hosts with their labels; also the way to test a selector", CommandEffect::RemoteRead,
         &HostsArgs::augment_args, &run_hosts},
    };
    return kRows;
}

}  // namespace wm::commands
