#include "wm/spec/reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wm/core/json.hpp"
#include "wm/spec/value_forms.hpp"

namespace wm::spec {
namespace {

// Fixture records shaped like the real spec records, so the messages can be checked
// against known texts.
struct Screen {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::optional<double> device_scale_factor;
    bool mobile = false;
    static const RecordDef<Screen>& schema() {
        static const RecordDef<Screen> def{"Viewport",
                                             {
                                                 required("width", &Screen::width),
                                                 required("height", &Screen::height),
                                                 optional("deviceScaleFactor", &Screen::device_scale_factor),
                                                 defaulted("mobile", &Screen::mobile, false),
                                             }};
        return def;
    }
    bool operator==(const Screen&) const = default;
};

struct Cookie {
    std::string name;
    ParamRef value;
    std::optional<bool> secure;
    static const RecordDef<Cookie>& schema() {
        static const RecordDef<Cookie> def{"TestCookie",
                                           {
                                               required("name", &Cookie::name),
                                               required("value", &Cookie::value),
                                               optional("secure", &Cookie::secure),
                                           }};
        return def;
    }
    bool operator==(const Cookie&) const = default;
};

struct Browser {
    ParamRef start_url;
    std::optional<Screen> viewport;
    std::vector<Cookie> cookies;
    static const RecordDef<Browser>& schema() {
        static const RecordDef<Browser> def{"TestBrowser",
                                            {
                                                required("startUrl", &Browser::start_url),
                                                optional("viewport", &Browser::viewport),
                                                defaulted("cookies", &Browser::cookies),
                                            }};
        return def;
    }
    bool operator==(const Browser&) const = default;
};

enum class NotifyKind { Webhook, Github, Gitlab };
enum class OriginKind { Fleet, External };

}  // namespace

template <>
struct EnumTraits<NotifyKind> {
    static std::span<const std::string_view> names() {
        static constexpr std::string_view n[] = {"webhook", "github", "gitlab"};
        return n;
    }
};
template <>
struct EnumTraits<OriginKind> {
    static std::span<const std::string_view> names() {
        static constexpr std::string_view n[] = {"fleet", "external"};
        return n;
    }
};

namespace {

// A record of eleven fields with required fields at 0 and 9, like a Test body.
struct Body {
    std::string timeout;
    std::optional<LabelSelector> selector;
    std::vector<std::string> environments;
    std::optional<Browser> browser;
    std::optional<Json> desktop;
    Evidence evidence = Evidence::Failure;
    std::map<std::string, SecretValue> secrets;
    std::map<std::string, Json> params;
    std::vector<std::string> imports;
    std::string script;
    std::map<std::string, FileValue> files;
    static const RecordDef<Body>& schema() {
        static const RecordDef<Body> def{"Test",
                                         {
                                             required("timeout", &Body::timeout),
                                             optional("selector", &Body::selector),
                                             defaulted("environments", &Body::environments),
                                             optional("browser", &Body::browser),
                                             optional("desktop", &Body::desktop),
                                             defaulted("evidence", &Body::evidence, Evidence::Failure),
                                             defaulted("secrets", &Body::secrets),
                                             defaulted("params", &Body::params),
                                             defaulted("imports", &Body::imports),
                                             required("script", &Body::script),
                                             defaulted("files", &Body::files),
                                         }};
        return def;
    }
    bool operator==(const Body&) const = default;
};

struct Notify {
    NotifyKind kind = NotifyKind::Webhook;
    std::optional<OriginKind> producer;
    std::uint16_t port = 0;
    std::uint64_t big = 0;
    std::int64_t offset = 0;
    double ratio = 0;
    static const RecordDef<Notify>& schema() {
        static const RecordDef<Notify> def{"Notify",
                                           {
                                               defaulted("kind", &Notify::kind, NotifyKind::Webhook),
                                               optional("producer", &Notify::producer),
                                               defaulted("port", &Notify::port, std::uint16_t{0}),
                                               defaulted("big", &Notify::big, std::uint64_t{0}),
                                               defaulted("offset", &Notify::offset, std::int64_t{0}),
                                               defaulted("ratio", &Notify::ratio, 0.0),
                                           }};
        return def;
    }
    bool operator==(const Notify&) const = default;
};

struct Ring {
    std::vector<std::string> endpoints;
    std::vector<std::string> criticality;
    static const RecordDef<Ring>& schema() {
        static const RecordDef<Ring> def{"DestinationRing",
                                         {
                                             required("endpoints", &Ring::endpoints),
                                             defaulted("criticality", &Ring::criticality).alias("tiers"),
                                         }};
        return def;
    }
    bool operator==(const Ring&) const = default;
};

Json parse(const char* text) { return Json::parse(text); }

template <class T>
std::string error_of(const Json& value) {
    auto r = read_value<T>(value);
    EXPECT_FALSE(r.ok()) << "read succeeded for " << json::to_compact(value);
    return r.ok() ? std::string() : r.error().message();
}

const char* kTestKeys =
    "one of `timeout`, `selector`, `environments`, `browser`, `desktop`, `evidence`, `secrets`, `params`, "
    "`imports`, `script`, `files`";

TEST(FieldReader, TableFormFailuresCarryPaths) {
    struct Case {
        const char* value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {R"({})", "missing field `timeout`"},
        {R"({"script":"x"})", "missing field `timeout`"},
        {R"({"timeout":"1s"})", "missing field `script`"},
        {R"({"timeout":"1s","script":"x","scrpt":1})", std::string("scrpt: unknown field `scrpt`, expected ") + kTestKeys},
        {R"({"Timeout":"1s","script":"x"})", std::string("Timeout: unknown field `Timeout`, expected ") + kTestKeys},
        // Keys are visited in byte order: a bad value before an unknown key, both before missing fields.
        {R"({"script":5,"zeta":1})", "script: invalid type: integer `5`, expected a string"},
        {R"({"script":5})", "script: invalid type: integer `5`, expected a string"},
        {R"({"zzz":1})", std::string("zzz: unknown field `zzz`, expected ") + kTestKeys},
        {R"({"timeout":60,"script":"x"})", "timeout: invalid type: integer `60`, expected a string"},
        {R"({"timeout":"1s","script":"x","browser":{"startUrl":"u","viewport":{"width":"x","height":1}}})",
         "browser.viewport.width: invalid type: string \"x\", expected u32"},
        {R"({"timeout":"1s","script":"x","browser":{"startUrl":"u","viewport":{"width":-1,"height":1}}})",
         "browser.viewport.width: invalid value: integer `-1`, expected u32"},
        {R"({"timeout":"1s","script":"x","browser":{"startUrl":"u","viewport":{"width":1}}})",
         "browser.viewport: missing field `height`"},
        {R"({"timeout":"1s","script":"x","browser":{"startUrl":"u","colour":1}})",
         "browser.colour: unknown field `colour`, expected one of `startUrl`, `viewport`, `cookies`"},
        {R"({"timeout":"1s","script":"x","browser":{"startUrl":"u","cookies":[{"name":"a","value":"b"},{"name":"c"}]}})",
         "browser.cookies[1]: missing field `value`"},
        {R"({"timeout":"1s","script":"x","browser":{"startUrl":"u","cookies":[{"name":"a","value":5}]}})",
         "browser.cookies[0].value: expected a string or { param = \"<name>\", format = \"\u2026{}\u2026\" }"},
        {R"({"timeout":"1s","script":"x","browser":{"startUrl":"u","cookies":[null]}})",
         "browser.cookies[0]: invalid type: null, expected struct TestCookie"},
        {R"({"timeout":"1s","script":"x","browser":{"startUrl":"u","cookies":null}})",
         "browser.cookies: invalid type: null, expected a sequence"},
        {R"({"timeout":"1s","script":"x","secrets":{"api":"k"}})",
         "secrets.api: a secret is { secretRef = \"<Secret>\" } or { required = true }"},
        {R"({"timeout":"1s","script":"x","params":{"a.b":1},"files":{"f":{"text":1}}})",
         "files.f: a file is { text = \"\u2026\" } or { base64 = \"\u2026\" }"},
        {R"({"timeout":"1s","script":"x","evidence":"Always"})",
         "evidence: evidence \"Always\" is not \"off\", \"failure\", \"trace\" or \"always\""},
        {R"({"timeout":"1s","script":"x","evidence":1})",
         "evidence: evidence is \"off\", \"failure\", \"trace\" or \"always\""},
        {R"j({"timeout":"1s","script":"x","selector":"stage in (prod)"})j", "selector: selector must be a table"},
        {R"({"timeout":"1s","script":"x","environments":["a",{}]})",
         "environments[1]: invalid type: map, expected a string"},
        {R"({"timeout":"1s","script":"x","imports":"a"})", "imports: invalid type: string \"a\", expected a sequence"},
        {R"({"timeout":"1s","script":"x","secrets":[]})", "secrets: invalid type: sequence, expected a map"},
        // A key that is a single dot gives the path "." and so no prefix.
        {R"({".":1})", std::string("unknown field `.`, expected ") + kTestKeys},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of<Body>(parse(c.value)), c.text) << c.value;
}

TEST(FieldReader, FailureIsAnErrorWithThePathAsPayload) {
    const Json value = parse(R"({"timeout":"1s","script":"x","browser":{"startUrl":"u","viewport":{"width":-1,"height":1}}})");
    auto read = read_value<Body>(value);
    ASSERT_FALSE(read.ok());
    const ReadError* error = ReadError::of(read.error());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->path, "browser.viewport.width");
    EXPECT_EQ(error->message, "invalid value: integer `-1`, expected u32");
    // Context wrapped around the failure keeps the payload reachable.
    Error wrapped = read.error().wrap("reading t.toml");
    EXPECT_EQ(wrapped.full_text(), "reading t.toml: browser.viewport.width: invalid value: integer `-1`, expected u32");
    ASSERT_NE(ReadError::of(wrapped), nullptr);
    // At the root the message stands alone.
    auto root = read_value<Body>(parse("5"));
    ASSERT_FALSE(root.ok());
    EXPECT_EQ(ReadError::of(root.error())->path, ".");
    EXPECT_EQ(root.error().message(), ReadError::of(root.error())->message);
}

TEST(FieldReader, RootKindAndArrayForm) {
    struct Case {
        const char* value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {R"("abc")", "invalid type: string \"abc\", expected struct Test"},
        {R"(true)", "invalid type: boolean `true`, expected struct Test"},
        {R"(2.0)", "invalid type: floating point `2.0`, expected struct Test"},
        {R"(null)", "invalid type: null, expected struct Test"},
        {R"([])", "invalid length 0, expected struct Test with 11 elements"},
        {R"(["1s"])", "invalid length 9, expected struct Test with 11 elements"},
        {R"(["1s",null,[],null,null,"trace",{},{},[]])", "invalid length 9, expected struct Test with 11 elements"},
        {R"(["1s",null,[],null,null,"trace",{},{},[],"s",{},1])", "invalid length 12, expected fewer elements in array"},
        {R"(["1s",null,[],null,null,"trace",{},{},[],5,{},1])", "[9]: invalid type: integer `5`, expected a string"},
        {R"(["1s",null,[],null,null,"bad"])",
         "[5]: evidence \"bad\" is not \"off\", \"failure\", \"trace\" or \"always\""},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of<Body>(parse(c.value)), c.text) << c.value;

    auto full = read_value<Body>(parse(R"(["1s",null,["prod-*"],null,null,"trace",{},{},["m"],"s"])"));
    ASSERT_TRUE(full.ok()) << full.error();
    EXPECT_EQ(full->timeout, "1s");
    EXPECT_EQ(full->environments, std::vector<std::string>{"prod-*"});
    EXPECT_EQ(full->evidence, Evidence::Trace);
    EXPECT_EQ(full->script, "s");
    EXPECT_TRUE(full->files.empty());

    // One-field records say "1 element"; records without required fields
    // take any array up to their length.
    EXPECT_EQ(error_of<SecretRef>(parse("[]")), "invalid length 0, expected struct SecretRef with 1 element");
    auto n = read_value<Notify>(parse("[]"));
    ASSERT_TRUE(n.ok()) << n.error();
    EXPECT_EQ(*n, Notify{});
    EXPECT_EQ(error_of<Notify>(parse("[\"webhook\",null,1,2,3,4.5,7]")),
              "invalid length 7, expected fewer elements in array");
}

TEST(FieldReader, DefaultsAndSmallestTable) {
    auto body = read_value<Body>(parse(R"({"script":"s","timeout":"30s"})"));
    ASSERT_TRUE(body.ok()) << body.error();
    EXPECT_EQ(body->evidence, Evidence::Failure);
    EXPECT_FALSE(body->selector.has_value());
    EXPECT_FALSE(body->browser.has_value());
    EXPECT_TRUE(body->environments.empty() && body->secrets.empty() && body->files.empty());

    // Null leaves an optional field absent but is refused where a default applies.
    auto v = read_value<Screen>(parse(R"({"width":1,"height":2,"deviceScaleFactor":null})"));
    ASSERT_TRUE(v.ok()) << v.error();
    EXPECT_FALSE(v->device_scale_factor.has_value());
    EXPECT_EQ(error_of<Screen>(parse(R"({"width":1,"height":2,"mobile":null})")),
              "mobile: invalid type: null, expected a boolean");

    // Map keys come back in byte order.
    auto maps = read_value<std::map<std::string, std::string>>(parse(R"({"b":"1","B":"2","a":"3"})"));
    ASSERT_TRUE(maps.ok());
    std::vector<std::string> keys;
    for (const auto& [k, unused] : *maps) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "b"}));
}

TEST(FieldReader, NumbersAndFoundTexts) {
    struct Case {
        const char* value;
        std::string text;  // empty: accepted
    };
    const std::vector<Case> u32_cases = {
        {"4294967295", ""},
        {"0", ""},
        {"4294967296", "invalid value: integer `4294967296`, expected u32"},
        {"-1", "invalid value: integer `-1`, expected u32"},
        {"1.5", "invalid type: floating point `1.5`, expected u32"},
        {"1280.0", "invalid type: floating point `1280.0`, expected u32"},
        {"\"7\"", "invalid type: string \"7\", expected u32"},
        {"[1]", "invalid type: sequence, expected u32"},
        {"{}", "invalid type: map, expected u32"},
        {"false", "invalid type: boolean `false`, expected u32"},
    };
    for (const auto& c : u32_cases) {
        auto r = read_value<std::uint32_t>(parse(c.value));
        if (c.text.empty()) {
            EXPECT_TRUE(r.ok()) << c.value;
        } else {
            EXPECT_EQ(r.ok() ? "" : r.error().message(), c.text) << c.value;
        }
    }
    EXPECT_EQ(error_of<Notify>(parse(R"({"port":65536})")), "port: invalid value: integer `65536`, expected u16");
    EXPECT_EQ(error_of<Notify>(parse(R"({"big":-5})")), "big: invalid value: integer `-5`, expected u64");
    EXPECT_EQ(error_of<Notify>(parse(R"({"offset":9223372036854775808})")),
              "offset: invalid value: integer `9223372036854775808`, expected i64");
    EXPECT_EQ(error_of<Notify>(parse(R"({"ratio":"x"})")), "ratio: invalid type: string \"x\", expected f64");
    auto ratio = read_value<Notify>(parse(R"({"ratio":2,"offset":-3,"big":18446744073709551615})"));
    ASSERT_TRUE(ratio.ok()) << ratio.error();
    EXPECT_EQ(ratio->ratio, 2.0);
    EXPECT_EQ(ratio->offset, -3);
    EXPECT_EQ(ratio->big, 18446744073709551615ull);

    EXPECT_EQ(found_text(Json(2.0)), "floating point `2.0`");
    EXPECT_EQ(found_text(Json(-0.0)), "floating point `-0.0`");
    EXPECT_EQ(found_text(Json(0.1)), "floating point `0.1`");
    EXPECT_EQ(found_text(Json(1e21)), "floating point `1000000000000000000000.0`");
    EXPECT_EQ(found_text(Json(1.5e-7)), "floating point `0.00000015`");
    EXPECT_EQ(found_text(Json("a\"b\\c\nd")), "string \"a\\\"b\\\\c\\nd\"");
    EXPECT_EQ(found_text(Json("hunter2"), true), "string (redacted)");
}

TEST(FieldReader, Enumerations) {
    struct Case {
        const char* value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {R"({"kind":"slack"})", "kind: unknown variant `slack`, expected one of `webhook`, `github`, `gitlab`"},
        {R"({"kind":"Github"})", "kind: unknown variant `Github`, expected one of `webhook`, `github`, `gitlab`"},
        {R"({"producer":"Fleet"})", "producer: unknown variant `Fleet`, expected `fleet` or `external`"},
        {R"({"kind":{"github":{}}})", "kind.github: invalid type: map, expected unit"},
        {R"({"kind":{"github":"x"}})", "kind.github: invalid type: string \"x\", expected unit"},
        {R"({"kind":{"slack":null}})", "kind: unknown variant `slack`, expected one of `webhook`, `github`, `gitlab`"},
        {R"({"kind":{}})", "kind: invalid value: map, expected map with a single key"},
        {R"({"kind":{"github":null,"gitlab":null}})", "kind: invalid value: map, expected map with a single key"},
        {R"({"kind":1})", "kind: invalid type: integer `1`, expected string or map"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of<Notify>(parse(c.value)), c.text) << c.value;

    auto ok = read_value<Notify>(parse(R"({"kind":{"gitlab":null},"producer":"external"})"));
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(ok->kind, NotifyKind::Gitlab);
    EXPECT_EQ(ok->producer, OriginKind::External);

    EXPECT_EQ(read_value<AgentKind>(parse("\"Vector\"")).error().message(),
              "unknown variant `Vector`, expected one of `telegraf`, `elastic-agent`, `wendlemarch-agent`, "
              "`vector`, `logstash`, `alloy`, `otelcol`");
    EXPECT_EQ(*read_value<AgentKind>(parse("\"otelcol\"")), AgentKind::Otelcol);
}

TEST(FieldReader, SecondNamesAndDuplicates) {
    auto ring = read_value<Ring>(parse(R"({"endpoints":["e"],"tiers":["hot"]})"));
    ASSERT_TRUE(ring.ok()) << ring.error();
    EXPECT_EQ(ring->criticality, std::vector<std::string>{"hot"});
    EXPECT_EQ(error_of<Ring>(parse(R"({"endpoints":[],"criticality":[],"tiers":[]})")),
              "duplicate field `criticality`");
    EXPECT_EQ(error_of<Ring>(parse(R"({"x":1})")),
              "x: unknown field `x`, expected one of `endpoints`, `criticality`, `tiers`");
    EXPECT_EQ(error_of<std::vector<Ring>>(parse(R"([{"endpoints":[]},{"endpoints":[],"criticality":[],"tiers":[]}])")),
              "[1]: duplicate field `criticality`");
    // Positions ignore second names.
    EXPECT_EQ(error_of<Ring>(parse(R"([[],[],[]])")), "invalid length 3, expected fewer elements in array");
}

TEST(FieldReader, TopLevelCollections) {
    EXPECT_EQ(error_of<std::vector<std::string>>(parse(R"(["a","b",3])")),
              "[2]: invalid type: integer `3`, expected a string");
    EXPECT_EQ((error_of<std::map<std::string, std::vector<std::string>>>(parse(R"({"a.b":[1]})"))),
              "a.b[0]: invalid type: integer `1`, expected a string");
    EXPECT_EQ((error_of<std::map<std::string, Screen>>(parse(R"({"a":{"width":1,"height":2},"b":"x"})"))),
              "b: invalid type: string \"x\", expected struct Viewport");
}

TEST(FieldReader, Pairs) {
    using Range = std::pair<std::uint16_t, std::uint16_t>;
    EXPECT_EQ(*read_value<Range>(parse("[80, 443]")), Range(80, 443));
    EXPECT_EQ(to_json_value(Range(1, 2)), parse("[1,2]"));
    const std::pair<const char*, const char*> cases[] = {
        {"{}", "invalid type: map, expected an array of length 2"},
        {"[]", "invalid length 0, expected an array of length 2"},
        {"[1]", "invalid length 1, expected an array of length 2"},
        {"[1, 2, 3]", "invalid length 3, expected fewer elements in array"},
        {"[1, 70000]", "[1]: invalid value: integer `70000`, expected u16"},
        {"[1.0, 2]", "[0]: invalid type: floating point `1.0`, expected u16"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(error_of<Range>(parse(text)), message) << text;
}

TEST(FieldReader, SecretRefNeverEchoesAString) {
    EXPECT_EQ(error_of<SecretRef>(parse(R"("hunter2")")),
              "invalid type: string (redacted), expected struct SecretRef");
    EXPECT_EQ((error_of<std::map<std::string, SecretRef>>(parse(R"({"password":"hunter2"})"))),
              "password: invalid type: string (redacted), expected struct SecretRef");
    EXPECT_EQ(error_of<SecretRef>(parse(R"({"secretRef":"db","x":1})")),
              "x: unknown field `x`, expected `secretRef`");
    EXPECT_EQ(read_value<SecretRef>(parse(R"({"secretRef":"db"})"))->secret_ref, "db");
}

TEST(FieldReader, WriterLeavesOutWhatTheReaderDefaults) {
    const char* text =
        R"({"timeout":"1s","script":"s","evidence":"always","browser":{"startUrl":{"param":"base","format":"{}/x"},
            "viewport":{"width":1,"height":2,"mobile":true},"cookies":[{"name":"a","value":"v","secure":false}]},
            "secrets":{"db":{"secretRef":"db"},"k":{"required":true}},"files":{"a.txt":{"base64":"YQ=="}},
            "selector":{"matchLabels":{"stage":"prod"}},"params":{"x":[1,"a"]}})";
    auto body = read_value<Body>(parse(text));
    ASSERT_TRUE(body.ok()) << body.error();
    Json written = to_json_value(*body);
    EXPECT_EQ(written["browser"]["viewport"], parse(R"({"width":1,"height":2,"mobile":true})"));
    EXPECT_FALSE(written.contains("environments"));
    auto again = read_value<Body>(written);
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(*again, *body);

    auto minimal = read_value<Body>(parse(R"({"timeout":"1s","script":"s"})"));
    EXPECT_EQ(to_json_value(*minimal), parse(R"({"timeout":"1s","script":"s"})"));
}

}  // namespace
}  // namespace wm::spec
