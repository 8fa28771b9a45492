#pragma once
// Builders of the command layer's common errors: one per message, shared by
// every place that reports the same situation. Each returns an error holding
// only its message (no cause); where a lower-level error is involved, its text
// is written into the message. The kind is usage (exit code 2) or plain
// (exit code 1) as noted.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wm/api/config.hpp"
#include "wm/core/error.hpp"

namespace wm::commands {

// plain: "expected Cloud discovery JSON on stdin"
Error expected_cloud_discovery_json_error();
// plain: "{path}: {messages joined by "; "}"
Error spec_findings_error(std::string_view path, const std::vector<std::string>& messages);
// usage: "--env {name}: no Environment of that name in the working copy or the head revision"
Error unknown_environment_error(std::string_view name);
// plain: "{path}: {json error text}"
Error json_error_at_path(std::string_view path, std::string_view json_error_text);
// plain: "{path}: {io error text}"
Error io_error_at_path(std::string_view path, std::string_view io_error_text);
// usage: "no agent URL: give --agent-url or log in"
Error no_agent_url_error();
// usage: "--table {value}: expected NAME=FILE"
Error table_arg_format_error(std::string_view value);
// usage: "--table {value}: {error text}"
Error table_arg_error(std::string_view value, std::string_view error_text);
// usage: "{path}:{line}: {json error text}"
Error file_line_context_error(std::string_view path, std::uint64_t line, std::string_view json_error_text);
// plain: "HTTP {status}"
Error http_status_error(std::uint16_t status);
// usage: "--fact {value}: expected VAR=LABEL"
Error fact_arg_format_error(std::string_view value);
// usage: "no {kind} agents to take the version from; give --version"
Error no_agents_for_version_error(std::string_view kind_name);
// usage: "expected SECTION.PLUGIN, e.g. inputs.cpu"
Error expected_section_plugin_error();
// usage: "--group {value}: not a label key"
Error group_not_label_key_error(std::string_view value);
// usage: "no connector {name}"
Error no_connector_error(std::string_view name);
// plain: "no context {name}"; it belongs to the contexts of the configuration.
using api::no_context_error;
// plain: "archive contains an invalid path {path}"
Error invalid_archive_path_error(std::string_view path);
// usage: "--viewport {value}: expected WIDTHxHEIGHT"
Error viewport_format_error(std::string_view value);
// usage: "invalid selector: {message}"
Error invalid_selector_error(std::string_view message);
// usage: "expected KEY=VALUE, got {argument}"
Error key_value_format_error(std::string_view argument);
// usage: "{option} {text}: {message}"
Error duration_arg_error(std::string_view option, std::string_view text, std::string_view message);
// usage: "{path}: {io error text}; is Logstash installed?"
Error logstash_settings_read_error(std::string_view path, std::string_view io_error_text);
// usage: "{path}: {message}"
Error text_error_at_path(std::string_view path, std::string_view message);
// plain: "writing {path}: {io error text}"
Error writing_file_error(std::string_view path, std::string_view io_error_text);
// plain: "the enrollment response has no {member}"
Error enrollment_response_missing_error(std::string_view member);
// usage: "unknown object(s): {names joined by ", "}"
Error unknown_objects_error(const std::vector<std::string>& names);
// usage: "no change set given and the working copy has none"
Error no_change_set_error();
// plain: "{path}: no plugins, [agent] or [global_tags]"
Error no_plugins_error(std::string_view path);

}  // namespace wm::commands
