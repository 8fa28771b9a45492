#pragma once
// `wendlectl suite`: the Suites of the head revision with the tests they
// resolve to, suite runs listed, shown (with their JUnit XML, HTML audit
// report and the evidence of failed tries saved on request), started and
// cancelled. The commands are the rows of suite_family() (families.hpp); this
// is the family's argument record and the operations that `suite run` shares
// with the other commands. The Suite selection itself is in
// suite_selection.hpp.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "wm/cli/cli.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::output {
struct OutputContext;
}

namespace wm::commands {

class Call;

// One parsed `suite run` command line; each field's name is its argument's id.
struct SuiteRunArgs {
    std::optional<std::string> name;
    std::vector<std::string> tests;  // --test patterns, in command-line order
    std::optional<std::int64_t> revision;
    std::optional<std::string> change_set;
    bool files = false;
    std::optional<std::string> runner;
    std::optional<std::string> label;  // --ref
    std::optional<std::string> idempotency_key;
    std::optional<std::string> queue_timeout;  // sent as typed
    std::optional<std::string> timeout;        // a duration, read by the handler
    bool cancel_on_timeout = false;
    std::optional<std::filesystem::path> junit;
    std::optional<std::filesystem::path> report;
    std::optional<std::filesystem::path> out;  // the evidence directory
    std::optional<std::string> environment;
    std::vector<std::string> params;  // K=V as typed, in command-line order
    std::optional<std::uint8_t> retries;        // 0 to 2
    std::optional<std::uint32_t> max_parallel;  // at least 1
    bool fail_fast = false;
    bool no_fail_fast = false;
    std::optional<std::string> evidence;  // "trace" or "always"

    // Declares the 21 arguments of `suite run` on `cmd`, with the checks the
    // parser makes (NAME or --test, one source, ranges, value lists).
    static void augment_args(cli::Command& cmd);
    static SuiteRunArgs from_arg_matches(const cli::ArgMatches& matches);
};

struct SuiteCommand {
    struct List {};
    struct Show {
        std::string name;
    };
    struct Run {
        std::unique_ptr<SuiteRunArgs> args;
    };
    struct Runs {
        std::optional<std::string> suite;
        std::optional<std::string> state;   // comma-separated, sent as typed
        std::optional<std::string> result;  // comma-separated, sent as typed
        std::optional<std::string> label;   // --ref
        std::optional<std::string> environment;
    };
    struct RunShow {
        std::string id;
        std::optional<std::filesystem::path> junit;
        std::optional<std::filesystem::path> report;
        std::optional<std::filesystem::path> evidence;
    };
    struct Cancel {
        std::string id;
    };
    std::variant<List, Show, Run, Runs, RunShow, Cancel> command;

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    static SuiteCommand from_arg_matches(const cli::ArgMatches& matches);
};

// `suite run`: starts the run and follows it; the exit code tells how it ended.
int run_suite_run_command(Call& call, const SuiteRunArgs& args);

// --- requests ---------------------------------------------------------------------

// GET /api/v1/spec/revisions/latest/files?kind={kind}&include_content=true.
Json fetch_head_spec_files(const Call& call, std::string_view kind);

// --- working-copy files of `suite run --files` ------------------------------------

// The files a run from the working copy sends: the base revision and the
// selected files (path, content) in path order.
struct FilesOverlay {
    std::int64_t base_revision = 0;
    std::vector<std::pair<std::string, std::string>> files;
};

// At most this many files go with one run.
inline constexpr std::size_t kMaxSuiteRunFiles = 100;

// The changed Test, TestModule, Suite and Environment files of the working
// copy above `start` (and the changed Secrets that those refer to), each
// "tests/", "test-modules/", "suites/" and "environments/" file even when it
// does not validate. Fails outside a working copy, when nothing or more than
// kMaxSuiteRunFiles are selected; once the selection stands, a note per
// deleted file of those directories goes to standard error.
FilesOverlay collect_working_copy_files(const std::filesystem::path& start, const output::OutputContext& out);

// --- result files ---------------------------------------------------------------

// One failed entry of a run whose evidence is fetched: stored below the
// evidence directory in {test}/[{case_dir}/][{try_dir}/].
struct EvidenceTarget {
    std::string test;                     // a valid Test name, else "case"
    std::optional<std::string> case_dir;  // "case-{n}" when cases share the test's directory
    std::optional<std::string> try_dir;   // "try-{n}" when the case failed more than once
    std::string test_run;

    std::filesystem::path relative_dir() const;
    bool operator==(const EvidenceTarget&) const = default;
};

// One target per failed, errored or unknown try or case that has a test run,
// in the order of "cases" and of each case's tries.
std::vector<EvidenceTarget> suite_run_evidence_targets(const Json& run);

// What fetch_suite_run_files wrote, by full path.
struct SuiteRunFiles {
    std::optional<std::filesystem::path> junit;
    std::optional<std::filesystem::path> report;
    std::vector<std::filesystem::path> evidence;
};

// Writes `bytes` at `path` joined onto `base` (an absolute path stays),
// missing parent directories created, through a temporary file renamed over
// the name; returns the joined path. Fails with the system's error.
std::filesystem::path write_result_file(const std::filesystem::path& base, const std::filesystem::path& path,
                                        std::string_view bytes);

// Downloads the run's JUnit XML, HTML report and the evidence of its failed
// entries to the paths given (each optional), in that order, joined onto the
// working directory; the first failure ends it, files written stay.
SuiteRunFiles fetch_suite_run_files(const Call& call, const Json& run,
                                    const std::optional<std::filesystem::path>& junit,
                                    const std::optional<std::filesystem::path>& report,
                                    const std::optional<std::filesystem::path>& evidence);

// The run with "junit_file", "report_file" and "evidence_files" added for
// what was written (a copy; a run that is not an object stays as it is).
Json with_written_files(const Json& run, const SuiteRunFiles& files);
// "wrote {path}" per written file, JUnit first, then report, then evidence.
std::string written_files_text(const SuiteRunFiles& files);

// The final report of a run that `suite run` followed: under --output json
// the run with its written files, and the summary on standard error; else
// the case table (unless `followed_live` showed it), the excluded tests, the
// written files, the comparison and the summary.
void print_suite_run_result(const output::OutputContext& out, const Json& run, bool followed_live,
                            const SuiteRunFiles& files);

}  // namespace wm::commands
