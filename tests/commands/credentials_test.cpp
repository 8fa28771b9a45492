// service-account, token, mcp-grant and enrollment-token: what each command
// sends, what reaches standard output and standard error, the secret that
// must reach a script alone or not at all, and install lines that stay safe
// to paste into a root shell.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "command_harness.hpp"
#include "temp_dir.hpp"
#include "wm/commands/enrollment_token.hpp"
#include "wm/commands/mcp_grant.hpp"
#include "wm/commands/root.hpp"
#include "wm/commands/service_account.hpp"
#include "wm/commands/token.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

using api::ApiMethod;
using testing::CommandHarness;
using testing::expect_sent;
using testing::Outcome;
using testing::Sent;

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


TEST(CredentialRecords, ReadTheSameArgumentsAsTheHandlers) {
    const auto matches_of = [](std::vector<std::string> args) {
        cli::Command root = Cli::build_command();
        args.insert(args.begin(), "wendlectl");
        return Cli::from_arg_matches(cli::parse(root, args).or_throw()).command.matches;
    };
    const auto account = std::get<ServiceAccountCommand::Create>(
        ServiceAccountCommand::from_arg_matches(matches_of({"service-account", "create", "ci", "--owner", "o"})).command);
    EXPECT_EQ(account.name, "ci");
    EXPECT_EQ(account.owner, "o");
    EXPECT_EQ(account.description, std::nullopt);
    const auto token = std::get<TokenCommand::Create>(
        TokenCommand::from_arg_matches(matches_of({"token", "create", "t", "--role", "b", "--role", "a"})).command);
    EXPECT_EQ(token.roles, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(std::get<McpGrantCommand::Revoke>(
                  McpGrantCommand::from_arg_matches(matches_of({"mcp-grant", "revoke", "g"})).command)
                  .grant,
              "g");
    const auto enroll = std::get<EnrollmentTokenCommand::Create>(
        EnrollmentTokenCommand::from_arg_matches(
            matches_of({"enrollment-token", "create", "e", "--kind", "alloy", "--max-uses", "-9223372036854775808",
                        "--requires-approval", "--label", "a=1"}))
            .command);
    EXPECT_EQ(enroll.kind, AgentKind::Alloy);
    EXPECT_EQ(enroll.max_uses, std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(enroll.requires_approval);
    EXPECT_EQ(enroll.labels, std::vector<std::string>{"a=1"});
    EXPECT_THROW(EnrollmentTokenCommand::from_arg_matches(cli::ArgMatches{}), Error);
}

const std::string kReadLine =
    "read -rsp 'Enrollment token: ' WENDLEMARCH_ENROLLMENT_TOKEN && echo && export WENDLEMARCH_ENROLLMENT_TOKEN\n";

TEST(EnrollSnippet, InstallTextPerAgentKind) {
    const std::string url = "https://wm.example:8444";
    const std::string run_line =
        "sudo --preserve-env=WENDLEMARCH_ENROLLMENT_TOKEN wendlemarch-agent run --server-url https://wm.example:8444\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"telegraf",
         "# enroll (once per machine):\n"
         "sudo --preserve-env=WENDLEMARCH_ENROLLMENT_TOKEN wendlectl agent enroll telegraf --agent-url "
         "https://wm.example:8444 --out /etc/telegraf/wendlemarch.env\n"
         "# service:\n"
         "telegraf --config https://wm.example:8444/agent/v1/telegraf/config --config-url-watch-interval 1m "
         "--config-url-retry-attempts -1\n"},
        {"elastic-agent",
         "sudo ./elastic-agent install --url=https://wm.example:8444 "
         "--enrollment-token=\"$WENDLEMARCH_ENROLLMENT_TOKEN\"\n"},
        {"vector",
         "# enroll (once per machine): bootstrap, /etc/default/vector, systemd drop-in\n"
         "sudo --preserve-env=WENDLEMARCH_ENROLLMENT_TOKEN wendlectl agent enroll vector --agent-url "
         "https://wm.example:8444\n"
         "# service:\n"
         "sudo systemctl daemon-reload && sudo systemctl enable --now vector\n"},
        {"otelcol", run_line},
    };
    for (const auto& [kind, text] : cases) EXPECT_EQ(format_enroll_snippet(kind, url), kReadLine + text) << kind;

    EXPECT_EQ(format_enroll_snippet("elastic-agent", "http://h/a b"),
              kReadLine + "sudo ./elastic-agent install --url='http://h/a b' "
                          "--enrollment-token=\"$WENDLEMARCH_ENROLLMENT_TOKEN\"\n");
    EXPECT_NE(format_enroll_snippet("telegraf", "http://h/it's")
                  .find(" --config 'http://h/it'\\''s/agent/v1/telegraf/config' "),
              std::string::npos);
}

// What bash makes of `word` as the one argument of printf.
std::string bash_reads(const std::string& word, const std::filesystem::path& dir) {
    const std::filesystem::path script = dir / "run.sh", out = dir / "out";
    std::ofstream(script) << "cd " << dir.string() << " && printf %s " << word << "\n";
    const std::string line = "bash " + script.string() + " > " + out.string() + " 2>&1";
    EXPECT_EQ(std::system(line.c_str()), 0) << word;
    std::ostringstream text;
    text << std::ifstream(out).rdbuf();
    return text.str();
}

TEST(EnrollSnippet, AShellReadsEachWordAsTyped) {
    api::testing::TempDir dir;
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://wm.example:8444/a_b-c,d@e%20+f=g", true},
        {"", false},
        {"http://h/x;$(touch${IFS}MARK)&y", false},
        {"http://h/`touch MARK`|'q'\"r\"\\s", false},
        {"http://h/a\nb c\t*?~#!", false},
    };
    for (const auto& [text, bare] : cases) {
        const std::string word = shell_word(text);
        EXPECT_EQ(word == text, bare) << word;
        EXPECT_EQ(bash_reads(word, dir.path()), text) << word;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "MARK"));
}

TEST(EnrollmentTokenCreate, SecretOnStandardOutputInstallTextOnStandardError) {
    CommandHarness h;
    h.api->server = "https://jdoe:pw@WM.example:8443/";
    h.api->reply(201, R"({"id": "et1", "name": "edge", "token": "wme_s3cret"})");
    Outcome r = h.run({"enrollment-token", "create", "edge", "--kind", "vector"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "wme_s3cret\n");
    EXPECT_EQ(r.err, "enrollment token edge (et1): shown once\n\n" +
                         format_enroll_snippet("vector", "https://wm.example:8444") + "\n");
    expect_sent(h,
                {{ApiMethod::POST, "/api/v1/enrollment-tokens",
                  R"({"agent_kind":"vector","expires_at":null,"host_availability":null,"host_kind":null,)"
                  R"("labels":{},"max_uses":null,"mode":null,"name":"edge","owner":null,"requires_approval":false})"}},
                "enrollment-token create");

    // Without a secret that can be shown: nothing on standard output, the
    // notice made visible, the id to revoke.
    CommandHarness none;
    none.api->server = "https://wm.example/";
    none.api->reply(201, R"({"id": "et2", "name": "e\u001b[2J", "token": ""})");
    r = none.run({"enrollment-token", "create", "e", "--kind", "otelcol"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "enrollment token e\\x1b[2J (et2): shown once\n\n" +
                         format_enroll_snippet("otelcol", "https://wm.example") +
                         "\nerror: the reply holds no token; revoke et2 and create another\n");
}

TEST(EnrollmentTokenCreate, JsonModeAddsTheInstallTextToAnObjectReply) {
    const std::string install = format_enroll_snippet("alloy", "https://wm.test");
    const std::vector<std::pair<std::string, Json>> cases = {
        {R"({"id": "et1", "token": "s", "install": "old"})", Json{{"id", "et1"}, {"token", "s"}, {"install", install}}},
        {"null", Json{{"install", install}}},
        {R"(["et1"])", Json::array({"et1"})},
    };
    for (const auto& [reply, shown] : cases) {
        CommandHarness h;
        h.api->reply(201, reply);
        Outcome r = h.run({"enrollment-token", "create", "e", "--kind", "alloy", "-o", "json"});
        EXPECT_EQ(r.code, 0) << reply << r.err;
        EXPECT_EQ(r.err, "") << reply;
        EXPECT_EQ(json::parse(r.out).value(), shown) << reply;
    }
}

}  // namespace
}  // namespace wm::commands
