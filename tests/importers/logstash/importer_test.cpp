#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../api/temp_dir.hpp"
#include "wm/core/json.hpp"
#include "wm/importers/logstash/importer.hpp"
#include "wm/importers/logstash/parser.hpp"

namespace {

using namespace wm::importers::logstash;
using wm::Json;
using wm::api::testing::TempDir;
using wm::importers::ImportedLayer;
using wm::importers::ImportOptions;
using wm::importers::ParseError;
namespace fs = std::filesystem;

const char* const kRename = " (ids are [a-z0-9_-], unique; wendlemarch* is reserved)";

// The instances and notes of one file, walked as the importer walks it.
LogstashFileContext walk(LogstashImportState& state, std::string_view text, bool escapes = false) {
    auto config = parse_lscl_config(text, escapes);
    EXPECT_TRUE(config.ok()) << config.error().message();
    LogstashFileContext file;
    file.escapes = escapes;
    if (!config.ok()) return file;
    for (const LsclSection& section : config->sections) walk_lscl_statements(file, state, section.items, section.kind, {});
    return file;
}

LogstashFileContext walk(std::string_view text, bool escapes = false) {
    LogstashImportState state;
    return walk(state, text, escapes);
}

Json options_of(const LogstashFileContext& file, const std::string& key) {
    const auto it = file.instances.find(key);
    if (it == file.instances.end()) {
        ADD_FAILURE() << "no instance " << key << " in " << wm::json::to_compact(file.instances);
        return Json::object();
    }
    return (*it)["options"];
}

constexpr std::string_view kPipeline = R"(# Shipping web logs
input {
  beats { port => 5044 id => "Main Beats" }
  if [env] == "dev" { file { path => "/var/log/app/*.log" } }
}
filter {
  grok { match => { "message" => "%{COMBINEDAPACHELOG}" } }
  if [type] == "nginx" {
    grok { match => { "message" => "%{NGINX}" } tag_on_failure => ["_nginx"] }
    if [status] >= 500 { mutate { add_tag => "error" } } else { mutate { add_tag => "ok" } }
  } else if [type] == "syslog" {
    date { match => ["timestamp", "ISO8601"] }
  } else {
    drop {}
  }
}
output {
  if "error" in [tags] { stdout { codec => rubydebug id => wendlemarch_out } }
  elasticsearch { hosts => ["https://es:9200"] index => "web-@{wendlemarch.host}" ssl => true }
}
)";

TEST(LogstashImporter, MapsPluginsConditionsAndOrder) {
    LogstashFileContext file = walk(kPipeline);
    std::vector<std::string> keys;
    for (const auto& [key, value] : file.instances.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"filter.date.date", "filter.drop.drop", "filter.grok.grok",
                                              "filter.grok.grok-2", "filter.mutate.mutate", "filter.mutate.mutate-2",
                                              "input.beats.main-beats", "input.file.file",
                                              "output.elasticsearch.elasticsearch",
                                              "output.stdout.c_wendlemarch_out"}));

    EXPECT_EQ(options_of(file, "input.beats.main-beats"), Json::parse(R"({"port": 5044})"));
    EXPECT_EQ(options_of(file, "filter.grok.grok"),
              Json::parse(R"({"match": {"message": "%{COMBINEDAPACHELOG}"}, "order": 0})"));
    const Json grok2 = options_of(file, "filter.grok.grok-2");
    EXPECT_EQ(grok2["order"], 10);
    EXPECT_EQ(grok2["when"], "[type] == \"nginx\"");
    EXPECT_EQ(options_of(file, "filter.mutate.mutate")["when"], "([type] == \"nginx\") and ([status] >= 500)");
    EXPECT_EQ(options_of(file, "filter.mutate.mutate-2")["when"], "([type] == \"nginx\") and !([status] >= 500)");
    EXPECT_EQ(options_of(file, "filter.date.date")["when"], "!([type] == \"nginx\") and ([type] == \"syslog\")");
    EXPECT_EQ(options_of(file, "filter.drop.drop"),
              Json::parse(R"j({"when": "!([type] == \"nginx\") and !([type] == \"syslog\")", "order": 50})j"));
    EXPECT_EQ(options_of(file, "output.stdout.c_wendlemarch_out"),
              Json::parse(R"({"codec": "rubydebug", "when": "\"error\" in [tags]"})"));
    EXPECT_FALSE(options_of(file, "output.elasticsearch.elasticsearch").contains("order"));
    EXPECT_EQ(options_of(file, "output.elasticsearch.elasticsearch")["ssl"], true);
    EXPECT_FALSE(options_of(file, "input.file.file").contains("when"));

    EXPECT_EQ(file.notes, (std::vector<std::string>{
                              std::string("input beats id Main Beats: renamed to main-beats") + kRename,
                              "input.file.file: inputs take no condition; [env] == \"dev\" dropped",
                              std::string("output stdout id wendlemarch_out: renamed to c_wendlemarch_out") + kRename,
                              "output.elasticsearch.elasticsearch: option index holds the reserved text @{wendlemarch",
                          }));
}

TEST(LogstashImporter, JoinsConditions) {
    using C = LogstashCondition;
    EXPECT_EQ(join_conditions({C{"[a]", false}}), "[a]");
    EXPECT_EQ(join_conditions({C{"[a]", true}}), "!([a])");
    EXPECT_EQ(join_conditions({C{"[a]", false}, C{"[b]", true}}), "([a]) and !([b])");

    // An else under a single if, and a filter inside a nested else.
    LogstashFileContext file = walk("filter { if [a] { } else { mutate {} if [b] {} else { drop {} } } }");
    EXPECT_EQ(options_of(file, "filter.mutate.mutate")["when"], "!([a])");
    EXPECT_EQ(options_of(file, "filter.drop.drop")["when"], "!([a]) and !([b])");
}

TEST(LogstashImporter, InstanceNamesFromIds) {
    struct Case {
        const char* plugin;
        const char* key;
        const char* renamed_to;  // null: no note
    };
    const Case cases[] = {
        {"beats { id => \"Main Beats\" }", "input.beats.main-beats", "main-beats"},
        {"beats { id => \"!!!\" }", "input.beats.beats", "beats"},
        {"beats { id => wendlemar }", "input.beats.wendlemar", nullptr},
        {"beats { id => \"wendlemarch\" }", "input.beats.c_wendlemarch", "c_wendlemarch"},
        {"beats { id => 42 }", "input.beats.42", nullptr},
        {"beats { id => -4.5 }", "input.beats.4-5", "4-5"},
        {"beats { id => [\"a\"] }", "input.beats.a", "a"},
        {"beats { id => \"a_b-c\" }", "input.beats.a_b-c", nullptr},
        {"beats { }", "input.beats.beats", nullptr},
    };
    for (const Case& c : cases) {
        LogstashFileContext file = walk("input { " + std::string(c.plugin) + " }");
        EXPECT_TRUE(file.instances.contains(c.key)) << c.plugin << ": " << wm::json::to_compact(file.instances);
        EXPECT_EQ(file.notes.size(), c.renamed_to ? 1u : 0u) << c.plugin;
        if (c.renamed_to && !file.notes.empty()) {
            EXPECT_NE(file.notes[0].find(std::string(": renamed to ") + c.renamed_to + " ("), std::string::npos)
                << file.notes[0];
        }
    }

    // Names are taken across sections and files; only an id's change is noted.
    LogstashImportState state;
    LogstashFileContext first = walk(state, "input { beats {} } output { beats {} beats { id => beats } }");
    LogstashFileContext second = walk(state, "filter { mutate { id => \"beats\" } }");
    EXPECT_TRUE(first.instances.contains("input.beats.beats"));
    EXPECT_TRUE(first.instances.contains("output.beats.beats-2"));
    EXPECT_TRUE(first.instances.contains("output.beats.beats-3"));
    EXPECT_EQ(first.notes, (std::vector<std::string>{std::string("output beats id beats: renamed to beats-3") + kRename}));
    EXPECT_TRUE(second.instances.contains("filter.mutate.beats-4"));
    EXPECT_EQ(second.notes.size(), 1u);
}

TEST(LogstashImporter, SkipsPluginNamesThatCannotBeKeysWithoutTakingAnOrder) {
    LogstashFileContext file = walk("filter { Grok {} my-plugin {} mutate {} }");
    EXPECT_EQ(file.notes, (std::vector<std::string>{
                              "filter plugin Grok: not a plugin name Wendlemarch keys; skipped",
                              "filter plugin my-plugin: not a plugin name Wendlemarch keys; skipped",
                          }));
    EXPECT_EQ(options_of(file, "filter.mutate.mutate"), Json::parse(R"({"order": 0})"));
}

TEST(LogstashImporter, ReservedTextOnlyInTopLevelStrings) {
    LogstashFileContext file = walk(
        R"(output { http { url => "https://x/@{wendlemarch.host}" headers => { "h" => "@{wendlemarch}" } tags => ["@{wendlemarch}"] } })");
    EXPECT_EQ(file.notes,
              (std::vector<std::string>{"output.http.http: option url holds the reserved text @{wendlemarch"}));
    EXPECT_EQ(options_of(file, "output.http.http")["url"], "https://x/@{wendlemarch.host}");
}

TEST(LogstashImporter, EscapesApplyToStringOptions) {
    EXPECT_EQ(options_of(walk(R"(filter { mutate { replace => { "m" => "a\tb" } } })"), "filter.mutate.mutate")["replace"]["m"],
              "a\\tb");
    EXPECT_EQ(options_of(walk(R"(filter { mutate { replace => { "m" => "a\tb" } } })", true),
                         "filter.mutate.mutate")["replace"]["m"],
              "a\tb");
}

TEST(LogstashImporter, FileLayerWithCredentialsAsSecrets) {
    LogstashImportState state;
    auto layer = import_logstash_file(state, "web.conf", R"(output {
  elasticsearch { user => "elastic" password => "changeme" hosts => ["https://es:9200"] }
  elasticsearch { id => "backup" password => "${ES_PWD}" }
})",
                                      ImportOptions{}, false);
    ASSERT_TRUE(layer.ok()) << layer.error().message();
    EXPECT_EQ(layer->source, "web.conf");
    EXPECT_EQ(layer->path, "layers/imported/web.toml");
    EXPECT_EQ(layer->instances,
              (std::vector<std::string>{"output.elasticsearch.backup", "output.elasticsearch.elasticsearch"}));
    EXPECT_EQ(layer->text.find("changeme"), std::string::npos) << layer->text;
    EXPECT_NE(layer->text.find("${ES_PWD}"), std::string::npos) << layer->text;
    EXPECT_NE(layer->text.find("agentKind = \"logstash\""), std::string::npos) << layer->text;
    ASSERT_EQ(layer->secrets.size(), 1u);
    EXPECT_NE(layer->secrets[0].find("password"), std::string::npos);
    EXPECT_EQ(layer->files.size(), 1u);
}

TEST(LogstashImporter, FileErrors) {
    struct Case {
        std::string text;
        std::string error;
        std::optional<std::uint32_t> line;
    };
    const Case cases[] = {
        {"filter {",
         "p.conf: Expected one of \"#\", \"'\", \"if\", \"}\", '\"', [ \\t\\r\\n], [A-Za-z0-9_-] at line 1, column 9", 1},
        {"# only a comment\n", "p.conf: no plugins", std::nullopt},
        {"", "p.conf: no plugins", std::nullopt},
        {"filter { if [a] { } }\ninput { My-Input {} }", "p.conf: no plugins", std::nullopt},
        {std::string(10000, '[').insert(0, "input { x { a => "),
         "p.conf: nesting deeper than 100 levels at line 1, column 118", 1},
    };
    for (const Case& c : cases) {
        LogstashImportState state;
        auto layer = import_logstash_file(state, "p.conf", c.text, ImportOptions{}, false);
        ASSERT_FALSE(layer.ok()) << c.text.substr(0, 40);
        EXPECT_EQ(layer.error().message(), c.error);
        const auto* parse = layer.error().find_payload<ParseError>();
        EXPECT_EQ(parse ? parse->line : std::nullopt, c.line) << c.error;
    }
    std::string deep = "filter {\n";
    for (int i = 0; i < 10000; ++i) deep += "if [a] {\n";
    LogstashImportState state;
    auto layer = import_logstash_file(state, "deep.conf", deep, ImportOptions{}, false);
    ASSERT_FALSE(layer.ok());
    EXPECT_EQ(layer.error().message(), "deep.conf: nesting deeper than 100 levels at line 102, column 8");
}

std::vector<std::string> sources(const std::vector<ImportedLayer>& layers) {
    std::vector<std::string> out;
    for (const ImportedLayer& layer : layers) out.push_back(layer.source + " " + layer.path);
    return out;
}

TEST(LogstashImporter, DirectoryOfConfigFiles) {
    TempDir dir;
    dir.write("conf.d/b.conf", "filter { mutate { id => shared } }");
    dir.write("conf.d/a.conf", "filter { grok { id => shared } }");
    dir.write("conf.d/a.txt", "output { stdout {} }");
    dir.write("conf.d/a.conf~", "not a pipeline");
    dir.write("conf.d/old/c.conf", "not a pipeline");
    auto layers = import_logstash(dir / "conf.d", ImportOptions{}, false);
    ASSERT_TRUE(layers.ok()) << layers.error().message();
    EXPECT_EQ(sources(*layers), (std::vector<std::string>{"a.conf layers/imported/a.toml",
                                                          "a.txt layers/imported/a-2.toml",
                                                          "b.conf layers/imported/b.toml"}));
    EXPECT_NE((*layers)[1].text.find("name = \"imported-a-2\""), std::string::npos) << (*layers)[1].text;
    // The id taken in a.conf is renamed in b.conf, and order counts on.
    EXPECT_EQ((*layers)[2].instances, (std::vector<std::string>{"filter.mutate.shared-2"}));
    EXPECT_EQ((*layers)[2].warnings.at(0), std::string("filter mutate id shared: renamed to shared-2") + kRename);
    EXPECT_NE((*layers)[2].text.find("order = 10"), std::string::npos) << (*layers)[2].text;

    // A single file, reached through a link, is imported whatever its name.
    fs::create_symlink(dir / "conf.d/b.conf", dir / "pipeline");
    auto single = import_logstash(dir / "pipeline", ImportOptions{}, false);
    ASSERT_TRUE(single.ok()) << single.error().message();
    EXPECT_EQ(sources(*single), (std::vector<std::string>{"pipeline layers/imported/pipeline.toml"}));
    EXPECT_EQ((*single)[0].instances, (std::vector<std::string>{"filter.mutate.shared"}));
}

TEST(LogstashImporter, DirectoryErrors) {
    TempDir dir;
    fs::create_directories(dir / "empty/sub");
    dir.write("empty/x.conf~", "input { beats {} }");
    dir.write("bad/a.conf", "input { beats {} }");
    dir.write("bad/b.conf", "# nothing here\n");
    dir.write("bad/c.conf", "input {");

    auto empty = import_logstash(dir / "empty", ImportOptions{}, false);
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().message(), (dir / "empty").string() + ": no config files");

    auto bad = import_logstash(dir / "bad", ImportOptions{}, false);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message(), "b.conf: no plugins");

    auto missing = import_logstash(dir / "missing", ImportOptions{}, false);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(), "reading " + (dir / "missing").string());
    EXPECT_NE(missing.error().full_text().find("No such file"), std::string::npos);
}

}  // namespace
