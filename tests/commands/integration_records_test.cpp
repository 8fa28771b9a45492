// The argument records of the connection, inventory, targets and connector
// families, read from the same parse as their handlers.

#include <gtest/gtest.h>

#include "wm/commands/connection.hpp"
#include "wm/commands/connector.hpp"
#include "wm/commands/inventory.hpp"
#include "wm/commands/root.hpp"
#include "wm/commands/targets.hpp"
#include "wm/core/error.hpp"

namespace wm::commands {
namespace {

// The parse result of the top-level command of `args`.
cli::ArgMatches matches_of(std::vector<std::string> args) {
    cli::Command root = Cli::build_command();
    args.insert(args.begin(), "wendlectl");
    return Cli::from_arg_matches(cli::parse(root, args).or_throw()).command.matches;
}

TEST(IntegrationRecords, ReadTheSameArgumentsAsTheHandlers) {
    const auto manage = std::get<ConnectionCommand::CloudManage>(
        ConnectionCommand::from_arg_matches(matches_of({"connection", "cloud-manage", "c", "renew"})).command);
    EXPECT_EQ(manage.connection, "c");
    EXPECT_EQ(manage.action, "renew");
    const auto discover = std::get<ConnectionCommand::CloudDiscover>(
        ConnectionCommand::from_arg_matches(matches_of({"connection", "cloud-discover", "-"})).command);
    EXPECT_EQ(discover.file, "-");

    const auto push = std::get<InventoryCommand::Push>(
        InventoryCommand::from_arg_matches(matches_of({"inventory", "push", "main", "h.csv", "--dry-run"})).command);
    EXPECT_EQ(push.connection, "main");
    EXPECT_EQ(push.file, std::filesystem::path("h.csv"));
    EXPECT_TRUE(push.dry_run);

    const auto show = std::get<TargetsCommand::Show>(
        TargetsCommand::from_arg_matches(matches_of({"targets", "show", "web", "--version", "-3"})).command);
    EXPECT_EQ(show.version, -3);
    EXPECT_EQ(show.q, std::nullopt);
    const auto diff = std::get<TargetsCommand::Diff>(
        TargetsCommand::from_arg_matches(matches_of({"targets", "diff", "web", "5"})).command);
    EXPECT_EQ(diff.version, 5);
    EXPECT_EQ(diff.against, std::nullopt);

    const auto forget = std::get<ConnectorCommand::Forget>(
        ConnectorCommand::from_arg_matches(matches_of({"connector", "forget", "prod/obs"})).command);
    EXPECT_EQ(forget.connector, "prod/obs");
}

TEST(IntegrationRecords, MatchesWithoutASubcommandAreRefused) {
    const cli::ArgMatches none;
    const std::function<void()> readers[] = {
        [&] { ConnectionCommand::from_arg_matches(none); }, [&] { InventoryCommand::from_arg_matches(none); },
        [&] { TargetsCommand::from_arg_matches(none); }, [&] { ConnectorCommand::from_arg_matches(none); }};
    for (const auto& read : readers) {
        try {
            read();
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(e.full_text(), "a subcommand is required but one was not provided");
            EXPECT_EQ(exit_code_of_error(e), 2);
        }
    }
}

}  // namespace
}  // namespace wm::commands
