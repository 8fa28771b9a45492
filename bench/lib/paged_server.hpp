#pragma once
// What the loopback servers of the listing benchmarks share: a listing cut
// into pages built once at start-up (cursor "p1" to "p{pages-1}", the last
// page's "next_cursor" null), served on one GET path of 127.0.0.1 so that the
// server costs next to nothing per request. Prints the port, then serves until
// killed; a cursor it did not hand out, or a request `accepts` refuses, gets a
// 400.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <httplib.h>

namespace wm::bench {

// `item(n)` is the JSON of the listing's n-th item (from 0); `tail` is added
// after "next_cursor" in every page (",\"total\":5" or nothing).
inline std::vector<std::string> build_pages(int pages, int per_page, const std::function<std::string(int)>& item,
                                            const std::string& tail = "") {
    std::vector<std::string> bodies;
    for (int p = 0; p < pages; ++p) {
        std::string body = "{\"items\":[";
        for (int i = 0; i < per_page; ++i) {
            if (i) body += ',';
            body += item(p * per_page + i);
        }
        body += "],\"next_cursor\":";
        body += p + 1 < pages ? "\"p" + std::to_string(p + 1) + "\"" : std::string("null");
        body += tail + "}";
        bodies.push_back(std::move(body));
    }
    return bodies;
}

inline int serve_pages(const char* program, const char* path, const std::vector<std::string>& bodies,
                       const std::function<bool(const httplib::Request&)>& accepts = nullptr) {
    httplib::Server server;
    const int pages = static_cast<int>(bodies.size());
    server.Get(path, [&](const httplib::Request& request, httplib::Response& response) {
        int page = 0;
        if (request.has_param("cursor")) {
            std::string cursor = request.get_param_value("cursor");
            page = cursor.size() > 1 && cursor[0] == 'p' ? std::atoi(cursor.c_str() + 1) : -1;
        }
        if (page < 0 || page >= pages || (accepts && !accepts(request))) {
            response.status = 400;
            response.set_content("{\"title\":\"bad request\"}", "application/json");
            return;
        }
        response.set_content(bodies[static_cast<std::size_t>(page)], "application/json");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "%s: cannot bind a loopback port\n", program);
        return 1;
    }
    std::printf("%d\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}

}  // namespace wm::bench
