#include "wm/commands/tenant.hpp"

#include "wm/commands/families.hpp"

namespace wm::commands {

void TenantCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, tenant_family()); }

TenantCommand TenantCommand::from_arg_matches(const cli::ArgMatches& matches) {
    auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    if (*name != "show") cli::throw_unrecognized_subcommand(*name);
    return TenantCommand{Kind::Show};
}

}  // namespace wm::commands
