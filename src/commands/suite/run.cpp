// `suite run`: starting a suite run and following it. Not part of this build
// yet: the command reads its arguments and reports that it is unavailable.

#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/suite.hpp"

namespace wm::commands {

int run_suite_run_command(Call& call, const SuiteRunArgs& args) {
    (void)args;
    return run_unavailable(call);
}

}  // namespace wm::commands
