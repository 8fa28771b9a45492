#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wm/core/json.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/importers/framework/credentials.hpp"
#include "wm/importers/framework/layers.hpp"
#include "wm/importers/framework/toml_form.hpp"

namespace {

using namespace wm::importers;
using wm::Json;

TEST(ImportNames, Slugify) {
    struct Case {
        const char* text;
        std::u32string keep;
        const char* slug;
    };
    const Case cases[] = {
        {"My Pipeline (prod)", U"", "my-pipeline-prod"},
        {"--x--", U"", "x"},
        {"Café Crème", U"", "caf-cr-me"},
        {"***", U"", ""},
        {"__a__b__", U"_", "__a__b__"},
        {"My.Pipeline", U".", "my.pipeline"},
        {"\xE2\x84\xAA", U"", "k"},  // the Kelvin sign lower-cases to k
        {"a\xff" "b", U"", "a-b"},   // a bad byte is one character
    };
    for (const Case& c : cases) EXPECT_EQ(slugify(c.text, c.keep), c.slug) << c.text;
}

TEST(ImportNames, ObjectNameFromTheLastComponent) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"C:/conf/My.Pipeline.conf", "imported-my.pipeline"},
        {"telegraf.d/cpu.conf", "imported-cpu"},
        {".hidden", "imported-.hidden"},
        {"conf/", "imported-conf"},
        {"conf/.", "imported-conf"},
        {"conf/..", "imported-logstash"},
        {"/", "imported-logstash"},
        {"", "imported-logstash"},
        {"***.conf", "imported-logstash"},  // an empty slug falls back to the kind word
    };
    for (const Case& c : cases) EXPECT_EQ(imported_object_name(c.path, "logstash"), c.name) << c.path;
}

TEST(ImportNames, LayerPath) {
    ImportOptions options;
    EXPECT_EQ(imported_layer_path(options, "imported-imported-x"), "layers/imported/x.toml");
    options.prefix = "layers/imported///";
    EXPECT_EQ(imported_layer_path(options, "imported-x"), "layers/imported/x.toml");
    options.prefix = "layers/web";
    EXPECT_EQ(imported_layer_path(options, "nginx"), "layers/web/nginx.toml");
}

TEST(ImportNames, DedupeGoesOnNameAndPathTogether) {
    std::vector<LayerTarget> targets = {
        {"imported-a", "layers/imported/a.toml"},
        {"imported-a", "layers/imported/a.toml"},
        {"imported-a", "layers/imported/a.toml"},
        {"imported-b", "layers/imported/A.toml"},  // letter case differs: not a duplicate
        {"imported-b", "layers/imported/c.toml"},  // only the name repeats
        {"imported-c", "layers/other/a"},          // no ".toml" to keep
        {"imported-d", "layers/other/a"},
    };
    dedupe_layer_paths(targets);
    std::vector<std::string> got;
    for (const auto& t : targets) got.push_back(t.name + " " + t.path);
    EXPECT_EQ(got, (std::vector<std::string>{
                       "imported-a layers/imported/a.toml",
                       "imported-a-2 layers/imported/a-2.toml",
                       "imported-a-2-2 layers/imported/a-2-2.toml",
                       "imported-b layers/imported/A.toml",
                       "imported-b-2 layers/imported/c-2.toml",
                       "imported-c layers/other/a",
                       "imported-d-2 layers/other/a-2.toml",
                   }));
}

TEST(ImportOptionsTest, PrefixMustStayInsideTheWorkingCopy) {
    for (const char* good : {"layers/imported", "layers/imported/", "x", "layers/a.b/c"})
        EXPECT_TRUE(is_layer_prefix(good)) << good;
    for (const char* bad : {"", "/", "///", "/srv/x", "../x", "layers/../x", "layers/./x", "layers//x",
                            "layers/.hidden", "a\\b", "a/b\x1b[2J", "a/\xC2\x9B"})
        EXPECT_FALSE(is_layer_prefix(bad)) << bad;
}

TEST(ImportOptionsTest, FromArgs) {
    auto options = ImportOptions::from_args("web", std::string("stage in (prod),!old"), -5, "layers/web/");
    ASSERT_TRUE(options.ok()) << options.error().full_text();
    EXPECT_EQ(options->owner, "web");
    EXPECT_EQ(options->precedence, -5);
    EXPECT_EQ(options->prefix, "layers/web/");
    ASSERT_TRUE(options->selector.has_value());
    EXPECT_EQ(wm::json::to_compact(*options->selector),
              R"({"matchExpressions":[{"key":"stage","operator":"In","values":["prod"]},)"
              R"({"key":"old","operator":"DoesNotExist"}]})");

    auto none = ImportOptions::from_args("admins", std::nullopt, 400, "layers/imported");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->selector.has_value());

    auto bad_selector = ImportOptions::from_args("admins", std::string("a in (b"), 400, "layers/imported");
    ASSERT_FALSE(bad_selector.ok());
    EXPECT_EQ(bad_selector.error().full_text().rfind("invalid selector: ", 0), 0u);
    EXPECT_EQ(wm::exit_code_of_error(bad_selector.error()), 2);

    auto bad_prefix = ImportOptions::from_args("admins", std::nullopt, 400, "../x");
    ASSERT_FALSE(bad_prefix.ok());
    EXPECT_EQ(bad_prefix.error().full_text(), "--prefix \"../x\": not a directory inside the working copy");
    EXPECT_EQ(wm::exit_code_of_error(bad_prefix.error()), 2);
}

TEST(ImportDocuments, StripNullValues) {
    Json in = Json::parse(R"({"a": null, "b": {"c": null}, "list": [1, null, 2],
        "items": [{"drop_fields": null}, {"a": null, "b": 1}, {"x": null, "y": null}]})");
    EXPECT_EQ(wm::json::to_compact(strip_null_values(in)),
              R"({"b":{},"items":[{"drop_fields":{}},{"b":1},{}],"list":[1,2]})");
}

LayerInput sample_input() {
    LayerInput input;
    input.name = "imported-main";
    input.path = "layers/imported/main.toml";
    input.source = "pipelines/main.conf";
    input.warnings = {"first note"};
    input.agent_kind = "telegraf";
    input.spec = Json{{"precedence", 1}, {"agentKind", "x"}, {"tags", {{"rack", "12"}}}};
    input.instances = Json::parse(R"({"inputs.mem": {"options": {}},
        "inputs.cpu": {"options": {"percpu": true, "gone": null}}})");
    return input;
}

TEST(ImportDocuments, ValidLayerIsCanonical) {
    ImportOptions options;
    auto layer = build_imported_layer(sample_input(), options);
    ASSERT_TRUE(layer.ok()) << layer.error().full_text();
    EXPECT_EQ(layer->source, "pipelines/main.conf");
    EXPECT_EQ(layer->path, "layers/imported/main.toml");
    EXPECT_EQ(layer->instances, (std::vector<std::string>{"inputs.cpu", "inputs.mem"}));
    EXPECT_EQ(layer->warnings, std::vector<std::string>{"first note"});
    EXPECT_TRUE(layer->files.empty());

    // The text is the validator's canonical text; the framework's values win.
    auto canonical = wm::spec::canonicalize_spec_file(layer->path, layer->text);
    ASSERT_TRUE(canonical.ok());
    EXPECT_EQ(*canonical, layer->text);
    auto doc = wm::read_toml(layer->text);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(wm::json::to_compact((*doc)["metadata"]),
              R"({"description":"Imported from pipelines/main.conf","name":"imported-main","owner":"admins"})");
    const Json& spec = (*doc)["spec"];
    EXPECT_EQ(spec["precedence"], 400);
    EXPECT_EQ(spec["agentKind"], "telegraf");
    EXPECT_EQ(spec["selector"], Json::object());
    EXPECT_EQ(spec["tags"]["rack"], "12");
    EXPECT_FALSE(spec["instances"]["inputs.cpu"]["options"].contains("gone"));
}

wm::spec::FindingsOr<std::string> refuse_everything(std::string_view, std::string_view) {
    wm::Diagnostic with_path;
    with_path.path = "spec.instances";
    with_path.message = "bad instances";
    wm::Diagnostic without_path;
    without_path.message = "bad file";
    return std::vector<wm::Diagnostic>{with_path, without_path};
}

TEST(ImportDocuments, FindingsBecomeWarningsAfterTheNotes) {
    ImportOptions options;
    options.selector = Json{{"matchLabels", {{"site", "a"}}}};
    LayerInput input = sample_input();
    // No apostrophe: only the line feed keeps it from a literal string.
    const std::string awkward = "a\"b\nc";
    input.instances["inputs.cpu"]["options"]["text"] = awkward;
    input.instances["inputs.cpu"]["options"]["map"] = Json{{"'", awkward}, {"a b", Json::object()}};
    auto layer = build_imported_layer(std::move(input), options, &refuse_everything);
    ASSERT_TRUE(layer.ok());
    EXPECT_EQ(layer->warnings,
              (std::vector<std::string>{"first note", "spec.instances: bad instances", ": bad file"}));
    // The plain text still reads back as the same document.
    auto doc = wm::read_toml(layer->text);
    ASSERT_TRUE(doc.ok()) << layer->text;
    EXPECT_EQ((*doc)["spec"]["selector"]["matchLabels"]["site"], "a");
    EXPECT_EQ((*doc)["spec"]["instances"]["inputs.cpu"]["options"]["percpu"], true);
    EXPECT_EQ((*doc)["spec"]["instances"]["inputs.cpu"]["options"]["text"], awkward);
    EXPECT_EQ((*doc)["spec"]["instances"]["inputs.cpu"]["options"]["map"],
              (Json{{"'", awkward}, {"a b", Json::object()}}));
}

TEST(ImportDocuments, NotRepresentableAsToml) {
    LayerInput input = sample_input();
    input.instances["inputs.cpu"]["options"]["big"] = std::uint64_t{1} << 63;
    auto layer = build_imported_layer(std::move(input), ImportOptions{});
    ASSERT_FALSE(layer.ok());
    EXPECT_EQ(layer.error().full_text(), "not representable as TOML: integer 9223372036854775808 is out of range");
    EXPECT_NE(layer.error().find_payload<NotToml>(), nullptr);

    std::vector<std::string> warnings;
    auto doc = render_imported_document("x.toml", Json::array(), warnings);
    ASSERT_FALSE(doc.ok());
    EXPECT_NE(doc.error().find_payload<NotToml>(), nullptr);
}

// Texts of agent configurations (programs, templates) hold line breaks,
// tabs and quotes: the plain writer's text reads back to the same values.
TEST(ImportDocuments, PlainTextReadsBack) {
    const Json table = Json::parse(R"({"source": ". = parse_json!(.message)\n", "tab": "a\tb", "k\"q": "it's\n",
                                       "deep": {"x y": {"v": "\u001b[0m"}}})");
    auto text = plain_toml_text(table);
    ASSERT_TRUE(text.ok()) << text.error().full_text();
    auto back = wm::read_toml(*text);
    ASSERT_TRUE(back.ok()) << back.error().full_text() << "\n" << *text;
    EXPECT_EQ(*back, table);

    // Keys with quotes, line breaks and tabs are quoted and read back.
    for (const char* key : {"it's", "a\nb", "tab\tkey", "'", "it's ok"}) {
        const Json keyed = Json{{"t", {{key, 1}}}};
        auto written = plain_toml_text(keyed);
        ASSERT_TRUE(written.ok()) << key;
        auto read = wm::read_toml(*written);
        ASSERT_TRUE(read.ok()) << *written;
        EXPECT_EQ(*read, keyed);
    }
}

TEST(ImportDocuments, ParseErrorAtLine) {
    auto error = wm::read_toml("a = 1\nb = 2\n= 3\n");
    ASSERT_FALSE(error.ok());
    wm::Error parsed = parse_error_at_line("telegraf.conf", error.error());
    EXPECT_EQ(parsed.full_text().rfind("telegraf.conf: not valid TOML at line 3, column 1: ", 0), 0u)
        << parsed.full_text();
    ASSERT_NE(parsed.find_payload<ParseError>(), nullptr);
    EXPECT_EQ(parsed.find_payload<ParseError>()->line, 3u);

    // Columns count characters, not bytes.
    auto wide = wm::read_toml("k = \"\xC3\xA9\" x\n");
    ASSERT_FALSE(wide.ok());
    EXPECT_NE(parse_error_at_line("a", wide.error()).full_text().find("line 1, column 9"), std::string::npos)
        << parse_error_at_line("a", wide.error()).full_text();

    // Errors without a position have no location.
    wm::Error plain("nesting deeper than 64");
    EXPECT_EQ(parse_error_at_line("a.conf", plain).full_text(), "a.conf: not valid TOML: nesting deeper than 64");
}

TEST(ImportCredentials, Keys) {
    for (const char* key : {"password", "Password", "passwd", "token", "secret", "api_key", "api-key", "APIKEY",
                            "Authorization", "secret_key", "secret_access_key", "key_pwd", "key_pass",
                            "cloud_auth", "sasl_jaas_config", "sasl_password", "ssl_key_passphrase",
                            "client_secret", "auth_token", "X-Auth-Token", "default_api_key"})
        EXPECT_TRUE(is_credential_key(key)) << key;
    for (const char* key : {"token_file", "password_path", "username", "tokens", "secretstore", "key", "tls_key",
                            "token_secret_file", "passwords_file", "api_key_file"})
        EXPECT_FALSE(is_credential_key(key)) << key;
}

TEST(ImportCredentials, References) {
    for (const char* value : {"${INFLUX_TOKEN}", "@{vault:token}", "x SECRET[a] y", "$TOKEN", "$_t0"})
        EXPECT_TRUE(is_credential_reference(value)) << value;
    for (const char* value : {"s3cr3t", "$", "$1abc", "$TO-KEN", "pa$word", "$TOKEN more"})
        EXPECT_FALSE(is_credential_reference(value)) << value;
}

TEST(ImportCredentials, BecomeSecretsWithoutTheirValues) {
    LayerInput input = sample_input();
    input.instances = Json::parse(R"({
        "outputs.influxdb_v2": {"options": {"token": "s3cr3t", "urls": ["http://x"],
            "headers": {"Authorization": "Bearer s3cr3t"}, "password": "${PW}", "api_key": 12345,
            "token_file": "/etc/token", "secret": true, "passphrase": ""}},
        "outputs.http": {"options": {"servers": [{"password": "hunter2"}, {"password": "hunter3"}]}}})");
    ImportOptions options;
    options.selector = Json{{"matchLabels", {{"site", "a"}}}};
    auto layer = build_imported_layer(std::move(input), options);
    ASSERT_TRUE(layer.ok()) << layer.error().full_text();

    EXPECT_EQ(layer->secrets, (std::vector<std::string>{
                                  "imported_main_outputs_http_servers_0_password",
                                  "imported_main_outputs_http_servers_1_password",
                                  "imported_main_outputs_influxdb_v2_api_key",
                                  "imported_main_outputs_influxdb_v2_headers_Authorization",
                                  "imported_main_outputs_influxdb_v2_token",
                              }));
    ASSERT_EQ(layer->files.size(), 5u);
    EXPECT_EQ(layer->files[4].path, "secrets/imported_main_outputs_influxdb_v2_token.toml");
    EXPECT_EQ(layer->warnings.back(),
              "outputs.influxdb_v2: option token is now Secret imported_main_outputs_influxdb_v2_token: set its value");
    EXPECT_EQ(layer->warnings.size(), 6u);  // the importer's note and five credentials; all documents are valid

    auto doc = wm::read_toml(layer->text);
    ASSERT_TRUE(doc.ok());
    const Json& options_of = (*doc)["spec"]["instances"]["outputs.influxdb_v2"]["options"];
    EXPECT_EQ(options_of["token"], (Json{{"secretRef", "imported_main_outputs_influxdb_v2_token"}}));
    EXPECT_EQ(options_of["password"], "${PW}");
    EXPECT_EQ(options_of["token_file"], "/etc/token");
    EXPECT_EQ(options_of["secret"], true);
    EXPECT_EQ(options_of["passphrase"], "");

    auto secret = wm::read_toml(layer->files[4].text);
    ASSERT_TRUE(secret.ok()) << layer->files[4].text;
    EXPECT_EQ((*secret)["kind"], "Secret");
    EXPECT_EQ((*secret)["spec"]["grant"], *options.selector);
    EXPECT_EQ((*secret)["metadata"]["owner"], "admins");

    for (const char* value : {"s3cr3t", "hunter2", "hunter3", "12345"}) {
        EXPECT_EQ(layer->text.find(value), std::string::npos) << value;
        for (const auto& file : layer->files) EXPECT_EQ(file.text.find(value), std::string::npos) << value;
        for (const auto& warning : layer->warnings) EXPECT_EQ(warning.find(value), std::string::npos) << value;
    }
}

TEST(ImportCredentials, NamesAreUniqueWithinALayer) {
    // "a-b" and "a_b" map to the same Secret name.
    Json instances = Json::parse(R"({"inputs.x": {"options": {"a-b": {"token": "1"}, "a_b": {"token": "2"}}}})");
    auto found = take_credentials(instances, "imported-l");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].secret, "imported_l_inputs_x_a_b_token");
    EXPECT_EQ(found[1].secret, "imported_l_inputs_x_a_b_token_2");
    EXPECT_EQ(found[1].option_path, "a_b.token");
}

}  // namespace
