#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "wm/commands/families.hpp"
#include "wm/commands/registry.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

TEST(Registry, WalkPathsAreExactlyTheRowsWithAnEffect) {
    std::vector<RegistryEntry> entries = registry_entries();
    std::set<std::string> walked, table;
    for (const RegistryEntry& e : entries) {
        EXPECT_TRUE(walked.insert(e.name).second) << "listed twice: " << e.name;
        EXPECT_EQ(e.name.find("help"), std::string::npos) << e.name;
    }
    for (Family family : families()) {
        for (const CommandRow& row : family) {
            if (row.effect) {
                EXPECT_TRUE(table.insert(std::string(row.path)).second) << row.path;
            }
        }
    }
    EXPECT_EQ(entries.size(), 183u);
    EXPECT_EQ(walked, table);
}

TEST(Registry, WalkOrderFollowsTheGrammar) {
    std::vector<RegistryEntry> entries = registry_entries();
    std::vector<std::string> first;
    for (std::size_t i = 0; i < 6; ++i) first.push_back(entries[i].name);
    EXPECT_EQ(first, (std::vector<std::string>{"login", "context list", "context use", "commands", "spec pull", "status"}));
    auto pos = [&](std::string_view name) {
        return std::find_if(entries.begin(), entries.end(), [&](const RegistryEntry& e) { return e.name == name; }) -
               entries.begin();
    };
    EXPECT_LT(pos("agents"), pos("agents summary"));
    EXPECT_LT(pos("agents summary"), pos("agents pipelines"));
    EXPECT_LT(pos("agent diagnostics request"), pos("agent revoke-credential"));
    EXPECT_EQ(pos("team member"), static_cast<long>(entries.size()));
    EXPECT_EQ(pos("context"), static_cast<long>(entries.size()));
    EXPECT_EQ(pos("spec"), static_cast<long>(entries.size()));
    EXPECT_LT(pos("team member add"), static_cast<long>(entries.size()));
}

TEST(Registry, EffectsAssistantFlagsAndUsage) {
    std::vector<RegistryEntry> entries = registry_entries();
    auto find = [&](std::string_view name) -> const RegistryEntry& {
        return *std::find_if(entries.begin(), entries.end(), [&](const RegistryEntry& e) { return e.name == name; });
    };
    struct Case {
        const char* name;
        CommandEffect effect;
        bool assistant;
    };
    for (const Case& c : {Case{"login", CommandEffect::RemoteRead, false}, Case{"commands", CommandEffect::LocalRead, false},
                          Case{"context list", CommandEffect::LocalRead, false},
                          Case{"context use", CommandEffect::LocalStage, false},
                          Case{"status", CommandEffect::LocalRead, true},
                          Case{"agent enroll", CommandEffect::RemoteWrite, false},
                          Case{"suite run", CommandEffect::RemoteRun, true},
                          Case{"changeset submit", CommandEffect::RemoteStage, true}}) {
        EXPECT_EQ(find(c.name).effect, c.effect) << c.name;
        EXPECT_EQ(find(c.name).assistant, c.assistant) << c.name;
    }
    EXPECT_EQ(assistant_registry_entries().size(), 108u);
    EXPECT_EQ(find("spec pull").usage, "wendlectl spec pull [OPTIONS] [DIR]");
    EXPECT_EQ(find("validate").usage, "wendlectl validate [OPTIONS] [PATHS]...");
    EXPECT_EQ(find("login").usage, "wendlectl login [OPTIONS] <SERVER>");
    EXPECT_EQ(find("agents").usage, "wendlectl agents [OPTIONS] [COMMAND]");
    EXPECT_EQ(find("team member add").usage, "wendlectl team member add [OPTIONS] <TEAM> <USER>");
    EXPECT_EQ(find("tenant show").about, "Limits and usage");

    for (const RegistryEntry& e : entries) {
        ASSERT_GE(e.args.size(), 3u) << e.name;
        const RegistryArg& out = e.args[e.args.size() - 3];
        const RegistryArg& no_wait = e.args[e.args.size() - 2];
        const RegistryArg& context = e.args.back();
        EXPECT_EQ(out.name, "output");
        EXPECT_EQ(out.short_name, 'o');
        EXPECT_EQ(out.values, (std::vector<std::string>{"table", "json"}));
        EXPECT_EQ(out.default_value, "table");
        EXPECT_EQ(no_wait.name, "no_wait");
        EXPECT_FALSE(no_wait.takes_value);
        EXPECT_EQ(no_wait.default_value, "false");
        EXPECT_EQ(context.name, "context");
        EXPECT_EQ(context.default_value, std::nullopt);
        // The built-in help and version flags never show; an option that takes a
        // value may be called version (`agents --version VERSION`).
        for (const RegistryArg& a : e.args) {
            EXPECT_TRUE(a.name != "help" && !(a.name == "version" && !a.takes_value)) << e.name;
        }
    }
    const RegistryArg& paths = find("validate").args.front();
    EXPECT_EQ(paths.name, "paths");
    EXPECT_TRUE(paths.positional && paths.takes_value && paths.multiple && !paths.required);
    EXPECT_EQ(paths.help, "Only report diagnostics of these files");
}

TEST(Registry, JsonDocumentShape) {
    Json doc = registry_document(false);
    std::vector<std::string> keys;
    for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"commands", "global_args", "program", "version"}));
    EXPECT_EQ(doc["program"], "wendlectl");
    EXPECT_EQ(doc["version"], "1.1.0");
    EXPECT_EQ(doc["commands"].size(), 183u);
    EXPECT_EQ(json::to_compact(doc["global_args"]),
              R"([{"default":"table","help":"Output format: tables for people, or the API response unchanged",)"
              R"("long":"output","multiple":false,"name":"output","positional":false,"required":false,"short":"o",)"
              R"("takes_value":true,"values":["table","json"]},)"
              R"({"default":"false","help":"Print the operation id instead of waiting for long operations",)"
              R"("long":"no-wait","multiple":false,"name":"no_wait","positional":false,"required":false,)"
              R"("takes_value":false},)"
              R"({"help":"Context to use instead of the current one","long":"context","multiple":false,)"
              R"("name":"context","positional":false,"required":false,"takes_value":true}])");
    const Json& commands_entry = doc["commands"][3];
    EXPECT_EQ(commands_entry["name"], "commands");
    EXPECT_EQ(json::to_compact(commands_entry["args"][0]),
              R"j({"default":"false","help":"Print the registry as JSON (for the browser assistant)","long":"json",)j"
              R"j("multiple":false,"name":"json","positional":false,"required":false,"takes_value":false})j");
    for (const Json& e : doc["commands"]) {
        for (const char* key : {"about", "args", "assistant", "effect", "name", "usage"}) {
            EXPECT_TRUE(e.contains(key)) << key;
        }
        EXPECT_EQ(e.size(), 6u);
    }

    Json assistant = registry_document(true);
    EXPECT_EQ(assistant["program"], "wm");
    EXPECT_EQ(assistant["commands"].size(), 108u);
    for (const Json& e : assistant["commands"]) {
        EXPECT_EQ(e["assistant"], true);
        EXPECT_NE(e["effect"], "remote-write");
    }
}

}  // namespace
}  // namespace wm::commands

namespace wm::commands {
namespace {

TEST(RegistryDeathTest, APathWithoutARowStopsTheProgram) {
    cli::Command cmd("nope");
    EXPECT_DEATH(RegistryEntry::from_command("nope", cmd, "wendlectl"), "command nope has no row in the command tables");
}

}  // namespace
}  // namespace wm::commands
