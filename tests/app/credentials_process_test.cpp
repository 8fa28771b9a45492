// The service-account, token, mcp-grant and enrollment-token commands as
// whole processes against a loopback server: every request on the wire, the
// secret alone on standard output, the notice that names a token to revoke
// whatever happens to the secret, mistakes that send nothing, and install
// lines a shell reads as typed.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "loopback_run.hpp"
#include "raw_http_server.hpp"
#include "temp_dir.hpp"

namespace {

using wm::api::testing::RawHttpServer;
using wm::api::testing::RawRequest;
using wm::api::testing::TempDir;
using wm::testing::Outcome;
using wm::testing::run_wendlectl;
using wm::testing::target_of;

const std::map<std::string, std::string> kReplies = {
    {"GET /api/v1/service-accounts", R"({"items": [{"id": "sa0", "name": "CI-BOT"}, {"id": "sa1", "name": "ci-bot"}]})"},
    {"POST /api/v1/service-accounts", R"({"id": "sa1", "name": "ci-bot"})"},
    {"DELETE /api/v1/service-accounts/sa1", ""},
    {"GET /api/v1/tokens", R"({"items": [{"id": "tk1", "name": "deploy", "roles": ["reader"]}]})"},
    {"POST /api/v1/tokens", R"({"id": "tk1", "name": "deploy", "token": "wmt_s3cret"})"},
    {"DELETE /api/v1/tokens/a%20b", ""},
    {"GET /api/v1/mcp/grants", R"({"items": [{"id": "g/1", "client_name": "ide"}]})"},
    {"DELETE /api/v1/mcp/grants/g%2F1", ""},
    {"GET /api/v1/enrollment-tokens", R"({"items": [{"id": "et0", "name": "Edge"}, {"id": "et1", "name": "edge"}]})"},
    {"POST /api/v1/enrollment-tokens", R"({"id": "et1", "name": "edge", "token": "wme_s3cret"})"},
    {"DELETE /api/v1/enrollment-tokens/et1", ""},
};

struct Sent {
    std::string target;
    std::string body{};  // empty: no body
    bool idempotency_key = false;
};

void expect_requests(const RawHttpServer& server, const std::vector<Sent>& sent, const std::string& what) {
    const std::vector<RawRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), sent.size()) << what;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const RawRequest& request = requests[i];
        EXPECT_EQ(target_of(request), sent[i].target) << what;
        EXPECT_EQ(request.body, sent[i].body) << sent[i].target;
        EXPECT_EQ(request.values("authorization"), std::vector<std::string>{"Bearer tok-1"}) << sent[i].target;
        EXPECT_EQ(request.values("content-type"),
                  sent[i].body.empty() ? std::vector<std::string>{} : std::vector<std::string>{"application/json"})
            << sent[i].target;
        EXPECT_EQ(request.values("idempotency-key").size(), sent[i].idempotency_key ? 1u : 0u) << sent[i].target;
    }
}

// The vector install text for an agent URL that needs no quoting.
std::string vector_install(const std::string& url) {
    return "read -rsp 'Enrollment token: ' WENDLEMARCH_ENROLLMENT_TOKEN && echo && export "
           "WENDLEMARCH_ENROLLMENT_TOKEN\n"
           "# enroll (once per machine): bootstrap, /etc/default/vector, systemd drop-in\n"
           "sudo --preserve-env=WENDLEMARCH_ENROLLMENT_TOKEN wendlectl agent enroll vector --agent-url " +
           url +
           "\n"
           "# service:\n"
           "sudo systemctl daemon-reload && sudo systemctl enable --now vector\n";
}

TEST(CredentialsProcess, EveryPathSendsItsRequests) {
    struct Case {
        std::vector<std::string> args;
        std::vector<Sent> sent;
        std::string out;  // standard output, whole
        std::string err;  // standard error, whole; "{url}" is the server's URL
    };
    const Case cases[] = {
        {{"service-account", "list"}, {{"GET /api/v1/service-accounts"}},
         "ID   NAME    OWNER  CREATED\nsa0  CI-BOT  -      -\nsa1  ci-bot  -      -\n", ""},
        {{"service-account", "create", "ci-bot"},
         {{"POST /api/v1/service-accounts", R"({"description":null,"name":"ci-bot","owner":null})", true}},
         "created service account ci-bot (sa1)\n", ""},
        {{"service-account", "delete", "ci-bot"},
         {{"GET /api/v1/service-accounts"}, {"DELETE /api/v1/service-accounts/sa1"}},
         "deleted service account ci-bot\n", ""},
        {{"token", "list"}, {{"GET /api/v1/tokens"}},
         "ID   NAME    PREFIX  OWNER  ROLES   EXPIRES  LAST USED  REVOKED\n"
         "tk1  deploy  -       -      reader  -        -          -\n",
         ""},
        {{"token", "create", "deploy", "--service-account", "ci-bot", "--role", "reader", "--role", "writer",
          "--expires", "X"},
         {{"GET /api/v1/service-accounts"},
          {"POST /api/v1/tokens",
           R"({"expires_at":"X","name":"deploy","roles":["reader","writer"],"service_account_id":"sa1"})"}},
         "wmt_s3cret\n", "token deploy (tk1): shown once, store it now\n"},
        {{"token", "revoke", "a b"}, {{"DELETE /api/v1/tokens/a%20b"}}, "revoked token a b\n", ""},
        {{"mcp-grant", "list"}, {{"GET /api/v1/mcp/grants"}},
         "ID   CLIENT  USER  ROLES  CONNECTED  LAST USED  EXPIRES\ng/1  ide     -     -      -          -          -\n",
         ""},
        {{"mcp-grant", "revoke", "g/1"}, {{"DELETE /api/v1/mcp/grants/g%2F1"}}, "revoked MCP grant g/1\n", ""},
        {{"enrollment-token", "list"}, {{"GET /api/v1/enrollment-tokens"}},
         "ID   NAME  AGENT KIND  MODE  PREFIX  LABELS  USES  MAX  APPROVAL  EXPIRES  REVOKED\n"
         "et0  Edge  -           -     -       -       -     -    -         -        -\n"
         "et1  edge  -           -     -       -       -     -    -         -        -\n",
         ""},
        {{"enrollment-token", "create", "edge", "--kind", "vector", "--label", "a=1", "--label", "b=x=y", "--label",
          "a=2", "--max-uses", "-1"},
         {{"POST /api/v1/enrollment-tokens",
           R"({"agent_kind":"vector","expires_at":null,"host_availability":null,"host_kind":null,)"
           R"("labels":{"a":"2","b":"x=y"},"max_uses":-1,"mode":null,"name":"edge","owner":null,)"
           R"("requires_approval":false})"}},
         "wme_s3cret\n", "enrollment token edge (et1): shown once\n\n" + vector_install("{url}") + "\n"},
        {{"enrollment-token", "revoke", "edge"},
         {{"GET /api/v1/enrollment-tokens"}, {"DELETE /api/v1/enrollment-tokens/et1"}},
         "revoked enrollment token et1\n", ""},
    };
    for (const Case& c : cases) {
        const std::string line = c.args[0] + " " + c.args[1];
        RawHttpServer server = wm::testing::scripted_server(kReplies);
        Outcome r = run_wendlectl(server.url(), c.args);
        EXPECT_EQ(r.code, 0) << line << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << line;
        std::string err = c.err;
        if (auto at = err.find("{url}"); at != std::string::npos) err.replace(at, 5, server.url());
        EXPECT_EQ(r.err, err) << line;
        expect_requests(server, c.sent, line);
    }
}

TEST(CredentialsProcess, ATokenThatCannotBeStoredStillNamesItsId) {
    struct Case {
        std::vector<std::string> args;
        std::string reply;
        wm::testing::Stdout stdout_mode;
        std::string err;  // the start of standard error
    };
    const std::string edge_notice = "enrollment token edge (et1): shown once\n\n";
    const Case cases[] = {
        {{"token", "create", "d"}, R"({"id": "tk1", "name": "d"})", wm::testing::Stdout::Captured,
         "token d (tk1): shown once, store it now\nerror: the reply holds no token; revoke tk1 and create another\n"},
        {{"enrollment-token", "create", "edge", "--kind", "vector"}, R"({"id": "et1", "name": "edge", "token": null})",
         wm::testing::Stdout::Captured, edge_notice},
        {{"token", "create", "d"}, R"({"id": "tk1", "name": "d", "token": "s"})", wm::testing::Stdout::ClosedPipe,
         "token d (tk1): shown once, store it now\nerror: Broken pipe (os error 32)\n"},
        {{"enrollment-token", "create", "edge", "--kind", "vector"}, R"({"id": "et1", "name": "edge", "token": "s"})",
         wm::testing::Stdout::ClosedPipe, edge_notice},
    };
    for (const Case& c : cases) {
        RawHttpServer server([&](const RawRequest&) { return RawHttpServer::reply(201, c.reply); });
        Outcome r = run_wendlectl(server.url(), c.args, c.stdout_mode);
        EXPECT_FALSE(r.signaled) << c.reply;
        EXPECT_EQ(r.code, 1) << c.reply;
        EXPECT_EQ(r.out, "") << c.reply;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.reply;
        EXPECT_NE(r.err.find("error: "), std::string::npos) << c.reply;
        EXPECT_EQ(server.requests().size(), 1u) << c.reply;
    }
}

TEST(CredentialsProcess, ACreateIsNotRepeatedAfterA503) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"token", "create", "t"},
          std::vector<std::string>{"enrollment-token", "create", "e", "--kind", "telegraf"}}) {
        RawHttpServer server(
            [](const RawRequest&) { return RawHttpServer::reply(503, R"({"title": "Unavailable"})"); });
        Outcome r = run_wendlectl(server.url(), args);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_TRUE(r.err.starts_with("error: ")) << r.err;
        EXPECT_EQ(server.requests().size(), 1u) << args[0];
    }
}

TEST(CredentialsProcess, MistakesSendNoCreate) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;  // the start of standard error
        std::size_t gets;
    };
    const Case cases[] = {
        {{"enrollment-token", "create", "e", "--kind", "vectr"}, 2, "error: invalid value 'vectr' for '--kind <KIND>'",
         0},
        {{"enrollment-token", "create", "e", "--kind", "vector", "--host-availability", "sometimes"}, 2,
         "error: invalid value 'sometimes' for '--host-availability <HOST_AVAILABILITY>'", 0},
        {{"enrollment-token", "create", "e", "--kind", "vector", "--max-uses", "9223372036854775808"}, 2,
         "error: invalid value '9223372036854775808' for '--max-uses <MAX_USES>'", 0},
        {{"enrollment-token", "create", "e", "--kind", "vector", "--label", "novalue"}, 2,
         "error: expected KEY=VALUE, got novalue", 0},
        {{"enrollment-token", "create", "e", "--kind", "vector", "--label", "=v"}, 2, "error: expected KEY=VALUE", 0},
        {{"enrollment-token", "create", "e"}, 2, "error: the following required argument was not provided: kind\n", 0},
        {{"token", "create", "t", "--service-account", "ghost"}, 1, "error: no ghost in /api/v1/service-accounts\n",
         1},
        {{"enrollment-token", "revoke", "ghost"}, 1, "error: no ghost in /api/v1/enrollment-tokens\n", 1},
    };
    for (const Case& c : cases) {
        RawHttpServer server = wm::testing::scripted_server(kReplies);
        Outcome r = run_wendlectl(server.url(), c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back() << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args.back();
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args.back();
        const std::vector<RawRequest> requests = server.requests();
        EXPECT_EQ(requests.size(), c.gets) << c.args.back();
        for (const RawRequest& request : requests) EXPECT_TRUE(target_of(request).starts_with("GET ")) << c.args.back();
    }
}

// A server address holding shell syntax reaches the install text as one
// quoted word: bash prints it back literally and runs nothing.
TEST(CredentialsProcess, TheAgentUrlIsOneShellWord) {
    RawHttpServer server([](const RawRequest&) {
        return RawHttpServer::reply(201, R"({"id": "et1", "name": "edge", "token": "wme_s3cret"})");
    });
    const std::string url = server.url() + "/x;$(touch${IFS}MARK)";
    Outcome r = run_wendlectl(url, {"enrollment-token", "create", "edge", "--kind", "vector"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "wme_s3cret\n");
    const std::string flag = "--agent-url ";
    const std::size_t at = r.err.find(flag);
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::size_t end = r.err.find('\n', at);
    const std::string word = r.err.substr(at + flag.size(), end - at - flag.size());
    EXPECT_EQ(word, "'" + url + "'");

    TempDir dir;
    Outcome shell = wm::testing::spawn_process("/bin/bash", {"-c", "printf %s " + word},
                                               wm::testing::isolated_environment(), std::nullopt,
                                               wm::testing::Stdout::Captured, dir.path());
    EXPECT_EQ(shell.code, 0) << shell.err;
    EXPECT_EQ(shell.out, url);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "MARK"));
}

}  // namespace
