// A loopback server for the working-copy benchmark: the latest revision is
// REVISION and its archive is the file ARCHIVE, read once at start-up.
//
//   bench_workcopy_server ARCHIVE REVISION   prints the port, then serves until killed

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <httplib.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_workcopy_server ARCHIVE REVISION\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "bench_workcopy_server: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string archive((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string revision = argv[2];

    httplib::Server server;
    server.Get("/api/v1/spec/revisions/latest", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content("{\"revision\":" + revision + "}", "application/json");
    });
    server.Get("/api/v1/spec/revisions/" + revision + "/archive",
               [&](const httplib::Request&, httplib::Response& response) {
                   response.set_content(archive, "application/gzip");
               });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::printf("%d\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
}
