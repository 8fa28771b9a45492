#pragma once
// `wendlectl login SERVER`: run by the top-level task itself. Throws wm::Error.

#include "wm/api/env_settings.hpp"
#include "wm/commands/core_args.hpp"
#include "wm/commands/process_io.hpp"

namespace wm::commands {

void run_login(const LoginArgs& args, ProcessIo& io, const api::EnvSettings& env);

}  // namespace wm::commands
