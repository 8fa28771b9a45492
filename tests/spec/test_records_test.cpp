// Test, TestModule, Monitor and Environment records, with the browser and
// desktop settings a Test holds.

#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/test_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

constexpr const char* kFullTest = R"toml(
timeout = "2m"
selector = { matchLabels = { site = "ams" } }
environments = ["prod-*", "staging"]
evidence = "trace"
imports = ["login", "helpers"]
script = "await page.goto(start)"

[secrets]
api = { secretRef = "api-token" }
pw = { required = true }

[params]
user = { type = "string", default = "alice" }
mode = { type = "string" }

[files]
"a.txt" = { text = "hello" }
"b.bin" = { base64 = "AAEC" }

[browser]
startUrl = { param = "base", format = "https://{}/login" }
allowHosts = ["cdn.example.com", { param = "api" }]
locale = "nl-NL"
timezone = { param = "tz" }
colorScheme = "dark"
permissions = ["geolocation"]

[browser.viewport]
width = 1280
height = 720
deviceScaleFactor = 2
mobile = true

[browser.geolocation]
latitude = 52
longitude = 4.9
accuracy = 10.5

[[browser.cookies]]
name = "session"
value = "abc"
domain = "example.com"
path = "/app"
secure = false
httpOnly = true
sameSite = "Strict"

[browser.httpAuth]
user = "bob"
password = "pw"
hosts = ["example.com"]

[desktop]
app = "calc.exe"
args = ["--safe", { param = "mode" }]
allowHosts = ["updates.example.com"]
)toml";

TEST(TestRecord, ReadsEveryField) {
    auto test = read_toml<spec::Test>(kFullTest);
    EXPECT_EQ(test.timeout, "2m");
    ASSERT_TRUE(test.selector);
    EXPECT_EQ(test.selector->match_labels.at("site"), "ams");
    EXPECT_EQ(test.environments, (std::vector<std::string>{"prod-*", "staging"}));
    EXPECT_EQ(test.evidence, Evidence::Trace);
    EXPECT_EQ(test.imports, (std::vector<std::string>{"login", "helpers"}));
    EXPECT_EQ(test.script, "await page.goto(start)");
    EXPECT_EQ(test.secrets.at("api"), SecretValue::reference("api-token"));
    EXPECT_TRUE(test.secrets.at("pw").is_required());
    EXPECT_EQ(test.params.at("user").default_value, Json("alice"));
    EXPECT_EQ(test.files.at("a.txt"), FileValue::text("hello"));
    EXPECT_EQ(test.files.at("b.bin"), FileValue::base64("AAEC"));

    ASSERT_TRUE(test.browser);
    const TestBrowser& b = *test.browser;
    EXPECT_EQ(b.start_url, ParamRef::param("base", "https://{}/login"));
    EXPECT_EQ(b.allow_hosts, (std::vector<ParamRef>{ParamRef::literal("cdn.example.com"), ParamRef::param("api")}));
    EXPECT_EQ(b.locale, ParamRef::literal("nl-NL"));
    EXPECT_EQ(b.timezone, ParamRef::param("tz"));
    EXPECT_EQ(b.color_scheme, "dark");
    EXPECT_EQ(b.permissions, std::vector<std::string>{"geolocation"});
    EXPECT_EQ(b.viewport, (Viewport{1280, 720, 2.0, true}));
    EXPECT_EQ(b.geolocation, (Geolocation{52.0, 4.9, 10.5}));
    ASSERT_EQ(b.cookies.size(), 1u);
    EXPECT_EQ(b.cookies[0], (TestCookie{"session", ParamRef::literal("abc"), "example.com", "/app", false, true,
                                        "Strict"}));
    ASSERT_TRUE(b.http_auth);
    EXPECT_EQ(b.http_auth->password, "pw");
    EXPECT_EQ(b.http_auth->hosts, std::vector<std::string>{"example.com"});

    ASSERT_TRUE(test.desktop);
    EXPECT_EQ(test.desktop->app, ParamRef::literal("calc.exe"));
    EXPECT_EQ(test.desktop->args, (std::vector<ParamRef>{ParamRef::literal("--safe"), ParamRef::param("mode")}));

    expect_round_trip(test);
    EXPECT_TRUE(test.runs_in_environment("prod-eu"));
    EXPECT_FALSE(test.runs_in_environment("dev"));
    EXPECT_EQ(test.param_defaults(), (ParamValues{{"user", Json("alice")}}));
}

TEST(TestRecord, SmallestTestTakesTheDefaults) {
    auto test = read_json<spec::Test>(R"({"timeout":"1m","script":"x"})");
    EXPECT_FALSE(test.selector || test.browser || test.desktop);
    EXPECT_EQ(test.evidence, Evidence::Failure);
    EXPECT_TRUE(test.environments.empty() && test.imports.empty());
    EXPECT_TRUE(test.secrets.empty() && test.params.empty() && test.files.empty());
    EXPECT_TRUE(test.runs_in_environment("anything"));
    // evidence is always written; empty lists and maps are left out.
    EXPECT_EQ(written(test), R"({"evidence":"failure","script":"x","timeout":"1m"})");

    // Ten elements leave `files` empty.
    auto from_array = read_json<spec::Test>(R"(["1m",null,[],null,null,"failure",{},{},[],"x"])");
    EXPECT_EQ(from_array, test);
}

TEST(TestRecord, Failures) {
    const FailureCase cases[] = {
        {R"({"timeout":"1m","script":"x","scrpt":"y"})",
         "scrpt: unknown field `scrpt`, expected one of `timeout`, `selector`, `environments`, `browser`, "
         "`desktop`, `evidence`, `secrets`, `params`, `imports`, `script`, `files`"},
        {R"({"Timeout":"1m","script":"x"})",
         "Timeout: unknown field `Timeout`, expected one of `timeout`, `selector`, `environments`, `browser`, "
         "`desktop`, `evidence`, `secrets`, `params`, `imports`, `script`, `files`"},
        // Entries are read in byte order before absent keys are settled.
        {R"({"script":5,"zeta":1})", "script: invalid type: integer `5`, expected a string"},
        {R"({"script":5})", "script: invalid type: integer `5`, expected a string"},
        {R"({})", "missing field `timeout`"},
        {R"({"script":"x"})", "missing field `timeout`"},
        {R"({"timeout":"1m"})", "missing field `script`"},
        {R"({"timeout":60,"script":"x"})", "timeout: invalid type: integer `60`, expected a string"},
        {R"("x")", "invalid type: string \"x\", expected struct Test"},
        {R"(true)", "invalid type: boolean `true`, expected struct Test"},
        {R"([])", "invalid length 0, expected struct Test with 11 elements"},
        {R"(["1m"])", "invalid length 9, expected struct Test with 11 elements"},
        {R"(["1m",null,[],null,null,"off",{},{},[]])", "invalid length 9, expected struct Test with 11 elements"},
        {R"(["1m",null,[],null,null,"off",{},{},[],"x",{},1])", "invalid length 12, expected fewer elements in array"},
        {R"({"timeout":"1m","script":"x","evidence":"Always"})",
         R"(evidence: evidence "Always" is not "off", "failure", "trace" or "always")"},
        {R"({"timeout":"1m","script":"x","evidence":null})",
         R"(evidence: evidence is "off", "failure", "trace" or "always")"},
        {R"({"timeout":"1m","script":"x","selector":"site=ams"})", "selector: selector must be a table"},
        {R"({"timeout":"1m","script":"x","secrets":{"api":"hunter2"}})",
         R"(secrets.api: a secret is { secretRef = "<Secret>" } or { required = true })"},
        {R"({"timeout":"1m","script":"x","secrets":{"api":{"required":false}}})",
         R"(secrets.api: a secret is { secretRef = "<Secret>" } or { required = true })"},
        {R"({"timeout":"1m","script":"x","files":{"a":{"text":"t","base64":"dA=="}}})",
         R"(files.a: a file is { text = "…" } or { base64 = "…" })"},
        {R"({"timeout":"1m","script":"x","params":{"p":{"type":"float"}}})",
         "params.p.type: unknown variant `float`, expected one of `string`, `integer`, `number`, `boolean`, "
         "`duration`, `list`, `table`, `secret`"},
        {R"({"timeout":"1m","script":"x","environments":"prod"})",
         R"(environments: invalid type: string "prod", expected a sequence)"},
        {R"({"timeout":"1m","script":"x","desktop":{}})", "desktop: missing field `app`"},
        {R"({"timeout":"1m","script":"x","desktop":[]})",
         "desktop: invalid length 0, expected struct TestDesktop with 3 elements"},
        {R"({"timeout":"1m","script":"x","desktop":{"app":"a","args":["b",3]}})",
         R"(desktop.args[1]: expected a string or { param = "<name>", format = "…{}…" })"},
        {R"({"timeout":"1m","script":"x","browser":{}})", "browser: missing field `startUrl`"},
        {R"({"timeout":"1m","script":"x","browser":{"startUrl":"u","cookies":[{"name":"a"}]}})",
         "browser.cookies[0]: missing field `value`"},
        {R"({"timeout":"1m","script":"x","browser":{"startUrl":"u","viewport":{"width":1280,"height":720.5}}})",
         "browser.viewport.height: invalid type: floating point `720.5`, expected u32"},
    };
    expect_failures<spec::Test>(cases);
}

TEST(TestBrowserRecord, ReadsBothFormsAndKeepsAbsenceApart) {
    auto minimal = read_json<TestBrowser>(R"({"startUrl":{"param":"base"}})");
    EXPECT_EQ(minimal.start_url, ParamRef::param("base"));
    EXPECT_FALSE(minimal.viewport || minimal.locale || minimal.timezone || minimal.color_scheme ||
                 minimal.geolocation || minimal.http_auth);
    EXPECT_TRUE(minimal.allow_hosts.empty() && minimal.permissions.empty() && minimal.cookies.empty());
    EXPECT_EQ(read_json<TestBrowser>(R"(["https://a"])").start_url, ParamRef::literal("https://a"));

    auto b = read_json<TestBrowser>(
        R"({"startUrl":"u","viewport":[390,844],"geolocation":[52,5],"httpAuth":null,"colorScheme":"sepia",
            "cookies":[{"name":"a","value":"b"}]})");
    EXPECT_EQ(b.viewport, (Viewport{390, 844, std::nullopt, false}));
    EXPECT_EQ(b.geolocation, (Geolocation{52.0, 5.0, std::nullopt}));
    EXPECT_FALSE(b.http_auth);
    EXPECT_EQ(b.color_scheme, "sepia");
    EXPECT_FALSE(b.cookies[0].secure);  // absent, not false
    EXPECT_FALSE(b.cookies[0].http_only);
}

TEST(TestBrowserRecord, Failures) {
    const FailureCase cases[] = {
        {R"([])", "invalid length 0, expected struct TestBrowser with 10 elements"},
        {R"({"startUrl":3})", R"(startUrl: expected a string or { param = "<name>", format = "…{}…" })"},
        {R"({"starturl":"u"})",
         "starturl: unknown field `starturl`, expected one of `startUrl`, `allowHosts`, `viewport`, `locale`, "
         "`timezone`, `colorScheme`, `permissions`, `geolocation`, `cookies`, `httpAuth`"},
        {R"({"startUrl":"u","allowHosts":null})", "allowHosts: invalid type: null, expected a sequence"},
        {R"({"startUrl":"u","viewport":{"width":1}})", "viewport: missing field `height`"},
        {R"({"startUrl":"u","viewport":{"width":-1,"height":1}})",
         "viewport.width: invalid value: integer `-1`, expected u32"},
        {R"({"startUrl":"u","viewport":{"width":4294967296,"height":1}})",
         "viewport.width: invalid value: integer `4294967296`, expected u32"},
        {R"({"startUrl":"u","viewport":{"width":1280.0,"height":1}})",
         "viewport.width: invalid type: floating point `1280.0`, expected u32"},
        {R"({"startUrl":"u","viewport":"1280x720"})",
         R"(viewport: invalid type: string "1280x720", expected struct Viewport)"},
        {R"({"startUrl":"u","geolocation":{"latitude":"52","longitude":4}})",
         R"(geolocation.latitude: invalid type: string "52", expected f64)"},
        {R"({"startUrl":"u","geolocation":[52]})",
         "geolocation: invalid length 1, expected struct Geolocation with 3 elements"},
        {R"({"startUrl":"u","cookies":[{}]})", "cookies[0]: missing field `name`"},
        {R"({"startUrl":"u","cookies":[null]})", "cookies[0]: invalid type: null, expected struct TestCookie"},
        {R"({"startUrl":"u","cookies":[{"name":"a","value":"b","secure":"yes"}]})",
         R"(cookies[0].secure: invalid type: string "yes", expected a boolean)"},
        {R"({"startUrl":"u","httpAuth":{"user":"u"}})", "httpAuth: missing field `password`"},
        {R"({"startUrl":"u","httpAuth":{"user":"u","password":{}}})",
         "httpAuth.password: invalid type: map, expected a string"},
    };
    expect_failures<TestBrowser>(cases);
}

TEST(TestModuleRecord, ReadsScriptOnly) {
    EXPECT_EQ(read_json<TestModule>(R"({"script":"export const a = 1"})").script, "export const a = 1");
    EXPECT_EQ(read_json<TestModule>(R"(["s"])").script, "s");
    const FailureCase cases[] = {
        {R"({})", "missing field `script`"},
        {R"({"script":"s","files":{}})", "files: unknown field `files`, expected `script`"},
        {R"([])", "invalid length 0, expected struct TestModule with 1 element"},
        {R"(["s","t"])", "invalid length 2, expected fewer elements in array"},
    };
    expect_failures<TestModule>(cases);
}

TEST(MonitorRecord, ReadsEveryField) {
    auto monitor = read_toml<Monitor>(R"(
test = "login"
interval = "5m"
timeout = "90s"
environment = "prod"
selector = { matchExpressions = [{ key = "zone", operator = "In", values = ["eu"] }] }
[params]
user = "alice"
retries = 3
fast = true
hosts = ["a", "b"]
limits = { cpu = 1 }
)");
    EXPECT_EQ(monitor.test, "login");
    EXPECT_EQ(monitor.interval, "5m");
    EXPECT_EQ(monitor.timeout, "90s");
    EXPECT_EQ(monitor.environment, "prod");
    EXPECT_EQ(monitor.selector.match_expressions.size(), 1u);
    EXPECT_EQ(monitor.params.at("retries"), Json(3u));
    EXPECT_EQ(monitor.params.at("hosts"), Json::array({"a", "b"}));
    EXPECT_TRUE(monitor.params.at("limits").is_object());
    expect_round_trip(monitor);

    auto minimal = read_json<Monitor>(R"(["t","1m",{}])");
    EXPECT_FALSE(minimal.timeout || minimal.environment);
    EXPECT_TRUE(minimal.params.empty());
    // An interval is a text; whether it is a duration is validation's question.
    EXPECT_EQ(read_json<Monitor>(R"({"test":"t","interval":"soon","selector":{}})").interval, "soon");
}

TEST(MonitorRecord, Failures) {
    const FailureCase cases[] = {
        {R"({})", "missing field `test`"},
        {R"({"interval":"1m"})", "missing field `test`"},
        {R"({"test":"t"})", "missing field `interval`"},
        {R"({"test":"t","interval":"1m"})", "missing field `selector`"},
        {R"(["t","1m"])", "invalid length 2, expected struct Monitor with 6 elements"},
        {R"({"test":"t","interval":"1m","selector":"a=b"})", "selector: selector must be a table"},
        {R"({"test":"t","interval":"1m","selector":{},"params":[]})",
         "params: invalid type: sequence, expected a map"},
        {R"({"test":"t","interval":"1m","selector":{},"Params":{}})",
         "Params: unknown field `Params`, expected one of `test`, `interval`, `selector`, `timeout`, "
         "`environment`, `params`"},
    };
    expect_failures<Monitor>(cases);
}

TEST(EnvironmentRecord, KeepsValuesAsGiven) {
    EXPECT_EQ(read_json<Environment>("{}"), Environment{});
    EXPECT_EQ(read_json<Environment>("[]"), Environment{});
    auto env = read_json<Environment>(
        R"({"selector":{"matchLabels":{"zone":"eu"}},"values":{"token":{"secretRef":"t"},"n":2,"other":{"a":1}}})");
    ASSERT_TRUE(env.selector);
    EXPECT_EQ(env.values.at("token"), json_value(R"({"secretRef":"t"})"));
    EXPECT_EQ(env.values.at("n"), Json(2u));
    expect_round_trip(env);

    const FailureCase cases[] = {
        {R"({"secrets":{}})", "secrets: unknown field `secrets`, expected `selector` or `values`"},
        {R"({"values":null})", "values: invalid type: null, expected a map"},
        {R"([{},{},1])", "invalid length 3, expected fewer elements in array"},
    };
    expect_failures<Environment>(cases);
}

}  // namespace
}  // namespace wm::spec
