// Runs the built wendlectl for login, the context command and the
// dispatcher's preparation, with its home, configuration and cache folders
// in a temporary folder and the token on standard input.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <string>
#include <vector>

#include "raw_http_server.hpp"
#include "spawn_process.hpp"
#include "temp_dir.hpp"

namespace {

using wm::api::testing::RawHttpServer;
using wm::api::testing::RawRequest;
using wm::api::testing::TempDir;
using wm::testing::Outcome;

// Runs wendlectl with `args`, `input` on standard input, and the process's
// environment without WENDLECTL_*, HOME and XDG_* plus `vars`.
Outcome run(const std::vector<std::string>& args, const std::string& input,
            const std::map<std::string, std::string>& vars) {
    std::vector<std::string> env = wm::testing::isolated_environment();
    for (const auto& [name, value] : vars) env.push_back(name + "=" + value);
    return wm::testing::spawn_process(WENDLECTL_PATH, args, std::move(env), input);
}

struct ProcessFixture : ::testing::Test {
    TempDir home;
    std::map<std::string, std::string> vars = {{"HOME", home.path().string()},
                                               {"XDG_CONFIG_HOME", (home / "config").string()},
                                               {"XDG_CACHE_HOME", (home / "cache").string()}};
    std::filesystem::path config_path = home / "config" / "wendlectl" / "config.toml";

    Outcome wendlectl(const std::vector<std::string>& args, const std::string& input = "") {
        return run(args, input, vars);
    }
};

TEST_F(ProcessFixture, LoginThenContexts) {
    RawHttpServer server([](const RawRequest& r) {
        if (r.values("authorization") != std::vector<std::string>{"Bearer wmt_good"}) {
            return RawHttpServer::reply(401, R"({"title":"Unauthorized","detail":"unknown token"})");
        }
        return RawHttpServer::reply(200, R"({"display_name":"Ada","platform":true})");
    });

    Outcome refused = wendlectl({"login", server.url()}, "wmt_bad\n");
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "error: " + server.url() + " did not accept the token: 401 unknown token\n");
    Outcome prefix = wendlectl({"login", server.url()}, "secret\n");
    EXPECT_EQ(prefix.code, 2);
    EXPECT_EQ(prefix.err, "error: an API token starts with wmt_\n");
    EXPECT_FALSE(std::filesystem::exists(config_path));
    EXPECT_EQ(server.requests().size(), 1u);

    Outcome first = wendlectl({"--no-wait", "login", server.url() + "/", "--name", "prod"}, "wmt_good\n");
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, "logged in to " + server.url() + " as Ada on the platform; context prod\n");
    EXPECT_EQ(first.err, "");  // no prompt without a terminal, and never the token
    Outcome second = wendlectl({"login", server.url()}, "wmt_good");
    EXPECT_EQ(second.out, "logged in to " + server.url() + " as Ada on the platform; context 127.0.0.1\n");

    struct stat st {};
    ASSERT_EQ(::stat(config_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(config_path.string() + ".tmp"));
    EXPECT_EQ(TempDir::read(config_path),
              "current = \"127.0.0.1\"\n\n[contexts.\"127.0.0.1\"]\nserver = \"" + server.url() +
                  "\"\ntoken = \"wmt_good\"\n\n[contexts.prod]\nserver = \"" + server.url() +
                  "\"\ntoken = \"wmt_good\"\n");

    Outcome list = wendlectl({"context", "list"});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out, "CURRENT  NAME       SERVER\n*        127.0.0.1  " + server.url() + "\n         prod       " +
                            server.url() + "\n");
    EXPECT_EQ(list.out.find("wmt_"), std::string::npos);

    Outcome use = wendlectl({"context", "use", "prod"});
    EXPECT_EQ(use.code, 0);
    EXPECT_EQ(use.out, "using context prod\n");
    EXPECT_EQ(wendlectl({"-o", "json", "context", "list"}).out,
              "[\n  {\n    \"current\": false,\n    \"name\": \"127.0.0.1\",\n    \"server\": \"" + server.url() +
                  "\"\n  },\n  {\n    \"current\": true,\n    \"name\": \"prod\",\n    \"server\": \"" +
                  server.url() + "\"\n  }\n]\n");

    Outcome nope = wendlectl({"context", "use", "nope"});
    EXPECT_EQ(nope.code, 1);
    EXPECT_EQ(nope.out, "");
    EXPECT_EQ(nope.err, "error: no context nope\n");
}

TEST_F(ProcessFixture, ParallelLoginsKeepEveryContext) {
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::reply(200, R"({"display_name":"Ada"})"); });
    constexpr int kLogins = 20;
    std::vector<Outcome> outcomes(kLogins);
    std::vector<std::thread> threads;
    for (int i = 0; i < kLogins; ++i) {
        threads.emplace_back([&, i] {
            outcomes[i] = wendlectl({"login", server.url(), "--name", "ctx-" + std::to_string(i)}, "wmt_t\n");
        });
    }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kLogins; ++i) {
        EXPECT_EQ(outcomes[i].code, 0) << outcomes[i].err;
        EXPECT_EQ(outcomes[i].err, "");
    }
    const std::string stored = TempDir::read(config_path);
    for (int i = 0; i < kLogins; ++i) {
        EXPECT_NE(stored.find("[contexts.ctx-" + std::to_string(i) + "]\n"), std::string::npos) << i;
    }
    EXPECT_FALSE(std::filesystem::exists(config_path.string() + ".tmp"));
}

TEST_F(ProcessFixture, ALinkedConfigurationStaysALink) {
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::reply(200, R"({"display_name":"Ada"})"); });
    auto target = home.write("dotfiles/wendlectl.toml", "");
    std::filesystem::create_directories(config_path.parent_path());
    std::filesystem::create_symlink(target, config_path);
    ASSERT_EQ(wendlectl({"login", server.url(), "--name", "a"}, "wmt_t").code, 0);
    ASSERT_EQ(wendlectl({"context", "use", "a"}).code, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(config_path));
    EXPECT_EQ(TempDir::read(target), "current = \"a\"\n\n[contexts.a]\nserver = \"" + server.url() +
                                         "\"\ntoken = \"wmt_t\"\n");
}

TEST_F(ProcessFixture, ADeeplyNestedConfigurationEndsWithAClearError) {
    std::string dotted = "x";
    while (dotted.size() < 100'000) dotted += ".x";
    for (const std::string& text : {dotted + " = 1\n", "[" + dotted + "]\n"}) {
        home.write("config/wendlectl/config.toml", text);
        for (const std::vector<std::string>& args : {std::vector<std::string>{"hosts"}, {"context", "list"}}) {
            Outcome o = wendlectl(args);
            EXPECT_FALSE(o.signaled);
            EXPECT_EQ(o.code, 1);
            EXPECT_EQ(o.err, "error: reading " + config_path.string() + ": nesting deeper than 32\n");
        }
    }
}

TEST_F(ProcessFixture, LoginHelpSaysHowTheTokenIsGiven) {
    Outcome help = wendlectl({"login", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("\nThe API token is never an argument. At a terminal, login asks for it"), std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("first line of standard input"), std::string::npos);
}

TEST_F(ProcessFixture, DispatcherPreparationFailsEveryCommand) {
    // An unknown --context (or WENDLECTL_CONTEXT) fails before the command runs.
    Outcome context = wendlectl({"status", "--context", "nope"});
    EXPECT_EQ(context.code, 1);
    EXPECT_EQ(context.out, "");
    EXPECT_EQ(context.err, "error: no context nope\n");
    vars["WENDLECTL_CONTEXT"] = "gone";
    EXPECT_EQ(wendlectl({"commands"}).err, "error: no context gone\n");
    vars.erase("WENDLECTL_CONTEXT");

    // Without a configuration file `commands` works and no file is made.
    EXPECT_EQ(wendlectl({"commands"}).code, 0);
    EXPECT_FALSE(std::filesystem::exists(config_path));

    home.write("config/wendlectl/config.toml", "current = [\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"commands"}, {"commands", "--json"}, {"mib"}, {"status"}, {"hosts"}}) {
        Outcome o = wendlectl(args);
        EXPECT_EQ(o.code, 1) << args[0];
        EXPECT_EQ(o.out, "") << args[0];
        EXPECT_EQ(o.err.rfind("error: reading " + config_path.string() + ": ", 0), 0u) << o.err;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    }
    // login and context do not load the file through the dispatcher, but they
    // load it too.
    EXPECT_EQ(wendlectl({"context", "list"}).code, 1);
}

TEST_F(ProcessFixture, RequestsOfADispatchedCommand) {
    // No configuration file and no WENDLECTL_SERVER: the first request fails.
    Outcome none = wendlectl({"hosts"});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "error: no server: run `wendlectl login SERVER`, or set WENDLECTL_SERVER\n");

    const std::string body =
        R"({"code":"selector.invalid","diagnostics":[)"
        R"({"level":"spec","severity":"error","code":"a.b","message":"first"},)"
        R"({"level":"spec","severity":"warning","code":"c.d","message":"second","path":"x.y"}],"title":"Bad"})";
    RawHttpServer server([&](const RawRequest&) { return RawHttpServer::reply(422, body); });
    vars["WENDLECTL_SERVER"] = server.url();
    vars["WENDLECTL_TOKEN"] = "wmt_env";
    const std::string err =
        "error: 422 Bad (selector.invalid)\n  error [spec] first (a.b)\n  warning [spec] x.y: second (c.d)\n";

    Outcome json = wendlectl({"-o", "json", "hosts"});
    EXPECT_EQ(json.code, 3);
    EXPECT_EQ(json.out,
              "{\n  \"code\": \"selector.invalid\",\n  \"diagnostics\": [\n    {\n      \"code\": \"a.b\",\n"
              "      \"level\": \"spec\",\n      \"message\": \"first\",\n      \"severity\": \"error\"\n    },\n"
              "    {\n      \"code\": \"c.d\",\n      \"level\": \"spec\",\n      \"message\": \"second\",\n"
              "      \"path\": \"x.y\",\n      \"severity\": \"warning\"\n    }\n  ],\n  \"title\": \"Bad\"\n}\n");
    EXPECT_EQ(json.err, err);

    Outcome table = wendlectl({"hosts"});
    EXPECT_EQ(table.code, 3);
    EXPECT_EQ(table.out, "");
    EXPECT_EQ(table.err, err);
}

}  // namespace
