#include <gtest/gtest.h>

#include "wm/core/canonical_json.hpp"
#include "wm/core/json.hpp"

namespace {

using wm::Json;

std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& entry : wm::sorted_object_entries(object)) keys.push_back(*entry.key);
    return keys;
}

TEST(CanonicalJson, ByteOrderOfKeys) {
    const Json v = {{"b", 1}, {"a", 2}, {"B", 3}, {"aa", 4}, {"\xc3\xa9t\xc3\xa9", 5}, {"z", 6}, {"", 7}};
    EXPECT_EQ(keys_of(v), (std::vector<std::string>{"", "B", "a", "aa", "b", "z", "\xc3\xa9t\xc3\xa9"}));
    EXPECT_EQ(wm::canonical_json_text(v), "{\"\":7,\"B\":3,\"a\":2,\"aa\":4,\"b\":1,\"z\":6,\"\xc3\xa9t\xc3\xa9\":5}");

    EXPECT_TRUE(wm::canonical_key_less("B", "a"));
    EXPECT_TRUE(wm::canonical_key_less("a", "aa"));
    EXPECT_TRUE(wm::canonical_key_less("z", "\xc3\xa9"));
    EXPECT_TRUE(wm::canonical_key_less("\x7f", "\x80"));
    EXPECT_FALSE(wm::canonical_key_less("a", "a"));
}

TEST(CanonicalJson, EntriesReferToTheObjectItself) {
    const Json v = {{"y", "value"}, {"x", Json::array({1})}};
    const auto entries = wm::sorted_object_entries(v);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].value, &v["x"]);
    EXPECT_EQ(entries[1].value, &v["y"]);
    EXPECT_TRUE(wm::sorted_object_entries(Json::object()).empty());
    EXPECT_TRUE(wm::sorted_object_entries(Json::array({1, 2})).empty());
    EXPECT_TRUE(wm::sorted_object_entries(Json(3)).empty());
}

TEST(CanonicalJson, CopyKeepsNumberKindsAndArrayOrderAtEveryDepth) {
    const Json v = {{"b", 1}, {"a", Json::array({true, nullptr})}};
    EXPECT_EQ(wm::canonical_json_text(v), R"({"a":[true,null],"b":1})");

    auto nested = wm::json::parse(
        R"({"z":[{"d":1,"c":[{"f":-1,"e":2.0}]},3,"s"],"m":{"q":{"p":18446744073709551615}}})");
    ASSERT_TRUE(nested.ok());
    const Json copy = wm::canonical_json_value(*nested);
    EXPECT_EQ(copy, *nested);
    EXPECT_EQ(wm::json::to_compact(copy),
              R"({"m":{"q":{"p":18446744073709551615}},"z":[{"c":[{"e":2.0,"f":-1}],"d":1},3,"s"]})");
    EXPECT_TRUE(copy["z"][0]["c"][0]["e"].is_number_float());
    EXPECT_TRUE(copy["z"][0]["c"][0]["f"].is_number_integer());
    EXPECT_TRUE(copy["m"]["q"]["p"].is_number_unsigned());

    for (const Json& scalar : {Json(), Json(false), Json(-4), Json(4u), Json(0.5), Json("t"), Json::array(),
                               Json::object()}) {
        EXPECT_EQ(wm::canonical_json_value(scalar), scalar);
        EXPECT_EQ(wm::canonical_json_value(scalar).type(), scalar.type());
    }
}

}  // namespace
