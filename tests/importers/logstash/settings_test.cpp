#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "wm/core/json.hpp"
#include "wm/importers/logstash/parser.hpp"
#include "wm/importers/logstash/settings.hpp"

namespace {

using namespace wm::importers::logstash;
using wm::Json;

// The options of the first plugin of `filter { x { <settings> } }`, as
// compact JSON.
std::string options(const std::string& settings, bool escapes = false, bool booleans = true) {
    auto config = parse_lscl_config("filter { x { " + settings + " } }", escapes);
    if (!config) return "parse failed: " + config.error().message();
    const auto& plugin = std::get<LsclPlugin>(config->sections.at(0).items.at(0).node);
    return wm::json::to_compact(lscl_settings_to_json(plugin.settings, escapes, booleans));
}

TEST(LsclSettings, RepeatedSettingsMerge) {
    struct Case {
        const char* settings;
        const char* json;
    };
    const Case cases[] = {
        {R"(add_field => { "a" => "1" } add_field => { "b" => "2" })", R"({"add_field":{"a":"1","b":"2"}})"},
        {R"(add_field => { "a" => ["1"] } add_field => { "a" => "2" })", R"({"add_field":{"a":["1","2"]}})"},
        {R"(tags => ["x"] tags => ["x"])", R"({"tags":["x","x"]})"},
        {R"(tags => "x" tags => "x")", R"({"tags":"x"})"},
        {R"(tags => ["x"] tags => "y")", R"({"tags":["x","y"]})"},
        {R"(tags => "y" tags => ["x"])", R"({"tags":["y",["x"]]})"},
        {R"(port => 5044 port => "5044")", R"({"port":[5044,"5044"]})"},
        {R"(n => 1 n => 1.0)", R"({"n":[1,1.0]})"},
        {R"(n => 1.5 n => 1.50)", R"({"n":1.5})"},
        {R"(a => "x" "a" => 'y' 'a' => "x")", R"({"a":["x","y","x"]})"},
    };
    for (const Case& c : cases) EXPECT_EQ(options(c.settings), c.json) << c.settings;
}

TEST(LsclSettings, ValueForms) {
    struct Case {
        const char* settings;
        bool escapes, booleans;
        const char* json;
    };
    const Case cases[] = {
        {R"(enabled => true off => false s => "true")", false, true, R"({"enabled":true,"off":false,"s":"true"})"},
        {R"(enabled => true off => false)", false, false, R"({"enabled":"true","off":"false"})"},
        {R"(a => TRUE)", false, true, R"({"a":"TRUE"})"},
        {R"(n => 12 m => -3 f => 1.50 z => -0)", false, true, R"({"f":1.5,"m":-3,"n":12,"z":0})"},
        {R"(big => 99999999999999999999 max => 9223372036854775807 min => -9223372036854775808)", false, true,
         R"({"big":1e20,"max":9223372036854775807,"min":-9223372036854775808})"},
        {R"(s => "a\nb")", true, true, R"({"s":"a\nb"})"},
        {R"(s => "a\nb")", false, true, R"({"s":"a\\nb"})"},
        {R"(codec => json { charset => "UTF-8" })", false, true, R"({"codec":{"json":{"charset":"UTF-8"}}})"},
        {R"(h => { "k" => 1 ab => [2, "c"] 3 => { cd => true } })", false, true,
         R"({"h":{"3":{"cd":true},"ab":[2,"c"],"k":1}})"},
        // Keys that differ only in quoting meet in the object; the later wins.
        {R"(h => { "ab" => 1 ab => 2 })", false, true, R"({"h":{"ab":2}})"},
        {R"(h => { "a\tb" => 1 })", true, true, R"({"h":{"a\tb":1}})"},
        {R"("quoted name" => 1)", false, true, R"({"quoted name":1})"},
    };
    for (const Case& c : cases) EXPECT_EQ(options(c.settings, c.escapes, c.booleans), c.json) << c.settings;
}

TEST(LsclSettings, NumbersBeyondEveryTypeStayText) {
    const std::string huge(400, '9');
    EXPECT_EQ(options("n => " + huge), R"({"n":")" + huge + R"("})");
    EXPECT_EQ(options("n => 0." + std::string(400, '0') + "1"), R"({"n":0.0})");
}

TEST(LsclSettings, MergingValuesOfDifferentKinds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Json earlier, later;
        const char* merged;
    };
    const Case cases[] = {
        {nullptr, nullptr, "null"},
        {true, true, "true"},
        {true, 1, "[true,1]"},
        {Json(std::int64_t{3}), Json(std::uint64_t{3}), "3"},
        {nan, nan, "[null,null]"},  // NaN equals nothing (written as null)
        {Json::object({{"a", 1}}), Json::array({1}), R"([{"a":1},[1]])"},
        {Json::object({{"a", Json::object({{"b", 1}})}}), Json::object({{"a", Json::object({{"c", 2}})}}),
         R"({"a":{"b":1,"c":2}})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wm::json::to_compact(merge_repeated_setting(c.earlier, c.later)), c.merged);
    }
}

}  // namespace
