// A loopback server for the audit benchmark: GET /api/v1/audit/events answers
// page after page of a fixed chain (paged_server.hpp). Every event has
// details (an object, shown as key=value pairs); some have no actor (system
// events) and some no object id.
//
//   bench_audit_server [PAGES [PER_PAGE]]   prints the port, then serves until killed

#include <cstdio>
#include <cstdlib>
#include <string>

#include "paged_server.hpp"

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
    return wm::bench::serve_pages("bench_audit_server", "/api/v1/audit/events",
                                  wm::bench::build_pages(pages, per_page, event_json));
}
