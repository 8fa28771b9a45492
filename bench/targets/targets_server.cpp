// A loopback server for the targets benchmark: GET /api/v1/targets/edge
// answers one target set whose current version holds TARGETS entries with 8
// text attributes each, the body built once at start-up.
//
//   bench_targets_server [TARGETS]   prints the port, then serves until killed

#include <cstdio>
#include <cstdlib>
#include <string>

#include <httplib.h>

namespace {

const char* const kRoles[] = {"switch", "router", "firewall", "access-point", "ups"};
const char* const kVendors[] = {"Cisco", "Juniper", "Arista", "Ubiquiti", "APC", "Fortinet"};
const char* const kZones[] = {"eu-west", "eu-central", "us-east", "ap-south"};

std::string target_json(int n) {
    char buffer[640];
    std::snprintf(buffer, sizeof buffer,
                  "{\"key\":\"t-%06d\",\"address\":\"10.%d.%d.%d:161\",\"name\":\"dev-%06d.net.example\","
                  "\"attrs\":{\"Zone\":\"%s\",\"rack\":\"r%03d\",\"role\":\"%s\",\"vendor\":\"%s\","
                  "\"model\":\"m-%d\",\"site\":\"site-%02d\",\"os\":\"v%d.%d\",\"owner\":\"team-%c\"}}",
                  n, (n >> 16) & 255, (n >> 8) & 255, n & 255, n, kZones[n % 4], n % 480, kRoles[n % 5],
                  kVendors[n % 6], 1000 + n % 37, n % 23, 12 + n % 5, n % 10, 'a' + n % 26);
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    const int targets = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::string body =
        "{\"name\":\"edge\",\"owner\":\"netops\",\"source\":\"push\",\"connection\":null,"
        "\"version\":{\"version\":42,\"count\":" +
        std::to_string(targets) + "},\"total\":" + std::to_string(targets) +
        ",\"uses\":[\"snmp-edge\"],\"held_run\":null,\"targets\":[";
    for (int i = 0; i < targets; ++i) {
        if (i) body += ',';
        body += target_json(i);
    }
    body += "]}";

    httplib::Server server;
    server.Get("/api/v1/targets/edge", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/json");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "bench_targets_server: cannot bind a loopback port\n");
        return 1;
    }
    std::printf("%d\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
