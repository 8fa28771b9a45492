#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../api/temp_dir.hpp"
#include "wm/core/json.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/importers/telegraf/telegraf.hpp"

namespace {

using namespace wm::importers;
using namespace wm::importers::telegraf;
using wm::Json;
using wm::api::testing::TempDir;

Json spec_of(const ImportedLayer& layer) {
    auto doc = wm::read_toml(layer.text);
    if (!doc) return Json("unreadable: " + doc.error().full_text());
    return (*doc)["spec"];
}

ImportedLayer build(const std::string& text) {
    auto layer = build_telegraf_layer("telegraf.conf", "imported-telegraf", "layers/imported/telegraf.toml", text,
                                      ImportOptions{});
    if (!layer) ADD_FAILURE() << layer.error().full_text();
    return layer ? std::move(layer).value() : ImportedLayer{};
}

TEST(TelegrafLayer, AgentTagsAndPlugins) {
    ImportedLayer layer = build(R"(
[global_tags]
  dc = "east"
  rack = 12
  up = true
  since = 2024-01-02

[agent]
  interval = "10s"
  alias = "stays"

[[inputs.cpu]]
  percpu = true
[[inputs.cpu]]
  alias = "2"
[[inputs.cpu]]
  totalcpu = false

[[inputs.exec]]
  alias = "disk"
  commands = ["df"]
[[inputs.exec]]
  alias = "disk"
[[inputs.exec]]
  alias = 7
[[inputs.exec]]
  alias = "***"

[inputs.mem]
[inputs.bad_array]
  x = 1
[[outputs.file]]
  files = ["stdout"]
  started = 1979-05-27T07:32:00Z
)");
    EXPECT_EQ(layer.instances,
              (std::vector<std::string>{"inputs.bad_array", "inputs.cpu", "inputs.cpu.2", "inputs.cpu.3",
                                        "inputs.exec", "inputs.exec.2", "inputs.exec.disk", "inputs.exec.disk-2",
                                        "inputs.mem", "outputs.file", "settings.agent"}));
    EXPECT_EQ(layer.warnings, (std::vector<std::string>{
                                  "inputs.exec.disk-2: alias disk was taken; renamed",
                                  "outputs.file: option started is a TOML date-time; imported as text",
                              }));
    Json spec = spec_of(layer);
    EXPECT_EQ(wm::json::to_compact(spec["tags"]), R"({"dc":"east","rack":"12","since":"2024-01-02","up":"true"})");
    const Json& instances = spec["instances"];
    EXPECT_EQ(wm::json::to_compact(instances["settings.agent"]), R"({"options":{"alias":"stays","interval":"10s"}})");
    EXPECT_FALSE(instances["inputs.exec.2"].contains("options"));  // the numeric alias is dropped: nothing left
    EXPECT_EQ(instances["inputs.cpu"]["options"]["percpu"], true);
    EXPECT_EQ(instances["inputs.cpu.3"]["options"]["totalcpu"], false);
    EXPECT_EQ(instances["outputs.file"]["options"]["started"], "1979-05-27T07:32:00Z");
    EXPECT_EQ(spec["agentKind"], "telegraf");
}

TEST(TelegrafLayer, WarningsInWalkOrder) {
    ImportedLayer layer = build(R"(
inputs = 3
settings = {a = 1}
[[outputs.file]]
[outputs.Bad-Name]
  x = 1
[outputs.n]
[aggregators]
  minmax = 5
  empty = []
  numbers = [1, 2]
[processors]
  Upper = 1
)");
    EXPECT_EQ(layer.instances, (std::vector<std::string>{"outputs.file", "outputs.n"}));
    EXPECT_EQ(layer.warnings, (std::vector<std::string>{
                                  "aggregators.minmax is not a table; skipped",
                                  "top-level inputs is not imported",
                                  "outputs.Bad-Name: plugin name not supported; skipped",
                                  "processors.Upper is not a table; skipped",
                                  "top-level settings is not imported",
                              }));
}

TEST(TelegrafLayer, Errors) {
    ImportOptions options;
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "telegraf.conf: no plugins, [agent] or [global_tags]"},
        {"[other]\nx = 1\n", "telegraf.conf: no plugins, [agent] or [global_tags]"},
        {"[inputs]\n", "telegraf.conf: no plugins, [agent] or [global_tags]"},
    };
    for (const Case& c : cases) {
        auto layer = import_telegraf_config("telegraf.conf", c.text, options);
        ASSERT_FALSE(layer.ok()) << c.text;
        EXPECT_EQ(layer.error().full_text(), c.message);
    }
    auto bad = import_telegraf_config("telegraf.conf", "[agent]\ninterval = \"1s\"\n= oops\n", options);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().full_text().rfind("telegraf.conf: not valid TOML at line 3, column 1: ", 0), 0u)
        << bad.error().full_text();

    auto deep = import_telegraf_config("deep.conf", "[inputs.x]\nv = " + std::string(100, '[') + std::string(100, ']'),
                                       options);
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error().full_text(), "deep.conf: not valid TOML: nesting deeper than 64");
}

TEST(TelegrafLayer, OnlyGlobalTags) {
    ImportedLayer layer = build("[global_tags]\nrack = \"12\"\n");
    EXPECT_TRUE(layer.instances.empty());
    EXPECT_EQ(spec_of(layer)["tags"]["rack"], "12");
}

TEST(TelegrafLayer, CredentialsBecomeSecrets) {
    ImportedLayer layer = build(R"(
[[outputs.influxdb_v2]]
  urls = ["http://127.0.0.1:8086"]
  token = "s3cr3t"
  organization = "org"
)");
    EXPECT_EQ(layer.secrets, std::vector<std::string>{"imported_telegraf_outputs_influxdb_v2_token"});
    ASSERT_EQ(layer.files.size(), 1u);
    EXPECT_EQ(layer.files[0].path, "secrets/imported_telegraf_outputs_influxdb_v2_token.toml");
    EXPECT_EQ(layer.warnings, std::vector<std::string>{"outputs.influxdb_v2: option token is now Secret "
                                                       "imported_telegraf_outputs_influxdb_v2_token: set its value"});
    EXPECT_EQ(spec_of(layer)["instances"]["outputs.influxdb_v2"]["options"]["token"]["secretRef"],
              "imported_telegraf_outputs_influxdb_v2_token");
    EXPECT_EQ(layer.text.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(layer.files[0].text.find("s3cr3t"), std::string::npos);
}

class TelegrafDirectory : public ::testing::Test {
protected:
    TempDir dir;
    ImportOptions options;

    std::vector<std::string> sources(const std::vector<ImportedLayer>& layers) {
        std::vector<std::string> out;
        for (const auto& l : layers) out.push_back(l.source + " " + l.path);
        return out;
    }
};

TEST_F(TelegrafDirectory, FilesOfTheDirectoryAndTelegrafD) {
    dir.write("conf/zz.conf", "[[inputs.mem]]\n");
    dir.write("conf/telegraf.conf", "[[inputs.cpu]]\n");
    dir.write("conf/a.conf", "[[inputs.a]]\n");
    dir.write("conf/telegraf.d/a.conf", "[[inputs.b]]\n");
    dir.write("conf/telegraf.d/cpu.conf", "[[inputs.cpu]]\n");
    // Not taken: wrong extension or case, a hidden name, subdirectories, a directory named *.conf.
    dir.write("conf/main.CONF", "x");
    dir.write("conf/x.conf.bak", "x");
    dir.write("conf/.conf", "x");
    dir.write("conf/sub/d.conf", "x");
    std::filesystem::create_directories(dir / "conf/y.conf");
    std::filesystem::create_symlink(dir / "conf/zz.conf", dir / "conf/telegraf.d/link.conf");

    auto layers = import_telegraf(dir / "conf", options);
    ASSERT_TRUE(layers.ok()) << layers.error().full_text();
    EXPECT_EQ(sources(*layers), (std::vector<std::string>{
                                    "a.conf layers/imported/a.toml",
                                    "telegraf.conf layers/imported/telegraf.toml",
                                    "telegraf.d/a.conf layers/imported/a-2.toml",
                                    "telegraf.d/cpu.conf layers/imported/cpu.toml",
                                    "telegraf.d/link.conf layers/imported/link.toml",
                                    "zz.conf layers/imported/zz.toml",
                                }));
    auto doc = wm::read_toml((*layers)[2].text);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ((*doc)["metadata"]["name"], "imported-a-2");
}

TEST_F(TelegrafDirectory, OneFileWhateverItsName) {
    auto file = dir.write("etc/agent.toml.txt", "[agent]\n");
    auto layers = import_telegraf(file, options);
    ASSERT_TRUE(layers.ok());
    EXPECT_EQ(sources(*layers), std::vector<std::string>{"agent.toml.txt layers/imported/agent.toml.toml"});
}

TEST_F(TelegrafDirectory, Errors) {
    std::filesystem::create_directories(dir / "empty/telegraf.d");
    auto empty = import_telegraf(dir / "empty", options);
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().full_text(), "no *.conf files in " + (dir / "empty").string());
    auto missing = import_telegraf(dir / "missing", options);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().full_text().rfind("reading " + (dir / "missing").string() + ": No such file", 0), 0u)
        << missing.error().full_text();
    dir.write("bad/a.conf", "[agent]\n");
    dir.write("bad/b.conf", "[[inputs.cpu]\n");
    auto layers = import_telegraf(dir / "bad", options);
    ASSERT_FALSE(layers.ok());
    EXPECT_EQ(layers.error().full_text().rfind("b.conf: not valid TOML at line 1, column ", 0), 0u)
        << layers.error().full_text();

    dir.write("latin/a.conf", "[agent]\nx = \"\xe9\"\n");
    auto latin = import_telegraf(dir / "latin", options);
    ASSERT_FALSE(latin.ok());
    EXPECT_EQ(latin.error().full_text(), "reading " + (dir / "latin/a.conf").string() + ": not valid UTF-8");
}

TEST_F(TelegrafDirectory, LocalDuplicateInputs) {
    dir.write("managed/m.conf", "[[inputs.cpu]]\n[[inputs.cpu]]\n[[inputs.mem]]\n[[outputs.file]]\n");
    dir.write("local/a.conf", "[[inputs.cpu]]\n[[outputs.mem]]\n[[outputs.file]]\n");
    dir.write("local/b.conf", "[[inputs.cpu]]\nalias = \"x\"\n");
    auto imported = import_telegraf(dir / "managed", options);
    auto local = import_telegraf(dir / "local", options);
    ASSERT_TRUE(imported.ok() && local.ok());
    EXPECT_EQ(report_local_duplicate_inputs(*imported, *local), 2u);
    EXPECT_EQ((*imported)[0].warnings,
              (std::vector<std::string>{
                  "inputs.cpu: inputs.cpu is also in the local directory (a.conf, b.conf); side by side, Telegraf runs both",
                  "inputs.cpu.2: inputs.cpu is also in the local directory (a.conf, b.conf); side by side, Telegraf runs both",
              }));
    EXPECT_TRUE(layer_defines_input("outputs.mem", (*local)[0]));
    EXPECT_FALSE(layer_defines_input("inputs.mem", (*local)[0]));
}

}  // namespace
