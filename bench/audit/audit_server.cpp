// A loopback server for the audit benchmark: GET /api/v1/audit/events answers
// page after page of a fixed chain (cursor "p1" to "p{pages-1}"), the pages
// built once at start-up so the server costs next to nothing per request.
// Every event has details (an object, shown as key=value pairs); some have no
// actor (system events) and some no object id.
//
//   bench_audit_server [PAGES [PER_PAGE]]   prints the port, then serves until killed

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <httplib.h>

namespace {

const char* const kActions[] = {"login", "agent.enroll", "rollout.start", "spec.push", "token.create", "zone.delete"};
const char* const kKinds[] = {"user", "agent", "rollout", "spec", "token", "network-zone"};

std::string event_json(int n) {
    const int which = n % 6;
    std::string actor = n % 13 == 0 ? "null" : "\"u-" + std::to_string(n % 977) + "\"";
    std::string object_id = n % 29 == 0 ? "null" : "\"" + std::string(kKinds[which]) + "-" + std::to_string(n % 4099) + "\"";
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "{\"seq\":%d,\"ts\":\"2026-12-%02dT%02d:%02d:%02d.%06dZ\",\"actor_id\":%s,\"action\":\"%s\","
                  "\"object_kind\":\"%s\",\"object_id\":%s,"
                  "\"details\":{\"ip\":\"10.%d.%d.%d\",\"request_id\":\"r%08x\",\"via\":\"%s\"},"
                  "\"hash\":\"%016x%016x\"}",
                  n + 1, 1 + n / 86400 % 28, n / 3600 % 24, n / 60 % 60, n % 60, (n * 7919) % 1000000, actor.c_str(),
                  kActions[which], kKinds[which], object_id.c_str(), n % 256, n / 256 % 256, n % 251,
                  static_cast<unsigned>(n) * 2654435761u, n % 3 ? "api" : "console",
                  static_cast<unsigned>(n) * 40503u, static_cast<unsigned>(n) ^ 0x5bd1e995u);
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    int pages = argc > 1 ? std::atoi(argv[1]) : 100;
    int per_page = argc > 2 ? std::atoi(argv[2]) : 1000;
    std::vector<std::string> bodies;
    for (int p = 0; p < pages; ++p) {
        std::string body = "{\"items\":[";
        for (int i = 0; i < per_page; ++i) {
            if (i) body += ',';
            body += event_json(p * per_page + i);
        }
        body += "],\"next_cursor\":";
        body += p + 1 < pages ? "\"p" + std::to_string(p + 1) + "\"" : std::string("null");
        body += "}";
        bodies.push_back(std::move(body));
    }

    httplib::Server server;
    server.Get("/api/v1/audit/events", [&](const httplib::Request& request, httplib::Response& response) {
        int page = 0;
        if (request.has_param("cursor")) {
            std::string cursor = request.get_param_value("cursor");
            page = cursor.size() > 1 && cursor[0] == 'p' ? std::atoi(cursor.c_str() + 1) : -1;
        }
        if (page < 0 || page >= pages) {
            response.status = 400;
            response.set_content("{\"title\":\"bad request\"}", "application/json");
            return;
        }
        response.set_content(bodies[static_cast<std::size_t>(page)], "application/json");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "bench_audit_server: cannot bind a loopback port\n");
        return 1;
    }
    std::printf("%d\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
