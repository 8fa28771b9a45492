#pragma once
// wendlectl as a whole process against a loopback server: a home of its own,
// the server and a token from the environment; and the request target the
// server saw.

#include <string>
#include <vector>

#include "raw_http_server.hpp"
#include "spawn_process.hpp"
#include "temp_dir.hpp"

namespace wm::testing {

inline Outcome run_wendlectl(const std::string& server, const std::vector<std::string>& args) {
    api::testing::TempDir home;
    std::vector<std::string> env = isolated_environment();
    env.push_back("HOME=" + home.path().string());
    env.push_back("WENDLECTL_SERVER=" + server);
    env.push_back("WENDLECTL_TOKEN=tok-1");
    return spawn_process(WENDLECTL_PATH, args, std::move(env));
}

// "GET /path?query" of a request.
inline std::string target_of(const api::testing::RawRequest& request) {
    std::string line = request.request_line();
    return line.substr(0, line.rfind(' '));
}

}  // namespace wm::testing
