// `wendlectl suite`: list, show, runs, run-show and cancel; `suite run` has
// its own file. The run views are the output layer's (wm/output/suite_views.hpp).

#include "wm/commands/suite.hpp"

#include "wm/api/request.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/message_error.hpp"
#include "wm/commands/suite_selection.hpp"
#include "wm/core/json.hpp"
#include "wm/output/rows.hpp"
#include "wm/output/suite_rows.hpp"
#include "wm/output/suite_views.hpp"
#include "wm/output/table.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands {

namespace fs = std::filesystem;

namespace {

constexpr ArgKey<std::string> kName{"name"};
constexpr ArgKey<std::string> kId{"id"};
constexpr ArgKey<std::optional<std::string>> kSuite{"suite"};
constexpr ArgKey<std::optional<std::string>> kState{"state"};
constexpr ArgKey<std::optional<std::string>> kResult{"result"};
constexpr ArgKey<std::optional<std::string>> kLabel{"label"};
constexpr ArgKey<std::optional<std::string>> kEnvironment{"environment"};
constexpr ArgKey<std::optional<fs::path>> kJunit{"junit"};
constexpr ArgKey<std::optional<fs::path>> kReport{"report"};
constexpr ArgKey<std::optional<fs::path>> kEvidence{"evidence"};

std::string suite_run_path(std::string_view id) { return "/api/v1/suite-runs/" + path_segment_arg(id, "suite run id"); }

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += separator;
        text += items[i];
    }
    return text;
}

const Json& items_of(const Json& listing) {
    static const Json none = Json::array();
    const Json* items = json::array_member(listing, "items");
    return items == nullptr ? none : *items;
}

// --- suite list -------------------------------------------------------------------

int run_list(Call& call) {
    const Json suites = fetch_head_spec_files(call, "Suite");
    const Json tests = fetch_head_spec_files(call, "Test");
    output::show(call.out(), suites, [&](const Json& listing) {
        TestLabelCache labels;
        output::ListView view{{"NAME", "OWNER", "TESTS", "MATCHED", "SELECTOR"}, {}, {}};
        for (const Json& item : items_of(listing)) {
            std::optional<output::SuiteListCells> cells;
            if (auto suite = parse_spec_file_item(item)) {
                cells = output::SuiteListCells{describe_suite_tests(*suite),
                                               resolve_suite_tests(*suite, tests, labels).entries.size(),
                                               describe_suite_selector(*suite)};
            }
            view.rows.push_back(output::suite_list_row(item, cells));
        }
        return view;
    });
    return kExitSuccess;
}

// --- suite show NAME -------------------------------------------------------------

void show_grammar(cli::Command& cmd) { cmd.arg(kName.arg().value_name("NAME").required()); }

// The field lines of `suite show`: the file's, then the Suite's own.
std::vector<output::DetailField> suite_fields(const Json& item, const Json& suites, const spec::Suite& suite) {
    using output::json_field_text;
    std::vector<output::DetailField> fields{
        {"name", json_field_text(item, "name")},
        {"owner", json_field_text(item, "owner")},
        {"path", json_field_text(item, "path")},
        {"revision", json_field_text(suites, "revision")},
        {"tests", suite.tests.empty() ? std::string("-") : join(suite.tests, ", ")},
        {"selector", describe_suite_selector(suite)},
    };
    auto add = [&](std::string label, std::string value) { fields.push_back({std::move(label), std::move(value)}); };
    if (suite.test_selector) add("test selector", output::json_value_text(suite.test_selector->to_json_value()));
    if (suite.setup) add("setup", *suite.setup);
    if (suite.teardown) add("teardown", *suite.teardown);
    if (suite.schedule) add("schedule", *suite.schedule + " (" + suite.timezone.value_or("UTC") + ")");
    if (!suite.matrix.empty()) add("matrix", join(output::format_suite_matrix_entries(suite.matrix), ", "));
    if (!suite.cases.empty()) {
        std::vector<std::string> names;
        for (const spec::SuiteCaseRow& row : suite.cases) names.push_back(row.name);
        add("cases", join(names, ", "));
    }
    if (!suite.quarantine.empty()) add("quarantine", join(suite.quarantine, ", "));
    if (!suite.notify.empty()) add("notify", join(output::format_suite_notify_entries(suite.notify), ", "));
    return fields;
}

int run_show(Call& call) {
    const std::string name = call.arg(kName);
    const Json suites = fetch_head_spec_files(call, "Suite");
    const Json* found = nullptr;
    for (const Json& item : items_of(suites)) {
        if (json::string_member(item, "name") == name) {
            found = &item;
            break;
        }
    }
    if (found == nullptr) {
        throw message_error("suite " + name + " does not exist in r" + output::json_field_text(suites, "revision"));
    }
    const std::optional<spec::Suite> suite = parse_spec_file_item(*found);
    if (!suite) throw message_error(output::json_field_text(*found, "path") + ": not a Suite");

    const Json tests = fetch_head_spec_files(call, "Test");
    const SuiteTestSelection selection = resolve_suite_tests(*suite, tests);
    const Json runs = call.get_json(
        api::path_with_query("/api/v1/suite-runs", {{"suite", name}, {"limit", std::string("5")}}));

    if (call.out().json) {
        Json items = Json::array();
        for (const SuiteTestEntry& entry : selection.entries) {
            Json item = entry.item;
            if (item.is_object()) item.erase("content");
            items.push_back(std::move(item));
        }
        Json test_part = Json::object();
        const Json* revision = json::member(tests, "revision");
        test_part["revision"] = revision == nullptr ? Json() : *revision;
        test_part["items"] = std::move(items);
        Json shown = Json::object();
        shown["suite"] = *found;
        shown["tests"] = std::move(test_part);
        shown["runs"] = runs;
        call.out().print_json(shown);
        return kExitSuccess;
    }

    std::string text = output::format_field_lines(suite_fields(*found, suites, *suite));
    text += "\n";
    std::vector<output::TableRow> rows;
    for (const SuiteTestEntry& entry : selection.entries) rows.push_back(output::suite_test_row(entry.item, entry.entry));
    text += output::format_table({"TEST", "ENTRY", "OWNER", "PATH"}, rows);
    for (const std::string& pattern : selection.unmatched) {
        text += output::visible_text("warning: " + pattern + " matches no test") + "\n";
    }
    if (const Json* items = json::array_member(runs, "items"); items != nullptr && !items->empty()) {
        text += "\n" + output::render_suite_runs_table(runs);
    }
    call.out().write_str(text);
    return kExitSuccess;
}

// --- suite run ---------------------------------------------------------------------

int run_run(Call& call) { return run_suite_run_command(call, SuiteRunArgs::from_arg_matches(call.args())); }

// --- suite runs ---------------------------------------------------------------------

void runs_grammar(cli::Command& cmd) {
    cmd.arg(kSuite.arg().long_name("suite").value_name("SUITE").help("Runs of this suite"));
    cmd.arg(kState.arg().long_name("state").value_name("STATE").help(
        "States, comma-separated (queued, running, cancelling, finished)"));
    cmd.arg(kResult.arg().long_name("result").value_name("RESULT").help(
        "Results, comma-separated (passed, failed, error, cancelled)"));
    cmd.arg(kLabel.arg().long_name("ref").value_name("REF").help("Runs with this ref"));
    cmd.arg(kEnvironment.arg().long_name("env").value_name("E").help("Runs with this environment"));
}

int run_runs(Call& call) {
    const std::string path = api::path_with_query("/api/v1/suite-runs", {{"suite", call.arg(kSuite)},
                                                                         {"state", call.arg(kState)},
                                                                         {"result", call.arg(kResult)},
                                                                         {"ref", call.arg(kLabel)},
                                                                         {"environment", call.arg(kEnvironment)}});
    call.print_listing(path, output::suite_runs_listing());
    return kExitSuccess;
}

// --- suite run-show ID ----------------------------------------------------------

void run_show_grammar(cli::Command& cmd) {
    cmd.arg(kId.arg().value_name("ID").required());
    cmd.arg(kJunit.arg().long_name("junit").value_name("FILE").path_value().help("Write the JUnit XML here"));
    cmd.arg(kReport.arg().long_name("report").value_name("FILE").path_value().help(
        "Write the self-contained HTML audit report here"));
    cmd.arg(kEvidence.arg().long_name("evidence").value_name("DIR").path_value().help(
        "Download the evidence of the failed tries into DIR/<test>/"));
}

int run_run_show(Call& call) {
    const Json run = call.get_json(suite_run_path(call.arg(kId)));
    const SuiteRunFiles files =
        fetch_suite_run_files(call, run, call.arg(kJunit), call.arg(kReport), call.arg(kEvidence));
    if (call.out().json) {
        call.out().print_json(with_written_files(run, files));
    } else {
        call.out().write_str(output::render_suite_run_detail(run) + written_files_text(files));
    }
    return kExitSuccess;
}

// --- suite cancel ID -------------------------------------------------------------

void id_grammar(cli::Command& cmd) { cmd.arg(kId.arg().value_name("ID").required()); }

int run_cancel(Call& call) {
    output::print_suite_run_detail(call.out(), call.post_json(suite_run_path(call.arg(kId)) + "/cancel", Json::object()));
    return kExitSuccess;
}

void run_grammar(cli::Command& cmd) { SuiteRunArgs::augment_args(cmd); }

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteRun = CommandEffect::RemoteRun;

}  // namespace

Json fetch_head_spec_files(const Call& call, std::string_view kind) {
    return call.get_json(api::path_with_query("/api/v1/spec/revisions/latest/files",
                                              {{"kind", std::string(kind)}, {"include_content", std::string("true")}}));
}

Family suite_family() {
    static constexpr CommandRow kRows[] = {
        group("suite", "Suites and suite runs: a set of tests run once, now, a case per test"),
        {"suite list", "Suites of the head revision with their test patterns", RemoteRead, nullptr, &run_list},
        {"suite show", "A suite with the tests it resolves to and its latest runs", RemoteRead, &show_grammar,
         &run_show},
        {"suite run", "Run a suite, or tests named with --test, once; waits and prints each case", RemoteRun,
         &run_grammar, &run_run},
        {"suite runs", "Suite runs, newest first", RemoteRead, &runs_grammar, &run_runs},
        {"suite run-show",
         "A suite run with its cases, tries and the comparison with the previous run; --junit writes its JUnit XML, "
         "--report its HTML audit report, --evidence the evidence of failed tries",
         RemoteRead, &run_show_grammar, &run_run_show},
        {"suite cancel", "Cancel a suite run: queued cases at once, claimed ones by their runners", RemoteRun,
         &id_grammar, &run_cancel},
    };
    return kRows;
}

void SuiteCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, suite_family()); }

SuiteCommand SuiteCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "run") return SuiteCommand{Run{std::make_unique<SuiteRunArgs>(SuiteRunArgs::from_arg_matches(sub))}};
    if (*name == "list") return SuiteCommand{List{}};
    if (*name == "show") return SuiteCommand{Show{kName.read(sub)}};
    if (*name == "runs") {
        return SuiteCommand{
            Runs{kSuite.read(sub), kState.read(sub), kResult.read(sub), kLabel.read(sub), kEnvironment.read(sub)}};
    }
    if (*name == "cancel") return SuiteCommand{Cancel{kId.read(sub)}};
    if (*name == "run-show") {
        return SuiteCommand{RunShow{kId.read(sub), kJunit.read(sub), kReport.read(sub), kEvidence.read(sub)}};
    }
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
