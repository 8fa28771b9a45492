#include <gtest/gtest.h>

#include <cstdlib>

#include "wm/commands/commands.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/root.hpp"
#include "wm/commands/tenant.hpp"
#include "wm/commands/top_level.hpp"
#include "wm/commands/validate.hpp"
#include "wm/commands/value_enums.hpp"

namespace wm::commands {
namespace {

Cli parse_cli(std::vector<std::string> args) {
    cli::Command root = Cli::build_command();
    args.insert(args.begin(), "wendlectl");
    return Cli::from_arg_matches(cli::parse(root, args).or_throw());
}

// The parse failure that `read` throws.
template <class F>
cli::ParseError failure_of(F&& read) {
    try {
        read();
    } catch (const Error& e) {
        if (const cli::ParseError* failure = cli::ParseError::of(e)) return *failure;
    }
    ADD_FAILURE() << "no parse error";
    return cli::ParseError(cli::ErrorKind::Io, "");
}

cli::ParseError parse_error(std::vector<std::string> args) {
    return failure_of([&] { parse_cli(std::move(args)); });
}

TEST(Root, TopLevelTableHas51CommandsInHelpOrder) {
    const auto& table = families();
    EXPECT_EQ(table.front().front().path, "login");
    EXPECT_EQ(table[2].front().path, "commands");
    EXPECT_EQ(table[49].front().path, "tenant");
    EXPECT_EQ(table.back().front().path, "platform");
    cli::Command root = Cli::build_command();
    root.build();
    std::string help = root.render_help("");
    std::size_t last = 0;
    for (Family family : table) {
        const CommandRow& row = family.front();
        std::size_t at = help.find("\n  " + std::string(row.path) + " ");
        ASSERT_NE(at, std::string::npos) << row.path;
        EXPECT_GT(at, last) << row.path;
        last = at;
        EXPECT_NE(help.find(std::string(row.about), at), std::string::npos) << row.path;
    }
    EXPECT_NE(help.find("\n  help ", last), std::string::npos);
}

TEST(Root, GlobalOptionsBeforeOrAfterTheCommand) {
    Cli a = parse_cli({"-o", "json", "hosts"});
    Cli b = parse_cli({"hosts", "-o", "json"});
    Cli c = parse_cli({"rollout", "list", "--output", "json", "--no-wait"});
    for (const Cli* cli : {&a, &b, &c}) EXPECT_EQ(cli->global.output, OutputFormat::Json);
    EXPECT_TRUE(c.global.no_wait);
    EXPECT_EQ(c.command.name, "rollout");
    EXPECT_EQ(command_path(c.command.name, c.command.matches), "rollout list");
    Cli d = parse_cli({"status"});
    EXPECT_EQ(d.global.output, OutputFormat::Table);
    EXPECT_FALSE(d.global.no_wait);
    EXPECT_EQ(d.global.context, std::nullopt);
    EXPECT_EQ(parse_cli({"agent", "diagnostics", "list", "h", "--context", "prod"}).global.context, "prod");
}

TEST(Root, ContextFallsBackToTheEnvironmentReadAtBuildTime) {
    ::setenv("WENDLECTL_CONTEXT", "staging", 1);
    Cli from_env = parse_cli({"status"});
    Cli given = parse_cli({"status", "--context", "prod"});
    ::unsetenv("WENDLECTL_CONTEXT");
    EXPECT_EQ(from_env.global.context, "staging");
    EXPECT_EQ(given.global.context, "prod");
}

TEST(Root, RecordsOfTheCoreCommands) {
    Cli login = parse_cli({"login", "https://acme.example/", "--name", "acme", "--ca-cert", "ca.pem"});
    const auto args = LoginArgs::from_arg_matches(login.command.matches);
    EXPECT_EQ(args.server, "https://acme.example/");
    EXPECT_EQ(args.name, "acme");
    EXPECT_EQ(args.ca_cert, std::filesystem::path("ca.pem"));
    Cli bare_cli = parse_cli({"login", "https://x"});
    const auto bare = LoginArgs::from_arg_matches(bare_cli.command.matches);
    EXPECT_EQ(bare.name, std::nullopt);
    EXPECT_EQ(bare.ca_cert, std::nullopt);

    EXPECT_EQ(ContextCommand::from_arg_matches(parse_cli({"context", "list"}).command.matches).kind,
              ContextCommand::Kind::List);
    Cli use_cli = parse_cli({"context", "use", "prod"});
    const auto use = ContextCommand::from_arg_matches(use_cli.command.matches);
    EXPECT_EQ(use.kind, ContextCommand::Kind::Use);
    EXPECT_EQ(use.name, "prod");

    Cli none_cli = parse_cli({"commands"});
    const auto none = CommandsArgs::from_arg_matches(none_cli.command.matches);
    EXPECT_FALSE(none.json || none.assistant);
    Cli both_cli = parse_cli({"commands", "--json", "--assistant"});
    const auto both = CommandsArgs::from_arg_matches(both_cli.command.matches);
    EXPECT_TRUE(both.json && both.assistant);

    EXPECT_TRUE(ValidateArgs::from_arg_matches(parse_cli({"validate"}).command.matches).paths.empty());
    EXPECT_EQ(ValidateArgs::from_arg_matches(parse_cli({"validate", "b.toml", "a.toml"}).command.matches).paths,
              (std::vector<std::string>{"b.toml", "a.toml"}));
    Cli tenant = parse_cli({"tenant", "show"});
    EXPECT_EQ(tenant.command.index, 49u);
    EXPECT_EQ(TenantCommand::from_arg_matches(tenant.command.matches).kind, TenantCommand::Kind::Show);
    EXPECT_EQ(parse_cli({"agents"}).command.name, "agents");
}

TEST(Root, ParserErrorsOfTheRootGrammar) {
    EXPECT_EQ(parse_error({"Hosts"}).kind(), cli::ErrorKind::InvalidSubcommand);
    EXPECT_EQ(parse_error({"hos"}).kind(), cli::ErrorKind::InvalidSubcommand);
    EXPECT_EQ(parse_error({"status", "now"}).kind(), cli::ErrorKind::UnknownArgument);
    EXPECT_EQ(parse_error({"commands", "-j"}).kind(), cli::ErrorKind::UnknownArgument);
    EXPECT_EQ(parse_error({"status", "--version"}).kind(), cli::ErrorKind::UnknownArgument);
    EXPECT_EQ(parse_error({"--output", "JSON", "status"}).text(),
              "error: invalid value 'JSON' for '--output <OUTPUT>'\n  [possible values: table, json]\n\n"
              "For more information, try '--help'.\n");
    for (auto words : std::vector<std::vector<std::string>>{{}, {"host"}, {"tenant"}, {"context"}, {"team", "member"}}) {
        EXPECT_EQ(parse_error(words).kind(), cli::ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand);
    }
    EXPECT_EQ(parse_error({"login"}).text(),
              "error: the following required argument was not provided: server\n\n"
              "Usage: wendlectl login [OPTIONS] <SERVER>\n\nFor more information, try '--help'.\n");
    EXPECT_NE(parse_error({"context", "use"}).text().find("<NAME>"), std::string::npos);
}

TEST(Root, ReadersGuardAgainstAGrammarThatDisagrees) {
    cli::ArgMatches empty;
    {
        const cli::ParseError e = failure_of([&] { Cli::from_arg_matches(empty); });
        EXPECT_EQ(e.text(), "error: the following required argument was not provided: output\n");
    }
    {
        const cli::ParseError e = failure_of([&] { CommandsArgs::from_arg_matches(empty); });
        EXPECT_EQ(e.text(), "error: the following required argument was not provided: json\n");
    }
    cli::ArgMatches root;
    root.args_mut()["output"].values = {"table"};
    root.args_mut()["no_wait"].values = {"false"};
    {
        const cli::ParseError e = failure_of([&] { Command::from_arg_matches(root); });
        EXPECT_EQ(e.kind(), cli::ErrorKind::MissingSubcommand);
        EXPECT_EQ(e.text(), "error: a subcommand is required but one was not provided\n");
    }
    root.set_subcommand("nope", cli::ArgMatches());
    {
        const cli::ParseError e = failure_of([&] { Command::from_arg_matches(root); });
        EXPECT_EQ(e.text(), "error: the subcommand 'nope' wasn't recognized\n");
    }
}

TEST(ValueEnums, ReadersAcceptExactNamesAndListAllOnError) {
    cli::Arg kind = value_enum<EnrollKind>(cli::Arg("agent").value_name("AGENT"));
    EXPECT_EQ(parse_value_name<EnrollKind>("wendlemarch-agent", &kind), EnrollKind::WendlemarchAgent);
    EXPECT_EQ(static_cast<int>(parse_value_name<EnrollFormat>("plist", nullptr)), 1);
    EXPECT_EQ(static_cast<int>(parse_value_name<ReviewDecision>("comment", nullptr)), 2);
    for (std::size_t i = 0; i < kAgentKinds.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(parse_value_name<AgentKind>(agent_kind_name(kAgentKinds[i]), nullptr)), i);
    }
    {
        const cli::ParseError e = failure_of([&] { parse_value_name<EnrollKind>("elastic-agent", &kind); });
        EXPECT_EQ(e.kind(), cli::ErrorKind::InvalidValue);
        EXPECT_EQ(e.exit_code(), 2);
        EXPECT_EQ(e.text(),
                  "error: invalid value 'elastic-agent' for '<AGENT>'\n"
                  "  [possible values: telegraf, vector, logstash, alloy, otelcol, wendlemarch-agent]\n\n"
                  "For more information, try '--help'.\n");
    }
    for (const char* bad : {"approved", "Approve", "comment\xff"}) {
        {
            const cli::ParseError e = failure_of([&] { parse_value_name<ReviewDecision>(bad, nullptr); });
            EXPECT_NE(e.text().find("for '...'"), std::string::npos);
            EXPECT_NE(e.text().find("[possible values: approve, reject, comment]"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace wm::commands
