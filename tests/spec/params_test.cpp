#include "wm/spec/params.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "wm/core/json.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {
namespace {

Json j(const char* text) { return Json::parse(text); }

Param param(ParamType type, std::vector<std::string> values = {}) {
    Param p;
    p.type = type;
    p.values = std::move(values);
    return p;
}

std::string check(const Param& p, const Json& v) {
    auto r = p.check_value(v);
    return r.ok() ? "ok" : r.error();
}

TEST(Param, ReadsItsRecord) {
    auto p = read_value<Param>(j(R"({"type":"list","default":["a"],"values":["a","b"],"alert":true})"));
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(p->type, ParamType::List);
    EXPECT_EQ(p->default_value, j(R"(["a"])"));
    EXPECT_FALSE(p->required);
    EXPECT_EQ(read_value<Param>(j(R"({"type":"String"})")).error().message(),
              "type: unknown variant `String`, expected one of `string`, `integer`, `number`, `boolean`, "
              "`duration`, `list`, `table`, `secret`");
    EXPECT_EQ(read_value<Param>(j(R"({})")).error().message(), "missing field `type`");
    EXPECT_EQ(read_value<Param>(j("[]")).error().message(), "invalid length 0, expected struct Param with 6 elements");
    // A null default is no default.
    EXPECT_FALSE(read_value<Param>(j(R"({"type":"string","default":null})"))->default_value.has_value());
}

TEST(Param, CheckValue) {
    struct Case {
        Param p;
        const char* value;
        std::string result;
    };
    const std::vector<Case> cases = {
        {param(ParamType::Integer), "3", "ok"},
        {param(ParamType::Integer), "-3", "ok"},
        {param(ParamType::Integer), "3.0", "expected a integer"},
        {param(ParamType::Integer, {"1", "2"}), "3", "ok"},
        {param(ParamType::Number), "3", "ok"},
        {param(ParamType::Number), "3.5", "ok"},
        {param(ParamType::Number), "\"3\"", "expected a number"},
        {param(ParamType::Boolean), "1", "expected a boolean"},
        {param(ParamType::String, {"red", "green"}), "\"blue\"", "\"blue\" is not one of red, green"},
        {param(ParamType::String, {"red", "green"}), "\"red\"", "ok"},
        {param(ParamType::String), "1", "expected a string"},
        {param(ParamType::Duration), "\"90s\"", "ok"},
        {param(ParamType::Duration), "\"soon\"", "expected a duration"},
        {param(ParamType::Duration, {"1m"}), "\"60s\"", "\"60s\" is not one of 1m"},
        {param(ParamType::Table), R"({"secretRef":"x"})", "expected a table"},
        {param(ParamType::Table), R"({"a":1})", "ok"},
        {param(ParamType::Secret), R"({"secretRef":"x","note":1})", "ok"},
        {param(ParamType::Secret), R"({"secretRef":1})", "expected a secret"},
        {param(ParamType::List, {"a", "b"}), R"(["a",1])", "expected a string element from a, b"},
        {param(ParamType::List, {"a", "b"}), R"(["a","c"])", "\"c\" is not one of a, b"},
        {param(ParamType::List), R"(["a",[1]])", "ok"},
        {param(ParamType::List), R"({})", "expected a list"},
    };
    for (const auto& c : cases) EXPECT_EQ(check(c.p, j(c.value)), c.result) << c.value;

    EXPECT_EQ(param(ParamType::List).check_value_and_list_items(j(R"(["a",[1]])")).error(),
              "list elements must be strings, numbers or booleans");
    EXPECT_TRUE(param(ParamType::List).check_value_and_list_items(j(R"(["a",1,true,2.5])")).ok());
    EXPECT_EQ(param(ParamType::List, {"a"}).check_value_and_list_items(j(R"([{}])")).error(),
              "expected a string element from a");
}

TEST(Param, ValueFromLabelText) {
    struct Case {
        ParamType type;
        std::string text;
        std::string result;  // compact JSON of the value, or the message
    };
    const std::vector<Case> cases = {
        {ParamType::Integer, "+12", "12"},
        {ParamType::Integer, " -7 ", "-7"},
        {ParamType::Integer, "9223372036854775807", "9223372036854775807"},
        {ParamType::Integer, "-9223372036854775808", "-9223372036854775808"},
        {ParamType::Integer, "9223372036854775808", "\"9223372036854775808\" is not an integer"},
        {ParamType::Integer, " 12.0", "\" 12.0\" is not an integer"},
        {ParamType::Integer, "+", "\"+\" is not an integer"},
        {ParamType::Integer, "", "\"\" is not an integer"},
        {ParamType::Number, "1e3", "1000.0"},
        {ParamType::Number, "5", "5.0"},
        {ParamType::Number, ".5", "0.5"},
        {ParamType::Number, "5.", "5.0"},
        {ParamType::Number, "-2.5E-1", "-0.25"},
        {ParamType::Number, "inf", "\"inf\" is not a number"},
        {ParamType::Number, "NaN", "\"NaN\" is not a number"},
        {ParamType::Number, "-Infinity", "\"-Infinity\" is not a number"},
        {ParamType::Number, "1e999", "\"1e999\" is not a number"},
        {ParamType::Number, "0x10", "\"0x10\" is not a number"},
        {ParamType::Number, ".", "\".\" is not a number"},
        {ParamType::Boolean, " true ", "true"},
        {ParamType::Boolean, "True", "\"True\" is not true or false"},
        {ParamType::Boolean, "yes", "\"yes\" is not true or false"},
        {ParamType::List, "a, b,,c", R"(["a","b","c"])"},
        {ParamType::List, "   ", "[]"},
        {ParamType::List, "", "[]"},
        {ParamType::List, " [1, \"x\"]", R"([1,"x"])"},
        {ParamType::List, "[1, 2", "\"[1, 2\" is not a valid JSON array"},
        {ParamType::List, "{\"a\":1}", R"(["{\"a\":1}"])"},
        {ParamType::String, " keep ", "\" keep \""},
        {ParamType::Duration, " 90s ", "\" 90s \""},
        {ParamType::Duration, "later", "expected a duration"},
        {ParamType::Table, "x", "a table parameter cannot come from a label"},
        {ParamType::Secret, "x", "a secret parameter cannot come from a label"},
    };
    for (const auto& c : cases) {
        auto r = param(c.type).value_from_label_text(c.text);
        EXPECT_EQ(r.ok() ? json::to_compact(*r) : r.error(), c.result) << c.text;
    }
    // The parsed value still meets the allowed values.
    EXPECT_EQ(param(ParamType::List, {"a"}).value_from_label_text("a,b").error(), "\"b\" is not one of a");
    EXPECT_TRUE(param(ParamType::Integer).value_from_label_text("5")->is_number_unsigned());
}

TEST(Param, DefaultsOfATest) {
    auto params = read_value<std::map<std::string, Param>>(
        j(R"({"a":{"type":"integer","default":1},"b":{"type":"string"},"c":{"type":"string","default":"x"}})"));
    ASSERT_TRUE(params.ok()) << params.error();
    EXPECT_EQ(param_defaults(*params), (ParamValues{{"a", 1}, {"c", "x"}}));
}

}  // namespace
}  // namespace wm::spec
