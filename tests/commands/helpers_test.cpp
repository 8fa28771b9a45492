#include <gtest/gtest.h>

#include "wm/commands/helpers.hpp"
#include "wm/commands/api_paths.hpp"
#include "wm/commands/rollout.hpp"
#include "wm/commands/waiting_groups.hpp"
#include "wm/commands/usage_agents.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

Json parse(std::string_view text) { return json::parse(text).value(); }

TEST(SmallHelpers, OwnersAndOptions) {
    EXPECT_EQ(owner_or_unowned(std::nullopt), "unowned");
    EXPECT_EQ(owner_or_unowned(std::string()), "");
    EXPECT_EQ(owner_or_unowned(std::string("qa")), "qa");

    EXPECT_EQ(upper_case_option(std::string("warn straße")), "WARN STRASSE");
    EXPECT_EQ(upper_case_option(std::nullopt), std::nullopt);

    EXPECT_EQ(selector_json_option(std::nullopt), std::nullopt);
    EXPECT_EQ(selector_json_option(LabelSelector::parse("env=prod").value()),
              LabelSelector::parse("env=prod").value().to_json_value());
}

TEST(SmallHelpers, TelegrafEnvText) {
    EXPECT_EQ(telegraf_env_text(std::string("A=1\n"), parse(R"({"token":"t"})")), "A=1\n");
    EXPECT_EQ(telegraf_env_text(std::nullopt, parse(R"({"token":"t0k","instance_id":"i-1"})")),
              "TELEGRAF_CONTROLLER_TOKEN=t0k\nWENDLEMARCH_INSTANCE_ID=i-1\n");
    EXPECT_EQ(telegraf_env_text(std::nullopt, parse(R"({"instance_id":5})")),
              "TELEGRAF_CONTROLLER_TOKEN=\nWENDLEMARCH_INSTANCE_ID=\n");
    EXPECT_EQ(telegraf_env_text(std::nullopt, parse("[]")), "TELEGRAF_CONTROLLER_TOKEN=\nWENDLEMARCH_INSTANCE_ID=\n");
}

TEST(SmallHelpers, AbsolutePaths) {
    std::filesystem::path base = "/work/copy";
    EXPECT_EQ(absolute_path_text(base, std::nullopt), std::nullopt);
    EXPECT_EQ(absolute_path_text(base, std::filesystem::path("certs/a.pem")), "/work/copy/certs/a.pem");
    EXPECT_EQ(absolute_path_text(base, std::filesystem::path("./x/../b.pem")), "/work/copy/b.pem");
    EXPECT_EQ(absolute_path_text(base, std::filesystem::path("/etc/./wm/../tls.key")), "/etc/tls.key");
    EXPECT_EQ(absolute_path_text(base, std::filesystem::path("..")), "/work");
}

TEST(SmallHelpers, CsvExtension) {
    struct Case {
        std::optional<std::string> extension;
        bool csv;
    };
    const Case cases[] = {{"csv", true},  {"CSV", true},  {"cSv", true},          {"csvx", false},
                          {"tsv", false}, {"", false},    {std::nullopt, false},  {"cs\xff", false},
                          {"c\u017fv", false}};
    for (const Case& c : cases) EXPECT_EQ(is_csv_extension(c.extension), c.csv) << c.extension.value_or("(none)");
    EXPECT_TRUE(is_csv_path("/data/hosts.CSV"));
    EXPECT_FALSE(is_csv_path("/data/hosts.csvx"));
    EXPECT_FALSE(is_csv_path("/data/csv"));
    EXPECT_FALSE(is_csv_path("/data/.csv"));
}

TEST(SmallHelpers, PathFileEntry) {
    EXPECT_EQ(path_file_json_entry(std::nullopt, {"t.toml", "m.toml"}), std::nullopt);
    EXPECT_EQ(path_file_json_entry(std::string("monitors/m.toml"), {"tests/t.toml", "monitors/m.toml"}),
              parse(R"({"file":"monitors/m.toml","path":"monitors/m.toml"})"));
    EXPECT_EQ(path_file_json_entry(std::string("p"), {}), parse(R"({"file":"","path":"p"})"));
}

TEST(RolloutTexts, ApiPaths) {
    EXPECT_EQ(connection_api_path("my conn/1"), "/api/v1/connections/my%20conn%2F1");
    EXPECT_EQ(rollout_api_path("ro-7"), "/api/v1/rollouts/ro-7");
    EXPECT_EQ(agent_api_path(parse(R"({"id": "a-1"})")), "/api/v1/agents/a-1");
    EXPECT_EQ(agent_api_path(parse(R"({"id": "a/b c"})")), "/api/v1/agents/a%2Fb%20c");
    EXPECT_EQ(agent_api_path(parse(R"({"id": 1})")), "/api/v1/agents/");
}

TEST(RolloutTexts, WaitingGroups) {
    std::set<std::string> reported{"runner"};
    std::vector<std::string> texts = waiting_group_texts(
        {{"runner", "waiting for a runner", {"checkout"}},
         {"env", "-", {"a", "b", "c"}},
         {"lock", "-", {"a", "b"}}},
        reported);
    EXPECT_EQ(texts, (std::vector<std::string>{"checkout: waiting for a runner", "3 cases -", "2 cases -"}));
    EXPECT_EQ(reported, (std::set<std::string>{"env", "lock", "runner"}));

    EXPECT_TRUE(waiting_group_texts({}, reported).empty());
    EXPECT_EQ(reported.size(), 3u);
}

TEST(UsageAgents, KeepsAgentsWithObservations) {
    Json answer = parse(R"({"items":[
        {"id":"a","runner":{"usage":{}}},
        {"id":"b","runner":{"usage":null}},
        {"id":"c"},
        {"id":"d","runner":"x"},
        {"id":"e","runner":{"usage":false},"extra":[1]},
        7]})");
    Json before = answer;
    std::vector<Json> kept = items_of(answer);
    EXPECT_EQ(answer, before);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], answer["items"][0]);
    EXPECT_EQ(kept[1], answer["items"][4]);
    for (const char* other : {"{}", "[]", R"({"items":{}})", "null"}) EXPECT_TRUE(items_of(parse(other)).empty());
}

}  // namespace
}  // namespace wm::commands
