#include <gtest/gtest.h>

#include "temp_dir.hpp"
#include "tools/request_budget.hpp"
#include "wm/commands/telegraf_parse.hpp"
#include "wm/core/json.hpp"
#include "wm/plugins/telegraf_protocol.hpp"

namespace wm::commands {
namespace {

using api::testing::TempDir;

plugins::Metric metric(const char* name, const char* tags, const char* fields) {
    plugins::Metric m;
    m.name = name;
    const Json tag_values = json::parse(tags).value();
    const Json field_values = json::parse(fields).value();
    for (const auto& [key, value] : tag_values.items()) m.tags[key] = value.get<std::string>();
    for (const auto& [key, value] : field_values.items()) m.fields[key] = value;
    m.time = "2024-05-01T00:00:00Z";
    return m;
}

plugins::TelegrafParseResponse sample_reply() {
    plugins::TelegrafParseResponse reply;
    reply.telegraf_version = "1.30.2";
    plugins::SampleResult a;
    a.sample = "a.json";
    a.metrics = {metric("cpu", R"({"host":"h1"})", R"({"usage":1,"ok":true})"),
                 metric("cpu", R"({"host":"h2","dc":"x"})", R"({"usage":1.5,"note":"n"})")};
    a.line_protocol = "cpu,host=h1 usage=1i,ok=true 1\ncpu,dc=x,host=h2 usage=1.5,note=\"n\" 1";
    a.warnings = {"field \"ok\" coerced", "bell\a"};
    plugins::SampleResult b;
    b.sample = "b\x1b[2J.json";
    b.error = "invalid character 'x' looking for beginning of value";
    plugins::SampleResult c;
    c.sample = "c.json";
    c.metrics = {metric("mem", "{}", R"({"used":null,"list":[1]})")};
    c.line_protocol = "mem used=0i 1\n";
    reply.results = {a, b, c};
    return reply;
}

TEST(TelegrafParseOutput, TextFormShowsEachResultThenTheSummary) {
    const plugins::TelegrafParseResponse reply = sample_reply();
    const Json summary = summarize_telegraf_results(reply.results);
    EXPECT_EQ(json::to_compact(summary),
              R"({"errors":1,"field_keys":["list","note","ok","usage","used"],"metrics":3,"tag_keys":["dc","host"],)"
              R"("type_conflicts":{"usage":["float","integer"]}})");
    EXPECT_EQ(telegraf_parse_text(reply, summary),
              "# a.json\n"
              "cpu,host=h1 usage=1i,ok=true 1\n"
              "cpu,dc=x,host=h2 usage=1.5,note=\"n\" 1\n"
              "# warning: field \"ok\" coerced\n"
              "# warning: bell\\x07\n"
              "# b\\x1b[2J.json\n"
              "# error: invalid character 'x' looking for beginning of value\n"
              "# c.json\n"
              "mem used=0i 1\n"
              "# telegraf 1.30.2: 3 metric(s); tags: dc,host; fields: list,note,ok,usage,used\n"
              "# type conflict: usage is float,integer\n");
}

TEST(TelegrafParseOutput, NoResultsGiveTheSummaryLineAlone) {
    plugins::TelegrafParseResponse reply;
    reply.telegraf_version = "1.30.0";
    const Json summary = summarize_telegraf_results(reply.results);
    EXPECT_EQ(telegraf_parse_text(reply, summary), "# telegraf 1.30.0: 0 metric(s); tags: -; fields: -\n");
}

TEST(TelegrafParseOutput, JsonFormCarriesTheSummaryBetweenResultsAndVersion) {
    const plugins::TelegrafParseResponse reply = sample_reply();
    const std::string text = json::to_pretty(telegraf_parse_json(reply, summarize_telegraf_results(reply.results)));
    const std::size_t results = text.find("\n  \"results\"");
    const std::size_t summary = text.find("\n  \"summary\"");
    const std::size_t version = text.find("\n  \"telegraf_version\"");
    ASSERT_NE(summary, std::string::npos);
    EXPECT_LT(results, summary);
    EXPECT_LT(summary, version);
    EXPECT_NE(text.find("\"b\\u001b[2J.json\""), std::string::npos);  // JSON keeps the text
}

TEST(TelegrafParseRequest, ModuleAndSampleNames) {
    EXPECT_EQ(telegraf_module_name("parquet"), "parsers-parquet");
    EXPECT_EQ(telegraf_module_name("Parquet"), "parsers");
    EXPECT_EQ(telegraf_module_name("json_v2"), "parsers");

    const std::pair<const char*, const char*> names[] = {
        {"a.json", "a.json"}, {"dir/sub/a.json", "a.json"}, {"/abs/b.csv", "b.csv"}, {"dir/", "dir"},
        {"dir/.", "dir"},     {".", ""},                    {"..", ""},             {"x/..", ""},
        {"bad\xff.json", "bad\xef\xbf\xbd.json"},
    };
    for (const auto& [written, name] : names) EXPECT_EQ(sample_name(written), name) << written;
}

TEST(TelegrafParseRequest, ReadsTheFilesRelativeToTheWorkingDirectory) {
    TempDir dir;
    dir.write("p.toml", "data_format = \"json\"\n");
    dir.write("in/a.json", std::string("{\"a\":1}\0\xff", 9));
    dir.write("other/a.json", "[]");
    TelegrafParseArgs args;
    args.parser = "json";
    args.config = "p.toml";
    args.metric_name = "m";
    args.samples = {"in/a.json", dir / "other/a.json"};
    const plugins::TelegrafParseRequest request = build_telegraf_parse_request(args, dir.path());
    EXPECT_EQ(request.to_json(),
              R"({"abi":1,"parser":"json","config_toml":"data_format = \"json\"\n","metric_name":"m",)"
              R"("samples":[{"name":"a.json","data_b64":"eyJhIjoxfQD/"},{"name":"a.json","data_b64":"W10="}]})");

    args.samples.push_back("missing.json");
    try {
        build_telegraf_parse_request(args, dir.path());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), (dir / "missing.json").string() + ": No such file or directory (os error 2)");
    }
}

TEST(RequestBudget, RefusesFilesBeyondTheLimitBeforeReadingThem) {
    TempDir dir;
    const auto a = dir.write("a", std::string(6, 'a'));
    const auto b = dir.write("b", std::string(3, 'b'));
    using tools::RequestBudget;
    auto refusal = [](const std::filesystem::path& p) {
        return p.string() + ": the files make the request larger than 10 bytes";
    };

    RequestBudget budget(10);
    budget.check_sizes({{a}, {b, RequestBudget::Form::Text}, {dir / "missing"}});  // 6 + 3
    try {
        budget.check_sizes({{a}, {b, RequestBudget::Form::Base64}});  // 6 + 4 fits, one more byte does not
        budget.check_sizes({{a}, {dir.write("c", "cccc"), RequestBudget::Form::Base64}});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), refusal(dir / "c"));
    }

    // Reading counts what it read, whatever the sizes said before.
    EXPECT_EQ(budget.read_text(a), "aaaaaa");
    EXPECT_EQ(budget.read_bytes(b), "bbb");  // 4 in Base64: 10 used
    try {
        budget.read_text(dir.write("d", "d"));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), refusal(dir / "d"));
    }
    EXPECT_EQ(RequestBudget(10).read_text(dir.write("e", "")), "");
    EXPECT_EQ(tools::base64_length(0), 0u);
    EXPECT_EQ(tools::base64_length(4), 8u);
}

}  // namespace
}  // namespace wm::commands
