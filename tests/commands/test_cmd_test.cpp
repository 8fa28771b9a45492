// `test` against a loopback server: what each subcommand asks for, what it
// shows, the files it writes and the requests it never sends.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <mutex>

#include "command_harness.hpp"
#include "raw_http_server.hpp"
#include "scripted_server.hpp"
#include "temp_dir.hpp"
#include "wm/api/http_client.hpp"
#include "wm/commands/test.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

namespace fs = std::filesystem;
using api::testing::RawHttpServer;
using api::testing::RawRequest;
using api::testing::TempDir;
using testing::Outcome;
using Words = std::vector<std::string>;

Json parse(std::string_view text) { return json::parse(text).value(); }

std::string test_document(const std::string& name, const std::string& script = "x") {
    return "apiVersion = \"v1\"\nkind = \"Test\"\n\n[metadata]\nname = \"" + name +
           "\"\nowner = \"qa\"\n\n[spec]\ntimeout = \"1m\"\nscript = " + json::string_literal(script) +
           "\n\n[spec.browser]\nstartUrl = \"https://shop.example/\"\n";
}

constexpr const char* kLayer = R"(apiVersion = "v1"
kind = "Layer"

[metadata]
name = "everyone"
owner = "ops"

[spec]
precedence = 0
agentKind = "elastic-agent"
selector = {}
upgradeTo = "9.5.6"
useDefaults = {}
uses = {}
instances = {}
routes = []
tags = {}
)";

constexpr const char* kEnvironment = R"(apiVersion = "v1"
kind = "Environment"

[metadata]
name = "staging"
owner = "qa"

[spec]
values = {}
)";

struct TestCommands : ::testing::Test, testing::ScriptedServer {
    TempDir dir;
    FakeInterrupt interrupt;  // retry pauses pass at once

    TestCommands() { fs::create_directories(dir / "work"); }

    Outcome run(const Words& words, const fs::path& cwd = {}) {
        testing::CommandHarness h;
        h.client = api::HttpClient::create(server.url(), "wmt_test", std::nullopt);
        h.cwd = cwd.empty() ? dir / "work" : cwd;
        h.interrupt = &interrupt;
        return h.run(words);
    }
    fs::path work() const { return dir / "work"; }
};

// --- grammar ------------------------------------------------------------------

TEST_F(TestCommands, MistakenCommandLinesAreRefusedBeforeAnyRequest) {
    const Words cases[] = {
        {"test", "history", "web-check", "--days", "0"},
        {"test", "history", "web-check", "--days", "366"},
        {"test", "history", "web-check", "--environment", "X"},
        {"test", "import-chrome", "rec.json"},
        {"test", "explore", "start", "https://a.example", "--app", "calc"},
        {"test", "explore", "start", "--env", "prod"},
        {"test", "runs"},
        {"test", "run-show", ".."},
        {"test", "show", ""},
        {"test", "try", "check.toml", "--param", "=v"},
    };
    dir.write("work/check.toml", test_document("check"));
    for (const Words& words : cases) {
        Outcome r = run(words);
        EXPECT_EQ(r.code, 2) << words[1] << " " << words.back() << ": " << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(asked().empty());
    Outcome r = run({"test", "try", "check.toml", "--param", "novalue"});
    EXPECT_EQ(r.err, "error: expected KEY=VALUE, got novalue\n");
}

TEST_F(TestCommands, TheRecordHoldsEverySubcommandsArguments) {
    cli::Command test("test");
    TestCommand::augment_subcommands(test);
    auto record = [&](Words words) {
        words.insert(words.begin(), "test");
        return TestCommand::from_arg_matches(cli::parse(test, words).or_throw());
    };
    auto history = std::get<TestCommand::History>(record({"history", "n", "--days", "365", "--env", "prod"}).command);
    EXPECT_EQ(history.days, std::optional<std::uint16_t>(365));
    EXPECT_EQ(history.environment, "prod");
    EXPECT_FALSE(std::get<TestCommand::Runs>(record({"runs", "n"}).command).all);
    EXPECT_TRUE(std::get<TestCommand::Runs>(record({"runs", "n", "--all"}).command).all);
    auto trial = std::get<TestCommand::Try>(record({"try", "f.toml", "--param", "a=1,x", "--param", "b=2"}).command);
    EXPECT_EQ(trial.params, (Words{"a=1,x", "b=2"}));
    auto explore = std::get<ExploreCommand>(
        record({"explore", "start", "--test", "t.toml", "--param", "k=v", "--allow", "*.a.example"}).command);
    auto start = std::get<ExploreCommand::Start>(explore.command);
    EXPECT_EQ(start.test, fs::path("t.toml"));
    EXPECT_EQ(start.allow, Words{"*.a.example"});
    EXPECT_FALSE(start.url);
    auto import = std::get<TestCommand::ImportChrome>(record({"import-chrome", "login", "rec.json"}).command);
    EXPECT_EQ(import.file, fs::path("rec.json"));
}

// --- listing, runs, history ---------------------------------------------------

TEST_F(TestCommands, RunsHideThePassedOnesUnlessAll) {
    answer("GET /api/v1/tests/web-check/runs?limit=1000",
           R"({"items": [{"id": "r1", "result": "passed"}, {"id": "r2", "result": "failed",
               "message": "boom\u001b[2J"}], "next_cursor": "p2"})");
    answer("GET /api/v1/tests/web-check/runs?limit=1000&cursor=p2", R"({"items": [{"id": "r3"}], "next_cursor": null})");

    Outcome r = run({"test", "runs", "web-check"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "RUN  MONITOR  SUITE RUN  RUNNER  RESULT  STARTED  MS  MESSAGE\n"
              "r2   -        -          -       failed  -        -   boom\\x1b[2J\n"
              "r3   -        -          -       -       -        -   -\n");
    r = run({"test", "runs", "web-check", "--all"});
    EXPECT_NE(r.out.find("\nr1 "), std::string::npos);
    r = run({"-o", "json", "test", "runs", "web-check"});
    const Json items = parse(r.out)["items"];
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["id"], "r2");
    EXPECT_EQ(items[1]["id"], "r3");
}

TEST_F(TestCommands, HistoryQueryAndTexts) {
    answer("GET /api/v1/tests/web-check/history",
           R"({"items": [{"environment": "prod", "runs": 40, "passed": 40, "final_cases": 40, "flaky_cases": 2}]})");
    answer("GET /api/v1/tests/web-check/history?environment=prod&days=7", R"({"items": []})");
    Outcome r = run({"test", "history", "web-check"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("(5%)\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("\nkept runs of the last 30 days only (durations of passed runs)\n")) << r.out;
    r = run({"test", "history", "web-check", "--days", "7", "--env", "prod"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "web-check: no kept runs in the last 7 days\n");
    EXPECT_EQ(asked(), (Words{"GET /api/v1/tests/web-check/history",
                              "GET /api/v1/tests/web-check/history?environment=prod&days=7"}));
}

TEST_F(TestCommands, ListAndShowAndBrokenAnswers) {
    answer("GET /api/v1/tests?limit=1000",
           R"({"items": [{"name": "web-check", "owner": "qa", "monitors": ["m1", "m2"]}], "next_cursor": null})");
    answer("GET /api/v1/tests/a%20b", R"({"name": "a b", "selector": null})");
    Outcome r = run({"test", "list"});
    EXPECT_EQ(r.out, "NAME       OWNER  TARGET  TIMEOUT  MONITORS\nweb-check  qa     -       -        m1,m2\n");
    r = run({"test", "show", "a b"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("name:     a b\n")) << r.out;

    const std::pair<std::string, std::string> broken[] = {
        {"500", RawHttpServer::reply(500, R"({"title": "Internal", "detail": "db down"})",
                                     "content-type: application/json\r\n")},
        {"html", RawHttpServer::reply(200, "<html>sign in</html>", "content-type: text/html\r\n")},
        {"cut", RawHttpServer::reply(200, R"({"name": "x", "own)", "content-type: application/json\r\n")},
    };
    for (const auto& [label, reply] : broken) {
        answer_raw("GET /api/v1/tests/x", reply);
        r = run({"test", "show", "x"});
        EXPECT_EQ(r.code, 1) << label;
        EXPECT_EQ(r.out, "") << label;
        EXPECT_TRUE(r.err.starts_with("error: ")) << label << ": " << r.err;
    }
}

// --- run-show and evidence ------------------------------------------------------

TEST_F(TestCommands, RunShowDownloadsEvidenceUnderSafeNames) {
    answer("GET /api/v1/test-runs/r%201", R"({"id": "r 1", "result": "failed", "evidence": [
        {"idx": 7, "kind": "frame", "media_type": "image/png"},
        {"idx": 2, "kind": "snapshot", "media_type": "text/html; charset=utf-8"},
        {"idx": 5, "kind": "../../x"},
        {"idx": 3, "kind": "trace", "media_type": "application/json"},
        {"idx": 4, "kind": "trace", "media_type": "application/json"}]})");
    for (int idx : {7, 2, 5, 3, 4}) {
        answer("GET /api/v1/test-runs/r%201/evidence/" + std::to_string(idx), "bytes-" + std::to_string(idx), 200,
               "content-type: application/octet-stream\r\n");
    }
    // A link planted in the directory is replaced, not written through.
    fs::create_directories(work() / "ev");
    dir.write("outside.txt", "keep");
    fs::create_symlink(dir / "outside.txt", work() / "ev" / "trace.json");

    Outcome r = run({"test", "run-show", "r 1", "--evidence", "ev"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(asked(), (Words{"GET /api/v1/test-runs/r%201", "GET /api/v1/test-runs/r%201/evidence/7",
                              "GET /api/v1/test-runs/r%201/evidence/2", "GET /api/v1/test-runs/r%201/evidence/5",
                              "GET /api/v1/test-runs/r%201/evidence/3", "GET /api/v1/test-runs/r%201/evidence/4"}));
    const fs::path ev = work() / "ev";
    EXPECT_EQ(TempDir::read(ev / "frames" / "0007.png"), "bytes-7");
    EXPECT_EQ(TempDir::read(ev / "2-snapshot.bin"), "bytes-2");
    EXPECT_EQ(TempDir::read(ev / "5-evidence.bin"), "bytes-5");
    EXPECT_EQ(TempDir::read(ev / "trace.json"), "bytes-4");
    EXPECT_FALSE(fs::is_symlink(ev / "trace.json"));
    EXPECT_EQ(TempDir::read(dir / "outside.txt"), "keep");
    const std::string detail_end = "  4    -     trace     application/json          -\n";
    const std::string wrote = "wrote " + (ev / "frames/0007.png").string() + "\nwrote " + (ev / "2-snapshot.bin").string() +
                              "\nwrote " + (ev / "5-evidence.bin").string() + "\nwrote " + (ev / "trace.json").string() +
                              "\nwrote " + (ev / "trace.json").string() + "\n";
    EXPECT_TRUE(r.out.ends_with(detail_end + wrote)) << r.out;

    r = run({"-o", "json", "test", "run-show", "r 1", "--evidence", "ev"});
    EXPECT_EQ(parse(r.out)["evidence_files"][2], (ev / "5-evidence.bin").string());
    r = run({"-o", "json", "test", "run-show", "r 1"});
    EXPECT_FALSE(parse(r.out).contains("evidence_files"));
}

TEST_F(TestCommands, EvidenceNames) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"idx": 12, "kind": "frame", "media_type": "image/png"})", "frames/0012.png"},
        {R"({"idx": 2, "kind": "snapshot", "media_type": "text/html"})", "2-snapshot.html"},
        {R"({"idx": 5, "media_type": "application/json"})", "5-evidence.json"},
        {R"({"idx": "5", "kind": "console", "media_type": "text/plain"})", "console.txt"},
        {R"({"idx": 1, "kind": "network", "media_type": "IMAGE/PNG"})", "network.bin"},
        {R"({"idx": 9, "kind": "a/b"})", "9-evidence.bin"},
        {R"({"idx": 9, "kind": ".."})", "9-evidence.bin"},
        {R"({"idx": 9, "kind": "x\u001b"})", "9-evidence.bin"},
        {R"({"idx": 9, "kind": ""})", "9-evidence.bin"},
        {R"({"idx": 9, "kind": "dom.v2_x-y"})", "9-dom.v2_x-y.bin"},
    };
    for (const auto& [element, name] : cases) EXPECT_EQ(evidence_file_name(parse(element)), name) << element;
    EXPECT_EQ(evidence_file_name(parse(R"({"kind": ")" + std::string(65, 'k') + "\"}")), "0-evidence.bin");
}

TEST_F(TestCommands, AFailedEvidenceItemPrintsNothing) {
    answer("GET /api/v1/test-runs/r1", R"({"id": "r1", "evidence": [{"idx": 1, "kind": "trace"}]})");
    Outcome r = run({"test", "run-show", "r1", "--evidence", "ev"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("404"), std::string::npos) << r.err;
}

// --- trial runs -------------------------------------------------------------------

constexpr const char* kPassed = R"({"test": "check", "result": "passed", "duration_ms": 812,
    "runner": {"name": "runner-1"}, "steps": [{"result": "passed", "name": "open"}]})";

TEST_F(TestCommands, TryOutsideAWorkingCopySendsTheFileUnderTests) {
    dir.write("work/x/y/check.toml", test_document("check"));
    answer("POST /api/v1/tools/tests/try", kPassed);
    Outcome r = run({"test", "try", "x/y/check.toml", "--runner", "h1", "--param", "a=b=c", "--param", "d=1",
                     "--param", "d=2", "--env", "staging"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "check: passed in 812 ms on runner-1\n  01 passed open\n");
    EXPECT_EQ(sent_body(), parse(R"({"path": "tests/check.toml", "content": )" +
                                 json::string_literal(test_document("check")) +
                                 R"(, "runner": "h1", "environment": "staging", "params": {"a": "b=c", "d": "2"}})"));
}

TEST_F(TestCommands, TryInAWorkingCopySendsTheRootRelativePathAndItsEnvironment) {
    dir.write("wc/.wendlemarch/base.json", R"({"revision": 3})");
    dir.write("wc/tests/web/check.toml", test_document("check"));
    dir.write("wc/environments/eu/staging.toml", kEnvironment);
    dir.write("wc/layers/x.toml", kLayer);
    answer("POST /api/v1/tools/tests/try", kPassed);

    Outcome r = run({"test", "try", "web/check.toml", "--env", "staging"}, dir / "wc" / "tests");
    EXPECT_EQ(r.code, 0) << r.err;
    const Json body = sent_body();
    EXPECT_EQ(body["path"], "tests/web/check.toml");
    EXPECT_EQ(body["environment"], "staging");
    EXPECT_EQ(body["environment_file"], parse(R"({"path": "environments/eu/staging.toml", "content": )" +
                                              json::string_literal(kEnvironment) + "}"));

    r = run({"test", "try", "x.toml"}, dir / "wc" / "layers");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: x.toml is a Layer, not a Test\n");
    r = run({"test", "try", "missing.toml"}, dir / "wc");
    EXPECT_EQ(r.err, "error: missing.toml: No such file or directory (os error 2)\n");
    ASSERT_EQ(::mkfifo((dir / "wc" / "tests" / "pipe.toml").c_str(), 0600), 0);
    r = run({"test", "try", "tests/pipe.toml"}, dir / "wc");
    EXPECT_EQ(r.err, "error: tests/pipe.toml: not a regular file\n");
    dir.write("wc/tests/bad.toml", "kind = ");
    r = run({"test", "try", "tests/bad.toml"}, dir / "wc");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.starts_with("error: tests/bad.toml: ")) << r.err;
    EXPECT_EQ(asked().size(), 1u);
}

TEST_F(TestCommands, AModuleScriptSendsTheModulesInWalkOrder) {
    dir.write("work/check.toml", test_document("check", "import { login } from \"lib\";\nawait login();\n"));
    dir.write("work/plain.toml", test_document("plain"));
    dir.write("work/test-modules/a.toml", "a");
    dir.write("work/test-modules/lib/b.toml", "b");
    dir.write("work/test-modules/notes.txt", "n");
    fs::create_directory_symlink(".", work() / "test-modules" / "loop");
    answer("POST /api/v1/tools/tests/try", kPassed);

    ASSERT_EQ(run({"test", "try", "check.toml"}).code, 0);
    EXPECT_EQ(sent_body()["module_files"], parse(R"([{"path": "test-modules/a.toml", "content": "a"},
                                                     {"path": "test-modules/lib/b.toml", "content": "b"}])"));
    ASSERT_EQ(run({"test", "try", "plain.toml"}).code, 0);
    EXPECT_FALSE(sent_body(1).contains("module_files"));
}

TEST_F(TestCommands, ALinkToAnAncestorIsWalkedOnce) {
    dir.write("m/a.toml", "a");
    fs::create_directories(dir / "m" / "sub");
    fs::create_directory_symlink(dir / "m", dir / "m" / "sub" / "up");
    fs::create_directory_symlink(dir / "m" / "sub", dir / "m" / "again");
    std::vector<ModuleFile> files;
    walk_test_modules(dir / "m", dir / "m", files);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, "test-modules/a.toml");
}

TEST_F(TestCommands, WhichModulesDirectoryIsWalked) {
    auto paths = [](const std::vector<ModuleFile>& files) {
        Words out;
        for (const ModuleFile& file : files) out.push_back(file.path + "=" + file.content);
        return out;
    };
    // Outside a working copy: next to the file, then up to three directories above it, then the current one.
    dir.write("work/a/test-modules/m.toml", "a");
    dir.write("work/test-modules/m.toml", "cwd");
    dir.write("work/a/b/c/d/e/check.toml", "");
    EXPECT_EQ(paths(collect_test_modules(work(), "a/b/c/d/check.toml")), Words{"test-modules/m.toml=a"});
    EXPECT_EQ(paths(collect_test_modules(work(), "a/b/c/d/e/check.toml")), Words{"test-modules/m.toml=cwd"});
    dir.write("work/a/b/c/d/e/test-modules/m.toml", "beside");
    EXPECT_EQ(paths(collect_test_modules(work(), "a/b/c/d/e/check.toml")), Words{"test-modules/m.toml=beside"});
    // In a working copy only the root's.
    dir.write("wc/.wendlemarch/base.json", R"({"revision": 3})");
    dir.write("wc/tests/test-modules/m.toml", "beside");
    EXPECT_TRUE(collect_test_modules(dir / "wc", "tests/check.toml").empty());
    dir.write("wc/test-modules/m.toml", "root");
    EXPECT_EQ(paths(collect_test_modules(dir / "wc", "tests/check.toml")), Words{"test-modules/m.toml=root"});
}

TEST_F(TestCommands, TheWorkingCopysEnvironmentIsTheFirstValidOneOfThatName) {
    EXPECT_FALSE(load_working_copy_environments(work(), "staging"));
    dir.write("wc/.wendlemarch/base.json", R"({"revision": 3})");
    EXPECT_FALSE(load_working_copy_environments(dir / "wc", "staging"));
    std::string other = kEnvironment;
    other.replace(other.find("staging"), 7, "prod");
    dir.write("wc/environments/a-broken.toml", std::string(kEnvironment) + "nonsense = ");
    dir.write("wc/environments/b-test.toml", test_document("staging"));
    dir.write("wc/environments/c-prod.toml", other);
    dir.write("wc/environments/eu/staging.toml", kEnvironment);
    dir.write("wc/environments/z.toml", kEnvironment);
    auto found = load_working_copy_environments(dir / "wc" / "tests", "staging");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, "environments/eu/staging.toml");
    EXPECT_EQ(found->second, kEnvironment);
    EXPECT_FALSE(load_working_copy_environments(dir / "wc", "Staging"));
}

TEST_F(TestCommands, TryResultDecidesTheExitCodeInBothModes) {
    dir.write("work/check.toml", test_document("check"));
    const std::pair<const char*, int> cases[] = {
        {kPassed, 0},
        {R"({"result": "failed", "steps": []})", 3},
        {R"({"result": "Passed"})", 3},
        {R"({"test": "check"})", 3},
    };
    for (const auto& [reply, code] : cases) {
        answer("POST /api/v1/tools/tests/try", reply);
        for (bool json_mode : {false, true}) {
            Words words = {"test", "try", "check.toml"};
            if (json_mode) words.insert(words.begin(), {"-o", "json"});
            Outcome r = run(words);
            EXPECT_EQ(r.code, code) << reply;
            if (json_mode) {
                const Json shown = parse(r.out);
                EXPECT_EQ(shown["files"], Json::array());
                EXPECT_TRUE(shown.contains("evidence"));
            }
        }
    }
    answer("POST /api/v1/tools/tests/try", "[1, 2]");
    Outcome r = run({"test", "try", "check.toml"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
}

TEST_F(TestCommands, TryOutWritesDecodedPartsAndAStrippedResult) {
    dir.write("work/check.toml", test_document("check"));
    answer("POST /api/v1/tools/tests/try", R"({"result": "failed", "test": "check", "evidence": [
        {"part": "shots/step-01.json", "data": "e30=", "text": "step one"},
        {"part": "final.png", "data": "iVBO", "media": "image/png"},
        {"part": "..", "data": "AA==", "text": "t"},
        {"part": "x/.", "data": "AA==", "text": 5},
        {"part": "odd", "data": 7, "text": "kept"}]})");
    Outcome r = run({"test", "try", "check.toml", "--out", "res"});
    EXPECT_EQ(r.code, 3) << r.err;
    const fs::path res = work() / "res";
    EXPECT_TRUE(r.out.ends_with("wrote " + (res / "result.json").string() + "\nwrote " +
                                (res / "step-01.json").string() + "\nwrote " + (res / "step-01.txt").string() +
                                "\nwrote " + (res / "final.png").string() + "\nwrote " + (res / "x").string() + "\n"))
        << r.out;
    EXPECT_EQ(TempDir::read(res / "step-01.json"), "{}");
    EXPECT_EQ(TempDir::read(res / "step-01.txt"), "step one");
    EXPECT_EQ(TempDir::read(res / "final.png"), std::string("\x89PN", 3));
    EXPECT_EQ(TempDir::read(res / "x"), std::string(1, '\0'));
    const std::string result = TempDir::read(res / "result.json");
    EXPECT_TRUE(result.ends_with("}\n"));
    EXPECT_EQ(parse(result)["evidence"], parse(R"([{"part": "shots/step-01.json"},
        {"part": "final.png", "media": "image/png"}, {"part": "..", "data": "AA==", "text": "t"},
        {"part": "x/."}, {"part": "odd", "text": "kept"}])"));

    answer("POST /api/v1/tools/tests/try", R"({"result": "passed"})");
    r = run({"-o", "json", "test", "try", "check.toml", "--out", "plain"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(parse(TempDir::read(work() / "plain" / "result.json")), parse(R"({"result": "passed", "evidence": null})"));
    EXPECT_EQ(parse(r.out)["files"], parse("[" + json::string_literal((work() / "plain" / "result.json").string()) + "]"));

    answer("POST /api/v1/tools/tests/try", R"({"result": "passed", "evidence": [{"part": "a", "data": "e30=\n"}]})");
    r = run({"test", "try", "check.toml", "--out", "broken"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("invalid"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(work() / "broken" / "result.json"));
}

TEST_F(TestCommands, PartNames) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"shots/step-1.png", "step-1.png"}, {"../x.png", "x.png"}, {"x/.", "x"},   {"x//", "x"},
        {"..", std::nullopt},               {"", std::nullopt},    {"a/..", std::nullopt},
        {"/", std::nullopt},                {"a\\b", "a\\b"},      {"./.", std::nullopt},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(part_file_name(name), want) << name;
}

}  // namespace
}  // namespace wm::commands
