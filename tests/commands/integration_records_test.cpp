// The argument records of the connection, inventory, targets and connector
// families, read from the same parse as their handlers.

#include <gtest/gtest.h>

#include "command_harness.hpp"

#include "wm/commands/connection.hpp"
#include "wm/commands/connector.hpp"
#include "wm/commands/inventory.hpp"
#include "wm/commands/targets.hpp"

namespace wm::commands {
namespace {

using testing::top_level_matches;

TEST(IntegrationRecords, ReadTheSameArgumentsAsTheHandlers) {
    const auto manage = std::get<ConnectionCommand::CloudManage>(
        ConnectionCommand::from_arg_matches(top_level_matches({"connection", "cloud-manage", "c", "renew"})).command);
    EXPECT_EQ(manage.connection, "c");
    EXPECT_EQ(manage.action, "renew");
    const auto discover = std::get<ConnectionCommand::CloudDiscover>(
        ConnectionCommand::from_arg_matches(top_level_matches({"connection", "cloud-discover", "-"})).command);
    EXPECT_EQ(discover.file, "-");

    const auto push = std::get<InventoryCommand::Push>(
        InventoryCommand::from_arg_matches(top_level_matches({"inventory", "push", "main", "h.csv", "--dry-run"})).command);
    EXPECT_EQ(push.connection, "main");
    EXPECT_EQ(push.file, std::filesystem::path("h.csv"));
    EXPECT_TRUE(push.dry_run);

    const auto show = std::get<TargetsCommand::Show>(
        TargetsCommand::from_arg_matches(top_level_matches({"targets", "show", "web", "--version", "-3"})).command);
    EXPECT_EQ(show.version, -3);
    EXPECT_EQ(show.q, std::nullopt);
    const auto diff = std::get<TargetsCommand::Diff>(
        TargetsCommand::from_arg_matches(top_level_matches({"targets", "diff", "web", "5"})).command);
    EXPECT_EQ(diff.version, 5);
    EXPECT_EQ(diff.against, std::nullopt);

    const auto forget = std::get<ConnectorCommand::Forget>(
        ConnectorCommand::from_arg_matches(top_level_matches({"connector", "forget", "prod/obs"})).command);
    EXPECT_EQ(forget.connector, "prod/obs");
}

TEST(IntegrationRecords, MatchesWithoutASubcommandAreRefused) {
    testing::expect_subcommand_required<ConnectionCommand, InventoryCommand, TargetsCommand, ConnectorCommand>();
}

}  // namespace
}  // namespace wm::commands
