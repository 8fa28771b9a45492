// One Filebeat or Winlogbeat main file converted: the output and its
// credentials, the global processors, the inputs as Elastic Agent instances,
// and the notes on what is not carried over.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "wm/core/json.hpp"
#include "wm/importers/beats/beats.hpp"

namespace {

using namespace wm::importers::beats;
using wm::Json;
using Notes = std::vector<std::string>;

Json json_of(std::string_view text) { return wm::json::parse(text).value(); }

struct Converted {
    BeatsConversion result;
    Notes notes;
};

struct Convert {
    explicit Convert(std::string path = "filebeat.yml", BeatKind kind = BeatKind::Filebeat, bool prefix_ids = false,
                     std::vector<BeatsInputFile> input_files = {}, std::set<std::string> taken = {})
        : path(std::move(path)), kind(kind), prefix_ids(prefix_ids), input_files(std::move(input_files)),
          taken(std::move(taken)) {}

    std::string path;
    BeatKind kind;
    bool prefix_ids;
    std::vector<BeatsInputFile> input_files;
    std::set<std::string> taken;

    Converted operator()(std::string_view yaml) const {
        Converted out;
        BeatsSource source{path, std::string(yaml), input_files};
        auto result = convert_beats_config(kind, source, prefix_ids, out.notes, taken);
        EXPECT_TRUE(result) << yaml << ": " << result.error().full_text();
        if (result) out.result = std::move(result).value();
        return out;
    }
};

const Json& options_of(const Converted& c, const std::string& key) { return c.result.instances.at(key).at("options"); }
const Json& stream_of(const Converted& c, const std::string& key) { return options_of(c, key).at("streams").at(0); }

const std::string kInput = "filebeat.inputs: [{type: tcp, id: t}]\n";

TEST(BeatsOutput, ChoosesOneAgentOutputAndNotesTheRest) {
    struct Case {
        std::string yaml;
        std::optional<std::string> settings;
        Notes notes;
    };
    const Case cases[] = {
        {"output.elasticsearch: {enabled: false, hosts: [es]}\noutput.logstash: {hosts: ['ls:5044'], enabled: true}",
         R"({"type": "logstash", "hosts": ["ls:5044"]})",
         {}},
        {"output: {elasticsearch: {hosts: [es]}, kafka: {topic: t}}",
         R"({"type": "elasticsearch", "hosts": ["es"]})",
         {"filebeat.yml: 2 enabled outputs; only elasticsearch is imported"}},
        {"output.console: {pretty: true}",
         std::nullopt,
         {"filebeat.yml: output.console is not an Elastic Agent output; not imported",
          "filebeat.yml: no output imported; attach a route to the layer"}},
        {"output.elasticsearch: {hosts: [es], ilm: {enabled: false}, index: 'fb-%{+yyyy}', type: custom}",
         R"({"type": "custom", "hosts": ["es"]})",
         {"filebeat.yml: output.elasticsearch.index is not imported: Elastic Agent writes data streams",
          "filebeat.yml: output.elasticsearch.ilm is not imported: Elastic Agent writes data streams"}},
        {"output.elasticsearch: es:9200", std::nullopt,
         {"filebeat.yml: no output imported; attach a route to the layer"}},
        {"output.kafka.enabled: false", std::nullopt,
         {"filebeat.yml: no output imported; attach a route to the layer"}},
        {"name: x", std::nullopt,
         {"filebeat.yml: no output imported; attach a route to the layer", "filebeat.yml: name is not imported"}},
    };
    for (const Case& c : cases) {
        Converted got = Convert{}(kInput + c.yaml);
        EXPECT_EQ(got.notes, c.notes) << c.yaml;
        ASSERT_EQ(got.result.output.has_value(), c.settings.has_value()) << c.yaml;
        const Json& options = options_of(got, "inputs.t");
        if (c.settings) {
            EXPECT_EQ(got.result.output->name, "imported-filebeat");
            EXPECT_EQ(got.result.output->settings, json_of(*c.settings)) << c.yaml;
            EXPECT_EQ(options.at("use_output"), "imported-filebeat");
        } else {
            EXPECT_FALSE(options.contains("use_output")) << c.yaml;
            EXPECT_TRUE(got.result.secrets.empty());
        }
    }
}

TEST(BeatsOutput, CredentialsBecomeSecretReferencesWithoutTheirValues) {
    const std::string yaml = kInput + R"(output.elasticsearch:
  hosts: ["https://es:9200"]
  username: filebeat_writer
  password: "${ES_PWD}"
  api_key: id:LiteralKey42
  ssl:
    certificate: /etc/pki/fb.crt
    key_passphrase: Hunter2Phrase
  kerberos.password: KerbValue77
  headers:
    Authorization: Basic QWxhZGRpbjpvcGVu
  proxy_url: http://fb:Pr0xyPw@proxy:3128
  backup_hosts: ["https://es-a:9200", "https://fb:HostPw9@es-b:9200"]
)";
    Converted got = Convert{"web-01.yml"}(yaml);
    ASSERT_TRUE(got.result.output);
    const std::string name = "imported-web-01";
    EXPECT_EQ(got.result.output->name, name);
    EXPECT_EQ(got.result.output->settings, json_of(R"({
        "type": "elasticsearch", "hosts": ["https://es:9200"], "username": "filebeat_writer",
        "password": {"secretRef": "imported_web_01_password"},
        "api_key": {"secretRef": "imported_web_01_api_key"},
        "ssl": {"certificate": "/etc/pki/fb.crt", "key_passphrase": {"secretRef": "imported_web_01_ssl_key_passphrase"}},
        "headers": {"Authorization": {"secretRef": "imported_web_01_headers_Authorization"}},
        "kerberos": {"password": {"secretRef": "imported_web_01_kerberos_password"}},
        "proxy_url": {"secretRef": "imported_web_01_proxy_url"},
        "backup_hosts": ["https://es-a:9200", {"secretRef": "imported_web_01_backup_hosts_1"}]})"));
    EXPECT_EQ(got.result.secrets,
              (Notes{"imported_web_01_password", "imported_web_01_api_key", "imported_web_01_ssl_key_passphrase",
                     "imported_web_01_backup_hosts_1", "imported_web_01_headers_Authorization",
                     "imported_web_01_kerberos_password", "imported_web_01_proxy_url"}));
    EXPECT_EQ(got.notes,
              (Notes{"web-01.yml: output.elasticsearch.password (a keystore or environment reference) is now Secret "
                     "imported_web_01_password: set its value",
                     "web-01.yml: output.elasticsearch.api_key (a value in the file) is now Secret "
                     "imported_web_01_api_key: set its value",
                     "web-01.yml: output.elasticsearch.ssl.key_passphrase (a value in the file) is now Secret "
                     "imported_web_01_ssl_key_passphrase: set its value",
                     "web-01.yml: output.elasticsearch.backup_hosts.1 (a value in the file) is now Secret "
                     "imported_web_01_backup_hosts_1: set its value",
                     "web-01.yml: output.elasticsearch.headers.Authorization (a value in the file) is now Secret "
                     "imported_web_01_headers_Authorization: set its value",
                     "web-01.yml: output.elasticsearch.kerberos.password (a value in the file) is now Secret "
                     "imported_web_01_kerberos_password: set its value",
                     "web-01.yml: output.elasticsearch.proxy_url (a value in the file) is now Secret "
                     "imported_web_01_proxy_url: set its value"}));
    const std::string everything = wm::json::to_compact(got.result.output->settings) +
                                   wm::json::to_compact(got.result.instances) + [&] {
                                       std::string all;
                                       for (const auto& n : got.notes) all += n;
                                       return all;
                                   }();
    for (std::string_view secret : {"ES_PWD", "LiteralKey42", "Hunter2Phrase", "KerbValue77", "QWxhZGRp", "Pr0xyPw", "HostPw9"})
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
}

TEST(BeatsOutput, TakenOutputNameGetsANumberAndItsSecretsFollow) {
    Converted got = Convert{"web.yaml", BeatKind::Filebeat, false, {}, {"imported-web", "imported-web-2"}}(
        kInput + "output.logstash: {hosts: [ls], sasl.password: pw, token: 12345, 'my tls!': {passphrase: kp}}");
    ASSERT_TRUE(got.result.output);
    EXPECT_EQ(got.result.output->name, "imported-web-3");
    // Key paths of other credentials keep to the characters of Secret names.
    EXPECT_EQ(got.result.secrets,
              (Notes{"imported_web_3_sasl_password", "imported_web_3_token", "imported_web_3_my_tls__passphrase"}));
    EXPECT_EQ(got.notes.front(), "web.yaml: output name imported-web is taken; using imported-web-3");
    EXPECT_EQ(got.result.output->settings.at("sasl"), json_of(R"({"password": {"secretRef": "imported_web_3_sasl_password"}})"));
}

TEST(BeatsProcessors, FieldsTagsAndTheFilesOwnProcessorsGoToEveryInput) {
    struct Case {
        std::string yaml;
        std::optional<std::string> processors;
        Notes leftovers;
    };
    const Case cases[] = {
        {"fields: {env: prod}", R"([{"add_fields": {"target": "fields", "fields": {"env": "prod"}}}])", {}},
        {"fields: {env: prod}\nfields_under_root: true\ntags: [web]\nprocessors: [{drop_fields: {fields: [x]}}, "
         "{add_host_metadata: }]",
         R"([{"add_fields": {"target": "", "fields": {"env": "prod"}}}, {"add_tags": {"tags": ["web"]}},
             {"drop_fields": {"fields": ["x"]}}, {"add_host_metadata": null}])",
         {}},
        {"fields_under_root: true", std::nullopt, {"filebeat.yml: fields_under_root is not imported"}},
        {"fields: prod\nfields_under_root: true", std::nullopt, {"filebeat.yml: fields_under_root is not imported"}},
        {"tags: web\nprocessors: {a: 1}", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        Converted got = Convert{}("filebeat.inputs: [{type: tcp, id: a}, {type: udp, id: b}]\n" + c.yaml);
        Notes expected{"filebeat.yml: no output imported; attach a route to the layer"};
        expected.insert(expected.end(), c.leftovers.begin(), c.leftovers.end());
        EXPECT_EQ(got.notes, expected) << c.yaml;
        for (const char* key : {"inputs.a", "inputs.b"}) {
            const Json& options = options_of(got, key);
            if (c.processors) {
                EXPECT_EQ(options.at("processors"), json_of(*c.processors)) << c.yaml;
            } else {
                EXPECT_FALSE(options.contains("processors")) << c.yaml;
            }
        }
    }
}

TEST(BeatsInputs, IdsFromIdNameOrTypeAndPosition) {
    const std::string yaml = R"(filebeat.inputs:
  - {type: tcp, id: 7, name: syslog}
  - not an input
  - {paths: [/var/log/a.log]}
  - {type: udp, enabled: false, id: off-one}
  - {type: log, name: Access Log, paths: [/b]}
  - {type: container, index: 'x-%{+yyyy}'}
  - {type: udp, id: Dup, host: 'a:1'}
  - {type: udp, id: dup, host: 'b:1'}
  - {type: '!!!'}
)";
    Converted got = Convert{}(yaml);
    EXPECT_EQ(got.notes,
              (Notes{"filebeat.yml: no output imported; attach a route to the layer",
                     "filebeat.yml: input 2 is not a table; skipped",
                     "filebeat.yml: input log-3: log converted to filestream; files are read again from the start "
                     "unless their state is migrated",
                     "filebeat.yml: input off-one is disabled; not imported",
                     "filebeat.yml: input access-log: log converted to filestream; files are read again from the "
                     "start unless their state is migrated",
                     "filebeat.yml: input access-log: name is not a known log option; kept as is, check it",
                     "filebeat.yml: input container-6: index is not imported: Elastic Agent writes data streams",
                     "filebeat.yml: input container-6: input type container kept as is; Elastic Agent may not run it",
                     "filebeat.yml: inputs.dup appears twice; the later one is kept",
                     "filebeat.yml: input -9: input type !!! kept as is; Elastic Agent may not run it"}));
    std::vector<std::string> keys;
    for (const auto& [key, value] : got.result.instances.items()) keys.push_back(key);
    EXPECT_EQ(keys, (Notes{"inputs.-9", "inputs.access-log", "inputs.container-6", "inputs.dup", "inputs.log-3",
                           "inputs.tcp-1"}));
    EXPECT_EQ(stream_of(got, "inputs.tcp-1"), json_of(R"({"id": "tcp-tcp-1", "name": "syslog"})"));
    EXPECT_EQ(options_of(got, "inputs.log-3").at("type"), "filestream");
    EXPECT_EQ(stream_of(got, "inputs.log-3"), json_of(R"({"id": "filestream-log-3", "paths": ["/var/log/a.log"]})"));
    EXPECT_EQ(stream_of(got, "inputs.access-log"),
              json_of(R"({"id": "filestream-access-log", "name": "Access Log", "paths": ["/b"]})"));
    EXPECT_EQ(options_of(got, "inputs.container-6").at("type"), "container");
    EXPECT_EQ(stream_of(got, "inputs.dup"), json_of(R"({"id": "udp-dup", "host": "b:1"})"));
}

TEST(BeatsInputs, PrefixIdsPutTheFileSlugFirst) {
    Converted got = Convert{"conf/web.yml", BeatKind::Filebeat, true}(
        "filebeat.inputs: [{type: log, id: nginx, tail_files: true}, {type: tcp}]");
    EXPECT_TRUE(got.result.instances.contains("inputs.web-nginx"));
    EXPECT_TRUE(got.result.instances.contains("inputs.web-tcp-2"));
    EXPECT_EQ(stream_of(got, "inputs.web-nginx").at("id"), "filestream-web-nginx");
    EXPECT_EQ(got.notes.at(2),
              "conf/web.yml: input web-nginx: tail_files has no filestream equivalent (ignore_inactive comes "
              "closest); not imported");
}

TEST(BeatsInputs, LogInputBecomesAFilestreamStream) {
    const std::string yaml = R"(filebeat.inputs:
- type: log
  id: app
  paths: [/var/log/app/*.log]
  exclude_files: ['\.gz$']
  recursive_glob.enabled: false
  symlinks: true
  scan_frequency: 15s
  close_inactive: 5m
  close_renamed: true
  close_removed: false
  close_eof: true
  close_timeout: 1h
  harvester_buffer_size: 32768
  max_bytes: 1048576
  backoff: 2s
  max_backoff: 20s
  backoff_factor: 2
  tail_files: false
  encoding: utf-8
  exclude_lines: ['^DBG']
  fields: {team: a}
  pipeline: app
  json:
    keys_under_root: true
    message_key: msg
    overwrite_keys: true
    add_error_key: on
    ignore_decoding_error: true
    document_id: uid
    expand_keys: false
    extra_one: 1
  multiline:
    pattern: '^\['
    negate: true
    match: after
    max_lines: 200
    timeout: 3s
    whatever: x
  custom_option: {a: 1}
- type: log
  id: plain
  json: {target_ignored: 1}
  multiline: {pattern: '^ ', type: count, count_lines: 3}
)";
    Converted got = Convert{}(yaml);
    EXPECT_EQ(stream_of(got, "inputs.app"), json_of(R"({
        "id": "filestream-app", "paths": ["/var/log/app/*.log"], "encoding": "utf-8", "exclude_lines": ["^DBG"],
        "fields": {"team": "a"}, "pipeline": "app", "custom_option": {"a": 1},
        "prospector": {"scanner": {"exclude_files": ["\\.gz$"], "recursive_glob": false, "symlinks": true,
                                   "check_interval": "15s"}},
        "close": {"on_state_change": {"inactive": "5m", "renamed": true, "removed": false},
                  "reader": {"on_eof": true, "after_interval": "1h"}},
        "buffer_size": 32768, "message_max_bytes": 1048576, "backoff": {"init": "2s", "max": "20s"},
        "parsers": [
            {"ndjson": {"target": "", "message_key": "msg", "overwrite_keys": true, "add_error_key": true,
                        "ignore_decoding_error": true, "document_id": "uid", "expand_keys": false}},
            {"multiline": {"type": "pattern", "pattern": "^\\[", "negate": true, "match": "after",
                           "max_lines": 200, "timeout": "3s"}}]})"));
    EXPECT_EQ(stream_of(got, "inputs.plain").at("parsers"), json_of(R"([
        {"ndjson": {"target": "json"}},
        {"multiline": {"type": "count", "pattern": "^ ", "count_lines": 3}}])"));
    EXPECT_EQ(got.notes,
              (Notes{"filebeat.yml: no output imported; attach a route to the layer",
                     "filebeat.yml: input app: log converted to filestream; files are read again from the start "
                     "unless their state is migrated",
                     "filebeat.yml: input app: json.extra_one has no ndjson parser equivalent; not imported",
                     "filebeat.yml: input app: multiline.whatever has no multiline parser equivalent; not imported",
                     "filebeat.yml: input app: backoff_factor has no filestream equivalent; not imported",
                     "filebeat.yml: input app: custom_option is not a known log option; kept as is, check it",
                     "filebeat.yml: input plain: log converted to filestream; files are read again from the start "
                     "unless their state is migrated",
                     "filebeat.yml: input plain: json.target_ignored has no ndjson parser equivalent; not imported"}));
}

TEST(BeatsInputs, WinlogbeatEventLogs) {
    Converted got = Convert{"winlogbeat.yml", BeatKind::Winlogbeat}(R"(winlogbeat.event_logs:
  - name: Application
    type: log
    ignore_older: 72h
  - name: Security
filebeat.inputs: [{type: tcp}]
output.logstash.hosts: ['ls:5044']
)");
    EXPECT_EQ(options_of(got, "inputs.application").at("type"), "winlog");
    EXPECT_EQ(stream_of(got, "inputs.application"),
              json_of(R"({"id": "winlog-application", "name": "Application", "ignore_older": "72h"})"));
    EXPECT_EQ(options_of(got, "inputs.security").at("use_output"), "imported-winlogbeat");
    EXPECT_EQ(got.notes, (Notes{"winlogbeat.yml: filebeat.inputs is not imported"}));
}

TEST(BeatsInputs, InputFilesAndModules) {
    const std::string yaml = R"(filebeat.config.inputs:
  enabled: true
  path: ${path.config}/inputs.d/*.yml
filebeat.config.modules.path: ${path.config}/modules.d/*.yml
filebeat.modules:
  - module: nginx
  - {access: {}}
  - module: system
filebeat.registry.path: /var/lib/filebeat
logging.level: debug
queue: {}
setup.kibana.host: kibana:5601
)";
    Converted without = Convert{}(yaml);
    EXPECT_TRUE(without.result.instances.empty());
    EXPECT_EQ(without.notes,
              (Notes{"filebeat.yml: no output imported; attach a route to the layer",
                     "filebeat.yml: filebeat.config.inputs (${path.config}/inputs.d/*.yml) are not imported; import "
                     "the directory",
                     "filebeat.yml: module nginx needs its Elastic integration package; not imported",
                     "filebeat.yml: module system needs its Elastic integration package; not imported",
                     "filebeat.yml: module ${path.config}/modules.d/*.yml needs its Elastic integration package; not "
                     "imported",
                     "filebeat.yml: filebeat.registry is not imported", "filebeat.yml: logging.level is not imported",
                     "filebeat.yml: queue is not imported", "filebeat.yml: setup.kibana is not imported"}));

    Converted with = Convert{"filebeat.yml", BeatKind::Filebeat, false, {{"inputs.d/apache.yml", "- type: log\n  paths: [/var/log/apache2/*]\n"},
                                              {"inputs.d/x.yml", "type: tcp\n"}}}(
        "filebeat.config.inputs: {path: x}\nfilebeat.config.modules: {}\nfilebeat.inputs: [{type: tcp}]");
    EXPECT_TRUE(with.result.instances.contains("inputs.tcp-1"));
    EXPECT_EQ(stream_of(with, "inputs.log-2").at("paths"), json_of(R"(["/var/log/apache2/*"])"));
    EXPECT_EQ(with.notes,
              (Notes{"filebeat.yml: no output imported; attach a route to the layer",
                     "inputs.d/x.yml: not a list of inputs; skipped",
                     "filebeat.yml: module modules.d needs its Elastic integration package; not imported",
                     "inputs.d/apache.yml: input log-2: log converted to filestream; files are read again from the "
                     "start unless their state is migrated"}));
}

TEST(BeatsConvert, RefusesWhatIsNoConfiguration) {
    struct Case {
        std::string yaml;
        std::vector<BeatsInputFile> files;
        std::string error;
    };
    const Case cases[] = {
        {"- a\n- b", {}, "filebeat.yml: the top level is not a table"},
        {"", {}, "filebeat.yml: the top level is not a table"},
        {"just text", {}, "filebeat.yml: the top level is not a table"},
        {"a: [", {}, "filebeat.yml: not valid YAML: "},
        {"filebeat.config.inputs.path: x", {{"inputs.d/bad.yml", "- {a: 1"}}, "inputs.d/bad.yml: not valid YAML: "},
    };
    for (const Case& c : cases) {
        Notes notes;
        auto result = convert_beats_config(BeatKind::Filebeat, BeatsSource{"filebeat.yml", c.yaml, c.files}, false,
                                           notes);
        ASSERT_FALSE(result) << c.yaml;
        EXPECT_EQ(result.error().full_text().rfind(c.error, 0), 0u) << result.error().full_text();
    }
}

}  // namespace
