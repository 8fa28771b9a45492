#include <gtest/gtest.h>

#include "wm/output/records.hpp"

namespace wm::output {
namespace {

Json parse(std::string_view text) { return json::parse(text).value(); }

TEST(Records, ImportReportItem) {
    ImportReportFields layer{"pipelines/main.conf", "layers/logstash-main.toml", {"inputs.beats"}, {}, {}, {"w1"}};
    Json item = import_report_item(layer);
    EXPECT_EQ(json::to_compact(item),
              R"({"files":[],"instances":["inputs.beats"],"path":"layers/logstash-main.toml","secrets":[],)"
              R"("source":"pipelines/main.conf","warnings":["w1"]})");
}

TEST(Records, RequestBodies) {
    EXPECT_EQ(json::to_compact(suite_file_entries({{"tests/b.toml", "B"}, {"tests/a.toml", ""}})),
              R"([{"content":"","path":"tests/a.toml"},{"content":"B","path":"tests/b.toml"}])");
    EXPECT_EQ(json::to_compact(preview_change_entries({{"layers/x.toml", std::nullopt}, {"layers/a.toml", "a=1\n"}})),
              R"([{"content":"a=1\n","path":"layers/a.toml"},{"content":null,"path":"layers/x.toml"}])");
    EXPECT_EQ(json::to_compact(suite_file_entries({})), "[]");
}

TEST(Records, ProvenanceFromJson) {
    Provenance p = Provenance::from_json(parse(R"({"directive":"merge","object":"Layer/web","template":"Template/nginx",
        "file":"layers/web.toml","target_sets":["edge",3,"core"],"precedence":-5,"value":{"a":1}})"));
    EXPECT_EQ(p.directive, "merge");
    EXPECT_EQ(p.object, "Layer/web");
    EXPECT_EQ(p.template_ref, "Template/nginx");
    EXPECT_EQ(p.use, std::nullopt);
    EXPECT_EQ(p.file, "layers/web.toml");
    EXPECT_EQ(p.target_sets, (std::vector<std::string>{"edge", "core"}));
    EXPECT_EQ(p.precedence, -5);
    EXPECT_EQ(p.value, parse(R"({"a":1})"));

    for (const char* directive : {R"("set")", R"("absent")", "1", "null"}) {
        Provenance q = Provenance::from_json(parse(std::string(R"({"directive":)") + directive +
                                                   R"(,"precedence":1.5,"value":null,"file":2})"));
        EXPECT_EQ(q.directive, std::nullopt) << directive;
        EXPECT_EQ(q.precedence, std::nullopt);
        EXPECT_EQ(q.value, std::nullopt);
        EXPECT_EQ(q.file, "");
    }
    EXPECT_EQ(Provenance::from_json(parse(R"({"precedence":9223372036854775808})")).precedence, std::nullopt);
}

TEST(Records, ExplainEntries) {
    Json reply = parse(R"({"entries":[
        {"path":"agent.interval","value":null,"winner":null,"overridden":[{"file":"a.toml"}]},
        {"path":"x","value":false,"winner":{"file":"w.toml"},"overridden":{"file":"ignored"}},
        {"path":3},
        "odd"]})");
    std::vector<ExplainEntry> entries = parse_explain_entries(reply);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].path, "agent.interval");
    EXPECT_EQ(entries[0].value, std::nullopt);
    ASSERT_EQ(entries[0].contributions.size(), 1u);
    EXPECT_EQ(entries[0].contributions[0].file, "a.toml");
    EXPECT_EQ(entries[1].value, Json(false));
    ASSERT_EQ(entries[1].contributions.size(), 1u);
    EXPECT_EQ(entries[1].contributions[0].file, "w.toml");
    EXPECT_EQ(entries[2], ExplainEntry{});
    EXPECT_EQ(entries[3], ExplainEntry{});
    EXPECT_TRUE(parse_explain_entries(parse(R"({"entries":{}})")).empty());
    EXPECT_TRUE(parse_explain_entries(parse("[]")).empty());
}

TEST(Records, VectorDefaultsFile) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"A=1\n  VECTOR_CONFIG=/etc/vector/x.toml\n# VECTOR_CONFIG=/old\nB=2", "A=1\n# VECTOR_CONFIG=/old\nB=2\n"},
        {"A=1\r\n\tVECTOR_CONFIG=x\r\n\r\n", "A=1\n\n"},
        {"\u3000VECTOR_CONFIG=x\n", ""},
        {"VECTOR_CONFIG_EXTRA=1\nvector_config=2\n", "VECTOR_CONFIG_EXTRA=1\nvector_config=2\n"},
        {"", ""},
        {"A=1\r", "A=1\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(drop_vector_config_lines(c.in), c.out) << c.in;
}

TEST(Records, TableCells) {
    EXPECT_EQ(split_table_cells(" name , ip ,"), (std::vector<std::string>{"name", "ip", ""}));
    EXPECT_EQ(split_table_cells(""), (std::vector<std::string>{""}));
    EXPECT_EQ(split_table_cells("\"a,b\""), (std::vector<std::string>{"\"a", "b\""}));
}

TEST(Records, CsvTables) {
    Result<std::vector<Json>> rows = read_csv_table("\n name, ip\n\nweb ,10.0.0.1\r\ndb,7\n");
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0], parse(R"({"ip":"10.0.0.1","name":"web"})"));
    EXPECT_EQ((*rows)[1], parse(R"({"ip":"7","name":"db"})"));

    Result<std::vector<Json>> dup = read_csv_table("a,a\n1,2\n");
    ASSERT_TRUE(dup);
    EXPECT_EQ((*dup)[0], parse(R"({"a":"2"})"));

    struct Failing {
        const char* text;
        const char* message;
    };
    const Failing failing[] = {
        {"a,b\n1,2\n\n1,2,3\n", "row 3: 3 cells for 2 columns"},
        {"a,b\n1\n", "row 2: 1 cells for 2 columns"},
        {" \n\t\n", "an empty table"},
        {"", "an empty table"},
    };
    for (const Failing& f : failing) {
        Result<std::vector<Json>> r = read_csv_table(f.text);
        ASSERT_FALSE(r) << f.text;
        EXPECT_EQ(r.error(), f.message);
    }
    Result<std::vector<Json>> header_only = read_csv_table("a,b\n");
    ASSERT_TRUE(header_only);
    EXPECT_TRUE(header_only->empty());
}

}  // namespace
}  // namespace wm::output
