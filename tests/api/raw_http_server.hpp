#pragma once
// A loopback HTTP/1.1 server that keeps the raw bytes of every request (so
// header order and duplicates can be checked) and answers each with the reply
// that `respond` builds. One connection per request ("connection: close").

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wm::api::testing {

struct RawRequest {
    std::string head;  // request line and headers, CRLF-separated, without the blank line
    std::string body;

    std::string request_line() const { return head.substr(0, head.find("\r\n")); }
    // "METHOD /path?query": the request line without the protocol version.
    std::string target() const {
        std::string line = request_line();
        return line.substr(0, line.rfind(' '));
    }
    // Header lines after the request line, as sent.
    std::vector<std::string> header_lines() const {
        std::vector<std::string> out;
        std::size_t pos = head.find("\r\n");
        while (pos != std::string::npos) {
            std::size_t next = head.find("\r\n", pos + 2);
            out.push_back(head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2));
            pos = next;
        }
        return out;
    }
    // Values of the header `name` (ASCII case ignored), in order.
    std::vector<std::string> values(std::string_view name) const {
        std::vector<std::string> out;
        for (const auto& line : header_lines()) {
            auto colon = line.find(':');
            if (colon != name.size()) continue;
            bool same = true;
            for (std::size_t i = 0; i < colon; ++i) same = same && std::tolower(line[i]) == std::tolower(name[i]);
            if (!same) continue;
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            out.push_back(value);
        }
        return out;
    }
};

// Loopback servers are reached directly, whatever proxies the environment names.
inline void clear_proxy_environment() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"}) {
        ::unsetenv(name);
    }
}

class RawHttpServer {
public:
    // Returns the whole reply text (status line, headers, blank line, body), or
    // an empty text to keep the connection open without answering.
    using Responder = std::function<std::string(const RawRequest&)>;

    explicit RawHttpServer(Responder respond) : respond_(std::move(respond)) {
        clear_proxy_environment();
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~RawHttpServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
        for (int c : held_) ::close(c);
    }

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<RawRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    static std::string reply(int status, const std::string& body, const std::string& headers = "") {
        return "HTTP/1.1 " + std::to_string(status) + " X\r\ncontent-length: " + std::to_string(body.size()) +
               "\r\nconnection: close\r\n" + headers + "\r\n" + body;
    }

private:
    void run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            RawRequest request;
            if (!read_request(c, request)) {
                ::close(c);
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            std::string out = respond_(request);
            if (out.empty()) {
                held_.push_back(c);
                continue;
            }
            std::size_t sent = 0;
            while (sent < out.size()) {
                ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(c, SHUT_WR);
            char sink[256];
            pollfd q{c, POLLIN, 0};
            while (::poll(&q, 1, 200) > 0 && ::recv(c, sink, sizeof sink, 0) > 0) {
            }
            ::close(c);
        }
    }

    bool read_request(int c, RawRequest& request) {
        std::string data;
        char buffer[4096];
        std::size_t head_end = std::string::npos;
        while (head_end == std::string::npos) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return false;
            ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            data.append(buffer, static_cast<std::size_t>(n));
            head_end = data.find("\r\n\r\n");
        }
        request.head = data.substr(0, head_end);
        request.body = data.substr(head_end + 4);
        auto lengths = request.values("content-length");
        std::size_t length = lengths.empty() ? 0 : std::stoul(lengths.front());
        while (request.body.size() < length) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return false;
            ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            request.body.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    Responder respond_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<RawRequest> requests_;
    std::vector<int> held_;
};

}  // namespace wm::api::testing
