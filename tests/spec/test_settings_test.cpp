#include "wm/spec/test_settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wm/core/json.hpp"
#include "wm/spec/reader.hpp"
#include "wm/spec/toml_value.hpp"

namespace wm::spec {
namespace {

Json j(const char* text) { return Json::parse(text); }

TestBrowser browser(const char* text) {
    auto b = read_value<TestBrowser>(j(text));
    EXPECT_TRUE(b.ok()) << b.error();
    return b.ok() ? *b : TestBrowser{};
}

TEST(TestBrowserRecords, ReadWithPaths) {
    auto minimal = browser(R"({"startUrl":"https://a"})");
    EXPECT_TRUE(minimal.allow_hosts.empty() && minimal.cookies.empty() && minimal.permissions.empty());
    EXPECT_FALSE(minimal.viewport || minimal.locale || minimal.timezone || minimal.http_auth);
    EXPECT_EQ(browser(R"(["https://a"])"), minimal);

    struct Case {
        const char* value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {R"([])", "invalid length 0, expected struct TestBrowser with 10 elements"},
        {R"({"allowHosts":[]})", "missing field `startUrl`"},
        {R"({"startUrl":1})", "startUrl: expected a string or { param = \"<name>\", format = \"\u2026{}\u2026\" }"},
        {R"({"startUrl":"u","viewport":{"width":1}})", "viewport: missing field `height`"},
        {R"({"startUrl":"u","viewport":{"width":4294967296,"height":1}})",
         "viewport.width: invalid value: integer `4294967296`, expected u32"},
        {R"({"startUrl":"u","geolocation":[1]})", "geolocation: invalid length 1, expected struct Geolocation with 3 elements"},
        {R"({"startUrl":"u","geolocation":{"latitude":"n","longitude":1}})",
         "geolocation.latitude: invalid type: string \"n\", expected f64"},
        {R"({"startUrl":"u","cookies":[{"name":"a","value":"b"},{"name":"c","value":"d"},{"value":"x"}]})",
         "cookies[2]: missing field `name`"},
        {R"({"startUrl":"u","httpAuth":{"user":"u"}})", "httpAuth: missing field `password`"},
        {R"({"startUrl":"u","httpAuth":{"user":"u","password":{}}})",
         "httpAuth.password: invalid type: map, expected a string"},
        {R"({"StartUrl":"u"})",
         "StartUrl: unknown field `StartUrl`, expected one of `startUrl`, `allowHosts`, `viewport`, `locale`, "
         "`timezone`, `colorScheme`, `permissions`, `geolocation`, `cookies`, `httpAuth`"},
    };
    for (const auto& c : cases) {
        auto r = read_value<TestBrowser>(j(c.value));
        EXPECT_EQ(r.ok() ? "ok" : r.error().message(), c.text) << c.value;
    }

    auto geo = browser(R"({"startUrl":"u","geolocation":[52,13],"viewport":{"width":1,"height":2,"deviceScaleFactor":2}})");
    EXPECT_EQ(geo.geolocation->latitude, 52.0);
    EXPECT_FALSE(geo.geolocation->accuracy);
    EXPECT_EQ(geo.viewport->device_scale_factor, 2.0);

    auto desktop = read_value<TestDesktop>(j(R"({"args":["a"]})"));
    EXPECT_EQ(desktop.error().message(), "missing field `app`");
    EXPECT_EQ(read_value<TestDesktop>(j(R"({"app":"x","args":["a",3]})")).error().message(),
              "args[1]: expected a string or { param = \"<name>\", format = \"\u2026{}\u2026\" }");
}

TEST(TestBrowserRecords, FromTomlText) {
    // TOML keeps 1280.0 a float, so an integer field refuses it; integers
    // become floats where a float is wanted.
    auto doc = parse_spec_toml(R"(
startUrl = "https://a"
geolocation = { latitude = 52, longitude = 13.5 }
[viewport]
width = 1280.0
height = 800
)");
    ASSERT_TRUE(std::holds_alternative<Json>(doc));
    EXPECT_EQ(read_value<TestBrowser>(std::get<Json>(doc)).error().message(),
              "viewport.width: invalid type: floating point `1280.0`, expected u32");
    std::get<Json>(doc)["viewport"]["width"] = 1280u;
    auto b = read_value<TestBrowser>(std::get<Json>(doc));
    ASSERT_TRUE(b.ok()) << b.error();
    EXPECT_EQ(b->geolocation->latitude, 52.0);
    EXPECT_EQ(b->viewport->width, 1280u);
}

TEST(TestBrowserRecords, WrittenFormReadsBackTheSame) {
    const char* full = R"({"startUrl":{"param":"base","format":"{}/x"},"allowHosts":["a",{"param":"h"}],
        "viewport":{"width":1280,"height":800,"deviceScaleFactor":1.5,"mobile":true},"locale":"de","timezone":{"param":"tz"},
        "colorScheme":"dark","permissions":["geolocation"],"geolocation":{"latitude":52.5,"longitude":13,"accuracy":3},
        "cookies":[{"name":"a","value":"b","domain":"d","path":"/p","secure":false,"httpOnly":true,"sameSite":"None"}],
        "httpAuth":{"user":"u","password":"pw","hosts":["h"]}})";
    for (const char* text : {full, R"({"startUrl":"u"})", R"({"startUrl":"u","cookies":[{"name":"a","value":"b"}]})"}) {
        TestBrowser b = browser(text);
        Json written = to_json_value(b);
        auto again = read_value<TestBrowser>(written);
        ASSERT_TRUE(again.ok()) << again.error();
        EXPECT_EQ(*again, b) << json::to_compact(written);
    }
    // Defaults are left out, except allowHosts, which is always written; an
    // explicit false of an optional boolean is kept.
    EXPECT_EQ(to_json_value(browser(R"({"startUrl":"u","cookies":[{"name":"a","value":"b","secure":false,"httpOnly":false}]})")),
              j(R"({"startUrl":"u","allowHosts":[],"cookies":[{"name":"a","value":"b","secure":false}]})"));
}

TEST(ResolveParams, Browser) {
    ParamValues values{{"base", "https://shop.example"}, {"user", "bob"}, {"port", 8080}};
    auto b = browser(R"({
        "startUrl": {"param":"base","format":"{}/login"},
        "allowHosts": [{"param":"nope"}, "s://u:p@Box:8443/p?q", {"param":"base"}],
        "locale": "de-DE",
        "cookies": [{"name":"sid","value":"v"}, {"name":"x","value":"w","path":"/a","secure":false,"sameSite":"Strict","httpOnly":true}],
        "httpAuth": {"user":{"param":"user"},"password":"pw"}
    })");
    auto r = b.resolve_params(values);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->start_url, "https://shop.example/login");
    EXPECT_EQ(r->allow_hosts, (std::vector<std::string>{"Box", "shop.example"}));
    EXPECT_EQ(r->locale, "de-DE");
    ASSERT_EQ(r->cookies.size(), 2u);
    EXPECT_EQ(r->cookies[0], (ResolvedCookie{"sid", "v", std::nullopt, "/", true, false, "Lax"}));
    EXPECT_EQ(r->cookies[1], (ResolvedCookie{"x", "w", std::nullopt, "/a", false, true, "Strict"}));
    EXPECT_EQ(r->http_auth, (ResolvedHttpAuth{"bob", "pw", {"shop.example"}}));

    // Secure only for a start URL beginning with "https://" exactly.
    for (const char* url : {"HTTPS://a", "http://a", "https:/"}) {
        TestBrowser plain = b;
        plain.start_url = ParamRef::literal(url);
        EXPECT_FALSE(plain.resolve_params(values)->cookies[0].secure) << url;
    }
    TestBrowser hosts = b;
    hosts.http_auth->hosts = {"given"};
    EXPECT_EQ(hosts.resolve_params(values)->http_auth->hosts, std::vector<std::string>{"given"});

    struct Case {
        const char* change;
        std::string message;
    };
    const std::vector<Case> failures = {
        {R"({"startUrl":{"param":"missing","format":"{}/login"}})", "startUrl: parameter missing has no value"},
        {R"({"startUrl":{"param":"port"}})", "startUrl: parameter port has no value"},
        {R"({"startUrl":"u","locale":{"param":"lang"}})", "locale: parameter lang has no value"},
        {R"({"startUrl":"u","timezone":{"param":"tz"}})", "timezone: parameter tz has no value"},
        {R"({"startUrl":"u","cookies":[{"name":"sid","value":{"param":"token"}}]})", "cookie sid: parameter token has no value"},
        {R"({"startUrl":"u","httpAuth":{"user":{"param":"who"},"password":"p"}})", "httpAuth.user: parameter who has no value"},
    };
    for (const auto& f : failures) {
        auto res = browser(f.change).resolve_params(values);
        EXPECT_EQ(res.ok() ? "ok" : res.error(), f.message) << f.change;
    }
}

TEST(ResolveParams, Desktop) {
    auto d = read_value<TestDesktop>(j(R"({"app":{"param":"app"},"args":["-v",{"param":"app","format":"--x={}"},{"param":"gone"}]})"));
    ASSERT_TRUE(d.ok()) << d.error();
    EXPECT_EQ(d->resolve_params({{"app", "calc"}}).error(), "desktop.args.2: parameter gone has no value");
    EXPECT_EQ(d->resolve_params({}).error(), "desktop.app: parameter app has no value");
    d->args.pop_back();
    d->allow_hosts = {ParamRef::literal("https://h:1/x"), ParamRef::param("none")};
    auto r = d->resolve_params({{"app", "calc"}});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->app, "calc");
    EXPECT_EQ(r->args, (std::vector<std::string>{"-v", "--x=calc"}));
    EXPECT_EQ(r->allow_hosts, std::vector<std::string>{"h"});
}

TEST(UrlHost, Cases) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"s://[::1]:8080/x", "::1"}, {"s://MyBox", "MyBox"},  {"s:///x", ""},           {"Box:8443", "Box:8443"},
        {"a://b://c", "b"},          {"s://u@/x", ""},         {"s://u:p@h:1?q#f", "h"}, {"s://[::1", "::1"},
        {" x ", " x "},              {"s://a@b@c:9", "c"},     {"s://h#frag", "h"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(url_host(in), out) << in;
}

TEST(WildcardMatch, Cases) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    const Case cases[] = {
        {"*", "", true},      {"*", "anything", true}, {"ab*ba", "aba", false}, {"ab*ba", "abba", true},
        {"a*b*c", "abc", true}, {"a*b*c", "axxbyyc", true}, {"a*b*c", "acb", false}, {"abc", "abc", true},
        {"abc", "abcd", false}, {"**", "", true},         {"a*a*a", "aaa", true},  {"a*a*a", "aa", false},
        {"prod-*", "prod-eu", true}, {"*-eu", "prod-EU", false},
    };
    for (const auto& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.text), c.match) << c.pattern << " " << c.text;

    EXPECT_TRUE(runs_in_environment({}, "anything"));
    const std::vector<std::string> patterns = {"prod-*", "qa"};
    EXPECT_TRUE(runs_in_environment(patterns, "prod-eu"));
    EXPECT_TRUE(runs_in_environment(patterns, "qa"));
    EXPECT_FALSE(runs_in_environment(patterns, "staging"));
}

}  // namespace
}  // namespace wm::spec
