// `wendlectl inventory`: a push of records to an inventory connection and the
// records it holds.

#include "wm/commands/inventory.hpp"

#include "wm/commands/api_paths.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/push.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/integration_printers.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::string> kConnection{"connection"};
constexpr ArgKey<std::filesystem::path> kFile{"file"};
constexpr ArgKey<bool> kDryRun{"dry_run"};
constexpr ArgKey<bool> kMissing{"missing"};

cli::Arg connection_arg() { return kConnection.arg().value_name("CONNECTION").required(); }

// inventory push CONNECTION FILE [--dry-run]
void push_grammar(cli::Command& cmd) {
    cmd.arg(connection_arg());
    cmd.arg(kFile.arg().value_name("FILE").required().path_value());
    cmd.arg(kDryRun.arg().long_name("dry-run").action(cli::ArgAction::SetTrue).help("Print the effect; write nothing"));
}

int run_push(Call& call) {
    return push_file(call, connection_api_path(call.arg(kConnection)), call.arg(kFile), call.arg(kDryRun));
}

// inventory records CONNECTION [--missing]
void records_grammar(cli::Command& cmd) {
    cmd.arg(connection_arg());
    cmd.arg(kMissing.arg()
                .long_name("missing")
                .action(cli::ArgAction::SetTrue)
                .help("Only records whose host never reported"));
}

int run_records(Call& call) {
    const std::string path =
        connection_api_path(call.arg(kConnection)) + "/records" + (call.arg(kMissing) ? "?missing=true" : "");
    output::print_inventory_records(call.out(), call.get_json(path));
    return kExitSuccess;
}

}  // namespace

Family inventory_family() {
    static constexpr CommandRow kRows[] = {
        group("inventory", "Inventory records pushed to an inventory connection"),
        {"inventory push", "Replace an inventory connection's records from a CSV or JSON file",
         CommandEffect::RemoteWrite, &push_grammar, &run_push},
        {"inventory records", "The connection's records and whether their hosts report", CommandEffect::RemoteRead,
         &records_grammar, &run_records},
    };
    return kRows;
}

void InventoryCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, inventory_family()); }

InventoryCommand InventoryCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "push") return {Push{kConnection.read(sub), kFile.read(sub), kDryRun.read(sub)}};
    if (*name == "records") return {Records{kConnection.read(sub), kMissing.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
