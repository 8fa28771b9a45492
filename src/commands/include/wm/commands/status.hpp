#pragma once
// `wendlectl status`: the working copy's base, the change set its changes
// were last submitted as, and every file changed against the base tree. It
// reads only local files. The command is the row of status_family()
// (families.hpp).

namespace wm::output {
struct OutputContext;
}

namespace wm::commands {

// Returns 0 whatever validation finds; throws wm::Error.
int run_status_command(const output::OutputContext& ctx);

}  // namespace wm::commands
