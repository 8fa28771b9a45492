// service-account, token and mcp-grant: what each command sends, what reaches
// standard output and standard error, and the secret that must reach a
// script alone or not at all.

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

using api::ApiMethod;
using testing::CommandHarness;
using testing::Outcome;

struct Sent {
    ApiMethod method;
    std::string path;
    std::optional<std::string> body = std::nullopt;  // compact JSON
};

void expect_sent(const CommandHarness& h, const std::vector<Sent>& sent, const std::string& what) {
    ASSERT_EQ(h.requests().size(), sent.size()) << what;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const api::ApiRequest& r = h.requests()[i];
        EXPECT_EQ(r.method, sent[i].method) << what << " #" << i;
        EXPECT_EQ(r.path, sent[i].path) << what << " #" << i;
        EXPECT_EQ(r.body, sent[i].body) << what << " #" << i;
    }
}

constexpr const char* kAccounts = R"({"items": [{"id": "sa0", "name": "CI-BOT"}, {"id": "sa1", "name": "ci-bot"}]})";

TEST(CredentialCommands, PathsBodiesAndConfirmations) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> replies;
        std::vector<Sent> sent;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{"service-account", "create", "ci-bot"},
         {R"({"id": "sa1", "name": "other"})"},
         {{ApiMethod::POST, "/api/v1/service-accounts", R"({"description":null,"name":"ci-bot","owner":null})"}},
         "created service account ci-bot (sa1)\n"},
        {{"service-account", "create", "ci-bot", "--owner", "platform", "--description", "d"},
         {"{}"},
         {{ApiMethod::POST, "/api/v1/service-accounts", R"({"description":"d","name":"ci-bot","owner":"platform"})"}},
         "created service account ci-bot (-)\n"},
        {{"service-account", "delete", "ci-bot"},
         {kAccounts, "{}"},
         {{ApiMethod::GET, "/api/v1/service-accounts"}, {ApiMethod::DELETE, "/api/v1/service-accounts/sa1"}},
         "deleted service account ci-bot\n"},
        {{"token", "revoke", "a b"}, {"{}"}, {{ApiMethod::DELETE, "/api/v1/tokens/a%20b"}}, "revoked token a b\n"},
        {{"mcp-grant", "revoke", "g/1"}, {"{}"}, {{ApiMethod::DELETE, "/api/v1/mcp/grants/g%2F1"}},
         "revoked MCP grant g/1\n"},
        {{"mcp-grant", "revoke", "g/1", "-o", "json"}, {R"({"x": 1})"}, {{ApiMethod::DELETE, "/api/v1/mcp/grants/g%2F1"}},
         "{\n  \"ok\": true\n}\n"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        for (const std::string& reply : c.replies) h.api->reply(200, reply);
        Outcome r = h.run(c.args);
        const std::string what = c.args[0] + " " + c.args[1];
        EXPECT_EQ(r.code, 0) << what << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << what;
        expect_sent(h, c.sent, what);
    }
}

TEST(CredentialCommands, ListsShowOneReplyAsATable) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"id": "g1", "client_name": "ide\u001b[2J", "user": "jdoe",
        "roles": ["reader", "writer"]}], "next_cursor": "more"})");
    Outcome r = h.run({"mcp-grant", "list"});
    EXPECT_EQ(r.code, 0) << r.err;
    expect_sent(h, {{ApiMethod::GET, "/api/v1/mcp/grants"}}, "mcp-grant list");
    EXPECT_NE(r.out.find("CLIENT"), std::string::npos);
    EXPECT_NE(r.out.find("reader,writer"), std::string::npos);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);

    for (const char* family : {"service-account", "token"}) {
        CommandHarness l;
        l.api->reply(200, "{}");
        r = l.run({family, "list"});
        EXPECT_EQ(r.code, 0) << family;
        EXPECT_EQ(l.requests().size(), 1u) << family;
        EXPECT_NE(r.out.find("ID"), std::string::npos) << family;
    }
}

TEST(TokenCreate, TheSecretAloneOnStandardOutput) {
    CommandHarness h;
    h.api->reply(200, kAccounts).reply(201, R"({"id": "tk1", "name": "deploy", "token": "wmt_s3cret"})");
    Outcome r = h.run({"token", "create", "deploy", "--service-account", "ci-bot", "--role", "reader", "--role",
                       "writer", "--expires", "X"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "wmt_s3cret\n");
    EXPECT_EQ(r.err, "token deploy (tk1): shown once, store it now\n");
    expect_sent(h,
                {{ApiMethod::GET, "/api/v1/service-accounts"},
                 {ApiMethod::POST, "/api/v1/tokens",
                  R"({"expires_at":"X","name":"deploy","roles":["reader","writer"],"service_account_id":"sa1"})"}},
                "token create");

    CommandHarness plain;
    plain.api->reply(201, R"({"id": "tk2", "token": "t"})");
    r = plain.run({"token", "create", "t", "-o", "json"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\"token\": \"t\""), std::string::npos);
    expect_sent(plain, {{ApiMethod::POST, "/api/v1/tokens", R"({"expires_at":null,"name":"t","service_account_id":null})"}},
                "token create -o json");
}

TEST(TokenCreate, ASecretThatCannotBeShownFailsWithTheIdToRevoke) {
    for (const char* reply : {R"({"id": "tk1", "name": "d"})", R"({"id": "tk1", "name": "d", "token": 7})",
                              R"({"id": "tk1", "name": "d", "token": "a\u001b]0;x"})"}) {
        CommandHarness h;
        h.api->reply(201, reply);
        Outcome r = h.run({"token", "create", "d"});
        EXPECT_EQ(r.code, 1) << reply;
        EXPECT_EQ(r.out, "") << reply;
        EXPECT_EQ(r.err,
                  "token d (tk1): shown once, store it now\n"
                  "error: the reply holds no token; revoke tk1 and create another\n")
            << reply;
    }

    CommandHarness closed;
    closed.closed_stdout = true;
    closed.api->reply(201, R"({"id": "tk1", "name": "d", "token": "s"})");
    Outcome r = closed.run({"token", "create", "d"});
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(r.err.rfind("token d (tk1): shown once, store it now\n", 0), 0u) << r.err;
}

TEST(TokenCreate, AnUnknownServiceAccountCreatesNothing) {
    CommandHarness h;
    h.api->reply(200, kAccounts);
    Outcome r = h.run({"token", "create", "t", "--service-account", "ghost"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: no ghost in /api/v1/service-accounts\n");
    EXPECT_EQ(h.requests().size(), 1u);
}

}  // namespace
}  // namespace wm::commands
