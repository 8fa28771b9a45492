#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/bodies.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

template <class T>
std::string failure(const Result<T>& result) {
    return result ? std::string("ok") : result.error();
}

struct BodyCase {
    const char* body;   // JSON
    const char* error;  // the whole failure text, or "ok"
};

TEST(LayerBody, ReadsEveryKey) {
    auto read = read_layer(toml_value(R"(
precedence = -5
agentKind = "elastic-agent"
agentVersions = ">=8.0, <9"
routes = ["to-es"]
selector = { matchLabels = { role = "web" } }
tags = { env = "prod" }
tagsFromLabels = { dc = "datacenter" }
upgradeTo = "9.5.6"
useDefaults = { tags = { a = "1", b = "2" }, alertLabels = { sev = "page" } }

[uses.cpu]
template = "cpu"
with = { interval = "10s" }
tags = { b = "3" }
alertLabels = { team = "ops" }
notes = "cpu"

[instances."inputs.cpu"]
ensure = "absent"
options = { percpu = true }
merge = { "tags.extra" = "append" }
raw = "[[inputs.cpu]]"
notes = "kept"
)"));
    ASSERT_TRUE(read) << read.error();
    const Layer& layer = *read;
    EXPECT_EQ(layer.precedence, -5);
    EXPECT_EQ(layer.agent_kind, AgentKind::ElasticAgent);
    ASSERT_TRUE(layer.agent_versions);
    EXPECT_EQ(layer.agent_versions->text, ">=8.0, <9");
    EXPECT_EQ(layer.agent_versions->requirement.comparators.size(), 2u);
    EXPECT_EQ(layer.routes, std::vector<std::string>{"to-es"});
    EXPECT_FALSE(layer.selector.match_labels.empty());
    EXPECT_EQ(layer.tags.at("env"), "prod");
    EXPECT_EQ(layer.tags_from_labels.at("dc"), "datacenter");
    EXPECT_EQ(layer.upgrade_to, "9.5.6");
    EXPECT_EQ(layer.uses.at("cpu").template_, "cpu");
    // The use's own entries win over the layer's defaults.
    EXPECT_EQ(merge_use_tags(layer.uses.at("cpu"), layer.use_defaults),
              (std::map<std::string, std::string>{{"a", "1"}, {"b", "3"}}));
    EXPECT_EQ(merge_use_alert_labels(layer.uses.at("cpu"), layer.use_defaults),
              (std::map<std::string, std::string>{{"sev", "page"}, {"team", "ops"}}));

    const Instance& cpu = layer.instances.at("inputs.cpu");
    EXPECT_EQ(cpu.ensure, Ensure::Absent);
    EXPECT_EQ(cpu.options, Json::parse(R"({"percpu":true})"));
    ASSERT_EQ(cpu.merge.size(), 1u);
    EXPECT_EQ(cpu.merge.begin()->segments, (std::vector<std::string>{"tags", "extra"}));
    EXPECT_EQ(cpu.raw, "[[inputs.cpu]]");
    EXPECT_EQ(cpu.notes, "kept");
}

TEST(LayerBody, MinimalLayerTakesEveryDefault) {
    auto read = read_layer(json_value(R"({"precedence":10,"agentKind":"telegraf","selector":{}})"));
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->selector.match_labels.empty());
    EXPECT_FALSE(read->agent_versions);
    EXPECT_TRUE(read->routes.empty());
    EXPECT_TRUE(read->tags.empty());
    EXPECT_EQ(read->use_defaults, UseDefaults{});
    EXPECT_TRUE(read->uses.empty());
    EXPECT_TRUE(read->instances.empty());

    auto empty = read_layer(json_value(R"({"precedence":1,"agentKind":"vector","selector":{},"instances":{"sinks.out":{}}})"));
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_EQ(empty->instances.at("sinks.out"), Instance{});
}

TEST(LayerBody, FailuresInTheirOrder) {
    static const BodyCase cases[] = {
        {R"([])", "expected a table"},
        {R"({"foo":1})", "unknown field \"foo\""},
        {R"({"agentKind":"telegraf","selector":{}})", "missing or non-integer precedence"},
        {R"({"precedence":10.0,"agentKind":"telegraf","selector":{}})", "missing or non-integer precedence"},
        {R"({"precedence":"1","agentKind":"telegraf","selector":{}})", "missing or non-integer precedence"},
        {R"({"precedence":9223372036854775808,"agentKind":"telegraf","selector":{}})",
         "missing or non-integer precedence"},
        {R"({"precedence":9223372036854775807,"agentKind":"telegraf","selector":{}})", "ok"},
        {R"({"precedence":1,"selector":{}})", "missing agentKind"},
        {R"({"precedence":1,"agentKind":7,"selector":{}})", "missing agentKind"},
        {R"({"precedence":1,"agentKind":"Telegraf","selector":{}})", "unknown AgentKind \"Telegraf\""},
        {R"({"precedence":1,"agentKind":"wendlemarch-agent","selector":{}})",
         "agentKind wendlemarch-agent is configured by Test, Monitor and Usage objects"},
        {R"({"precedence":1,"agentKind":"telegraf","agentVersions":1,"selector":{}})",
         "agentVersions must be a string"},
        {R"({"precedence":1,"agentKind":"telegraf","agentVersions":">=x","selector":{}})", "agentVersions \">=x\": "},
        {R"({"precedence":1,"agentKind":"telegraf"})", "missing selector (use selector = {} for every host)"},
        {R"({"precedence":1,"agentKind":"telegraf","selector":"role=web"})", "selector: selector must be a table"},
        {R"({"precedence":1,"agentKind":"telegraf","selector":{},"tags":[]})", "tags must be a table"},
        // The tags fault comes before the upgradeTo fault.
        {R"({"precedence":1,"agentKind":"telegraf","selector":{},"tags":{"env":1,"b":"x"},"upgradeTo":"1"})",
         "tags.env must be a string"},
        {R"({"precedence":1,"agentKind":"telegraf","selector":{},"tagsFromLabels":{"dc":1}})",
         "tagsFromLabels: dc: invalid type: integer `1`, expected a string (a table of tag name = label key)"},
        {R"({"precedence":1,"agentKind":"telegraf","selector":{},"tags":{"b":"1","z":"2"},"tagsFromLabels":{"z":"l","b":"l"}})",
         "tag b is both in tags and tagsFromLabels"},
        {R"({"precedence":1,"agentKind":"telegraf","selector":{},"upgradeTo":"9.5.6"})",
         "upgradeTo is for elastic-agent layers"},
        {R"({"precedence":1,"agentKind":"elastic-agent","selector":{},"upgradeTo":9})", "upgradeTo must be a string"},
        {R"({"precedence":1,"agentKind":"elastic-agent","selector":{},"upgradeTo":"9.5"})",
         "upgradeTo \"9.5\" is not a version like 9.5.6"},
        {R"({"precedence":1,"agentKind":"telegraf","selector":{},"useDefaults":{"tag":{}}})",
         "useDefaults: tag: unknown field `tag`, expected `tags` or `alertLabels`"},
        {R"({"precedence":1,"agentKind":"telegraf","selector":{},"uses":{"cpu":{}}})",
         "uses: cpu: missing field `template`"},
        {R"({"precedence":1,"agentKind":"telegraf","selector":{},"routes":"r"})",
         "routes: invalid type: string \"r\", expected a sequence"},
        {R"({"precedence":1,"agentKind":"telegraf","selector":{},"instances":[]})", "instances must be a table"},
    };
    for (const auto& c : cases) {
        auto text = failure(read_layer(json_value(c.body)));
        // The version parser words its own reason; only the prefix is ours.
        if (std::string_view(c.error).ends_with(": ")) {
            EXPECT_TRUE(text.starts_with(c.error)) << text;
        } else {
            EXPECT_EQ(text, c.error) << c.body;
        }
    }
}

TEST(Instances, FailuresNameTheInstance) {
    static const BodyCase cases[] = {
        {R"({"inputs.cpu":5})", "instances.\"inputs.cpu\": expected a table"},
        {R"({"inputs.cpu":{"option":{}}})", "instances.\"inputs.cpu\": unknown field \"option\""},
        // An unquoted dotted key reaches the reader split into tables.
        {R"({"inputs":{"cpu":{"options":{}}}})",
         "instances.\"inputs\": unknown field \"cpu\"; instance keys are one quoted key: "
         "[spec.instances.\"inputs.cpu\"]"},
        {R"({"outputs":{"file":{"x":{"options":{}}}}})",
         "instances.\"outputs\": unknown field \"file\"; instance keys are one quoted key: "
         "[spec.instances.\"outputs.file.x\"]"},
        {R"({"outputs":{"file":{}}})",
         "instances.\"outputs\": unknown field \"file\"; instance keys are one quoted key: "
         "[spec.instances.\"outputs.file\"]"},
        {R"({"a":{"ensure":"Absent"}})", "instances.\"a\".ensure must be \"present\" or \"absent\""},
        {R"({"a":{"ensure":true}})", "instances.\"a\".ensure must be \"present\" or \"absent\""},
        {R"({"a":{"options":"x"}})", "instances.\"a\".options must be a table"},
        {R"({"a":{"merge":[]}})", "instances.\"a\".merge must be a table"},
        {R"({"a":{"merge":{"tags":true}}})", "instances.\"a\".merge.\"tags\": the only directive is append"},
        {R"({"a":{"merge":{"x..y":"append"}}})", "instances.\"a\".merge: empty segment in x..y"},
        {R"({"a":{"raw":1}})", "instances.\"a\".raw must be a string"},
        {R"({"a":{"notes":[]}})", "instances.\"a\".notes must be a string"},
    };
    for (const auto& c : cases) {
        auto value = json_value(c.body);
        EXPECT_EQ(failure(read_layer_instances(&value)), c.error) << c.body;
    }
    EXPECT_TRUE(read_layer_instances(nullptr)->empty());
}

TEST(TemplateBody, ReadsEveryKeyAndRefusesInstanceDirectives) {
    auto read = read_template(toml_value(R"(
agentKind = "telegraf"
usableBy = { teams = ["ops"] }
useTag = "app"
params = { hosts = { type = "list", required = true } }
alerts = { down = { absent = "up", window = "5m", for = "10m" } }

[instances."inputs.ping"]
forEach = { param = "hosts", tag = "host" }
options = { count = 1 }
raw = "x"
notes = "n"
)"));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->agent_kind, AgentKind::Telegraf);
    EXPECT_EQ(read->usable_by, std::vector<std::string>{"ops"});
    EXPECT_EQ(read->use_tag, "app");
    EXPECT_EQ(read->params.at("hosts").type, ParamType::List);
    EXPECT_EQ(read->alerts.at("down").for_, "10m");
    const auto& ping = read->instances.at("inputs.ping");
    ASSERT_TRUE(ping.for_each);
    EXPECT_EQ(ping.for_each->param, "hosts");
    EXPECT_EQ(ping.for_each->tag, "host");
    EXPECT_EQ(ping.options, Json::parse(R"({"count":1})"));
    EXPECT_EQ(ping.raw, "x");

    static const BodyCase cases[] = {
        {R"({"agentKind":"telegraf","instance":{}})", "unknown field \"instance\""},
        {R"({"agentKind":"alloy","useTag":1})", "useTag must be a string"},
        {R"({"agentKind":"alloy","params":{"p":{}}})", "params: p: missing field `type`"},
        {R"({"agentKind":"alloy","alerts":{"a":"x"}})", "alerts: a: invalid type: string \"x\", expected struct Alert"},
        {R"({"agentKind":"alloy","usableBy":{"team":["a"]}})", "unknown field \"team\""},
        {R"({"agentKind":"alloy","usableBy":["a"]})", "expected a table"},
        {R"({"agentKind":"alloy","usableBy":{"teams":"a"}})",
         "usableBy.teams: invalid type: string \"a\", expected a sequence"},
        {R"({"agentKind":"alloy","instances":{"a":"x"}})", "instances.\"a\" must be a table"},
        {R"({"agentKind":"alloy","instances":{"a":{"forEach":"hosts"}}})",
         "instances.\"a\".forEach: invalid type: string \"hosts\", expected struct ForEach"},
        {R"({"agentKind":"alloy","instances":{"a":{"ensure":"present"}}})",
         "instances.\"a\": template instances take no ensure"},
        // Template-only faults of any instance come before common faults.
        {R"({"agentKind":"alloy","instances":{"a":{"options":"x"},"b":{"merge":{}}}})",
         "instances.\"b\": template instances take no merge"},
        {R"({"agentKind":"alloy","instances":{"a":{"options":"x"}}})", "instances.\"a\".options must be a table"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(read_template(json_value(c.body))), c.error) << c.body;
}

TEST(RouteBody, ReadsAndRefuses) {
    auto read = read_route(json_value(
        R"({"agentKind":"vector","usableBy":{"teams":["a","b"]},"output":{"plugin":"sinks.http","options":{"uri":"u"}}})"));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->agent_kind, AgentKind::Vector);
    EXPECT_EQ(read->usable_by, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(output_plugin_name(*read), "sinks.http");
    EXPECT_FALSE(output_has_unknown_key(read->output));

    auto odd = read_route(json_value(R"({"agentKind":"vector","output":{"plugin":3,"extra":1}})"));
    ASSERT_TRUE(odd) << odd.error();
    EXPECT_TRUE(odd->usable_by.empty());
    EXPECT_FALSE(output_plugin_name(*odd));
    EXPECT_TRUE(output_has_unknown_key(odd->output));

    static const BodyCase cases[] = {
        {R"("x")", "expected a table"},
        {R"({"agentKind":"vector"})", "route needs an [spec.output] table"},
        {R"({"agentKind":"vector","output":"x"})", "route needs an [spec.output] table"},
        {R"({"agentKind":"wendlemarch-agent","output":{}})",
         "agentKind wendlemarch-agent is configured by Test, Monitor and Usage objects"},
        {R"({"agentKind":"vector","outputs":{}})", "unknown field \"outputs\""},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(read_route(json_value(c.body))), c.error) << c.body;
}

TEST(PluginNames, DottedPieces) {
    EXPECT_EQ(split_on_dots(""), std::vector<std::string>{""});
    EXPECT_EQ(split_on_dots("a..b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(is_section_dot_plugin(split_on_dots("outputs.file")));
    EXPECT_TRUE(is_section_dot_plugin(split_on_dots("inputs.snmp_trap.v2")));
    EXPECT_FALSE(is_section_dot_plugin(split_on_dots("outputs.")));
    EXPECT_FALSE(is_section_dot_plugin(split_on_dots("outputs.File")));
    EXPECT_FALSE(is_section_dot_plugin(split_on_dots("outputs")));

    auto pieces = split_on_dots("a.B.c");
    auto it = std::as_const(pieces).begin();
    EXPECT_FALSE(all_segments_lower_snake(it, std::as_const(pieces).end()));
    EXPECT_EQ(it - std::as_const(pieces).begin(), 2);  // just past the failing piece
    EXPECT_TRUE(all_segments_lower_snake(it, std::as_const(pieces).end()));
}

}  // namespace
}  // namespace wm::spec
