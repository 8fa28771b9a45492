#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "error_text.hpp"
#include "raw_http_server.hpp"
#include "wm/api/config.hpp"
#include "wm/api/env_settings.hpp"
#include "wm/api/http_client.hpp"
#include "wm/api/retry.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"

namespace wm::api {
namespace {

using testing::RawHttpServer;
using testing::RawRequest;

using testing::error_text;

std::shared_ptr<HttpClient> client_for(const std::string& server, std::optional<std::string> token = "wmt_t") {
    return HttpClient::create(server, std::move(token), std::nullopt);
}

TEST(HttpClient, SendsUserAgentBearerAndHeadersInOrder) {
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::reply(200, R"({"ok":true})"); });
    auto client = client_for(server.url() + "/base///");
    EXPECT_EQ(client->server_url(), server.url() + "/base");
    auto request = ApiRequest(ApiMethod::GET, "/api/v1/me?x=1")
                       .with_header_str("x-a", "1")
                       .with_header_str("x-b", "2")
                       .with_header_str("x-a", "3")
                       .with_header_str("x-empty", "");
    auto response = client->send(request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"({"ok":true})");

    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.request_line(), "GET /base/api/v1/me?x=1 HTTP/1.1");
    EXPECT_EQ(seen.values("user-agent"), std::vector<std::string>{"wendlectl/1.1.0"});
    EXPECT_EQ(seen.values("accept"), std::vector<std::string>{"*/*"});
    EXPECT_EQ(seen.values("x-a"), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(seen.values("x-empty"), std::vector<std::string>{""});
    EXPECT_TRUE(seen.values("content-type").empty());
    std::vector<std::string> ours;
    for (const auto& line : seen.header_lines()) {
        if (line.starts_with("authorization") || line.starts_with("x-")) ours.push_back(line);
    }
    EXPECT_EQ(ours, (std::vector<std::string>{"authorization: Bearer wmt_t", "x-a: 1", "x-b: 2", "x-a: 3",
                                              "x-empty:"}));
}

TEST(HttpClient, BodiesAndMethods) {
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::reply(204, ""); });
    auto client = client_for(server.url());
    client->send(ApiRequest(ApiMethod::POST, "/p").with_json_body(Json::object()));
    ApiRequest raw(ApiMethod::PUT, "/u");
    raw.body = std::string("a\0b", 3);
    client->send(raw);
    client->send(ApiRequest(ApiMethod::DELETE, "/d"));
    client->send(ApiRequest(ApiMethod::PATCH, "/x").with_header_str("content-type", "text/csv"));
    client->send(ApiRequest(ApiMethod::POST, "/empty"));

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].request_line(), "POST /p HTTP/1.1");
    EXPECT_EQ(seen[0].body, "{}");
    EXPECT_EQ(seen[0].values("content-type"), std::vector<std::string>{"application/json"});
    EXPECT_EQ(seen[1].request_line(), "PUT /u HTTP/1.1");
    EXPECT_EQ(seen[1].body, std::string("a\0b", 3));
    EXPECT_TRUE(seen[1].values("content-type").empty());
    EXPECT_TRUE(seen[1].values("expect").empty());
    EXPECT_EQ(seen[2].request_line(), "DELETE /d HTTP/1.1");
    EXPECT_EQ(seen[3].request_line(), "PATCH /x HTTP/1.1");
    EXPECT_EQ(seen[3].values("content-type"), std::vector<std::string>{"text/csv"});
    EXPECT_EQ(seen[4].request_line(), "POST /empty HTTP/1.1");
    EXPECT_TRUE(seen[4].values("content-type").empty());
    EXPECT_EQ(seen[4].values("content-length"), std::vector<std::string>{"0"});
}

TEST(HttpClient, ErrorStatusesAndResponseHeaders) {
    RawHttpServer server([](const RawRequest&) {
        return RawHttpServer::reply(404, "nope", "X-One: a\r\nETag: \"e1\"\r\nx-one: b\r\nX-Bin: caf\xC3\xA9\r\n");
    });
    auto response = client_for(server.url())->send(ApiRequest(ApiMethod::GET, "/x"));
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body, "nope");
    HeaderList ours;
    for (const auto& h : response.headers) {
        if (h.first.starts_with("x-") || h.first == "etag") ours.push_back(h);
    }
    EXPECT_EQ(ours, (HeaderList{{"x-one", "a"}, {"x-one", "b"}, {"etag", "\"e1\""}, {"x-bin", ""}}));
}

TEST(HttpClient, MissingServerTokenOrAgentUrl) {
    auto no_server = HttpClient::create(std::nullopt, "wmt_t", std::nullopt);
    EXPECT_FALSE(no_server->server_url());
    EXPECT_EQ(error_text([&] { no_server->send(ApiRequest(ApiMethod::GET, "/api/v1/me")); }),
              "no server: run `wendlectl login SERVER`, or set WENDLECTL_SERVER");
    auto nothing = HttpClient::create(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(error_text([&] { nothing->send(ApiRequest(ApiMethod::GET, "/x")); }).substr(0, 10), "no server:");
    auto no_token = HttpClient::create("http://127.0.0.1:9", std::nullopt, std::nullopt);
    EXPECT_EQ(error_text([&] { no_token->send(ApiRequest(ApiMethod::GET, "/api/v1/me")); }),
              "no API token: run `wendlectl login SERVER`, or set WENDLECTL_TOKEN");
    ApiRequest agent(ApiMethod::POST, "/agent/v1/vector/enroll");
    agent.agent_target = AgentTarget{};
    EXPECT_EQ(error_text([&] { nothing->send(agent); }), "no agent URL");
}

TEST(HttpClient, AgentRequestsNeverCarryTheApiToken) {
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::reply(200, "{}"); });
    auto client = client_for(server.url() + "/");
    ApiRequest plain(ApiMethod::POST, "/agent/v1/vector/enroll");
    plain.agent_target = AgentTarget{};
    client->send(plain);
    ApiRequest own = ApiRequest(ApiMethod::POST, "/agent/v1/x").with_header_str("authorization", "Bearer enroll");
    own.agent_target = AgentTarget{server.url(), std::nullopt};
    client->send(own);
    auto api = ApiRequest(ApiMethod::GET, "/api/v1/me").with_header_str("authorization", "Other");
    client->send(api);

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].request_line(), "POST /agent/v1/vector/enroll HTTP/1.1");
    EXPECT_TRUE(seen[0].values("authorization").empty());
    EXPECT_EQ(seen[1].values("authorization"), std::vector<std::string>{"Bearer enroll"});
    EXPECT_EQ(seen[2].values("authorization"), (std::vector<std::string>{"Bearer wmt_t", "Other"}));
}

TEST(HttpClient, HeadersWithControlCharactersAreRefusedBeforeSending) {
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::reply(200, ""); });
    auto client = client_for(server.url());
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"x-a", "1\r\nx-injected: 1"}, {"x-a", std::string("a\0b", 3)}, {"x-a", "a\x7f"},
        {"x a", "1"},                  {"", "1"},                       {"x-a\n", "1"},
    };
    for (const auto& header : bad) {
        auto text = error_text(
            [&] { client->send(ApiRequest(ApiMethod::GET, "/x").with_header(header.first, header.second)); });
        EXPECT_TRUE(text.starts_with("GET " + server.url() + "/x: invalid ")) << text;
        EXPECT_EQ(text.find("injected"), std::string::npos);
    }
    auto bad_token = client_for(server.url(), "wmt_\nx");
    auto text = error_text([&] { bad_token->send(ApiRequest(ApiMethod::GET, "/x")); });
    EXPECT_EQ(text, "GET " + server.url() + "/x: invalid value for header authorization");
    // Tabs are allowed in values.
    client->send(ApiRequest(ApiMethod::GET, "/ok").with_header_str("x-tab", "a\tb"));
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].values("x-tab"), std::vector<std::string>{"a\tb"});
}

TEST(HttpClient, ConnectionFailureNamesTheRequestWithoutCredentials) {
    // A port nothing listens on: bind one, then close it.
    int port = 0;
    {
        RawHttpServer probe([](const RawRequest&) { return std::string(); });
        port = probe.port();
    }
    auto client = client_for("http://alice:s3cret@127.0.0.1:" + std::to_string(port));
    auto text = error_text([&] { client->send(ApiRequest(ApiMethod::GET, "/api/v1/me")); });
    EXPECT_TRUE(text.starts_with("GET http://127.0.0.1:" + std::to_string(port) + "/api/v1/me: ")) << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
}

TEST(HttpClient, TimeoutIsTotalAndCarriesTheContext) {
    EXPECT_EQ(HttpClient::create("http://x", "t", std::nullopt)->settings().timeout, std::chrono::seconds(300));
    RawHttpServer silent([](const RawRequest&) { return std::string(); });
    auto client = HttpClient::create(silent.url(), "t", std::nullopt, HttpSettings{std::chrono::milliseconds(300)});
    auto text = error_text([&] { client->send(ApiRequest(ApiMethod::GET, "/slow")); });
    EXPECT_TRUE(text.starts_with("GET " + silent.url() + "/slow: ")) << text;
    EXPECT_NE(text.find("timed out"), std::string::npos) << text;
}

// A long poll that the server holds: under a Watch, Ctrl-C ends the request
// at once with the interrupted failure, which is not asked again; answers
// and refusals under a Watch are those of any request.
TEST(HttpClient, ACtrlCStopsARequestSentUnderAWatch) {
    using namespace std::chrono_literals;
    RawHttpServer server([](const RawRequest& r) {
        if (r.request_line().starts_with("GET /now ")) return RawHttpServer::reply(200, R"({"ok":true})");
        return std::string();  // held until the server goes
    });
    auto client = HttpClient::create(server.url(), "t", std::nullopt, HttpSettings{std::chrono::milliseconds(30000)});
    Interrupt& interrupt = SignalInterrupt::instance();
    {
        Interrupt::Watch watch = interrupt.watch();
        ApiResponse answer = send_with_retry(*client, ApiRequest(ApiMethod::GET, "/now"), interrupt);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, R"({"ok":true})");

        std::thread ctrl_c([&server] {
            for (int i = 0; i < 500 && server.requests().size() < 2; ++i) std::this_thread::sleep_for(20ms);
            std::this_thread::sleep_for(200ms);
            ::kill(::getpid(), SIGINT);
        });
        auto start = std::chrono::steady_clock::now();
        std::optional<Error> failure;
        try {
            send_with_retry(*client, ApiRequest(ApiMethod::GET, "/held?wait=60s"), interrupt);
        } catch (const Error& e) {
            failure = e;
        }
        auto took = std::chrono::steady_clock::now() - start;
        ctrl_c.join();
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(is_interrupted(*failure)) << failure->full_text();
        EXPECT_EQ(failure->full_text(), "interrupted");
        EXPECT_TRUE(watch.fired());
        EXPECT_LT(took, 10s);  // far below the request's own 30 s limit
    }
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST(HttpClient, LostBodyIsTheClientErrorAlone) {
    RawHttpServer cut([](const RawRequest&) {
        return std::string("HTTP/1.1 200 OK\r\ncontent-length: 100\r\nconnection: close\r\n\r\nonly ten b");
    });
    auto text = error_text([&] { client_for(cut.url())->send(ApiRequest(ApiMethod::GET, "/x")); });
    EXPECT_NE(text, "<no error>");
    EXPECT_FALSE(text.starts_with("GET ")) << text;
}

TEST(HttpClient, RedirectKeepsTokenOnSameOriginOnly) {
    RawHttpServer other([](const RawRequest&) { return RawHttpServer::reply(200, "other"); });
    std::string other_url = other.url();
    RawHttpServer first([&](const RawRequest& r) {
        if (r.request_line().starts_with("GET /same ")) return RawHttpServer::reply(200, "same");
        if (r.request_line().starts_with("GET /to-same ")) {
            return RawHttpServer::reply(302, "", "location: /same\r\n");
        }
        return RawHttpServer::reply(302, "", "location: " + other_url + "/landing\r\n");
    });
    auto client = client_for(first.url());

    EXPECT_EQ(client->send(ApiRequest(ApiMethod::GET, "/to-same")).body, "same");
    auto seen = first.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].values("authorization"), std::vector<std::string>{"Bearer wmt_t"});

    auto response = client->send(ApiRequest(ApiMethod::GET, "/away").with_header_str("x-keep", "1"));
    EXPECT_EQ(response.body, "other");
    auto landed = other.requests();
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_EQ(landed[0].request_line(), "GET /landing HTTP/1.1");
    EXPECT_TRUE(landed[0].values("authorization").empty());
    EXPECT_EQ(landed[0].values("user-agent"), std::vector<std::string>{"wendlectl/1.1.0"});
}

TEST(HttpClient, RedirectLimitsAndSchemes) {
    RawHttpServer loop([](const RawRequest&) { return RawHttpServer::reply(302, "", "location: /again\r\n"); });
    auto text = error_text([&] { client_for(loop.url())->send(ApiRequest(ApiMethod::GET, "/start")); });
    EXPECT_TRUE(text.starts_with("GET " + loop.url() + "/start: ")) << text;
    EXPECT_EQ(loop.requests().size(), 11u);

    RawHttpServer file([](const RawRequest&) { return RawHttpServer::reply(302, "", "location: file:///etc/passwd\r\n"); });
    text = error_text([&] { client_for(file.url())->send(ApiRequest(ApiMethod::GET, "/f")); });
    EXPECT_TRUE(text.starts_with("GET " + file.url() + "/f: ")) << text;
}

TEST(HttpClient, RedirectsThatWouldChangeAMethodAreNotFollowed) {
    RawHttpServer server([](const RawRequest& r) {
        std::string line = r.request_line();
        if (line.find(" /moved") != std::string::npos) return RawHttpServer::reply(200, "moved:" + r.body);
        std::string status = line.substr(line.find("/s") + 2, 3);
        return RawHttpServer::reply(std::stoi(status), "", "location: /moved\r\n");
    });
    auto client = client_for(server.url());
    for (ApiMethod method : {ApiMethod::POST, ApiMethod::PUT, ApiMethod::PATCH, ApiMethod::DELETE}) {
        for (const char* status : {"301", "302", "303"}) {
            const std::string path = std::string("/s") + status;
            auto text = error_text([&] { client->send(ApiRequest(method, path).with_json_body(Json::object())); });
            EXPECT_EQ(text, std::string(method_name(method)) + " " + server.url() + path + ": the server answered " +
                                status + " with location /moved: a redirect after " + method_name(method) +
                                " is not followed");
        }
    }
    EXPECT_EQ(server.requests().size(), 12u);
    // GET follows them all; 307 and 308 repeat the method with its body.
    EXPECT_EQ(client->send(ApiRequest(ApiMethod::GET, "/s303")).body, "moved:");
    EXPECT_EQ(client->send(ApiRequest(ApiMethod::PATCH, "/s307").with_json_body(Json::object())).body, "moved:{}");
    EXPECT_EQ(client->send(ApiRequest(ApiMethod::POST, "/s308").with_json_body(Json::object())).body, "moved:{}");
}

class ProxyEnv {
public:
    ProxyEnv(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~ProxyEnv() { ::unsetenv(name_); }

private:
    const char* name_;
};

TEST(HttpClient, UpperCaseHttpProxyAndNoProxy) {
    testing::clear_proxy_environment();
    RawHttpServer proxy([](const RawRequest&) { return RawHttpServer::reply(200, "via proxy"); });
    RawHttpServer direct([](const RawRequest&) { return RawHttpServer::reply(200, "direct"); });
    ProxyEnv env("HTTP_PROXY", proxy.url());
    // 127.0.0.2 is loopback too; nothing listens there, so only the proxy can answer.
    auto response = client_for("http://127.0.0.2:1")->send(ApiRequest(ApiMethod::GET, "/api/v1/me"));
    EXPECT_EQ(response.body, "via proxy");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].request_line(), "GET http://127.0.0.2:1/api/v1/me HTTP/1.1");

    ProxyEnv bypass("NO_PROXY", "127.0.0.1");
    EXPECT_EQ(client_for(direct.url())->send(ApiRequest(ApiMethod::GET, "/x")).body, "direct");
    EXPECT_EQ(proxy.requests().size(), 1u);
}

TEST(ClientForContext, ResolvesThenBuilds) {
    Config config;
    config.set_context("a", Ctx{"https://a.example/", "wmt_a", std::nullopt});
    EnvSettings env;
    EXPECT_EQ(client_for_context(config, std::nullopt, env)->server_url(), "https://a.example");
    env.server = "http://env.example";
    EXPECT_EQ(client_for_context(config, "a", env)->server_url(), "http://env.example");
    EXPECT_EQ(error_text([&] { client_for_context(config, "b", env); }), "no context b");
    env.ca_cert = std::filesystem::path("/nonexistent/ca.pem");
    EXPECT_EQ(error_text([&] { client_for_context(config, std::nullopt, env); }).rfind("reading /nonexistent/ca.pem: ", 0),
              0u);
}

TEST(StripUrlCredentials, RemovesUserInfo) {
    EXPECT_EQ(strip_url_credentials("GET https://u:p@host:1/x?y=a@b"), "GET https://host:1/x?y=a@b");
    EXPECT_EQ(strip_url_credentials("a http://u@h b https://h2/c"), "a http://h b https://h2/c");
    EXPECT_EQ(strip_url_credentials("no url here"), "no url here");
}

}  // namespace
}  // namespace wm::api
