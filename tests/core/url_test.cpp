#include "wm/core/url.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "wm/core/json.hpp"

namespace wm {
namespace {

namespace fs = std::filesystem;

std::string href(std::string_view input) {
    auto url = Url::parse(input);
    return url ? url->serialize() : "failure: " + url.error().full_text();
}

TEST(Url, HostsOfSpecialSchemes) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"https://B\xC3\xBC" "cher.Example:8443/", "xn--bcher-kva.example"},
        {"http://ab--c.com/", "ab--c.com"},                 // hyphens in places 3 and 4 pass
        {"http://[0:0::1]:8443", "[::1]"},
        {"http://[1:0:0:2:0:0:0:3]/", "[1:0:0:2::3]"},      // the longer zero run is compressed
        {"http://[::ffff:192.168.0.1]/", "[::ffff:c0a8:1]"},
        {"http://0x7f.1/", "127.0.0.1"},
        {"http://0300.0250.1/", "192.168.0.1"},
        {"http://4294967295/", "255.255.255.255"},
        {"http://EXAMPLE.com./", "example.com."},
        {"http://ex%41mple.com/", "example.com"},
        {"http://\xEF\xBC\xA5X.com/", "ex.com"},          // full-width letters map to ASCII
        {"sc://Mixed%41Case/", "Mixed%41Case"},            // an opaque host is kept as written
        {"file://localhost/etc", ""},
    };
    for (const auto& [input, host] : cases) {
        auto url = Url::parse(input);
        ASSERT_TRUE(url) << input << ": " << url.error().full_text();
        EXPECT_EQ(url->host_text(), host) << input;
    }
}

TEST(Url, RefusedInputsSayWhy) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"", "missing scheme"},
        {"http://x\xE2\x80\x8Dy.com/", "invalid domain"},  // a joiner where the context rule forbids it
        {"http://a b/", "forbidden code point in host"},
        {"http://1.2.3.256/", "IPv4 address out of range"},
        {"http://1.2.3.4.5/", "an IPv4 address has more than four parts"},
        {"http://[1::2::3]/", "invalid IPv6 address"},
        {"http://[::1/", "unclosed IPv6 address"},
        {"http://host:65536/", "port out of range"},
        {"http://host:8x/", "invalid port"},
        {"http://user@/", "missing host"},
        {"http://xn--a.com/", "invalid domain"},
    };
    for (const auto& [input, reason] : cases) {
        EXPECT_EQ(href(input), std::string("failure: invalid URL: ") + reason) << input;
    }
}

TEST(Url, Serialization) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"  HTTP://Example.COM:80/a/./b/../c?q=1 2#f g\n", "http://example.com/a/c?q=1%202#f%20g"},
        {"https://h:0443", "https://h/"},
        {"h\tt\ntp://h/", "http://h/"},
        {"https://u:p@h/%2e%2E/x", "https://u:p@h/x"},
        {"https://a:b:c@h/", "https://a:b%3Ac@h/"},
        {"http://h\\a\\b", "http://h/a/b"},
        {"ws://h/'q'?'q'", "ws://h/'q'?%27q%27"},
        {"file:///C|/x/../..", "file:///C:/"},
        {"mailto:Joe@Example.COM", "mailto:Joe@Example.COM"},
        {"web+demo:/.//not-a-host/", "web+demo:/.//not-a-host/"},
        {"http://h/\xFF", "http://h/%EF%BF%BD"},  // invalid UTF-8 reads as U+FFFD
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(href(input), expected) << input;
}

TEST(Url, PortsAndOrigins) {
    auto url = Url::parse("HTTPS://Host.Example:8443");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->origin(), "https://host.example:8443");
    EXPECT_TRUE(url->set_port(8444));
    EXPECT_EQ(url->serialize(), "https://host.example:8444/");
    EXPECT_TRUE(url->set_port(443));
    EXPECT_EQ(url->port(), std::nullopt);
    EXPECT_EQ(url->serialize(), "https://host.example/");
    EXPECT_TRUE(url->set_port(std::nullopt));

    for (const char* no_port : {"file:///x", "mailto:x@y", "sc:///path"}) {
        auto other = Url::parse(no_port);
        ASSERT_TRUE(other) << no_port;
        EXPECT_FALSE(other->set_port(1)) << no_port;
        EXPECT_EQ(other->serialize(), no_port);
        EXPECT_EQ(other->origin(), "null") << no_port;
    }
    EXPECT_EQ(Url::parse("blob:https://a.example:8443/x")->origin(), "https://a.example:8443");
    EXPECT_EQ(Url::parse("blob:ftp://a.example/x")->origin(), "null");
}

// The web platform's URL test table, as Debian's librust-url-dev ships it.
std::optional<fs::path> url_test_data() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/share/cargo/registry", ec)) {
        const fs::path file = entry.path() / "tests/urltestdata.json";
        if (entry.path().filename().string().rfind("url-", 0) == 0 && fs::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

TEST(Url, WebPlatformTable) {
    const auto path = url_test_data();
    if (!path) GTEST_SKIP() << "urltestdata.json is absent (Debian package librust-url-dev)";
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto table = json::parse(text.str());
    ASSERT_TRUE(table && table->is_array()) << (table ? "" : table.error().full_text());

    // Entries outside what this parser does.
    const std::set<std::string> skipped = {
        "#x",  // relative to about:blank: needs a base URL
    };
    for (const Json& entry : *table) {
        if (!entry.is_object()) continue;  // comments
        const Json* base = json::member(entry, "base");
        if (base && !base->is_null() && json::string_member(entry, "base") != "about:blank") continue;
        const std::string input(*json::string_member(entry, "input"));
        if (skipped.count(input) != 0) continue;
        SCOPED_TRACE(::testing::Message() << "input " << json::string_literal(input));
        auto url = Url::parse(input);
        if (json::bool_member(entry, "failure").value_or(false)) {
            EXPECT_FALSE(url) << url->serialize();
            continue;
        }
        ASSERT_TRUE(url) << url.error().full_text();
        auto expect = [&](const char* key, const std::string& actual) {
            if (auto want = json::string_member(entry, key)) {
                EXPECT_EQ(actual, *want) << key;
            }
        };
        const std::string port = url->port() ? std::to_string(*url->port()) : "";
        expect("href", url->serialize());
        expect("origin", url->origin());
        expect("protocol", url->scheme() + ":");
        expect("username", url->username());
        expect("password", url->password());
        expect("hostname", url->host_text());
        expect("host", url->host_text() + (port.empty() ? "" : ":" + port));
        expect("port", port);
        expect("pathname", url->path());
        expect("search", url->query() && !url->query()->empty() ? "?" + *url->query() : "");
        expect("hash", url->fragment() && !url->fragment()->empty() ? "#" + *url->fragment() : "");
    }
}

}  // namespace
}  // namespace wm
