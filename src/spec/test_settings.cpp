#include "wm/spec/test_settings.hpp"

#include "wm/spec/reader.hpp"

namespace wm::spec {

const RecordDef<Viewport>& Viewport::schema() {
    static const RecordDef<Viewport> def{"Viewport",
                                         {
                                             required("width", &Viewport::width),
                                             required("height", &Viewport::height),
                                             optional("deviceScaleFactor", &Viewport::device_scale_factor),
                                             defaulted("mobile", &Viewport::mobile, false),
                                         }};
    return def;
}

const RecordDef<Geolocation>& Geolocation::schema() {
    static const RecordDef<Geolocation> def{"Geolocation",
                                            {
                                                required("latitude", &Geolocation::latitude),
                                                required("longitude", &Geolocation::longitude),
                                                optional("accuracy", &Geolocation::accuracy),
                                            }};
    return def;
}

const RecordDef<TestCookie>& TestCookie::schema() {
    static const RecordDef<TestCookie> def{"TestCookie",
                                           {
                                               required("name", &TestCookie::name),
                                               required("value", &TestCookie::value),
                                               optional("domain", &TestCookie::domain),
                                               optional("path", &TestCookie::path),
                                               optional("secure", &TestCookie::secure),
                                               defaulted("httpOnly", &TestCookie::http_only, false),
                                               optional("sameSite", &TestCookie::same_site),
                                           }};
    return def;
}

const RecordDef<TestHttpAuth>& TestHttpAuth::schema() {
    static const RecordDef<TestHttpAuth> def{"TestHttpAuth",
                                             {
                                                 required("user", &TestHttpAuth::user),
                                                 required("password", &TestHttpAuth::password),
                                                 defaulted("hosts", &TestHttpAuth::hosts),
                                             }};
    return def;
}

const RecordDef<TestBrowser>& TestBrowser::schema() {
    static const RecordDef<TestBrowser> def{"TestBrowser",
                                            {
                                                required("startUrl", &TestBrowser::start_url),
                                                defaulted("allowHosts", &TestBrowser::allow_hosts).always_written(),
                                                optional("viewport", &TestBrowser::viewport),
                                                optional("locale", &TestBrowser::locale),
                                                optional("timezone", &TestBrowser::timezone),
                                                optional("colorScheme", &TestBrowser::color_scheme),
                                                defaulted("permissions", &TestBrowser::permissions),
                                                optional("geolocation", &TestBrowser::geolocation),
                                                defaulted("cookies", &TestBrowser::cookies),
                                                optional("httpAuth", &TestBrowser::http_auth),
                                            }};
    return def;
}

const RecordDef<TestDesktop>& TestDesktop::schema() {
    static const RecordDef<TestDesktop> def{"TestDesktop",
                                            {
                                                required("app", &TestDesktop::app),
                                                defaulted("args", &TestDesktop::args),
                                                defaulted("allowHosts", &TestDesktop::allow_hosts),
                                            }};
    return def;
}

namespace {

Failure no_value(std::string_view label, const ParamRef& ref) {
    const std::string* name = ref.param_name();
    return fail(std::string(label) + ": parameter " + (name ? *name : std::string()) + " has no value");
}

std::vector<std::string> resolve_hosts(const std::vector<ParamRef>& entries, const ParamValues& values) {
    std::vector<std::string> hosts;
    for (const auto& entry : entries) {
        if (auto text = entry.resolve(values)) hosts.push_back(url_host(*text));
    }
    return hosts;
}

}  // namespace

Result<ResolvedBrowser> TestBrowser::resolve_params(const ParamValues& values) const {
    const TestBrowser& browser = *this;
    ResolvedBrowser out;
    auto start = browser.start_url.resolve(values);
    if (!start) return no_value("startUrl", browser.start_url);
    out.start_url = std::move(*start);
    out.allow_hosts = resolve_hosts(browser.allow_hosts, values);
    if (browser.locale) {
        auto locale = browser.locale->resolve(values);
        if (!locale) return no_value("locale", *browser.locale);
        out.locale = std::move(*locale);
    }
    if (browser.timezone) {
        auto zone = browser.timezone->resolve(values);
        if (!zone) return no_value("timezone", *browser.timezone);
        out.timezone = std::move(*zone);
    }
    const bool secure_start = out.start_url.starts_with("https://");
    for (const auto& cookie : browser.cookies) {
        auto value = cookie.value.resolve(values);
        if (!value) return no_value("cookie " + cookie.name, cookie.value);
        out.cookies.push_back(ResolvedCookie{
            cookie.name,
            std::move(*value),
            cookie.domain,
            cookie.path.value_or("/"),
            cookie.secure.value_or(secure_start),
            cookie.http_only,
            cookie.same_site.value_or("Lax"),
        });
    }
    if (browser.http_auth) {
        const auto& auth = *browser.http_auth;
        auto user = auth.user.resolve(values);
        if (!user) return no_value("httpAuth.user", auth.user);
        ResolvedHttpAuth resolved{std::move(*user), auth.password, auth.hosts};
        if (resolved.hosts.empty()) resolved.hosts.push_back(url_host(out.start_url));
        out.http_auth = std::move(resolved);
    }
    out.viewport = browser.viewport;
    out.color_scheme = browser.color_scheme;
    out.permissions = browser.permissions;
    out.geolocation = browser.geolocation;
    return out;
}

Result<ResolvedDesktop> TestDesktop::resolve_params(const ParamValues& values) const {
    const TestDesktop& desktop = *this;
    ResolvedDesktop out;
    auto app = desktop.app.resolve(values);
    if (!app) return no_value("desktop.app", desktop.app);
    out.app = std::move(*app);
    for (std::size_t i = 0; i < desktop.args.size(); ++i) {
        auto arg = desktop.args[i].resolve(values);
        if (!arg) return no_value("desktop.args." + std::to_string(i), desktop.args[i]);
        out.args.push_back(std::move(*arg));
    }
    out.allow_hosts = resolve_hosts(desktop.allow_hosts, values);
    return out;
}

std::string url_host(std::string_view text) {
    auto scheme_end = text.find("://");
    if (scheme_end == std::string_view::npos) return std::string(text);
    std::string_view rest = text.substr(scheme_end + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.empty()) return {};
    if (authority[0] == '[') {
        std::string_view inner = authority.substr(1);
        return std::string(inner.substr(0, inner.find(']')));
    }
    return std::string(authority.substr(0, authority.find(':')));
}

bool wildcard_match(std::string_view pattern, std::string_view text) {
    if (pattern.find('*') == std::string_view::npos) return pattern == text;
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        auto star = pattern.find('*', start);
        if (star == std::string_view::npos) {
            pieces.push_back(pattern.substr(start));
            break;
        }
        pieces.push_back(pattern.substr(start, star - start));
        start = star + 1;
    }
    std::string_view first = pieces.front();
    std::string_view last = pieces.back();
    if (text.size() < first.size() + last.size()) return false;
    if (!text.starts_with(first) || !text.ends_with(last)) return false;
    std::string_view middle = text.substr(first.size(), text.size() - first.size() - last.size());
    std::size_t pos = 0;
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        auto found = middle.find(pieces[i], pos);
        if (found == std::string_view::npos) return false;
        pos = found + pieces[i].size();
    }
    return true;
}

bool runs_in_environment(const std::vector<std::string>& patterns, std::string_view name) {
    if (patterns.empty()) return true;
    for (const auto& p : patterns)
        if (wildcard_match(p, name)) return true;
    return false;
}

}  // namespace wm::spec
