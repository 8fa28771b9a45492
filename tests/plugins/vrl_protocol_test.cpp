#include "test_support.hpp"
#include "wm/plugins/vrl_protocol.hpp"

#include <gtest/gtest.h>

#include <string>

namespace wm::plugins {
namespace {

using testing::failure;

Json parsed(std::string_view text) { return json::parse(text).value(); }

TEST(VrlRequest, WritesKeysInOrder) {
    VrlRequest request;
    request.program = ".a = \"x\"\n";
    request.events = {parsed(R"({"b":1,"a":[2.0,"\u0007"]})"), parsed("null")};
    request.default_time = "2024-06-01T12:00:00Z";
    EXPECT_EQ(request.to_json_bytes(),
              R"({"abi":1,"program":".a = \"x\"\n","events":[{"a":[2.0,"\u0007"],"b":1},null],)"
              R"("default_time":"2024-06-01T12:00:00Z"})");

    request.events.clear();
    request.default_time.reset();
    request.timezone = "Europe/Berlin";
    request.enrichment_tables["zones"] = {};
    request.enrichment_tables["hosts"] = {VrlRow{{"name", "a"}, {"id", 1}}, VrlRow{}};
    EXPECT_EQ(request.to_json_bytes(),
              R"({"abi":1,"program":".a = \"x\"\n","events":[],"timezone":"Europe/Berlin",)"
              R"("enrichment_tables":{"hosts":[{"id":1,"name":"a"},{}],"zones":[]}})");
}

TEST(VrlReply, ReadsTheFullReplyAndPrintsEveryKey) {
    auto reply = read_vrl_reply(
        R"({"abi":2,"vector_version":"0.39.0","vrl_version":"0.18.0","compiled":false,"error":null,)"
        R"("diagnostics":[{"severity":"error","code":105,"message":"undefined function","unknown":{},)"
        R"("labels":[{"message":"here","primary":true,"start":0,"end":4}],"notes":["see docs"]},)"
        R"(["warning",1,"short"]],"diagnostics_text":"error[E105]",)"
        R"("results":[{"event":{},"dropped":false},{"event":null,"output":{"x":1},"dropped":true,"error":"boom"},)"
        R"([{"m":1},null,false,null]]})"
        "\n");
    ASSERT_TRUE(reply.ok()) << failure(reply).text();
    EXPECT_EQ(reply->abi, 2u);
    EXPECT_EQ(json::to_compact(reply->to_json_value()),
              R"({"abi":2,"compiled":false,"diagnostics":[)"
              R"({"code":105,"labels":[{"end":4,"message":"here","primary":true,"start":0}],"message":"undefined function",)"
              R"("notes":["see docs"],"severity":"error"},)"
              R"({"code":1,"labels":[],"message":"short","notes":[],"severity":"warning"}],"diagnostics_text":"error[E105]",)"
              R"("results":[{"dropped":false,"error":null,"event":{},"output":null},)"
              R"({"dropped":true,"error":"boom","event":null,"output":{"x":1}},)"
              R"({"dropped":false,"error":null,"event":{"m":1},"output":null}],)"
              R"("vector_version":"0.39.0","vrl_version":"0.18.0"})");
}

TEST(VrlReply, MinimalReplyGetsDefaults) {
    auto reply = read_vrl_reply(R"({"error":null,"abi":1,"vector_version":"v","vrl_version":"w","compiled":false})");
    ASSERT_TRUE(reply.ok()) << failure(reply).text();
    EXPECT_EQ(json::to_compact(reply->to_json_value()),
              R"({"abi":1,"compiled":false,"diagnostics":[],"diagnostics_text":"","results":[],)"
              R"("vector_version":"v","vrl_version":"w"})");
}

TEST(VrlReply, Failures) {
    const std::string head = R"({"abi":1,"vector_version":"v","vrl_version":"w","compiled":true)";
    struct Case {
        const char* name;
        std::string reply;
        PluginError::Kind kind;
        std::string text;
    };
    const Case cases[] = {
        {"rejection", R"({"error":"program too large"})", PluginError::Kind::Rejected, "program too large"},
        {"rejection beside a full reply", head + R"(,"error":"no"})", PluginError::Kind::Rejected, "no"},
        {"positional rejection", R"(["refused"])", PluginError::Kind::Rejected, "refused"},
        {"error of another type", R"({"error":5})", PluginError::Kind::Response,
         "invalid module response: invalid type: integer `5`, expected a string at line 1 column 10"},
        {"scalar reply", "true", PluginError::Kind::Response,
         "invalid module response: invalid type: boolean `true`, expected struct Raw at line 1 column 4"},
        {"positional reply", R"([1,"v","w",true])", PluginError::Kind::Response,
         "invalid module response: invalid type: integer `1`, expected a string at line 1 column 2"},
        {"empty positional", "[]", PluginError::Kind::Response,
         "invalid module response: invalid length 0, expected struct Raw with 1 element at line 1 column 1"},
        {"positional null", "[null]", PluginError::Kind::Response,
         "invalid module response: invalid type: null, expected u32 at line 1 column 5"},
        {"missing abi", R"({"vector_version":"v","vrl_version":"w","compiled":true})", PluginError::Kind::Response,
         "invalid module response: missing field `abi` at line 1 column 55"},
        {"duplicate key", head + R"(,"compiled":false})", PluginError::Kind::Response,
         "invalid module response: duplicate field `compiled` at line 1 column 74"},
        {"null results", head + R"(,"results":null})", PluginError::Kind::Response,
         "invalid module response: invalid type: null, expected a sequence at line 1 column 78"},
        {"second object", head + "}{}", PluginError::Kind::Response,
         "invalid module response: trailing characters at line 1 column 65"},
        {"negative code", head + R"(,"diagnostics":[{"severity":"e","code":-1,"message":"m"}]})",
         PluginError::Kind::Response,
         "invalid module response: invalid value: integer `-1`, expected u64 at line 1 column 104"},
        {"fractional start", head + R"(,"diagnostics":[["e",1,"m",[["l",true,1.5,2]]]]})",
         PluginError::Kind::Response,
         "invalid module response: invalid type: floating point `1.5`, expected u64 at line 1 column 104"},
        {"short label", head + R"(,"diagnostics":[["e",1,"m",[["l",true]]]]})", PluginError::Kind::Response,
         "invalid module response: invalid length 2, expected struct VrlLabel with 4 elements at line 1 column 100"},
        {"result without output position", head + R"(,"results":[[{},null,false]]})", PluginError::Kind::Response,
         "invalid module response: invalid length 3, expected struct VrlResult with 4 elements at line 1 column 89"},
        {"result without dropped", head + R"(,"results":[{"event":1}]})", PluginError::Kind::Response,
         "invalid module response: missing field `dropped` at line 1 column 85"},
        {"not a record", head + R"(,"results":[7]})", PluginError::Kind::Response,
         "invalid module response: invalid type: integer `7`, expected struct VrlResult at line 1 column 76"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = read_vrl_reply(c.reply);
        ASSERT_FALSE(reply.ok());
        EXPECT_EQ(failure(reply).kind(), c.kind);
        EXPECT_EQ(failure(reply).text(), c.text);
    }
}

}  // namespace
}  // namespace wm::plugins
