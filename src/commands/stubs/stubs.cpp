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

Family suite_family() {
    static constexpr CommandRow kRows[] = {
        group("suite", "Suites and suite runs: a set of tests run once, now, a case per test"),
        unavailable("suite list", "Suites of the head revision with their test patterns", RemoteRead),
        unavailable("suite show", "A suite with the tests it resolves to and its latest runs", RemoteRead),
        unavailable("suite run", "Run a suite, or tests named with --test, once; waits and prints each case", RemoteRun),
        unavailable("suite runs", "Suite runs, newest first", RemoteRead),
        unavailable("suite run-show", "A suite run with its cases, tries and the comparison with the previous run; --junit writes its JUnit XML, --report its HTML audit report, --evidence the evidence of failed tries", RemoteRead),
        unavailable("suite cancel", "Cancel a suite run: queued cases at once, claimed ones by their runners", RemoteRun),
    };
    return kRows;
}

}  // namespace wm::commands
