#pragma once
// The browser and desktop settings of a Test, and their resolution against the
// parameter values of one run into settings that hold plain texts only.
// Also the host of a URL text and the "*" patterns of environment and test names.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/result.hpp"
#include "wm/spec/record_fwd.hpp"
#include "wm/spec/value_forms.hpp"

namespace wm::spec {

struct Viewport {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::optional<double> device_scale_factor;
    bool mobile = false;

    static const RecordDef<Viewport>& schema();
    bool operator==(const Viewport&) const = default;
};

struct Geolocation {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> accuracy;

    static const RecordDef<Geolocation>& schema();
    bool operator==(const Geolocation&) const = default;
};

struct TestCookie {
    std::string name;
    ParamRef value;
    std::optional<std::string> domain;
    std::optional<std::string> path;
    std::optional<bool> secure;  // absent differs from false
    bool http_only = false;
    std::optional<std::string> same_site;

    static const RecordDef<TestCookie>& schema();
    bool operator==(const TestCookie&) const = default;
};

struct TestHttpAuth {
    ParamRef user;
    std::string password;  // the name of an entry of the Test's secrets
    std::vector<std::string> hosts;

    static const RecordDef<TestHttpAuth>& schema();
    bool operator==(const TestHttpAuth&) const = default;
};

struct ResolvedBrowser;
struct ResolvedDesktop;

struct TestBrowser {
    ParamRef start_url;
    std::vector<ParamRef> allow_hosts;
    std::optional<Viewport> viewport;
    std::optional<ParamRef> locale;
    std::optional<ParamRef> timezone;
    std::optional<std::string> color_scheme;
    std::vector<std::string> permissions;
    std::optional<Geolocation> geolocation;
    std::vector<TestCookie> cookies;
    std::optional<TestHttpAuth> http_auth;

    static const RecordDef<TestBrowser>& schema();
    bool operator==(const TestBrowser&) const = default;

    // Plain settings for one run. Fails with "{label}: parameter {name} has no
    // value" at the first field whose parameter has no string value (labels
    // startUrl, locale, timezone, "cookie {name}", httpAuth.user); allowHosts
    // entries without a value are dropped.
    Result<ResolvedBrowser> resolve_params(const ParamValues& values) const;
};

struct TestDesktop {
    ParamRef app;
    std::vector<ParamRef> args;
    std::vector<ParamRef> allow_hosts;

    static const RecordDef<TestDesktop>& schema();
    bool operator==(const TestDesktop&) const = default;

    // As for the browser, with the labels desktop.app and desktop.args.{i}.
    Result<ResolvedDesktop> resolve_params(const ParamValues& values) const;
};

struct ResolvedCookie {
    std::string name;
    std::string value;
    std::optional<std::string> domain;
    std::string path;
    bool secure = false;
    bool http_only = false;
    std::string same_site;
    bool operator==(const ResolvedCookie&) const = default;
};

struct ResolvedHttpAuth {
    std::string user;
    std::string password;
    std::vector<std::string> hosts;
    bool operator==(const ResolvedHttpAuth&) const = default;
};

struct ResolvedBrowser {
    std::string start_url;
    std::vector<std::string> allow_hosts;
    std::optional<Viewport> viewport;
    std::optional<std::string> locale;
    std::optional<std::string> timezone;
    std::optional<std::string> color_scheme;
    std::vector<std::string> permissions;
    std::optional<Geolocation> geolocation;
    std::vector<ResolvedCookie> cookies;
    std::optional<ResolvedHttpAuth> http_auth;
    bool operator==(const ResolvedBrowser&) const = default;
};

struct ResolvedDesktop {
    std::string app;
    std::vector<std::string> args;
    std::vector<std::string> allow_hosts;
    bool operator==(const ResolvedDesktop&) const = default;
};

// The host of a URL text: the authority after "://" without user info and
// port, a bracketed IPv6 address without brackets; a text without "://" as is.
std::string url_host(std::string_view text);

// Byte-exact match where each "*" stands for any run of bytes.
bool wildcard_match(std::string_view pattern, std::string_view text);

// True when `patterns` is empty or one of them matches `name`.
bool runs_in_environment(const std::vector<std::string>& patterns, std::string_view name);

}  // namespace wm::spec
