#include <gtest/gtest.h>

#include "wm/commands/base_info.hpp"

namespace wm::commands {
namespace {

TEST(BaseInfo, StoredForm) {
    EXPECT_EQ((BaseInfo{12, std::nullopt}.to_file_text()), "{\n  \"revision\": 12\n}\n");
    BaseInfo full{-3, ChangeSetRef{"cs-\u00e9\"1", 7, "open"}};
    EXPECT_EQ(full.to_file_text(),
              "{\n"
              "  \"revision\": -3,\n"
              "  \"change_set\": {\n"
              "    \"id\": \"cs-\u00e9\\\"1\",\n"
              "    \"number\": 7,\n"
              "    \"state\": \"open\"\n"
              "  }\n"
              "}\n");
    BaseInfo no_state{40, ChangeSetRef{"a", 1, std::nullopt}};
    EXPECT_EQ(no_state.to_file_text().find("state"), std::string::npos);
    for (const BaseInfo& info : {full, no_state, BaseInfo{0, std::nullopt}}) {
        Result<BaseInfo> back = BaseInfo::deserialize(info.to_file_text());
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, info);
    }
}

TEST(BaseInfo, ReadsAcceptedForms) {
    struct Case {
        const char* text;
        BaseInfo info;
    };
    const Case cases[] = {
        {R"({"revision":5,"change_set":null})", {5, std::nullopt}},
        {R"({"tree":{"a":[1]},"revision":-1})", {-1, std::nullopt}},
        {"[7]", {7, std::nullopt}},
        {R"([7,["id",2]])", {7, ChangeSetRef{"id", 2, std::nullopt}}},
        {R"([7,["id",2,"merged"]])", {7, ChangeSetRef{"id", 2, "merged"}}},
        {R"({"revision":1,"change_set":{"number":2,"id":"x","state":null,"x":1}})",
         {1, ChangeSetRef{"x", 2, std::nullopt}}},
        {"  {\"revision\":9223372036854775807}\n\n", {9223372036854775807, std::nullopt}},
    };
    for (const Case& c : cases) {
        Result<BaseInfo> info = BaseInfo::deserialize(c.text);
        ASSERT_TRUE(info) << c.text << ": " << info.error();
        EXPECT_EQ(*info, c.info) << c.text;
    }
}

TEST(BaseInfo, RefusesOtherForms) {
    struct Case {
        const char* text;
        const char* message;  // the reader's message, before " at line ..."
    };
    const Case cases[] = {
        {R"({"revision":1,"revision":2})", "duplicate field `revision`"},
        {R"({"change_set":null})", "missing field `revision`"},
        {R"({"revision":3.0})", "invalid type: floating point `3.0`, expected i64"},
        {R"({"revision":"3"})", "invalid type: string \"3\", expected i64"},
        {R"({"revision":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"revision":1} x)", "trailing characters"},
        {"[]", "invalid length 0, expected struct BaseInfo with 2 elements"},
        {"[1,null,3]", "trailing characters"},
        {"3", "invalid type: integer `3`, expected struct BaseInfo"},
        {R"({"revision":1,"change_set":{"state":"x"}})", "missing field `id`"},
        {R"({"revision":1,"change_set":{"id":"x"}})", "missing field `number`"},
        {R"({"revision":1,"change_set":{"id":"x","number":1,"id":"y"}})", "duplicate field `id`"},
        {R"({"revision":1,"change_set":["x"]})", "invalid length 1, expected struct ChangeSetRef with 3 elements"},
        {R"({"revision":1,"change_set":{"id":1,"number":1}})", "invalid type: integer `1`, expected a string"},
        {"", "EOF while parsing a value"},
    };
    for (const Case& c : cases) {
        Result<BaseInfo> info = BaseInfo::deserialize(c.text);
        ASSERT_FALSE(info) << c.text;
        EXPECT_TRUE(info.error().starts_with(c.message)) << c.text << " -> " << info.error();
        if (*c.text != '\0') {
            EXPECT_NE(info.error().find(" at line 1 column "), std::string::npos) << info.error();
        }
    }
}

}  // namespace
}  // namespace wm::commands
