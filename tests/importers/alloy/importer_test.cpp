#include "wm/importers/alloy/importer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../api/temp_dir.hpp"
#include "samples.hpp"
#include "wm/core/json.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/importers/alloy/parser.hpp"

namespace wm::importers::alloy {
namespace {

namespace fs = std::filesystem;
using api::testing::TempDir;

Json read_json(std::string_view text) {
    Expected<Json> value = json::parse(text);
    if (!value) ADD_FAILURE() << value.error().full_text();
    return value ? std::move(value).value() : Json();
}

Json instances_of(const ImportedLayer& layer) {
    Expected<Json> doc = read_toml(layer.text);
    if (!doc) return Json("unreadable: " + doc.error().full_text());
    return (*doc)["spec"]["instances"];
}

ImportedLayer import_text(std::string_view text, std::string_view source = "edge.alloy") {
    Expected<ImportedLayer> layer = import_alloy_text(source, text, ImportOptions{});
    if (!layer) ADD_FAILURE() << layer.error().full_text();
    return layer ? std::move(layer).value() : ImportedLayer{};
}

TEST(AlloyImport, EdgePipeline) {
    ImportedLayer layer = import_text(samples::kEdgePipeline);
    EXPECT_EQ(layer.source, "edge.alloy");
    EXPECT_EQ(layer.path, "layers/imported/edge.toml");
    EXPECT_EQ(layer.instances, (std::vector<std::string>{
                                   "local.file_match.logs", "loki.process.drop_debug", "loki.source.file.logs",
                                   "loki.write.central", "otelcol.processor.batch.default",
                                   "otelcol.receiver.otlp.default", "prometheus.remote_write.central",
                                   "prometheus.scrape.node"}));
    EXPECT_EQ(layer.warnings, (std::vector<std::string>{"logging block: local config, not imported",
                                                        "remotecfg block: local config, not imported"}));
    EXPECT_TRUE(layer.secrets.empty());

    const Json instances = instances_of(layer);
    EXPECT_EQ(instances["prometheus.scrape.node"], read_json(R"({"options": {
        "targets": {"literal": [{"__address__": "localhost:9100", "job": "node"}]},
        "forward_to": [{"ref": "prometheus.remote_write.central.receiver"}],
        "scrape_interval": "15s", "honor_labels": true}})"));
    // The endpoint holds a call two blocks down: it stays Alloy text whole.
    EXPECT_EQ(instances["prometheus.remote_write.central"], read_json(R"({
        "options": {"external_labels": {"literal": {"cluster": "edge-1"}}},
        "raw": "endpoint {\n  url = \"https://metrics.example.internal/api/v1/push\"\n\n  basic_auth {\n    username = \"edge\"\n    password = sys.env(\"REMOTE_WRITE_PASSWORD\")\n  }\n\n  queue_config {\n    capacity = 10000\n    max_backoff = \"5s\"\n  }\n}\n"})"));
    // Dotted block names would read as nested keys: the blocks keep their order in a list.
    EXPECT_EQ(instances["loki.process.drop_debug"], read_json(R"({"options": {
        "forward_to": [{"ref": "loki.write.central.receiver"}],
        "blocks": [{"stage.drop": {"expression": ".*level=debug.*"}},
                   {"stage.regex": {"expression": "^(?P<ts>\\S+)\\s+(?P<msg>.*)$"}}]}})"));
    EXPECT_EQ(instances["otelcol.processor.batch.default"], read_json(R"({
        "options": {"timeout": "5s", "output": {"traces": [{"ref": "otelcol.exporter.otlp.tempo.input"}]}},
        "raw": "send_batch_size = 8192 * 2\n"})"));
    EXPECT_EQ(instances["otelcol.receiver.otlp.default"]["options"]["http"], Json::object());
    EXPECT_EQ(instances["loki.source.file.logs"]["options"]["targets"],
              read_json(R"({"ref": "local.file_match.logs.targets"})"));
}

TEST(AlloyImport, DeclaredModuleImportsOnlyItsComponents) {
    ImportedLayer layer = import_text(samples::kDeclaredModule, "/etc/alloy/module.alloy");
    EXPECT_EQ(layer.path, "layers/imported/module.toml");
    EXPECT_EQ(layer.instances, (std::vector<std::string>{"prometheus.exporter.unix.host", "prometheus.remote_write.out",
                                                         "prometheus.scrape.host"}));
    EXPECT_EQ(layer.warnings,
              std::vector<std::string>{"declare.wendlemarch: modules and local config are not imported"});
    const Json instances = instances_of(layer);
    EXPECT_EQ(instances["prometheus.remote_write.out"]["options"]["endpoint"]["url"],
              read_json(R"({"ref": "argument.endpoint.value"})"));
}

TEST(AlloyImport, TopLevelNotesAndSkippedBlocks) {
    ImportedLayer layer = import_text(R"(log_level = "debug"
logging { }
http "x" { }
single "label" { }
a.b "ok" { }
)");
    EXPECT_EQ(layer.instances, std::vector<std::string>{"a.b.ok"});
    EXPECT_EQ(layer.warnings, (std::vector<std::string>{"top-level attribute log_level: not imported",
                                                        "logging block: local config, not imported",
                                                        "http.x: modules and local config are not imported"}));
    EXPECT_EQ(instances_of(layer)["a.b.ok"], Json::object());
}

TEST(AlloyImport, InstanceLabels) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x", "x"},           {"X", "x"},
        {"Default-1", "default_1"},
        {"1st", "_1st"},      {"", "_"},
        {"wendlemarch_x", "c_wendlemarch_x"},
        {"Wendlemarch", "c_wendlemarch"},
        {"\xc3\xa9", "_"},    {"my_wendlemarch", "my_wendlemarch"},
    };
    for (const auto& [label, expected] : cases) EXPECT_EQ(alloy_instance_label(label), expected) << label;
}

TEST(AlloyImport, RenamesDuplicatesAndReferences) {
    ImportedLayer layer = import_text(R"(a.b "x" { }
a.b "X" {
  port = 1
}
a.b "x" { }
c.d "wendlemarch" {
  forward_to = [a.b.X.receiver, a.b.x.receiver, a.b.X]
  extra      = concat(a.b.X.receiver, [])
  more       = concat(a.b.X.receiver, [])
}
c.d "clean" {
  forward_to = concat(a.b.x.receiver, [])
}
)");
    EXPECT_EQ(layer.instances, (std::vector<std::string>{"a.b.x", "a.b.x_2", "a.b.x_3", "c.d.c_wendlemarch",
                                                         "c.d.clean"}));
    const std::string why = " (labels of instance keys are [a-z_][a-z0-9_]*, wendlemarch* is reserved)";
    EXPECT_EQ(layer.warnings, (std::vector<std::string>{
                                  "a.b.X: renamed to a.b.x_2" + why,
                                  "a.b.x: renamed to a.b.x_3" + why,
                                  "c.d.wendlemarch: renamed to c.d.c_wendlemarch" + why,
                                  "c.d.c_wendlemarch: raw refers to a renamed component; update the reference",
                              }));
    const Json instances = instances_of(layer);
    // Both components with one id are kept; references reach the first.
    EXPECT_EQ(instances["a.b.x_2"], read_json(R"({"options": {"port": 1}})"));
    EXPECT_EQ(instances["a.b.x_3"], Json::object());
    // A reference that is itself a component id is not rewritten: only prefixes shorter than it count.
    EXPECT_EQ(instances["c.d.c_wendlemarch"]["options"]["forward_to"],
              read_json(R"([{"ref": "a.b.x_2.receiver"}, {"ref": "a.b.x.receiver"}, {"ref": "a.b.X"}])"));
    EXPECT_EQ(instances["c.d.c_wendlemarch"]["raw"],
              "extra = concat(a.b.X.receiver, [])\nmore = concat(a.b.X.receiver, [])\n");
}

TEST(AlloyImport, Values) {
    AlloyImportContext context;
    context.references = {{"a.b.c", "a.b.c_2"}, {"a.b", "a.b"}};
    auto value_of = [&](std::string_view expression) {
        Expected<AlloyFile> file = parse_alloy("v = " + std::string(expression) + "\n");
        if (!file) return Json("unparsed: " + file.error().full_text());
        return alloy_expr_to_value(context, file->body.front().attribute()->value);
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"42", "42"},
        {"-5", "-5"},
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", "9.223372036854776e18"},
        {"1.e5", "100000.0"},
        {".5", "0.5"},
        {"1e999", "\"1e999\""},
        {"\"s\\n\"", "\"s\\n\""},
        {"[true, false]", "[true, false]"},
        {"{ k = 1, k = 2 }", "{\"k\": 2}"},
        {"a.b.c.d.e", "{\"ref\": \"a.b.c_2.d.e\"}"},
        {"a.b.c", "{\"ref\": \"a.b.c\"}"},
        {"x.y.z", "{\"ref\": \"x.y.z\"}"},
    };
    for (const auto& [expression, expected] : cases) {
        const Json value = value_of(expression);
        EXPECT_EQ(value, read_json(expected)) << expression;
        EXPECT_EQ(value.is_number_float(), read_json(expected).is_number_float()) << expression;
    }
}

TEST(AlloyImport, OptionsAndRawSplit) {
    ImportedLayer layer = import_text(R"(a.b "c" {
  objects   = [{ k = "v" }]
  plain     = ["x"]
  empty     = []
  table     = { k = "v" }
  nothing   = null
  templated = format(`%s	%s`, "a", "b")

  endpoint {
    url = "a"
  }

  endpoint {
    url = "b"
  }

  ordered {
    zeta { }

    alpha { }
  }

  // Kept with its block.
  transform {
    inner {
      value = env("X")
    }
  }
}
)");
    const Json instance = instances_of(layer)["a.b.c"];
    EXPECT_EQ(instance["options"], read_json(R"({
        "objects": {"literal": [{"k": "v"}]}, "plain": ["x"], "empty": [], "table": {"literal": {"k": "v"}},
        "endpoint": [{"url": "a"}, {"url": "b"}],
        "ordered": {"zeta": {}, "alpha": {}}})"));
    // The tab inside the raw string stays a tab.
    EXPECT_EQ(instance["raw"], "nothing = null\n"
                               "templated = format(`%s\t%s`, \"a\", \"b\")\n"
                               "\n"
                               "// Kept with its block.\n"
                               "transform {\n"
                               "  inner {\n"
                               "    value = env(\"X\")\n"
                               "  }\n"
                               "}\n");
    EXPECT_EQ(layer.warnings, std::vector<std::string>{
                                  "a.b.c: the blocks inside ordered change order when sorted; check the imported order"});
}

TEST(AlloyImport, CredentialsInOptionsAndRaw) {
    ImportedLayer layer = import_text(R"(prometheus.remote_write "central" {
  endpoint {
    url = "https://metrics.example.internal"
    bearer_token = "in-options"
  }
}

loki.write "central" {
  endpoint {
    url = sys.env("LOKI_URL")

    basic_auth {
      username = "edge"
      password = "in-raw"
    }
  }
  api_key = "${API_KEY}"
  token   = sys.env("TOKEN")
  headers = { "X-Scope" = "edge", Authorization = "Bearer in-raw", other = null }
}
)");
    EXPECT_EQ(layer.secrets,
              std::vector<std::string>{"imported_edge_prometheus_remote_write_central_endpoint_bearer_token"});
    EXPECT_EQ(layer.text.find("in-options"), std::string::npos);
    ASSERT_GE(layer.warnings.size(), 2u);
    EXPECT_EQ(layer.warnings[0], "loki.write.central: raw text sets password; move the credential to a Secret");
    EXPECT_EQ(layer.warnings[1],
              "loki.write.central: raw text sets Authorization; move the credential to a Secret");
    for (const std::string& warning : layer.warnings) {
        EXPECT_EQ(warning.find("api_key"), std::string::npos) << warning;
        EXPECT_EQ(warning.find("sets token"), std::string::npos) << warning;
    }
}

TEST(AlloyImport, Failures) {
    Expected<ImportedLayer> none = import_alloy_text("only.alloy", "logging {\n  level = \"info\"\n}\n", ImportOptions{});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().full_text(), "only.alloy: no components to import");

    Expected<ImportedLayer> bad = import_alloy_text("bad.alloy", "a.b \"c\" {\n  x = 1\n  y = \"open\n}\n",
                                                    ImportOptions{});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().full_text(), "bad.alloy: 3:7: string literal not terminated");
    const auto* parse = bad.error().find_payload<ParseError>();
    ASSERT_NE(parse, nullptr);
    EXPECT_EQ(parse->line, 3u);

    TempDir dir;
    Expected<ImportedLayer> missing = import_alloy(dir / "missing.alloy", ImportOptions{});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().full_text(), (dir / "missing.alloy").string() + ": No such file or directory (os error 2)");

    fs::create_directories(dir / "empty");
    dir.write("empty/notes.txt", "a.b \"c\" { }\n");
    Expected<ImportedLayer> empty = import_alloy(dir / "empty", ImportOptions{});
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().full_text(), (dir / "empty").string() + ": no .alloy files");
}

TEST(AlloyImport, DirectoryFilesParseOnTheirOwn) {
    TempDir dir;
    dir.write("conf/b.alloy", "b.c \"two\" {\n  ref = a.b.one.out\n}\n");
    dir.write("conf/a.alloy", "// first\na.b \"one\" {\n  x = 1\n}\n");
    dir.write("conf/skip.txt", "not alloy");
    Expected<ImportedLayer> layer = import_alloy(dir / "conf/", ImportOptions{});
    ASSERT_TRUE(layer) << layer.error().full_text();
    EXPECT_EQ(layer->source, "conf.alloy");
    EXPECT_EQ(layer->path, "layers/imported/conf.toml");
    EXPECT_EQ(layer->instances, (std::vector<std::string>{"a.b.one", "b.c.two"}));

    // An unclosed block fails in its own file, at a line of that file.
    dir.write("conf/a.alloy", "a.b \"one\" {\n  x = 1\n");
    layer = import_alloy(dir / "conf", ImportOptions{});
    ASSERT_FALSE(layer);
    EXPECT_EQ(layer.error().full_text(), (dir / "conf/a.alloy").string() + ": 3:1: expected }, got end of file");
    const auto* parse = layer.error().find_payload<ParseError>();
    ASSERT_NE(parse, nullptr);
    EXPECT_EQ(parse->line, 3u);

    dir.write("conf/a.alloy", "a.b \"one\" { }\n");
    dir.write("conf/b.alloy", "\n\nb.c \"two\" {\n  x = [1]\n  y = 2 z = 3\n}\n");
    layer = import_alloy(dir / "conf", ImportOptions{});
    ASSERT_FALSE(layer);
    EXPECT_EQ(layer.error().full_text(),
              (dir / "conf/b.alloy").string() + ": 5:9: expected a newline between statements");
}

}  // namespace
}  // namespace wm::importers::alloy
