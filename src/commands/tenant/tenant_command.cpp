// `wendlectl tenant`: the caller's tenant with its limits and usage.

#include "wm/commands/tenant.hpp"

#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/admin_printers.hpp"

namespace wm::commands {

namespace {

int run_show(Call& call) {
    output::print_tenant_detail(call.out(), call.get_json("/api/v1/tenant"));
    return kExitSuccess;
}

}  // namespace

Family tenant_family() {
    static constexpr CommandRow kRows[] = {
        group("tenant", "The tenant"),
        {"tenant show", "Limits and usage", CommandEffect::RemoteRead, nullptr, &run_show},
    };
    return kRows;
}

void TenantCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, tenant_family()); }

TenantCommand TenantCommand::from_arg_matches(const cli::ArgMatches& matches) {
    auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    if (*name != "show") cli::throw_unrecognized_subcommand(*name);
    return TenantCommand{Kind::Show};
}

}  // namespace wm::commands
