// `suite`: the command lines it refuses, what each subcommand asks the server
// for, what it prints and the result files it writes (never outside the
// directory given), and the working-copy files `suite run --files` picks.

#include <gtest/gtest.h>

#include <fstream>

#include "command_harness.hpp"
#include "temp_dir.hpp"
#include "wm/commands/suite.hpp"
#include "wm/commands/suite_selection.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/json.hpp"
#include "wm/output/io.hpp"
#include "wm/spec/validate.hpp"

namespace wm::commands {
namespace {

namespace fs = std::filesystem;
using api::ApiMethod;
using api::testing::TempDir;
using testing::CommandHarness;
using testing::Outcome;
using Words = std::vector<std::string>;

Json parse(std::string_view text) { return json::parse(text).value(); }

std::string document(std::string_view kind, std::string_view name, std::string_view spec,
                     std::string_view labels = "") {
    std::string text = "apiVersion = \"v1\"\nkind = \"" + std::string(kind) + "\"\n\n[metadata]\nname = \"" +
                       std::string(name) + "\"\nowner = \"qa\"\n";
    if (!labels.empty()) text += "labels = " + std::string(labels) + "\n";
    return text + "\n[spec]\n" + std::string(spec);
}

std::string test_doc(std::string_view name, std::string_view labels = "", std::string_view secrets = "{}") {
    return document("Test", name,
                    "timeout = \"30s\"\nscript = \"\"\nsecrets = " + std::string(secrets) +
                        "\n\n[spec.browser]\nstartUrl = \"https://example.com\"\n",
                    labels);
}

Json file_item(std::string_view path, std::string_view name, const std::string& content) {
    Json item = Json::object();
    item["path"] = path;
    item["name"] = name;
    item["owner"] = "qa";
    item["content"] = content;
    return item;
}

Json listing(std::int64_t revision, std::vector<Json> items) {
    Json reply = Json::object();
    reply["revision"] = revision;
    reply["items"] = Json::array();
    for (Json& item : items) reply["items"].push_back(std::move(item));
    return reply;
}

const std::string kSmoke = document("Suite", "smoke",
                                    "tests = [\"login\", \"check-*\", \"log*\"]\n"
                                    "testSelector = { matchLabels = { tier = \"gold\" } }\n"
                                    "schedule = \"0 3 * * *\"\n"
                                    "quarantine = [\"cart\"]\n");

Json test_listing() {
    return listing(41, {file_item("tests/logout.toml", "logout", test_doc("logout")),
                        file_item("tests/login.toml", "login", test_doc("login", "{ tier = \"gold\" }")),
                        file_item("tests/pay.toml", "pay", test_doc("pay", "{ tier = \"gold\" }")),
                        file_item("tests/bad.toml", "bad", "not toml [")});
}

struct SuiteCommands : ::testing::Test {
    TempDir dir;
    CommandHarness h;

    SuiteCommands() { h.cwd = dir.path(); }
    void reply(const Json& body, std::uint16_t status = 200) { h.api->reply(status, json::to_compact(body)); }
    void reply_text(std::string body) { h.api->reply(200, std::move(body)); }
    Words asked() const {
        Words out;
        for (const api::ApiRequest& r : h.requests()) out.push_back(r.path);
        return out;
    }
};

// --- command line ---------------------------------------------------------------

TEST_F(SuiteCommands, MistakenCommandLinesAreRefusedBeforeAnyRequest) {
    const Words cases[] = {
        {"suite"},
        {"suite", "show"},
        {"suite", "cancel"},
        {"suite", "run-show"},
        {"suite", "run"},
        {"suite", "run", "smoke", "--test", "x"},
        {"suite", "run", "smoke", "--retries", "3"},
        {"suite", "run", "smoke", "--max-parallel", "0"},
        {"suite", "run", "smoke", "--max-parallel", "4294967296"},
        {"suite", "run", "smoke", "--evidence", "off"},
        {"suite", "run", "smoke", "--evidence", "Always"},
        {"suite", "run", "smoke", "--revision", "1", "--change-set", "2"},
        {"suite", "run", "smoke", "--change-set", "2", "--files"},
        {"suite", "run", "smoke", "--revision", "x"},
        {"suite", "run", "smoke", "--cancel-on-timeout"},
        {"suite", "run", "smoke", "--fail-fast", "--no-fail-fast"},
        {"suite", "run", "smoke", "--files", "--files"},
        {"suite", "cancel", ".."},
    };
    for (const Words& words : cases) {
        Outcome r = h.run(words);
        EXPECT_EQ(r.code, 2) << words.back() << ": " << r.err;
    }
    EXPECT_TRUE(h.requests().empty());
}

TEST_F(SuiteCommands, TheRecordHoldsEveryArgumentAsTyped) {
    cli::Command suite("suite");
    SuiteCommand::augment_subcommands(suite);
    auto record = [&](Words words) {
        words.insert(words.begin(), "suite");
        return SuiteCommand::from_arg_matches(cli::parse(suite, words).or_throw());
    };
    auto run_args = [&](Words words) {
        words.insert(words.begin(), "run");
        return *std::get<SuiteCommand::Run>(record(words).command).args;
    };

    SuiteRunArgs alone = run_args({"smoke"});
    EXPECT_EQ(alone.name, "smoke");
    EXPECT_TRUE(alone.tests.empty() && alone.params.empty());
    EXPECT_FALSE(alone.files || alone.fail_fast || alone.no_fail_fast || alone.cancel_on_timeout);
    EXPECT_FALSE(alone.revision || alone.retries || alone.max_parallel || alone.evidence || alone.junit);

    SuiteRunArgs all = run_args({"--test", "b*", "--test", "a", "--revision", "-3", "--runner", "h1", "--ref", "abc",
                                 "--idempotency-key", "k", "--queue-timeout", "5m", "--cancel-on-timeout",
                                 "--timeout", "30s", "--junit", "j.xml", "--report", "r.html", "--out", "ev", "--env",
                                 "staging", "--param", "a=1", "--param", "a=2", "--retries", "2", "--max-parallel",
                                 "4294967295", "--no-fail-fast", "--evidence", "always"});
    EXPECT_EQ(all.name, std::nullopt);
    EXPECT_EQ(all.tests, (Words{"b*", "a"}));
    EXPECT_EQ(all.revision, -3);
    EXPECT_EQ(all.runner, "h1");
    EXPECT_EQ(all.label, "abc");
    EXPECT_EQ(all.idempotency_key, "k");
    EXPECT_EQ(all.queue_timeout, "5m");
    EXPECT_EQ(all.timeout, "30s");
    EXPECT_TRUE(all.cancel_on_timeout && all.no_fail_fast && !all.fail_fast);
    EXPECT_EQ(all.junit, fs::path("j.xml"));
    EXPECT_EQ(all.report, fs::path("r.html"));
    EXPECT_EQ(all.out, fs::path("ev"));
    EXPECT_EQ(all.environment, "staging");
    EXPECT_EQ(all.params, (Words{"a=1", "a=2"}));
    EXPECT_EQ(all.retries, 2);
    EXPECT_EQ(all.max_parallel, 4294967295u);
    EXPECT_EQ(all.evidence, "always");
    EXPECT_TRUE(run_args({"smoke", "--files"}).files);
    EXPECT_EQ(run_args({"smoke", "--change-set", "CS-7"}).change_set, "CS-7");

    auto runs = std::get<SuiteCommand::Runs>(record({"runs", "--state", "queued,running", "--ref", "v1", "--env", "e"}).command);
    EXPECT_EQ(runs.state, "queued,running");
    EXPECT_EQ(runs.label, "v1");
    EXPECT_EQ(runs.environment, "e");
    EXPECT_EQ(runs.suite, std::nullopt);
    auto show = std::get<SuiteCommand::RunShow>(
        record({"run-show", "sr 1", "--junit", "a/j.xml", "--report", "/tmp/r.html", "--evidence", "ev"}).command);
    EXPECT_EQ(show.id, "sr 1");
    EXPECT_EQ(show.junit, fs::path("a/j.xml"));
    EXPECT_EQ(show.report, fs::path("/tmp/r.html"));
    EXPECT_EQ(show.evidence, fs::path("ev"));
    EXPECT_EQ(std::get<SuiteCommand::Cancel>(record({"cancel", "x"}).command).id, "x");
}

// --- suite list ------------------------------------------------------------------

TEST_F(SuiteCommands, ListShowsEverySuiteFileWithItsMatches) {
    reply(listing(42, {file_item("suites/smoke.toml", "smoke", kSmoke),
                       file_item("suites/broken.toml", "broken", "kind = 3")}));
    reply(test_listing());
    Outcome r = h.run({"suite", "list"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(asked(), (Words{"/api/v1/spec/revisions/latest/files?kind=Suite&include_content=true",
                              "/api/v1/spec/revisions/latest/files?kind=Test&include_content=true"}));
    EXPECT_EQ(r.out,
              "NAME    OWNER  TESTS                                               MATCHED  SELECTOR\n"
              "smoke   qa     login,check-*,log*,selector(matchLabels=tier=gold)  3        each test's own\n"
              "broken  qa     -                                                   -        -\n");

    CommandHarness empty;
    empty.api->reply(200, R"({"revision": 1, "items": []})").reply(200, R"({"revision": 1, "items": []})");
    r = empty.run({"suite", "list"});
    EXPECT_EQ(r.out, "NAME  OWNER  TESTS  MATCHED  SELECTOR\n");
    empty.api->reply(200, R"({"revision": 1, "items": []})").reply(200, R"({"revision": 1})");
    r = empty.run({"-o", "json", "suite", "list"});
    EXPECT_EQ(parse(r.out), parse(R"({"revision": 1, "items": []})"));
}

TEST_F(SuiteCommands, ListPrintsNothingWhenTheTestListingFails) {
    reply(listing(42, {file_item("suites/smoke.toml", "smoke", kSmoke)}));
    h.api->reply(500, "<html>oops</html>");
    Outcome r = h.run({"-o", "json", "suite", "list"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
}

// --- suite show ------------------------------------------------------------------

TEST_F(SuiteCommands, ShowResolvesTheTestsAndListsRecentRuns) {
    const Json runs = parse(R"({"items": [{"id": "sr-9", "suite": "smoke", "result": "passed",
        "source": {"kind": "revision", "revision": 42}, "counts": {"cases": 3, "flaky": 0},
        "trigger": "schedule", "created_at": "2024-05-01T12:34:56.5Z"}]})");
    reply(listing(42, {file_item("suites/smoke.toml", "smoke", kSmoke)}));
    reply(test_listing());
    reply(runs);
    Outcome r = h.run({"suite", "show", "smoke"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(asked().back(), "/api/v1/suite-runs?suite=smoke&limit=5");
    EXPECT_EQ(r.out,
              "name:          smoke\n"
              "owner:         qa\n"
              "path:          suites/smoke.toml\n"
              "revision:      42\n"
              "tests:         login, check-*, log*\n"
              "selector:      each test's own\n"
              "test selector: matchLabels=tier=gold\n"
              "schedule:      0 3 * * * (UTC)\n"
              "quarantine:    cart\n"
              "\n"
              "TEST    ENTRY                                OWNER  PATH\n"
              "login   login                                qa     tests/login.toml\n"
              "logout  log*                                 qa     tests/logout.toml\n"
              "pay     testSelector(matchLabels=tier=gold)  qa     tests/pay.toml\n"
              "warning: check-* matches no test\n"
              "\n"
              "RUN   SUITE  RESULT  ENV  SOURCE    REVISION  REF  CASES  FLAKY  BY        CREATED\n"
              "sr-9  smoke  passed  -    revision  r42       -    3      0      schedule  2024-05-01T12:34:56Z\n");

    reply(listing(42, {file_item("suites/smoke.toml", "smoke", kSmoke)}));
    reply(test_listing());
    reply(runs);
    r = h.run({"-o", "json", "suite", "show", "smoke"});
    const Json shown = parse(r.out);
    EXPECT_EQ(shown["suite"]["content"], kSmoke);
    EXPECT_EQ(shown["tests"]["revision"], 41);
    ASSERT_EQ(shown["tests"]["items"].size(), 3u);
    EXPECT_EQ(shown["tests"]["items"][2], parse(R"({"path": "tests/pay.toml", "name": "pay", "owner": "qa"})"));
    EXPECT_EQ(shown["runs"], runs);
}

TEST_F(SuiteCommands, ShowListsEverySettingOfTheSuite) {
    const std::string nightly = document("Suite", "nightly",
                                         "tests = [\"login\"]\n"
                                         "setup = \"seed\"\nteardown = \"cleanup\"\n"
                                         "selector = { matchLabels = { runner = \"linux\" } }\n"
                                         "matrix = { browser = [\"chromium\", \"firefox\"], width = [800, 1280] }\n"
                                         "schedule = \"0 3 * * *\"\ntimezone = \"Europe/Berlin\"\n"
                                         "\n[[spec.cases]]\nname = \"admin\"\n\n[[spec.cases]]\nname = \"guest\"\n"
                                         "\n[[spec.notify]]\nkind = \"webhook\"\nurl = \"https://hooks.example\"\n");
    reply(listing(42, {file_item("suites/nightly.toml", "nightly", nightly)}));
    reply(test_listing());
    reply(parse(R"({"items": []})"));
    Outcome r = h.run({"suite", "show", "nightly"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "name:     nightly\n"
              "owner:    qa\n"
              "path:     suites/nightly.toml\n"
              "revision: 42\n"
              "tests:    login\n"
              "selector: matchLabels=runner=linux\n"
              "setup:    seed\n"
              "teardown: cleanup\n"
              "schedule: 0 3 * * * (Europe/Berlin)\n"
              "matrix:   browser=[chromium,firefox], width=[800,1280]\n"
              "cases:    admin, guest\n"
              "notify:   webhook:https://hooks.example\n"
              "\n"
              "TEST   ENTRY  OWNER  PATH\n"
              "login  login  qa     tests/login.toml\n");
}

TEST_F(SuiteCommands, ShowWithoutRunsEndsAtTheTestTable) {
    reply(listing(42, {file_item("suites/none.toml", "none", document("Suite", "none", "tests = [\"zz*\"]\n"))}));
    reply(test_listing());
    reply(parse(R"({"items": []})"));
    Outcome r = h.run({"suite", "show", "none"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with("\nTEST  ENTRY  OWNER  PATH\nwarning: zz* matches no test\n")) << r.out;
}

TEST_F(SuiteCommands, ShowRefusesAMissingSuiteOrAFileThatIsNone) {
    reply(listing(42, {file_item("suites/smoke.toml", "smoke", "broken ="),
                       file_item("suites/smoke2.toml", "smoke", kSmoke)}));
    Outcome r = h.run({"suite", "show", "nope"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: suite nope does not exist in r42\n");
    reply(listing(42, {file_item("suites/smoke.toml", "smoke", "broken ="),
                       file_item("suites/smoke2.toml", "smoke", kSmoke)}));
    r = h.run({"suite", "show", "smoke"});
    EXPECT_EQ(r.err, "error: suites/smoke.toml: not a Suite\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(h.requests().size(), 2u);
}

// --- suite runs and cancel --------------------------------------------------------

TEST_F(SuiteCommands, RunsSendsTheFiltersAndFollowsTheCursor) {
    h.api->reply(200, R"({"items": [{"id": "a", "suite": "smoke"}], "next_cursor": "c 2"})");
    h.api->reply(200, R"({"items": [{"id": "b", "suite": "nightly", "result": "failed"}], "next_cursor": null})");
    Outcome r = h.run({"suite", "runs", "--state", "queued,running", "--suite", "smoke"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(asked(), (Words{"/api/v1/suite-runs?suite=smoke&state=queued%2Crunning&limit=1000",
                              "/api/v1/suite-runs?suite=smoke&state=queued%2Crunning&limit=1000&cursor=c%202"}));
    EXPECT_EQ(r.out,
              "RUN  SUITE    RESULT  ENV  SOURCE  REVISION  REF  CASES  FLAKY  BY  CREATED\n"
              "a    smoke    -       -    -       r-        -    -      -      -   -\n"
              "b    nightly  failed  -    -       r-        -    -      -      -   -\n");
}

TEST_F(SuiteCommands, CancelPostsAnEmptyObjectAndPrintsTheRun) {
    h.api->reply(200, R"({"id": "sr 1", "state": "cancelling", "suite": "smoke",
        "source": {"kind": "revision", "revision": 4}, "counts": {"cases": 1},
        "cases": [{"test": "login", "state": "queued"}]})");
    Outcome r = h.run({"suite", "cancel", "sr 1"});
    ASSERT_EQ(r.code, 0) << r.err;
    testing::expect_sent(h, {{ApiMethod::POST, "/api/v1/suite-runs/sr%201/cancel", "{}"}}, "cancel");
    EXPECT_EQ(r.out,
              "TEST   RESULT  RUNNER  DURATION  MESSAGE\n"
              "login  queued  -       -         -\n"
              "\n"
              "cancelling suite run sr 1 (suite smoke, r4): 1 case(s), 1 not ended\n");
    h.api->reply(409, R"({"title": "finished"})");
    EXPECT_EQ(h.run({"suite", "cancel", "sr 1"}).code, 3);
}

// --- suite run-show and result files ----------------------------------------------

constexpr const char* kFailedRun = R"({"id": "sr 1", "suite": "smoke", "state": "finished", "result": "failed",
    "retries": 0, "source": {"kind": "revision", "revision": 42}, "counts": {"cases": 4, "failed": 3},
    "cases": [
      {"test": "login", "variant": "a", "state": "finished", "result": "failed", "try": 1, "test_run": "tr-1"},
      {"test": "cart", "state": "finished", "result": "passed", "try": 1, "test_run": "tr-2"},
      {"test": "login", "variant": "b", "state": "finished", "result": "error", "try": 1, "test_run": "tr-3"},
      {"test": "../../x", "state": "finished", "result": "unknown", "try": 1, "test_run": "tr/4"}]})";

std::string test_run_with_trace(std::string_view id) {
    return R"({"id": ")" + std::string(id) + R"(", "evidence": [{"idx": 0, "kind": "trace", "media_type": "application/json"}]})";
}

TEST_F(SuiteCommands, RunShowSavesTheResultFilesInsideTheGivenPlaces) {
    reply(parse(kFailedRun));
    reply_text("<junit/>");
    reply_text("<html/>");
    for (const char* id : {"tr-1", "tr-3", "tr/4"}) {
        reply_text(test_run_with_trace(id));
        reply_text(std::string("trace of ") + id);
    }
    // An older report is replaced.
    dir.write("out/r.html", "old");
    Outcome r = h.run({"suite", "run-show", "sr 1", "--junit", "j.xml", "--report", "out/r.html", "--evidence", "deep/er/ev"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(asked(), (Words{"/api/v1/suite-runs/sr%201", "/api/v1/suite-runs/sr%201/junit",
                              "/api/v1/suite-runs/sr%201/report", "/api/v1/test-runs/tr-1",
                              "/api/v1/test-runs/tr-1/evidence/0", "/api/v1/test-runs/tr-3",
                              "/api/v1/test-runs/tr-3/evidence/0", "/api/v1/test-runs/tr%2F4",
                              "/api/v1/test-runs/tr%2F4/evidence/0"}));
    const fs::path base = dir.path();
    EXPECT_EQ(TempDir::read(base / "j.xml"), "<junit/>");
    EXPECT_EQ(TempDir::read(base / "out/r.html"), "<html/>");
    const fs::path ev = base / "deep/er/ev";
    EXPECT_EQ(TempDir::read(ev / "login/case-1/trace.json"), "trace of tr-1");
    EXPECT_EQ(TempDir::read(ev / "login/case-3/trace.json"), "trace of tr-3");
    EXPECT_EQ(TempDir::read(ev / "case/trace.json"), "trace of tr/4");
    EXPECT_FALSE(fs::exists(base / "deep/x"));

    EXPECT_TRUE(r.out.starts_with("run:          sr 1\n")) << r.out;
    EXPECT_NE(r.out.find("\nlogin [a]  finished  failed   1 of 1  -       -        -   tr-1  -\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("wrote " + (base / "j.xml").string() + "\nwrote " + (base / "out/r.html").string() +
                                "\nwrote " + (ev / "login/case-1/trace.json").string() + "\nwrote " +
                                (ev / "login/case-3/trace.json").string() + "\nwrote " +
                                (ev / "case/trace.json").string() + "\n"))
        << r.out;
    // No temporary file is left beside the results.
    EXPECT_EQ(std::distance(fs::directory_iterator(base / "out"), fs::directory_iterator()), 1);
}

TEST_F(SuiteCommands, RunShowJsonNamesOnlyWhatWasWritten) {
    reply(parse(kFailedRun));
    reply_text("<junit/>");
    Outcome r = h.run({"-o", "json", "suite", "run-show", "sr 1", "--junit", fs::path(dir / "abs.xml").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    Json shown = parse(r.out);
    EXPECT_EQ(shown["junit_file"], (dir / "abs.xml").string());
    EXPECT_FALSE(shown.contains("report_file") || shown.contains("evidence_files"));

    reply(parse(R"({"id": "sr 2", "cases": [{"test": "a", "result": "passed"}]})"));
    r = h.run({"-o", "json", "suite", "run-show", "sr 2", "--evidence", "ev"});
    EXPECT_EQ(parse(r.out), parse(R"({"id": "sr 2", "cases": [{"test": "a", "result": "passed"}]})"));
    EXPECT_EQ(h.requests().size(), 3u);
}

TEST_F(SuiteCommands, AFailedDownloadPrintsNothing) {
    reply(parse(kFailedRun));
    h.api->reply(404, R"({"title": "no junit"})");
    Outcome r = h.run({"suite", "run-show", "sr 1", "--junit", "j.xml"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir / "j.xml"));

    // A file that cannot be written (its parent is a file) ends the command too.
    dir.write("blocked", "x");
    reply(parse(kFailedRun));
    reply_text("<junit/>");
    r = h.run({"suite", "run-show", "sr 1", "--junit", "blocked/j.xml"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");

    // A run that is not an object names no run to download from.
    reply_text("[1]");
    r = h.run({"suite", "run-show", "sr 1", "--report", "r.html"});
    EXPECT_EQ(r.err, "error: the server's suite run is not a JSON object\n");
    EXPECT_FALSE(fs::exists(dir / "r.html"));
}

TEST(SuiteEvidenceTargets, TriesCasesAndSharedDirectories) {
    const Json run = parse(R"({"cases": [
        {"test": "checkout", "result": "failed", "try": 3, "test_run": "c3",
         "tries": [{"try": 1, "result": "failed", "test_run": "c1"}, {"try": 2, "result": "error", "test_run": "c2"},
                   {"try": 0, "result": "cancelled", "test_run": "c0"}, {"result": "failed"}]},
        {"test": "search", "result": "failed", "test_run": "s1"},
        {"test": "a/b", "result": "failed", "test_run": "ab"},
        {"test": "", "result": "failed", "test_run": "empty"},
        {"test": "Login", "result": "passed", "test_run": "p"}]})");
    using T = EvidenceTarget;
    EXPECT_EQ(suite_run_evidence_targets(run),
              (std::vector<T>{{"checkout", std::nullopt, "try-1", "c1"},
                              {"checkout", std::nullopt, "try-2", "c2"},
                              {"checkout", std::nullopt, "try-3", "c3"},
                              {"search", std::nullopt, std::nullopt, "s1"},
                              {"case", "case-3", std::nullopt, "ab"},
                              {"case", "case-4", std::nullopt, "empty"}}));
    EXPECT_TRUE(suite_run_evidence_targets(parse(R"({"cases": {}})")).empty());
}

TEST(SuiteRunResult, FinalReportInEachMode) {
    const Json run = parse(R"({"id": "sr-3", "state": "finished", "result": "failed",
        "source": {"kind": "revision", "revision": 2}, "counts": {"cases": 1, "failed": 1},
        "cases": [{"test": "a", "state": "finished", "result": "failed"}],
        "excluded": [{"test": "b", "reason": "no runner\u001b]0;x"}],
        "compared_with": {"run": "sr-2", "new_failures": ["a"]}})");
    const SuiteRunFiles files{fs::path("/w/j.xml"), std::nullopt, {fs::path("/w/ev/a/trace.json")}};
    const std::string tail =
        "excluded: b (no runner\\x1b]0;x)\n"
        "wrote /w/j.xml\n"
        "wrote /w/ev/a/trace.json\n"
        "compared with suite run sr-2: new failures: a; fixed: -; still failing: -\n"
        "failed suite run sr-3 (tests, r2): 1 case(s), 1 failed, 1 excluded\n";
    for (bool live : {false, true}) {
        output::OutputContext out;
        auto writer = std::make_unique<output::StringWriter>();
        output::StringWriter* text = writer.get();
        out.stdout_writer = std::move(writer);
        out.stderr_writer = std::make_unique<output::StringWriter>();
        print_suite_run_result(out, run, live, files);
        const std::string table = live ? "" : "TEST  RESULT  RUNNER  DURATION  MESSAGE\na     failed  -       -         -\n";
        EXPECT_EQ(text->text, table + tail) << live;
    }
    output::OutputContext out;
    auto writer = std::make_unique<output::StringWriter>();
    auto errors = std::make_unique<output::StringWriter>();
    output::StringWriter* text = writer.get();
    output::StringWriter* err = errors.get();
    out.stdout_writer = std::move(writer);
    out.stderr_writer = std::move(errors);
    out.json = true;
    print_suite_run_result(out, run, false, files);
    Json expected = run;
    expected["junit_file"] = "/w/j.xml";
    expected["evidence_files"] = Json::array({"/w/ev/a/trace.json"});
    EXPECT_EQ(parse(text->text), expected);
    EXPECT_EQ(err->text, "failed suite run sr-3 (tests, r2): 1 case(s), 1 failed, 1 excluded\n");
}

// --- Suite selection ---------------------------------------------------------------

TEST(SuiteSelection, PatternsThenTheTestSelector) {
    auto suite = parse_spec_file_item(file_item("suites/smoke.toml", "smoke", kSmoke));
    ASSERT_TRUE(suite);
    const SuiteTestSelection selection = resolve_suite_tests(*suite, test_listing());
    std::vector<std::pair<std::string, std::string>> entries;
    for (const SuiteTestEntry& entry : selection.entries) {
        entries.emplace_back(entry.item["name"].get<std::string>(), entry.entry);
    }
    // login matched "login" first, then "log*" again; bad has no labels.
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{
                           {"login", "login"}, {"logout", "log*"}, {"pay", "testSelector(matchLabels=tier=gold)"}}));
    EXPECT_EQ(selection.unmatched, (Words{"check-*"}));

    EXPECT_EQ(describe_suite_tests(*suite), "login,check-*,log*,selector(matchLabels=tier=gold)");
    EXPECT_EQ(describe_suite_tests(spec::Suite{}), "-");
    auto placed = parse_spec_file_item(file_item(
        "suites/p.toml", "p", document("Suite", "p", "tests = [\"a\"]\nselector = { matchLabels = { os = \"linux\" } }\n")));
    ASSERT_TRUE(placed);
    EXPECT_EQ(describe_suite_selector(*placed), "matchLabels=os=linux");
    // Not a Suite: another kind, no content, findings.
    EXPECT_FALSE(parse_spec_file_item(file_item("tests/login.toml", "login", test_doc("login"))));
    EXPECT_FALSE(parse_spec_file_item(parse(R"({"path": "suites/x.toml"})")));
    EXPECT_FALSE(parse_spec_file_item(file_item("suites/x.toml", "x", "tests = 1")));
}

struct WorkingCopyFiles : ::testing::Test {
    TempDir dir;
    fs::path root = dir / "wc";
    output::OutputContext out;
    output::StringWriter* err = nullptr;

    WorkingCopyFiles() {
        auto writer = std::make_unique<output::StringWriter>();
        err = writer.get();
        out.stderr_writer = std::move(writer);
        SpecFileMap tree;
        for (const auto& [path, text] : std::vector<std::pair<std::string, std::string>>{
                 {"tests/old.toml", test_doc("old", "", "{ a = { secretRef = \"shared\" } }")},
                 {"layers/web.toml", layer("web")}}) {
            tree[path] = spec::canonicalize_spec_file(path, text).value();
        }
        WorkingCopy::checkout(root, 7, tree).or_throw();
    }
    static std::string layer(std::string_view name) {
        return document("Layer", name, "precedence = 0\nagentKind = \"telegraf\"\nselector = {}\n");
    }
    static std::string secret(std::string_view name) {
        return document("Secret", name,
                        "minAssurance = \"low\"\ngrant = {}\nconstraints = {}\nsource = { connection = \"vault\", "
                        "path = \"kv/x\" }\nallowInUnreviewed = false\n");
    }
    void write(const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << text;
    }
    std::vector<std::string> paths(const FilesOverlay& overlay) {
        std::vector<std::string> out;
        for (const auto& [path, content] : overlay.files) out.push_back(path);
        return out;
    }
};

TEST_F(WorkingCopyFiles, SelectsTestFilesAndTheSecretsTheyReferTo) {
    write("tests/new.toml", test_doc("new", "", "{ a = { secretRef = \"token\" }, b = { required = true } }"));
    write("tests/broken.toml", "not toml [");
    write("layers/broken.toml", "not toml [");
    write("layers/web.toml", layer("web") + "# changed\n");
    write("secrets/token.toml", secret("token"));
    write("secrets/shared.toml", secret("shared"));  // only the unchanged Test refers to it
    write("environments/e.toml", document("Environment", "e", "values = { k = { secretRef = \"envsecret\" } }\n"));
    write("secrets/envsecret.toml", secret("envsecret"));
    fs::remove(root / "tests/old.toml");

    const FilesOverlay overlay = collect_working_copy_files(root / "tests", out);
    EXPECT_EQ(overlay.base_revision, 7);
    EXPECT_EQ(paths(overlay), (Words{"environments/e.toml", "secrets/envsecret.toml", "secrets/token.toml",
                                     "tests/broken.toml", "tests/new.toml"}));
    EXPECT_EQ(overlay.files[3].second, "not toml [");
    EXPECT_EQ(err->text,
              "note: tests/old.toml is deleted in the working copy; deletions are not sent, the head revision's "
              "file stays\n");
}

TEST_F(WorkingCopyFiles, RefusesNothingOrTooMuchBeforeAnyNote) {
    write("layers/web.toml", layer("web") + "# changed\n");
    fs::remove(root / "tests/old.toml");
    try {
        collect_working_copy_files(root, out);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(),
                  "--files: no Test, TestModule, Suite or Environment file changed in the working copy (wendlectl "
                  "status)");
    }
    for (int i = 0; i < 100; ++i) write("tests/t" + std::to_string(i) + ".toml", test_doc("t" + std::to_string(i)));
    EXPECT_EQ(collect_working_copy_files(root, out).files.size(), 100u);
    err->text.clear();
    write("suites/s.toml", document("Suite", "s", ""));
    try {
        collect_working_copy_files(root, out);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "--files: 101 changed files; a run takes at most 100");
    }
    EXPECT_EQ(err->text, "");
    try {
        collect_working_copy_files(dir.path(), out);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "not in a working copy (run `wendlectl spec pull` first)");
    }
}

}  // namespace
}  // namespace wm::commands
