#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "wm/commands/command_errors.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/json.hpp"

namespace {

using wm::Error;
using wm::ErrorKind;

TEST(CommandErrors, TemplatesAndKinds) {
    struct Case {
        Error error;
        const char* text;
        ErrorKind kind;
    };
    const Case cases[] = {
        {wm::commands::expected_cloud_discovery_json_error(), "expected Cloud discovery JSON on stdin", ErrorKind::Plain},
        {wm::commands::spec_findings_error("tests/a.toml", {"first problem", "second problem"}),
         "tests/a.toml: first problem; second problem", ErrorKind::Plain},
        {wm::commands::unknown_environment_error("stage"),
         "--env stage: no Environment of that name in the working copy or the head revision", ErrorKind::Usage},
        {wm::commands::json_error_at_path("r.json", "expected value at line 1 column 1"),
         "r.json: expected value at line 1 column 1", ErrorKind::Plain},
        {wm::commands::io_error_at_path("x.toml", "No such file or directory (os error 2)"),
         "x.toml: No such file or directory (os error 2)", ErrorKind::Plain},
        {wm::commands::no_agent_url_error(), "no agent URL: give --agent-url or log in", ErrorKind::Usage},
        {wm::commands::table_arg_format_error("geo"), "--table geo: expected NAME=FILE", ErrorKind::Usage},
        {wm::commands::table_arg_error("geo=g.json", "g.json: oops"), "--table geo=g.json: g.json: oops", ErrorKind::Usage},
        {wm::commands::file_line_context_error("events.json", 3, "trailing characters at line 1 column 4"),
         "events.json:3: trailing characters at line 1 column 4", ErrorKind::Usage},
        {wm::commands::http_status_error(503), "HTTP 503", ErrorKind::Plain},
        {wm::commands::fact_arg_format_error("role"), "--fact role: expected VAR=LABEL", ErrorKind::Usage},
        {wm::commands::no_agents_for_version_error("vector"), "no vector agents to take the version from; give --version",
         ErrorKind::Usage},
        {wm::commands::expected_section_plugin_error(), "expected SECTION.PLUGIN, e.g. inputs.cpu", ErrorKind::Usage},
        {wm::commands::group_not_label_key_error("Bad Key"), "--group Bad Key: not a label key", ErrorKind::Usage},
        {wm::commands::no_connector_error("k8s"), "no connector k8s", ErrorKind::Usage},
        {wm::commands::no_context_error("prod"), "no context prod", ErrorKind::Plain},
        {wm::commands::invalid_archive_path_error("../etc/passwd"), "archive contains an invalid path ../etc/passwd",
         ErrorKind::Plain},
        {wm::commands::viewport_format_error("800"), "--viewport 800: expected WIDTHxHEIGHT", ErrorKind::Usage},
        {wm::commands::invalid_selector_error("empty key"), "invalid selector: empty key", ErrorKind::Usage},
        {wm::commands::key_value_format_error("=v"), "expected KEY=VALUE, got =v", ErrorKind::Usage},
        {wm::commands::duration_arg_error("--timeout", "5x", "unknown unit x in 5x"), "--timeout 5x: unknown unit x in 5x",
         ErrorKind::Usage},
        {wm::commands::logstash_settings_read_error("/etc/logstash/logstash.yml", "Permission denied (os error 13)"),
         "/etc/logstash/logstash.yml: Permission denied (os error 13); is Logstash installed?", ErrorKind::Usage},
        {wm::commands::text_error_at_path("logstash.yml", "bad content"), "logstash.yml: bad content", ErrorKind::Usage},
        {wm::commands::writing_file_error("/etc/default/telegraf", "Read-only file system (os error 30)"),
         "writing /etc/default/telegraf: Read-only file system (os error 30)", ErrorKind::Plain},
        {wm::commands::enrollment_response_missing_error("ca_pem"), "the enrollment response has no ca_pem", ErrorKind::Plain},
        {wm::commands::unknown_objects_error({"ifFoo", "ifBar"}), "unknown object(s): ifFoo, ifBar", ErrorKind::Usage},
        {wm::commands::no_change_set_error(), "no change set given and the working copy has none", ErrorKind::Usage},
        {wm::commands::no_plugins_error("telegraf.conf"), "telegraf.conf: no plugins, [agent] or [global_tags]",
         ErrorKind::Plain},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.full_text(), c.text);
        EXPECT_EQ(c.error.message(), c.text);
        EXPECT_EQ(c.error.kind(), c.kind) << c.text;
        EXPECT_EQ(c.error.cause(), nullptr) << c.text;
        EXPECT_EQ(wm::exit_code_of_error(c.error), c.kind == ErrorKind::Usage ? 2 : 1) << c.text;
    }
}

TEST(CommandErrors, LowerLevelErrorTexts) {
    EXPECT_EQ(wm::io_error_text(ENOENT), "No such file or directory (os error 2)");
    EXPECT_EQ(wm::io_error_text(std::make_error_code(std::errc::permission_denied)), "Permission denied (os error 13)");
    const Error missing = wm::commands::io_error_at_path("x.toml", wm::io_error_text(ENOENT));
    EXPECT_EQ(missing.full_text(), "x.toml: No such file or directory (os error 2)");
    EXPECT_EQ(wm::io_error(EACCES).wrap("reading a.json").full_text(), "reading a.json: Permission denied (os error 13)");

    auto bad = wm::json::parse("{\"a\":1}\n{");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(wm::commands::file_line_context_error("events.json", 3, bad.error().message()).full_text(),
              "events.json:3: trailing characters at line 2 column 1");
    EXPECT_EQ(wm::commands::spec_findings_error("t.toml", {}).full_text(), "t.toml: ");
}

}  // namespace
