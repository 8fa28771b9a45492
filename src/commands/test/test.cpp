// `wendlectl test`: list, show, runs, run-show, history and try. The views
// are the output layer's (wm/output/test_views.hpp); `explore` and
// `import-chrome` have their own files.

#include "wm/commands/test.hpp"

#include "test/test_rows.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/message_error.hpp"
#include "wm/core/error.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/json.hpp"
#include "wm/output/test_views.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"
#include "wm/spec/js_module.hpp"

namespace wm::commands {

namespace fs = std::filesystem;

namespace {

constexpr ArgKey<std::string> kName{"name"};
constexpr ArgKey<bool> kAll{"all"};
constexpr ArgKey<std::string> kRun{"run"};
constexpr ArgKey<std::optional<fs::path>> kEvidence{"evidence"};
constexpr ArgKey<std::optional<std::string>> kEnvironment{"environment"};
constexpr ArgKey<std::optional<std::uint32_t>> kDays{"days"};
constexpr ArgKey<fs::path> kFile{"file"};
constexpr ArgKey<std::optional<fs::path>> kOut{"out"};
constexpr ArgKey<std::optional<std::string>> kRunner{"runner"};
constexpr ArgKey<std::vector<std::string>> kParams{"params"};

constexpr std::uint16_t kDefaultDays = 30;

std::string test_path(std::string_view name) { return "/api/v1/tests/" + path_segment_arg(name, "test name"); }

// The group of a subcommand's arguments, named after its record.
void arguments_group(cli::Command& cmd, std::string id, std::vector<std::string> args) {
    cmd.group(cli::ArgGroup{std::move(id), std::move(args), false, true});
}

// "wrote {path}" per written file.
void print_written(const output::OutputContext& out, const std::vector<fs::path>& written) {
    for (const fs::path& path : written) out.println(output::visible_text("wrote " + display_path(path)));
}

Json path_texts(const std::vector<fs::path>& paths) {
    Json texts = Json::array();
    for (const fs::path& path : paths) texts.push_back(display_path(path));
    return texts;
}

int run_list(Call& call) {
    call.print_listing("/api/v1/tests", output::test_listing());
    return kExitSuccess;
}

// test show NAME
void show_grammar(cli::Command& cmd) {
    cmd.arg(kName.arg().value_name("NAME").required());
    arguments_group(cmd, "Show", {"name"});
}

int run_show(Call& call) {
    output::print_test_detail(call.out(), call.get_json(test_path(call.arg(kName))));
    return kExitSuccess;
}

// test runs NAME [--all]
void runs_grammar(cli::Command& cmd) {
    cmd.arg(kName.arg().value_name("NAME").required());
    cmd.arg(kAll.arg().long_name("all").action(cli::ArgAction::SetTrue).help("Also passed runs"));
    arguments_group(cmd, "Runs", {"name", "all"});
}

int run_runs(Call& call) {
    call.print_listing(test_path(call.arg(kName)) + "/runs", output::test_runs_listing(call.arg(kAll)));
    return kExitSuccess;
}

// test run-show RUN [--evidence EVIDENCE]
void run_show_grammar(cli::Command& cmd) {
    cmd.arg(kRun.arg().value_name("RUN").required());
    cmd.arg(kEvidence.arg().long_name("evidence").value_name("EVIDENCE").path_value());
    arguments_group(cmd, "RunShow", {"run", "evidence"});
}

int run_run_show(Call& call) {
    const std::string run_id = call.arg(kRun);
    const std::optional<fs::path> evidence = call.arg(kEvidence);
    Json run = call.get_json("/api/v1/test-runs/" + path_segment_arg(run_id, "run id"));
    std::vector<fs::path> written;
    if (evidence) {
        written = download_run_evidence(api_client(call), call.interrupt(), call.out().cwd / *evidence, run_id, run);
    }
    if (call.out().json) {
        if (evidence) {
            if (!run.is_object()) throw message_error("the server's run record is not a JSON object");
            run["evidence_files"] = path_texts(written);
        }
        call.out().print_json(run);
        return kExitSuccess;
    }
    call.out().write_str(output::format_test_run_detail(run));
    print_written(call.out(), written);
    return kExitSuccess;
}

// test history NAME [--env E] [--days N]
void history_grammar(cli::Command& cmd) {
    cmd.arg(kName.arg().value_name("NAME").required());
    cmd.arg(kEnvironment.arg().long_name("env").value_name("E").help("Runs of this environment only"));
    cmd.arg(kDays.arg().long_name("days").value_name("N").uint_range(1, 365).help(
        "Days back from now, 1 to 365 (default 30)"));
    arguments_group(cmd, "History", {"name", "environment", "days"});
}

int run_history(Call& call) {
    const std::string name = call.arg(kName);
    const std::optional<std::uint32_t> days = call.arg(kDays);
    const std::string path = api::path_with_query(
        test_path(name) + "/history",
        {{"environment", call.arg(kEnvironment)},
         {"days", days ? std::optional<std::string>(std::to_string(*days)) : std::nullopt}});
    const auto shown_days = days ? static_cast<std::uint16_t>(*days) : kDefaultDays;
    output::print_test_history(call.out(), call.get_json(path), name, shown_days);
    return kExitSuccess;
}

// test try FILE [--out OUT] [--runner RUNNER] [--env NAME] [--param K=V]...
void try_grammar(cli::Command& cmd) {
    cmd.arg(kFile.arg().value_name("FILE").required().path_value());
    cmd.arg(kOut.arg().long_name("out").value_name("OUT").path_value().help(
        "Write result.json, a snapshot per step and the last screenshot here"));
    cmd.arg(kRunner.arg().long_name("runner").value_name("RUNNER").help(
        "Exploration runner: host name or agent id (default: picked by the server)"));
    cmd.arg(kEnvironment.arg().long_name("env").value_name("NAME").help(
        "Take the values of this Environment: the working copy's file, else the head revision's"));
    cmd.arg(kParams.arg()
                .long_name("param")
                .value_name("K=V")
                .action(cli::ArgAction::Append)
                .help("A parameter's value, above the environment's (repeatable)"));
    arguments_group(cmd, "Try", {"file", "out", "runner", "environment", "params"});
}

Json path_and_content(std::string path, std::string content) {
    Json object = Json::object();
    object["path"] = std::move(path);
    object["content"] = std::move(content);
    return object;
}

int run_try(Call& call) {
    const fs::path& cwd = call.out().cwd;
    const fs::path file = call.arg(kFile);
    LoadedTestFile loaded = load_test_file(cwd, file);
    Json body = path_and_content(loaded.spec_path, std::move(loaded.text));

    if (spec::script_uses_modules(std::get<spec::Test>(loaded.document.body))) {
        std::vector<ModuleFile> modules = collect_test_modules(cwd, file);
        if (!modules.empty()) {
            Json list = Json::array();
            for (ModuleFile& module : modules) {
                list.push_back(path_and_content(std::move(module.path), std::move(module.content)));
            }
            body["module_files"] = std::move(list);
        }
    }
    if (std::optional<std::string> runner = call.arg(kRunner)) body["runner"] = *runner;
    if (std::optional<std::string> environment = call.arg(kEnvironment)) {
        body["environment"] = *environment;
        if (auto local = load_working_copy_environments(cwd, *environment)) {
            body["environment_file"] = path_and_content(std::move(local->first), std::move(local->second));
        }
    }
    if (std::vector<std::string> params = call.arg(kParams); !params.empty()) {
        Json values = Json::object();
        for (auto& [key, value] : parse_key_value_args(params)) values[key] = value;
        body["params"] = std::move(values);
    }

    const Json reply = call.post_json("/api/v1/tools/tests/try", body);
    if (!reply.is_object()) throw message_error("the server's answer to the trial run is not a JSON object");
    std::vector<fs::path> written;
    if (std::optional<fs::path> out = call.arg(kOut)) written = write_trial_results(cwd / *out, reply);

    if (call.out().json) {
        Json shown = reply;
        if (!shown.contains("evidence")) shown["evidence"] = nullptr;
        if (Json& evidence = shown["evidence"]; evidence.is_array()) {
            for (Json& part : evidence) {
                if (!part.is_object()) continue;
                part.erase("data");
                part.erase("text");
            }
        }
        shown["files"] = path_texts(written);
        call.out().print_json(shown);
    } else {
        call.out().write_str(output::format_trial_run(reply));
        print_written(call.out(), written);
    }
    return trial_exit_code(reply);
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteRun = CommandEffect::RemoteRun;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;
constexpr auto LocalStage = CommandEffect::LocalStage;

}  // namespace

Family test_family() {
    static constexpr CommandRow kRows[] = {
        group("test", "Tests: their runs, trial runs, exploration and the Chrome Recorder import"),
        {"test list", "Tests with the monitors that run them", RemoteRead, nullptr, &run_list},
        {"test show", "A test with its monitors and latest runs", RemoteRead, &show_grammar, &run_show},
        {"test runs", "Failed runs of a test, by any monitor or on request", RemoteRead, &runs_grammar, &run_runs},
        {"test run-show", "A run; --evidence downloads its evidence", RemoteRead, &run_show_grammar,
         &run_run_show},
        {"test history", "A test's kept runs per environment: counts, flaky rate and daily durations", RemoteRead,
         &history_grammar, &run_history},
        {"test try", "Run a Test file once on an exploration runner", RemoteRun, &try_grammar, &run_try},
        group("test explore", "Explore a target on an exploration runner"),
        {"test explore start", "Open a session at URL, or at a Test file's startUrl", RemoteRun,
         &explore_start_grammar, &run_explore},
        {"test explore do", "Run a script fragment against the session's page", RemoteRun, &explore_do_grammar,
         &run_explore},
        {"test explore snapshot", "The page without acting", RemoteRun, &explore_snapshot_grammar, &run_explore},
        {"test explore stop", "End the session", RemoteRun, &explore_session_grammar, &run_explore},
        {"test explore list", "Your open sessions", RemoteRead, nullptr, &run_explore},
        {"test explore runners", "Exploration runners you may use", RemoteRead, nullptr, &run_explore},
        {"test explore pair", "A pairing code and the command that lends this computer as your exploration runner",
         RemoteWrite, nullptr, &run_explore},
        {"test import-chrome",
         "Convert a Chrome Recorder export into a Test file, and with --interval a Monitor file", LocalStage,
         &import_chrome_grammar, &run_import_chrome},
    };
    return kRows;
}

void TestCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, test_family()); }

TestCommand TestCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return TestCommand{List{}};
    if (*name == "show") return TestCommand{Show{kName.read(sub)}};
    if (*name == "runs") return TestCommand{Runs{kName.read(sub), kAll.read(sub)}};
    if (*name == "run-show") return TestCommand{RunShow{kRun.read(sub), kEvidence.read(sub)}};
    if (*name == "history") {
        std::optional<std::uint32_t> days = kDays.read(sub);
        return TestCommand{History{kName.read(sub), kEnvironment.read(sub),
                                   days ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*days))
                                        : std::nullopt}};
    }
    if (*name == "try") {
        return TestCommand{
            Try{kFile.read(sub), kOut.read(sub), kRunner.read(sub), kEnvironment.read(sub), kParams.read(sub)}};
    }
    if (*name == "explore") return TestCommand{ExploreCommand::from_arg_matches(sub)};
    if (*name == "import-chrome") return TestCommand{read_import_chrome(sub)};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
