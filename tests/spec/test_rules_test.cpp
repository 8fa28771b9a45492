// The rules of TestRecord documents: time limit, script size, imports, browser or
// desktop, secrets, parameters, files, environments, and the settings of the
// browser and of the desktop app.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rule_test_support.hpp"
#include "wm/spec/value_checks.hpp"
#include "wm/spec/test_records.hpp"
#include "wm/spec/validate.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;
using namespace rule_testing;
using TestRecord = spec::Test;
using Lines = std::vector<std::string>;

// One "code|path|message" line for each finding of the Test rules, in the
// order made.
Lines findings(const TestRecord& test) {
    Findings list;
    check_test(kRuleTestFile, test, list);
    Lines out;
    std::string text = findings_text(list);
    for (std::size_t start = 0; !text.empty() && start <= text.size();) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A browser Test: `top` holds top-level keys of the spec, `browser` the keys
// of its [browser] table after a start URL of https://shop.example/ (unless
// `browser` sets its own).
TestRecord browser_test(const std::string& browser, const std::string& top = "") {
    std::string start = browser.find("startUrl") == std::string::npos ? "startUrl = \"https://shop.example/\"\n" : "";
    return read_toml<TestRecord>("timeout = \"1m\"\nscript = \"x\"\n" + top + "\n[browser]\n" + start + browser);
}

Lines browser_findings(const std::string& browser, const std::string& top = "") {
    return findings(browser_test(browser, top));
}

TestRecord desktop_test(const std::string& desktop, const std::string& top = "") {
    return read_toml<TestRecord>("timeout = \"1m\"\nscript = \"x\"\n" + top + "\n[desktop]\n" + desktop);
}

struct Case {
    std::string top;      // top-level keys of the spec
    std::string browser;  // keys of [browser]
    Lines want;
};

void expect_browser(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(browser_findings(c.browser, c.top), c.want) << c.top << "\n" << c.browser;
}

// --- the Test's own rules ------------------------------------------------------------

TEST(TestRules, ValidBrowserAndDesktopTestsPass) {
    EXPECT_EQ(browser_findings(R"(
allowHosts = ["cdn.shop.example", { param = "api" }]
locale = { param = "lang", format = "{}-CH" }
timezone = "Europe/Berlin"
colorScheme = "dark"
permissions = ["geolocation", "notifications", "clipboard-write"]
geolocation = { latitude = 90, longitude = -180, accuracy = 100000 }
viewport = { width = 800, height = 600, deviceScaleFactor = 4 }
cookies = [{ name = "__Host-id", value = "abc123-_.~!", path = "/" }, { name = "e", value = "" }]
httpAuth = { user = { param = "user" }, password = "pw", hosts = ["*.shop.example"] }
)",
                               R"(
imports = ["login", "a..b"]
environments = ["prod", "staging-*", "*"]
secrets = { pw = { secretRef = "portal_pw" }, token = { required = true } }
params = { api = { type = "string" }, lang = { type = "string", values = ["de", "fr"], default = "de" }, user = { type = "string" }, "$n" = { type = "list", default = [1, "a", true] } }
files = { "orders.csv" = { text = "a,b" }, "logo.png" = { base64 = "iVBO Rw==" } }
)"),
              Lines{});
    EXPECT_EQ(findings(desktop_test(R"(
app = 'C:\Tools\app.exe --safe'
args = ["--a", { param = "p", format = "--p={}" }]
allowHosts = ["api.example", { param = "p" }]
)",
                                    "params = { p = { type = \"string\" } }")),
              Lines{});
}

TEST(TestRules, TimeoutScriptImportsAndEnvironments) {
    const std::pair<const char*, Lines> timeouts[] = {
        {"10m", {}},
        {"600s", {}},
        {"10m1ms", {"test.timeout|spec.timeout|timeout is at most 10m"}},
        {"600.000000001s", {"test.timeout|spec.timeout|timeout is at most 10m"}},
        {"ten", {"spec.invalid_duration|spec.timeout|invalid duration \"ten\""}},
        {"", {"spec.invalid_duration|spec.timeout|invalid duration \"\""}},
    };
    for (const auto& [timeout, want] : timeouts) {
        TestRecord test = browser_test("");
        test.timeout = timeout;
        EXPECT_EQ(findings(test), want) << timeout;
    }

    const Lines too_large = {"test.script_size|spec.script|script is larger than 256 KiB"};
    TestRecord test = browser_test("");
    test.script = std::string(262'144, 'a');
    EXPECT_EQ(findings(test), Lines{});
    test.script += "a";
    EXPECT_EQ(findings(test), too_large);
    // 131,073 characters of two bytes each: counted in bytes.
    test.script.clear();
    for (int i = 0; i < 131'073; ++i) test.script += "\xC3\xA9";
    EXPECT_EQ(findings(test), too_large);

    EXPECT_EQ(browser_findings("", R"(imports = ["shared", "Login", "a..b", "-x"])"),
              (Lines{"test.imports|spec.imports|invalid TestModule name \"Login\"",
                     "test.imports|spec.imports|invalid TestModule name \"-x\""}));
    const std::string env = "|spec.environments|";
    const std::string tail = " is not an environment name (lowercase letters, digits, . and -, * for any run of them)";
    EXPECT_EQ(browser_findings("", R"(environments = ["prod", "staging-*", "*", "Prod", "", ".x-"])"),
              (Lines{"test.environments" + env + "\"Prod\"" + tail, "test.environments" + env + "\"\"" + tail}));
    TestRecord long_env = browser_test("");
    long_env.environments = {std::string(253, 'a'), std::string(254, 'a')};
    EXPECT_EQ(findings(long_env).size(), 1u);
}

TEST(TestRules, EitherBrowserOrDesktop) {
    const std::string files = R"(files = { "a.csv" = { text = "x" }, "b.csv" = { text = "y" } })";
    // Both: neither side's rules run (the start URL and the app are bad here).
    TestRecord both = read_toml<TestRecord>("timeout = \"1m\"\nscript = \"x\"\n" + files +
                                "\n[browser]\nstartUrl = \"ftp://x\"\n[desktop]\napp = \"\"\n");
    EXPECT_EQ(findings(both), (Lines{"test.target|spec|a test has either browser or desktop",
                                     "test.files|spec.files|files are for browser tests (app.upload)"}));
    TestRecord neither = read_toml<TestRecord>("timeout = \"1m\"\nscript = \"x\"\n" + files);
    EXPECT_EQ(findings(neither), Lines{"test.target|spec|a test has either browser or desktop"});
    // A desktop test with files: the one finding, the files are not looked at.
    EXPECT_EQ(findings(desktop_test("app = \"x\"", R"(files = { "bad" = { base64 = "!!" } })")),
              Lines{"test.files|spec.files|files are for browser tests (app.upload)"});
}

TEST(TestRules, SecretsAndParameters) {
    EXPECT_EQ(browser_findings("", R"(secrets = { "api-key" = { secretRef = "api-key" }, ok = { secretRef = "" } })"),
              (Lines{"test.secret_name|spec.secrets.api-key|secret name \"api-key\" must match [A-Za-z0-9_]+",
                     "test.secret_name|spec.secrets.api-key|secretRef \"api-key\" is not a Secret name",
                     "test.secret_name|spec.secrets.ok|secretRef \"\" is not a Secret name"}));

    const std::string p63(63, 'p');
    const std::string p64(64, 'p');
    const std::vector<std::pair<std::string, Lines>> cases = {
        {R"(params = { "$user" = { type = "string" }, _x9 = { type = "integer" }, )" + p63 + " = { type = \"number\" } }", {}},
        {R"(params = { "2fa" = { type = "string" }, "a-b" = { type = "string" }, )" + p64 + " = { type = \"string\" } }",
         {"test.param_name|spec.params.2fa|parameter name \"2fa\" must be an identifier ([A-Za-z_$][A-Za-z0-9_$]*)",
          "test.param_name|spec.params.a-b|parameter name \"a-b\" must be an identifier ([A-Za-z_$][A-Za-z0-9_$]*)",
          "test.param_name|spec.params." + p64 + "|parameter name \"" + p64 +
              "\" must be an identifier ([A-Za-z_$][A-Za-z0-9_$]*)"}},
        {R"(params = { user = { type = "string" } }
secrets = { user = { required = true } })",
         {"test.param_name|spec.params.user|user is both a parameter and a secret"}},
        // The type is refused, and the default is still tested against it.
        {R"(params = { d = { type = "duration", default = 5 } })",
         {"test.param_type|spec.params.d|parameter d: a test parameter is a string, integer, number, boolean or "
          "list, not a duration",
          "test.param_default|spec.params.d|default of d: expected a duration"}},
        {R"(params = { t = { type = "table" }, s = { type = "secret" } })",
         {"test.param_type|spec.params.s|parameter s: a test parameter is a string, integer, number, boolean or "
          "list, not a secret",
          "test.param_type|spec.params.t|parameter t: a test parameter is a string, integer, number, boolean or "
          "list, not a table"}},
        {R"(params = { p = { type = "string", alert = true, required = true, default = "x" } })",
         {"test.param_type|spec.params.p|parameter p: alert is for template parameters",
          "test.param_default|spec.params.p|parameter p is required and has a default"}},
        {R"(params = { p = { type = "string", values = ["a"], default = "b" } })",
         {"test.param_default|spec.params.p|default of p: \"b\" is not one of a"}},
        {R"(params = { p = { type = "list", default = [[1]] } })",
         {"test.param_default|spec.params.p|default of p: list elements must be strings, numbers or booleans"}},
        {R"(params = { p = { type = "integer", values = ["1", "2"] } })",
         {"test.param_values|spec.params.p|values are for string or list parameters (p)"}},
    };
    for (const auto& [top, want] : cases) EXPECT_EQ(browser_findings("", top), want) << top;
}

TEST(TestRules, Files) {
    // 33 files: the count, and every file is still named and decoded.
    TestRecord many = browser_test("");
    for (int i = 0; i < 31; ++i) many.files["f" + std::to_string(100 + i) + ".txt"] = FileValue::text("x");
    many.files["noext"] = FileValue::text("x");
    many.files["z.bin"] = FileValue::base64("a*==");
    Lines got = findings(many);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], "test.files|spec.files|33 files; a test has at most 32");
    EXPECT_EQ(got[1], "test.files|spec.files.noext|file name \"noext\" has no extension (orders.csv, logo.png)");
    EXPECT_TRUE(got[2].starts_with("test.files|spec.files.z.bin|z.bin: base64 does not decode: ")) << got[2];

    // The sum of the decoded sizes: 786,432 bytes pass, one more does not; a
    // file that does not decode adds nothing.
    TestRecord sized = browser_test("");
    sized.files["a.txt"] = FileValue::text(std::string(786'432 - 3, 'a'));
    sized.files["b.bin"] = FileValue::base64("AAEC");  // 3 bytes
    sized.files["c.bin"] = FileValue::base64(std::string(400, 'A') + "!");
    EXPECT_EQ(findings(sized).size(), 1u);  // c.bin only
    sized.files["d.txt"] = FileValue::text("x");
    got = findings(sized);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], "test.files|spec.files|the files are 786433 bytes; a test's files are at most 768 KiB in all");
}

// --- browser settings ---------------------------------------------------------------

TEST(TestBrowserRules, StartUrlAllowHostsAndParameterReferences) {
    const std::string base = R"(params = { base = { type = "string" }, n = { type = "integer" } })";
    expect_browser({
        {"", "startUrl = \"http://10.0.0.1:8080/\"", {}},
        {"", "startUrl = \"http://\"", {}},
        {"", "startUrl = \"HTTPS://shop.example\"",
         {"test.start_url|spec.browser.startUrl|startUrl must be an http(s) URL"}},
        {base, R"(startUrl = { param = "base", format = "https://{}/" })", {}},
        {base, R"(startUrl = { param = "base", format = "https://shop/" })",
         {"test.start_url|spec.browser.startUrl|startUrl's format places the value at {}"}},
        {"", R"(startUrl = { param = "base" })",
         {"test.param_ref|spec.browser.startUrl|base is not a parameter of the test"}},
        {base, R"(startUrl = { param = "n", format = "{" })",
         {"test.param_ref|spec.browser.startUrl|n is not a string parameter",
          "test.start_url|spec.browser.startUrl|startUrl's format places the value at {}"}},
        {base, R"(allowHosts = ["any thing", { param = "base", format = "{}" }, { param = "zz" }])",
         {"test.allow_hosts|spec.browser.allowHosts.1|an allowHosts entry is a host or { param = \"<name>\" }, "
          "without format",
          "test.param_ref|spec.browser.allowHosts.2|zz is not a parameter of the test"}},
    });
}

TEST(TestBrowserRules, ViewportLocaleTimeZoneAndColorScheme) {
    const std::string locale_tail = " is not a BCP 47 language tag such as en-US or de-DE";
    const std::string zone_tail = " is not a time zone of the tz database such as UTC or Europe/Berlin";
    std::vector<Case> cases = {
        {"", "viewport = { width = 1, height = 1, deviceScaleFactor = 1 }", {}},
        {"", "viewport = { width = 1, height = 1 }", {}},
        {"", "colorScheme = \"light\"", {}},
        {"", "colorScheme = \"Dark\"",
         {"test.browser|spec.browser.colorScheme|colorScheme \"Dark\" is not \"light\" or \"dark\""}},
        {"", "colorScheme = \"no-preference\"",
         {"test.browser|spec.browser.colorScheme|colorScheme \"no-preference\" is not \"light\" or \"dark\""}},
        {"params = { lang = { type = \"string\" } }", "locale = { param = \"lang\", format = \"de\" }",
         {"test.browser|spec.browser.locale|locale's format places the value at {}"}},
        {"", "timezone = { param = \"tz\" }", {"test.param_ref|spec.browser.timezone|tz is not a parameter of the test"}},
    };
    for (std::string factor : {"0.5", "4.01", "0"}) {
        cases.push_back({"", "viewport = { width = 1, height = 1, deviceScaleFactor = " + factor + " }",
                         {"test.browser|spec.browser.viewport.deviceScaleFactor|viewport.deviceScaleFactor is 1 to 4"}});
    }
    expect_browser(cases);

    for (const char* tag : {"en-US", "de", "zh-Hant-TW", "sgn-BE-FR"}) {
        EXPECT_EQ(browser_findings(std::string("locale = \"") + tag + "\""), Lines{}) << tag;
    }
    const std::string long_tag = "abcdefgh-abcdefgh-abcdefgh-abcdefgh-";  // 36 bytes
    for (std::string tag : {"en_US", "e", "en--US", "toolongtag-x", long_tag.c_str()}) {
        EXPECT_EQ(browser_findings("locale = \"" + tag + "\""),
                  Lines{"test.browser|spec.browser.locale|locale: \"" + tag + "\"" + locale_tail})
            << tag;
    }
    // Zone names are looked up, never opened as files.
    for (const char* zone : {"UTC", "Europe/Berlin"}) {
        EXPECT_EQ(browser_findings(std::string("timezone = \"") + zone + "\""), Lines{}) << zone;
    }
    for (std::string zone : {"/etc/localtime", "../zoneinfo/UTC", "Mars/Olympus", "", "Europe/../UTC"}) {
        EXPECT_EQ(browser_findings("timezone = \"" + zone + "\""),
                  Lines{"test.browser|spec.browser.timezone|timezone: \"" + zone + "\"" + zone_tail})
            << zone;
    }
}

TEST(TestBrowserRules, PermissionsAndGeolocation) {
    const std::string geo_range =
        "test.browser|spec.browser.geolocation|geolocation is latitude \u221290 to 90, longitude \u2212180 to 180, "
        "accuracy 0 to 100000 metres";
    const std::string geo_permission =
        "test.browser|spec.browser.geolocation|geolocation needs \"geolocation\" in permissions";
    expect_browser({
        {"", R"(permissions = ["geolocation", "geolocation", "camera", "clipboard-read", "clipboard-read", "geolocation"])",
         {"test.browser|spec.browser.permissions.1|permission \"geolocation\" is listed twice",
          "test.browser|spec.browser.permissions.2|permission \"camera\" is not one of geolocation, notifications, "
          "clipboard-write",
          "test.browser|spec.browser.permissions.3|permission \"clipboard-read\" is not granted: the runner's browser "
          "and its clipboard are shared by concurrent runs",
          "test.browser|spec.browser.permissions.4|permission \"clipboard-read\" is not granted: the runner's browser "
          "and its clipboard are shared by concurrent runs",
          "test.browser|spec.browser.permissions.5|permission \"geolocation\" is listed twice"}},
        {"", "permissions = [\"Geolocation\"]",
         {"test.browser|spec.browser.permissions.0|permission \"Geolocation\" is not one of geolocation, "
          "notifications, clipboard-write"}},
        {"", "permissions = [\"geolocation\"]\ngeolocation = { latitude = 90.0001, longitude = 0 }", {geo_range}},
        {"", "permissions = [\"geolocation\"]\ngeolocation = { latitude = 0, longitude = -180.5 }", {geo_range}},
        {"", "permissions = [\"geolocation\"]\ngeolocation = { latitude = 0, longitude = 0, accuracy = -1 }",
         {geo_range}},
        {"", "geolocation = { latitude = -90, longitude = 180, accuracy = 0 }", {geo_permission}},
        {"", "geolocation = { latitude = 91, longitude = 0 }", {geo_range, geo_permission}},
    });
}

TEST(TestBrowserRules, Cookies) {
    const std::string c0 = "test.browser|spec.browser.cookies.0.";
    const std::string value_tail =
        " has characters a cookie cannot carry (space, quote, comma, semicolon, backslash, control)";
    const std::string https = "startUrl = \"https://a.example\"\n";
    const std::string http = "startUrl = \"http://a.example\"\n";
    const std::string param = "startUrl = { param = \"u\" }\n";
    const std::string u = "params = { u = { type = \"string\" }, v = { type = \"integer\" } }";
    std::vector<std::pair<std::string, Lines>> cases = {
        {https + "cookies = [{ name = \"my id\", value = \"x\" }]",
         {c0 + "name|cookie name \"my id\" is not a token (letters, digits and !#$%&'*+-.^_`|~)"}},
        {https + "cookies = [{ name = \"\", value = \"x\" }, { name = \"a=b\", value = \"x\" }, { name = \"\xC3\xA9\", value = \"x\" }]",
         {c0 + "name|cookie name \"\" is not a token (letters, digits and !#$%&'*+-.^_`|~)",
          "test.browser|spec.browser.cookies.1.name|cookie name \"a=b\" is not a token (letters, digits and "
          "!#$%&'*+-.^_`|~)",
          "test.browser|spec.browser.cookies.2.name|cookie name \"\xC3\xA9\" is not a token (letters, digits and "
          "!#$%&'*+-.^_`|~)"}},
        {https + "cookies = [{ name = \"c\", value = \"a b\" }]", {c0 + "value|cookies.0.value: \"a b\"" + value_tail}},
        {https + "cookies = [{ name = \"c\", value = { param = \"v\", format = \"x\" } }]",
         {"test.param_ref|spec.browser.cookies.0.value|v is not a string parameter",
          c0 + "value|cookies.0.value's format places the value at {}"}},
        {https + "cookies = [{ name = \"c\", value = \"x\", path = \"app\" }, { name = \"d\", value = \"x\", path = \"\" }]",
         {c0 + "path|cookie c: path starts with /", "test.browser|spec.browser.cookies.1.path|cookie d: path starts with /"}},
        // sameSite: the names are exact; "None" needs secure, which only a
        // literal https start URL gives when secure is absent.
        {https + "cookies = [{ name = \"c\", value = \"x\", sameSite = \"none\" }]",
         {c0 + "sameSite|cookie c: sameSite \"none\" is not \"Strict\", \"Lax\" or \"None\""}},
        {https + "cookies = [{ name = \"c\", value = \"x\", sameSite = \"None\" }]", {}},
        {https + "cookies = [{ name = \"c\", value = \"x\", sameSite = \"None\", secure = false }]",
         {c0 + "sameSite|cookie c: sameSite \"None\" needs secure"}},
        {param + "cookies = [{ name = \"c\", value = \"x\", sameSite = \"None\" }, { name = \"__Secure-x\", value = \"x\" }]",
         {c0 + "sameSite|cookie c: sameSite \"None\" needs secure"}},
        {http + "cookies = [{ name = \"c\", value = \"x\", sameSite = \"None\", secure = true }]", {}},
        // Prefixes.
        {https + "cookies = [{ name = \"__Host-id\", value = \"x\" }]", {}},
        {http + "cookies = [{ name = \"__Host-id\", value = \"x\" }]", {c0 + "secure|cookie __Host-id: its prefix needs secure"}},
        {http + "cookies = [{ name = \"__Secure-id\", value = \"x\", secure = true }]", {}},
        {https + "cookies = [{ name = \"__Secure-id\", value = \"x\", secure = false }]",
         {c0 + "secure|cookie __Secure-id: its prefix needs secure"}},
        {http + "cookies = [{ name = \"__Host-id\", value = \"x\", path = \"/app\" }]",
         {c0 + "secure|cookie __Host-id: its prefix needs secure",
          c0 + "domain|cookie __Host-id: a __Host- cookie has no domain and path /"}},
        {https + "cookies = [{ name = \"__Host-id\", value = \"x\", domain = \"a.example\" }]",
         {c0 + "domain|cookie __Host-id: a __Host- cookie has no domain and path /"}},
        // Domains: a host name, inside allowHosts when every host is literal.
        {https + "cookies = [{ name = \"c\", value = \"x\", domain = \"..\" }, { name = \"d\", value = \"x\", domain = \"*.a.example\" }]",
         {c0 + "domain|cookie c: domain \"..\" is not a host name",
          "test.browser|spec.browser.cookies.1.domain|cookie d: domain \"*.a.example\" is not a host name"}},
        {https + "cookies = [{ name = \"c\", value = \"x\", domain = \"A.Example.\" }]", {}},
        {https + "allowHosts = [\"*.cdn.example\"]\ncookies = [{ name = \"c\", value = \"x\", domain = \"img.cdn.example\" }, "
                 "{ name = \"d\", value = \"x\", domain = \"cdn.example\" }]",
         {"test.browser|spec.browser.cookies.1.domain|cookie d: domain cdn.example is outside allowHosts"}},
        {param + "cookies = [{ name = \"c\", value = \"x\", domain = \"evil.example\" }]", {}},
        {https + "allowHosts = [{ param = \"u\" }]\ncookies = [{ name = \"c\", value = \"x\", domain = \"evil.example\" }]", {}},
    };
    for (const auto& [browser, want] : cases) EXPECT_EQ(browser_findings(browser, u), want) << browser;

    // 51 cookies: the count, and every cookie is still tested.
    TestRecord many = browser_test("");
    TestCookie cookie;
    cookie.name = "c";
    cookie.value = ParamRef::literal("x");
    many.browser->cookies.assign(51, cookie);
    many.browser->cookies[50].name = "bad name";
    Lines got = findings(many);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "test.browser|spec.browser.cookies|at most 50 cookies");
    EXPECT_TRUE(got[1].starts_with("test.browser|spec.browser.cookies.50.name|")) << got[1];
}

TEST(TestBrowserRules, CookieValues) {
    for (std::string value : {std::string("abc123-_.~!"), std::string(""), std::string("#$%&'()*+/:<=>?@[]^`{|}"),
                              std::string(4096, 'v')}) {
        EXPECT_TRUE(is_cookie_value(value)) << value;
    }
    for (std::string value : {std::string("a b"), std::string("a;b"), std::string("a,b"), std::string("a\"b"),
                              std::string("a\\b"), std::string("\xC3\xA9"), std::string("a\tb"), std::string("\x7F"),
                              std::string(4097, 'v')}) {
        EXPECT_FALSE(is_cookie_value(value)) << value;
    }
}

TEST(TestBrowserRules, HttpAuth) {
    const std::string param = "startUrl = { param = \"u\" }\n";
    const std::string params = "params = { u = { type = \"string\" } }";
    const std::string user = "test.browser|spec.browser.httpAuth.user|httpAuth.user is empty or has a colon or control "
                             "character";
    std::vector<std::pair<std::string, Lines>> cases = {
        {param + R"(httpAuth = { user = "ops:1", password = "portal", hosts = ["*.shop.example", "x/y"] })",
         {user,
          "test.browser|spec.browser.httpAuth.password|httpAuth.password names an entry of secrets; \"portal\" is none",
          "test.browser|spec.browser.httpAuth.hosts.1|httpAuth.hosts: \"x/y\" is not a host pattern"}},
        {param + R"(httpAuth = { user = "", password = "pw" })", {user}},
        {param + "httpAuth = { user = \"a\\u0085b\", password = \"pw\" }", {user}},
        {param + R"(httpAuth = { user = { param = "nope", format = "x" }, password = "pw" })",
         {"test.param_ref|spec.browser.httpAuth.user|nope is not a parameter of the test",
          "test.browser|spec.browser.httpAuth.user|httpAuth.user's format places the value at {}"}},
        {param + R"(httpAuth = { user = "u", password = "pw", hosts = ["", "a b", "h:1"] })",
         {"test.browser|spec.browser.httpAuth.hosts.0|httpAuth.hosts: \"\" is not a host pattern",
          "test.browser|spec.browser.httpAuth.hosts.1|httpAuth.hosts: \"a b\" is not a host pattern",
          "test.browser|spec.browser.httpAuth.hosts.2|httpAuth.hosts: \"h:1\" is not a host pattern"}},
        // With every host literal, the hosts must be allowed.
        {R"(allowHosts = ["https://login.shop.example/sso"]
httpAuth = { user = "u", password = "pw", hosts = ["shop.example", "login.shop.example", "other.example"] })",
         {"test.browser|spec.browser.httpAuth.hosts.2|httpAuth.hosts: other.example is outside allowHosts"}},
    };
    for (const auto& [browser, want] : cases) {
        EXPECT_EQ(browser_findings(browser, params + "\nsecrets = { pw = { required = true } }"), want) << browser;
    }
}

// --- desktop settings ------------------------------------------------------------

TEST(TestDesktopRules, AppArgsAndAllowHosts) {
    const std::string params = "params = { p = { type = \"string\" }, n = { type = \"number\" } }";
    const std::string app = "test.app|spec.desktop.app|desktop.app names the app to start";
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"app = \"  \"", {app}},
        {"app = \"\\u3000\"", {app}},
        {"app = \"notepad\\n\"", {app}},
        {"app = \"a\\rb\"", {app}},
        {"app = \"a\\u0000b\"", {app}},
        {"app = { param = \"n\", format = \"x\" }",
         {"test.param_ref|spec.desktop.app|n is not a string parameter",
          "test.app|spec.desktop.app|desktop.app's format places the value at {}"}},
        {"app = \"x\"\nargs = [\"ok\", \"a\\u0000\", { param = \"q\" }, { param = \"p\", format = \"--p\" }]",
         {"test.desktop|spec.desktop.args.1|desktop.args cannot contain null bytes",
          "test.param_ref|spec.desktop.args.2|q is not a parameter of the test",
          "test.desktop|spec.desktop.args.3|desktop.args.3's format places the value at {}"}},
        {"app = \"x\"\nallowHosts = [\"h\", { param = \"p\", format = \"{}\" }, { param = \"n\" }]",
         {"test.allow_hosts|spec.desktop.allowHosts.1|an allowHosts entry is a host or { param = \"<name>\" }, "
          "without format",
          "test.param_ref|spec.desktop.allowHosts.2|n is not a string parameter"}},
    };
    for (const auto& [desktop, want] : cases) EXPECT_EQ(findings(desktop_test(desktop, params)), want) << desktop;
}

// --- the whole road ----------------------------------------------------------------

std::string test_file(const std::string& spec) {
    return "apiVersion = \"v1\"\nkind = \"Test\"\n\n[metadata]\nname = \"t\"\nowner = \"qa\"\n\n[spec]\n"
           "timeout = \"1m\"\nscript = \"x\"\n" +
           spec;
}

TEST(TestRules, ThroughTheFileValidator) {
    auto file = validate_spec_file("tests/t.toml", test_file(R"(
[spec.browser]
startUrl = "https://shop.example/"
allowHosts = ["https://cdn.shop.example/login"]
locale = "en_US"
cookies = [{ name = "c", value = "v", domain = "evil.example" }, { name = "d", value = "v", domain = ".cdn.shop.example" }]
)"));
    ASSERT_FALSE(file);
    std::vector<std::string> got;
    for (const Diagnostic& d : file.diagnostics()) got.push_back(d.path.value_or("") + "|" + d.message);
    // Sorted by message.
    EXPECT_EQ(got, (Lines{"spec.browser.cookies.0.domain|cookie c: domain evil.example is outside allowHosts",
                          "spec.browser.locale|locale: \"en_US\" is not a BCP 47 language tag such as en-US or de-DE"}));
    EXPECT_TRUE(validate_spec_file("tests/t.toml", test_file("[spec.browser]\nstartUrl = \"https://shop.example/\"\n")));
}

}  // namespace
}  // namespace wm::spec
