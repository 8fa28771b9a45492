// Records inside Layer and Template bodies: uses, use defaults, for-each
// directives, alerts and declared parameters.

#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/params.hpp"
#include "wm/spec/template_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

TEST(UseRecord, ReadsEveryFieldAndKeepsValues) {
    auto use = read_toml<Use>(R"toml(
template = "cpu"
notes = "from the old config"
with = { interval = "10s", cores = [0, 1], limits = { max = 2.5 }, on = true }
tags = { env = "prod" }
alertLabels = { severity = "page" }
)toml");
    EXPECT_EQ(use.template_, "cpu");
    EXPECT_EQ(use.notes, "from the old config");
    EXPECT_EQ(use.with.at("cores"), json_value("[0,1]"));
    EXPECT_EQ(use.with.at("limits"), json_value(R"({"max":2.5})"));
    EXPECT_EQ(use.tags.at("env"), "prod");
    EXPECT_EQ(use.alert_labels.at("severity"), "page");
    expect_round_trip(use);

    auto minimal = read_json<Use>(R"({"template":"t"})");
    EXPECT_TRUE(minimal.with.empty() && minimal.tags.empty() && minimal.alert_labels.empty());
    EXPECT_FALSE(minimal.notes);

    EXPECT_EQ(read_json<UseDefaults>("{}"), UseDefaults{});
    EXPECT_EQ(read_json<UseDefaults>("[]"), UseDefaults{});
    EXPECT_EQ(read_json<UseDefaults>(R"([{"a":"b"}])"), (UseDefaults{{{"a", "b"}}, {}}));
    expect_round_trip(read_json<UseDefaults>(R"({"tags":{"a":"b"},"alertLabels":{"c":"d"}})"));
}

TEST(UseRecord, Failures) {
    const FailureCase cases[] = {
        {R"({})", "missing field `template`"},
        {R"([])", "invalid length 0, expected struct Use with 5 elements"},
        {R"({"template":"t","tags":{"env":1}})", "tags.env: invalid type: integer `1`, expected a string"},
        {R"({"template":"t","params":{}})",
         "params: unknown field `params`, expected one of `template`, `with`, `tags`, `alertLabels`, `notes`"},
        {R"({"template":"t","with":[]})", "with: invalid type: sequence, expected a map"},
    };
    expect_failures<Use>(cases);
    EXPECT_EQ(read_failure<UseDefaults>(R"({"alertLabels":{"a":[]}})"),
              "alertLabels.a: invalid type: sequence, expected a string");
}

TEST(ForEachRecord, ReadsAndFails) {
    EXPECT_EQ(read_json<ForEach>(R"({"param":"disks"})"), (ForEach{"disks", std::nullopt}));
    EXPECT_EQ(read_json<ForEach>(R"(["disks","disk"])"), (ForEach{"disks", "disk"}));
    const FailureCase cases[] = {
        {R"({"tag":"t"})", "missing field `param`"},
        {R"([])", "invalid length 0, expected struct ForEach with 2 elements"},
        {R"({"param":"p","tags":"t"})", "tags: unknown field `tags`, expected `param` or `tag`"},
    };
    expect_failures<ForEach>(cases);
}

TEST(AlertRecord, ReadsAndFails) {
    auto alert = read_toml<Alert>(R"toml(
expr = "cpu > $param.limit"
absent = "up"
window = "5m"
for = "10m"
summary = "CPU high"
description = "CPU stayed high"
labels = { team = "infra" }
)toml");
    EXPECT_EQ(alert.expr, "cpu > $param.limit");
    EXPECT_EQ(alert.absent, "up");
    EXPECT_EQ(alert.for_, "10m");
    EXPECT_EQ(alert.summary, "CPU high");
    EXPECT_EQ(alert.description, "CPU stayed high");
    EXPECT_EQ(alert.labels.at("team"), "infra");
    expect_round_trip(alert);

    auto minimal = read_json<Alert>(R"({"window":"5m","for":"1m"})");
    EXPECT_FALSE(minimal.expr || minimal.absent || minimal.summary || minimal.description);
    EXPECT_TRUE(minimal.labels.empty());

    const FailureCase cases[] = {
        {R"({})", "missing field `window`"},
        {R"({"window":"5m"})", "missing field `for`"},
        {R"([])", "invalid length 2, expected struct Alert with 7 elements"},
        {R"([null,null])", "invalid length 2, expected struct Alert with 7 elements"},
        {R"([null,null,"5m"])", "invalid length 3, expected struct Alert with 7 elements"},
        {R"({"window":"5m","for":300})", "for: invalid type: integer `300`, expected a string"},
        {R"({"window":"5m","for":"1m","severity":"page"})",
         "severity: unknown field `severity`, expected one of `expr`, `absent`, `window`, `for`, `summary`, "
         "`description`, `labels`"},
    };
    expect_failures<Alert>(cases);
}

TEST(ParamRecord, ReadsAndFails) {
    auto param = read_json<Param>(
        R"({"type":"list","required":true,"default":["a"],"values":["a","b"],"alert":true,"description":"d"})");
    EXPECT_EQ(param.type, ParamType::List);
    EXPECT_TRUE(param.required && param.alert);
    EXPECT_EQ(param.default_value, json_value(R"(["a"])"));
    EXPECT_EQ(param.values, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(param.description, "d");
    expect_round_trip(param);

    auto minimal = read_json<Param>(R"({"type":"list"})");
    EXPECT_FALSE(minimal.required || minimal.alert || minimal.default_value || minimal.description);
    EXPECT_TRUE(minimal.values.empty());
    // The default is not compared with the type here.
    EXPECT_EQ(read_json<Param>(R"({"type":"string","default":[1,2]})").default_value, json_value("[1,2]"));
    EXPECT_FALSE(read_json<Param>(R"({"type":"secret","default":null})").default_value);

    const FailureCase cases[] = {
        {R"({})", "missing field `type`"},
        {R"([])", "invalid length 0, expected struct Param with 6 elements"},
        {R"({"type":"String"})",
         "type: unknown variant `String`, expected one of `string`, `integer`, `number`, `boolean`, `duration`, "
         "`list`, `table`, `secret`"},
        {R"({"type":"string","values":["a",1]})", "values[1]: invalid type: integer `1`, expected a string"},
    };
    expect_failures<Param>(cases);
}

}  // namespace
}  // namespace wm::spec
