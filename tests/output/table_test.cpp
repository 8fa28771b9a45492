#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "wm/core/json.hpp"
#include "wm/output/table.hpp"

namespace wm::output {
namespace {

Json parse(std::string_view text) { return json::parse(text).value(); }

TEST(CellText, ValuesOfEveryType) {
    struct Case {
        const char* json;
        const char* text;
    };
    const Case cases[] = {
        {"null", "-"},
        {"true", "yes"},
        {"false", "no"},
        {"42", "42"},
        {"-3", "-3"},
        {"0.5", "0.5"},
        {"1.0", "1.0"},
        {"\"\"", "-"},
        {"\"a b\"", "a b"},
        {"[]", "-"},
        {"{}", "-"},
        {"[\"a\", null, true]", "a,-,yes"},
        {"{\"display_name\": \"Ops\", \"id\": 1}", "Ops"},
        {"{\"display_name\": \"\"}", ""},
        {"{\"display_name\": 7, \"id\": 7}", "display_name=7,id=7"},
        {"{\"team\": \"ops\", \"env\": \"prod\"}", "env=prod,team=ops"},
        {"{\"a\": [1, {\"b\": false}]}", "a=1,b=no"},
    };
    for (const Case& c : cases) EXPECT_EQ(json_value_text(parse(c.json)), c.text) << c.json;
}

TEST(CellText, FieldsPointersAndTimes) {
    Json item = parse(R"({"name": "web-1", "counts": {"cases": 3}, "list": [{"x": "y"}], "a/b": 1,
                          "seen_at": "2024-05-01T12:34:56.123456Z", "off_at": "2024-05-01T12:34:56+02:00",
                          "short_at": "2024-05-01T12:34:56", "date_at": "2024-05-01", "nul": null})");
    EXPECT_EQ(json_field_text(item, "name"), "web-1");
    EXPECT_EQ(json_field_text(item, "/counts/cases"), "3");
    EXPECT_EQ(json_field_text(item, "/list/0/x"), "y");
    EXPECT_EQ(json_field_text(item, "/a~1b"), "1");
    EXPECT_EQ(json_field_text(item, "/missing/cases"), "-");
    EXPECT_EQ(json_field_text(item, "/list/9"), "-");
    EXPECT_EQ(json_field_text(item, "/bad~escape"), "-");
    EXPECT_EQ(json_field_text(item, "nul"), "-");
    EXPECT_EQ(json_field_text(parse("[1]"), "name"), "-");
    EXPECT_EQ(json_timestamp_text(item, "seen_at"), "2024-05-01T12:34:56Z");
    // An offset is applied, so the "Z" shown is true, across a day and a year.
    EXPECT_EQ(json_timestamp_text(item, "off_at"), "2024-05-01T10:34:56Z");
    for (const auto& [given, shown] : std::vector<std::pair<std::string, std::string>>{
             {"2024-12-31T23:30:00.5-01:00", "2025-01-01T00:30:00Z"},
             {"2024-03-01T00:10:00+00:30", "2024-02-29T23:40:00Z"},
             {"2024-05-01T12:34:56+00:00", "2024-05-01T12:34:56Z"},
             {"2024-05-01T12:34:56+25:00", "2024-05-01T12:34:56Z"},
             {"2024-05-01T12:34:56 junk", "2024-05-01T12:34:56Z"}}) {
        EXPECT_EQ(json_timestamp_text(Json{{"t", given}}, "t"), shown) << given;
    }
    EXPECT_EQ(json_timestamp_text(item, "short_at"), "2024-05-01T12:34:56");
    EXPECT_EQ(json_timestamp_text(item, "date_at"), "2024-05-01");
    EXPECT_EQ(json_timestamp_text(item, "nope_at"), "-");
    // A cut that would split a character leaves the text alone.
    EXPECT_EQ(json_timestamp_text(parse(R"({"t": "2024-05-01T12:34:5\u00e9x"})"), "t"), "2024-05-01T12:34:5\xC3\xA9x");
}

TEST(Table, LayoutCountsCharactersAndTrimsLines) {
    Json list = parse(R"([{"name": "web-1", "kind": "telegraf", "last_seen_at": "2024-05-01T12:34:56.789Z"},
                          {"name": "db"}])");
    std::vector<TableColumn> columns = {{"NAME", "name"}, {"KIND", "kind"}, {"LAST SEEN", "last_seen_at"}};
    EXPECT_EQ(format_json_table(list, columns),
              "NAME   KIND      LAST SEEN\n"
              "web-1  telegraf  2024-05-01T12:34:56Z\n"
              "db     -         -\n");
    for (const char* empty : {R"([])", "null", R"({"items": []})"}) {
        EXPECT_EQ(format_json_table(parse(empty), columns), "NAME  KIND  LAST SEEN\n");
    }
    // "é" is one character (two bytes), "→" one character (three bytes).
    EXPECT_EQ(format_table({"A", "B"}, {{"é→", "x"}, {"abcd", "y"}}), "A     B\né→    x\nabcd  y\n");
    // Empty or blank last cells leave no trailing blanks; short rows end early.
    // (A trailing tab is shown as an escape, see the visible text tests.)
    EXPECT_EQ(format_table({"A", "B", "C"}, {{"1", "", ""}, {"2", "x", "y  "}, {"3"}}),
              "A  B  C\n1\n2  x  y\n3\n");
    // Cells beyond the headers are not measured and not padded.
    EXPECT_EQ(format_table({"A"}, {{"1", "extra", "more"}}), "A\n1  extra  more\n");
}

TEST(DetailLines, AlignValuesAfterTheLongestLabel) {
    std::vector<DetailField> fields = {{"name", "web-1"}, {"last seen", "2024-05-01T12:34:56Z"}, {"owner", "-"}};
    EXPECT_EQ(format_field_lines(fields), "name:      web-1\nlast seen: 2024-05-01T12:34:56Z\nowner:     -\n");
    EXPECT_EQ(render_detail_lines({{"a", "1"}}, 3), "a:   1\n");
    EXPECT_EQ(format_field_lines({}), "");
}

TEST(AgentTable, SyncReasonRevisionsAndFlags) {
    Json list = parse(R"([{"host_name": "web-1", "kind": "vector", "version": "0.40", "health": "ok",
                           "sync": "drift", "sync_reason": "config mismatch", "desired": {"revision": 7},
                           "applied": {"revision": 6}, "pending_approval": true, "quarantined": true},
                          {"host_name": "db", "desired": {"revision": "7"}, "applied": {"revision": 18446744073709551615}}])");
    EXPECT_EQ(format_agent_table(list),
              "HOST   KIND    VERSION  HEALTH  SYNC                     DESIRED  APPLIED  FLAGS\n"
              "web-1  vector  0.40     ok      drift (config mismatch)  r7       r6       pending-approval,quarantined\n"
              "db     -       -        -       -                        -        -        -\n");
}

TEST(SmallHelpers, ReferencesPathsAndEnvFiles) {
    EXPECT_EQ(revision_hash_text(parse(R"({"revision": 12, "hash": "0123456789abcdef"})")), "r12 0123456789ab");
    EXPECT_EQ(revision_hash_text(parse(R"({"hash": "abc"})")), "abc");
    EXPECT_EQ(revision_hash_text(parse(R"({"revision": 3})")), "r3 -");
    EXPECT_EQ(revision_hash_text(parse("null")), "-");
    EXPECT_EQ(collect_attr_keys(parse(R"([{"attrs": {"b": 1, "a": 2}}, {"x": 1}, {"attrs": {"a": 3}}])")),
              (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(object_ref_text("Template/nginx"), "template:nginx");
    EXPECT_EQ(object_ref_text("Layer"), "layer:");

    std::string env = "OTHER=1\r\nTOKEN=  abc \r\nTOKEN=later\n";
    EXPECT_EQ(env_file_value(env, "TOKEN"), "abc");
    EXPECT_EQ(env_file_value("TOKEN=  \nTOKEN=x\n", "TOKEN"), std::nullopt);
    EXPECT_EQ(env_file_value("TOKENS=1\n", "TOKEN"), std::nullopt);
    EXPECT_EQ(env_file_value("", "TOKEN"), std::nullopt);
}

}  // namespace
}  // namespace wm::output
