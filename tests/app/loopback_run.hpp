#pragma once
// wendlectl as a whole process against a loopback server: a home of its own,
// the server and a token from the environment; and the request target the
// server saw.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "raw_http_server.hpp"
#include "spawn_process.hpp"
#include "temp_dir.hpp"

namespace wm::testing {

// Runs in `cwd` when one is given; `started` gets the process id.
inline Outcome run_wendlectl(const std::string& server, const std::vector<std::string>& args,
                             Stdout mode = Stdout::Captured,
                             const std::optional<std::filesystem::path>& cwd = std::nullopt,
                             const std::function<void(pid_t)>& started = {}) {
    api::testing::TempDir home;
    std::vector<std::string> env = isolated_environment();
    env.push_back("HOME=" + home.path().string());
    env.push_back("WENDLECTL_SERVER=" + server);
    env.push_back("WENDLECTL_TOKEN=tok-1");
    return spawn_process(WENDLECTL_PATH, args, std::move(env), std::nullopt, mode, cwd, started);
}

inline Outcome run_wendlectl(const std::string& server, const std::vector<std::string>& args,
                             const std::filesystem::path& cwd) {
    return run_wendlectl(server, args, Stdout::Captured, cwd);
}

// "GET /path?query" of a request.
inline std::string target_of(const api::testing::RawRequest& request) { return request.target(); }

// A server that answers each "METHOD /path?query" from `replies` (200 with
// the body, 204 for an empty one) and anything else with a 404.
inline api::testing::RawHttpServer scripted_server(const std::map<std::string, std::string>& replies) {
    using api::testing::RawHttpServer;
    return RawHttpServer([&replies](const api::testing::RawRequest& request) {
        auto found = replies.find(target_of(request));
        if (found == replies.end()) return RawHttpServer::reply(404, R"({"title": "Not Found"})");
        return RawHttpServer::reply(found->second.empty() ? 204 : 200, found->second);
    });
}

// A request as it should reach the server: "METHOD /path?query" and its body
// bytes (empty: none). A body goes with its "content-type", a POST with one
// "idempotency-key"; nothing else carries either.
struct WireRequest {
    std::string target;
    std::string body = "";
    std::string content_type = "application/json";
};

inline void expect_on_wire(const api::testing::RawHttpServer& server, const std::vector<WireRequest>& sent,
                           const std::string& what) {
    const std::vector<api::testing::RawRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), sent.size()) << what;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const WireRequest& want = sent[i];
        EXPECT_EQ(target_of(requests[i]), want.target) << what;
        EXPECT_EQ(requests[i].body, want.body) << want.target;
        EXPECT_EQ(requests[i].values("content-type"),
                  want.body.empty() ? std::vector<std::string>{} : std::vector<std::string>{want.content_type})
            << want.target;
        EXPECT_EQ(requests[i].values("idempotency-key").size(), want.target.starts_with("POST ") ? 1u : 0u)
            << want.target;
    }
}

}  // namespace wm::testing
