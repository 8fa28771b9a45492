// A loopback server for the fleet benchmarks: GET /api/v1/agents answers page
// after page of a fixed listing (paged_server.hpp). The listing is of agents
// of every kind, or of wendlemarch-agent runners (asked for with
// kind=wendlemarch-agent), which come in an order unrelated to their pools;
// some have no pool label and some have the pool "-".
//
//   bench_fleet_server [PAGES [PER_PAGE [agents|runners]]]
//                                           prints the port, then serves until killed

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "paged_server.hpp"

namespace {

const char* const kKinds[] = {"telegraf", "vector", "logstash", "alloy", "otelcol", "elastic-agent"};
const char* const kHealth[] = {"healthy", "healthy", "healthy", "degraded", "unhealthy"};

std::string agent_json(int n) {
    char buffer[768];
    const char* kind = kKinds[n % 6];
    bool out_of_sync = n % 7 == 0;
    std::snprintf(buffer, sizeof buffer,
                  "{\"id\":\"ag-%08d\",\"host_name\":\"host-%06d.example.net\",\"kind\":\"%s\",\"version\":\"1.%d.%d\","
                  "\"health\":\"%s\",\"sync\":\"%s\",%s\"desired\":{\"revision\":%d,\"hash\":\"9f2c1a7be4d05c3318aa\"},"
                  "\"applied\":{\"revision\":%d,\"hash\":\"0b1d2e3f4a5b6c7d8e9f\"},\"pending_approval\":%s,"
                  "\"quarantined\":%s,\"labels\":{\"env\":\"%s\",\"zone\":\"z%d\"},"
                  "\"last_seen_at\":\"2026-12-14T06:%02d:%02d.123456Z\"}",
                  n, n, kind, n % 40, n % 9, kHealth[n % 5], out_of_sync ? "out_of_sync" : "in_sync",
                  out_of_sync ? "\"sync_reason\":\"reload_failed\"," : "", 100 + n % 50, out_of_sync ? 99 : 100 + n % 50,
                  n % 97 == 0 ? "true" : "false", n % 211 == 0 ? "true" : "false", n % 2 ? "prod" : "stage", n % 12,
                  n % 60, (n / 60) % 60);
    return buffer;
}

const char* const kPools[] = {"eu-west", "us-east", "ap-south", "eu-central", "-", "lab"};
const char* const kHolders[] = {"session", "trial", "manual", "robot"};

std::string runner_json(int n) {
    // A scrambled host number, so that the listing is not already in table order.
    int host = (n * 7919) % 1000003;
    std::string labels = n % 11 == 0 ? "{\"zone\":\"z1\"}"
                                     : "{\"pool\":\"" + std::string(kPools[n % 6]) + "\",\"zone\":\"z" +
                                           std::to_string(n % 5) + "\"}";
    std::string desktop = n % 3 == 0 ? "null"
                                     : "{\"enabled\":true,\"available\":" + std::string(n % 2 ? "true" : "false") +
                                           ",\"holder\":{\"kind\":\"" + kHolders[n % 4] + "\",\"name\":\"dev" +
                                           std::to_string(n % 13) + "\"}}";
    std::string drain = n % 17 == 0 ? "{\"state\":\"draining\",\"holds\":" + std::to_string(n % 4) + "}"
                        : n % 19 == 0 ? "{\"state\":\"drained\"}"
                                      : "null";
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer,
                  "{\"id\":\"ag-%08d\",\"kind\":\"wendlemarch-agent\",\"host_name\":\"%s-%07d\",\"version\":\"3.%d.%d\","
                  "\"last_seen_at\":\"2026-12-14T06:%02d:%02d.123456Z\",\"labels\":%s,\"drain\":%s,"
                  "\"runner\":{\"online\":%s,\"test_api\":\"%d\",%s"
                  "\"browser\":{\"product\":\"chromium\",\"version\":\"124\",\"available\":%s},"
                  "\"load\":{\"cases\":{\"busy\":%d,\"total\":4},\"monitors\":{\"busy\":1,\"total\":2}},"
                  "\"desktop\":%s,\"admin_desktop\":%s,\"untrusted_desktop\":%s}}",
                  n, n % 4 == 0 ? "Runner" : "runner", host, n % 5, n % 9, n % 60, (n / 60) % 60, labels.c_str(),
                  drain.c_str(), n % 10 ? "true" : "false", 3 + n % 2, n % 23 == 0 ? "\"too_old\":\"needs 5\"," : "",
                  n % 29 ? "true" : "false", n % 5, desktop.c_str(), n % 31 == 0 ? "true" : "false",
                  n % 37 == 0 ? "true" : "false");
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    int pages = argc > 1 ? std::atoi(argv[1]) : 100;
    int per_page = argc > 2 ? std::atoi(argv[2]) : 1000;
    bool runners = argc > 3 && std::string(argv[3]) == "runners";
    std::vector<std::string> bodies =
        wm::bench::build_pages(pages, per_page, runners ? runner_json : agent_json,
                               ",\"total\":" + std::to_string(pages * per_page));
    return wm::bench::serve_pages("bench_fleet_server", "/api/v1/agents", bodies, [runners](const httplib::Request& r) {
        return !runners || r.get_param_value("kind") == "wendlemarch-agent";
    });
}
