// `wendlectl targets`: one GET per reading subcommand, printed by its target
// printer, and the push of a file.

#include "wm/commands/targets.hpp"

#include <limits>

#include "wm/api/request.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/commands/push.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/integration_printers.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::string> kName{"name"};
constexpr ArgKey<std::optional<std::int32_t>> kShowVersion{"version"};
constexpr ArgKey<std::int32_t> kDiffVersion{"version"};
constexpr ArgKey<std::optional<std::int32_t>> kAgainst{"against"};
constexpr ArgKey<std::optional<std::string>> kQuery{"q"};
constexpr ArgKey<std::filesystem::path> kFile{"file"};
constexpr ArgKey<bool> kDryRun{"dry_run"};

// A version number: any signed 32-bit integer, a negative one included.
cli::Arg version_arg(cli::Arg arg) {
    return std::move(arg)
        .int_range(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())
        .allow_negative_numbers();
}

std::string set_path(const Call& call) { return target_api_path(call.arg(kName)); }

// targets versions|runs NAME
void name_grammar(cli::Command& cmd) { cmd.arg(kName.arg().value_name("NAME").required()); }

int run_list(Call& call) {
    output::print_targets_list(call.out(), call.get_json("/api/v1/targets"));
    return kExitSuccess;
}

// targets show NAME [--version VERSION] [--q Q]
void show_grammar(cli::Command& cmd) {
    name_grammar(cmd);
    cmd.arg(version_arg(kShowVersion.arg().long_name("version").value_name("VERSION"))
                .help("A kept version instead of the current one"));
    cmd.arg(kQuery.arg()
                .long_name("q")
                .value_name("Q")
                .help("Only targets whose key, address, name or an attribute contains this"));
}

int run_show(Call& call) {
    const std::optional<std::int32_t> version = call.arg(kShowVersion);
    std::string path = set_path(call);
    if (version) {
        // One kept version; the filter applies to the current one only.
        path += "/versions/" + std::to_string(*version);
    } else if (const std::optional<std::string> q = call.arg(kQuery)) {
        path += "?q=" + api::encode_path_segment(*q);
    }
    output::print_targets_detail(call.out(), call.get_json(path), version.has_value());
    return kExitSuccess;
}

int run_versions(Call& call) {
    output::print_targets_versions(call.out(), call.get_json(set_path(call) + "/versions"));
    return kExitSuccess;
}

// targets diff NAME VERSION [--against AGAINST]
void diff_grammar(cli::Command& cmd) {
    name_grammar(cmd);
    cmd.arg(version_arg(kDiffVersion.arg().value_name("VERSION").required()));
    cmd.arg(version_arg(kAgainst.arg().long_name("against").value_name("AGAINST"))
                .help("The earlier version; default the one before"));
}

int run_diff(Call& call) {
    std::string path = set_path(call) + "/versions/" + std::to_string(call.arg(kDiffVersion)) + "/diff";
    if (const std::optional<std::int32_t> against = call.arg(kAgainst)) path += "?against=" + std::to_string(*against);
    output::print_targets_diff(call.out(), call.get_json(path));
    return kExitSuccess;
}

int run_runs(Call& call) {
    output::print_targets_runs(call.out(), call.get_json(set_path(call) + "/runs"));
    return kExitSuccess;
}

// targets push NAME FILE [--dry-run]
void push_grammar(cli::Command& cmd) {
    name_grammar(cmd);
    cmd.arg(kFile.arg().value_name("FILE").required().path_value());
    cmd.arg(kDryRun.arg().long_name("dry-run").action(cli::ArgAction::SetTrue).help("Print the effect; write nothing"));
}

int run_push(Call& call) { return push_file(call, set_path(call), call.arg(kFile), call.arg(kDryRun)); }

constexpr auto RemoteRead = CommandEffect::RemoteRead;

}  // namespace

std::string target_api_path(std::string_view name) { return "/api/v1/targets/" + object_segment(name, "target set"); }

Family targets_family() {
    static constexpr CommandRow kRows[] = {
        group("targets", "Target sets: their targets, versions and pushes"),
        {"targets list", "Target sets with their source, current version and the uses that read them", RemoteRead,
         nullptr, &run_list},
        {"targets show", "A set's targets, of its current version or of one version", RemoteRead, &show_grammar,
         &run_show},
        {"targets versions", "The kept versions of a set", RemoteRead, &name_grammar, &run_versions},
        {"targets diff", "Targets added, removed and changed between two versions", RemoteRead, &diff_grammar,
         &run_diff},
        {"targets runs", "A set's runs", RemoteRead, &name_grammar, &run_runs},
        {"targets push", "Replace a pushed set's targets from a CSV or JSON file", CommandEffect::RemoteWrite,
         &push_grammar, &run_push},
    };
    return kRows;
}

void TargetsCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, targets_family()); }

TargetsCommand TargetsCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return {List{}};
    if (*name == "show") return {Show{kName.read(sub), kShowVersion.read(sub), kQuery.read(sub)}};
    if (*name == "versions") return {Versions{kName.read(sub)}};
    if (*name == "diff") return {Diff{kName.read(sub), kDiffVersion.read(sub), kAgainst.read(sub)}};
    if (*name == "runs") return {Runs{kName.read(sub)}};
    if (*name == "push") return {Push{kName.read(sub), kFile.read(sub), kDryRun.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
