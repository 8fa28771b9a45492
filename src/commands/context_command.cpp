// `wendlectl context`: not part of this build yet.

#include "wm/commands/context_command.hpp"
#include "wm/core/error.hpp"

namespace wm::commands {

void run_context_command(const ContextCommand& command, ProcessIo&, const api::EnvSettings&, bool) {
    const char* path = command.kind == ContextCommand::Kind::List ? "context list" : "context use";
    throw Error(std::string(path) + " is not available in this build");
}

}  // namespace wm::commands
