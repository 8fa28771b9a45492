#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../../api/temp_dir.hpp"
#include "wm/core/json.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/importers/hiera/hiera.hpp"

namespace {

using namespace wm::importers;
using namespace wm::importers::hiera;
using wm::Json;
using wm::api::testing::TempDir;
namespace fs = std::filesystem;

Json spec_of(const ImportedLayer& layer) {
    auto doc = wm::read_toml(layer.text);
    if (!doc) return Json("unreadable: " + doc.error().full_text());
    return (*doc)["spec"];
}

std::vector<std::string> paths_of(const HieraImport& result) {
    std::vector<std::string> paths;
    for (const ImportedLayer& layer : result.layers) paths.push_back(layer.path);
    return paths;
}

std::string error_of(const wm::Expected<HieraImport>& result) {
    return result ? std::string("(no error)") : result.error().full_text();
}

constexpr std::string_view kFirstFoundTail =
    " levels with first-found lookup: in Puppet the most specific one replaces the others, as layers they add "
    "up; remove instances a more specific level drops with ensure = \"absent\"";

TEST(HieraPattern, SplitKeepsVariablesAsWrittenAndUnclosedOnesLiteral) {
    using K = PathSegment::Kind;
    EXPECT_EQ(split_path_pattern("nodes/%{trusted.certname}.yaml"),
              (std::vector<PathSegment>{{K::Literal, "nodes/"}, {K::Variable, "trusted.certname"},
                                        {K::Literal, ".yaml"}}));
    EXPECT_EQ(split_path_pattern("%{ ::a }%{}x/%{b"),
              (std::vector<PathSegment>{{K::Variable, " ::a "}, {K::Variable, ""}, {K::Literal, "x/"},
                                        {K::Literal, "%{b"}}));
    EXPECT_TRUE(split_path_pattern("").empty());
}

TEST(HieraPattern, MatchTable) {
    struct Case {
        std::string pattern;
        std::string path;
        bool matches;
        std::vector<Capture> captures;
    };
    const std::vector<Case> cases = {
        {"nodes/%{trusted.certname}.yaml", "nodes/web01.yaml", true, {{"trusted.certname", "web01"}}},
        {"nodes/%{trusted.certname}.yaml", "nodes/eu/web01.yaml", false, {}},
        {"nodes/%{trusted.certname}.yaml", "nodes/.yaml", false, {}},
        {"%{facts.os.family}/%{facts.os.release.full}.yaml",
         "RedHat/9.2.yaml",
         true,
         {{"facts.os.family", "RedHat"}, {"facts.os.release.full", "9.2"}}},
        {"%{a}-%{b}.yaml", "x-y-z.yaml", true, {{"a", "x"}, {"b", "y-z"}}},
        {"os/*.yaml", "os/redhat.yaml", true, {}},
        {"os/*.yaml", "os/redhat/7.yaml", false, {}},
        {"os/*.yaml", "os/.yaml", true, {}},
        {"*/*.y*ml", "a/b.yml", true, {}},
        {"**.yaml", "a/b.yaml", false, {}},
        {"?.yaml", "a.yaml", false, {}},
        {"[ab].yaml", "[ab].yaml", true, {}},
        {"common.yaml", "common.yaml", true, {}},
        {"common.yaml", "common.yaml.bak", false, {}},
        {"%{x}*", "abc", true, {{"x", "a"}}},
    };
    for (const Case& c : cases) {
        std::vector<Capture> captures = {{"earlier", "kept"}};
        EXPECT_EQ(match_path_pattern(split_path_pattern(c.pattern), c.path, captures), c.matches)
            << c.pattern << " " << c.path;
        std::vector<Capture> expected = {{"earlier", "kept"}};
        expected.insert(expected.end(), c.captures.begin(), c.captures.end());
        EXPECT_EQ(captures, expected) << c.pattern << " " << c.path;
    }
}

TEST(HieraPattern, ManyVariablesAgainstALongNameEndWithoutBlowingUp) {
    // Naive backtracking tries every split of the name among the variables.
    std::string pattern;
    for (int i = 0; i < 24; ++i) pattern += "%{v" + std::to_string(i) + "}*";
    pattern += ".yaml";
    std::vector<Capture> captures;
    EXPECT_FALSE(match_path_pattern(split_path_pattern(pattern), std::string(300, 'a') + ".yml", captures));
    EXPECT_TRUE(match_path_pattern(split_path_pattern(pattern), std::string(300, 'a') + ".yaml", captures));
    EXPECT_EQ(captures.size(), 24u);
}

TEST(HieraLabels, LabelKeyForVariable) {
    const std::map<std::string, std::string> none;
    const std::map<std::string, std::string> facts = {
        {"facts.os.family", "os"}, {"::Environment", "env"}, {"datacenter", "dc"}};
    struct Case {
        std::string variable;
        const std::map<std::string, std::string>& facts;
        std::string key;
    };
    const std::vector<Case> cases = {
        {"facts.os.family", none, "os.family"},
        {"facts.os.family", facts, "os"},
        {"::environment", none, "environment"},
        {"trusted.extensions.pp_role", none, "pp_role"},
        {"  ::trusted.certname ", none, "host.name"},
        {"fqdn", none, "host.name"},
        {"::clientcert", none, "host.name"},
        {"facts.networking.fqdn", none, "host.name"},
        {"::::facts.facts.x", none, "x"},
        {"::datacenter", facts, "dc"},
        {" ::Environment", facts, "env"},
        {"::Environment", none, "Environment"},
        {"", none, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(label_key_for_variable(c.variable, c.facts), c.key) << c.variable;
}

TEST(HieraData, TelegrafTableAndUnknownKeys) {
    const Json data = Json::parse(R"({
        "telegraf::interval": "10s",
        "telegraf::omit_hostname": true,
        "telegraf::inputs": {"cpu": {"percpu": true}},
        "telegraf::global_tags": {"dc": "east"},
        "telegraf::agent": {"interval": "5s"},
        "telegraf::secretstores": {},
        "telegraf::": 1,
        "Telegraf::inputs": {},
        "ntp::servers": ["a"]
    })");
    std::vector<std::string> unknown;
    const Json table = hiera_data_to_telegraf_toml(data, unknown);
    EXPECT_EQ(wm::json::to_compact(table), R"({"agent":{"interval":"10s","omit_hostname":true},)"
                                           R"("global_tags":{"dc":"east"},"inputs":{"cpu":{"percpu":true}}})");
    EXPECT_EQ(unknown, (std::vector<std::string>{"telegraf::", "telegraf::agent", "telegraf::secretstores"}));
}

TEST(HieraDataFiles, SortedDepthFirstYamlAndYmlOnlyAndLinkLoopsSkipped) {
    TempDir dir;
    for (const char* name : {"b.yml", "a.yaml", "C.YAML", "d.json", "e.eyaml", "sub/f.yaml", "sub/deeper/g.yml",
                             "z.yaml", ".h.yaml"})
        dir.write(std::string("data/") + name, "x: 1\n");
    fs::create_directory_symlink("..", dir / "data/up");
    fs::create_directory_symlink(".", dir / "data/sub/self");
    fs::create_directory_symlink("sub", dir / "data/twin");
    std::vector<std::string> notes;
    std::vector<std::string> files;
    for (const fs::path& file : list_data_files(dir / "data", "data", notes)) files.push_back(file.generic_string());
    EXPECT_EQ(files, (std::vector<std::string>{".h.yaml", "a.yaml", "b.yml", "sub/deeper/g.yml", "sub/f.yaml",
                                               "twin/deeper/g.yml", "twin/f.yaml", "z.yaml"}));
    EXPECT_EQ(notes, (std::vector<std::string>{"data/sub/self: directory loop; skipped",
                                               "data/twin/self: directory loop; skipped",
                                               "data/up/data: directory loop; skipped"}));
    // Listing again adds no note twice.
    (void)list_data_files(dir / "data", "data", notes);
    EXPECT_EQ(notes.size(), 3u);
}

TEST(HieraDataFiles, StopsBelowThirtyTwoDirectories) {
    TempDir dir;
    std::string deep = "data";
    for (int i = 1; i <= 33; ++i) {
        deep += "/d";
        dir.write(deep + "/f" + std::to_string(i) + ".yaml", "x: 1\n");
    }
    std::vector<std::string> notes;
    const std::vector<fs::path> files = list_data_files(dir / "data", "data", notes);
    ASSERT_EQ(files.size(), 32u);
    EXPECT_EQ(files.front().filename(), "f32.yaml");  // depth first: "d" sorts before "f1.yaml"
    std::string skipped = "data";
    for (int i = 1; i <= 33; ++i) skipped += "/d";
    EXPECT_EQ(notes, (std::vector<std::string>{skipped + ": more than 32 directories deep; skipped"}));
}

TEST(HieraDataFiles, LinksThatMultiplyTheWalkStopAtTheDirectoryCap) {
    // d0 links twice to d1, d1 twice to d2, ...: 2^n paths to d{n}.
    TempDir dir;
    for (int i = 0; i < 12; ++i) {
        const std::string here = "d" + std::to_string(i);
        dir.write(here + "/f.yaml", "x: 1\n");
        for (const char* link : {"a", "b"})
            fs::create_directory_symlink("../d" + std::to_string(i + 1), dir / here / link);
    }
    std::vector<std::string> notes;
    EXPECT_EQ(list_data_files(dir / "d0", "data", notes, 20).size(), 20u);
    EXPECT_EQ(notes, (std::vector<std::string>{"data: more than 20 directories; the rest skipped"}));
}

TEST(HieraDataFiles, AMissingDirectoryGivesNothing) {
    std::vector<std::string> notes;
    EXPECT_TRUE(list_data_files("/nonexistent/wm-hiera", "data", notes).empty());
    EXPECT_TRUE(notes.empty());
}

// A Puppet environment with node, OS, environment and common levels.
struct HieraTree : ::testing::Test {
    TempDir dir;

    HieraTree() {
        dir.write("hiera.yaml", R"(---
version: 5
defaults:
  datadir: data
  data_hash: yaml_data
hierarchy:
  - name: "Per-node data"
    path: "nodes/%{trusted.certname}.yaml"
  - name: "Secrets"
    lookup_key: eyaml_lookup_key
    data_hash: eyaml_data
    path: "secrets.eyaml"
  - name: "OS"
    paths:
      - "os/%{facts.os.family}/%{facts.os.release.full}.yaml"
      - "os/%{facts.os.family}/9.*.yaml"
  - name: "Environment"
    path: "env/%{::Environment}.yaml"
  - name: "Common"
    path: "common.yaml"
)");
        dir.write("data/nodes/web01.yaml", R"(---
telegraf::interval: 10s
telegraf::inputs:
  cpu:
    percpu: yes
    totalcpu: off
telegraf::agent: ignored
ntp::servers: [pool.ntp.org]
)");
        dir.write("data/nodes/eu/web02.yaml", "telegraf::interval: 20s\n");
        dir.write("data/os/RedHat/9.2.yaml", "telegraf::inputs:\n  mem: {}\n");
        dir.write("data/env/prod.yaml", "telegraf::inputs:\n  disk: {}\n");
        dir.write("data/common.yaml", R"(---
lookup_options:
  telegraf::outputs:
    merge: deep
telegraf::global_tags:
  dc: east
telegraf::outputs:
  influxdb_v2:
    urls: ["http://influx.internal:8086"]
    token: "s3cr3t-token"
)");
    }

    wm::Expected<HieraImport> run(std::map<std::string, std::string> facts = {}) {
        HieraImportOptions options;
        options.facts = std::move(facts);
        return import_hiera(dir.path(), options);
    }
};

TEST_F(HieraTree, LevelsBecomeBandsWithSelectorsFromThePaths) {
    auto result = run();
    ASSERT_TRUE(result) << error_of(result);
    EXPECT_EQ(paths_of(*result),
              (std::vector<std::string>{"layers/hiera/per-node-data/web01.toml", "layers/hiera/os/redhat-9.2.toml",
                                        "layers/hiera/common/common.toml"}));

    const ImportedLayer& node = result->layers[0];
    EXPECT_EQ(node.source, "data/nodes/web01.yaml");
    EXPECT_EQ(node.instances, (std::vector<std::string>{"inputs.cpu", "settings.agent"}));
    EXPECT_EQ(node.warnings,
              (std::vector<std::string>{"telegraf::agent is not a Telegraf setting the import knows; not imported"}));
    Json spec = spec_of(node);
    EXPECT_EQ(spec["precedence"], 500);
    EXPECT_EQ(wm::json::to_compact(spec["selector"]), R"({"matchLabels":{"host.name":"web01"}})");
    EXPECT_EQ(wm::json::to_compact(spec["instances"]["inputs.cpu"]), R"({"options":{"percpu":true,"totalcpu":false}})");
    EXPECT_EQ(spec["instances"]["settings.agent"]["options"]["interval"], "10s");
    EXPECT_NE(node.text.find("name = \"hiera-per-node-data-web01\""), std::string::npos) << node.text;

    spec = spec_of(result->layers[1]);
    EXPECT_EQ(spec["precedence"], 300);
    EXPECT_EQ(wm::json::to_compact(spec["selector"]),
              R"({"matchLabels":{"os.family":"RedHat","os.release.full":"9.2"}})");

    const ImportedLayer& common = result->layers[2];
    spec = spec_of(common);
    EXPECT_EQ(spec["precedence"], 100);
    EXPECT_EQ(wm::json::to_compact(spec["selector"]), "{}");
    EXPECT_EQ(wm::json::to_compact(spec["tags"]), R"({"dc":"east"})");
    EXPECT_EQ(spec["instances"]["outputs.influxdb_v2"]["options"]["token"]["secretRef"],
              "hiera_common_common_outputs_influxdb_v2_token");
    ASSERT_EQ(common.files.size(), 1u);
    for (const std::string& text : {common.text, common.files[0].text})
        EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;

    EXPECT_EQ(result->notes,
              (std::vector<std::string>{
                  "level Secrets: only yaml_data with path, paths, glob or globs is imported; skipped",
                  "data/env/prod.yaml: %{::Environment} has no label key (use --fact ::Environment=LABEL); skipped",
                  "telegraf::inputs is set at 3" + std::string(kFirstFoundTail),
              }));
    for (const ImportedLayer& layer : result->layers) {
        for (const std::string& warning : layer.warnings) EXPECT_EQ(warning.find("s3cr3t"), std::string::npos);
    }
}

TEST_F(HieraTree, AFactMapsAVariableThatIsNoLabelKey) {
    auto result = run({{"::Environment", "env"}});
    ASSERT_TRUE(result) << error_of(result);
    ASSERT_EQ(result->layers.size(), 4u);
    const ImportedLayer& env = result->layers[2];
    EXPECT_EQ(env.path, "layers/hiera/environment/prod.toml");
    Json spec = spec_of(env);
    EXPECT_EQ(spec["precedence"], 200);
    EXPECT_EQ(wm::json::to_compact(spec["selector"]), R"({"matchLabels":{"env":"prod"}})");
}

TEST_F(HieraTree, MergeLookupOptionsSilenceTheFirstFoundWarning) {
    for (const char* merge : {"merge: deep", "merge: hash", "merge: {strategy: deep}"}) {
        dir.write("data/env/prod.yaml",
                  std::string("lookup_options:\n  telegraf::inputs:\n    ") + merge + "\ntelegraf::interval: 1s\n");
        auto result = run();
        ASSERT_TRUE(result) << error_of(result);
        for (const std::string& note : result->notes) EXPECT_EQ(note.find("first-found"), std::string::npos) << merge;
    }
    // A file that sets a plugin section but is skipped for its labels still counts.
    dir.write("data/env/prod.yaml",
              "lookup_options:\n  telegraf::inputs:\n    merge: first\ntelegraf::inputs: {a: {}}\n");
    auto result = run();
    ASSERT_TRUE(result) << error_of(result);
    EXPECT_EQ(result->notes.back(), "telegraf::inputs is set at 3" + std::string(kFirstFoundTail));
}

TEST_F(HieraTree, ALinkToTheParentCompletesWithTheLoopNote) {
    fs::create_directory_symlink("..", dir / "data/nodes/up");
    auto result = run();
    ASSERT_TRUE(result) << error_of(result);
    EXPECT_EQ(result->layers.size(), 3u);
    EXPECT_EQ(result->notes.front(), "data/nodes/up: directory loop; skipped");
}

TEST(HieraImport, BandsSkippedLevelsUnnamedLevelsAndCollidingSlugs) {
    TempDir dir;
    dir.write("hiera.yaml", R"(version: 5
hierarchy:
  - name: Common
    path: common.yaml
  - just a text
  - uri: http://example.invalid
  - path: common.yaml
    paths: [common.yaml, "*.yaml"]
  - name: "common!"
    glob: "c*.yaml"
  - name: "!!!"
    datadir: other
    globs: ["*.yml"]
  - name: Nothing
)");
    dir.write("data/common.yaml", "telegraf::interval: 10s\n");
    dir.write("data/.hidden.yaml", "telegraf::interval: 10s\n");
    dir.write("data/ntp.yaml", "ntp::servers: []\n");
    dir.write("data/list.yaml", "- telegraf::interval: 10s\n");
    dir.write("other/___.yml", "telegraf::inputs: {cpu: {}}\n");
    auto result = import_hiera(dir.path(), HieraImportOptions{"ops", "layers/h//", {}});
    ASSERT_TRUE(result) << error_of(result);
    EXPECT_EQ(paths_of(*result),
              (std::vector<std::string>{"layers/h/common/common.toml", "layers/h/level/common.toml",
                                        "layers/h/level/hidden.toml", "layers/h/common/common-2.toml",
                                        "layers/h/level/data.toml"}));
    std::vector<std::int64_t> precedences;
    std::vector<std::string> names;
    for (const ImportedLayer& layer : result->layers) {
        Json doc = wm::read_toml(layer.text).value();
        precedences.push_back(doc["spec"]["precedence"].get<std::int64_t>());
        names.push_back(doc["metadata"]["name"].get<std::string>());
        EXPECT_EQ(doc["metadata"]["owner"], "ops");
    }
    EXPECT_EQ(precedences, (std::vector<std::int64_t>{700, 400, 400, 300, 200}));
    EXPECT_EQ(names, (std::vector<std::string>{"hiera-common-common", "hiera-level-common", "hiera-level-hidden",
                                               "hiera-common-common-2", "hiera-level-data"}));
    EXPECT_EQ(result->notes,
              (std::vector<std::string>{"level level: only yaml_data with path, paths, glob or globs is imported; "
                                        "skipped"}));
}

TEST(HieraImport, Errors) {
    struct Case {
        std::string hiera_yaml;
        std::map<std::string, std::string> data;  // file below data/ -> text
        std::string error;                        // the start of the error text
    };
    const std::string one_level = "version: 5\nhierarchy:\n  - name: Common\n    path: common.yaml\n";
    const std::vector<Case> cases = {
        {"version: 5.0\nhierarchy: [{path: common.yaml}]\n", {}, "hiera.yaml: only Hiera 5 hierarchies are imported"},
        {"version: \"5\"\nhierarchy: [{path: common.yaml}]\n", {}, "hiera.yaml: only Hiera 5 hierarchies are imported"},
        {"hierarchy: [{path: common.yaml}]\n", {}, "hiera.yaml: only Hiera 5 hierarchies are imported"},
        {"", {}, "hiera.yaml: only Hiera 5 hierarchies are imported"},
        // The Hiera 3 form with its symbol keys.
        {"---\n:backends:\n  - yaml\n:yaml:\n  :datadir: /var/lib/hiera\n:hierarchy:\n  - \"%{::clientcert}\"\n"
         "  - common\n:logger: console\n",
         {},
         "hiera.yaml: only Hiera 5 hierarchies are imported"},
        // A global configuration that leaves the hierarchy to the environments.
        {"---\n# Hiera 5 global configuration\n\nversion: 5\n\n# defaults:\n#   datadir: data\n# hierarchy:\n"
         "#   - name: Common\n#     path: common.yaml\nhierarchy: []\n",
         {},
         "hiera.yaml: no hierarchy"},
        {"version: 5\n", {}, "hiera.yaml: no hierarchy"},
        {"version: 5\nhierarchy: {name: x}\n", {}, "hiera.yaml: no hierarchy"},
        {"version: 5\nhierarchy: [\n", {}, "hiera.yaml: not valid YAML: "},
        {"version: 5\nversion: 5\nhierarchy: [{path: a.yaml}]\n", {}, "hiera.yaml: not valid YAML: "},
        {one_level, {{"common.yaml", "telegraf::inputs:\n  cpu: ~\n"}}, "not representable as TOML: "},
        {one_level, {{"common.yaml", "telegraf::inputs: [\n"}}, "data/common.yaml: not valid YAML: "},
        {one_level, {{"common.yaml", "telegraf::inputs: {}\n"}}, "data/common.yaml: no plugins, [agent] or"},
        {one_level, {{"common.yaml", "telegraf::secretstores: {a: {}}\nntp: 1\n"}}, "no data file of "},
        {one_level, {{"common.yaml", "just text\n"}}, "no data file of "},
        {"version: 5\nhierarchy:\n  - path: \"%{Role}.yaml\"\n", {{"web.yaml", "telegraf::interval: 1s\n"}},
         "no data file of "},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("hiera.yaml", c.hiera_yaml);
        for (const auto& [name, text] : c.data) dir.write("data/" + name, text);
        const std::string error = error_of(import_hiera(dir.path(), {}));
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.hiera_yaml;
    }

    TempDir dir;
    EXPECT_EQ(error_of(import_hiera(dir.path(), {})).rfind("reading " + (dir / "hiera.yaml").string() + ": ", 0), 0u);
    dir.write("hiera.yaml", one_level);
    fs::create_directory(dir / "data");
    fs::create_symlink("missing.yaml", dir / "data/common.yaml");
    EXPECT_EQ(error_of(import_hiera(dir.path(), {})).rfind("reading data/common.yaml: ", 0), 0u);
    fs::remove(dir / "data/common.yaml");
    dir.write("data/common.yaml", "telegraf::interval: 1s\n");
    EXPECT_EQ(error_of(import_hiera(dir.path(), {})), "(no error)");
    fs::remove(dir / "data/common.yaml");
    EXPECT_EQ(error_of(import_hiera(dir.path(), {})),
              "no data file of " + (dir / "hiera.yaml").string() + " sets telegraf::*");
}

}  // namespace
