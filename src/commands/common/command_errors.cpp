#include "wm/commands/command_errors.hpp"

namespace wm::commands {

namespace {

std::string str(std::string_view s) { return std::string(s); }

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace

Error expected_cloud_discovery_json_error() { return Error::plain("expected Cloud discovery JSON on stdin"); }

Error spec_findings_error(std::string_view path, const std::vector<std::string>& messages) {
    return Error::plain(str(path) + ": " + join(messages, "; "));
}

Error unknown_environment_error(std::string_view name) {
    return Error::usage("--env " + str(name) + ": no Environment of that name in the working copy or the head revision");
}

Error json_error_at_path(std::string_view path, std::string_view json_error_text) {
    return Error::plain(str(path) + ": " + str(json_error_text));
}

Error io_error_at_path(std::string_view path, std::string_view io_error_text) {
    return Error::plain(str(path) + ": " + str(io_error_text));
}

Error no_agent_url_error() { return Error::usage("no agent URL: give --agent-url or log in"); }

Error table_arg_format_error(std::string_view value) {
    return Error::usage("--table " + str(value) + ": expected NAME=FILE");
}

Error table_arg_error(std::string_view value, std::string_view error_text) {
    return Error::usage("--table " + str(value) + ": " + str(error_text));
}

Error file_line_context_error(std::string_view path, std::uint64_t line, std::string_view json_error_text) {
    return Error::usage(str(path) + ":" + std::to_string(line) + ": " + str(json_error_text));
}

Error http_status_error(std::uint16_t status) { return Error::plain("HTTP " + std::to_string(status)); }

Error fact_arg_format_error(std::string_view value) {
    return Error::usage("--fact " + str(value) + ": expected VAR=LABEL");
}

Error no_agents_for_version_error(std::string_view kind_name) {
    return Error::usage("no " + str(kind_name) + " agents to take the version from; give --version");
}

Error expected_section_plugin_error() { return Error::usage("expected SECTION.PLUGIN, e.g. inputs.cpu"); }

Error group_not_label_key_error(std::string_view value) {
    return Error::usage("--group " + str(value) + ": not a label key");
}

Error no_connector_error(std::string_view name) { return Error::usage("no connector " + str(name)); }


Error invalid_archive_path_error(std::string_view path) {
    return Error::plain("archive contains an invalid path " + str(path));
}

Error viewport_format_error(std::string_view value) {
    return Error::usage("--viewport " + str(value) + ": expected WIDTHxHEIGHT");
}

Error invalid_selector_error(std::string_view message) { return Error::usage("invalid selector: " + str(message)); }

Error key_value_format_error(std::string_view argument) {
    return Error::usage("expected KEY=VALUE, got " + str(argument));
}

Error duration_arg_error(std::string_view option, std::string_view text, std::string_view message) {
    return Error::usage(str(option) + " " + str(text) + ": " + str(message));
}

Error logstash_settings_read_error(std::string_view path, std::string_view io_error_text) {
    return Error::usage(str(path) + ": " + str(io_error_text) + "; is Logstash installed?");
}

Error text_error_at_path(std::string_view path, std::string_view message) {
    return Error::usage(str(path) + ": " + str(message));
}

Error writing_file_error(std::string_view path, std::string_view io_error_text) {
    return Error::plain("writing " + str(path) + ": " + str(io_error_text));
}

Error enrollment_response_missing_error(std::string_view member) {
    return Error::plain("the enrollment response has no " + str(member));
}

Error unknown_objects_error(const std::vector<std::string>& names) {
    return Error::usage("unknown object(s): " + join(names, ", "));
}

Error no_change_set_error() { return Error::usage("no change set given and the working copy has none"); }

Error no_plugins_error(std::string_view path) {
    return Error::plain(str(path) + ": no plugins, [agent] or [global_tags]");
}

}  // namespace wm::commands
