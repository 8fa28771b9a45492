// Spec values compared and shown, matrix combinations built and excluded, and
// parameter values coerced to a Test's declared types.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "record_test_support.hpp"
#include "wm/core/json.hpp"
#include "wm/spec/param_coercion.hpp"
#include "wm/spec/spec_values.hpp"
#include "wm/spec/test_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

ValueTable table(std::string_view json) {
    return json_value(json).get<ValueTable>();
}

TEST(SpecValues, Equality) {
    const Json negative_zero = -0.0;
    const struct {
        Json a, b;
        bool equal;
    } cases[] = {
        {Json(nullptr), Json(nullptr), true},
        {Json(true), Json(true), true},
        {Json(true), Json(false), false},
        {Json(std::uint64_t{1}), Json(1.0), false},
        {Json(1.0), Json(std::uint64_t{1}), false},
        {Json(std::int64_t{-1}), Json(-1.0), false},
        // An integer is compared by value, however it is held.
        {Json(std::uint64_t{7}), Json(std::int64_t{7}), true},
        {Json(std::int64_t{-1}), Json(std::numeric_limits<std::uint64_t>::max()), false},
        {Json(0.0), negative_zero, true},
        {Json(1.5), Json(1.5), true},
        {Json("a"), Json("a"), true},
        {Json("a"), Json("A"), false},
        {Json("1"), Json(std::uint64_t{1}), false},
        {Json(nullptr), Json(false), false},
        {Json::array(), Json::array(), true},
        {Json::array(), Json::object(), false},
        {json_value("[1, [2, \"x\"]]"), json_value("[1, [2, \"x\"]]"), true},
        {json_value("[1, 2]"), json_value("[1, 2.0]"), false},
        {json_value("[1, 2]"), json_value("[1, 2, 3]"), false},
        {json_value("{\"a\": 1, \"b\": [true]}"), json_value("{\"b\": [true], \"a\": 1}"), true},
        {json_value("{\"a\": 1}"), json_value("{\"b\": 1}"), false},
        {json_value("{\"a\": 1}"), json_value("{\"a\": 1, \"b\": 1}"), false},
        {json_value("{\"a\": {\"n\": 1}}"), json_value("{\"a\": {\"n\": 1.0}}"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(json::to_compact(c.a) + " vs " + json::to_compact(c.b));
        EXPECT_EQ(spec_values_equal(c.a, c.b), c.equal);
        EXPECT_EQ(spec_values_equal(c.b, c.a), c.equal);
    }
}

TEST(SpecValues, DisplayText) {
    const std::pair<Json, std::string> cases[] = {
        {Json("a b"), "a b"},
        {Json(""), ""},
        {Json("say \"hi\""), "say \"hi\""},
        {Json(true), "true"},
        {Json(std::uint64_t{42}), "42"},
        {Json(std::int64_t{-3}), "-3"},
        {Json(2.0), "2.0"},
        {Json(nullptr), "null"},
        {Json::object(), "{}"},
        {json_value("[1280, \"x\", [true]]"), "[1280,\"x\",[true]]"},
        {json_value("{\"b\": 1, \"a\": {\"c\": null}}"), "{\"a\":{\"c\":null},\"b\":1}"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(spec_value_text(value), text);
    EXPECT_EQ(format_with_note("retry", "teardown"), "retry [teardown]");
    EXPECT_EQ(format_with_note("retry", std::nullopt), "retry");
}

TEST(SpecValues, ExclusionRows) {
    ValueTable combination = table(R"({"os": "linux", "browser": "chrome"})");
    ValueTable none;
    const struct {
        ValueTable first, second;
        std::vector<ValueTable> rows;
        bool matches;
    } cases[] = {
        {combination, none, {table(R"({"os": "linux", "browser": "chrome"})")}, true},
        {combination, none, {table(R"({"os": "linux", "arch": "arm"})")}, false},
        {combination, none, {}, false},
        {combination, none, {ValueTable{}}, false},
        {combination, none, {table(R"({"os": "mac"})"), table(R"({"browser": "chrome"})")}, true},
        // A key missing from the combination is looked up in the second table.
        {table(R"({"os": "linux"})"), table(R"({"browser": "chrome"})"), {table(R"({"browser": "chrome"})")}, true},
        {combination, table(R"({"browser": "firefox"})"), {table(R"({"browser": "firefox"})")}, false},
        {table(R"({"n": 1})"), none, {table(R"({"n": 1.0})")}, false},
        {table(R"({"size": [1280, 800]})"), none, {table(R"({"size": [1280, 800]})")}, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(matrix_exclude_matches(cases[i].first, cases[i].second, cases[i].rows), cases[i].matches);
    }
}

std::vector<std::string> texts(const std::vector<ValueTable>& combinations) {
    std::vector<std::string> out;
    for (const ValueTable& combination : combinations) {
        Json object(combination);
        out.push_back(json::to_compact(object));
    }
    return out;
}

TEST(SpecValues, MatrixExpansion) {
    SuiteMatrix matrix = {{"b", {Json("x"), Json("y")}}, {"a", {Json(1), Json(2)}}};
    // The first key in byte order varies slowest.
    EXPECT_EQ(texts(expand_suite_matrix(matrix, {})),
              (std::vector<std::string>{R"({"a":1,"b":"x"})", R"({"a":1,"b":"y"})", R"({"a":2,"b":"x"})",
                                        R"({"a":2,"b":"y"})"}));
    std::vector<ValueTable> rows = {table(R"({"b": "x", "a": 2})"), table(R"({"a": 1, "b": "y"})")};
    EXPECT_EQ(texts(expand_suite_matrix(matrix, rows)),
              (std::vector<std::string>{R"({"a":1,"b":"x"})", R"({"a":2,"b":"y"})"}));
    EXPECT_TRUE(expand_suite_matrix({}, {}).empty());
    EXPECT_TRUE(expand_suite_matrix({{"a", {Json(1)}}, {"e", {}}}, {}).empty());

    // The filter keeps order and drops only matching combinations.
    std::vector<ValueTable> all = expand_suite_matrix(matrix, {});
    EXPECT_EQ(next_included_combination(all, {}, {}), all);
    EXPECT_TRUE(next_included_combination(all, {}, std::vector<ValueTable>{table(R"({"a": 1})"), table(R"({"a": 2})")})
                    .empty());

    EXPECT_EQ(matrix_combination_count({}), 1u);
    EXPECT_EQ(matrix_combination_count({{"a", {Json(1)}}, {"e", {}}, {"z", {Json(1), Json(2), Json(3)}}}), 3u);
    SuiteMatrix huge;
    std::vector<Json> many(1 << 16, Json(1));
    for (char k = 'a'; k <= 'e'; ++k) huge[std::string(1, k)] = many;  // 2^80 combinations
    EXPECT_EQ(matrix_combination_count(huge), std::numeric_limits<std::uint64_t>::max());
}

TEST(ParamCoercion, ToTheDeclaredType) {
    spec::Test test = read_toml<spec::Test>(R"toml(
timeout = "30s"
script = "x"
secrets = { user = { secretRef = "USER" }, token = { required = true } }

[params]
user = { type = "string" }
count = { type = "integer" }
ratio = { type = "number" }
flag = { type = "boolean" }
region = { type = "string", values = ["eu", "us"] }
tags = { type = "list" }
)toml");
    auto coerce = [&](std::string_view name, const Json& given) { return coerce_param_value(test, name, given); };
    using Kind = ParamCoercion::Kind;

    // Secrets are looked at first, even for a declared parameter of that name.
    EXPECT_EQ(coerce("user", Json("alice")).kind, Kind::Secret);
    EXPECT_EQ(coerce("token", Json(1)).kind, Kind::Secret);
    EXPECT_EQ(coerce("missing", Json("x")).kind, Kind::Undeclared);
    EXPECT_EQ(coerce("missing", Json(true)).kind, Kind::Undeclared);

    const struct {
        std::string name;
        Json given;
        Json value;
    } accepted[] = {
        {"count", Json("42"), Json(std::uint64_t{42})},
        {"count", Json(std::int64_t{-2}), Json(std::int64_t{-2})},
        {"ratio", Json("1.5"), Json(1.5)},
        {"flag", Json("true"), Json(true)},
        {"region", Json("eu"), Json("eu")},
        {"tags", Json("a, b"), json_value(R"(["a", "b"])")},
        {"tags", Json("[1, true]"), json_value("[1, true]")},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.name + " " + json::to_compact(c.given));
        ParamCoercion answer = coerce(c.name, c.given);
        ASSERT_EQ(answer.kind, Kind::Value) << answer.message;
        EXPECT_TRUE(spec_values_equal(answer.value, c.value)) << json::to_compact(answer.value);
    }

    const std::pair<std::pair<std::string, Json>, std::string> refused[] = {
        {{"count", Json("abc")}, "parameter count: \"abc\" is not an integer"},
        {{"count", Json(1.5)}, "parameter count: expected a integer"},
        // A non-text value is not turned into text first.
        {{"region", Json(true)}, "parameter region: expected a string"},
        {{"region", Json("asia")}, "parameter region: \"asia\" is not one of eu, us"},
        {{"tags", Json("[[1]]")}, "parameter tags: list elements must be strings, numbers or booleans"},
        {{"tags", json_value(R"([{"a": 1}])")}, "parameter tags: list elements must be strings, numbers or booleans"},
    };
    for (const auto& [input, message] : refused) {
        SCOPED_TRACE(input.first + " " + json::to_compact(input.second));
        ParamCoercion answer = coerce(input.first, input.second);
        EXPECT_EQ(answer.kind, Kind::Error);
        EXPECT_EQ(answer.message, message);
    }
}

}  // namespace
}  // namespace wm::spec
