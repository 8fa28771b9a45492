// Usage records: the hosts that observe usage, products, unmapped
// applications and web domains.

#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/usage_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

TEST(UsageRecord, ReadsEveryField) {
    auto usage = read_toml<Usage>(R"toml(
selector = { matchLabels = { fleet = "office" } }
interval = "30m"
port = 65535
apps = { unmapped = "whatever" }
web = { domains = ["example.com"], idleThreshold = "5m" }

[[products]]
name = "Editor"
match = ["editor.exe", "edit*"]

[[products]]
name = "Mail"
match = ["mail.exe"]
)toml");
    EXPECT_EQ(usage.selector.match_labels.at("fleet"), "office");
    EXPECT_EQ(usage.interval, "30m");  // the one-hour floor is validation's
    EXPECT_EQ(usage.port, 65535u);
    EXPECT_EQ(usage.products, (std::vector<Product>{{"Editor", {"editor.exe", "edit*"}}, {"Mail", {"mail.exe"}}}));
    EXPECT_EQ(usage.apps.unmapped, "whatever");
    EXPECT_EQ(usage.web, (UsageWeb{{"example.com"}, "5m"}));
    expect_round_trip(usage);

    auto minimal = read_json<Usage>(R"({"selector":{},"interval":"1h","port":9100})");
    EXPECT_TRUE(minimal.products.empty());
    EXPECT_EQ(minimal.apps, UsageApps{});
    EXPECT_FALSE(minimal.web);
    EXPECT_EQ(read_json<Usage>(R"({"selector":{},"interval":"1h","port":9100,"apps":{}})"), minimal);
    EXPECT_EQ(read_json<Usage>(R"([{},"1h",9100])"), minimal);
    EXPECT_EQ(written(minimal), R"({"apps":{},"interval":"1h","port":9100,"selector":{}})");
    EXPECT_EQ(read_json<UsageWeb>(R"([["a.com"]])"), (UsageWeb{{"a.com"}, std::nullopt}));
}

TEST(UsageRecord, Failures) {
    const FailureCase cases[] = {
        {R"({})", "missing field `selector`"},
        {R"({"selector":{}})", "missing field `interval`"},
        {R"({"selector":{},"interval":"1h"})", "missing field `port`"},
        {R"([])", "invalid length 0, expected struct Usage with 6 elements"},
        {R"([{},"1h"])", "invalid length 2, expected struct Usage with 6 elements"},
        {R"({"selector":{},"interval":"1h","port":65536})", "port: invalid value: integer `65536`, expected u16"},
        {R"({"selector":{},"interval":"1h","port":-1})", "port: invalid value: integer `-1`, expected u16"},
        {R"({"selector":{},"interval":"1h","port":"9100"})", R"(port: invalid type: string "9100", expected u16)"},
        {R"({"selector":{},"interval":"1h","port":1,"web":{}})", "web: missing field `domains`"},
        {R"({"selector":{},"interval":"1h","port":1,"web":[]})",
         "web: invalid length 0, expected struct UsageWeb with 2 elements"},
        {R"({"selector":{},"interval":"1h","port":1,"products":[{"name":"a","match":[]},{"name":"b"}]})",
         "products[1]: missing field `match`"},
        {R"({"selector":{},"interval":"1h","port":1,"products":[["a"]]})",
         "products[0]: invalid length 1, expected struct Product with 2 elements"},
        {R"({"selector":{},"interval":"1h","port":1,"products":["Editor"]})",
         R"(products[0]: invalid type: string "Editor", expected struct Product)"},
        {R"({"selector":{},"interval":"1h","port":1,"apps":{"unmapped":"drop","x":1}})",
         "apps.x: unknown field `x`, expected `unmapped`"},
        {R"({"selector":"fleet=office","interval":"1h","port":1})", "selector: selector must be a table"},
    };
    expect_failures<Usage>(cases);
}

}  // namespace
}  // namespace wm::spec
