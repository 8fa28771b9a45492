// The `import` commands as command lines: where they read and write, the
// report, and the refusals that must leave the disk as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "command_harness.hpp"
#include "import/import_run.hpp"
#include "temp_dir.hpp"
#include "tree_listing.hpp"
#include "wm/spec/validate.hpp"

namespace wm::commands {
namespace {

namespace fs = std::filesystem;
using api::testing::TempDir;

constexpr std::string_view kTelegrafConf = R"([global_tags]
  rack = "12"

[agent]
  interval = "10s"

[[outputs.influxdb_v2]]
  urls = ["http://influx.internal:8086"]
  token = "s3cr3t"

[[inputs.cpu]]
  percpu = true

[[inputs.cpu]]
  totalcpu = true
)";

constexpr std::string_view kCpuConf = R"([[inputs.exec]]
  alias = "disk"
  commands = ["/usr/bin/a"]

[[inputs.exec]]
  alias = "disk"
  commands = ["/usr/bin/b"]
)";

using api::testing::tree_listing;

// A working copy at wc/ (with a subdirectory sub/) and a configuration
// directory conf/ beside it.
struct ImportCommand : ::testing::Test {
    TempDir dir;
    const fs::path wc = dir / "wc";

    ImportCommand() {
        dir.write("wc/.wendlemarch/base.json", "{\"revision\": 3}\n");
        fs::create_directories(wc / "sub");
        dir.write("conf/telegraf.conf", std::string(kTelegrafConf));
        dir.write("conf/telegraf.d/cpu.conf", std::string(kCpuConf));
    }

    testing::Outcome run(const std::vector<std::string>& args, const fs::path& cwd) {
        testing::CommandHarness h;
        h.cwd = cwd;
        testing::Outcome r = h.run(args);
        EXPECT_TRUE(h.requests().empty());
        return r;
    }
    std::string read(const std::string& spec_path) const { return TempDir::read(wc / spec_path); }
};

TEST_F(ImportCommand, TelegrafFromASubdirectoryWritesCanonicalLayersAndASecret) {
    testing::Outcome r = run({"import", "telegraf", "../../conf"}, wc / "sub");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string secret = "imported_telegraf_outputs_influxdb_v2_token";
    EXPECT_EQ(r.out, "telegraf.conf \u2192 layers/imported/telegraf.toml (4 instance(s))\n"
                     "  + secrets/" + secret + ".toml\n"
                     "  warning: outputs.influxdb_v2: option token is now Secret " + secret + ": set its value\n"
                     "telegraf.d/cpu.conf \u2192 layers/imported/cpu.toml (2 instance(s))\n"
                     "  warning: inputs.exec.disk-2: alias disk was taken; renamed\n");
    EXPECT_EQ(r.err, "");

    const std::string layer = read("layers/imported/telegraf.toml");
    EXPECT_EQ(spec::canonicalize_spec_file("layers/imported/telegraf.toml", layer).value(), layer);
    for (std::string_view part : {"rack = \"12\"", "\"settings.agent\"", "\"inputs.cpu.2\"",
                                  "token = { secretRef = \"imported_telegraf_outputs_influxdb_v2_token\" }"})
        EXPECT_NE(layer.find(part), std::string::npos) << part;
    EXPECT_NE(read("layers/imported/cpu.toml").find("\"inputs.exec.disk-2\""), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(wc / "secrets" / (secret + ".toml")));
    for (const std::string& entry : tree_listing(wc)) EXPECT_EQ(entry.find("s3cr3t"), std::string::npos) << entry;
    EXPECT_FALSE(fs::exists(wc / "sub" / "layers"));
}

TEST_F(ImportCommand, SameFileNamesInBothDirectoriesGetDistinctLayers) {
    dir.write("dup/a.conf", "[[inputs.mem]]\n");
    dir.write("dup/telegraf.d/a.conf", "[[inputs.disk]]\n");
    testing::Outcome r = run({"import", "telegraf", "../dup", "--prefix", "layers/x/"}, wc);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "a.conf \u2192 layers/x/a.toml (1 instance(s))\n"
                     "telegraf.d/a.conf \u2192 layers/x/a-2.toml (1 instance(s))\n");
    EXPECT_NE(read("layers/x/a.toml").find("name = \"imported-a\""), std::string::npos);
    EXPECT_NE(read("layers/x/a-2.toml").find("name = \"imported-a-2\""), std::string::npos);
}

TEST_F(ImportCommand, JsonReportListsSecretsAndOptionsReachTheLayer) {
    dir.write("one/telegraf.conf", "[[outputs.influxdb_v2]]\n  token = \"s3cr3t\"\n");
    testing::Outcome r = run({"import", "telegraf", "../one", "-o", "json", "--precedence", "-5", "--owner", "ops",
                              "--selector", "env=prod"},
                             wc);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string secret = "imported_telegraf_outputs_influxdb_v2_token";
    EXPECT_EQ(r.out, "{\n  \"items\": [\n    {\n      \"files\": [\n        \"secrets/" + secret +
                         ".toml\"\n      ],\n      \"instances\": [\n        \"outputs.influxdb_v2\"\n      ],\n"
                         "      \"path\": \"layers/imported/telegraf.toml\",\n      \"secrets\": [\n        \"" +
                         secret + "\"\n      ],\n      \"source\": \"telegraf.conf\",\n      \"warnings\": [\n"
                         "        \"outputs.influxdb_v2: option token is now Secret " + secret +
                         ": set its value\"\n      ]\n    }\n  ]\n}\n");
    EXPECT_EQ(r.err, "");
    const std::string layer = read("layers/imported/telegraf.toml");
    for (std::string_view part : {"precedence = -5", "owner = \"ops\"", "env = \"prod\""})
        EXPECT_NE(layer.find(part), std::string::npos) << part << "\n" << layer;
}

TEST_F(ImportCommand, RefusalsLeaveTheDiskAsItWas) {
    dir.write("bad/telegraf.conf", "[agent]\n  interval = \"10s\"\n[[inputs.cpu\n");
    dir.write("empty/telegraf.conf", "");
    fs::create_directories(dir / "none");
    struct Case {
        std::vector<std::string> args;
        fs::path cwd;
        int code;
        std::string err;
    };
    const std::string not_inside = ": not a directory inside the working copy\n";
    const std::vector<Case> cases = {
        {{"--prefix", ""}, wc, 2, "error: --prefix \"\"" + not_inside},
        {{"--prefix", "../x"}, wc, 2, "error: --prefix \"../x\"" + not_inside},
        {{"--prefix", "/srv/x"}, wc, 2, "error: --prefix \"/srv/x\"" + not_inside},
        {{"--prefix", "layers/./x"}, wc, 2, "error: --prefix \"layers/./x\"" + not_inside},
        {{"--selector", "env in (a"}, wc, 2, ""},
        {{"--precedence", "high"}, wc, 2, ""},
        {{"--local", "../bad"}, wc, 1, "error: telegraf.conf: not valid TOML at line 3, column"},
        {{}, dir.path(), 1, "error: not in a working copy (run `wendlectl spec pull` first)\n"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> before = tree_listing(dir.path());
        std::vector<std::string> args = {"import", "telegraf", (dir / "conf").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        testing::Outcome r = run(args, c.cwd);
        EXPECT_EQ(r.code, c.code) << c.args.front();
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(tree_listing(dir.path()), before) << c.args.front();
    }
    const std::vector<std::pair<std::string, std::string>> sources = {
        {"bad", "error: telegraf.conf: not valid TOML at line 3, column"},
        {"empty", "error: telegraf.conf: no plugins, [agent] or [global_tags]\n"},
        {"none", "error: no *.conf files in "},
        {"missing/telegraf.conf", "error: reading " + (dir / "wc/../missing/telegraf.conf").string() + ": No such file"},
    };
    for (const auto& [source, err] : sources) {
        const std::vector<std::string> before = tree_listing(dir.path());
        testing::Outcome r = run({"import", "telegraf", "../" + source}, wc);
        EXPECT_EQ(r.code, 1) << source;
        EXPECT_EQ(r.err.substr(0, err.size()), err) << r.err;
        EXPECT_EQ(tree_listing(dir.path()), before) << source;
    }
}

TEST_F(ImportCommand, LocalDirectoryOnlyAddsNotes) {
    dir.write("local/telegraf.conf", "[[inputs.cpu]]\n");
    dir.write("local/telegraf.d/extra.conf", "[[inputs.cpu]]\n[[inputs.mem]]\n");
    testing::Outcome r = run({"import", "telegraf", "../conf", "--local", "../local"}, wc);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string note = "is also in the local directory (telegraf.conf, telegraf.d/extra.conf); side by side, "
                             "Telegraf runs both\n";
    EXPECT_NE(r.out.find("  warning: inputs.cpu: inputs.cpu " + note), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  warning: inputs.cpu.2: inputs.cpu " + note), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("extra.toml"), std::string::npos);
    EXPECT_FALSE(fs::exists(wc / "layers/imported/extra.toml"));
}

TEST_F(ImportCommand, ExistingFilesAreReplacedAndAFailedWriteStopsThere) {
    dir.write("wc/layers/imported/telegraf.toml", "old");
    fs::create_directories(wc / "layers/imported/cpu.toml");  // a directory where the second layer goes
    testing::Outcome r = run({"import", "telegraf", "../conf"}, wc);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("cpu.toml"), std::string::npos) << r.err;
    EXPECT_NE(read("layers/imported/telegraf.toml"), "old");
    EXPECT_TRUE(fs::exists(wc / "secrets"));
}

TEST_F(ImportCommand, LogstashDirectoryWithEscapesAndTerminalSafeNotes) {
    dir.write("ls/10-in.conf", "input { beats { id => \"Main\x1b[2J\" port => 5044 } }\n");
    dir.write("ls/20-out.conf", "output { if [x] { stdout { id => \"Main\x1b[2J\" codec => line { format => \"a\\tb\" } } } }\n");
    testing::Outcome r = run({"import", "logstash", "../../ls", "--escapes", "--prefix", "layers/ls"}, wc / "sub");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string renamed = " (ids are [a-z0-9_-], unique; wendlemarch* is reserved)";
    EXPECT_EQ(r.out, "10-in.conf \u2192 layers/ls/10-in.toml (1 instance(s))\n"
                     "  warning: input beats id Main\\x1b[2J: renamed to main-2j" + renamed + "\n"
                     "20-out.conf \u2192 layers/ls/20-out.toml (1 instance(s))\n"
                     "  warning: output stdout id Main\\x1b[2J: renamed to main-2j-2" + renamed + "\n");
    const std::string out = read("layers/ls/20-out.toml");
    EXPECT_NE(out.find("format = \"a\\tb\""), std::string::npos) << out;
    EXPECT_NE(out.find("when = \"[x]\""), std::string::npos) << out;

    std::string deep = "filter {";
    for (int i = 0; i < 10000; ++i) deep += " if [a] {";
    dir.write("deep.conf", deep);
    r = run({"import", "logstash", "../deep.conf"}, wc);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: deep.conf: nesting deeper than 100 levels at line 1, column 917\n");
    EXPECT_FALSE(fs::exists(wc / "layers" / "imported"));
}

TEST_F(ImportCommand, CollectorAndVectorConfigurations) {
    dir.write("col.yaml", "receivers:\n  otlp:\n    protocols: {grpc: }\nexporters:\n  otlphttp:\n"
                          "    headers: {Authorization: \"Bearer abc\", X-Key: \"${env:KEY}\"}\n"
                          "service:\n  pipelines:\n    traces: {receivers: [otlp], exporters: [otlphttp]}\n");
    testing::Outcome r = run({"import", "otelcol", "../col.yaml", "--prefix", "layers/otel"}, wc);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string secret = "imported_col_exporters_otlphttp_headers_Authorization";
    EXPECT_EQ(r.out, (dir / "wc/../col.yaml").string() + " \u2192 layers/otel/col.toml (3 instance(s))\n"
                     "  + secrets/" + secret + ".toml\n"
                     "  warning: exporters.otlphttp.headers.X-Key: contains `${...}` expansion (\"${env:KEY}\"); "
                     "Wendlemarch escapes `$` literally \u2014 replace credentials with `{ secretRef = \"...\" }`\n"
                     "  warning: exporters.otlphttp: option headers.Authorization is now Secret " + secret +
                     ": set its value\n");
    const std::string layer = read("layers/otel/col.toml");
    EXPECT_EQ(spec::canonicalize_spec_file("layers/otel/col.toml", layer).value(), layer);

    dir.write("vec/vector.yaml", "sinks:\n  out: {type: console, inputs: [Sys Log]}\n");
    dir.write("vec/sources/Sys Log.toml", "type = \"syslog\"\nmode = \"udp\"\n");
    dir.write("vec/sinks/bad.json", "{\"type\": \"blackhole\",}");
    const std::vector<std::string> before = tree_listing(dir.path());
    r = run({"import", "vector", "../vec"}, wc);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("error: sinks/bad.json: not valid JSON: ", 0), 0u) << r.err;
    EXPECT_EQ(tree_listing(dir.path()), before);

    fs::remove(dir / "vec/sinks/bad.json");
    r = run({"import", "vector", "../vec"}, wc);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "vector.yaml \u2192 layers/imported/vector.toml (1 instance(s))\n"
                     "vec.d \u2192 layers/imported/vec.toml (1 instance(s))\n"
                     "  warning: sources.Sys Log: renamed to sys-log (component ids are [a-z0-9_-]; "
                     "wendlemarch* is reserved)\n");
    EXPECT_NE(read("layers/imported/vec.toml").find("\"sources.syslog.sys-log\""), std::string::npos);
}

TEST_F(ImportCommand, BadGrammarIsAUsageError) {
    EXPECT_EQ(run({"import", "logstash", "p.conf", "--escapes", "--bogus"}, wc).code, 2);
    EXPECT_EQ(run({"import", "hiera"}, wc).code, 2);
}

TEST_F(ImportCommand, HieraWritesOneLayerPerDataFileAndTheGeneralNotesUnderTheFirst) {
    dir.write("puppet/hiera.yaml", "version: 5\nhierarchy:\n"
                                   "  - name: Nodes\n    path: \"nodes/%{::trusted.certname}.yaml\"\n"
                                   "  - name: Role\n    path: \"roles/%{facts.Role}.yaml\"\n"
                                   "  - name: Common\n    path: common.yaml\n");
    dir.write("puppet/data/nodes/web01.yaml", "telegraf::inputs: {cpu: {percpu: yes}}\n");
    dir.write("puppet/data/roles/db.yaml", "telegraf::inputs: {mysql: {}}\n");
    dir.write("puppet/data/common.yaml",
              "telegraf::outputs:\n  influxdb_v2:\n    token: hiera-s3cr3t\n    urls: [\"http://i:8086\"]\n"
              "telegraf::inputs: {mem: {}}\n");
    testing::Outcome r = run({"import", "hiera", "../puppet", "--owner", "ops"}, wc);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string secret = "hiera_common_common_outputs_influxdb_v2_token";
    EXPECT_EQ(r.out, "data/nodes/web01.yaml \u2192 layers/hiera/nodes/web01.toml (1 instance(s))\n"
                     "  warning: data/roles/db.yaml: %{facts.Role} has no label key (use --fact facts.Role=LABEL); "
                     "skipped\n"
                     "  warning: telegraf::inputs is set at 3 levels with first-found lookup: in Puppet the most "
                     "specific one replaces the others, as layers they add up; remove instances a more specific level "
                     "drops with ensure = \"absent\"\n"
                     "data/common.yaml \u2192 layers/hiera/common/common.toml (2 instance(s))\n"
                     "  + secrets/" + secret + ".toml\n"
                     "  warning: outputs.influxdb_v2: option token is now Secret " + secret + ": set its value\n");
    for (const char* path : {"layers/hiera/nodes/web01.toml", "layers/hiera/common/common.toml"}) {
        const std::string layer = read(path);
        EXPECT_EQ(spec::canonicalize_spec_file(path, layer).value(), layer);
        EXPECT_EQ(layer.find("s3cr3t"), std::string::npos);
    }
    EXPECT_EQ(read("secrets/" + secret + ".toml").find("s3cr3t"), std::string::npos);

    r = run({"import", "hiera", "../puppet", "--fact", "facts.Role=role", "--prefix", "layers/p", "-o", "json"}, wc);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"path\": \"layers/p/role/db.toml\""), std::string::npos) << r.out;
    EXPECT_NE(read("layers/p/role/db.toml").find("role = \"db\""), std::string::npos);

    const std::vector<std::string> before = tree_listing(dir.path());
    r = run({"import", "hiera", "../puppet", "--fact", "facts.Role"}, wc);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "error: --fact facts.Role: expected VAR=LABEL\n");
    dir.write("puppet/data/roles/db.yaml", "telegraf::inputs: {mysql: ~}\n");
    r = run({"import", "hiera", "../puppet", "--fact", "facts.Role=role"}, wc);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("error: not representable as TOML: ", 0), 0u) << r.err;
    EXPECT_EQ(run({"import", "hiera", "../missing"}, wc).code, 1);
    dir.write("puppet/data/roles/db.yaml", "telegraf::inputs: {mysql: {}}\n");
    EXPECT_EQ(tree_listing(dir.path()), before);
}

// The writer on its own: paths an importer hands back are checked before anything is written.
TEST(WriteImportedLayers, RefusesAPathOutsideTheTreeBeforeTheFirstWrite) {
    TempDir dir;
    dir.write(".wendlemarch/base.json", "{\"revision\": 1}\n");
    const WorkingCopy wc = WorkingCopy::open(dir.path()).value();
    const importers::ImportedLayer good{"a.conf", "layers/a.toml", "text", {}, {}, {}, {}};
    const std::vector<std::pair<importers::ImportedLayer, std::string>> cases = {
        {{"b.conf", "../b.toml", "text", {}, {}, {}, {}}, "\"../b.toml\": not a spec file path"},
        {{"b.conf", "layers/b.toml", "text", {}, {{"/etc/x.toml", "x"}}, {}, {}}, "\"/etc/x.toml\": not a spec"},
        {{"b.conf", "layers/a.toml", "text", {}, {}, {}, {}}, "two files of the import at \"layers/a.toml\""},
    };
    for (const auto& [bad, message] : cases) {
        output::OutputContext ctx;
        auto out = std::make_unique<output::StringWriter>();
        output::StringWriter* out_text = out.get();
        ctx.stdout_writer = std::move(out);
        try {
            write_imported_layers(ctx, wc, {good, bad});
            ADD_FAILURE() << message;
        } catch (const Error& e) {
            EXPECT_EQ(e.full_text().substr(0, message.size()), message);
        }
        EXPECT_FALSE(fs::exists(dir / "layers"));
        EXPECT_EQ(out_text->text, "");
    }
}

TEST(ImportHiera, FactMapAndGeneralNotes) {
    const std::map<std::string, std::string> facts =
        parse_fact_map({" ::datacenter = dc ", "role=a=b", "::datacenter=site"});
    EXPECT_EQ(facts, (std::map<std::string, std::string>{{"::datacenter", "site"}, {"role", "a=b"}}));
    try {
        parse_fact_map({"a=b", " nolabel "});
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "--fact  nolabel : expected VAR=LABEL");
        EXPECT_EQ(exit_code_of_error(e), 2);
    }

    TempDir dir;
    dir.write(".wendlemarch/base.json", "{\"revision\": 1}\n");
    output::OutputContext ctx;
    auto out = std::make_unique<output::StringWriter>();
    output::StringWriter* out_text = out.get();
    ctx.stdout_writer = std::move(out);
    ctx.cwd = dir.path();
    ImportHieraArgs args{"hiera", "ops", "layers/hiera", {"::dc=dc"}};
    auto importer = [&](const fs::path& source, const importers::HieraImportOptions& options) {
        EXPECT_EQ(source, dir.path() / "hiera");
        EXPECT_EQ(options.facts.at("::dc"), "dc");
        importers::HieraImport result;
        result.layers.push_back({"common.yaml", "layers/hiera/common.toml", "x", {}, {}, {}, {"own"}});
        result.layers.push_back({"dc.yaml", "layers/hiera/dc.toml", "y", {}, {}, {}, {}});
        result.notes = {"general"};
        return Expected<importers::HieraImport>(std::move(result));
    };
    EXPECT_EQ(run_hiera_import(args, ctx, importer), 0);
    EXPECT_EQ(out_text->text, "common.yaml \u2192 layers/hiera/common.toml (0 instance(s))\n"
                              "  warning: own\n  warning: general\n"
                              "dc.yaml \u2192 layers/hiera/dc.toml (0 instance(s))\n");
    args.prefix = "../up";
    EXPECT_THROW(run_hiera_import(args, ctx, importer), Error);
}

}  // namespace
}  // namespace wm::commands
