// connection: what each command line sends and prints, the wait of `run` and
// its exit codes, and the local mistakes that send nothing.

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "temp_dir.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

using api::ApiMethod;
using api::testing::TempDir;
using testing::CommandHarness;
using testing::Outcome;

struct RequestCase {
    std::vector<std::string> args;
    ApiMethod method;
    std::string path;
    std::optional<std::string> body;  // exact bytes
    std::string reply;
    std::string out;
};

TEST(ConnectionCommand, EachSubcommandSendsOneRequestAndPrintsItsReply) {
    TempDir dir;
    dir.write("c.json", R"({"name": "cmdb", "kind": "servicenow", "credential": {"token": "t"}, "limits": null})");
    dir.write("-", R"({"stack": "acme"})");
    const RequestCase cases[] = {
        {{"connection", "list"}, ApiMethod::GET, "/api/v1/connections", std::nullopt,
         R"({"items": [{"name": "cmdb", "kind": "servicenow", "enabled": true}]})",
         "NAME  KIND        KEYS  ENABLED  LAST RUN  HELD\ncmdb  servicenow  -     yes      -         no\n"},
        {{"connection", "show", "a b"}, ApiMethod::GET, "/api/v1/connections/a%20b", std::nullopt, R"({"name": "a b"})",
         "connection: a b\nkind:       -\nconfig:     null\ncredential: \u2013\nlabel keys: -\nlimits:     null\n"
         "enabled:    -\n"},
        {{"connection", "create", "c.json"}, ApiMethod::POST, "/api/v1/connections",
         R"({"credential":{"token":"t"},"kind":"servicenow","limits":null,"name":"cmdb"})", R"({"name": "cmdb"})",
         "created connection cmdb\n"},
        {{"connection", "create", (dir / "c.json").string()}, ApiMethod::POST, "/api/v1/connections",
         R"({"credential":{"token":"t"},"kind":"servicenow","limits":null,"name":"cmdb"})", "",
         "created connection -\n"},
        {{"connection", "update", "c", "c.json"}, ApiMethod::PATCH, "/api/v1/connections/c",
         R"({"credential":{"token":"t"},"kind":"servicenow","limits":null,"name":"cmdb"})", R"({"name": "c"})",
         "updated connection c\n"},
        {{"connection", "delete", "a/b"}, ApiMethod::DELETE, "/api/v1/connections/a%2Fb", std::nullopt,
         R"({"deleted": false})", "deleted connection a/b\n"},
        {{"connection", "runs", "c"}, ApiMethod::GET, "/api/v1/connections/c/runs", std::nullopt,
         R"({"items": [{"id": "r1", "state": "applied", "effect": {"hosts_changed": 2}}]})",
         "ID  TRIGGER  STATE    HOSTS  AGENTS  EXCEEDED  CREATED\nr1  -        applied  2      -       -         -\n"},
        {{"connection", "apply", "c", "r1"}, ApiMethod::POST, "/api/v1/connections/c/runs/r1/apply", "{}",
         R"({"id": "r1", "state": "applied"})",
         "run:      r1\nstate:    applied\n"},
        {{"connection", "discard", "c", "r 1"}, ApiMethod::POST, "/api/v1/connections/c/runs/r%201/discard", "{}",
         R"({"id": "r 1", "state": "discarded"})", "discarded run r 1\n"},
        {{"connection", "cloud-setup", "c"}, ApiMethod::GET, "/api/v1/connections/c/grafana-cloud", std::nullopt,
         R"({"stack": "acme", "owned": []})", "{\n  \"owned\": [],\n  \"stack\": \"acme\"\n}\n"},
        {{"connection", "cloud-discover", "./-"}, ApiMethod::POST, "/api/v1/connections/grafana-cloud/discover",
         R"({"stack":"acme"})", R"({"endpoints": 2})", "{\n  \"endpoints\": 2\n}\n"},
        {{"connection", "cloud-manage", "c", "renew"}, ApiMethod::POST, "/api/v1/connections/c/grafana-cloud/manage",
         R"({"action":"renew"})", R"({"ok": true})", "renew: done\n"},
    };
    for (const RequestCase& c : cases) {
        CommandHarness h;
        h.cwd = dir.path();
        h.api->reply(200, c.reply);
        Outcome r = h.run(c.args);
        EXPECT_EQ(r.code, 0) << c.path << "\n" << r.err;
        ASSERT_EQ(h.requests().size(), 1u) << c.path;
        const api::ApiRequest& sent = h.requests()[0];
        EXPECT_EQ(sent.method, c.method) << c.path;
        EXPECT_EQ(sent.path, c.path);
        EXPECT_EQ(sent.body, c.body) << c.path;
        if (c.body) {
            EXPECT_EQ(api::testing::header_of(sent, "content-type"), "application/json");
        }
        // Run summaries are checked by their first lines.
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << c.path;
        EXPECT_EQ(r.err, "") << c.path;
    }
}

TEST(ConnectionCommand, ConfirmationsPrintOkInJsonMode) {
    CommandHarness h;
    h.api->reply(204, "").reply(200, R"({"name": "c", "kind": "k"})");
    EXPECT_EQ(h.run({"-o", "json", "connection", "delete", "c"}).out, "{\n  \"ok\": true\n}\n");
    EXPECT_EQ(h.run({"-o", "json", "connection", "update", "c", "/dev/null"}).code, 1);  // empty file: no JSON
    EXPECT_EQ(h.requests().size(), 1u);
}

// The POST of `run`, then the operation's polls, then the newest run.
struct RunCase {
    const char* name;
    std::vector<std::string> replies;
    int code;
    std::string out;
};

TEST(ConnectionCommand, RunWaitsThenPrintsTheNewestRunAndReportsHeldOrFailedWithThree) {
    const std::string held_run = R"({"items": [{"id": "r7", "state": "held", "exceeded": ["hosts_changed"]}]})";
    const RunCase cases[] = {
        {"held after success",
         {R"({"id": "op1", "state": "running", "kind": "connection_run"})",
          R"({"id": "op1", "state": "succeeded", "kind": "connection_run"})", held_run},
         3, "run:      r7\nstate:    held\nerror:    -\nexceeded: hosts_changed\n"},
        {"failed operation", {R"({"id": "op1", "state": "failed"})", R"({"items": [{"id": "r6", "state": "applied"}]})"},
         3, "run:      r6\nstate:    applied\n"},
        {"succeeded", {R"({"id": "op1", "state": "succeeded"})", R"({"items": [{"id": "r6", "state": "Held"}]})"}, 0,
         "run:      r6\nstate:    Held\n"},
        {"no runs", {R"({"id": "op1", "state": "succeeded"})", R"({"items": []})"}, 0, "run:      -\nstate:    -\n"},
    };
    for (const RunCase& c : cases) {
        CommandHarness h;
        for (const std::string& reply : c.replies) h.api->reply(200, reply);
        Outcome r = h.run({"connection", "run", "c"});
        EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << c.name;
        EXPECT_EQ(h.api->pending(), 0u) << c.name;
        const auto& sent = h.requests();
        EXPECT_EQ(sent.front().path, "/api/v1/connections/c/run");
        EXPECT_EQ(sent.front().body, "{}");
        EXPECT_EQ(sent.back().path, "/api/v1/connections/c/runs?limit=1") << c.name;
        if (sent.size() == 3) {
            EXPECT_EQ(sent[1].path, "/api/v1/operations/op1");
        }
    }
    // The progress line goes to standard error; JSON mode prints the run alone, null without one.
    CommandHarness h;
    h.api->reply(200, R"({"id": "op1", "state": "queued", "kind": "connection_run"})")
        .reply(200, R"({"id": "op1", "state": "succeeded", "kind": "connection_run"})")
        .reply(200, R"({"items": []})");
    Outcome r = h.run({"-o", "json", "connection", "run", "c"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "null\n");
    EXPECT_EQ(r.err, "connection_run queued\n");
}

TEST(ConnectionCommand, RunWithoutWaitingPrintsTheOperationId) {
    for (const char* output : {"table", "json"}) {
        CommandHarness h;
        h.api->reply(202, R"({"id": "op1", "state": "queued"})");
        Outcome r = h.run({"--no-wait", "-o", output, "connection", "run", "c"});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, std::string(output) == "json" ? "{\n  \"id\": \"op1\",\n  \"state\": \"queued\"\n}\n" : "op1\n");
        EXPECT_EQ(h.requests().size(), 1u);
    }
    // Waiting needs an operation id.
    CommandHarness h;
    h.api->reply(200, R"({"state": "queued"})");
    Outcome r = h.run({"connection", "run", "c"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: no operation id in {\"state\":\"queued\"}\n");
    EXPECT_EQ(h.requests().size(), 1u);
}

TEST(ConnectionCommand, CloudDiscoverReadsExactlyOneJsonValueFromStandardInput) {
    for (const char* input : {"", "  \n", "{} {}", "[", "{\"a\": 1} x"}) {
        CommandHarness h;
        h.stdin_text = input;
        Outcome r = h.run({"connection", "cloud-discover", "-"});
        EXPECT_EQ(r.code, 1) << input;
        EXPECT_EQ(r.err, "error: expected Cloud discovery JSON on stdin\n") << input;
        EXPECT_TRUE(h.requests().empty()) << input;
    }
    CommandHarness h;
    h.stdin_text = "{\"cap\": {\"region\": \"eu\"}}\r\n\t ";
    h.api->reply(200, R"({"endpoints": []})");
    Outcome r = h.run({"connection", "cloud-discover", "-"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(h.requests().size(), 1u);
    EXPECT_EQ(h.requests()[0].body, R"({"cap":{"region":"eu"}})");
}

TEST(ConnectionCommand, LocalMistakesSendNothing) {
    TempDir dir;
    dir.write("broken.json", "{\"credential\": \"s3cr3t\",\n \"kind\": s3cr3t}");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {{"connection", "delete", ""}, 2, "error: \"\" is not a valid connection\n"},
        {{"connection", "delete", ".."}, 2, "error: \"..\" is not a valid connection\n"},
        {{"connection", "show", "."}, 2, "error: \".\" is not a valid connection\n"},
        {{"connection", "apply", "c", ".."}, 2, "error: \"..\" is not a valid run\n"},
        {{"connection", "update", "", "broken.json"}, 2, "error: \"\" is not a valid connection\n"},
        {{"connection", "create", "missing.json"}, 1,
         "error: " + (dir / "missing.json").string() + ": No such file or directory (os error 2)\n"},
        {{"connection", "cloud-discover", "missing.json"}, 1,
         "error: " + (dir / "missing.json").string() + ": No such file or directory (os error 2)\n"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.cwd = dir.path();
        Outcome r = h.run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back();
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(h.requests().empty());
    }
    // A file that does not parse is named by path and place, never by content.
    CommandHarness h;
    h.cwd = dir.path();
    Outcome r = h.run({"connection", "update", "c", "broken.json"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.find("s3cr3t"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("error: " + (dir / "broken.json").string() + ": ", 0), 0u) << r.err;
    EXPECT_TRUE(h.requests().empty());

    // The parser's own refusals.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"connection"}, {"connection", "cloud-manage", "c", "restart"}, {"connection", "apply", "c"}}) {
        CommandHarness p;
        EXPECT_EQ(p.run(args).code, 2) << args.back();
        EXPECT_TRUE(p.requests().empty());
    }
}

TEST(ConnectionCommand, ARefusedRequestEndsWithTheApiError) {
    CommandHarness h;
    h.api->reply(409, R"({"code": "held_run", "title": "Conflict", "detail": "a run is held"})");
    Outcome r = h.run({"connection", "run", "c"});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error: 409 a run is held (held_run)\n");
    EXPECT_EQ(h.requests().size(), 1u);
}

}  // namespace
}  // namespace wm::commands
