#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "wm/core/json.hpp"
#include "wm/importers/framework/yaml.hpp"

namespace {

using namespace wm::importers;
using wm::Json;

std::string compact(std::string_view text, YamlSchema schema = YamlSchema::Core) {
    auto value = read_yaml_value("c.yaml", text, schema);
    if (!value) return "error: " + value.error().full_text();
    return wm::json::to_compact(*value);
}

TEST(YamlReader, ScalarTyping) {
    struct Case {
        const char* yaml;
        const char* json;
    };
    const Case cases[] = {
        {"[~, null, Null, NULL, '', \"null\"]", R"([null,null,null,null,"","null"])"},
        {"a:\n", R"({"a":null})"},
        {"[true, True, FALSE, yes, on, 'true']", R"([true,true,false,"yes","on","true"])"},
        {"[0, 12, -3, +4, 0o17, 0x1F, 012]", R"([0,12,-3,4,15,31,12])"},
        {"[1.5, -2e3, .5, 1., 6.0e-1]", R"([1.5,-2000.0,0.5,1.0,0.6])"},
        {"[18446744073709551615, 18446744073709551616, -9223372036854775808]",
         R"([18446744073709551615,1.8446744073709552e19,-9223372036854775808])"},
        {"[1_000, 0b11, 1e, 0x, 12:30, 1.2.3, -, .]", R"(["1_000","0b11","1e","0x","12:30","1.2.3","-","."])"},
        {"['12', \"1.5\", !!str 7, !!float 3, !!int \"8\"]", R"(["12","1.5","7",3.0,8])"},
        {"key: |\n  line one\n  line two\n", R"({"key":"line one\nline two\n"})"},
        {"{1: a, true: b, null: c}", R"({"1":"a","null":"c","true":"b"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(compact(c.yaml), c.json) << c.yaml;

    auto special = read_yaml_value("s", "[.inf, -.Inf, .NaN]");
    ASSERT_TRUE(special.ok());
    EXPECT_TRUE(std::isinf((*special)[0].get<double>()) && (*special)[0].get<double>() > 0);
    EXPECT_TRUE(std::isinf((*special)[1].get<double>()) && (*special)[1].get<double>() < 0);
    EXPECT_TRUE(std::isnan((*special)[2].get<double>()));
}

TEST(YamlReader, Yaml11BooleansOnRequest) {
    EXPECT_EQ(compact("[yes, No, ON, off, y, 'yes']", YamlSchema::CoreWithYaml11Booleans),
              R"([true,false,true,false,"y","yes"])");
}

TEST(YamlReader, Documents) {
    EXPECT_EQ(compact(""), "null");
    EXPECT_EQ(compact("# only a comment\n"), "null");
    EXPECT_EQ(compact("---\n"), "null");
    EXPECT_EQ(compact("---\na: 1\n...\n"), R"({"a":1})");
    EXPECT_EQ(compact("a: 1\n---\nb: 2\n"), "error: c.yaml: more than one document at line 2, column 1");
}

TEST(YamlReader, DuplicateKeysAreErrors) {
    EXPECT_EQ(compact("a: 1\nb: 2\na: 3\n"), "error: c.yaml: duplicate key \"a\" at line 3, column 1");
    EXPECT_EQ(compact("x: {k: 1, 'k': 2}\n"), "error: c.yaml: duplicate key \"k\" at line 1, column 11");
    // The same key in two mappings is fine.
    EXPECT_EQ(compact("- {a: 1}\n- {a: 2}\n"), R"([{"a":1},{"a":2}])");
}

TEST(YamlReader, MergeKeys) {
    const char* text = R"(
base: &base {a: 1, b: 2}
extra: &extra {b: 20, c: 30}
one:
  <<: *base
  b: 3
two:
  b: 4
  <<: [*extra, *base]
three:
  <<: {z: 0}
  '<<': literal
)";
    EXPECT_EQ(compact(text), R"({"base":{"a":1,"b":2},"extra":{"b":20,"c":30},"one":{"a":1,"b":3},)"
                             R"("three":{"<<":"literal","z":0},"two":{"a":1,"b":4,"c":30}})");
    EXPECT_EQ(compact("a:\n  <<: 1\n"),
              "error: c.yaml: a merge key (<<) takes a mapping or a list of mappings at line 2, column 7");
}

TEST(YamlReader, AliasesExpandWithinTheBudget) {
    EXPECT_EQ(compact("a: &x [1, {b: 2}]\nc: *x\nd: &s text\ne: *s\n"),
              R"({"a":[1,{"b":2}],"c":[1,{"b":2}],"d":"text","e":"text"})");

    // Nine levels of nine aliases: 9^9 values if expanded.
    std::string bomb = "a0: &a0 [x, x, x, x, x, x, x, x, x]\n";
    for (int level = 1; level <= 9; ++level) {
        std::string prev = "*a" + std::to_string(level - 1);
        bomb += "a" + std::to_string(level) + ": &a" + std::to_string(level) + " [";
        for (int i = 0; i < 9; ++i) bomb += (i ? ", " : "") + prev;
        bomb += "]\n";
    }
    auto result = read_yaml_value("bomb.yaml", bomb);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().full_text().find("aliases expand to more than 1000000 values"), std::string::npos)
        << result.error().full_text();

    // A long string aliased many times runs into the text budget instead.
    std::string wide = "s: &s " + std::string(1 << 20, 'x') + "\nl: [";
    for (int i = 0; i < 70; ++i) wide += "*s, ";
    wide += "]\n";
    auto text_budget = read_yaml_value("wide.yaml", wide);
    ASSERT_FALSE(text_budget.ok());
    EXPECT_NE(text_budget.error().full_text().find("more than 64 MiB of text"), std::string::npos);

    // Every anchor keeps a copy of its value: sixty nested anchors around
    // 20,000 values would copy them sixty times without a single alias.
    std::string nested_anchors = "a: ";
    for (int i = 0; i < 60; ++i) nested_anchors += "&n" + std::to_string(i) + " [";
    for (int i = 0; i < 20000; ++i) nested_anchors += "1,";
    nested_anchors += std::string(60, ']') + "\n";
    auto copies = read_yaml_value("anchors.yaml", nested_anchors);
    ASSERT_FALSE(copies.ok());
    EXPECT_NE(copies.error().full_text().find("more than 1000000 values"), std::string::npos);

    EXPECT_EQ(compact("a: &x [1, *x]\n").rfind("error: c.yaml: alias *x is used inside its own anchor", 0), 0u)
        << compact("a: &x [1, *x]\n");
    EXPECT_EQ(compact("a: *nope\n").rfind("error: c.yaml: ", 0), 0u);
}

TEST(YamlReader, NestingIsBounded) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_EQ(compact(nested(64)).substr(0, 3), "[[[");
    EXPECT_EQ(compact(nested(65)), "error: c.yaml: nesting deeper than 64 at line 1, column 65");
    EXPECT_EQ(compact(nested(100000)), "error: c.yaml: nesting deeper than 64 at line 1, column 65");

    std::string block;
    for (int i = 0; i < 70; ++i) block += std::string(2 * i, ' ') + "k:\n";
    EXPECT_EQ(compact(block).rfind("error: c.yaml: nesting deeper than 64 at line 65", 0), 0u) << compact(block);

    // An alias counts the depth of what it stands for.
    std::string deep = "a: &d " + nested(40) + "\nb: " + std::string(30, '[') + "*d" + std::string(30, ']') + "\n";
    EXPECT_EQ(compact(deep).rfind("error: c.yaml: nesting deeper than 64", 0), 0u) << compact(deep);
}

TEST(YamlReader, SyntaxErrorsCarryTheirPosition) {
    auto result = read_yaml_value("bad.yaml", "a: [1, 2\nb: 3\n");
    ASSERT_FALSE(result.ok());
    std::string text = result.error().full_text();
    EXPECT_EQ(text.rfind("bad.yaml: ", 0), 0u) << text;
    EXPECT_EQ(text.find("yaml-cpp"), std::string::npos) << text;
    EXPECT_NE(text.find(" at line "), std::string::npos) << text;
    EXPECT_NE(result.error().find_payload<YamlPosition>(), nullptr);

    EXPECT_EQ(compact("? [a, b]\n: 1\n"), "error: c.yaml: a mapping key must be a scalar at line 1, column 3");
}

// The parser underneath took the byte after a NUL as an escape and gave
// keys that are not UTF-8; control characters are refused first, with their
// place. Tabs, line feeds and carriage returns stay allowed.
TEST(YamlReader, ControlCharactersAreRefused) {
    using namespace std::string_literals;
    EXPECT_EQ(compact("a: 1\nta\0_x: 1\n"s), "error: c.yaml: control character U+0000 at line 2, column 3");
    EXPECT_EQ(compact("k: \"\u00e9\x01\"\n"s), "error: c.yaml: control character U+0001 at line 1, column 6");
    auto plain = read_yaml_value("c.yaml", "a:\t1\r\nb: \"\\0\"\n");
    ASSERT_TRUE(plain.ok()) << plain.error().full_text();
    EXPECT_EQ((*plain)["b"], std::string(1, '\0'));
}

TEST(YamlReader, EscapesGiveUtf8) {
    EXPECT_EQ(compact("a: \"x\\_y\\Nz\\Lw\\x41\\u00e9\"\n"), "{\"a\":\"x\u00a0y\u0085z\u2028wA\u00e9\"}");
}

}  // namespace
