#include "agent/enroll_writers.hpp"

#include <filesystem>
#include <functional>
#include <optional>

#include "agent/enroll_files.hpp"
#include "wm/api/private_file.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/commands/message_error.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/json.hpp"
#include "wm/core/kinds.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"
#include "wm/importers/logstash/service_files.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/records.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands::enroll {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kVectorBootstrap = "/etc/vector/wendlemarch.toml";
constexpr std::string_view kVectorDefaults = "/etc/default/vector";
constexpr std::string_view kVectorDropIn = "/etc/systemd/system/vector.service.d/wendlemarch.conf";
constexpr std::string_view kVectorDropInText =
    "# Written by Wendlemarch enrollment (docs/agents/vector.md \u00a72).\n"
    "[Unit]\n"
    "StartLimitIntervalSec=0\n"
    "\n"
    "[Service]\n"
    "ExecStartPre=\n"
    "ExecReload=\n"
    "RestartSec=10s\n"
    "StartLimitInterval=0\n";

constexpr std::string_view kLogstashSettings = "/etc/logstash/logstash.yml";
constexpr std::string_view kLogstashCa = "/etc/logstash/wendlemarch/ca.pem";

constexpr std::string_view kAlloyBootstrap = "/etc/alloy/wendlemarch.alloy";
constexpr std::string_view kAlloyDropIn = "/etc/systemd/system/alloy.service.d/wendlemarch.conf";

constexpr std::string_view kSupervisorFile = "/etc/opampsupervisor/config.yaml";

// The path the report shows for a file under the root.
std::string shown(const fs::path& path) { return display_path(path.lexically_normal()); }

// With --out only the primary text is written, to that file; true when done.
bool wrote_out_file(const output::OutputContext& ctx, const EnrollArgs& args, const Json& reply,
                    std::string_view host, std::string_view text) {
    if (!args.out) return false;
    write_enrollment_file(ctx, ctx.cwd / *args.out, text, kEnvFileMode);
    print_enrollment_result(ctx, reply, report_line(host, reply, {shown_path(ctx, *args.out)}));
    return true;
}

// The client certificate and key, copied only when both are given.
std::vector<IdentityCopy> identity_pair(const EnrollArgs& args, std::string_view dir) {
    if (!args.cert || !args.key) return {};
    return {{*args.cert, std::string(dir) + "/cert.pem"}, {*args.key, std::string(dir) + "/key.pem"}};
}

// Copies the identity files and adds them to the report.
void copy_identity(const output::OutputContext& ctx, const std::vector<IdentityCopy>& copies, const fs::path& root,
                   const std::optional<AgentGroup>& group, std::vector<std::string>& written) {
    for (const fs::path& path : copy_identity_files(ctx, copies, root, group)) written.push_back(shown(path));
}

// The service's defaults file rewritten by `edit` (a file that had content
// keeps its access; a new or empty one is written privately), then its
// systemd drop-in, then the report with the next step.
void write_service_files(const output::OutputContext& ctx, const Json& reply, std::string_view host,
                         const fs::path& defaults_path, const std::function<std::string(const std::string&)>& edit,
                         const fs::path& drop_in_path, std::string_view drop_in, std::string_view next,
                         std::vector<std::string>& written) {
    const std::string old = read_file_to_edit(defaults_path);
    if (old.empty()) {
        write_enrollment_file(ctx, defaults_path, edit(old), kEnvFileMode);
    } else {
        write_plain_file(defaults_path, edit(old), false);
    }
    written.push_back(shown(defaults_path));
    write_plain_file(drop_in_path, drop_in, true);
    written.push_back(shown(drop_in_path));
    print_enrollment_result(ctx, reply, report_line(host, reply, written) + "\nnext: " + std::string(next));
}

// The first of `candidates` whose folder exists under the root, else the
// first one.
std::string_view service_file_of(const fs::path& root, std::initializer_list<std::string_view> candidates) {
    for (std::string_view named : candidates) {
        std::error_code ec;
        if (fs::is_directory(path_under_root(root, named).parent_path(), ec)) return named;
    }
    return *candidates.begin();
}

std::string required_text(const Json& reply, std::string_view key) {
    auto text = json::string_member(reply, key);
    if (!text) throw enrollment_response_missing_error(key);
    return std::string(*text);
}

bool flag_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

bool flag_value_char(unsigned char c) {
    if (c < 0x20 || c == 0x7f) return false;
    switch (c) {
        case ' ': case '"': case '\'': case '\\': case '$': case '`': return false;
        default: break;
    }
    return true;
}

// `--name` or `--name=value` that systemd passes on as one argument.
bool passable_flag(std::string_view flag) {
    if (!flag.starts_with("--")) return false;
    flag.remove_prefix(2);
    const std::size_t eq = flag.find('=');
    std::string_view name = flag.substr(0, eq);
    if (name.empty() || name.front() == '-') return false;
    for (char c : name) {
        if (!flag_name_char(c)) return false;
    }
    if (eq == std::string_view::npos) return true;
    std::string_view value = flag.substr(eq + 1);
    // White space beyond ASCII would be split by some readers as well.
    if (!utf8::is_valid(value) || unicode::trim(value).size() != value.size()) return false;
    for (char c : value) {
        if (!flag_value_char(static_cast<unsigned char>(c))) return false;
    }
    for (std::size_t pos = 0; pos < value.size();) {
        utf8::Decoded d = utf8::decode(value, pos);
        if (d.code_point == 0x85 || d.code_point == 0xa0 || (d.code_point >= 0x2000 && d.code_point <= 0x200b) ||
            d.code_point == 0x2028 || d.code_point == 0x2029 || d.code_point == 0x3000 || d.code_point == 0x1680) {
            return false;
        }
        pos += d.length;
    }
    return true;
}

}  // namespace

void write_vector_enrollment(const output::OutputContext& ctx, const EnrollArgs& args, const Json& reply,
                             std::string_view host) {
    const std::string bootstrap = required_bootstrap(reply);
    if (wrote_out_file(ctx, args, reply, host, bootstrap)) return;

    const fs::path root = root_directory(ctx, args.root);
    const auto group = find_agent_group(root, "vector");
    const fs::path bootstrap_path = file_under_root(root, kVectorBootstrap);
    const fs::path defaults_path = file_under_root(root, kVectorDefaults);
    const fs::path drop_in_path = file_under_root(root, kVectorDropIn);
    const auto identity = identity_pair(args, "/etc/vector/wendlemarch");

    std::vector<std::string> written;
    write_enrollment_file(ctx, bootstrap_path, bootstrap, kEnvFileMode, group);
    written.push_back(shown(bootstrap_path));
    copy_identity(ctx, identity, root, group, written);

    write_service_files(
        ctx, reply, host, defaults_path,
        [](const std::string& old) { return output::drop_vector_config_lines(old) + default_vector_config_text(); },
        drop_in_path, kVectorDropInText, "systemctl daemon-reload && systemctl enable --now vector", written);
}

void write_logstash_enrollment(const output::OutputContext& ctx, const EnrollArgs& args, const Json& reply,
                               std::string_view host) {
    const std::string environment = required_text(reply, "environment");
    const std::string settings = required_text(reply, "settings_block");
    // The block lands in a file that init scripts source with a shell: the
    // server may set variables, never run anything.
    if (auto checked = importers::logstash::check_env_block(environment); !checked) {
        throw std::move(checked).error().wrap("the enrollment response's environment");
    }
    if (wrote_out_file(ctx, args, reply, host, environment)) return;

    const fs::path root = root_directory(ctx, args.root);
    const auto group = find_agent_group(root, "logstash");
    const fs::path settings_path = file_under_root(root, kLogstashSettings);
    const fs::path env_path =
        file_under_root(root, service_file_of(root, {"/etc/default/logstash", "/etc/sysconfig/logstash"}));
    std::vector<IdentityCopy> identity = identity_pair(args, "/etc/logstash/wendlemarch");
    if (args.ca_cert) identity.push_back({fs::path(*args.ca_cert), std::string(kLogstashCa)});

    auto old_settings = read_file_bytes(settings_path);
    if (!old_settings) throw logstash_settings_read_error(shown(settings_path), old_settings.error().full_text());
    if (!utf8::is_valid(*old_settings)) {
        throw logstash_settings_read_error(shown(settings_path), "stream did not contain valid UTF-8");
    }
    auto new_settings = importers::logstash::update_logstash_yml(*old_settings, settings);
    if (!new_settings) throw text_error_at_path(shown(settings_path), new_settings.error().full_text());

    std::vector<std::string> written;
    write_plain_file(settings_path, *new_settings, false);
    written.push_back(shown(settings_path));

    const std::string old_env = read_file_to_edit(env_path);
    write_enrollment_file(ctx, env_path, importers::logstash::update_logstash_env_file(old_env, environment),
                          kEnvFileMode);
    written.push_back(shown(env_path));

    copy_identity(ctx, identity, root, group, written);

    std::string line = report_line(host, reply, written) +
                       "\nnext: systemctl restart logstash (its pipelines.yml is no longer used)";
    if (args.ca_cert) {
        line += "; the heartbeat trusts the CA once heartbeat.caFile = \"" + std::string(kLogstashCa) +
                "\" is set in settings/logstash.toml";
    }
    print_enrollment_result(ctx, reply, line);
}

std::vector<std::string> alloy_service_flags(const Json& reply) {
    std::vector<std::string> flags;
    const Json* list = json::array_member(reply, "flags");
    if (!list) return flags;
    for (const Json& item : *list) {
        if (!item.is_string()) return {};
        flags.push_back(item.get<std::string>());
    }
    for (const std::string& flag : flags) {
        if (!passable_flag(flag)) {
            throw message_error("the enrollment response has a flag that cannot be passed safely: " +
                                quoted(flag));
        }
    }
    return flags;
}

std::string alloy_defaults_text(std::string_view old, const std::vector<std::string>& flags) {
    std::string text;
    for (std::string_view line : output::split_text_lines(old)) {
        std::string_view setting = unicode::trim_start(line);
        if (setting.starts_with("CONFIG_FILE=") || setting.starts_with("CUSTOM_ARGS=")) continue;
        text += line;
        text += '\n';
    }
    text += "CONFIG_FILE=\"" + std::string(kAlloyBootstrap) + "\"\nCUSTOM_ARGS=\"";
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (i > 0) text += ' ';
        text += flags[i];
    }
    text += "\"\n";
    return text;
}

void write_alloy_enrollment(const output::OutputContext& ctx, const EnrollArgs& args, const Json& reply,
                            std::string_view host) {
    const std::string bootstrap = required_bootstrap(reply);
    if (wrote_out_file(ctx, args, reply, host, bootstrap)) return;
    const std::vector<std::string> flags = alloy_service_flags(reply);

    const fs::path root = root_directory(ctx, args.root);
    const auto group = find_agent_group(root, "alloy");
    const fs::path bootstrap_path = file_under_root(root, kAlloyBootstrap);
    const fs::path defaults_path =
        file_under_root(root, service_file_of(root, {"/etc/default/alloy", "/etc/sysconfig/alloy"}));
    const fs::path drop_in_path = file_under_root(root, kAlloyDropIn);
    const auto identity = identity_pair(args, "/etc/alloy/wendlemarch");

    std::vector<std::string> written;
    write_enrollment_file(ctx, bootstrap_path, bootstrap, kEnvFileMode, group);
    written.push_back(shown(bootstrap_path));
    copy_identity(ctx, identity, root, group, written);

    std::string drop_in =
        "# Written by Wendlemarch enrollment.\n[Unit]\nStartLimitIntervalSec=0\n\n[Service]\nRestartSec=10s\n";
    if (args.beyla) {
        drop_in += "AmbientCapabilities=CAP_BPF CAP_CHECKPOINT_RESTORE CAP_DAC_READ_SEARCH CAP_NET_RAW CAP_PERFMON "
                   "CAP_SYS_PTRACE\n";
    }
    write_service_files(
        ctx, reply, host, defaults_path, [&](const std::string& old) { return alloy_defaults_text(old, flags); },
        drop_in_path, drop_in, "systemctl daemon-reload && systemctl restart alloy", written);
}

void write_otelcol_enrollment(const output::OutputContext& ctx, const EnrollArgs& args, const Json& reply,
                              std::string_view host) {
    const std::string bootstrap = required_bootstrap(reply);
    if (wrote_out_file(ctx, args, reply, host, bootstrap)) return;

    const fs::path root = root_directory(ctx, args.root);
    const fs::path path = file_under_root(root, kSupervisorFile);
    write_enrollment_file(ctx, path, bootstrap, kEnvFileMode, find_agent_group(root, "opampsupervisor"));
    print_enrollment_result(ctx, reply,
                            report_line(host, reply, {shown(path)}) + "\nnext: systemctl enable --now opampsupervisor");
}

}  // namespace wm::commands::enroll
