// `wendlectl commands`: the registry of every family's rows.

#include "wm/commands/commands.hpp"

#include "wm/commands/args.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/registry.hpp"
#include "wm/commands/registry_rows.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/views.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<bool> kJson{"json"};
constexpr ArgKey<bool> kAssistant{"assistant"};

int run_commands(Call& call) { return run_commands_command(CommandsArgs::from_arg_matches(call.args()), call.out()); }

}  // namespace

void CommandsArgs::augment_args(cli::Command& cmd) {
    cmd.arg(kJson.arg()
                .long_name("json")
                .action(cli::ArgAction::SetTrue)
                .help("Print the registry as JSON (for the browser assistant)"));
    cmd.arg(kAssistant.arg()
                .long_name("assistant")
                .action(cli::ArgAction::SetTrue)
                .help("Only the commands the assistant's shell offers"));
}

CommandsArgs CommandsArgs::from_arg_matches(const cli::ArgMatches& matches) {
    CommandsArgs args;
    args.json = kJson.read(matches);
    args.assistant = kAssistant.read(matches);
    return args;
}

int run_commands_command(const CommandsArgs& args, output::OutputContext& ctx) {
    if (args.json) {
        ctx.print_json(registry_document(args.assistant));
        return kExitSuccess;
    }
    output::ListView view;
    view.headers = {"COMMAND", "EFFECT", "PURPOSE"};
    for (const RegistryEntry& e : args.assistant ? assistant_registry_entries() : registry_entries()) {
        view.rows.push_back(registry_entry_row(e));
    }
    ctx.write_str(output::render(view));
    return kExitSuccess;
}

Family commands_family() {
    static constexpr CommandRow kRows[] = {
        {"commands", "Print the command registry (names, arguments, effects)", CommandEffect::LocalRead,
         &CommandsArgs::augment_args, &run_commands},
    };
    return kRows;
}

}  // namespace wm::commands
