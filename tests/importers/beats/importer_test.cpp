// A host's Beats configuration on disk as one layer with its Route and
// Secret documents.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../api/temp_dir.hpp"
#include "wm/core/json.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/importers/beats/beats.hpp"

namespace {

using namespace wm::importers;
using namespace wm::importers::beats;
using wm::Json;
using wm::api::testing::TempDir;
namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

constexpr std::string_view kFilebeat = R"(# Filebeat on web-01
filebeat.inputs:
  - type: filestream
    id: nginx
    paths: [/var/log/nginx/*.log]
  - type: httpjson
    id: audit
    request.url: https://audit.internal/api
    auth.basic:
      user: fb
      password: InputPassw0rd
output.elasticsearch:
  hosts: ["https://es.internal:9200"]
  username: filebeat
  password: Sup3rSecretPw
)";

Json document(const std::string& text) { return wm::read_toml(text).value(); }

Texts file_paths(const ImportedLayer& layer) {
    Texts paths;
    for (const ImportedFile& file : layer.files) paths.push_back(file.path);
    return paths;
}

TEST(BeatsImport, OneFileGivesLayerRouteAndSecretsWithoutAnyCredential) {
    TempDir dir;
    const fs::path file = dir.write("etc/filebeat.yml", std::string(kFilebeat));
    ImportOptions options;
    options.selector = Json{{"matchLabels", Json{{"role", "web"}}}};
    auto layer = import_beats(BeatKind::Filebeat, file, options);
    ASSERT_TRUE(layer) << layer.error().full_text();

    EXPECT_EQ(layer->path, "layers/imported/filebeat.toml");
    EXPECT_EQ(layer->source, "filebeat.yml");
    EXPECT_EQ(layer->instances, (Texts{"inputs.audit", "inputs.nginx"}));
    EXPECT_EQ(file_paths(*layer),
              (Texts{"routes/imported-filebeat.toml", "secrets/imported_filebeat_password.toml",
                     "secrets/imported_filebeat_inputs_audit_streams_0_auth_basic_password.toml"}));
    EXPECT_EQ(layer->secrets, (Texts{"imported_filebeat_password",
                                     "imported_filebeat_inputs_audit_streams_0_auth_basic_password"}));

    const Json layer_doc = document(layer->text);
    EXPECT_EQ(layer_doc["metadata"]["name"], "imported-filebeat");
    EXPECT_EQ(layer_doc["spec"]["agentKind"], "elastic-agent");
    EXPECT_EQ(layer_doc["spec"]["routes"], Json::array({"imported-filebeat"}));
    EXPECT_EQ(layer_doc["spec"]["instances"]["inputs.nginx"]["options"]["use_output"], "imported-filebeat");

    const Json route = document(layer->files[0].text);
    EXPECT_EQ(route["kind"], "Route");
    EXPECT_EQ(route["metadata"]["description"], "Output imported from filebeat.yml");
    EXPECT_EQ(route["spec"]["usableBy"], (Json{{"teams", Json::array({"admins"})}}));
    EXPECT_EQ(route["spec"]["output"]["password"], (Json{{"secretRef", "imported_filebeat_password"}}));
    const Json secret = document(layer->files[1].text);
    EXPECT_EQ(secret["kind"], "Secret");
    EXPECT_EQ(secret["spec"]["grant"], *options.selector);

    std::string everything = layer->text;
    for (const ImportedFile& f : layer->files) everything += f.text;
    for (const std::string& w : layer->warnings) everything += w;
    for (std::string_view credential : {"Sup3rSecretPw", "InputPassw0rd"})
        EXPECT_EQ(everything.find(credential), std::string::npos) << credential;
    // Every document passes validation: the notes are the importer's own.
    EXPECT_EQ(layer->warnings,
              (Texts{"filebeat.yml: output.elasticsearch.password (a value in the file) is now Secret "
                     "imported_filebeat_password: set its value",
                     "inputs.audit: option streams.0.auth.basic.password is now Secret "
                     "imported_filebeat_inputs_audit_streams_0_auth_basic_password: set its value"}));
}

TEST(BeatsImport, DirectoryTakesItsYamlFilesAndPrefixesIds) {
    TempDir dir;
    const std::string main = "filebeat.inputs: [{type: tcp, id: t}]\n";
    for (const char* name : {"web-01/a.yml", "web-01/b.YML", "web-01/.c.yml", "web-01/d.yaml", "web-01/e.txt",
                             "web-01/f.yml/inner.yml", "web-01/g.yaml.bak"})
        dir.write(name, main);
    dir.write("web-01/h.yml", "winlogbeat.event_logs: [{name: App}]\n");  // not a Filebeat file
    auto layer = import_beats(BeatKind::Filebeat, dir / "web-01", ImportOptions{});
    ASSERT_TRUE(layer) << layer.error().full_text();
    EXPECT_EQ(layer->source, "a.yml, d.yaml");
    EXPECT_EQ(layer->path, "layers/imported/web-01.toml");
    EXPECT_EQ(layer->instances, (Texts{"inputs.a-t", "inputs.d-t"}));

    // One qualifying file: ids are not prefixed; a trailing '/' still names the directory.
    TempDir one;
    one.write("host/filebeat.yml", main);
    auto single = import_beats(BeatKind::Filebeat, one / "host/", ImportOptions{});
    ASSERT_TRUE(single) << single.error().full_text();
    EXPECT_EQ(single->instances, (Texts{"inputs.t"}));
    EXPECT_EQ(single->path, "layers/imported/host.toml");
}

TEST(BeatsImport, SameStemFilesGetDistinctRoutesAndSecrets) {
    TempDir dir;
    const std::string main = "filebeat.inputs: [{type: tcp, id: t}]\noutput.logstash: {hosts: [ls], password: x1}\n";
    dir.write("h/web.yml", main);
    dir.write("h/web.yaml", main);
    auto layer = import_beats(BeatKind::Filebeat, dir / "h", ImportOptions{});
    ASSERT_TRUE(layer) << layer.error().full_text();
    EXPECT_EQ(file_paths(*layer), (Texts{"routes/imported-web.toml", "routes/imported-web-2.toml",
                                         "secrets/imported_web_password.toml", "secrets/imported_web_2_password.toml"}));
    const Json spec = document(layer->text)["spec"];
    EXPECT_EQ(spec["routes"], (Json::array({"imported-web", "imported-web-2"})));
    EXPECT_NE(std::find(layer->warnings.begin(), layer->warnings.end(),
                        "web.yml: output name imported-web is taken; using imported-web-2"),
              layer->warnings.end());
    // The same instance key from both files: the later file's wins, with a note.
    EXPECT_NE(std::find(layer->warnings.begin(), layer->warnings.end(),
                        "web.yml: inputs.web-t appears twice; the later one is kept"),
              layer->warnings.end());
    EXPECT_EQ(spec["instances"]["inputs.web-t"]["options"]["use_output"], "imported-web-2");
}

TEST(BeatsImport, InputFilesFromTheConfigDirectory) {
    TempDir dir;
    dir.write("fb/filebeat.yml",
              "filebeat.config.inputs:\n  path: ${path.config}/inputs.d/*.yml\n  reload.enabled: true\n"
              "filebeat.shutdown_timeout: 5s\n");
    dir.write("fb/inputs.d/apache.yml", "- {type: tcp, id: apache}\n");
    dir.write("fb/inputs.d/.hidden.yml", "- {type: tcp, id: hidden}\n");
    dir.write("fb/inputs.d/old.yml.disabled", "- {type: tcp, id: old}\n");
    dir.write("fb/inputs.d/sub.yml/x.yml", "- {type: tcp, id: sub}\n");
    auto layer = import_beats(BeatKind::Filebeat, dir / "fb/filebeat.yml", ImportOptions{});
    ASSERT_TRUE(layer) << layer.error().full_text();
    EXPECT_EQ(layer->instances, (Texts{"inputs.apache", "inputs.hidden"}));
    EXPECT_NE(std::find(layer->warnings.begin(), layer->warnings.end(),
                        "filebeat.yml: filebeat.shutdown_timeout is not imported"),
              layer->warnings.end());

    // A pattern without '/' lists the configuration directory itself, main file included.
    TempDir flat;
    flat.write("filebeat.yml", "filebeat.config.inputs.path: '*.yml'\n");
    flat.write("extra.yml", "- {type: udp, id: extra}\n");
    auto both = import_beats(BeatKind::Filebeat, flat / "filebeat.yml", ImportOptions{});
    ASSERT_TRUE(both) << both.error().full_text();
    EXPECT_EQ(both->instances, (Texts{"inputs.extra"}));
    EXPECT_NE(std::find(both->warnings.begin(), both->warnings.end(), "filebeat.yml: not a list of inputs; skipped"),
              both->warnings.end());

    // A missing input directory: no input files, no note, and so nothing to import here.
    TempDir missing;
    missing.write("filebeat.yml", "filebeat.config.inputs.path: nowhere/*.yml\nfilebeat.inputs: [{type: tcp}]\n");
    auto none = import_beats(BeatKind::Filebeat, missing / "filebeat.yml", ImportOptions{});
    ASSERT_TRUE(none) << none.error().full_text();
    EXPECT_EQ(none->warnings.at(1),
              "filebeat.yml: filebeat.config.inputs (nowhere/*.yml) are not imported; import the directory");
}

TEST(BeatsImport, Failures) {
    TempDir dir;
    dir.write("winlogbeat.yml", "winlogbeat.event_logs: [{name: Application}]\n");
    dir.write("empty/filebeat.yml", "filebeat.inputs: []\noutput.console: {}\n");
    dir.write("bad/filebeat.yml", "filebeat.inputs: [\n");
    dir.write("badinput/filebeat.yml", "filebeat.config.inputs.path: in/*.yml\n");
    dir.write("badinput/in/a.yml", "- {type: tcp");
    dir.write("latin1/filebeat.yml", "filebeat.inputs: [{type: tcp, id: caf\xe9}]\n");
    const std::string root = dir.path().string();
    struct Case {
        BeatKind kind;
        fs::path path;
        std::string error;
    };
    const Case cases[] = {
        {BeatKind::Filebeat, dir / "winlogbeat.yml", "no filebeat config in " + root + "/winlogbeat.yml"},
        {BeatKind::Winlogbeat, dir / "empty", "no winlogbeat config in " + root + "/empty"},
        {BeatKind::Filebeat, dir / "nothing", "reading " + root + "/nothing: "},
        {BeatKind::Filebeat, dir / "empty", "empty: no inputs to import"},
        {BeatKind::Filebeat, dir / "bad", "filebeat.yml: not valid YAML: "},
        {BeatKind::Filebeat, dir / "badinput", "in/a.yml: not valid YAML: "},
        {BeatKind::Filebeat, dir / "latin1/filebeat.yml", "reading " + root + "/latin1/filebeat.yml: not valid UTF-8"},
    };
    for (const Case& c : cases) {
        auto layer = import_beats(c.kind, c.path, ImportOptions{});
        ASSERT_FALSE(layer) << c.path;
        EXPECT_EQ(layer.error().full_text().rfind(c.error, 0), 0u) << layer.error().full_text();
    }
}

TEST(BeatsImport, PunctuationOnlyNamesFallBackToTheBeatName) {
    TempDir dir;
    dir.write("___/___.yml", "winlogbeat.event_logs: [{name: System}]\noutput.logstash.hosts: [ls]\n");
    auto layer = import_beats(BeatKind::Winlogbeat, dir / "___", ImportOptions{});
    ASSERT_TRUE(layer) << layer.error().full_text();
    EXPECT_EQ(layer->path, "layers/imported/winlogbeat.toml");
    EXPECT_EQ(file_paths(*layer), (Texts{"routes/imported-winlogbeat.toml"}));
}

TEST(BeatsConfigFile, ExactLowerCaseExtensionOfARegularFile) {
    TempDir dir;
    for (const char* name : {"a.yml", "b.yaml", "c.YML", "d.yaml.bak", "e"}) dir.write(name, "x");
    fs::create_directories(dir / "f.yml");
    fs::create_symlink(dir / "a.yml", dir / "link.yml");
    fs::create_symlink(dir / "gone", dir / "dangling.yml");
    for (const char* name : {"a.yml", "b.yaml", "link.yml"}) EXPECT_TRUE(is_beats_config_file(dir / name)) << name;
    for (const char* name : {"c.YML", "d.yaml.bak", "e", "f.yml", "dangling.yml", "missing.yml"})
        EXPECT_FALSE(is_beats_config_file(dir / name)) << name;
}

}  // namespace
