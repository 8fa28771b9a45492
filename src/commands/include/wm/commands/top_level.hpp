#pragma once
// The top-level task: gathers the process's arguments, streams, working
// directory and environment settings, parses the command line, runs `login`
// and `context` itself and hands every other command to the dispatcher.

#include <string>
#include <vector>

#include "wm/api/env_settings.hpp"
#include "wm/commands/context.hpp"
#include "wm/commands/dispatcher.hpp"
#include "wm/commands/login.hpp"
#include "wm/commands/process_io.hpp"
#include "wm/commands/root.hpp"

namespace wm::commands {

// The program: `argv` as main receives it; returns the exit code.
int run_cli(int argc, char** argv);

// The same after the gathering steps, for tests: `args` without the program's
// own path.
int run_cli_with(const std::vector<std::string>& args, ProcessIo io, const api::EnvSettings& env);

}  // namespace wm::commands
