#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../../api/temp_dir.hpp"
#include "wm/core/json.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/importers/vector/vector.hpp"

namespace {

using namespace wm::importers;
using namespace wm::importers::vector;
using wm::Json;
using wm::api::testing::TempDir;

const std::string kRenamed = " (component ids are [a-z0-9_-]; wendlemarch* is reserved)";

// An agent's configuration with ids Vector takes and the layer does not,
// inputs naming them, a component without type, an unsupported type and
// literal credentials.
constexpr std::string_view kVectorToml = R"(data_dir = "/var/lib/vector"
acknowledgements.enabled = true

[api]
enabled = true
address = "127.0.0.1:8686"

[sources."My Source"]
type = "file"
include = ["/var/log/app/*.log"]
ignore_older_secs = 600

[sources.wendlemarch_logs]
type = "journald"
since_now = 2024-05-01T08:00:00Z

[sources.in]
type = "Kafka"

[transforms.parse]
type = "remap"
inputs = "My Source"
source = '''
. = parse_json!(.message)
'''

[transforms.route]
type = "route"
inputs = ["My Source.errors", "wendlemarch_logs", "other", 7]
route.errors = '.level == "error"'

[sinks.out]
inputs = ["parse"]

[sinks.dd]
type = "datadog_logs"
inputs = ["route.errors"]
default_api_key = "dd-key-123"

[sinks.es]
type = "elasticsearch"
inputs = ["parse"]
endpoints = ["https://es.internal:9200"]
auth.strategy = "basic"
auth.user = "vector"
auth.password = "hunter2"

[sinks.backend]
type = "http"
inputs = ["parse"]
uri = "https://collector.internal/ingest"
auth.strategy = "bearer"
auth.token = "SECRET[backend.token]"
request.headers.Authorization = "Bearer abc-literal"
)";

Json spec_of(const ImportedLayer& layer) {
    auto doc = wm::read_toml(layer.text);
    if (!doc) return Json("unreadable: " + doc.error().full_text());
    return (*doc)["spec"];
}

ImportedLayer import_document(std::string_view source, std::string_view text) {
    auto document = parse_vector_config(source, text);
    if (!document) {
        ADD_FAILURE() << document.error().full_text();
        return {};
    }
    auto layer = import_vector_document(source, std::move(document).value(), ImportOptions{});
    if (!layer) ADD_FAILURE() << layer.error().full_text();
    return layer ? std::move(layer).value() : ImportedLayer{};
}

std::string error_text(const wm::Expected<std::vector<ImportedLayer>>& result) {
    return result ? std::string("imported") : result.error().full_text();
}

TEST(VectorImport, ComponentsGlobalsRenamesAndInputs) {
    ImportedLayer layer = import_document("vector.toml", kVectorToml);
    EXPECT_EQ(layer.path, "layers/imported/vector.toml");
    EXPECT_EQ(layer.instances,
              (std::vector<std::string>{"settings.global", "sinks.datadog_logs.dd", "sinks.elasticsearch.es",
                                        "sinks.http.backend", "sources.file.my-source",
                                        "sources.journald.c_wendlemarch_logs", "transforms.remap.parse",
                                        "transforms.route.route"}));
    const std::string dd_secret = "imported_vector_sinks_datadog_logs_dd_default_api_key";
    const std::string es_secret = "imported_vector_sinks_elasticsearch_es_auth_password";
    const std::string header_secret = "imported_vector_sinks_http_backend_request_headers_Authorization";
    EXPECT_EQ(layer.warnings,
              (std::vector<std::string>{
                  "top-level api is not imported",
                  "sources.My Source: renamed to my-source" + kRenamed,
                  "sources.wendlemarch_logs: renamed to c_wendlemarch_logs" + kRenamed,
                  "sinks.out has no type; skipped",
                  "sources.in: type Kafka not supported; skipped",
                  "sources.journald.c_wendlemarch_logs: option since_now is a TOML date-time; imported as text",
                  "sinks.datadog_logs.dd: option default_api_key is now Secret " + dd_secret + ": set its value",
                  "sinks.elasticsearch.es: option auth.password is now Secret " + es_secret + ": set its value",
                  "sinks.http.backend: option request.headers.Authorization is now Secret " + header_secret +
                      ": set its value"}));
    EXPECT_EQ(layer.secrets, (std::vector<std::string>{dd_secret, es_secret, header_secret}));

    const Json instances = spec_of(layer)["instances"];
    EXPECT_EQ(spec_of(layer)["agentKind"], "vector");
    EXPECT_EQ(instances["settings.global"]["options"],
              Json::parse(R"({"data_dir": "/var/lib/vector", "acknowledgements": {"enabled": true}})"));
    EXPECT_EQ(instances["transforms.remap.parse"]["options"]["inputs"], Json::array({"my-source"}));
    EXPECT_EQ(instances["transforms.route.route"]["options"]["inputs"],
              Json::parse(R"(["my-source.errors", "c_wendlemarch_logs", "other", 7])"));
    EXPECT_FALSE(instances["sources.file.my-source"]["options"].contains("type"));
    EXPECT_EQ(instances["sources.journald.c_wendlemarch_logs"]["options"]["since_now"], "2024-05-01T08:00:00Z");
    EXPECT_EQ(instances["sinks.elasticsearch.es"]["options"]["auth"]["password"], Json({{"secretRef", es_secret}}));
    EXPECT_EQ(instances["sinks.http.backend"]["options"]["auth"]["token"], "SECRET[backend.token]");
    // The credentials themselves are nowhere.
    for (std::string_view value : {"hunter2", "dd-key-123", "abc-literal"}) {
        EXPECT_EQ(layer.text.find(value), std::string::npos) << value;
        for (const ImportedFile& file : layer.files) EXPECT_EQ(file.text.find(value), std::string::npos) << value;
        for (const std::string& note : layer.warnings) EXPECT_EQ(note.find(value), std::string::npos) << note;
    }
}

TEST(VectorImport, DocumentEdges) {
    struct Case {
        std::string_view yaml;
        std::vector<std::string> instances;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"data_dir: /var/lib/vector\n", {"settings.global"}, {}},
        {"sources: 5\nsecret: {}\nprovider: {}\ntimezone: local\n",
         {"settings.global"},
         {"top-level provider is not imported", "top-level secret is not imported", "sources is not a table; skipped"}},
        {"sources:\n  a: 5\n  '!!!': {type: stdin}\n  b: {type: \"\"}\n  c: {type: [file]}\n",
         {"sources..b", "sources.stdin.c_"},
         {"sources.!!!: renamed to c_" + kRenamed, "sources.a is not a table; skipped",
          "sources.c has no type; skipped"}},
        {"sources:\n  My Source: {type: file, include: [a]}\n  my-source: {type: file, include: [b]}\n"
         "  other: {type: stdin}\nsinks:\n  out: {type: console, inputs: My Source}\n",
         {"sinks.console.out", "sources.file.my-source", "sources.stdin.other"},
         {"sources.My Source: renamed to my-source" + kRenamed,
          "sources.file.my-source: My Source and my-source map to this instance; my-source is kept"}},
    };
    for (const Case& c : cases) {
        ImportedLayer layer = import_document("vector.yaml", c.yaml);
        EXPECT_EQ(layer.instances, c.instances) << c.yaml;
        // Validation findings (an empty type gives an odd key) follow the notes.
        std::vector<std::string> notes(layer.warnings.begin(),
                                       layer.warnings.begin() + std::min(layer.warnings.size(), c.warnings.size()));
        EXPECT_EQ(notes, c.warnings) << c.yaml;
    }

    auto nothing = import_vector_document("vector.yaml", Json::parse(R"({"api": {}, "tests": []})"), ImportOptions{});
    ASSERT_FALSE(nothing.ok());
    EXPECT_EQ(nothing.error().full_text(), "vector.yaml: no components or global options");
}

TEST(VectorImport, ReadersByExtension) {
    struct Case {
        std::string_view name;
        std::string_view text;
        std::string result;  // compact JSON, or the error's text prefix
        std::optional<std::uint32_t> line = std::nullopt;
    };
    const std::vector<Case> cases = {
        {"vector.conf", "sources: {in: {type: stdin}}\n", R"({"sources":{"in":{"type":"stdin"}}})"},
        {"VECTOR.TOML", "[sources.in]\ntype = \"stdin\"\n", R"({"sources":{"in":{"type":"stdin"}}})"},
        {"v.Json", "{\"sources\": {\"in\": {\"type\": \"stdin\"}}}", R"({"sources":{"in":{"type":"stdin"}}})"},
        {"noext", "enabled: yes\n", R"({"enabled":"yes"})"},
        {"v.yml", "", "{}"},
        {"v.json", "null", "{}"},
        {"v.yaml", "# nothing\n", "{}"},
        {"v.toml", "", "{}"},
        {"v.toml", "[sources.in\ntype = 1\n", "error: v.toml: not valid TOML at line 1, column ", 1},
        {"v.json", "{\n  \"sources\": ,\n}", "error: v.json: not valid JSON: ", 2},
        {"v.yaml", "sources: [1\n", "error: v.yaml: not valid YAML: "},
        {"v.yaml", "sources: {}\nsources: {}\n", "error: v.yaml: not valid YAML: duplicate key \"sources\" at line 2, column 1"},
        {"v.yaml", "a: 1\n---\nb: 2\n", "error: v.yaml: not valid YAML: more than one document at line 2, column 1"},
        {"v.yaml", "- a\n", "error: v.yaml: the top level is not a table"},
        {"v.json", "[1]", "error: v.json: the top level is not a table"},
    };
    for (const Case& c : cases) {
        auto value = parse_vector_config(c.name, c.text);
        if (value) {
            EXPECT_EQ(wm::json::to_compact(*value), c.result) << c.name << ": " << c.text;
            continue;
        }
        const std::string text = "error: " + value.error().full_text();
        EXPECT_EQ(text.rfind(c.result, 0), 0u) << c.name << ": " << text;
        const auto* parse = value.error().find_payload<ParseError>();
        ASSERT_NE(parse, nullptr) << text;
        EXPECT_EQ(parse->line, c.line) << text;
    }
}

TEST(VectorImport, SingleFiles) {
    TempDir dir;
    dir.write("VECTOR.TOML", "[sinks.out]\ntype = \"console\"\n");
    dir.write("vector.conf", "sources:\n  in:\n    type: stdin\n");
    auto toml = import_vector(dir / "VECTOR.TOML", ImportOptions{});
    ASSERT_TRUE(toml.ok()) << toml.error().full_text();
    ASSERT_EQ(toml->size(), 1u);
    EXPECT_EQ((*toml)[0].source, "VECTOR.TOML");
    EXPECT_EQ((*toml)[0].path, "layers/imported/vector.toml");
    auto yaml = import_vector(dir / "vector.conf", ImportOptions{});
    ASSERT_TRUE(yaml.ok()) << yaml.error().full_text();
    EXPECT_EQ((*yaml)[0].instances, std::vector<std::string>{"sources.stdin.in"});
}

TEST(VectorImport, DirectoryWithPerKindSubdirectories) {
    TempDir dir;
    dir.write("conf/vector.toml", "[sinks.out]\ntype = \"console\"\ninputs = [\"syslog\"]\n");
    dir.write("conf/Extra.TOML", "not read");
    dir.write("conf/README.md", "not read");
    dir.write("conf/sources/syslog.yaml", "type: syslog\nmode: udp\naddress: 0.0.0.0:514\n");
    dir.write("conf/sinks/Archive Copy.json", "{\"type\": \"file\", \"inputs\": [\"syslog\"], \"path\": \"/a\"}");
    dir.write("conf/transforms/notes.txt", "not read");
    dir.write("conf/enrichment_tables/geo.toml", "type = \"geoip\"\npath = \"/geo.mmdb\"\n");

    auto layers = import_vector(dir / "conf" / "", ImportOptions{});
    ASSERT_TRUE(layers.ok()) << layers.error().full_text();
    ASSERT_EQ(layers->size(), 2u);
    EXPECT_EQ((*layers)[0].source, "vector.toml");
    EXPECT_EQ((*layers)[0].instances, std::vector<std::string>{"sinks.console.out"});
    const ImportedLayer& kinds = (*layers)[1];
    EXPECT_EQ(kinds.source, "conf.d");
    EXPECT_EQ(kinds.path, "layers/imported/conf.toml");
    EXPECT_EQ(kinds.instances, (std::vector<std::string>{"enrichment_tables.geoip.geo", "sinks.file.archive-copy",
                                                         "sources.syslog.syslog"}));
    EXPECT_EQ(kinds.warnings,
              std::vector<std::string>{"sinks.Archive Copy: renamed to archive-copy" + kRenamed});
    EXPECT_EQ(spec_of(kinds)["instances"]["sources.syslog.syslog"]["options"]["mode"], "udp");
}

TEST(VectorImport, DirectoryFailuresAndLayerNames) {
    TempDir dir;
    dir.write("bad/vector.toml", "[sinks.out]\ntype = \"console\"\n");
    dir.write("bad/sources/syslog.yaml", "type: syslog\n  mode: [udp\n");
    dir.write("empty/vector.yaml", "");
    dir.write("other/vector.md", "sources: {}\n");
    dir.write("other/sources/a.txt", "type: stdin\n");

    EXPECT_EQ(error_text(import_vector(dir / "bad", ImportOptions{})).rfind("sources/syslog.yaml: not valid YAML: ", 0),
              0u)
        << error_text(import_vector(dir / "bad", ImportOptions{}));
    EXPECT_EQ(error_text(import_vector(dir / "empty", ImportOptions{})),
              "vector.yaml: no components or global options");
    EXPECT_EQ(error_text(import_vector(dir / "other", ImportOptions{})),
              "no Vector config files in " + (dir / "other").string());
    EXPECT_EQ(error_text(import_vector(dir / "missing", ImportOptions{})),
              "reading " + (dir / "missing").string() + ": No such file or directory (os error 2)");

    // Three layers named after "vector": paths and names apart; two files of
    // one kind with one stem: the later one holds the component.
    dir.write("vector/vector.toml", "[sinks.out]\ntype = \"console\"\n");
    dir.write("vector/vector.yaml", "sinks: {out: {type: blackhole}}\n");
    dir.write("vector/sources/in.toml", "type = \"file\"\n");
    dir.write("vector/sources/in.yaml", "type: stdin\n");
    auto layers = import_vector(dir / "vector", ImportOptions{});
    ASSERT_TRUE(layers.ok()) << layers.error().full_text();
    ASSERT_EQ(layers->size(), 3u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"layers/imported/vector.toml", "name = \"imported-vector\""},
        {"layers/imported/vector-2.toml", "name = \"imported-vector-2\""},
        {"layers/imported/vector-2-2.toml", "name = \"imported-vector-2-2\""}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*layers)[i].path, expected[i].first);
        EXPECT_NE((*layers)[i].text.find(expected[i].second), std::string::npos) << (*layers)[i].text;
    }
    EXPECT_EQ((*layers)[2].source, "vector.d");
    EXPECT_EQ((*layers)[2].instances, std::vector<std::string>{"sources.stdin.in"});
    EXPECT_EQ((*layers)[2].warnings,
              std::vector<std::string>{
                  "sources.in: sources/in.toml and sources/in.yaml both hold this component; sources/in.yaml is kept"});
}

}  // namespace
