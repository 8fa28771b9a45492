#include "wm/commands/core_args.hpp"

namespace wm::commands {

void LoginArgs::augment_args(cli::Command& cmd) {
    cmd.arg(cli::Arg("server")
                .value_name("SERVER")
                .required()
                .help("Tenant (or platform) URL, e.g. https://acme.wendlemarch.example"));
    cmd.arg(cli::Arg("name").long_name("name").value_name("NAME").help("Context name (default: the server's host name)"));
    cmd.arg(cli::Arg("ca_cert")
                .long_name("ca-cert")
                .value_name("FILE")
                .path_value()
                .help("CA certificates (PEM) to trust for the server, kept with the context (a private CA)"));
    cmd.after_help(
        "The API token is never an argument. At a terminal, login asks for it and does not\n"
        "show what is typed; otherwise it takes the first line of standard input:\n"
        "  wendlectl login https://acme.wendlemarch.example < token-file");
}

LoginArgs LoginArgs::from_arg_matches(const cli::ArgMatches& matches) {
    LoginArgs args;
    auto server = matches.get_one("server");
    if (!server) cli::throw_missing_argument("server");
    args.server = *server;
    args.name = matches.get_one("name");
    if (auto ca = matches.get_one("ca_cert")) args.ca_cert = std::filesystem::path(*ca);
    return args;
}

void ContextCommand::augment_subcommands(cli::Command& cmd) {
    cmd.subcommand(cli::Command("list").about("List contexts"));
    cmd.subcommand(cli::Command("use").about("Make a context current").arg(cli::Arg("name").value_name("NAME").required()));
}

ContextCommand ContextCommand::from_arg_matches(const cli::ArgMatches& matches) {
    auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    ContextCommand command;
    if (*name == "list") {
        command.kind = Kind::List;
    } else if (*name == "use") {
        auto value = matches.subcommand_matches()->get_one("name");
        if (!value) cli::throw_missing_argument("name");
        command.kind = Kind::Use;
        command.name = *value;
    } else {
        cli::throw_unrecognized_subcommand(*name);
    }
    return command;
}

void CommandsArgs::augment_args(cli::Command& cmd) {
    cmd.arg(cli::Arg("json")
                .long_name("json")
                .action(cli::ArgAction::SetTrue)
                .help("Print the registry as JSON (for the browser assistant)"));
    cmd.arg(cli::Arg("assistant")
                .long_name("assistant")
                .action(cli::ArgAction::SetTrue)
                .help("Only the commands the assistant's shell offers"));
}

CommandsArgs CommandsArgs::from_arg_matches(const cli::ArgMatches& matches) {
    CommandsArgs args;
    if (!matches.contains("json")) cli::throw_missing_argument("json");
    args.json = matches.get_flag("json");
    if (!matches.contains("assistant")) cli::throw_missing_argument("assistant");
    args.assistant = matches.get_flag("assistant");
    return args;
}

void ValidateArgs::augment_args(cli::Command& cmd) {
    cmd.group(cli::ArgGroup{"ValidateArgs", {"paths"}, false, true});
    cmd.arg(cli::Arg("paths")
                .value_name("PATHS")
                .path_value()
                .action(cli::ArgAction::Append)
                .help("Only report diagnostics of these files"));
}

ValidateArgs ValidateArgs::from_arg_matches(const cli::ArgMatches& matches) {
    return ValidateArgs{matches.get_many("paths")};
}

void TenantCommand::augment_subcommands(cli::Command& cmd) {
    cmd.subcommand(cli::Command("show").about("Limits and usage"));
}

TenantCommand TenantCommand::from_arg_matches(const cli::ArgMatches& matches) {
    auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    if (*name != "show") cli::throw_unrecognized_subcommand(*name);
    return TenantCommand{Kind::Show};
}

}  // namespace wm::commands
