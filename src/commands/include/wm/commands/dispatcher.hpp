#pragma once
// The dispatcher: runs every command but `login` and `context` with an output
// context, prints a failure and returns the exit code. It never throws.

#include "wm/api/env_settings.hpp"
#include "wm/commands/process_io.hpp"
#include "wm/commands/root.hpp"

namespace wm::commands {

int dispatch_command(Cli cli, ProcessIo io, const api::EnvSettings& env);

}  // namespace wm::commands
