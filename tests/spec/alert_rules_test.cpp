// Template alerts rendered into PromQL rules: marker field names, $param.
// references, string quoting, the grouping labels and the rule's shape.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_test_support.hpp"
#include "wm/promql/check.hpp"
#include "wm/spec/alert_rules.hpp"

namespace wm::spec {
namespace {

using record_testing::toml_value;

TEST(AlertRules, NamesAndReferences) {
    const std::pair<std::string, std::string> fields[] = {
        {"diskWarn", "disk_warn"}, {"CPUWarn", "c_p_u_warn"}, {"a_B", "a__b"},
        {"latency", "latency"},    {"", ""},                  {"x\xC3\x84Y", "x\xC3\x84_y"},
    };
    for (const auto& [name, field] : fields) EXPECT_EQ(marker_field_name(name), field) << name;

    EXPECT_EQ(leading_identifier("warn_1.rest"), "warn_1");
    EXPECT_EQ(leading_identifier(".warn"), "");

    using Names = std::vector<std::string_view>;
    EXPECT_EQ(find_param_refs("$param.a > $param.ab_1 or $param.a"), (Names{"a", "ab_1", "a"}));
    EXPECT_EQ(find_param_refs("x > $param. "), (Names{""}));
    EXPECT_EQ(find_param_refs("$param.$param.b"), (Names{"", "b"}));
    EXPECT_EQ(find_param_refs("$params.a $param"), Names{});

    EXPECT_EQ(promql_quote(R"(a"b\c)"), R"("a\"b\\c")");
    EXPECT_EQ(promql_quote(""), R"("")");
}

Template template_from(std::string_view toml) {
    auto tmpl = read_template(toml_value(toml));
    if (!tmpl) ADD_FAILURE() << tmpl.error();
    return tmpl ? *tmpl : Template{};
}

Alert alert_with(std::string_view expr_key, std::string_view text, std::string window = "10m") {
    Alert alert;
    (expr_key == "expr" ? alert.expr : alert.absent) = std::string(text);
    alert.window = std::move(window);
    alert.for_ = "5m";
    return alert;
}

TEST(AlertRules, WorkedExampleRendersAndParses) {
    const Template tmpl = template_from(R"(
agentKind = "telegraf"
useTag = "site"
[instances."inputs.cpu"]
forEach = { param = "hosts" }
[instances."inputs.ping"]
forEach = { param = "targets", tag = "target" }
[instances."inputs.zz"]
forEach = { param = "targets", tag = "later" }
)");
    const std::string rule =
        render_alert_rule("t", "v", tmpl, alert_with("expr", "ping_average_response_ms > $param.latencyWarn"));
    EXPECT_EQ(rule,
              "(ping_average_response_ms > on (host, site, target) group_left () max by (host, site, target) "
              "(max_over_time(wendlemarch_use_latency_warn{template=\"t\",template_version=\"v\"}[10m])))\n"
              "* on (host, site, target) group_left ()\n"
              "max by (host, site, target) "
              "(max_over_time(wendlemarch_use_applied{template=\"t\",template_version=\"v\"}[10m]))");
    EXPECT_EQ(promql::check_promql(rule), std::nullopt);

    // A budget of the rule's own size holds it; one byte less holds nothing.
    const Alert twice = alert_with("expr", "$param.a > $param.b");
    const std::string whole = render_alert_rule("t", "v", tmpl, twice);
    EXPECT_EQ(render_alert_rule_within("t", "v", tmpl, twice, whole.size()), whole);
    EXPECT_EQ(render_alert_rule_within("t", "v", tmpl, twice, whole.size() - 1), std::nullopt);
    EXPECT_EQ(render_alert_rule_within("t", "v", tmpl, alert_with("absent", "up"), 50), std::nullopt);
}

TEST(AlertRules, RuleShapes) {
    const Template bare = template_from(R"(agentKind = "telegraf")");
    const std::string applied = "max by (host) (max_over_time(wendlemarch_use_applied{template=\"t\",template_version="
                                "\"v\"}[W]))";
    auto param_series = [](std::string_view field) {
        return "on (host) group_left () max by (host) (max_over_time(wendlemarch_use_" + std::string(field) +
               "{template=\"t\",template_version=\"v\"}[W]))";
    };
    auto expr_rule = [&](std::string_view inner) {
        return "(" + std::string(inner) + ")\n* on (host) group_left ()\n" + applied;
    };
    struct Case {
        std::string expr;
        std::string inner;  // the text between the rule's first parentheses
    };
    const Case cases[] = {
        {"rate(x[$window]) > rate(x[$window])", "rate(x[W]) > rate(x[W])"},
        {"$windows", "Ws"},
        {"$param.a + $param.ab", param_series("a") + " + " + param_series("ab")},
        {"$param.ab + $param.a", param_series("ab") + " + " + param_series("a")},
        {"x > $param. ", "x > " + param_series("")},
        {"x > $param.diskWarn", "x > " + param_series("disk_warn")},
        {"x > $param.$param.b", "x > " + param_series("") + param_series("b")},
        {" \t\xE2\x80\x83up == 0\n ", "up == 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(render_alert_rule("t", "v", bare, alert_with("expr", c.expr, "W")), expr_rule(c.inner));
    }

    // The absent text is used as written.
    EXPECT_EQ(render_alert_rule("t", "v", bare, alert_with("absent", "up{job=\"$window\"} * $param.x", "W")),
              applied + "\nunless on (host) max_over_time(up{job=\"$window\"} * $param.x[W])");

    // The template's name and version are PromQL strings.
    const std::string quoted_rule = render_alert_rule("a\"b", "1\\2", bare, alert_with("expr", "up"));
    EXPECT_NE(quoted_rule.find(R"(wendlemarch_use_applied{template="a\"b",template_version="1\\2"}[10m])"),
              std::string::npos)
        << quoted_rule;
    EXPECT_EQ(promql::check_promql(quoted_rule), std::nullopt);
}

}  // namespace
}  // namespace wm::spec
