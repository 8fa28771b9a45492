// `import filebeat` and `import winlogbeat` as command lines: the layer,
// Route and Secret files they write, the report, and refusals that leave the
// disk as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "import_workspace.hpp"
#include "temp_dir.hpp"
#include "tree_listing.hpp"
#include "wm/spec/validate.hpp"

namespace wm::commands {
namespace {

namespace fs = std::filesystem;
using api::testing::TempDir;
using api::testing::tree_listing;

constexpr std::string_view kFilebeat = R"(filebeat.inputs:
  - type: log
    paths: [/var/log/syslog]
output.elasticsearch:
  hosts: ["https://es.internal:9200"]
  password: Tr0ub4dor&3
)";

struct ImportBeatsCommand : testing::ImportWorkspace {
    ImportBeatsCommand() {
        dir.write("conf/filebeat.yml", std::string(kFilebeat));
    }
};

TEST_F(ImportBeatsCommand, WritesLayerRouteAndSecretWithoutThePassword) {
    testing::Outcome r = run({"import", "filebeat", "../conf/filebeat.yml"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "filebeat.yml \u2192 layers/imported/filebeat.toml (1 instance(s))\n"
              "  + routes/imported-filebeat.toml\n"
              "  + secrets/imported_filebeat_password.toml\n"
              "  warning: filebeat.yml: output.elasticsearch.password (a value in the file) is now Secret "
              "imported_filebeat_password: set its value\n"
              "  warning: filebeat.yml: input log-1: log converted to filestream; files are read again from the "
              "start unless their state is migrated\n");
    for (const char* path :
         {"layers/imported/filebeat.toml", "routes/imported-filebeat.toml", "secrets/imported_filebeat_password.toml"}) {
        const std::string text = TempDir::read(wc / path);
        EXPECT_EQ(text.find("Tr0ub4dor"), std::string::npos) << path;
        auto canonical = spec::canonicalize_spec_file(path, text);
        ASSERT_TRUE(canonical) << path;
        EXPECT_EQ(canonical.value(), text) << path;
    }

    r = run({"import", "filebeat", "../conf", "--output", "json", "--prefix", "layers/beats"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("Tr0ub4dor"), std::string::npos);
    EXPECT_NE(r.out.find("\"secrets\": [\n        \"imported_filebeat_password\"\n      ]"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(wc / "layers/beats/conf.toml"));
}

TEST_F(ImportBeatsCommand, RefusalsWriteNothing) {
    dir.write("conf/winlogbeat.yml", "winlogbeat.event_logs: [{name: Application}]\n");
    const std::vector<std::string> before = tree_listing(dir.path());
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    const std::string conf = (wc / "../conf").string();
    const Case cases[] = {
        {{"import", "winlogbeat", "../conf/filebeat.yml"}, 1,
         "error: no winlogbeat config in " + conf + "/filebeat.yml\n"},
        {{"import", "filebeat", "../missing"}, 1, "error: reading " + (wc / "../missing").string() + ": "},
        {{"import", "filebeat", "../conf", "--selector", "a in"}, 2, "error: invalid selector: "},
        {{"import", "filebeat"}, 2, "error: "},
    };
    for (const Case& c : cases) {
        testing::Outcome r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(tree_listing(dir.path()), before);

    // Outside a working copy.
    testing::CommandHarness h;
    h.cwd = dir.path();
    EXPECT_EQ(h.run({"import", "winlogbeat", "conf"}).code, 1);
    EXPECT_EQ(tree_listing(dir.path()), before);
}

TEST_F(ImportBeatsCommand, WinlogbeatDirectoryWithSelector) {
    dir.write("win/winlogbeat.yml",
              "winlogbeat.event_logs:\n  - name: Application\n  - name: Security\n"
              "output.logstash:\n  hosts: ['ls:5044']\n  ssl.key_passphrase: ${KEY_PASS}\n");
    testing::Outcome r = run({"import", "winlogbeat", "../win", "--selector", "os=windows", "--owner", "ops"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "winlogbeat.yml \u2192 layers/imported/win.toml (2 instance(s))\n"
              "  + routes/imported-winlogbeat.toml\n"
              "  + secrets/imported_winlogbeat_ssl_key_passphrase.toml\n"
              "  warning: winlogbeat.yml: output.logstash.ssl.key_passphrase (a keystore or environment reference) "
              "is now Secret imported_winlogbeat_ssl_key_passphrase: set its value\n");
    const std::string secret = TempDir::read(wc / "secrets/imported_winlogbeat_ssl_key_passphrase.toml");
    EXPECT_NE(secret.find("os = \"windows\""), std::string::npos) << secret;
    EXPECT_NE(secret.find("owner = \"ops\""), std::string::npos) << secret;
    EXPECT_EQ(secret.find("KEY_PASS"), std::string::npos) << secret;
}

}  // namespace
}  // namespace wm::commands
