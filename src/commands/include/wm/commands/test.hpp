#pragma once
// `wendlectl test`: the Tests of the head revision with their runs and kept
// history, a run's evidence, and a trial run of a local Test file on an
// exploration runner. The commands are the rows of test_family()
// (families.hpp); this is the family's argument record and the operations
// that `test explore` and the suite commands share with it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "wm/cli/cli.hpp"
#include "wm/commands/run_evidence.hpp"
#include "wm/core/expected.hpp"
#include "wm/core/json_fwd.hpp"
#include "wm/spec/document.hpp"

namespace wm::commands {

struct ExploreCommand {
    struct Start {
        std::optional<std::string> url;
        std::optional<std::string> app;
        std::optional<std::filesystem::path> test;
        std::optional<std::string> environment;
        std::vector<std::string> params;
        std::vector<std::string> allow;
        std::optional<std::string> viewport;  // as typed: WIDTHxHEIGHT
        std::optional<std::string> runner;
        std::optional<std::filesystem::path> screenshot;
    };
    struct Do {
        std::optional<std::string> script;
        std::optional<std::filesystem::path> file;
        std::optional<std::filesystem::path> screenshot;
        std::optional<std::string> session;
    };
    struct Snapshot {
        std::optional<std::filesystem::path> screenshot;
        std::optional<std::string> session;
    };
    struct Stop {
        std::optional<std::string> session;
    };
    struct List {};
    struct Runners {};
    struct Pair {};
    std::variant<Start, Do, Snapshot, Stop, List, Runners, Pair> command;

    static ExploreCommand from_arg_matches(const cli::ArgMatches& matches);
};

struct TestCommand {
    struct List {};
    struct Show {
        std::string name;
    };
    struct Runs {
        std::string name;
        bool all = false;  // passed runs too
    };
    struct RunShow {
        std::string run;
        std::optional<std::filesystem::path> evidence;  // directory to download the evidence into
    };
    struct History {
        std::string name;
        std::optional<std::string> environment;
        std::optional<std::uint16_t> days;  // 1 to 365; the handler uses 30
    };
    struct Try {
        std::filesystem::path file;
        std::optional<std::filesystem::path> out;
        std::optional<std::string> runner;
        std::optional<std::string> environment;
        std::vector<std::string> params;  // KEY=VALUE, in command-line order
    };
    struct ImportChrome {
        std::string name;
        std::filesystem::path file;
        std::optional<std::string> owner;
        std::optional<std::string> selector;
        std::optional<std::string> interval;
    };
    std::variant<List, Show, Runs, RunShow, History, Try, ExploreCommand, ImportChrome> command;

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    static TestCommand from_arg_matches(const cli::ArgMatches& matches);
};

// --- trial runs -----------------------------------------------------------------

// A local Test file read and accepted by validation.
struct LoadedTestFile {
    std::string spec_path;  // root-relative in a working copy, else "tests/{file name}"
    std::string text;
    spec::SpecDocument document;  // always a Test
};

// A module file sent along with a Test whose script imports modules.
struct ModuleFile {
    std::string path;  // "test-modules/..." with "/" separators
    std::string content;
};

// The Test file at `file` (joined onto `cwd`): "{file}: {cause}" when it
// cannot be read or validation refuses it, "{file} is a {Kind}, not a Test"
// for another kind.
LoadedTestFile load_test_file(const std::filesystem::path& cwd, const std::filesystem::path& file);

// The module files for the Test file at `file`: those of `test-modules` at
// the working copy's root, or outside one of the first `test-modules` found
// next to the file, in the three directories above it or in `cwd`.
std::vector<ModuleFile> collect_test_modules(const std::filesystem::path& cwd, const std::filesystem::path& file);

// Appends the ".toml" files below `dir` (depth first, names in byte order),
// named relative to `root`. Links are followed, but a directory is walked
// once only, so a link to an ancestor ends.
void walk_test_modules(const std::filesystem::path& root, const std::filesystem::path& dir,
                       std::vector<ModuleFile>& files);

// 0 when the reply's "result" is the string "passed", else 3.
int trial_exit_code(const Json& reply);

// Writes the reply of a trial run into `directory` (made with its parents):
// each evidence part decoded from base64 under the last component of its
// name, its text beside it as "{stem}.txt", then result.json (the reply
// without the part data, pretty, keys in byte order). The written paths,
// result.json first. A reply that is not an object is refused.
std::vector<std::filesystem::path> write_trial_results(const std::filesystem::path& directory, const Json& reply);

// The last "/"-separated piece of a part name that is neither empty nor ".";
// nothing when none is left or it is "..".
std::optional<std::string> part_file_name(std::string_view name);

// The Environment named `name` in the working copy above `cwd`: its spec
// path ("environments/...") and text, the first valid one in path order;
// nothing outside a working copy or when none matches.
std::optional<std::pair<std::string, std::string>> load_working_copy_environments(const std::filesystem::path& cwd,
                                                                                   std::string_view name);

}  // namespace wm::commands
