#include "wm/spec/toml_value.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace wm::spec {
namespace {

Json ok(const std::string& text) {
    auto r = read_spec_toml(text);
    if (!r) {
        ADD_FAILURE() << "refused: " << r.error().message() << " in " << text.substr(0, 200);
        return Json();
    }
    return std::move(r).value();
}

SpecSyntaxError err(const std::string& text) {
    auto r = read_spec_toml(text);
    if (!r) return SpecSyntaxError::of(r.error());
    ADD_FAILURE() << "accepted: " << text.substr(0, 200);
    return {};
}

std::string dotted(std::size_t segments) {
    std::string key = "a";
    for (std::size_t i = 1; i < segments; ++i) key += ".a";
    return key;
}

TEST(SpecToml, ValuesBecomeTheTree) {
    Json v = ok(R"(
z = 1
a = -1
f = -0.0
g = 2.0
s = "x"
b = true
list = [1, "two", [3]]
inline = { y = 1, x = { w = 2 } }
[[items]]
name = "b"
zed = 1
[[items]]
name = "a"
[t.u]
k = 'lit'
)");
    EXPECT_TRUE(v["z"].is_number_unsigned());
    EXPECT_TRUE(v["a"].is_number_integer() && !v["a"].is_number_unsigned());
    EXPECT_TRUE(v["f"].is_number_float());
    EXPECT_TRUE(std::signbit(v["f"].get<double>()));
    EXPECT_TRUE(v["g"].is_number_float());
    EXPECT_EQ(v["list"], Json::parse(R"([1,"two",[3]])"));
    EXPECT_EQ(v["inline"], Json::parse(R"({"x":{"w":2},"y":1})"));
    EXPECT_EQ(v["items"], Json::parse(R"([{"name":"b","zed":1},{"name":"a"}])"));
    EXPECT_EQ(v["t"]["u"]["k"], "lit");
    EXPECT_EQ(v.begin().key(), "a");  // keys in byte order
}

TEST(SpecToml, RefusedValues) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"x = nan", "nan and inf are not allowed"},
        {"x = inf", "nan and inf are not allowed"},
        {"x = -inf", "nan and inf are not allowed"},
        {"x = 1979-05-27", "datetime 1979-05-27 is not supported; quote it as a string"},
        {"x = 07:32:00", "datetime 07:32:00 is not supported; quote it as a string"},
        {"x = 1979-05-27T07:32:00", "datetime 1979-05-27T07:32:00 is not supported; quote it as a string"},
        {"x = 1979-05-27T07:32:00Z", "datetime 1979-05-27T07:32:00Z is not supported; quote it as a string"},
        // The first fault in key order wins.
        {"b = nan\na = 1979-05-27", "datetime 1979-05-27 is not supported; quote it as a string"},
    };
    for (const auto& c : cases) {
        auto e = err(c.text);
        EXPECT_EQ(e.message, c.message) << c.text;
        EXPECT_FALSE(e.line.has_value()) << c.text;
    }
    EXPECT_EQ(ok("x = \"1979-05-27\"")["x"], "1979-05-27");
}

TEST(SpecToml, SyntaxErrorsGiveTheirLine) {
    auto first = err("x = = 1");
    EXPECT_EQ(first.line, 1u);
    EXPECT_FALSE(first.message.empty());
    EXPECT_EQ(first.message.find("line"), std::string::npos) << first.message;

    auto third = err("a = 1\nb = 2\nc = [1,");
    EXPECT_EQ(third.line, 3u);
    auto dup = err("a = 1\n\n\n\na = 2\n");
    EXPECT_EQ(dup.line, 5u);
}

TEST(SpecToml, FileSizeLimit) {
    std::string at_limit = "x = 1\n#";
    at_limit.resize(kMaxSpecFileBytes, 'c');
    EXPECT_EQ(ok(at_limit)["x"], 1);
    auto over = err(at_limit + "c");
    EXPECT_EQ(over.message, "file is 1048577 bytes, the limit is 1048576");
    EXPECT_FALSE(over.line.has_value());
    // Checked before parsing: a broken text over the limit still gets the size message.
    EXPECT_EQ(err(std::string(kMaxSpecFileBytes + 1, '[')).message, "file is 1048577 bytes, the limit is 1048576");
}

TEST(SpecToml, StringLengthLimit) {
    std::string s(kMaxSpecStringBytes, 'a');
    EXPECT_EQ(ok("x = \"" + s + "\"")["x"].get<std::string>().size(), kMaxSpecStringBytes);
    EXPECT_EQ(err("x = \"" + s + "a\"").message, "string of 262145 bytes, the limit is 262144");
    // Inside arrays too.
    EXPECT_EQ(err("x = [\"" + s + "ab\"]").message, "string of 262146 bytes, the limit is 262144");
}

TEST(SpecToml, KeyCountLimit) {
    auto flat = [](std::size_t n) {
        std::string t;
        for (std::size_t i = 0; i < n; ++i) t += "k" + std::to_string(i) + " = 1\n";
        return t;
    };
    EXPECT_EQ(ok(flat(kMaxSpecKeys)).size(), kMaxSpecKeys);
    EXPECT_EQ(err(flat(kMaxSpecKeys + 1)).message, "more than 10000 keys");

    // Keys of nested tables and of tables inside arrays count: the table key
    // "t" and the array key "arr" are keys too.
    std::string nested = flat(kMaxSpecKeys - 4) + "[t]\nx = 1\n[[arr]]\ny = 1\n";
    EXPECT_EQ(ok(nested).size(), kMaxSpecKeys - 2);
    EXPECT_EQ(err(nested + "[[arr]]\nz = 1\n").message, "more than 10000 keys");
}

TEST(SpecToml, DepthLimit) {
    // A value at depth 32 (the root table is depth 0) is accepted, at 33 refused.
    EXPECT_EQ(ok(dotted(32) + " = 1").size(), 1u);
    EXPECT_EQ(err(dotted(33) + " = 1").message, "nesting deeper than 32");
    EXPECT_EQ(ok(dotted(32) + " = {}").size(), 1u);
    EXPECT_EQ(err(dotted(32) + " = { b = 1 }").message, "nesting deeper than 32");
    EXPECT_EQ(ok("[" + dotted(31) + "]\nk = 1").size(), 1u);
    EXPECT_EQ(err("[" + dotted(32) + "]\nk = 1").message, "nesting deeper than 32");

    // Inline arrays: x at depth 1, 31 nested arrays put the innermost at 32.
    auto arrays = [](std::size_t n) { return "x = " + std::string(n, '[') + std::string(n, ']'); };
    EXPECT_EQ(ok(arrays(32)).size(), 1u);
    EXPECT_EQ(err(arrays(33)).message, "nesting deeper than 32");
    // Arrays of tables: each header level is an array and a table.
    std::string aot = "[[a]]\n[[a.b]]\n[[a.b.c]]\nk = 1\n";
    EXPECT_EQ(ok(aot)["a"][0]["b"][0]["c"][0]["k"], 1);
}

TEST(SpecToml, HostileNestingFailsCleanly) {
    std::size_t n = kMaxSpecFileBytes / 2 - 8;
    const std::string texts[] = {
        dotted(n) + " = 1",
        "[" + dotted(n) + "]\n",
        "[[" + dotted(n - 2) + "]]\n",
        "x = " + std::string(kMaxSpecFileBytes - 8, '['),
        [] {
            std::string t = "x = ";
            while (t.size() + 6 < kMaxSpecFileBytes) t += "{a = ";
            return t;
        }(),
        [] {
            std::string t = "x = ";
            while (t.size() + 10 < kMaxSpecFileBytes) t += "[{a.b = ";
            return t;
        }(),
    };
    for (const auto& t : texts) {
        auto e = err(t);
        EXPECT_EQ(e.message, "nesting deeper than 32") << t.substr(0, 40);
    }
}

TEST(SpecToml, PreScanIsNotFooledByStringsAndComments) {
    std::string text = R"(# [[[[[[[[ {{{{ a.b.c.d
title = "]]]] [[[[ {{ a.b.c"
lit = '[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[['
ml = """
[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[
\""" escaped quote """
mll = '''
{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{'''''
when = 1979-05-27 07:32:00
"quoted.key" = { "x.y" = [ "a", 'b', """c""", { z = [1, 2] } ] }
arr = [
  # comment [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[
  1, 2,
  "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
]
[ server . "alpha" ]
ip = "10.0.0.1"
)";
    // The date-time is refused by the conversion, not by the pre-scan.
    EXPECT_EQ(err(text).message, "datetime 1979-05-27T07:32:00 is not supported; quote it as a string");
    auto pos = text.find("when = ");
    Json v = ok(text.substr(0, pos) + text.substr(text.find('\n', pos) + 1));
    EXPECT_EQ(v["quoted.key"]["x.y"][3]["z"][1], 2);
    EXPECT_EQ(v["server"]["alpha"]["ip"], "10.0.0.1");
    EXPECT_EQ(v["mll"].get<std::string>().substr(v["mll"].get<std::string>().size() - 2), "''");
}

}  // namespace
}  // namespace wm::spec
