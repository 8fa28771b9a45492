#include "test_support.hpp"
#include "wm/plugins/telegraf_protocol.hpp"

#include <gtest/gtest.h>

#include <string>

namespace wm::plugins {
namespace {

using testing::failure;

TEST(TelegrafRequest, WritesKeysInOrderAndLeavesAbsentOnesOut) {
    TelegrafParseRequest request;
    request.parser = "influx";
    request.config_toml = "data_format = \"influx\"\n\ttab\x01 / \x7f é";
    EXPECT_EQ(request.to_json(),
              "{\"abi\":1,\"parser\":\"influx\",\"config_toml\":\"data_format = \\\"influx\\\"\\n\\ttab\\u0001 / \x7f é\","
              "\"samples\":[]}");

    request.metric_name = "m";
    request.default_time = "2024-06-01T12:00:00Z";
    request.samples = {{"a.txt", "a"}, {"b \"q\"", "ab"}, {"c", "abc"}, {"empty", ""}};
    EXPECT_EQ(request.to_json(),
              "{\"abi\":1,\"parser\":\"influx\",\"config_toml\":\"data_format = \\\"influx\\\"\\n\\ttab\\u0001 / \x7f é\","
              "\"metric_name\":\"m\",\"default_time\":\"2024-06-01T12:00:00Z\",\"samples\":["
              "{\"name\":\"a.txt\",\"data_b64\":\"YQ==\"},{\"name\":\"b \\\"q\\\"\",\"data_b64\":\"YWI=\"},"
              "{\"name\":\"c\",\"data_b64\":\"YWJj\"},{\"name\":\"empty\",\"data_b64\":\"\"}]}");
}

TEST(TelegrafRequest, Base64CoversAllBytes) {
    EXPECT_EQ(base64_encode(std::string("\x00\xff\xfe\x10", 4)), "AP/+EA==");
    EXPECT_EQ(base64_encode("foobar"), "Zm9vYmFy");
}

struct ReplyCase {
    const char* name;
    std::string reply;
    std::string error;  // empty: accepted
};

Expected<TelegrafParseResponse> read_and_accept(std::string_view bytes) {
    auto reply = read_telegraf_reply(bytes);
    if (!reply) return reply.error();
    return accept_telegraf_reply(std::move(*reply));
}

TEST(TelegrafReply, AcceptanceAndReaderErrors) {
    const ReplyCase cases[] = {
        {"no results", R"({"abi":1})", "invalid module response: no results"},
        {"null results", R"({"abi":1,"results":null})", "invalid module response: no results"},
        {"empty results", "{\"abi\":1,\"results\":[]}\n \r\t", ""},
        {"other abi", R"({"abi":2,"results":[]})", "invalid module response: module answered with abi 2"},
        {"rejection wins over abi", R"({"abi":2,"error":"parser \"x\" is not available"})",
         "parser \"x\" is not available"},
        {"unknown keys skipped", R"({"x":{"a":[1,{"b":null}]},"abi":1,"y":[[]],"results":[],"parsers":null})", ""},
        {"wrong case", R"({"Abi":1})", "invalid module response: missing field `abi` at line 1 column 8"},
        {"duplicate after null", R"({"abi":1,"results":null,"results":[]})",
         "invalid module response: duplicate field `results` at line 1 column 33"},
        {"second value", R"({"abi":1,"results":[]} {})",
         "invalid module response: trailing characters at line 1 column 24"},
        {"trailing text", "{\"abi\":1,\"results\":[]}\nx",
         "invalid module response: trailing characters at line 2 column 1"},
        {"empty output", "", "invalid module response: EOF while parsing a value at line 1 column 0"},
        {"cut short", R"({"abi":1,"res)", "invalid module response: EOF while parsing a string at line 1 column 13"},
        {"not a record", "5", "invalid module response: invalid type: integer `5`, expected struct RawResponse at line 1 column 1"},
        {"abi fraction", R"({"abi":1.0})",
         "invalid module response: invalid type: floating point `1.0`, expected u32 at line 1 column 10"},
        {"abi negative", R"({"abi":-1})",
         "invalid module response: invalid value: integer `-1`, expected u32 at line 1 column 9"},
        {"abi too large", R"({"abi":4294967296})",
         "invalid module response: invalid value: integer `4294967296`, expected u32 at line 1 column 17"},
        {"null version", R"({"abi":1,"telegraf_version":null,"results":[]})",
         "invalid module response: invalid type: null, expected a string at line 1 column 32"},
        {"metric without time", R"({"abi":1,"results":[{"sample":"s","metrics":[{"name":"m"}]}]})",
         "invalid module response: missing field `time` at line 1 column 56"},
        {"name reported before time", R"({"abi":1,"results":[{"sample":"s","metrics":[{}]}]})",
         "invalid module response: missing field `name` at line 1 column 46"},
        {"numeric tag", R"({"abi":1,"results":[{"sample":"s","metrics":[{"name":"m","time":"t","tags":{"a":5}}]}]})",
         "invalid module response: invalid type: integer `5`, expected a string at line 1 column 81"},
        {"null metrics", R"({"abi":1,"results":[{"sample":"s","metrics":null}]})",
         "invalid module response: invalid type: null, expected a sequence at line 1 column 48"},
        {"parsers of numbers", R"({"abi":1,"results":[],"parsers":[1]})",
         "invalid module response: invalid type: integer `1`, expected a string at line 1 column 34"},
        {"positional", R"([1,"x",[]])", ""},
        {"positional result", R"([1,"x",[["s",[["m",{"a":"b"},{},"t"]]]]])", ""},
        {"empty positional", "[]",
         "invalid module response: invalid length 0, expected struct RawResponse with 5 elements at line 1 column 1"},
        {"short positional metric", R"([1,"x",[["s",[["m"]]]]])",
         "invalid module response: invalid length 1, expected struct Metric with 4 elements at line 1 column 18"},
        {"long positional", R"([1,"x",[],null,null,7])",
         "invalid module response: trailing characters at line 1 column 21"},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = read_and_accept(c.reply);
        if (c.error.empty()) {
            EXPECT_TRUE(result.ok()) << failure(result).text();
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(failure(result).text(), c.error);
        }
    }
}

TEST(TelegrafReply, RejectionAndResponseKinds) {
    auto rejected = read_telegraf_reply(R"({"abi":7,"error":"no such parser"})");
    ASSERT_FALSE(rejected.ok());
    EXPECT_EQ(failure(rejected).kind(), PluginError::Kind::Rejected);
    EXPECT_EQ(failure(rejected).text(), "no such parser");

    auto empty = read_telegraf_reply(R"({"abi":1,"error":""})");
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(failure(empty).kind(), PluginError::Kind::Rejected);
    EXPECT_EQ(failure(empty).text(), "");

    auto wrong = read_telegraf_reply("nul");
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(failure(wrong).kind(), PluginError::Kind::Response);
}

TEST(TelegrafReply, NestedRecordsReadAlone) {
    auto metric = Metric::from_json(R"(["m",{"t":"v"},{},"2024"])");
    ASSERT_TRUE(metric.ok()) << metric.error();
    EXPECT_EQ(metric->tags.at("t"), "v");
    auto result = SampleResult::from_json(R"({"sample":"s","warnings":["w"]} x)");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "trailing characters at line 1 column 33");
}

TEST(TelegrafReply, NestingLimit) {
    // Outer object, results, result, metrics, metric, fields: 6 levels before the value.
    auto reply_with_depth = [](int value_levels) {
        std::string value(static_cast<std::size_t>(value_levels), '[');
        value += std::string(static_cast<std::size_t>(value_levels), ']');
        return R"({"abi":1,"results":[{"sample":"s","metrics":[{"name":"m","time":"t","fields":{"f":)" + value +
               "}}]}]}";
    };
    EXPECT_TRUE(read_and_accept(reply_with_depth(121)).ok());
    auto deep = read_and_accept(reply_with_depth(122));
    ASSERT_FALSE(deep.ok());
    EXPECT_NE(failure(deep).text().find("recursion limit exceeded at line 1"), std::string::npos) << failure(deep).text();
}

TEST(TelegrafReply, PrintedValueKeepsNumberKindsAndKeyOrder) {
    auto reply = read_and_accept(
        R"({"results":[{"sample":"cpu","metrics":[{"time":"2024-06-01T12:00:00Z","tags":{"z":"1","a":"2","z":"3"},)"
        R"("fields":{"i":3,"f":3.0,"n":-4,"big":18446744073709551616,"s":"x","o":{"b":1,"a":[true,null]}},"name":"cpu"}],)"
        R"("line_protocol":"cpu z=3"},{"sample":"b","error":"bad"}],"abi":1,"telegraf_version":"1.30.0","parsers":["x"]})");
    ASSERT_TRUE(reply.ok()) << failure(reply).text();
    EXPECT_EQ(json::to_compact(reply->to_json_value()),
              R"({"abi":1,"results":[{"error":null,"line_protocol":"cpu z=3","metrics":[{"fields":{"big":1.8446744073709552e19,)"
              R"("f":3.0,"i":3,"n":-4,"o":{"a":[true,null],"b":1},"s":"x"},"name":"cpu","tags":{"a":"2","z":"3"},)"
              R"("time":"2024-06-01T12:00:00Z"}],"sample":"cpu","warnings":[]},)"
              R"({"error":"bad","line_protocol":"","metrics":[],"sample":"b","warnings":[]}],"telegraf_version":"1.30.0"})");
}

}  // namespace
}  // namespace wm::plugins
