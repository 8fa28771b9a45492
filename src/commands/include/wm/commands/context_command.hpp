#pragma once
// `wendlectl context list|use`: run by the top-level task itself. `json` is
// true under the global `--output json`. Throws wm::Error.

#include "wm/api/env_settings.hpp"
#include "wm/commands/core_args.hpp"
#include "wm/commands/process_io.hpp"

namespace wm::commands {

void run_context_command(const ContextCommand& command, ProcessIo& io, const api::EnvSettings& env, bool json);

}  // namespace wm::commands
