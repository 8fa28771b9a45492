#pragma once
// The program's URL parser: absolute URLs (there is no base URL) read the way
// web browsers read them.
//
//     auto url = Url::parse("HTTPS://Bücher.Example:8443/a/../b");
//     url->host_text();   // "xn--bcher-kva.example"
//     url->port();        // 8443
//     url->serialize();   // "https://xn--bcher-kva.example:8443/b"
//
// Special schemes (http, https, ws, wss, ftp, file) get a host that is always
// a lower-case ASCII domain, an IPv4 or a bracketed IPv6 address; their
// scheme's default port is dropped, dot segments are resolved and each part is
// percent-encoded with its own set. Other schemes keep an opaque host or an
// opaque path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/expected.hpp"

namespace wm {

class Url {
public:
    // Parses an absolute URL. Leading and trailing C0 controls and spaces are
    // dropped, tabs and newlines removed; invalid UTF-8 reads as U+FFFD.
    static Expected<Url> parse(std::string_view input);

    // The normalized text: scheme and host in lower case, an empty special
    // path written as "/".
    std::string serialize() const;

    // The lower-case scheme, without ":".
    const std::string& scheme() const { return scheme_; }
    bool is_special() const;
    const std::string& username() const { return username_; }
    const std::string& password() const { return password_; }
    // Drops the user name and the password.
    void clear_credentials() {
        username_.clear();
        password_.clear();
    }

    // Whether the URL has a host (it may be the empty host of "file:///x").
    bool has_host() const { return host_.has_value(); }
    // The host as written in the URL: an ASCII domain in lower case, an IPv4
    // address, an IPv6 address in brackets, an opaque host; "" when none.
    std::string host_text() const { return host_.value_or(std::string()); }

    // The explicit port; none when absent or equal to the scheme's default.
    std::optional<std::uint16_t> port() const { return port_; }
    // Sets or clears the port; the scheme's default port clears it. Returns
    // false, changing nothing, when the URL cannot have a port (no host, an
    // empty host, or the file scheme).
    bool set_port(std::optional<std::uint16_t> port);

    // The path as written: "/a/b", or the opaque path of "mailto:x@y".
    std::string path() const;
    bool has_opaque_path() const { return opaque_path_.has_value(); }
    // The query and fragment without "?" and "#"; none when absent.
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    // The serialized origin: "https://host:8443" (port only when not the
    // default), or "null" for an opaque origin (file and non-special schemes;
    // a blob URL takes the origin of the http(s) URL inside it).
    std::string origin() const;

private:
    friend class UrlParser;
    Url() = default;

    std::string scheme_;
    std::string username_;
    std::string password_;
    std::optional<std::string> host_;  // serialized
    std::optional<std::uint16_t> port_;
    std::vector<std::string> segments_;
    std::optional<std::string> opaque_path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

}  // namespace wm
