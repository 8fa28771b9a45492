#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "wm/core/json.hpp"

namespace {

using wm::Json;
namespace json = wm::json;

Json read(std::string_view text) {
    auto value = json::parse(text);
    EXPECT_TRUE(value.ok()) << text << ": " << (value.ok() ? "" : value.error().full_text());
    return value.ok() ? *value : Json();
}

// The read error that `result` carries; a failed test when it carries none.
template <class T>
json::ReadError read_failure(const wm::Expected<T>& result) {
    const json::ReadError* error = result.ok() ? nullptr : json::ReadError::of(result.error());
    EXPECT_NE(error, nullptr) << "no read error";
    return error != nullptr ? *error : json::ReadError();
}

std::string read_error(std::string_view text) { return read_failure(json::parse(text)).text(); }

// ---------------------------------------------------------------------------
// Writer

TEST(JsonWriter, PrettyFormSortsMembersAndIndentsByTwo) {
    const Json reply = read(R"({"next_cursor":null,"items":[{"name":"telegraf","enabled":true}]})");
    EXPECT_EQ(json::to_pretty(reply),
              "{\n"
              "  \"items\": [\n"
              "    {\n"
              "      \"enabled\": true,\n"
              "      \"name\": \"telegraf\"\n"
              "    }\n"
              "  ],\n"
              "  \"next_cursor\": null\n"
              "}");
    EXPECT_EQ(json::to_compact(reply), R"({"items":[{"enabled":true,"name":"telegraf"}],"next_cursor":null})");
}

TEST(JsonWriter, EmptyContainersAndScalars) {
    EXPECT_EQ(json::to_pretty(Json::object()), "{}");
    EXPECT_EQ(json::to_pretty(Json::array()), "[]");
    EXPECT_EQ(json::to_pretty(Json("x")), "\"x\"");
    EXPECT_EQ(json::to_pretty(Json{{"a", Json::array()}, {"b", Json::object()}}), "{\n  \"a\": [],\n  \"b\": {}\n}");
    EXPECT_EQ(json::to_compact(Json::array({1, Json::array({2, 3}), Json::object()})), "[1,[2,3],{}]");
    EXPECT_EQ(json::to_compact(Json::array({nullptr, true, false})), "[null,true,false]");
}

TEST(JsonWriter, StringEscapes) {
    EXPECT_EQ(json::string_literal("a\tb\nc\x01"), R"("a\tb\nc\u0001")");
    EXPECT_EQ(json::string_literal("\"\\\b\f\r\x1f"), R"("\"\\\b\f\r\u001f")");
    // Slash, DEL and non-ASCII stay raw.
    EXPECT_EQ(json::string_literal("/\x7f\xc3\xa9\xe2\x86\x92"), "\"/\x7f\xc3\xa9\xe2\x86\x92\"");
    EXPECT_EQ(json::to_compact(Json{{"k\n", "v"}}), R"({"k\n":"v"})");
}

TEST(JsonWriter, NumbersKeepTheirKind) {
    EXPECT_EQ(json::to_compact(Json(1)), "1");
    EXPECT_EQ(json::to_compact(Json(1.0)), "1.0");
    EXPECT_EQ(json::to_compact(Json(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
    EXPECT_EQ(json::to_compact(Json(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
    EXPECT_EQ(json::to_compact(Json(std::nan(""))), "null");
    EXPECT_EQ(json::to_compact(Json(-std::numeric_limits<double>::infinity())), "null");
}

TEST(JsonWriter, DoubleText) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {2.0, "2.0"},
        {0.5, "0.5"},
        {-3.25, "-3.25"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {123456.789, "123456.789"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {1.5e16, "1.5e16"},
        {1234567890123456.7, "1234567890123456.8"},
        {0.0001, "0.0001"},
        {0.00001234, "0.00001234"},
        {1e-5, "0.00001"},
        {1e-6, "1e-6"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {1.5e300, "1.5e300"},
        {-1e300, "-1e300"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json::double_text(c.value), c.text) << c.text;
        // Every finite text reads back to the same double.
        const Json back = read(c.text);
        EXPECT_TRUE(back.is_number_float()) << c.text;
        EXPECT_EQ(back.get<double>(), c.value) << c.text;
        EXPECT_EQ(std::signbit(back.get<double>()), std::signbit(c.value)) << c.text;
    }
    // Arbitrary bit patterns: the text always reads back to the same bits.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        double value;
        std::memcpy(&value, &state, sizeof value);
        if (!std::isfinite(value)) continue;
        const std::string text = json::double_text(value);
        const auto back = json::parse(text);
        ASSERT_TRUE(back.ok() && back->is_number_float()) << text;
        const double read_back = back->get<double>();
        ASSERT_EQ(std::memcmp(&read_back, &value, sizeof value), 0) << text;
    }

    EXPECT_EQ(json::double_positional_text(1e21), "1000000000000000000000.0");
    EXPECT_EQ(json::double_positional_text(1e-7), "0.0000001");
    EXPECT_EQ(json::double_positional_text(2.0), "2.0");
    EXPECT_EQ(json::double_positional_text(-1.5), "-1.5");
}

// ---------------------------------------------------------------------------
// PullReader

TEST(JsonReader, ReadsValuesAndWhiteSpace) {
    const Json v = read(" \t\r\n{\"a\" : [1, -2, 3.5, \"x\\u00e9\\ud83d\\ude00\\/\", true, false, null], \"b\":{}}\n ");
    EXPECT_EQ(json::to_compact(v), "{\"a\":[1,-2,3.5,\"x\xc3\xa9\xf0\x9f\x98\x80/\",true,false,null],\"b\":{}}");
    EXPECT_EQ(read(R"("\"\\\b\f\n\r\t")").get<std::string>(), "\"\\\b\f\n\r\t");
    // Raw UTF-8 passes through; a repeated key keeps its last value.
    EXPECT_EQ(read("\"\xe2\x86\x92\"").get<std::string>(), "\xe2\x86\x92");
    EXPECT_EQ(read(R"({"a":1,"a":2})"), Json({{"a", 2}}));
}

TEST(JsonReader, NumberKinds) {
    struct Case {
        const char* text;
        Json::value_t kind;
        const char* written;
    };
    const Case cases[] = {
        {"0", Json::value_t::number_unsigned, "0"},
        {"42", Json::value_t::number_unsigned, "42"},
        {"-3", Json::value_t::number_integer, "-3"},
        {"18446744073709551615", Json::value_t::number_unsigned, "18446744073709551615"},
        {"18446744073709551616", Json::value_t::number_float, "1.8446744073709552e19"},
        {"-9223372036854775808", Json::value_t::number_integer, "-9223372036854775808"},
        {"-9223372036854775809", Json::value_t::number_float, "-9.223372036854776e18"},
        {"-0", Json::value_t::number_float, "-0.0"},
        {"3.0", Json::value_t::number_float, "3.0"},
        {"1e2", Json::value_t::number_float, "100.0"},
        {"1E+2", Json::value_t::number_float, "100.0"},
        {"25e-1", Json::value_t::number_float, "2.5"},
        {"1e-400", Json::value_t::number_float, "0.0"},
        {"-1e-400", Json::value_t::number_float, "-0.0"},
        {"0.000e99999999999999999999", Json::value_t::number_float, "0.0"},
        {"2.4703282292062328e-324", Json::value_t::number_float, "5e-324"},
        {"0.1000000000000000055511151231257827", Json::value_t::number_float, "0.1"},
    };
    for (const Case& c : cases) {
        const Json v = read(c.text);
        EXPECT_EQ(v.type(), c.kind) << c.text;
        EXPECT_EQ(json::to_compact(v), c.written) << c.text;
    }
}

TEST(JsonReader, ErrorsNameTheProblemAndWhereReadingStopped) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   ", "EOF while parsing a value at line 1 column 3"},
        {"[1,2", "EOF while parsing a list at line 1 column 4"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"[", "EOF while parsing a list at line 1 column 1"},
        {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
        {R"({"a")", "EOF while parsing an object at line 1 column 4"},
        {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
        {R"("abc)", "EOF while parsing a string at line 1 column 4"},
        {"x", "expected value at line 1 column 1"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
        {R"({"a" 1})", "expected `:` at line 1 column 6"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {R"({"a":1,})", "trailing comma at line 1 column 8"},
        {"{} x", "trailing characters at line 1 column 4"},
        {"1 2", "trailing characters at line 1 column 3"},
        {R"("\q")", "invalid escape at line 1 column 3"},
        {R"("\u12x4")", "invalid escape at line 1 column 6"},
        {R"("\u12")", "EOF while parsing a string at line 1 column 6"},
        {R"("\udc00")", "lone leading surrogate in hex escape at line 1 column 7"},
        {R"("\ud800x")", "unexpected end of hex escape at line 1 column 8"},
        {R"("\ud800\n")", "unexpected end of hex escape at line 1 column 9"},
        {R"("\ud800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
        {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
        {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
        {"[\"\xc3\"]", "invalid unicode code point at line 1 column 4"},
        {"01", "invalid number at line 1 column 2"},
        {"-x", "invalid number at line 1 column 2"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1.x", "invalid number at line 1 column 3"},
        {"1e", "EOF while parsing a value at line 1 column 2"},
        {"1e+x", "invalid number at line 1 column 4"},
        {"+1", "expected value at line 1 column 1"},
        {"1e400", "number out of range at line 1 column 5"},
        {"-1.5e99999999999999999999", "number out of range at line 1 column 25"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"nulx", "expected ident at line 1 column 4"},
        {"[\n1,\n]", "trailing comma at line 3 column 1"},
        {"{\n\"a\": tru\n}", "expected ident at line 3 column 0"},
        {"\xef\xbb\xbf{}", "expected value at line 1 column 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_error(c.text), c.error) << c.text;

    const json::ReadError error = read_failure(json::parse("[1,\n  x]"));
    EXPECT_EQ(error.message, "expected value");
    EXPECT_EQ(error.line, 2u);
    EXPECT_EQ(error.column, 3u);
    EXPECT_EQ(error.text(), "expected value at line 2 column 3");
}

TEST(JsonReader, NestingLimit) {
    const auto nested = [](std::size_t depth, char open, char close) {
        return std::string(depth, open) + std::string(depth, close);
    };
    EXPECT_TRUE(json::parse(nested(127, '[', ']')).ok());
    EXPECT_EQ(read_error(nested(128, '[', ']')), "recursion limit exceeded at line 1 column 128");
    std::string objects;
    for (int i = 0; i < 128; ++i) objects += "{\"a\":";
    EXPECT_EQ(read_error(objects), "recursion limit exceeded at line 1 column 636");
    // Deep input fails cleanly instead of exhausting the stack.
    EXPECT_EQ(read_error(std::string(100000, '[')), "recursion limit exceeded at line 1 column 128");
    // The limit counts open containers, not all containers seen.
    std::string siblings = "[";
    for (int i = 0; i < 300; ++i) siblings += "[[]],";
    siblings += "1]";
    EXPECT_TRUE(json::parse(siblings).ok());
}

TEST(JsonReader, ParsePrefixReportsWhereTheValueEnded) {
    std::size_t end = 0;
    auto value = json::parse_prefix("  {\"a\":1} {\"b\":2}", end);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, Json({{"a", 1}}));
    EXPECT_EQ(end, 9u);
    EXPECT_EQ(read_failure(json::parse_prefix("  [1,", end)).text(), "EOF while parsing a value at line 1 column 5");
}

// A strict record reader built on PullReader: required `revision` (i64), optional
// `change_set` (string or null), unknown keys skipped, positional form allowed.
struct Base {
    std::int64_t revision = 0;
    std::optional<std::string> change_set;
};

Base read_base(json::PullReader& r) {
    Base base;
    if (r.peek() == json::Token::Array) {
        r.begin_array();
        if (!r.next_element()) {
            r.end_array();
            r.fail("invalid length 0, expected struct Base with 2 elements");
        }
        base.revision = r.read_i64();
        if (r.next_element() && !r.take_null()) base.change_set = r.read_string();
        r.end_array();
        return base;
    }
    r.begin_object("struct Base");
    bool have_revision = false, have_change_set = false;
    while (auto key = r.next_key()) {
        if (*key == "revision") {
            if (have_revision) r.fail("duplicate field `revision`");
            have_revision = true;
            base.revision = r.read_i64();
        } else if (*key == "change_set") {
            if (have_change_set) r.fail("duplicate field `change_set`");
            have_change_set = true;
            if (!r.take_null()) base.change_set = r.read_string();
        }
    }
    r.end_object();
    if (!have_revision) r.fail("missing field `revision`");
    return base;
}

TEST(JsonReader, StrictRecordReading) {
    auto ok = json::read_strict(R"({"tree":{"x":[1,{"y":null}]},"change_set":"cs-1","revision":-1})" "\n", read_base);
    ASSERT_TRUE(ok) << ok.error().full_text();
    EXPECT_EQ(ok->revision, -1);
    EXPECT_EQ(ok->change_set, "cs-1");

    ok = json::read_strict("[12]", read_base);
    ASSERT_TRUE(ok) << ok.error().full_text();
    EXPECT_EQ(ok->revision, 12);
    EXPECT_FALSE(ok->change_set);

    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"{}", "missing field `revision` at line 1 column 2"},
        {R"({"revision":1,"revision":2})", "duplicate field `revision` at line 1 column 24"},
        {R"({"change_set":null,"change_set":null,"revision":1})", "duplicate field `change_set` at line 1 column 31"},
        {R"({"revision":3.0})", "invalid type: floating point `3.0`, expected i64 at line 1 column 15"},
        {R"({"revision":"3"})", "invalid type: string \"3\", expected i64 at line 1 column 15"},
        {R"({"revision":[3]})", "invalid type: sequence, expected i64 at line 1 column 12"},
        {R"({"revision":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 31"},
        {R"({"revision":1,"change_set":5})", "invalid type: integer `5`, expected a string at line 1 column 28"},
        {"true", "invalid type: boolean `true`, expected struct Base at line 1 column 4"},
        {"[]", "invalid length 0, expected struct Base with 2 elements at line 1 column 2"},
        {"[1,null,3]", "trailing characters at line 1 column 9"},
        {"[1,null,]", "trailing comma at line 1 column 9"},
        {R"({"revision":3} x)", "trailing characters at line 1 column 16"},
        {R"({"revision":3,"x":[1,}])", "expected value at line 1 column 22"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_failure(json::read_strict(c.text, read_base)).text(), c.error) << c.text;
    }
}

TEST(JsonReader, UnreadMembersAndElementsAreSkipped) {
    // Looks at every member's type but reads only `b`, and only the first element of `c`.
    const auto pick = [](json::PullReader& r) {
        std::vector<std::string> seen;
        std::uint64_t b = 0, c0 = 0;
        r.begin_object();
        while (auto key = r.next_key()) {
            seen.push_back(*key);
            const json::Token t = r.peek();
            if (*key == "b" && t == json::Token::Number) b = r.read_u64();
            if (*key == "c" && t == json::Token::Array) {
                r.begin_array();
                if (r.next_element()) c0 = r.read_u64();
                r.next_element();  // announced, never read
                r.end_array();
            }
        }
        r.end_object();
        return std::make_tuple(seen, b, c0);
    };
    auto result = json::read_strict(R"({"a":{"x":[1,{}]},"b":2,"c":[3,[4,5]],"a":null})", pick);
    ASSERT_TRUE(result) << result.error().full_text();
    EXPECT_EQ(std::get<0>(*result), (std::vector<std::string>{"a", "b", "c", "a"}));  // text order, duplicates kept
    EXPECT_EQ(std::get<1>(*result), 2u);
    EXPECT_EQ(std::get<2>(*result), 3u);
    // Skipped values are still checked.
    EXPECT_EQ(read_failure(json::read_strict(R"({"a":[1,}],"b":2})", pick)).text(), "expected value at line 1 column 9");
}

TEST(JsonReader, TypedScalarRanges) {
    const auto u32 = [](json::PullReader& r) { return r.read_u64("u32", 0xFFFFFFFFu); };
    EXPECT_EQ(json::read_strict("4294967295", u32).value(), 4294967295u);
    EXPECT_EQ(read_failure(json::read_strict("4294967296", u32)).text(), "invalid value: integer `4294967296`, expected u32 at line 1 column 10");
    EXPECT_EQ(read_failure(json::read_strict("-1", u32)).text(), "invalid value: integer `-1`, expected u32 at line 1 column 2");
    EXPECT_EQ(read_failure(json::read_strict("1e0", u32)).text(), "invalid type: floating point `1.0`, expected u32 at line 1 column 3");
    const auto f64 = [](json::PullReader& r) { return r.read_f64(); };
    EXPECT_EQ(json::read_strict("7", f64).value(), 7.0);
    const auto boolean = [](json::PullReader& r) { return r.read_bool(); };
    EXPECT_EQ(read_failure(json::read_strict("{}", boolean)).text(), "invalid type: map, expected a boolean at line 1 column 0");
    EXPECT_EQ(read_failure(json::read_strict("", boolean)).text(), "EOF while parsing a value at line 1 column 0");
}

// ---------------------------------------------------------------------------
// Lookup helpers

TEST(JsonLookup, MembersByTypeNeverThrow) {
    const Json v = read(R"({"s":"x","b":true,"u":5,"big":18446744073709551615,"neg":-2,"f":1.5,"o":{},"a":[],"n":null})");
    EXPECT_EQ(json::member(v, "n"), &v["n"]);
    EXPECT_EQ(json::member(v, "missing"), nullptr);
    EXPECT_EQ(json::member(Json::array({1}), "0"), nullptr);
    EXPECT_EQ(json::member(Json("s"), "s"), nullptr);
    EXPECT_NE(json::object_member(v, "o"), nullptr);
    EXPECT_EQ(json::object_member(v, "a"), nullptr);
    EXPECT_NE(json::array_member(v, "a"), nullptr);
    EXPECT_EQ(json::array_member(v, "o"), nullptr);
    EXPECT_EQ(json::string_member(v, "s"), "x");
    EXPECT_EQ(json::string_member(v, "b"), std::nullopt);
    EXPECT_EQ(json::bool_member(v, "b"), true);
    EXPECT_EQ(json::bool_member(v, "u"), std::nullopt);

    EXPECT_EQ(json::i64_member(v, "u"), 5);
    EXPECT_EQ(json::i64_member(v, "neg"), -2);
    EXPECT_EQ(json::i64_member(v, "big"), std::nullopt);
    EXPECT_EQ(json::i64_member(v, "f"), std::nullopt);
    EXPECT_EQ(json::u64_member(v, "big"), 18446744073709551615u);
    EXPECT_EQ(json::u64_member(v, "neg"), std::nullopt);
    EXPECT_EQ(json::u64_member(Json{{"p", std::int64_t{7}}}, "p"), 7u);
    EXPECT_EQ(json::u64_member(v, "s"), std::nullopt);
    EXPECT_EQ(json::f64_member(v, "f"), 1.5);
    EXPECT_EQ(json::f64_member(v, "neg"), -2.0);
    EXPECT_EQ(json::f64_member(v, "n"), std::nullopt);
}

}  // namespace
