#pragma once
// A loopback server that answers "METHOD /path?query" from a table the test
// fills (anything else is a 404), with what it was asked and sent.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "raw_http_server.hpp"
#include "wm/core/json.hpp"

namespace wm::commands::testing {

struct ScriptedServer {
    std::mutex mutex;
    // "METHOD /path?query" to a whole raw reply.
    std::map<std::string, std::string> replies;
    api::testing::RawHttpServer server{[this](const api::testing::RawRequest& r) { return respond(r); }};

    static std::string target_of(const api::testing::RawRequest& r) {
        std::string line = r.request_line();
        return line.substr(0, line.rfind(' '));
    }
    std::string respond(const api::testing::RawRequest& r) {
        std::lock_guard lock(mutex);
        auto found = replies.find(target_of(r));
        if (found == replies.end()) return api::testing::RawHttpServer::reply(404, R"({"title":"Not Found"})");
        return found->second;
    }
    // Answers `target` with the whole raw reply.
    void answer_raw(const std::string& target, std::string raw) {
        std::lock_guard lock(mutex);
        replies[target] = std::move(raw);
    }
    void answer(const std::string& target, const std::string& body, int status = 200,
                const std::string& headers = "content-type: application/json\r\n") {
        answer_raw(target, api::testing::RawHttpServer::reply(status, body, headers));
    }
    std::vector<std::string> asked() const {
        std::vector<std::string> out;
        for (const api::testing::RawRequest& r : server.requests()) out.push_back(target_of(r));
        return out;
    }
    std::string sent_text(std::size_t index) const { return server.requests().at(index).body; }
    Json sent_body(std::size_t index = 0) const { return json::parse(sent_text(index)).value(); }
};

}  // namespace wm::commands::testing
