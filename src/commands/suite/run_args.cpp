// The command line of `suite run`: its 21 arguments and the record they are
// read back into. The parser checks everything it can (NAME or --test, one
// source, ranges and value lists); durations, K=V pairs and the working copy
// are the handler's.

#include <limits>

#include "wm/commands/args.hpp"
#include "wm/commands/suite.hpp"

namespace wm::commands {

namespace fs = std::filesystem;

namespace {

constexpr ArgKey<std::optional<std::string>> kName{"name"};
constexpr ArgKey<std::vector<std::string>> kTests{"tests"};
constexpr ArgKey<std::optional<std::int64_t>> kRevision{"revision"};
constexpr ArgKey<std::optional<std::string>> kChangeSet{"change_set"};
constexpr ArgKey<bool> kFiles{"files"};
constexpr ArgKey<std::optional<std::string>> kRunner{"runner"};
constexpr ArgKey<std::optional<std::string>> kLabel{"label"};
constexpr ArgKey<std::optional<std::string>> kIdempotencyKey{"idempotency_key"};
constexpr ArgKey<std::optional<std::string>> kQueueTimeout{"queue_timeout"};
constexpr ArgKey<std::optional<std::string>> kTimeout{"timeout"};
constexpr ArgKey<bool> kCancelOnTimeout{"cancel_on_timeout"};
constexpr ArgKey<std::optional<fs::path>> kJunit{"junit"};
constexpr ArgKey<std::optional<fs::path>> kReport{"report"};
constexpr ArgKey<std::optional<fs::path>> kOut{"out"};
constexpr ArgKey<std::optional<std::string>> kEnvironment{"environment"};
constexpr ArgKey<std::vector<std::string>> kParams{"params"};
constexpr ArgKey<std::optional<std::uint32_t>> kRetries{"retries"};
constexpr ArgKey<std::optional<std::uint32_t>> kMaxParallel{"max_parallel"};
constexpr ArgKey<bool> kFailFast{"fail_fast"};
constexpr ArgKey<bool> kNoFailFast{"no_fail_fast"};
constexpr ArgKey<std::optional<std::string>> kEvidence{"evidence"};

cli::Arg flag(const ArgKey<bool>& key, std::string long_name, std::string help) {
    return key.arg().long_name(std::move(long_name)).action(cli::ArgAction::SetTrue).help(std::move(help));
}

cli::Arg option(std::string_view id, std::string long_name, std::string value_name, std::string help) {
    return cli::Arg(std::string(id)).long_name(std::move(long_name)).value_name(std::move(value_name)).help(
        std::move(help));
}

}  // namespace

void SuiteRunArgs::augment_args(cli::Command& cmd) {
    cmd.arg(kName.arg()
                .value_name("NAME")
                .required()
                .required_unless_present(std::string(kTests.id))
                .conflicts_with(std::string(kTests.id))
                .help("The suite to run (or --test)"));
    cmd.arg(option(kTests.id, "test", "PATTERN",
                   "A test to run instead of a suite; * matches any run of characters (repeatable)")
                .action(cli::ArgAction::Append));
    cmd.arg(option(kRevision.id, "revision", "REVISION", "Read the tests from this revision (default: the head)")
                .int_range(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max())
                .allow_negative_numbers());
    cmd.arg(option(kChangeSet.id, "change-set", "CS",
                   "Run the tests of a change set (unreviewed: exploration runners, no secrets)"));
    cmd.arg(flag(kFiles, "files",
                 "Send the Test and Suite files changed in the working copy (unreviewed: exploration runners, no "
                 "secrets)"));
    cmd.arg(option(kRunner.id, "runner", "R", "Only this runner: host name or agent id"));
    cmd.arg(option(kLabel.id, "ref", "REF", "A label of the run, such as the commit under test"));
    cmd.arg(option(kIdempotencyKey.id, "idempotency-key", "K",
                   "The same key within 24 h returns the run it started instead of starting another"));
    cmd.arg(option(kQueueTimeout.id, "queue-timeout", "D",
                   "How long a case may wait for a runner (default 10m, at most 1h)"));
    cmd.arg(option(kTimeout.id, "timeout", "D", "Stop waiting after this long (exit 7; the run goes on)"));
    cmd.arg(flag(kCancelOnTimeout, "cancel-on-timeout", "Cancel the run when --timeout expires")
                .requires_arg(std::string(kTimeout.id)));
    cmd.arg(option(kJunit.id, "junit", "FILE", "Write the JUnit XML here once the run ends (or the wait does)")
                .path_value());
    cmd.arg(option(kReport.id, "report", "FILE",
                   "Write the self-contained HTML audit report here once the run ends (or the wait does)")
                .path_value());
    cmd.arg(option(kOut.id, "out", "DIR", "Download the evidence of the failed tries into DIR/<test>/").path_value());
    cmd.arg(option(kEnvironment.id, "env", "NAME",
                   "The Environment the cases take their values and runners from (default: the Suite's)"));
    cmd.arg(option(kParams.id, "param", "K=V",
                   "A parameter's value, above the Suite's and the environment's (repeatable; plain parameters "
                   "outside the browser target)")
                .action(cli::ArgAction::Append));
    cmd.arg(option(kRetries.id, "retries", "N", "Further tries of a failed case, 0 to 2 (default: the Suite's)")
                .uint_range(0, 2));
    cmd.arg(option(kMaxParallel.id, "max-parallel", "N",
                   "At most this many cases at once (default: the Suite's, else no limit)")
                .uint_range(1, std::numeric_limits<std::uint32_t>::max()));
    cmd.arg(flag(kFailFast, "fail-fast",
                 "The first case that fails for good cancels the queued ones (default: the Suite's)")
                .conflicts_with(std::string(kNoFailFast.id)));
    cmd.arg(flag(kNoFailFast, "no-fail-fast", "Run every case even when one fails, for a Suite with failFast"));
    cmd.arg(option(kEvidence.id, "evidence", "MODE",
                   "Raise the evidence of every test whose evidence is not off (`trace` or `always`)")
                .possible_values({"trace", "always"}));
    cmd.group(cli::ArgGroup{"source",
                            {std::string(kRevision.id), std::string(kChangeSet.id), std::string(kFiles.id)},
                            false,
                            false});
}

SuiteRunArgs SuiteRunArgs::from_arg_matches(const cli::ArgMatches& matches) {
    SuiteRunArgs args;
    args.name = kName.read(matches);
    args.tests = kTests.read(matches);
    args.revision = kRevision.read(matches);
    args.change_set = kChangeSet.read(matches);
    args.files = kFiles.read(matches);
    args.runner = kRunner.read(matches);
    args.label = kLabel.read(matches);
    args.idempotency_key = kIdempotencyKey.read(matches);
    args.queue_timeout = kQueueTimeout.read(matches);
    args.timeout = kTimeout.read(matches);
    args.cancel_on_timeout = kCancelOnTimeout.read(matches);
    args.junit = kJunit.read(matches);
    args.report = kReport.read(matches);
    args.out = kOut.read(matches);
    args.environment = kEnvironment.read(matches);
    args.params = kParams.read(matches);
    // The grammar's range (0 to 2) comes first, so the narrowing is exact.
    if (auto retries = kRetries.read(matches)) args.retries = static_cast<std::uint8_t>(*retries);
    args.max_parallel = kMaxParallel.read(matches);
    args.fail_fast = kFailFast.read(matches);
    args.no_fail_fast = kNoFailFast.read(matches);
    args.evidence = kEvidence.read(matches);
    return args;
}

}  // namespace wm::commands
