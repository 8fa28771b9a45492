#pragma once
// The table of contents: the 51 top-level commands in the order help lists
// them, each with its family's rows (family.hpp).
//
// Each family is defined in its own folder (src/commands/<name>/); this list
// only names them.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "wm/cli/cli.hpp"
#include "wm/commands/family.hpp"

namespace wm::commands {

Family login_family();
Family context_family();
Family commands_family();
Family spec_family();
Family status_family();
Family diff_family();
Family log_family();
Family restore_family();
Family rebase_family();
Family validate_family();
Family render_family();
Family explain_family();
Family impact_family();
Family changeset_family();
Family hosts_family();
Family host_family();
Family agents_family();
Family agent_family();
Family placements_family();
Family inventory_family();
Family targets_family();
Family releases_family();
Family rollout_family();
Family pin_family();
Family secret_family();
Family test_family();
Family suite_family();
Family monitor_family();
Family environment_family();
Family runner_family();
Family usage_family();
Family telegraf_parse_family();
Family vector_vrl_family();
Family mib_family();
Family import_family();
Family catalog_family();
Family user_family();
Family team_family();
Family role_binding_family();
Family connection_family();
Family connector_family();
Family service_account_family();
Family token_family();
Family mcp_grant_family();
Family enrollment_token_family();
Family trust_anchor_family();
Family zone_family();
Family audit_family();
Family assistant_family();
Family tenant_family();
Family platform_family();

inline constexpr std::size_t kTopLevelCount = 51;
// Every family in help order; the first row of each is its top-level command.
const std::array<Family, kTopLevelCount>& families();

// Position of the top-level command named exactly `name`, or none.
std::optional<std::size_t> top_level_index(std::string_view name);
// The row of a command path ("agent diagnostics list"), or null.
const CommandRow* find_row(std::string_view path);

// The full path of the command that `matches` (a top-level command's parse
// result) selected, e.g. "agent diagnostics list".
std::string command_path(std::string_view top_level, const cli::ArgMatches& matches);

}  // namespace wm::commands
