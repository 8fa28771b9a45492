#include "wm/commands/root.hpp"

#include "wm/commands/families.hpp"
#include "wm/commands/value_enums.hpp"
#include "wm/core/version.hpp"

namespace wm::commands {

void Global::augment_args(cli::Command& cmd) {
    cmd.arg(value_enum<OutputFormat>(cli::Arg("output"))
                .short_name('o')
                .long_name("output")
                .value_name("OUTPUT")
                .default_value("table")
                .global()
                .help("Output format: tables for people, or the API response unchanged"));
    cmd.arg(cli::Arg("no_wait")
                .long_name("no-wait")
                .action(cli::ArgAction::SetTrue)
                .global()
                .help("Print the operation id instead of waiting for long operations"));
    cmd.arg(cli::Arg("context")
                .long_name("context")
                .value_name("CONTEXT")
                .env("WENDLECTL_CONTEXT")
                .global()
                .help("Context to use instead of the current one"));
}

Global Global::from_arg_matches(const cli::ArgMatches& matches) {
    Global global;
    auto output = matches.get_one("output");
    if (!output) cli::throw_missing_argument("output");
    global.output = parse_value_name<OutputFormat>(*output, nullptr);
    auto no_wait = matches.get_one("no_wait");
    if (!no_wait) cli::throw_missing_argument("no_wait");
    global.no_wait = *no_wait == "true";
    global.context = matches.get_one("context");
    return global;
}

void Command::augment_subcommands(cli::Command& root) {
    for (Family family : families()) {
        const CommandRow& top = family.front();
        cli::Command cmd{std::string(top.path)};
        if (top.is_group()) cmd.subcommand_required().arg_required_else_help();
        // The rest of the family is declared when the command is first needed.
        if (family.size() > 1 || top.grammar != nullptr) {
            cmd.deferred([family](cli::Command& c) { add_family(c, family); });
        }
        cmd.about(std::string(top.about));
        root.subcommand(std::move(cmd));
    }
}

Command Command::from_arg_matches(const cli::ArgMatches& root_matches) {
    auto name = root_matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    auto index = top_level_index(*name);
    if (!index) cli::throw_unrecognized_subcommand(*name);
    Command command;
    command.index = *index;
    command.name = std::string(*name);
    command.matches = *root_matches.subcommand_matches();
    return command;
}

std::string Command::path() const { return command_path(name, matches); }

const cli::ArgMatches& Command::leaf_matches() const {
    const cli::ArgMatches* m = &matches;
    while (m->subcommand_matches() != nullptr) m = m->subcommand_matches();
    return *m;
}

cli::Command Cli::build_command() {
    cli::Command root(kProgramName);
    augment_args(root);
    return root;
}

void Cli::augment_args(cli::Command& root) {
    Global::augment_args(root);
    Command::augment_subcommands(root);
    root.subcommand_required().arg_required_else_help().version(kVersion).about(kRootAbout);
}

Cli Cli::from_arg_matches(const cli::ArgMatches& matches) {
    Cli cli;
    cli.global = Global::from_arg_matches(matches);
    cli.command = Command::from_arg_matches(matches);
    return cli;
}

}  // namespace wm::commands
