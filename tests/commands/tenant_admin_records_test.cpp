// The argument records of the trust-anchor, zone, audit, assistant and
// platform families, read from the same parse as their handlers.

#include <gtest/gtest.h>

#include "command_harness.hpp"

#include "wm/commands/assistant.hpp"
#include "wm/commands/audit.hpp"
#include "wm/commands/platform.hpp"
#include "wm/commands/trust_anchor.hpp"
#include "wm/commands/zone.hpp"

namespace wm::commands {
namespace {

using testing::top_level_matches;

TEST(TenantAdminRecords, ReadTheSameArgumentsAsTheHandlers) {
    const auto anchor = std::get<TrustAnchorCommand::Create>(
        TrustAnchorCommand::from_arg_matches(
            top_level_matches({"trust-anchor", "create", "corp", "--ca-cert", "ca.pem", "--host-mapping", "*.corp"}))
            .command);
    EXPECT_EQ(anchor.name, "corp");
    EXPECT_EQ(anchor.ca_cert, std::filesystem::path("ca.pem"));
    EXPECT_EQ(anchor.crl_url, std::nullopt);
    EXPECT_EQ(anchor.host_mapping, "*.corp");

    const auto zone = std::get<ZoneCommand::Create>(
        ZoneCommand::from_arg_matches(top_level_matches({"zone", "create", "10.0.0.0/8", "site=ams", "owner="})).command);
    EXPECT_EQ(zone.cidr, "10.0.0.0/8");
    EXPECT_EQ(zone.labels, (std::vector<std::string>{"site=ams", "owner="}));

    const auto events = std::get<AuditCommand::Events>(
        AuditCommand::from_arg_matches(top_level_matches({"audit", "events", "--object", "host/web-1", "--action", "login"}))
            .command);
    EXPECT_EQ(events.object, "host/web-1");
    EXPECT_EQ(events.actor, std::nullopt);
    EXPECT_EQ(events.action, "login");
    const auto sink = std::get<AuditSinkCommand::Update>(
        std::get<AuditSinkCommand>(
            AuditCommand::from_arg_matches(top_level_matches({"audit", "sink", "update", "k1", "s.json"})).command)
            .command);
    EXPECT_EQ(sink.id, "k1");
    EXPECT_EQ(sink.file, std::filesystem::path("s.json"));

    const auto set = std::get<AssistantProvidersCommand::Set>(
        std::get<AssistantProvidersCommand>(
            AssistantCommand::from_arg_matches(top_level_matches({"assistant", "providers", "set", "p.json"})).command)
            .command);
    EXPECT_EQ(set.file, std::filesystem::path("p.json"));

    const auto update = std::get<PlatformTenantCommand::Update>(
        std::get<PlatformTenantCommand>(
            PlatformCommand::from_arg_matches(top_level_matches({"platform", "tenant", "update", "acme", "t.json"})).command)
            .command);
    EXPECT_EQ(update.tenant, "acme");
    EXPECT_EQ(update.file, std::filesystem::path("t.json"));
    const auto import = std::get<PlatformCatalogCommand::Import>(
        std::get<PlatformCatalogCommand>(
            PlatformCommand::from_arg_matches(top_level_matches({"platform", "catalog", "import", "b.bundle"})).command)
            .command);
    EXPECT_EQ(import.file, std::filesystem::path("b.bundle"));
    const auto audit = std::get<PlatformCommand::Audit>(
        PlatformCommand::from_arg_matches(top_level_matches({"platform", "audit", "--tenant", "acme"})).command);
    EXPECT_EQ(audit.tenant, "acme");
    EXPECT_EQ(audit.action, std::nullopt);
}

TEST(TenantAdminRecords, NestedCommandsAreFilledFromTheirOwnRows) {
    const struct {
        void (*augment)(cli::Command&);
        std::vector<std::string> names;
    } cases[] = {
        {&AuditSinkCommand::augment_subcommands, {"list", "create", "update", "delete"}},
        {&AssistantProvidersCommand::augment_subcommands, {"get", "set"}},
        {&PlatformTenantCommand::augment_subcommands, {"list", "show", "update", "delete"}},
        {&PlatformCatalogCommand::augment_subcommands, {"import"}},
    };
    for (const auto& c : cases) {
        cli::Command cmd{"x"};
        c.augment(cmd);
        std::vector<std::string> names;
        for (const cli::Command& sub : cmd.get_subcommands()) names.push_back(sub.get_name());
        EXPECT_EQ(names, c.names);
    }
}

TEST(TenantAdminRecords, MatchesWithoutASubcommandAreRefused) {
    testing::expect_subcommand_required<TrustAnchorCommand, ZoneCommand, AuditCommand, AuditSinkCommand,
                                        AssistantCommand, AssistantProvidersCommand, PlatformCommand,
                                        PlatformTenantCommand, PlatformCatalogCommand>();
}

}  // namespace
}  // namespace wm::commands
