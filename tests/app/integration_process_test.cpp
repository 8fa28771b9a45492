// The connection, inventory, targets and connector commands as whole
// processes against a loopback server: every request on the wire (method,
// path and query, content type, body bytes, idempotency key), the exit codes,
// and the mistakes that send nothing.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "loopback_run.hpp"
#include "raw_http_server.hpp"
#include "spawn_process.hpp"
#include "temp_dir.hpp"

namespace {

using wm::api::testing::RawHttpServer;
using wm::api::testing::RawRequest;
using wm::api::testing::TempDir;
using wm::testing::Outcome;

// Runs wendlectl in `cwd` with a home of its own and the server and token from the environment.
Outcome run_wendlectl(const std::string& server, const std::vector<std::string>& args, const TempDir& cwd,
                      const std::optional<std::string>& input = std::nullopt) {
    TempDir home;
    std::vector<std::string> env = wm::testing::isolated_environment();
    env.push_back("HOME=" + home.path().string());
    env.push_back("WENDLECTL_SERVER=" + server);
    env.push_back("WENDLECTL_TOKEN=tok-1");
    return wm::testing::spawn_process(WENDLECTL_PATH, args, std::move(env), input, wm::testing::Stdout::Captured,
                                      cwd.path());
}

// "METHOD /path?query" of a request.
std::string target_of(const RawRequest& request) {
    std::string line = request.request_line();
    return line.substr(0, line.rfind(' '));
}

// What the server answers, by "METHOD /path?query"; anything else is a 404.
const std::map<std::string, std::string> kReplies = {
    {"GET /api/v1/connections", R"({"items": [{"name": "cmdb", "kind": "servicenow"}]})"},
    {"GET /api/v1/connections/a%20b", R"({"name": "a b"})"},
    {"POST /api/v1/connections", R"({"name": "cmdb"})"},
    {"PATCH /api/v1/connections/c", R"({"name": "c"})"},
    {"DELETE /api/v1/connections/a%2Fb", ""},
    {"GET /api/v1/connections/c/runs", R"({"items": []})"},
    {"POST /api/v1/connections/c/run", R"({"id": "op1", "state": "running", "kind": "connection_run"})"},
    {"GET /api/v1/operations/op1", R"({"id": "op1", "state": "succeeded", "kind": "connection_run"})"},
    {"GET /api/v1/connections/c/runs?limit=1", R"({"items": [{"id": "r1", "state": "held"}]})"},
    {"POST /api/v1/connections/c/runs/r1/apply", R"({"id": "r1", "state": "applied"})"},
    {"POST /api/v1/connections/c/runs/r%201/discard", R"({"id": "r 1"})"},
    {"GET /api/v1/connections/c/grafana-cloud", R"({"stack": "acme"})"},
    {"POST /api/v1/connections/grafana-cloud/discover", R"({"endpoints": []})"},
    {"POST /api/v1/connections/c/grafana-cloud/manage", R"({"ok": true})"},
    {"POST /api/v1/connections/main/push", R"({"id": "r2", "state": "applied"})"},
    {"POST /api/v1/connections/main/push?dry_run=true",
     R"({"effect": {"records": 2}, "exceeded": ["hosts_changed"], "approver": "ops"})"},
    {"GET /api/v1/connections/main/records?missing=true", R"({"items": []})"},
    {"GET /api/v1/targets", R"({"items": []})"},
    {"GET /api/v1/targets/web?q=eu%20west", R"({"name": "web", "targets": []})"},
    {"GET /api/v1/targets/web/versions/3", R"({"version": 3, "targets": []})"},
    {"GET /api/v1/targets/web/versions", R"({"items": []})"},
    {"GET /api/v1/targets/web/versions/5/diff?against=2", R"({"version": 5, "against": 2})"},
    {"GET /api/v1/targets/web/runs", R"({"items": []})"},
    {"POST /api/v1/targets/a%2Bb/push", R"({"id": "r3", "state": "applied"})"},
    {"GET /api/v1/connectors", R"({"items": [{"name": "prod/obs", "id": "id9"}]})"},
    {"GET /api/v1/connectors/id9", R"({"name": "prod/obs", "id": "id9"})"},
    {"DELETE /api/v1/connectors/id1", R"({})"},
    {"GET /api/v1/workloads", R"({"items": []})"},
};

RawHttpServer scripted_server() { return wm::testing::scripted_server(kReplies); }

struct Sent {
    std::string target;
    std::string content_type{};  // empty: no body
    std::string body{};
};

struct Case {
    std::vector<std::string> args;
    std::vector<Sent> sent;
    int code = 0;
    std::string out;  // the start of standard output
    std::optional<std::string> input = std::nullopt;
};

TEST(IntegrationProcess, EveryPathSendsItsRequests) {
    TempDir dir;
    dir.write("c.json", "{\"name\": \"cmdb\",\n \"kind\": \"servicenow\", \"credential\": {\"token\": \"t\"}}\n");
    const std::string csv = "key,host\nk1,web-1\n";
    dir.write("hosts.Csv", csv);
    dir.write("h.json", R"([{"key": "k1"}])");
    dir.write("t.csv", csv);
    const std::string json = "application/json";
    const std::string compact_c = R"({"credential":{"token":"t"},"kind":"servicenow","name":"cmdb"})";
    const Case cases[] = {
        {{"connection", "list"}, {{"GET /api/v1/connections"}}, 0, "NAME  KIND        KEYS"},
        {{"connection", "show", "a b"}, {{"GET /api/v1/connections/a%20b"}}, 0, "connection: a b\n"},
        {{"connection", "create", "c.json"}, {{"POST /api/v1/connections", json, compact_c}}, 0,
         "created connection cmdb\n"},
        {{"connection", "update", "c", "c.json"}, {{"PATCH /api/v1/connections/c", json, compact_c}}, 0,
         "updated connection c\n"},
        {{"connection", "delete", "a/b"}, {{"DELETE /api/v1/connections/a%2Fb"}}, 0, "deleted connection a/b\n"},
        {{"connection", "runs", "c"}, {{"GET /api/v1/connections/c/runs"}}, 0, "ID  TRIGGER"},
        {{"connection", "run", "c"},
         {{"POST /api/v1/connections/c/run", json, "{}"},
          {"GET /api/v1/operations/op1"},
          {"GET /api/v1/connections/c/runs?limit=1"}},
         3, "run:      r1\nstate:    held\n"},
        {{"connection", "run", "c", "--no-wait"}, {{"POST /api/v1/connections/c/run", json, "{}"}}, 0, "op1\n"},
        {{"connection", "apply", "c", "r1"}, {{"POST /api/v1/connections/c/runs/r1/apply", json, "{}"}}, 0,
         "run:      r1\nstate:    applied\n"},
        {{"connection", "discard", "c", "r 1"}, {{"POST /api/v1/connections/c/runs/r%201/discard", json, "{}"}}, 0,
         "discarded run r 1\n"},
        {{"connection", "cloud-setup", "c"}, {{"GET /api/v1/connections/c/grafana-cloud"}}, 0,
         "{\n  \"stack\": \"acme\"\n}\n"},
        {{"connection", "cloud-discover", "-"},
         {{"POST /api/v1/connections/grafana-cloud/discover", json, R"({"cap":{"a":2,"b":1}})"}},
         0,
         "{\n  \"endpoints\": []\n}\n",
         "{\"cap\": {\"b\": 1, \"a\": 2}}\n"},
        {{"connection", "cloud-manage", "c", "renew"},
         {{"POST /api/v1/connections/c/grafana-cloud/manage", json, R"({"action":"renew"})"}}, 0, "renew: done\n"},
        {{"inventory", "push", "main", "hosts.Csv"}, {{"POST /api/v1/connections/main/push", "text/csv", csv}}, 0,
         "run:      r2\n"},
        {{"inventory", "push", "main", "h.json", "--dry-run"},
         {{"POST /api/v1/connections/main/push?dry_run=true", json, R"([{"key": "k1"}])"}}, 3, "records:             2\n"},
        {{"inventory", "records", "main", "--missing"}, {{"GET /api/v1/connections/main/records?missing=true"}}, 0,
         "KEY  HOST"},
        {{"targets", "list"}, {{"GET /api/v1/targets"}}, 0, "NAME  OWNER"},
        {{"targets", "show", "web", "--q", "eu west"}, {{"GET /api/v1/targets/web?q=eu%20west"}}, 0, "name:       web\n"},
        {{"targets", "show", "web", "--version", "3"}, {{"GET /api/v1/targets/web/versions/3"}}, 0, "version: 3\n"},
        {{"targets", "versions", "web"}, {{"GET /api/v1/targets/web/versions"}}, 0, "VERSION  TARGETS"},
        {{"targets", "diff", "web", "5", "--against", "2"}, {{"GET /api/v1/targets/web/versions/5/diff?against=2"}},
         0, "v2 \u2192 v5\n"},
        {{"targets", "runs", "web"}, {{"GET /api/v1/targets/web/runs"}}, 0, "RUN  TRIGGER"},
        {{"targets", "push", "a+b", "t.csv"}, {{"POST /api/v1/targets/a%2Bb/push", "text/csv", csv}}, 0,
         "run:      r3\n"},
        {{"connector", "list"}, {{"GET /api/v1/connectors"}}, 0, "NAME      ONLINE"},
        {{"connector", "show", "prod/obs"}, {{"GET /api/v1/connectors"}, {"GET /api/v1/connectors/id9"}}, 0,
         "name:      prod/obs\nid:        id9\n"},
        {{"connector", "forget", "id1"}, {{"DELETE /api/v1/connectors/id1"}}, 0, "forgot id1\n"},
        {{"connector", "workloads"}, {{"GET /api/v1/workloads"}}, 0, "NAME  STATE  REASON"},
    };
    for (const Case& c : cases) {
        const std::string line = c.args[0] + " " + c.args[1];
        RawHttpServer server = scripted_server();
        Outcome r = run_wendlectl(server.url(), c.args, dir, c.input);
        EXPECT_EQ(r.code, c.code) << line << "\n" << r.err;
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << line;
        // A progress line of the wait is the only thing on standard error.
        EXPECT_EQ(r.err, line == "connection run" && c.code == 3 ? "connection_run running\n" : "") << line;
        const std::vector<RawRequest> requests = server.requests();
        ASSERT_EQ(requests.size(), c.sent.size()) << line;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const RawRequest& request = requests[i];
            const Sent& sent = c.sent[i];
            EXPECT_EQ(target_of(request), sent.target) << line;
            EXPECT_EQ(request.body, sent.body) << sent.target;
            const std::vector<std::string> type = request.values("content-type");
            EXPECT_EQ(type, sent.content_type.empty() ? std::vector<std::string>{}
                                                      : std::vector<std::string>{sent.content_type})
                << sent.target;
            EXPECT_EQ(request.values("idempotency-key").size(), sent.target.starts_with("POST ") ? 1u : 0u)
                << sent.target;
            EXPECT_EQ(request.values("authorization"), std::vector<std::string>{"Bearer tok-1"});
        }
    }
}

TEST(IntegrationProcess, BadInputSendsNothing) {
    TempDir dir;
    dir.write("broken.json", "{\"name\": \"cmdb\", \"credential\": s3cr3t}");
    struct Bad {
        std::vector<std::string> args;
        int code;
        std::string err;  // the start of standard error
        std::optional<std::string> input = std::nullopt;
    };
    const std::string missing = (dir / "missing.json").string();
    const Bad cases[] = {
        {{"connection", "create", "missing.json"}, 1, "error: " + missing + ": "},
        {{"inventory", "push", "main", "missing.json"}, 1, "error: " + missing + ": "},
        {{"targets", "push", "web", (dir / "missing.json").string()}, 1, "error: " + missing + ": "},
        {{"connection", "cloud-discover", "-"}, 1, "error: expected Cloud discovery JSON on stdin\n", ""},
        {{"connection", "cloud-discover", "-"}, 1, "error: expected Cloud discovery JSON on stdin\n", "{} {}"},
        {{"connection", "cloud-discover", "-"}, 1, "error: expected Cloud discovery JSON on stdin\n", "["},
        {{"connection", "cloud-manage", "c", "restart"}, 2, "error: invalid value 'restart'"},
        {{"targets", "diff", "web", "x"}, 2, "error: invalid value 'x'"},
        {{"connection", "delete", ""}, 2, "error: \"\" is not a valid connection\n"},
        {{"connection", "delete", ".."}, 2, "error: \"..\" is not a valid connection\n"},
        {{"connection", "update", "c", "broken.json"}, 1, "error: " + (dir / "broken.json").string() + ": "},
    };
    for (const Bad& c : cases) {
        RawHttpServer server = scripted_server();
        Outcome r = run_wendlectl(server.url(), c.args, dir, c.input);
        EXPECT_EQ(r.code, c.code) << c.args[1] << " " << c.args.back() << "\n" << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(r.err.find("s3cr3t"), std::string::npos) << r.err;
        EXPECT_TRUE(server.requests().empty()) << c.args[1];
    }
}

TEST(IntegrationProcess, AMisbehavingServerIsReportedPlainly) {
    TempDir dir;
    dir.write("t.csv", "k\n");
    struct Misbehaving {
        std::vector<std::string> args;
        int status;
        std::string body;
        int code;
        std::string out, err;
    };
    const Misbehaving cases[] = {
        // A proxy's sign-in page is no record: the command fails instead of
        // showing an empty one.
        {{"connection", "show", "c"}, 200, "<html>\n<body>Sign in</body></html>", 1, "",
         "error: the server's answer to GET /api/v1/connections/c is not JSON\n"},
        {{"targets", "push", "web", "t.csv"}, 200, "<html>Sign in</html>", 1, "",
         "error: reading the push answer: "},
        {{"targets", "push", "web", "t.csv"}, 200, "{\"id\": \"r1\", \"state\": \"he", 1, "",
         "error: reading the push answer: "},
        // A failure page: its text is the detail, on one line.
        {{"connector", "list"}, 500, "<html>\n<h1>Internal Server Error</h1>\n</html>", 1, "",
         "error: 500 <html>\\n<h1>Internal Server Error</h1>\\n</html>\n"},
        // Escape sequences in server text are shown, not obeyed.
        {{"connector", "workloads"}, 200,
         R"({"items": [{"name": "a\u001b]0;pwned\u0007", "state": "x\u001b[2J", "reason": "r\u009b1m"}]})", 0,
         "NAME               STATE     REASON     VERSION  APPLIED  READY  REMOVED\n"
         "a\\x1b]0;pwned\\x07  x\\x1b[2J  r\\u{9b}1m  -        -        0/0    -\n",
         ""},
    };
    for (const Misbehaving& c : cases) {
        RawHttpServer server([&](const RawRequest&) { return RawHttpServer::reply(c.status, c.body); });
        Outcome r = run_wendlectl(server.url(), c.args, dir);
        EXPECT_EQ(r.code, c.code) << c.body << "\n" << r.err;
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << c.body;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.body;
        EXPECT_EQ(r.err.find("Sign in"), std::string::npos) << r.err;
    }
}

}  // namespace
