#include "wm/commands/families.hpp"

#include "wm/commands/call.hpp"
#include "wm/core/error.hpp"

namespace wm::commands {

const std::array<Family, kTopLevelCount>& families() {
    static const std::array<Family, kTopLevelCount> kFamilies = {
        login_family(),        context_family(),         commands_family(),        spec_family(),
        status_family(),       diff_family(),            log_family(),             restore_family(),
        rebase_family(),       validate_family(),        render_family(),          explain_family(),
        impact_family(),       changeset_family(),       hosts_family(),           host_family(),
        agents_family(),       agent_family(),           placements_family(),      inventory_family(),
        targets_family(),      releases_family(),        rollout_family(),         pin_family(),
        secret_family(),       test_family(),            suite_family(),           monitor_family(),
        environment_family(),  runner_family(),          usage_family(),           telegraf_parse_family(),
        vector_vrl_family(),   mib_family(),             import_family(),          catalog_family(),
        user_family(),         team_family(),            role_binding_family(),    connection_family(),
        connector_family(),    service_account_family(), token_family(),           mcp_grant_family(),
        enrollment_token_family(), trust_anchor_family(), zone_family(),           audit_family(),
        assistant_family(),    tenant_family(),          platform_family(),
    };
    return kFamilies;
}

std::optional<std::size_t> top_level_index(std::string_view name) {
    for (std::size_t i = 0; i < kTopLevelCount; ++i) {
        if (families()[i].front().path == name) return i;
    }
    return std::nullopt;
}

const CommandRow* find_row(std::string_view path) {
    const auto index = top_level_index(path.substr(0, path.find(' ')));
    if (!index) return nullptr;
    for (const CommandRow& row : families()[*index]) {
        if (row.path == path) return &row;
    }
    return nullptr;
}

std::string command_path(std::string_view top_level, const cli::ArgMatches& matches) {
    std::string path(top_level);
    for (const cli::ArgMatches* m = &matches; m->subcommand_name(); m = m->subcommand_matches()) {
        path += ' ';
        path += *m->subcommand_name();
    }
    return path;
}

}  // namespace wm::commands
