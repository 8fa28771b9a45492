// `wendlectl host`: one function per subcommand, each sending one or two
// requests and handing the reply to one fleet printer.

#include "wm/commands/host.hpp"

#include "common/fleet_query.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/quoted.hpp"
#include "wm/output/fleet_printers.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::string> kHost{"host"};
constexpr ArgKey<std::vector<std::string>> kLabels{"labels"};
constexpr ArgKey<std::string> kOwnerSelector{"selector"};  // required here, unlike the listings' kSelector
constexpr ArgKey<std::optional<std::string>> kTeam{"team"};
constexpr ArgKey<bool> kNone{"none"};
constexpr ArgKey<std::string> kAvailability{"availability"};

cli::Arg host_arg() { return kHost.arg().value_name("HOST").required(); }

// "/api/v1/hosts/{host}", the host as one path segment.
std::string host_path(std::string_view host) { return "/api/v1/hosts/" + path_segment_arg(host, "host"); }

// host show HOST, host forget HOST
void host_grammar(cli::Command& cmd) { cmd.arg(host_arg()); }

int run_show(Call& call) {
    const std::string host = call.arg(kHost);
    Json detail = call.get_json(host_path(host));
    // The files of the latest revision that the server matches to the host as typed.
    Json files = call.get_json(
        api::path_with_query("/api/v1/spec/revisions/latest/files", QueryPairs{{"matches_host", host}}));
    output::print_host_detail(call.out(), detail, files);
    return kExitSuccess;
}

// host label HOST LABELS...
void label_grammar(cli::Command& cmd) {
    cmd.arg(host_arg());
    cmd.arg(kLabels.arg().value_name("LABELS").required().num_args(1, 0));
}

int run_label(Call& call) {
    const std::string host = call.arg(kHost);
    Json manual = Json::object();
    for (const auto& [key, value] : parse_label_changes(call.arg(kLabels))) {
        manual[key] = value ? Json(*value) : Json(nullptr);
    }
    Json body = Json::object();
    body["manual_labels"] = std::move(manual);
    output::print_host_labels_result(call.out(), call.patch_json(host_path(host), body));
    return kExitSuccess;
}

// host forget HOST
int run_forget(Call& call) {
    const std::string host = call.arg(kHost);
    call.delete_json(host_path(host));
    return output::print_ok(call.out(), "forgot host " + host);
}

// host owner --selector SELECTOR (--team TEAM | --none)
void owner_grammar(cli::Command& cmd) {
    cmd.arg(selector_arg().required());
    cmd.arg(kTeam.arg()
                .long_name("team")
                .value_name("TEAM")
                .required()
                .required_unless_present("none")
                .help("Team slug"));
    cmd.arg(kNone.arg().long_name("none").action(cli::ArgAction::SetTrue).conflicts_with("team").help("Clear the owner"));
}

int run_owner(Call& call) {
    const std::optional<std::string> team = call.arg(kTeam);
    Json body = Json::object();
    body["selector"] = call.arg(kOwnerSelector);
    body["owner"] = call.arg(kNone) || !team ? Json(nullptr) : Json(*team);
    output::print_host_owner_result(call.out(), call.post_json("/api/v1/hosts/owner", body));
    return kExitSuccess;
}

// host set-availability HOST AVAILABILITY
void set_availability_grammar(cli::Command& cmd) {
    cmd.arg(host_arg());
    cmd.arg(kAvailability.arg().value_name("AVAILABILITY").required().possible_values({"always_on", "intermittent"}));
}

int run_set_availability(Call& call) {
    Json body = Json::object();
    body["availability"] = call.arg(kAvailability);
    output::print_host_availability_result(call.out(), call.patch_json(host_path(call.arg(kHost)), body));
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

Family host_family() {
    static constexpr CommandRow kRows[] = {
        group("host", "One host"),
        {"host show", "Labels by source, agents, matching layers", RemoteRead, &host_grammar, &run_show},
        {"host label", "Set (KEY=VALUE) or remove (KEY-) manual labels", RemoteWrite, &label_grammar, &run_label},
        {"host forget", "Forget the host and revoke its agents' credentials", RemoteWrite, &host_grammar,
         &run_forget},
        {"host owner", "Set or clear the owner team of the hosts a selector matches (an admin's assignment)",
         RemoteWrite, &owner_grammar, &run_owner},
        {"host set-availability", "Set a host's availability (always_on or intermittent)", RemoteWrite,
         &set_availability_grammar, &run_set_availability},
    };
    return kRows;
}

void HostCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, host_family()); }

HostCommand HostCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "show") return HostCommand{Show{kHost.read(sub)}};
    if (*name == "label") {
        Label label{kHost.read(sub), kLabels.read(sub)};
        if (label.labels.empty()) cli::throw_missing_argument(kLabels.id);
        return HostCommand{std::move(label)};
    }
    if (*name == "forget") return HostCommand{Forget{kHost.read(sub)}};
    if (*name == "owner") {
        Owner owner{kOwnerSelector.read(sub), kTeam.read(sub), kNone.read(sub)};
        if (!owner.team && !owner.none) cli::throw_missing_argument(kTeam.id);
        return HostCommand{std::move(owner)};
    }
    if (*name == "set-availability") return HostCommand{SetAvailability{kHost.read(sub), kAvailability.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

LabelChanges parse_label_changes(const std::vector<std::string>& arguments) {
    LabelChanges changes;
    for (const std::string& argument : arguments) {
        if (std::size_t eq = argument.find('='); eq != std::string::npos) {
            changes.insert_or_assign(argument.substr(0, eq), argument.substr(eq + 1));
        } else if (!argument.empty() && argument.back() == '-') {
            changes.insert_or_assign(argument.substr(0, argument.size() - 1), std::nullopt);
        } else {
            throw Error("expected KEY=VALUE or KEY-, got " + quoted(argument));
        }
    }
    return changes;
}

}  // namespace wm::commands
