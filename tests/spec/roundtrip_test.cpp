// Documents and typed records written back to JSON: the corpus of documents
// under tests/fixtures/spec-roundtrip (one TOML input and its expected JSON
// per case, every kind and every optional field), and the omission rules that
// keep a default read and a default left out in agreement.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "record_test_support.hpp"
#include "wm/core/json.hpp"
#include "wm/spec/document.hpp"
#include "wm/spec/document_writer.hpp"
#include "wm/spec/reader.hpp"
#include "wm/spec/toml_value.hpp"

namespace wm::spec {
namespace {

namespace fs = std::filesystem;
using record_testing::json_value;

fs::path corpus_dir() { return fs::path(WM_TEST_FIXTURES) / "spec-roundtrip"; }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> corpus_inputs() {
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(corpus_dir())) {
        if (entry.path().extension() == ".toml") inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

Result<SpecDocument> read_toml_document(const std::string& text) {
    auto value = parse_spec_toml(text);
    if (auto* error = std::get_if<SpecSyntaxError>(&value)) return fail("TOML: " + error->message);
    return read_spec_document(std::get<Json>(value));
}

// Read, write, compare with the expected JSON, read the written form again
// and compare with the first reading; writing that again changes nothing.
TEST(SpecDocumentRoundTrip, Corpus) {
    auto inputs = corpus_inputs();
    ASSERT_FALSE(inputs.empty()) << corpus_dir();
    std::set<SpecKind> kinds;
    std::set<std::string> settings_names;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        auto document = read_toml_document(read_file(input));
        ASSERT_TRUE(document) << document.error();
        kinds.insert(document->kind);
        if (document->kind == SpecKind::Settings) settings_names.insert(document->metadata.name);

        Json written = to_json_value(*document);
        fs::path expected_path = input;
        expected_path.replace_extension(".json");
        ASSERT_TRUE(fs::exists(expected_path)) << "no expected JSON; written:\n" << json::to_pretty(written);
        auto expected = json::parse(read_file(expected_path));
        ASSERT_TRUE(expected) << expected.error();
        EXPECT_EQ(json::to_pretty(written), json::to_pretty(*expected));

        auto again = read_spec_document(written);
        ASSERT_TRUE(again) << again.error();
        EXPECT_TRUE(*again == *document) << "read back differs:\n" << json::to_pretty(to_json_value(*again));
        EXPECT_EQ(to_json_value(*again), written);
    }
    // The corpus has to reach every kind and every settings record.
    for (SpecKind kind : kSpecKinds) EXPECT_TRUE(kinds.contains(kind)) << spec_kind_name(kind);
    for (auto name : settings_object_names()) EXPECT_TRUE(settings_names.contains(std::string(name))) << name;
}

// A record read from `input`, written, compared with `expected`, read again.
template <class T>
void expect_written(const char* input, const char* expected) {
    SCOPED_TRACE(input);
    auto record = read_value<T>(json_value(input));
    ASSERT_TRUE(record) << record.error();
    Json written = to_json_value(*record);
    EXPECT_EQ(json::to_compact(written), json::to_compact(json_value(expected)));
    auto again = read_value<T>(written);
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE(*again == *record);
}

struct WriteCase {
    const char* input;
    const char* expected;
};

template <class T>
void expect_all_written(std::initializer_list<WriteCase> cases) {
    for (const auto& c : cases) expect_written<T>(c.input, c.expected);
}

TEST(RecordWriter, BooleanDefaults) {
    // Optional booleans keep false; plain ones with a false default drop it.
    expect_all_written<TestCookie>({
        {R"({"name":"a","value":"v","secure":false,"httpOnly":false})", R"({"name":"a","secure":false,"value":"v"})"},
        {R"({"name":"a","value":{"param":"p"},"httpOnly":true})", R"({"httpOnly":true,"name":"a","value":{"param":"p"}})"},
    });
    // A true default is written all the same, false included.
    expect_all_written<WorkloadVolume>({
        {R"({"name":"v","mountPath":"/v"})", R"({"mountPath":"/v","name":"v","readOnly":true})"},
        {R"({"name":"v","mountPath":"/v","readOnly":false})", R"({"mountPath":"/v","name":"v","readOnly":false})"},
    });
    expect_all_written<AgentTelemetry>({
        {R"({})", R"({"enabled":true})"},
        {R"({"enabled":false})", R"({"enabled":false})"},
    });
    expect_all_written<Attachment>({
        {R"({"pipeline":"p","input":"i","selector":{}})", R"({"enabled":false,"input":"i","pipeline":"p","selector":{}})"},
        {R"({"agentKind":"vector","pipeline":"p","input":"i","selector":{},"enabled":true})",
         R"({"agentKind":"vector","enabled":true,"input":"i","pipeline":"p","selector":{}})"},
    });
    expect_all_written<Tap>({{R"({})", R"({"enabled":false})"}});
    expect_all_written<Viewport>({
        {R"({"width":1,"height":2,"mobile":false})", R"({"height":2,"width":1})"},
        {R"({"width":1,"height":2,"mobile":true,"deviceScaleFactor":1})",
         R"({"deviceScaleFactor":1.0,"height":2,"mobile":true,"width":1})"},
    });
}

TEST(RecordWriter, NumericDefaults) {
    expect_all_written<Suite>({
        {R"({"retries":0,"maxParallel":0})", R"({"maxParallel":0})"},
        {R"({"retries":3})", R"({"retries":3})"},
    });
    expect_all_written<Targets>({
        {R"({"source":{}})", R"({"max":1000,"source":{}})"},
        {R"({"source":{},"max":0,"key":"name","limits":{"removedMin":2}})",
         R"({"key":"name","limits":{"removedMin":2},"max":0,"source":{}})"},
        {R"({"source":{},"key":"address","limits":{},"usableBy":{"teams":[]}})", R"({"max":1000,"source":{}})"},
    });
    expect_all_written<Workload>({
        {R"({"connector":"c","agentKind":"vector","version":"1"})",
         R"({"agentKind":"vector","connector":"c","replicas":1,"version":"1"})"},
        {R"({"connector":"c","agentKind":"vector","version":"1","replicas":0})",
         R"({"agentKind":"vector","connector":"c","replicas":0,"version":"1"})"},
    });
    expect_all_written<WorkloadSpread>({{R"({"topologyKey":"zone"})", R"({"maxSkew":1,"topologyKey":"zone"})"}});
}

TEST(RecordWriter, AlwaysWrittenRecordsAndLists) {
    expect_all_written<RolloutPolicy>({
        {R"({"appliesTo":{"agentKinds":[]},"stages":[]})", R"({"appliesTo":{"agentKinds":[]},"guardrails":{},"stages":[]})"},
    });
    expect_all_written<Usage>({
        {R"({"selector":{},"interval":"1m","port":1})", R"({"apps":{},"interval":"1m","port":1,"selector":{}})"},
    });
    expect_all_written<Secret>({
        {R"({"grant":{},"constraints":{}})", R"({"constraints":{"charset":"any"},"grant":{},"minAssurance":"low"})"},
    });
    expect_all_written<Placement>({{R"({"among":{},"count":0,"label":{}})", R"({"among":{},"count":0,"label":{}})"}});
    expect_all_written<spec::Test>({{R"({"timeout":"1s","script":""})", R"({"evidence":"failure","script":"","timeout":"1s"})"}});
    expect_all_written<PublishedInput>({
        {R"({"source":"s","profile":"kafka","url":"u","username":"n","password":{"secretRef":"p"},"senders":{},"usableBy":{}})",
         R"({"password":{"secretRef":"p"},"profile":"kafka","senders":{},"source":"s","url":"u","username":"n"})"},
    });
    // A browser that allows no host says so; a desktop leaves the key out.
    expect_all_written<TestBrowser>({{R"({"startUrl":"u"})", R"({"allowHosts":[],"startUrl":"u"})"}});
    expect_all_written<TestDesktop>({{R"({"app":"a","allowHosts":[]})", R"({"app":"a"})"}});
}

TEST(RecordWriter, MetadataAndValueForms) {
    expect_all_written<Metadata>({
        {R"({"name":"n","owner":"o","labels":{}})", R"({"name":"n","owner":"o"})"},
        {R"({"name":"n","owner":"o","description":""})", R"({"description":"","name":"n","owner":"o"})"},
    });
    // A base64 file keeps its text as written, line breaks and all.
    expect_all_written<FileValue>({{R"({"base64":"QUJD\nREVG\r\n"})", R"({"base64":"QUJD\nREVG\r\n"})"}});
    expect_all_written<Geolocation>({{R"({"latitude":1,"longitude":-2})", R"({"latitude":1.0,"longitude":-2.0})"}});
}

// The hand-written bodies, from records built in code.
TEST(DocumentWriter, HandWrittenBodies) {
    Layer layer;
    layer.precedence = -5;
    layer.agent_kind = AgentKind::Alloy;
    Json written = to_json_value(layer);
    EXPECT_EQ(json::to_compact(written), R"({"agentKind":"alloy","precedence":-5,"selector":{}})");

    Route route;
    route.output = Json::object();
    EXPECT_EQ(json::to_compact(to_json_value(route)), R"({"agentKind":"telegraf","output":{}})");

    Template tmpl;
    TemplateInstance plain;
    TemplateInstance repeated;
    repeated.for_each = ForEach{"hosts", std::nullopt};
    tmpl.instances.emplace("inputs.cpu", plain);
    tmpl.instances.emplace("inputs.ping", repeated);
    EXPECT_EQ(json::to_compact(to_json_value(tmpl)),
              R"({"agentKind":"telegraf","instances":{"inputs.cpu":{},"inputs.ping":{"forEach":{"param":"hosts"}}}})");
}

TEST(DocumentWriter, InstanceMergePathsInTextForm) {
    std::map<std::string, Instance> instances;
    Instance instance;
    instance.merge.insert(KeyPath{{"inputs", "a.b"}});
    instance.merge.insert(KeyPath{{"tags"}});
    instances.emplace("x", instance);
    Instance absent;
    absent.ensure = Ensure::Absent;
    instances.emplace("y", absent);
    EXPECT_EQ(json::to_compact(instances_to_json_value(instances)),
              R"({"x":{"merge":{"inputs.\"a.b\"":"append","tags":"append"}},"y":{"ensure":"absent"}})");
    Json written = instances_to_json_value(instances);
    auto again = read_layer_instances(&written);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, instances);
}

// Segments holding a tab, a line feed, a combining mark, quotes or a
// backslash come back as they were: only '"' and '\\' are escaped.
TEST(DocumentWriter, MergePathsReadBackUnchanged) {
    struct Case {
        std::vector<std::string> segments;
        const char* text;
    };
    const Case cases[] = {
        {{"a\tb"}, "\"a\tb\""},
        {{"line\nfeed", "x"}, "\"line\nfeed\".x"},
        {{"e\u0301"}, "\"e\u0301\""},
        {{"q\"\\", ""}, "\"q\\\"\\\\\".\"\""},
        {{"plain-name_1"}, "plain-name_1"},
    };
    for (const auto& c : cases) {
        Instance instance;
        instance.merge.insert(KeyPath{c.segments});
        std::map<std::string, Instance> instances{{"i", instance}};
        Json written = instances_to_json_value(instances);
        const Json& merge = written.at("i").at("merge");
        ASSERT_EQ(merge.size(), 1u);
        EXPECT_EQ(merge.begin().key(), c.text);
        auto again = read_layer_instances(&written);
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(*again, instances) << c.text;
    }
}

// The settings record is chosen by the document's name on reading, so the
// written body carries only that record's keys.
TEST(DocumentWriter, SettingsBodyHasNoMarker) {
    SpecDocument document{SpecKind::Settings, Metadata{"tests", "qa", std::nullopt, {}},
                          SettingsRecord(std::in_place_type<TestSettings>, TestSettings{{"team"}, 3, {}, {}})};
    EXPECT_EQ(json::to_compact(to_json_value(document)),
              R"({"apiVersion":"v1","kind":"Settings","metadata":{"name":"tests","owner":"qa"},)"
              R"("spec":{"failedRunsKept":3,"metricLabels":["team"]}})");
}

}  // namespace
}  // namespace wm::spec
