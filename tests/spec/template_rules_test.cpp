// Template rules and the template-use rules of layers: rule id, spec path and
// message of every finding, in the order the rules make them.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>

#include "rule_test_support.hpp"
#include "wm/spec/bodies.hpp"
#include "wm/spec/param_directives.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;
using namespace rule_testing;

// --- uses of layers ----------------------------------------------------------------

// The findings of a layer's rules; without instances and tags only its uses
// give findings.
std::string uses_findings(std::string_view agent_kind, std::string_view toml) {
    return document_findings(SpecKind::Layer, "l",
                             "precedence = 0\nselector = {}\nagentKind = \"" + std::string(agent_kind) + "\"\n" +
                                 std::string(toml));
}

TEST(TemplateUses, NothingToReport) {
    EXPECT_EQ(uses_findings("vector", ""), "");
    EXPECT_EQ(uses_findings("vector", "useDefaults = { tags = {} }"), "");
    EXPECT_EQ(uses_findings("telegraf", R"(
useDefaults = { tags = { _ = "x", team = "a" }, alertLabels = { severity = "page" } }
[uses.a]
template = "ping"
[uses.a-1]
template = "ping.v2"
with = { n = 3, s = "text", l = { label = "site" }, t = { targets = "dns", where = { site = { label = "region/zone" } } } }
[uses.x_9]
template = "ping"
tags = { team = "b" }
)"),
              "");
}

TEST(TemplateUses, TagsOfNonTelegrafLayersAndMergedDefaults) {
    // The default's finding repeats at every use, which holds the merged tags.
    EXPECT_EQ(uses_findings("vector", R"(
useDefaults = { tags = { team = "a" } }
uses = { one = { template = "t" }, two = { template = "t" } }
)"),
              "template.tags_telegraf|spec.useDefaults|tags and alertLabels of uses are for telegraf layers\n"
              "template.tags_telegraf|spec.uses.one|tags and alertLabels of uses are for telegraf layers\n"
              "template.tags_telegraf|spec.uses.two|tags and alertLabels of uses are for telegraf layers");
    EXPECT_EQ(uses_findings("vector", R"(uses = { one = { template = "t", alertLabels = { a = "x" } } })"),
              "template.tags_telegraf|spec.uses.one|tags and alertLabels of uses are for telegraf layers");
}

TEST(TemplateUses, TagKeysValuesAndReservedNames) {
    // Rule by rule: invalid keys and values over tags then labels, reserved
    // names over both, then the first key in both tables (once).
    EXPECT_EQ(uses_findings("telegraf", R"(
[useDefaults]
tags = { __x = "1", "2x" = "1", _ = "ok", host = "h", a = "1", b = "2", c = "bad\u0007" }
alertLabels = { template = "t", a = "x", b = "y", "" = "e" }
)"),
              "spec.invalid_tag|spec.useDefaults|invalid tag or label \"2x\"\n"
              "spec.invalid_tag|spec.useDefaults|invalid tag or label \"__x\"\n"
              "spec.invalid_tag|spec.useDefaults|invalid tag or label \"c\"\n"
              "spec.invalid_tag|spec.useDefaults|invalid tag or label \"\"\n"
              "template.tag|spec.useDefaults|tag \"host\" is reserved\n"
              "template.tag|spec.useDefaults|tag \"template\" is reserved\n"
              "template.tag|spec.useDefaults|\"a\" is both a tag and an alert label");
    // A value of 256 characters passes, 257 do not.
    std::string long_value;
    for (int i = 0; i < 256; ++i) long_value += "\xC3\xA4";
    EXPECT_EQ(uses_findings("telegraf", "useDefaults = { tags = { a = \"" + long_value + "\" } }"), "");
    EXPECT_EQ(uses_findings("telegraf", "useDefaults = { tags = { a = \"" + long_value + "x\" } }"),
              "spec.invalid_tag|spec.useDefaults|invalid tag or label \"a\"");
}

TEST(TemplateUses, UseAndTemplateNames) {
    const std::string long_name(64, 'a');
    for (std::string name : {"A", "-a", "a-", "a_", long_name.c_str(), "a.b"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(uses_findings("telegraf", "uses = { \"" + name + "\" = { template = \"t\" } }"),
                  "template.use_name|spec.uses." + name + "|use name \"" + name +
                      "\" must match [a-z0-9][a-z0-9_-]*, at most 63 characters");
    }
    EXPECT_EQ(uses_findings("telegraf", "uses = { \"" + std::string(63, 'a') + "\" = { template = \"t\" } }"), "");
    EXPECT_EQ(uses_findings("telegraf", R"(uses = { u = { template = "Ping" }, v = { template = "" } })"),
              "spec.invalid_name|spec.uses.u|invalid template name \"Ping\"\n"
              "spec.invalid_name|spec.uses.v|invalid template name \"\"");
}

TEST(TemplateUses, ParameterValues) {
    EXPECT_EQ(uses_findings("telegraf", R"(
[uses.u]
template = "t"
[uses.u.with]
a = { label = "Bad Key" }
b = { label = "site", other = 1 }
c = { targets = "DNS" }
d = { targets = "dns", port = 53 }
e = { targets = "dns", where = { site = { label = "Site" }, zone = "eu", x = { label = "-x" } } }
f = { targets = "dns", where = { site = { label = "site" } }, format = "{Address}" }
g = [{ label = "In List" }]
)"),
              "spec.invalid_label|spec.uses.u|with.a: invalid label key \"Bad Key\"\n"
              "targets.ref|spec.uses.u|with.c: targets names a target set\n"
              "targets.ref|spec.uses.u|with.d: unknown key \"port\" (targets, where, format)\n"
              "spec.invalid_label|spec.uses.u|with.e: invalid label key \"Site\"\n"
              "spec.invalid_label|spec.uses.u|with.e: invalid label key \"-x\"\n"
              "targets.ref|spec.uses.u|with.f: format \"{Address}\": {Address} is not a field");
}

TEST(TemplateUses, RunBetweenInstancesAndTagsOfTheLayer) {
    EXPECT_EQ(uses_findings("telegraf", R"(
tags = { "" = "x" }
uses = { U = { template = "t" } }
[instances."input.cpu"]
)"),
              "spec.instance_key|spec.instances.\"input.cpu\"|instance key \"input.cpu\": section must be one of "
              "inputs, outputs, processors, aggregators, secretstores, settings\n"
              "template.use_name|spec.uses.U|use name \"U\" must match [a-z0-9][a-z0-9_-]*, at most 63 characters\n"
              "spec.invalid_tag|spec.tags|empty tag key");
}

// --- templates ----------------------------------------------------------------------

std::string template_findings(std::string_view toml) { return document_findings(SpecKind::Template, "t", toml); }

TEST(TemplateRules, EmptyTemplateNeedsAnInstance) {
    EXPECT_EQ(template_findings(R"(agentKind = "otelcol")"),
              "template.no_instances|spec.instances|a template needs at least one instance");
}

TEST(TemplateRules, Parameters) {
    EXPECT_EQ(template_findings(R"(
agentKind = "telegraf"
[instances."inputs.cpu"]
[params]
ok = { type = "number", alert = true, default = 1.5 }
1st = { type = "string" }
bad-name = { type = "string" }
typed = { type = "integer", default = "x", required = true }
picked = { type = "string", values = ["a"], default = "b" }
listed = { type = "list", values = ["a"] }
flag = { type = "string", alert = true }
diskWarn = { type = "integer", alert = true }
disk_warn = { type = "integer", alert = true }
applied = { type = "integer", alert = true }
)"),
              "template.param_name|spec.params.1st|parameter name \"1st\" must match [A-Za-z][A-Za-z0-9_]*\n"
              "template.alert_param|spec.params.applied|alert parameter applied repeats or reserves a marker field\n"
              "template.param_name|spec.params.bad-name|parameter name \"bad-name\" must match "
              "[A-Za-z][A-Za-z0-9_]*\n"
              "template.alert_param|spec.params.disk_warn|alert parameter disk_warn repeats or reserves a marker "
              "field\n"
              "template.alert_param|spec.params.flag|alert parameter flag must be an integer or number\n"
              "template.param_values|spec.params.listed|values are for string parameters (listed)\n"
              "template.param_default|spec.params.picked|default of picked: \"b\" is not one of a\n"
              "template.param_default|spec.params.typed|default of typed: expected a integer\n"
              "template.param_default|spec.params.typed|parameter typed is required and has a default");
    // Alert parameters belong to telegraf templates.
    EXPECT_EQ(template_findings(R"(
agentKind = "vector"
params = { warn = { type = "number", alert = true } }
[instances."sources.file.main"]
)"),
              "template.alerts_telegraf|spec.params.warn|alert parameters are for telegraf templates");
}

TEST(TemplateRules, InstanceNames) {
    EXPECT_EQ(template_findings(R"(
agentKind = "vector"
[instances."sources.file"]
forEach = { param = "nope" }
[instances."sources.file.marker"]
[instances."sources.file.marker-2"]
[instances."sources.file.markers"]
[instances."settings.global"]
[instances."inputs.cpu"]
forEach = { param = "nope" }
)"),
              "spec.instance_key|spec.instances.\"inputs.cpu\"|instance key \"inputs.cpu\": section must be one of "
              "sources, transforms, sinks, enrichment_tables, settings\n"
              "template.settings|spec.instances.\"settings.global\"|templates hold no settings instances\n"
              "template.vector_name|spec.instances.\"settings.global\"|settings.global: vector template instances "
              "are named (<section>.<type>.<name>), the name joins the component id\n"
              "template.vector_name|spec.instances.\"sources.file\"|sources.file: vector template instances are "
              "named (<section>.<type>.<name>), the name joins the component id\n"
              "template.unknown_param|spec.instances.\"sources.file\"|sources.file: forEach names no parameter "
              "\"nope\"\n"
              "template.reserved_name|spec.instances.\"sources.file.marker\"|sources.file.marker: instance names "
              "marker and marker-\u2026 are reserved\n"
              "template.reserved_name|spec.instances.\"sources.file.marker-2\"|sources.file.marker-2: instance names "
              "marker and marker-\u2026 are reserved");
    EXPECT_EQ(template_findings(R"(
agentKind = "logstash"
[instances."input.beats"]
[instances."filter.grok.main"]
)"),
              "template.vector_name|spec.instances.\"input.beats\"|input.beats: logstash template instances are "
              "named (<section>.<type>.<name>), the name joins the component id");
    EXPECT_EQ(template_findings(R"(
agentKind = "telegraf"
[instances."inputs.cpu"]
[instances."inputs.cpu.marker"]
)"),
              "template.reserved_name|spec.instances.\"inputs.cpu.marker\"|inputs.cpu.marker: instance names marker "
              "and marker-\u2026 are reserved");
}

TEST(TemplateRules, ForEachAndUseTag) {
    EXPECT_EQ(template_findings(R"(
agentKind = "telegraf"
useTag = "site"
params = { hosts = { type = "list" }, one = { type = "string" } }
[instances."inputs.a"]
forEach = { param = "hosts", tag = "h" }
[instances."inputs.b"]
forEach = { param = "hosts", tag = "g" }
[instances."inputs.c"]
forEach = { param = "one", tag = "__x" }
[instances."inputs.d"]
forEach = { param = "hosts", tag = "site" }
[instances."inputs.e"]
forEach = { param = "hosts", tag = "host" }
[instances."inputs.f"]
forEach = { param = "hosts", tag = "_" }
)"),
              "template.for_each|spec.instances.\"inputs.c\"|inputs.c: forEach parameter one is not a list\n"
              "template.tag|spec.instances.\"inputs.c\"|inputs.c: invalid or reserved forEach tag \"__x\"\n"
              "template.tag|spec.instances.\"inputs.d\"|inputs.d: invalid or reserved forEach tag \"site\"\n"
              "template.tag|spec.instances.\"inputs.e\"|inputs.e: invalid or reserved forEach tag \"host\"\n"
              "template.for_each|spec.instances|every tagged forEach of a template names the same parameter and tag");
    // Tags and useTag belong to telegraf templates; a refused key adds no pair.
    EXPECT_EQ(template_findings(R"(
agentKind = "otelcol"
useTag = "template_version"
params = { hosts = { type = "list" } }
[instances."receivers.a"]
forEach = { param = "hosts", tag = "h" }
[instances."bad.a"]
forEach = { param = "hosts", tag = "g" }
)"),
              "spec.instance_key|spec.instances.\"bad.a\"|instance key \"bad.a\": section must be one of receivers, "
              "processors, exporters, connectors, extensions, pipelines, settings\n"
              "template.tags_telegraf|spec.instances.\"receivers.a\"|forEach tags are for telegraf templates\n"
              "template.tags_telegraf|spec.useTag|useTag is for telegraf templates\n"
              "template.tag|spec.useTag|invalid or reserved useTag \"template_version\"");
}

TEST(TemplateRules, DirectivesInOptions) {
    EXPECT_EQ(template_findings(R"(
agentKind = "telegraf"
params = { hosts = { type = "list" }, a = { type = "string" } }
[instances."inputs.ping".options]
urls = [{ param = "targets" }, "plain", { param = "hosts", format = 3 }]
item = { each = true }
plain = { param = "a", extra = { param = "x" } }
deep = { x = [[{ y = { param = "deeper" } }]] }
link = { component = "inputs.x" }
keys = { tagKeys = ["a", 1] }
[instances."inputs.each"]
forEach = { param = "hosts" }
options = { item = { each = true, format = "{}" }, not = { each = false } }
[instances."inputs.whole"]
options = { param = "whole" }
)"),
              "template.reference|spec.instances.\"inputs.ping\"|inputs.ping: no parameter \"deeper\"\n"
              "template.reference|spec.instances.\"inputs.ping\"|inputs.ping: { each = true } needs forEach\n"
              "template.reference|spec.instances.\"inputs.ping\"|inputs.ping: component references are for vector "
              "and logstash templates\n"
              "template.reference|spec.instances.\"inputs.ping\"|inputs.ping: no parameter \"x\"\n"
              "template.reference|spec.instances.\"inputs.ping\"|inputs.ping: no parameter \"targets\"\n"
              "template.reference|spec.instances.\"inputs.whole\"|inputs.whole: no parameter \"whole\"");
    EXPECT_EQ(template_findings(R"(
agentKind = "vector"
params = { hosts = { type = "list" } }
[instances."sources.file.each"]
forEach = { param = "hosts" }
[instances."sources.file.one"]
[instances."sinks.out.main".options]
inputs = [{ component = "sources.file.one" }, { component = "sources.file.each" }, { component = "sources.nope.x" }]
keys = { tagKeys = [] }
)"),
              "template.reference|spec.instances.\"sinks.out.main\"|sinks.out.main: component \"sources.file.each\" "
              "is no instance of the template without forEach\n"
              "template.reference|spec.instances.\"sinks.out.main\"|sinks.out.main: component \"sources.nope.x\" is "
              "no instance of the template without forEach\n"
              "template.reference|spec.instances.\"sinks.out.main\"|sinks.out.main: tagKeys is for telegraf "
              "templates");
}

TEST(ParamDirectives, Forms) {
    struct Case {
        std::string value;     // a TOML value
        std::string expected;  // the form read, or "none"
    };
    const Case cases[] = {
        {R"({ param = "x" })", "param x"},
        {R"({ param = "x", format = "{}ms" })", "param x format {}ms"},
        {R"({ param = "x", format = 3 })", "param x"},
        {R"({ param = "x", each = true })", "none"},
        {R"({ param = 1 })", "none"},
        {R"({ each = true, format = "a-{}" })", "each format a-{}"},
        {R"({ each = false })", "none"},
        {R"({ component = "a" })", "component a"},
        {R"({ component = "a", format = "b" })", "none"},
        {R"({ tagKeys = ["a", 1, "b"] })", "tagKeys a,b"},
        {R"({ tagKeys = "x" })", "none"},
        {R"({ format = "x" })", "none"},
        {"{}", "none"},
        {R"("param")", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto directive = read_param_directive(toml_value("v = " + c.value).at("v"));
        std::string text = "none";
        if (directive) {
            std::visit(
                [&](const auto& d) {
                    using D = std::decay_t<decltype(d)>;
                    if constexpr (std::is_same_v<D, ParamValueDirective>) {
                        text = "param " + d.param + (d.format ? " format " + *d.format : "");
                    } else if constexpr (std::is_same_v<D, EachItemDirective>) {
                        text = "each" + (d.format ? " format " + *d.format : std::string());
                    } else if constexpr (std::is_same_v<D, ComponentDirective>) {
                        text = "component " + d.instance;
                    } else {
                        text = "tagKeys ";
                        for (std::size_t i = 0; i < d.keys.size(); ++i) text += (i ? "," : "") + d.keys[i];
                    }
                },
                *directive);
        }
        EXPECT_EQ(text, c.expected);
    }
}

// A telegraf template in the shape that uses need: a useTag, a tagged
// forEach, an alert parameter, and `alert` as the one alert's extra keys.
std::string alert_findings(std::string_view alert) {
    return template_findings(R"(
agentKind = "telegraf"
useTag = "site"
params = { targets = { type = "list" }, latencyWarn = { type = "number", alert = true }, plain = { type = "integer" } }
[instances."inputs.ping"]
forEach = { param = "targets", tag = "target" }
[alerts.HighLatency]
)" + std::string(alert));
}

TEST(TemplateRules, Alerts) {
    EXPECT_EQ(alert_findings(R"(expr = "ping_average_response_ms > $param.latencyWarn"
window = "10m"
for = "5m"
labels = { severity = "page", _ = "x" })"),
              "");
    EXPECT_EQ(alert_findings(R"(absent = "ping_average_response_ms"
window = "10m"
for = "0")"),
              "");

    // A window the duration reader takes but PromQL does not.
    const std::string high_window = alert_findings(R"(expr = "ping_average_response_ms > $param.latencyWarn"
window = "1.5h"
for = "5m")");
    EXPECT_EQ(high_window.find('\n'), std::string::npos) << high_window;
    EXPECT_TRUE(high_window.starts_with("template.promql|spec.alerts.HighLatency|alert HighLatency: "))
        << high_window;
    const std::string absent_window = alert_findings(R"t(absent = "rate(x[5m])"
window = "10m"
for = "5m")t");
    EXPECT_EQ(absent_window.find('\n'), std::string::npos) << absent_window;
    EXPECT_TRUE(absent_window.starts_with("template.promql|spec.alerts.HighLatency|alert HighLatency: "))
        << absent_window;

    // References to unknown, non-alert and empty names; the rendered rule
    // reads wendlemarch_use_nope and parses.
    EXPECT_EQ(alert_findings(R"(expr = "ping_average_response_ms > $param.nope"
window = "10m"
for = "5m")"),
              "template.alert_param|spec.alerts.HighLatency|alert HighLatency: $param.nope is no alert parameter");
    EXPECT_EQ(alert_findings(R"(expr = "x > $param.plain or x < $param."
window = "10m"
for = "5m")"),
              "template.alert_param|spec.alerts.HighLatency|alert HighLatency: $param.plain is no alert parameter\n"
              "template.alert_param|spec.alerts.HighLatency|alert HighLatency: $param. is no alert parameter");

    // Both or neither of expr and absent end the alert's checks.
    EXPECT_EQ(alert_findings(R"(expr = "up"
absent = "up"
window = "bad"
for = "5m")"),
              "template.alert|spec.alerts.HighLatency|alert HighLatency has either expr or absent");
    EXPECT_EQ(alert_findings(R"(window = "10m"
for = "5m")"),
              "template.alert|spec.alerts.HighLatency|alert HighLatency has either expr or absent");

    // Durations and label keys.
    const std::string durations = alert_findings(R"(expr = "up == 0"
window = ""
for = "5 minutes"
labels = { __name = "x", "2a" = "y" })");
    EXPECT_TRUE(durations.starts_with(
        "spec.invalid_duration|spec.alerts.HighLatency.window|alert HighLatency: invalid window \"\"\n"
        "spec.invalid_duration|spec.alerts.HighLatency.for|alert HighLatency: invalid for \"5 minutes\"\n"
        "template.alert_label|spec.alerts.HighLatency|alert HighLatency: invalid label \"2a\"\n"
        "template.alert_label|spec.alerts.HighLatency|alert HighLatency: invalid label \"__name\"\n"
        "template.promql|spec.alerts.HighLatency|alert HighLatency: "))
        << durations;
}

TEST(TemplateRules, AlertsNeedTelegrafAndUseTag) {
    EXPECT_EQ(template_findings(R"(
agentKind = "telegraf"
[instances."inputs.cpu"]
[alerts."High CPU"]
window = "10m"
for = "5m"
)"),
              "template.use_tag|spec.useTag|a template with alerts sets useTag: its alerts tell the uses apart by it");
    EXPECT_EQ(template_findings(R"(
agentKind = "vector"
[instances."sources.file.main"]
[alerts.high]
expr = "up"
window = "10m"
for = "5m"
)"),
              "template.alerts_telegraf|spec.alerts|alerts are for telegraf templates");
    EXPECT_EQ(template_findings(R"(
agentKind = "telegraf"
useTag = "site"
[instances."inputs.cpu"]
[alerts.high_cpu]
expr = "up"
window = "10m"
for = "5m"
)"),
              "template.alert_name|spec.alerts.high_cpu|alert name \"high_cpu\" must match [A-Z][A-Za-z0-9_]*");
}

// A quarter of a megabyte of references renders and parses in one pass each.
TEST(TemplateRules, LongAlertExpressionFinishes) {
    std::string expr;
    while (expr.size() < 256 * 1024) expr += "$param.a+";
    Template tmpl;
    tmpl.use_tag = "site";
    tmpl.params["a"].type = ParamType::Number;
    tmpl.params["a"].alert = true;
    tmpl.instances["inputs.cpu"];
    Alert& alert = tmpl.alerts["High"];
    alert.expr = expr;
    alert.window = "10m";
    alert.for_ = "5m";
    Findings findings;
    check_template(kRuleTestFile, tmpl, findings);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].code, "template.promql");

    // Long grouping labels repeated at every reference would make a rule of
    // gigabytes: refused by its size instead.
    tmpl.use_tag = std::string(300 * 1024, 'x');
    alert.expr = "";
    for (int i = 0; i < 1000; ++i) *alert.expr += "$param.a + ";
    *alert.expr += "1";
    findings.clear();
    check_template(kRuleTestFile, tmpl, findings);
    EXPECT_EQ(findings_text(findings),
              "template.promql|spec.alerts.High|alert High: its rule would be longer than 16777216 bytes");
}

}  // namespace
}  // namespace wm::spec
