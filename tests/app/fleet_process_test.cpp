// The fleet commands as whole processes against a loopback server: the
// context taken from the environment, every page fetched, what reaches which
// stream and the exit code.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loopback_run.hpp"
#include "wm/core/json.hpp"

namespace {

using wm::api::testing::RawHttpServer;
using wm::api::testing::RawRequest;
using wm::testing::Outcome;
using wm::testing::run_wendlectl;
using wm::testing::target_of;

TEST(FleetProcess, AgentsFollowsEveryPageWithTheContextsToken) {
    RawHttpServer server([](const RawRequest& request) {
        if (target_of(request).find("cursor=") == std::string::npos) {
            return RawHttpServer::reply(200, R"({"items": [{"host_name": "web-1", "kind": "vector"}],
                                                 "next_cursor": "c 2"})");
        }
        return RawHttpServer::reply(200, R"({"items": [{"host_name": "db-1", "kind": "telegraf"}]})");
    });
    Outcome r = run_wendlectl(server.url(), {"agents", "--kind", "vector,telegraf"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "HOST   KIND      VERSION  HEALTH  SYNC  DESIRED  APPLIED  FLAGS\n"
              "web-1  vector    -        -       -     -        -        -\n"
              "db-1   telegraf  -        -       -     -        -        -\n");
    std::vector<RawRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(target_of(requests[0]), "GET /api/v1/agents?kind=vector%2Ctelegraf&limit=1000");
    EXPECT_EQ(target_of(requests[1]), "GET /api/v1/agents?kind=vector%2Ctelegraf&limit=1000&cursor=c%202");
    EXPECT_EQ(requests[1].values("authorization"), std::vector<std::string>{"Bearer tok-1"});
}

TEST(FleetProcess, HostNamesCannotDriveTheTerminal) {
    // Escape sequences that clear the screen and set the window title, a bell,
    // a line feed that would forge a row, NUL, a right-to-left override and a
    // C1 control sequence introducer.
    const std::string body =
        R"({"items": [{"name": "web\u001b[2J\u001b]0;owned\u0007\n\u0000\u202e1", "kind": "vm"},
                      {"name": "db", "kind": "vm", "labels": {"env": "prod\u009b31m"}}]})";
    RawHttpServer server([&](const RawRequest&) { return RawHttpServer::reply(200, body); });

    Outcome table = run_wendlectl(server.url(), {"hosts"});
    EXPECT_EQ(table.code, 0) << table.err;
    EXPECT_EQ(table.err, "");
    const std::string shown = R"(web\x1b[2J\x1b]0;owned\x07\n\x00\u{202e}1)";
    ASSERT_EQ(shown.size(), 41u);
    EXPECT_EQ(table.out, "NAME" + std::string(39, ' ') + "KIND  OWNER  LAST SEEN  LABELS\n" +
                             shown + "  vm    -      -          -\n" +
                             "db" + std::string(41, ' ') + R"(vm    -      -          env=prod\u{9b}31m)" + "\n");

    // JSON output keeps the text: the same value the server sent.
    Outcome json = run_wendlectl(server.url(), {"-o", "json", "hosts"});
    EXPECT_EQ(json.code, 0) << json.err;
    auto printed = wm::json::parse(json.out);
    ASSERT_TRUE(printed) << json.out;
    EXPECT_EQ(printed->at("items"), wm::json::parse(body)->at("items"));
    EXPECT_EQ(printed->at("items").at(0).at("name").get<std::string>(),
              std::string("web\x1b[2J\x1b]0;owned\x07\n") + '\0' + "\u202e1");
}

TEST(FleetProcess, ARefusedChangeEndsWithThreeAndTheBodyInJsonMode) {
    RawHttpServer server([](const RawRequest&) {
        return RawHttpServer::reply(409, R"({"code": "conflict", "title": "Conflict", "detail": "label is owned"})",
                                    "content-type: application/problem+json\r\n");
    });
    Outcome r = run_wendlectl(server.url(), {"-o", "json", "host", "label", "rack 7", "env=prod"});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(wm::json::parse(r.out).value(),
              wm::json::parse(R"({"code": "conflict", "title": "Conflict", "detail": "label is owned"})").value());
    EXPECT_EQ(r.err, "error: 409 label is owned (conflict)\n");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(target_of(server.requests()[0]), "PATCH /api/v1/hosts/rack%207");
    EXPECT_EQ(server.requests()[0].body, R"({"manual_labels":{"env":"prod"}})");
}

TEST(FleetProcess, UsageListReportsACollectionErrorAfterTheTable) {
    RawHttpServer server([](const RawRequest&) {
        return RawHttpServer::reply(200, R"({"items": [{"host_name": "pc-1", "runner": {"usage": {"error": "denied"}}}]})");
    });
    Outcome r = run_wendlectl(server.url(), {"usage", "list"});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, "HOST  COLLECTED  PRODUCTS  ERROR\npc-1  -          -         denied\nhosts collecting: 1\n");
}

TEST(FleetProcess, ABadSelectorIsAUsageErrorBeforeAnyRequest) {
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::reply(200, "{}"); });
    Outcome r = run_wendlectl(server.url(), {"hosts", "--selector", "stage in (prod"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("error: invalid selector: ", 0), 0u) << r.err;
    EXPECT_TRUE(server.requests().empty());
}

TEST(FleetProcess, AListingWithAPageThatIsNotJsonPrintsNothing) {
    // Page 2 is a proxy's sign-in page with status 200.
    RawHttpServer server([](const RawRequest& request) {
        if (target_of(request).find("cursor=") == std::string::npos) {
            return RawHttpServer::reply(200, R"({"items": [{"name": "web-1"}], "next_cursor": "p2"})");
        }
        return RawHttpServer::reply(200, "<html><body>Please sign in</body></html>", "content-type: text/html\r\n");
    });
    for (const char* output : {"table", "json"}) {
        Outcome r = run_wendlectl(server.url(), {"-o", output, "hosts"});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "error: page 2 of /api/v1/hosts is not a JSON object\n");
    }
}

TEST(FleetProcess, ARepeatedCursorEndsTheListing) {
    RawHttpServer server([](const RawRequest&) {
        return RawHttpServer::reply(200, R"({"items": [{"host_name": "web-1"}], "next_cursor": "same"})");
    });
    Outcome r = run_wendlectl(server.url(), {"agents"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error: the server repeated page cursor \"same\"\n");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST(FleetProcess, DotSegmentsNeverReachAnotherEndpoint) {
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::reply(200, "{}"); });
    const std::vector<std::vector<std::string>> refused = {
        {"host", "forget", ""},           {"host", "forget", "."},         {"host", "forget", ".."},
        {"host", "show", ".."},           {"host", "label", ".", "a=b"},   {"host", "set-availability", "..", "always_on"},
        {"usage", "show", ".."},
    };
    for (const auto& args : refused) {
        Outcome r = run_wendlectl(server.url(), args);
        EXPECT_EQ(r.code, 2) << args[0] << " " << args[1] << " " << args[2];
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.ends_with(" is not a valid host\n")) << r.err;
    }
    EXPECT_EQ(run_wendlectl(server.url(), {"host", "forget", ".."}).err, "error: \"..\" is not a valid host\n");
    EXPECT_EQ(run_wendlectl(server.url(), {"host", "forget", ""}).err, "error: \"\" is not a valid host\n");
    EXPECT_TRUE(server.requests().empty());

    // Dots inside a name, or more than two, are names: sent encoded, never squashed.
    EXPECT_EQ(run_wendlectl(server.url(), {"host", "forget", "..."}).code, 0);
    EXPECT_EQ(run_wendlectl(server.url(), {"host", "forget", "a..b"}).code, 0);
    std::vector<RawRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(target_of(requests[0]), "DELETE /api/v1/hosts/%2E%2E%2E");
    EXPECT_EQ(target_of(requests[1]), "DELETE /api/v1/hosts/a..b");
}

TEST(FleetProcess, ArgumentsThatAreNotUtf8SendNothing) {
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::reply(200, "{}"); });
    const std::vector<std::vector<std::string>> cases = {
        {"host", "label", "web-1", "env=\xff"},
        {"host", "forget", "web\xff"},
        {"hosts", "--kind", "server\xc3"},
        {"agents", "--selector", "env=\xff"},
    };
    for (const auto& args : cases) {
        Outcome r = run_wendlectl(server.url(), args);
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_NE(r.err.find("not valid UTF-8"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(FleetProcess, ARedirectAfterAChangeIsNotFollowed) {
    RawHttpServer server([](const RawRequest& request) {
        if (target_of(request).starts_with("PATCH")) {
            return RawHttpServer::reply(303, "", "location: /api/v1/hosts/web-1/labels\r\n");
        }
        return RawHttpServer::reply(200, R"({"manual_labels": {}})");
    });
    Outcome r = run_wendlectl(server.url(), {"host", "label", "web-1", "env=prod"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error: PATCH " + server.url() +
                         "/api/v1/hosts/web-1: the server answered 303 with location /api/v1/hosts/web-1/labels: "
                         "a redirect after PATCH is not followed\n");
    ASSERT_EQ(server.requests().size(), 1u);
}

// The HTTP library comes with the first request: commands that reach no
// server never load it, and one that does gets it loaded and answered.
TEST(FleetProcess, TheHttpLibraryIsLoadedOnlyForARequest) {
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::reply(200, R"({"items": []})"); });
    auto loads_curl = [&](const std::vector<std::string>& args) {
        wm::api::testing::TempDir home;
        std::vector<std::string> env = wm::testing::isolated_environment();
        env.push_back("HOME=" + home.path().string());
        env.push_back("WENDLECTL_SERVER=" + server.url());
        env.push_back("WENDLECTL_TOKEN=tok-1");
        env.push_back("LD_DEBUG=files");
        Outcome r = wm::testing::spawn_process(WENDLECTL_PATH, args, std::move(env), std::nullopt,
                                               wm::testing::Stdout::Captured, home.path());
        return std::make_pair(r.code, r.err.find("libcurl") != std::string::npos);
    };
    EXPECT_EQ(loads_curl({"--version"}), std::make_pair(0, false));
    EXPECT_EQ(loads_curl({"commands", "--json"}), std::make_pair(0, false));
    EXPECT_EQ(loads_curl({"status"}).second, false);
    EXPECT_EQ(loads_curl({"hosts"}), std::make_pair(0, true));
}

}  // namespace
