// The rules of a Test's browser settings (start URL, allowed hosts, viewport,
// locale, time zone, colour scheme, permissions, geolocation, cookies, HTTP
// authentication) and desktop settings (app, arguments, allowed hosts).

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "run_checks.hpp"
#include "test_rules.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"
#include "wm/spec/value_checks.hpp"
#include "wm/spec/diagnostic.hpp"
#include "wm/spec/test_records.hpp"
#include "wm/spec/text_checks.hpp"

namespace wm::spec {

namespace {

constexpr std::size_t kMaxCookies = 50;
constexpr std::array<std::string_view, 3> kPermissions = {"geolocation", "notifications", "clipboard-write"};
constexpr const char* kAllowHostsFormat = "an allowHosts entry is a host or { param = \"<name>\" }, without format";

using LiteralTest = bool (*)(std::string_view);

bool accept_any(std::string_view) { return true; }

// How the start URL was given; it decides the secure flag a cookie takes
// when it sets none.
enum class StartUrl { Https, OtherLiteral, Parameter };

// A reference whose format would drop the parameter's value.
bool format_drops_value(const ParamRef::Param& ref) {
    return ref.format && !contains_byte_pair("{}", *ref.format);
}

// A text field of the browser settings that may name a parameter: a literal
// must pass `literal_test`; a reference must name a string parameter and
// place its value somewhere in its format.
void check_browser_text_field(std::string_view file, const Test& test, std::string_view field, const ParamRef& value,
                              LiteralTest literal_test, std::string_view description, Findings& findings) {
    std::string path = "spec.browser." + std::string(field);
    if (const auto* literal = std::get_if<std::string>(&value.value)) {
        if (!literal_test(*literal)) {
            add_finding(findings, file, "test.browser",
                        std::string(field) + ": " + quoted(*literal) + " " + std::string(description), path);
        }
        return;
    }
    const auto& ref = std::get<ParamRef::Param>(value.value);
    check_test_param_ref(file, test.params, ref.name, path, findings);
    if (format_drops_value(ref)) {
        add_finding(findings, file, "test.browser", std::string(field) + "'s format places the value at {}", path);
    }
}

// allowHosts entries of either kind of test: a literal is a host or URL and
// takes part in no rule; a reference names a string parameter, without format.
void check_allow_hosts(std::string_view file, const Test& test, const std::vector<ParamRef>& entries,
                       std::string_view prefix, Findings& findings) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto* ref = std::get_if<ParamRef::Param>(&entries[i].value);
        if (ref == nullptr) continue;
        std::string path = std::string(prefix) + std::to_string(i);
        check_test_param_ref(file, test.params, ref->name, path, findings);
        if (ref->format) add_finding(findings, file, "test.allow_hosts", kAllowHostsFormat, path);
    }
}

// The 17 separators of HTTP tokens.
bool is_token_separator(char c) {
    static constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={}";
    return kSeparators.find(c) != std::string_view::npos;
}

bool is_cookie_token(std::string_view name) {
    if (name.empty()) return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 33 || c > 126 || is_token_separator(ch)) return false;
    }
    return true;
}

std::string_view without_leading_dots(std::string_view text) {
    while (!text.empty() && text.front() == '.') text.remove_prefix(1);
    return text;
}

void check_start_url(std::string_view file, const Test& test, const TestBrowser& browser, Findings& findings) {
    constexpr std::string_view path = "spec.browser.startUrl";
    if (const auto* literal = std::get_if<std::string>(&browser.start_url.value)) {
        if (!literal->starts_with("https://") && !literal->starts_with("http://")) {
            add_finding(findings, file, "test.start_url", "startUrl must be an http(s) URL", path);
        }
        return;
    }
    const auto& ref = std::get<ParamRef::Param>(browser.start_url.value);
    check_test_param_ref(file, test.params, ref.name, path, findings);
    if (format_drops_value(ref)) {
        add_finding(findings, file, "test.start_url", "startUrl's format places the value at {}", path);
    }
}

void check_permissions(std::string_view file, const TestBrowser& browser, Findings& findings) {
    const auto& permissions = browser.permissions;
    for (std::size_t i = 0; i < permissions.size(); ++i) {
        const std::string& p = permissions[i];
        std::string path = "spec.browser.permissions." + std::to_string(i);
        bool accepted = false;
        for (std::string_view name : kPermissions) accepted = accepted || p == name;
        if (p == "clipboard-read") {
            add_finding(findings, file, "test.browser",
                        "permission \"clipboard-read\" is not granted: the runner's browser and its clipboard are "
                        "shared by concurrent runs",
                        path);
        } else if (!accepted) {
            add_finding(findings, file, "test.browser",
                        "permission " + quoted(p) + " is not one of geolocation, notifications, clipboard-write",
                        path);
        } else {
            for (std::size_t j = 0; j < i; ++j) {
                if (permissions[j] == p) {
                    add_finding(findings, file, "test.browser", "permission " + quoted(p) + " is listed twice", path);
                    break;
                }
            }
        }
    }
}

void check_geolocation(std::string_view file, const TestBrowser& browser, Findings& findings) {
    if (!browser.geolocation) return;
    const Geolocation& g = *browser.geolocation;
    constexpr std::string_view path = "spec.browser.geolocation";
    bool in_range = std::fabs(g.latitude) <= 90 && std::fabs(g.longitude) <= 180 &&
                    (!g.accuracy || (*g.accuracy >= 0 && *g.accuracy <= 100'000));
    if (!in_range) {
        add_finding(findings, file, "test.browser",
                    "geolocation is latitude \u221290 to 90, longitude \u2212180 to 180, accuracy 0 to 100000 metres",
                    path);
    }
    bool granted = false;
    for (const std::string& p : browser.permissions) granted = granted || p == "geolocation";
    if (!granted) {
        add_finding(findings, file, "test.browser", "geolocation needs \"geolocation\" in permissions", path);
    }
}

// The hosts a literal start URL and literal allowHosts entries allow; nothing
// when any of them names a parameter, since its value is not known here.
std::optional<std::vector<std::string>> allowed_host_list(const TestBrowser& browser) {
    const auto* start = std::get_if<std::string>(&browser.start_url.value);
    if (start == nullptr) return std::nullopt;
    std::vector<std::string> hosts;
    for (const ParamRef& entry : browser.allow_hosts) {
        const auto* literal = std::get_if<std::string>(&entry.value);
        if (literal == nullptr) return std::nullopt;
        hosts.push_back(url_host(*literal));
    }
    hosts.push_back(url_host(*start));
    return hosts;
}

void check_cookie(std::string_view file, const Test& test, std::size_t index, const TestCookie& cookie,
                  StartUrl start, const std::optional<std::vector<std::string>>& allowed, Findings& findings) {
    const std::string& c = cookie.name;
    std::string at = "spec.browser.cookies." + std::to_string(index) + ".";
    if (!is_cookie_token(c)) {
        add_finding(findings, file, "test.browser",
                    "cookie name " + quoted(c) + " is not a token (letters, digits and !#$%&'*+-.^_`|~)", at + "name");
    }
    check_browser_text_field(file, test, "cookies." + std::to_string(index) + ".value", cookie.value,
                             is_cookie_value,
                             "has characters a cookie cannot carry (space, quote, comma, semicolon, backslash, control)",
                             findings);
    if (cookie.path && !cookie.path->starts_with("/")) {
        add_finding(findings, file, "test.browser", "cookie " + c + ": path starts with /", at + "path");
    }
    if (cookie.same_site) {
        const std::string& s = *cookie.same_site;
        if (s != "Strict" && s != "Lax" && s != "None") {
            add_finding(findings, file, "test.browser",
                        "cookie " + c + ": sameSite " + quoted(s) + " is not \"Strict\", \"Lax\" or \"None\"",
                        at + "sameSite");
        }
        // Only a literal https start URL stands in for an absent secure here.
        bool secure = cookie.secure ? *cookie.secure : start == StartUrl::Https;
        if (s == "None" && !secure) {
            add_finding(findings, file, "test.browser", "cookie " + c + ": sameSite \"None\" needs secure",
                        at + "sameSite");
        }
    }
    bool effective_secure = cookie.secure ? *cookie.secure : start != StartUrl::OtherLiteral;
    if ((c.starts_with("__Secure-") || c.starts_with("__Host-")) && !effective_secure) {
        add_finding(findings, file, "test.browser", "cookie " + c + ": its prefix needs secure", at + "secure");
    }
    if (c.starts_with("__Host-") && (cookie.domain || (cookie.path && *cookie.path != "/"))) {
        add_finding(findings, file, "test.browser", "cookie " + c + ": a __Host- cookie has no domain and path /",
                    at + "domain");
    }
    if (cookie.domain) {
        const std::string& domain = *cookie.domain;
        std::string_view host = without_leading_dots(domain);
        if (host.empty() || host.find_first_of("*:/ ") != std::string_view::npos) {
            add_finding(findings, file, "test.browser",
                        "cookie " + c + ": domain " + quoted(domain) + " is not a host name", at + "domain");
        } else if (allowed && !host_in_allow_hosts(*allowed, host)) {
            add_finding(findings, file, "test.browser", "cookie " + c + ": domain " + domain + " is outside allowHosts",
                        at + "domain");
        }
    }
}

void check_http_auth(std::string_view file, const Test& test, const TestHttpAuth& auth,
                     const std::optional<std::vector<std::string>>& allowed, Findings& findings) {
    if (const auto* user = std::get_if<std::string>(&auth.user.value)) {
        if (user->empty() || user->find(':') != std::string::npos || unicode::has_control(*user)) {
            add_finding(findings, file, "test.browser", "httpAuth.user is empty or has a colon or control character",
                        "spec.browser.httpAuth.user");
        }
    }
    check_browser_text_field(file, test, "httpAuth.user", auth.user, accept_any, "", findings);
    if (!test.secrets.contains(auth.password)) {
        add_finding(findings, file, "test.browser",
                    "httpAuth.password names an entry of secrets; " + quoted(auth.password) + " is none",
                    "spec.browser.httpAuth.password");
    }
    for (std::size_t i = 0; i < auth.hosts.size(); ++i) {
        const std::string& entry = auth.hosts[i];
        std::string path = "spec.browser.httpAuth.hosts." + std::to_string(i);
        if (entry.empty() || entry.find_first_of(" /:") != std::string::npos) {
            add_finding(findings, file, "test.browser", "httpAuth.hosts: " + quoted(entry) + " is not a host pattern",
                        path);
        } else if (allowed && !host_in_allow_hosts(*allowed, entry)) {
            add_finding(findings, file, "test.browser", "httpAuth.hosts: " + entry + " is outside allowHosts", path);
        }
    }
}

}  // namespace

bool contains_byte_pair(std::string_view pair, std::string_view text) {
    return pair.size() == 2 && text.find(pair) != std::string_view::npos;
}

void check_test_param_ref(std::string_view file, const std::map<std::string, Param>& params, std::string_view name,
                          std::string_view path, Findings& findings) {
    auto param = params.find(std::string(name));
    if (param == params.end()) {
        add_finding(findings, file, "test.param_ref", std::string(name) + " is not a parameter of the test", path);
    } else if (param->second.type != ParamType::String) {
        add_finding(findings, file, "test.param_ref", std::string(name) + " is not a string parameter", path);
    }
}

void check_test_browser(std::string_view file, const Test& test, Findings& findings) {
    const TestBrowser& browser = *test.browser;
    check_start_url(file, test, browser, findings);
    check_allow_hosts(file, test, browser.allow_hosts, "spec.browser.allowHosts.", findings);
    if (browser.viewport && browser.viewport->device_scale_factor) {
        double factor = *browser.viewport->device_scale_factor;
        if (!(factor >= 1 && factor <= 4)) {
            add_finding(findings, file, "test.browser", "viewport.deviceScaleFactor is 1 to 4",
                        "spec.browser.viewport.deviceScaleFactor");
        }
    }
    if (browser.locale) {
        check_browser_text_field(file, test, "locale", *browser.locale, is_bcp47_tag,
                                 "is not a BCP 47 language tag such as en-US or de-DE", findings);
    }
    if (browser.timezone) {
        check_browser_text_field(file, test, "timezone", *browser.timezone, is_iana_time_zone,
                                 "is not a time zone of the tz database such as UTC or Europe/Berlin", findings);
    }
    if (browser.color_scheme && *browser.color_scheme != "light" && *browser.color_scheme != "dark") {
        add_finding(findings, file, "test.browser",
                    "colorScheme " + quoted(*browser.color_scheme) + " is not \"light\" or \"dark\"",
                    "spec.browser.colorScheme");
    }
    check_permissions(file, browser, findings);
    check_geolocation(file, browser, findings);

    StartUrl start = StartUrl::Parameter;
    if (const auto* literal = std::get_if<std::string>(&browser.start_url.value)) {
        start = literal->starts_with("https://") ? StartUrl::Https : StartUrl::OtherLiteral;
    }
    auto allowed = allowed_host_list(browser);
    if (browser.cookies.size() > kMaxCookies) {
        add_finding(findings, file, "test.browser", "at most " + std::to_string(kMaxCookies) + " cookies",
                    "spec.browser.cookies");
    }
    for (std::size_t i = 0; i < browser.cookies.size(); ++i) {
        check_cookie(file, test, i, browser.cookies[i], start, allowed, findings);
    }
    if (browser.http_auth) check_http_auth(file, test, *browser.http_auth, allowed, findings);
}

void check_test_desktop(std::string_view file, const Test& test, const TestDesktop& desktop, Findings& findings) {
    constexpr std::string_view app_path = "spec.desktop.app";
    if (const auto* app = std::get_if<std::string>(&desktop.app.value)) {
        if (unicode::trim(*app).empty() || app->find_first_of(std::string_view("\0\n\r", 3)) != std::string::npos) {
            add_finding(findings, file, "test.app", "desktop.app names the app to start", app_path);
        }
    } else {
        const auto& ref = std::get<ParamRef::Param>(desktop.app.value);
        check_test_param_ref(file, test.params, ref.name, app_path, findings);
        if (format_drops_value(ref)) {
            add_finding(findings, file, "test.app", "desktop.app's format places the value at {}", app_path);
        }
    }
    for (std::size_t i = 0; i < desktop.args.size(); ++i) {
        std::string path = "spec.desktop.args." + std::to_string(i);
        if (const auto* arg = std::get_if<std::string>(&desktop.args[i].value)) {
            if (arg->find('\0') != std::string::npos) {
                add_finding(findings, file, "test.desktop", "desktop.args cannot contain null bytes", path);
            }
            continue;
        }
        const auto& ref = std::get<ParamRef::Param>(desktop.args[i].value);
        check_test_param_ref(file, test.params, ref.name, path, findings);
        if (format_drops_value(ref)) {
            add_finding(findings, file, "test.desktop",
                        "desktop.args." + std::to_string(i) + "'s format places the value at {}", path);
        }
    }
    check_allow_hosts(file, test, desktop.allow_hosts, "spec.desktop.allowHosts.", findings);
}

}  // namespace wm::spec
