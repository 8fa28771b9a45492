// Placeholders of the command families that are not part of this build: the
// rows of their commands (paths, about texts, effects and, where it is known
// already, the grammar), each run by run_unavailable. Building a family means
// deleting its placeholder here and defining the same function in the
// family's folder.

#include "wm/commands/families.hpp"

namespace wm::commands {

namespace {

constexpr auto LocalRead = CommandEffect::LocalRead;
constexpr auto LocalStage = CommandEffect::LocalStage;
constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteStage = CommandEffect::RemoteStage;
constexpr auto RemoteRun = CommandEffect::RemoteRun;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

// A command of a placeholder family.
constexpr CommandRow unavailable(std::string_view path, std::string_view about, CommandEffect effect,
                                 Grammar grammar = nullptr) {
    return {path, about, effect, grammar, &run_unavailable};
}

}  // namespace

}  // namespace wm::commands
