#include <gtest/gtest.h>

#include "kept_writer.hpp"
#include "raw_http_server.hpp"
#include "temp_dir.hpp"
#include "wm/api/api_error.hpp"
#include "wm/api/json_calls.hpp"
#include "wm/commands/dispatcher.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

using api::testing::RawHttpServer;
using api::testing::TempDir;

using testing::KeptWriter;

struct Dispatcher : ::testing::Test {
    TempDir dir;
    FakeInterrupt interrupt;
    api::EnvSettings env = api::EnvSettings::load([](const char*) { return std::optional<std::string>(); });
    std::string out, err;

    Dispatcher() { env.config_path = dir / "config.toml"; }

    ProcessIo io() {
        ProcessIo p;
        p.cwd = dir.path();
        p.stdin_reader = std::make_unique<output::StringReader>("");
        p.stdout_writer = std::make_unique<KeptWriter>(out);
        p.stderr_writer = std::make_unique<KeptWriter>(err);
        p.interrupt = &interrupt;
        return p;
    }
    std::optional<output::OutputContext> prepare(Global global = {}) {
        ProcessIo p = io();
        return prepare_output_context(global, p, env);
    }
};

// The handler of a test family: one GET through the command's client.
const char* g_path = "/api/v1/hosts";
int run_get(Call& call) {
    call.out().println(json::to_compact(call.get_json(g_path)));
    return 0;
}

// A call of the test family's command over `ctx`.
int run(Handler handler, output::OutputContext& ctx) {
    const cli::ArgMatches args;
    Call call("test", args, ctx);
    return run_handler(handler, call);
}

TEST_F(Dispatcher, PreparationFailuresEndWithOneLine) {
    struct Case {
        std::string file;
        std::optional<std::string> context;
        std::string err_start;
    };
    const Case cases[] = {
        {"current = [", std::nullopt, "error: reading " + (dir / "config.toml").string() + ": "},
        {"[contexts.a]\nserver = \"https://a\"\n", std::nullopt, "error: reading "},
        {"", std::string("nope"), "error: no context nope\n"},
        {"current = \"a\"\n[contexts.a]\nserver = \"https://a\"\ntoken = \"wmt_a\"\nca_cert = \"" +
             (dir / "missing.pem").string() + "\"\n",
         std::nullopt, "error: reading " + (dir / "missing.pem").string() + ": "},
    };
    for (const Case& c : cases) {
        dir.write("config.toml", c.file);
        out.clear();
        err.clear();
        Global global;
        global.context = c.context;
        EXPECT_FALSE(prepare(global).has_value()) << c.file;
        EXPECT_EQ(out, "");
        EXPECT_EQ(err.rfind(c.err_start, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST_F(Dispatcher, GlobalOptionsAndOverridesReachTheHandler) {
    dir.write("config.toml",
              "current = \"a\"\n[contexts.a]\nserver = \"http://unused\"\ntoken = \"wmt_a\"\n"
              "[contexts.b]\nserver = \"http://b\"\ntoken = \"wmt_b\"\n");
    Global global;
    global.output = OutputFormat::Json;
    global.no_wait = true;
    global.context = "b";
    auto ctx = prepare(global);
    ASSERT_TRUE(ctx);
    EXPECT_TRUE(ctx->json);
    EXPECT_TRUE(ctx->no_wait);
    EXPECT_EQ(ctx->api->server_url(), "http://b");
    EXPECT_EQ(ctx->cwd, dir.path());
    EXPECT_EQ(ctx->interrupt, &interrupt);

    env.server = "http://env";
    EXPECT_EQ(prepare()->api->server_url(), "http://env");
}

TEST_F(Dispatcher, WithoutServerTheFirstRequestFails) {
    // No configuration file and no WENDLECTL_SERVER: the context is built
    // anyway; the request fails and nothing reaches the network.
    auto ctx = prepare();
    ASSERT_TRUE(ctx);
    EXPECT_EQ(run(&run_get, *ctx), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "error: no server: run `wendlectl login SERVER`, or set WENDLECTL_SERVER\n");
    EXPECT_FALSE(std::filesystem::exists(env.config_path));
}

TEST_F(Dispatcher, LoginAndContextAreNotDispatched) {
    auto ctx = prepare();
    ASSERT_TRUE(ctx);
    EXPECT_EQ(run(nullptr, *ctx), 2);
    EXPECT_EQ(err, "error: login and context are commands of wendlectl itself\n");
}

TEST_F(Dispatcher, ApiErrorReport) {
    const std::string body =
        R"({"code":"spec.invalid","detail":"2 problems","diagnostics":[)"
        R"({"level":"spec","severity":"error","code":"a.b","message":"first","file":"x.toml","line":3},)"
        R"({"level":"schema","severity":"warning","code":"c.d","message":"second"}],"title":"Invalid"})";
    int status = 422;
    RawHttpServer server([&](const api::testing::RawRequest&) {
        return RawHttpServer::reply(status, body, "content-type: application/problem+json\r\n");
    });
    env.server = server.url();
    env.token = "wmt_t";
    const std::string lines =
        "error: 422 2 problems (spec.invalid)\n"
        "  error [spec] x.toml:3: first (a.b)\n"
        "  warning [schema] second (c.d)\n";

    for (bool as_json : {true, false}) {
        out.clear();
        err.clear();
        Global global;
        global.output = as_json ? OutputFormat::Json : OutputFormat::Table;
        auto ctx = prepare(global);
        ASSERT_TRUE(ctx);
        EXPECT_EQ(run(&run_get, *ctx), 3);
        EXPECT_EQ(out, as_json ? json::to_pretty(json::parse(body).value()) + "\n" : "");
        EXPECT_EQ(err, lines);
        EXPECT_EQ(static_cast<KeptWriter&>(*ctx->stdout_writer).flushes, 1);
    }

    // A status outside 409, 412 and 422 ends with 1; the report is the same.
    status = 404;
    err.clear();
    auto ctx = prepare();
    EXPECT_EQ(run(&run_get, *ctx), 1);
    EXPECT_EQ(err.rfind("error: 404 2 problems (spec.invalid)\n  error", 0), 0u);
}

TEST_F(Dispatcher, ErrorReportShowsServerAndFileTextEscaped) {
    auto ctx = prepare();
    ASSERT_TRUE(ctx);
    api::ApiResponse answer;
    answer.status = 422;
    answer.body =
        R"({"title":"Invalid","code":"bad\u0007","detail":"name \u001b]0;owned\u0007\nerror: forged \u202e",)"
        R"("diagnostics":[{"level":"spec","severity":"error","code":"x","message":"a\rb","file":"f\u001b[2J.toml"}]})";
    Error refused = api::ApiError::from_response(answer).to_error();
    report_command_error(refused, *ctx);
    EXPECT_EQ(err,
              "error: 422 name \\x1b]0;owned\\x07\\nerror: forged \\u{202e} (bad\\x07)\n"
              "  error [spec] f\\x1b[2J.toml: a\\rb (x)\n");

    // Plain errors: the whole chain, a file's bytes that are not UTF-8 included.
    err.clear();
    report_command_error(Error("unexpected key \"a\x1b[31m\xff\"").wrap("reading c.toml"), *ctx);
    EXPECT_EQ(err, "error: reading c.toml: unexpected key \"a\\x1b[31m\\xff\"\n");

    // With -o json the body goes out as the server sent it.
    out.clear();
    ctx->json = true;
    report_command_error(refused, *ctx);
    EXPECT_EQ(json::parse(out).value(), json::parse(answer.body).value());
}

TEST_F(Dispatcher, WrappedErrorsKeepTheirCodeAndTheApiErrorAlone) {
    auto ctx = prepare();
    ASSERT_TRUE(ctx);
    auto report = [&](const Error& e) {
        err.clear();
        report_command_error(e, *ctx);
        return err;
    };
    Error usage = Error::usage("invalid selector: x").wrap("reading args");
    EXPECT_EQ(report(usage), "error: reading args: invalid selector: x\n");
    EXPECT_EQ(exit_code_of_error(usage), 2);

    api::ApiResponse answer;
    answer.status = 409;
    answer.body = R"({"title":"Conflict","code":"stale"})";
    Error wrapped = api::ApiError::from_response(answer).to_error().wrap("pushing CS-4");
    EXPECT_EQ(report(wrapped), "error: 409 Conflict (stale)\n");
    EXPECT_EQ(exit_code_of_error(wrapped), 3);
}

}  // namespace
}  // namespace wm::commands
