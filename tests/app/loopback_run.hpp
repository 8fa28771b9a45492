#pragma once
// wendlectl as a whole process against a loopback server: a home of its own,
// the server and a token from the environment; and the request target the
// server saw.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "raw_http_server.hpp"
#include "spawn_process.hpp"
#include "temp_dir.hpp"

namespace wm::testing {

// Runs in `cwd` when one is given.
inline Outcome run_wendlectl(const std::string& server, const std::vector<std::string>& args,
                             Stdout mode = Stdout::Captured,
                             const std::optional<std::filesystem::path>& cwd = std::nullopt) {
    api::testing::TempDir home;
    std::vector<std::string> env = isolated_environment();
    env.push_back("HOME=" + home.path().string());
    env.push_back("WENDLECTL_SERVER=" + server);
    env.push_back("WENDLECTL_TOKEN=tok-1");
    return spawn_process(WENDLECTL_PATH, args, std::move(env), std::nullopt, mode, cwd);
}

inline Outcome run_wendlectl(const std::string& server, const std::vector<std::string>& args,
                             const std::filesystem::path& cwd) {
    return run_wendlectl(server, args, Stdout::Captured, cwd);
}

// "GET /path?query" of a request.
inline std::string target_of(const api::testing::RawRequest& request) {
    std::string line = request.request_line();
    return line.substr(0, line.rfind(' '));
}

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

}  // namespace wm::testing
