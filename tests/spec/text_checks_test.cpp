#include "wm/spec/text_checks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wm/spec/diagnostic.hpp"
#include "wm/spec/metadata.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {
namespace {

TEST(AllowHosts, Cases) {
    struct Case {
        std::vector<std::string> entries;
        const char* host;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {{"*.corp.lan"}, "a.corp.lan", true},
        {{"*.corp.lan"}, "A.Corp.Lan.", true},
        {{"*.corp.lan"}, "corp.lan", false},
        {{"*.corp.lan"}, "xcorp.lan", false},
        {{" box. "}, "BOX", true},
        {{"*."}, "a", false},
        {{"*."}, "*", true},
        {{"...", "  ", "b"}, "b", true},
        {{"b"}, "", false},
        {{"b"}, " . ", false},
        {{"*.a"}, "b.a...", true},
    };
    for (const auto& c : cases) EXPECT_EQ(host_in_allow_hosts(c.entries, c.host), c.allowed) << c.host;
}

TEST(Bcp47, Cases) {
    for (const char* yes : {"en", "en-US", "de-DE", "zh-Hant-TW", "en-US-x-twain", "EN-us", "abcde", "sgn-1"})
        EXPECT_TRUE(is_bcp47_tag(yes)) << yes;
    // 35 bytes pass; 36 bytes fail on length alone.
    EXPECT_TRUE(is_bcp47_tag("abcdefgh-abcdefgh-abcdefgh-abcdefgh"));
    for (const char* no : {"e", "engl", "en-", "-en", "en--US", "en_US", "en-toolongsubtag", "", "abcdefghi", "e1",
                           "abcdefgh-abcdefgh-abcdefgh-abcdefg-a"})
        EXPECT_FALSE(is_bcp47_tag(no)) << no;
}

TEST(TimeZone, Cases) {
    for (const char* yes : {"UTC", "Europe/Berlin", "europe/berlin", "America/Argentina/Buenos_Aires", "Etc/GMT+5"})
        EXPECT_TRUE(is_iana_time_zone(yes)) << yes;
    for (const char* no : {"", "/etc/localtime", "../UTC", "Mars/Base", "Europe/../UTC", "Europe", "UTC "})
        EXPECT_FALSE(is_iana_time_zone(no)) << no;
}

TEST(LooseVersion, Cases) {
    struct Case {
        const char* text;
        const char* version;  // nullptr: none
    };
    const Case cases[] = {
        {"v1.2.3", "1.2.3"},   {"9", "9.0.0"},       {"9.5", "9.5.0"}, {"9.5-rc.1", "9.5.0-rc.1"},
        {"vv2", "2.0.0"},      {" 1.2.3 ", "1.2.3"}, {"1+b7", "1.0.0+b7"},
        {"V1.2.3", nullptr},   {"1.2.3.4", nullptr}, {"", nullptr},    {"1.x", nullptr}, {"01.2", nullptr},
    };
    for (const auto& c : cases) {
        auto v = parse_loose_version(c.text);
        if (c.version) {
            ASSERT_TRUE(v.has_value()) << c.text;
            EXPECT_EQ(v->to_string(), c.version) << c.text;
        } else {
            EXPECT_FALSE(v.has_value()) << c.text;
        }
    }
}

TEST(TestFileName, Cases) {
    const std::string two_byte_128 = [] {
        std::string s;
        for (int i = 0; i < 124; ++i) s += "\xC3\xA9";
        return s + ".csv";
    }();
    struct Case {
        std::string name;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"orders.csv", "ok"},
        {two_byte_128, "ok"},
        {std::string(125, 'a') + ".csv", "file name \"" + std::string(125, 'a') + ".csv\" is not 1 to 128 characters"},
        {"", "file name \"\" is not 1 to 128 characters"},
        {"a*b.txt", "file name \"a*b.txt\" has '*', which a file name cannot have"},
        {"a\tb.txt", "file name \"a\\tb.txt\" has '\\t', which a file name cannot have"},
        {"a\"b.txt", "file name \"a\\\"b.txt\" has '\"', which a file name cannot have"},
        {"a\x01.txt", "file name \"a\\u{1}.txt\" has '\\u{1}', which a file name cannot have"},
        {".env", "file name \".env\" starts or ends with a dot or space"},
        {"a.txt ", "file name \"a.txt \" starts or ends with a dot or space"},
        {"README", "file name \"README\" has no extension (orders.csv, logo.png)"},
    };
    for (const auto& c : cases) {
        auto r = check_test_file_name(c.name);
        EXPECT_EQ(r.ok() ? "ok" : r.error(), c.result) << c.name;
    }
}

TEST(Semver, ParseStrictly) {
    struct Case {
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"1.2.3", "1.2.3"},
        {"1.2.3-rc.1+build.007", "1.2.3-rc.1+build.007"},
        {"0.0.0-0a.-", "0.0.0-0a.-"},
        {"", "empty string, expected a semver version"},
        {"1.2", "unexpected end of input while parsing minor version number"},
        {"1", "unexpected end of input while parsing major version number"},
        {"01.2.3", "invalid leading zero in major version number"},
        {"1.2.3-01", "invalid leading zero in pre-release identifier"},
        {"1.2.3-", "empty identifier segment in pre-release identifier"},
        {"1.2.3-a..b", "empty identifier segment in pre-release identifier"},
        {"1.2.3+", "empty identifier segment in build metadata"},
        {"1.2.3 ", "unexpected character ' ' after patch version number"},
        {"v1.2.3", "unexpected character 'v' while parsing major version number"},
        {"1.2.x", "unexpected character 'x' while parsing patch version number"},
        {"1.2.3-a_b", "unexpected character '_' after pre-release identifier"},
        {"18446744073709551616.0.0", "value of major version number exceeds u64::MAX"},
        {"18446744073709551615.0.0", "18446744073709551615.0.0"},
    };
    for (const auto& c : cases) {
        auto v = Version::parse(c.text);
        EXPECT_EQ(v.ok() ? v->to_string() : v.error(), c.result) << c.text;
    }
}

TEST(Semver, Precedence) {
    const char* ordered[] = {"1.0.0-alpha",      "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
                             "1.0.0-beta.11",    "1.0.0-rc.1",    "1.0.0",            "1.0.1",      "1.10.0",
                             "10.0.0"};
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i)
        EXPECT_LT(*Version::parse(ordered[i]), *Version::parse(ordered[i + 1])) << ordered[i];
}

TEST(Semver, Requirements) {
    struct Case {
        const char* req;
        const char* version;
        bool matches;
    };
    const Case cases[] = {
        {"*", "3.1.4", true},        {"*", "1.0.0-rc.1", false},   {"1.2", "1.9.0", true},
        {"1.2", "2.0.0", false},     {"^0.2.3", "0.2.9", true},    {"^0.2.3", "0.3.0", false},
        {"~1.2.3", "1.2.9", true},   {"~1.2.3", "1.3.0", false},   {">=1.2, <2", "1.5.0", true},
        {">=1.2, <2", "2.0.0", false}, {"=1.2.3", "1.2.3", true},  {"1.*", "1.7.0", true},
        {"1.2.*", "1.3.0", false},   {">1.2.3-rc.1", "1.2.3-rc.2", true}, {">1.2.3", "1.2.4-rc.1", false},
        {"<1", "0.9.9", true},       {"^0.0.3", "0.0.4", false},
    };
    for (const auto& c : cases) {
        auto req = VersionReq::parse(c.req);
        ASSERT_TRUE(req.ok()) << c.req << ": " << req.error();
        EXPECT_EQ(req->matches(*Version::parse(c.version)), c.matches) << c.req << " " << c.version;
    }
    const std::pair<const char*, const char*> errors[] = {
        {"", "unexpected end of input while parsing major version number"},
        {"1.2, *", "wildcard req (*) must be the only comparator in the version req"},
        {"*, 1.2", "wildcard req (*) must be the only comparator in the version req"},
        {"* 1", "unexpected character after wildcard in version req"},
        {"1.*.3", "unexpected character after wildcard in version req"},
        {"1.2 3", "expected comma after minor version number, found '3'"},
        {">= x", "unexpected character 'x' while parsing major version number"},
    };
    for (const auto& [text, message] : errors) {
        auto req = VersionReq::parse(text);
        EXPECT_EQ(req.ok() ? "ok" : req.error(), message) << text;
    }
    std::string many = "1";
    for (int i = 0; i < 32; ++i) many += ", 1";
    EXPECT_EQ(VersionReq::parse(many).error(), "excessive number of version comparators");
}

TEST(Metadata, TableAndArrayForms) {
    auto m = Metadata::deserialize(Json::parse(R"(["web","ops"])"));
    ASSERT_TRUE(m.ok()) << m.error();
    EXPECT_EQ(m->name, "web");
    EXPECT_EQ(m->owner, "ops");
    EXPECT_FALSE(m->description);
    EXPECT_TRUE(m->labels.empty());
    struct Case {
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {R"([])", "invalid length 0, expected struct Metadata with 4 elements"},
        {R"(["a"])", "invalid length 1, expected struct Metadata with 4 elements"},
        {R"(["a","b",null,{},5])", "invalid length 5, expected fewer elements in array"},
        {R"({})", "missing field `name`"},
        {R"({"name":"a"})", "missing field `owner`"},
        {R"({"name":"a","owner":"b","team":"c"})",
         "unknown field `team`, expected one of `name`, `owner`, `description`, `labels`"},
        // Bare messages: no field path.
        {R"({"name":"a","owner":"b","labels":{"x":1}})", "invalid type: integer `1`, expected a string"},
        {R"({"name":"a","owner":"b","labels":[]})", "invalid type: sequence, expected a map"},
        {R"("x")", "invalid type: string \"x\", expected struct Metadata"},
    };
    for (const auto& c : cases) {
        auto r = Metadata::deserialize(Json::parse(c.value));
        EXPECT_EQ(r.ok() ? "ok" : r.error(), c.message) << c.value;
    }
}

TEST(FileDiagnostic, Constructors) {
    auto d = new_file_diagnostic("suite.timezone", "timezone requires schedule", "");
    EXPECT_EQ(wm::level_name(d.level), "syntax");
    EXPECT_EQ(wm::severity_name(d.severity), "error");
    EXPECT_EQ(d.code, "suite.timezone");
    EXPECT_EQ(d.file, std::optional<std::string>(""));
    EXPECT_FALSE(d.path || d.line || d.host || d.agent_kind || d.agent_version || d.artifact_hash || d.secret);
    auto owned = new_file_diagnostic_owned("x.y", std::string("made"), "suites/a.toml");
    EXPECT_EQ(owned.message, "made");
    EXPECT_EQ(owned.file, "suites/a.toml");
}

}  // namespace
}  // namespace wm::spec
