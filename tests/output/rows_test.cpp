#include <gtest/gtest.h>

#include "wm/core/json.hpp"
#include "wm/output/rollout.hpp"
#include "wm/output/rows.hpp"

namespace wm::output {
namespace {

Json parse(std::string_view text) { return json::parse(text).value(); }

using Row = std::vector<std::string>;

TEST(RowBuilders, PipelineAndGroupRows) {
    EXPECT_EQ(agent_pipeline_row(parse(R"({"agent":{"host_name":"web-1","kind":"vector","health":"ok"},
                                           "value":3,"component_id":"in"})")),
              (Row{"web-1", "vector", "ok", "3", "in"}));
    // "agent" that is not an object, and an item that is not an object.
    EXPECT_EQ(agent_pipeline_row(parse(R"({"agent":[1]})")), (Row{"-", "-", "-", "-", "-"}));
    EXPECT_EQ(agent_pipeline_row(parse("7")), (Row{"-", "-", "-", "-", "-"}));

    std::vector<std::string> keys{"stage", "owner"};
    EXPECT_EQ(agent_group_row(parse(R"({"key":{"owner":"ops","stage":"prod"},"count":4})"), keys),
              (Row{"prod", "ops", "4"}));
    EXPECT_EQ(agent_group_row(parse(R"({"key":"x"})"), keys), (Row{"-", "-", "-"}));
}

TEST(RowBuilders, PinRows) {
    EXPECT_EQ(pin_row(parse(R"({"id":"p1","revision":40,"agent_id":"web-1","agents":1,"active_now":true,
                               "starts_at":"2024-05-01T12:34:56.5Z","reason":"hotfix"})")),
              (Row{"p1", "r40", "agent web-1", "1", "yes", "2024-05-01T12:34:56Z", "-", "hotfix"}));
    EXPECT_EQ(pin_row(parse(R"({"agent_kinds":["telegraf","vector"],
                               "selector":{"matchLabels":{"env":"prod"}},"active_now":false})"))[2],
              R"(telegraf,vector {"matchLabels":{"env":"prod"}})");
    // Missing revision, kinds and selector.
    Row empty = pin_row(parse("{}"));
    EXPECT_EQ(empty[1], "rnull");
    EXPECT_EQ(empty[2], "- -");
}

TEST(RowBuilders, RolloutStageColumn) {
    const char* stages = R"("stages":[{"name":"canary"},{"name":"all"}])";
    struct Case {
        std::string current;
        const char* stage;
    };
    for (const Case& c : {Case{"1", "all"}, Case{"0", "canary"}, Case{"2", "-"}, Case{"-1", "-"},
                          Case{"1.0", "-"}, Case{"\"1\"", "-"}, Case{"18446744073709551615", "-"}}) {
        Json item = parse("{\"current_stage\":" + c.current + "," + stages + "}");
        EXPECT_EQ(rollout_row(item)[4], c.stage) << c.current;
    }
    EXPECT_EQ(rollout_row(parse(R"({"current_stage":0})"))[4], "-");
    EXPECT_EQ(rollout_row(parse(R"({"number":7,"agent_kind":"vector","state":"running",
                                   "from_revision":3,"to_revision":4,"created_at":"2024-05-01T12:34:56+02:00"})")),
              (Row{"RO-7", "vector", "running", "r3 \u2192 r4", "-", "2024-05-01T10:34:56Z"}));
}

TEST(RowBuilders, ChangeSetAndLogRows) {
    EXPECT_EQ(changeset_row(parse(R"({"number":12,"state":"open","approved":true,"validated":false,
                                     "author":"ana","base_revision":40,"title":"Größe ändern"})")),
              (Row{"CS-12", "open", "yes", "no", "ana", "r40", "Größe ändern"}));
    EXPECT_EQ(changeset_row(parse("{}")), (Row{"CS-null", "-", "-", "-", "-", "rnull", "-"}));

    Json entry = parse(R"({"revision":5,"created_at":"2024-05-01T12:34:56Z","created_by":"bo",
                          "change_set":null,"change":"modified","message":"m"})");
    EXPECT_EQ(log_entry_row(entry, false), (Row{"r5", "2024-05-01T12:34:56Z", "bo", "-", "m"}));
    EXPECT_EQ(log_entry_row(entry, true), (Row{"r5", "2024-05-01T12:34:56Z", "bo", "-", "modified", "m"}));
    EXPECT_EQ(log_entry_row(parse(R"({"change_set":9})"), false)[3], "CS-9");
    EXPECT_EQ(log_entry_row(parse(R"({"change_set":"9"})"), false)[3], "-");
}

TEST(RowBuilders, SuiteRows) {
    Json file = parse(R"({"name":"smoke","owner":"qa","path":"suites/smoke.toml"})");
    EXPECT_EQ(suite_list_row(file, std::nullopt), (Row{"smoke", "qa", "-", "-", "-"}));
    EXPECT_EQ(suite_list_row(file, SuiteListCells{"login-*", 3, "each test's own"}),
              (Row{"smoke", "qa", "login-*", "3", "each test's own"}));
    EXPECT_EQ(suite_test_row(parse(R"({"name":"login","owner":"qa","path":"tests/login.toml"})"), "login-*"),
              (Row{"login", "login-*", "qa", "tests/login.toml"}));
}

TEST(RowBuilders, SchemaOptionRows) {
    std::set<std::string> required{"port"};
    struct Case {
        const char* property;
        std::optional<Row> row;
    };
    const Case cases[] = {
        {R"({"x-wm-hidden":true})", std::nullopt},
        {R"({"x-wm-hidden":false,"type":"integer","default":8080})", Row{"port", "integer", "yes", "8080", ""}},
        {R"({"type":["string","null"],"default":"8080"})", Row{"port", "string,null", "yes", "8080", ""}},
        {R"({"default":null,"description":"first\r\nsecond"})", Row{"port", "-", "yes", "-", "first"}},
        {R"({"default":"","x-wm-help":"help","description":"ignored"})", Row{"port", "-", "yes", "", "help"}},
        {R"({"default":{"b":[1,true]},"x-wm-help":7,"description":"d"})",
         Row{"port", "-", "yes", R"({"b":[1,true]})", "d"}},
    };
    for (const Case& c : cases) EXPECT_EQ(schema_option_row("port", parse(c.property), required), c.row) << c.property;
    EXPECT_EQ(schema_option_row("host", parse("{}"), required), (Row{"host", "-", "-", "-", ""}));
}

TEST(RowBuilders, OutputsTriesAndKinds) {
    EXPECT_EQ(component_output_text(parse(R"({"output_id":"out","sent_events_total":12})")), "out=12");
    EXPECT_EQ(component_output_text(parse(R"({"output_id":3,"sent_events_total":"n/a"})")), "=n/a");
    EXPECT_EQ(component_output_text(parse("{}")), "=null");

    EXPECT_EQ(failing_try_run(parse(R"({"result":"passed","test_run":"r1"})")), std::nullopt);
    EXPECT_EQ(failing_try_run(parse(R"({"result":"failed"})")), std::nullopt);
    EXPECT_EQ(failing_try_run(parse(R"({"result":"error","test_run":"r2"})")), (FailingTry{1, "r2"}));
    EXPECT_EQ(failing_try_run(parse(R"({"result":"unknown","test_run":"r3","try":2})")), (FailingTry{2, "r3"}));
    EXPECT_EQ(failing_try_run(parse(R"({"result":"failed","test_run":"r4","try":2.5})")), (FailingTry{1, "r4"}));

    Json agent = parse(R"({"agent_kind":"vector","version":"0.38"})");
    EXPECT_EQ(agent_version_of_kind(agent, AgentKind::Vector), "0.38");
    EXPECT_EQ(agent_version_of_kind(agent, AgentKind::Telegraf), std::nullopt);
    EXPECT_EQ(agent_version_of_kind(parse(R"({"agent_kind":"vector","version":1})"), AgentKind::Vector), std::nullopt);

    Json agents = parse(R"([{"kind":"vector","n":1},{"kind":7},{},{"kind":"alloy"},{"kind":"vector","n":2}])");
    EXPECT_EQ(collect_kind_strings(agents), (Row{"vector", "alloy", "vector"}));
    std::vector<Json> vectors = select_items_of_kind(agents, "vector");
    ASSERT_EQ(vectors.size(), 2u);
    EXPECT_EQ(vectors[1], parse(R"({"kind":"vector","n":2})"));
    EXPECT_TRUE(select_items_of_kind(parse("{}"), "vector").empty());
    std::vector<AgentKind> kinds{AgentKind::Otelcol, AgentKind::ElasticAgent};
    EXPECT_EQ(collect_agent_kind_names(kinds), (Row{"otelcol", "elastic-agent"}));
}

TEST(RowBuilders, ListTexts) {
    EXPECT_EQ(string_elements(parse(R"(["a",1,null,"b"])")), (Row{"a", "b"}));
    EXPECT_TRUE(string_elements(parse(R"("a")")).empty());
    EXPECT_EQ(element_texts(parse(R"(["a",1,null,true,[]])")), (Row{"a", "1", "-", "yes", "-"}));
    EXPECT_TRUE(element_texts(parse("{}")).empty());

    std::vector<DetailField> fields = object_detail_fields(parse(R"({"plan":"pro","active":true,"seats":null})"));
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(format_field_lines(fields), "active: yes\nplan:   pro\nseats:  -\n");
    EXPECT_TRUE(object_detail_fields(parse("[1]")).empty());

    std::string out = "owners:\n";
    append_indented_lines({"ops", "qa"}, out);
    EXPECT_EQ(out, "owners:\n  ops\n  qa\n");
}

TEST(RowBuilders, CanonicalTreeEntries) {
    SpecTreeEntries tree{{"layers/a.toml", "a  =  1\n"},
                         {"layers/bad.toml", "not toml"},
                         {"layers/gone.toml", std::nullopt},
                         {"tests/t.toml", "x"}};
    auto under_layers = [](std::string_view path) { return path.starts_with("layers/"); };
    auto canonicalize = [](std::string_view path, std::string_view) -> std::optional<std::string> {
        if (path == "layers/bad.toml") return std::nullopt;  // findings: keep the bytes read
        return std::string("a = 1\n");
    };
    SpecTreeEntries kept = canonical_tree_entries(tree, under_layers, canonicalize);
    EXPECT_EQ(kept, (SpecTreeEntries{{"layers/a.toml", "a = 1\n"},
                                     {"layers/bad.toml", "not toml"},
                                     {"layers/gone.toml", std::nullopt}}));
}

}  // namespace
}  // namespace wm::output
