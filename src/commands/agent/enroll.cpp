#include "agent/enroll.hpp"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

#include "agent/enroll_files.hpp"
#include "agent/enroll_texts.hpp"
#include "agent/enroll_writers.hpp"
#include "wm/api/json_calls.hpp"
#include "wm/api/retry.hpp"
#include "wm/commands/agent_url.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/commands/helpers.hpp"
#include "wm/commands/message_error.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"
#include "wm/core/version.hpp"
#include "wm/importers/alloy/remotecfg.hpp"
#include "wm/importers/logstash/service_files.hpp"
#include "wm/importers/otelcol/otelcol.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands::enroll {

namespace fs = std::filesystem;

namespace {

std::string kind_name(EnrollKind kind) { return std::string(value_name(kind)); }

// The token of a Vector bootstrap: the first trimmed line starting with
// `Authorization = "Bearer `, without its closing quotes.
std::optional<std::string> vector_bootstrap_token(std::string_view text) {
    constexpr std::string_view prefix = "Authorization = \"Bearer ";
    while (true) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = unicode::trim(line);
        if (line.starts_with(prefix)) {
            line.remove_prefix(prefix.size());
            while (!line.empty() && line.back() == '"') line.remove_suffix(1);
            return std::string(line);
        }
        if (end == std::string_view::npos) return std::nullopt;
        text.remove_prefix(end + 1);
    }
}

// The listener's answer to a probe: 401 refuses the credential; every other
// status, an error included, leaves the host enrolled.
bool credential_refused(const api::ApiResponse& response) { return response.status == 401; }

// The enrollment text of the two kinds written here, and its file mode.
std::pair<std::string, unsigned> enrollment_text(const EnrollArgs& args, const Json& reply,
                                                 const std::string& agent_url) {
    if (args.agent == EnrollKind::WendlemarchAgent) {
        return {wendlemarch_agent_env_text(reply, agent_url), kEnvFileMode};
    }
    if (args.wants_plist()) {
        const std::string binary = args.telegraf_bin.value_or(std::string(default_telegraf_binary()));
        return {telegraf_plist_text(reply, agent_url, binary), kPlistMode};
    }
    std::optional<std::string> env;
    if (auto text = json::string_member(reply, "env")) env = std::string(*text);
    return {telegraf_env_text(env, reply), kEnvFileMode};
}

}  // namespace

TargetOs build_target_os() {
#if defined(_WIN32)
    return TargetOs::Windows;
#elif defined(__APPLE__)
    return TargetOs::MacOs;
#else
    return TargetOs::Linux;
#endif
}

std::string_view target_os_name(TargetOs os) {
    switch (os) {
        case TargetOs::Windows: return "windows";
        case TargetOs::MacOs: return "macos";
        case TargetOs::Linux: break;
    }
    return "linux";
}

std::string_view target_arch_name() {
#if defined(__x86_64__) || defined(_M_X64)
    return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "aarch64";
#elif defined(__i386__)
    return "x86";
#elif defined(__arm__)
    return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
    return "riscv64";
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
    return "powerpc64le";
#elif defined(__s390x__)
    return "s390x";
#else
    return "unknown";
#endif
}

void check_enroll_args(const EnrollArgs& args, TargetOs os) {
    if (args.agent != EnrollKind::Telegraf && (args.format || args.telegraf_bin)) {
        throw message_error("--format and --telegraf-bin apply only to telegraf");
    }
    if (os == TargetOs::Windows && args.agent == EnrollKind::Vector && !args.out) {
        throw message_error("Vector on Windows: pass --out FILE for its bootstrap, or use the Windows installer");
    }
}

std::string machine_host_name() {
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) {
        throw io_error(errno).wrap("reading this machine's host name");
    }
    return utf8::lossy(std::string_view(buffer));
}

std::string resolve_agent_url(const EnrollArgs& args, const api::ApiClient& client) {
    if (args.agent_url) return *args.agent_url;
    if (auto server = client.server_url(); server && !server->empty()) {
        std::string url = default_agent_url(*server);
        if (!url.empty()) return url;
    }
    throw no_agent_url_error();
}

std::string enrollment_path(EnrollKind kind) { return "/agent/v1/" + kind_name(kind) + "/enroll"; }

Json enrollment_body(const EnrollArgs& args, std::string_view host, const fs::path& cwd) {
    Json body = Json::object();
    body["hostname"] = std::string(host);
    body["os"] = std::string(target_os_name(build_target_os()));
    body["arch"] = std::string(target_arch_name());
    auto text_or_null = [](const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); };
    switch (args.agent) {
        case EnrollKind::Telegraf:
            body["tls_cert"] = text_or_null(absolute_path_text(cwd, args.cert));
            body["tls_key"] = text_or_null(absolute_path_text(cwd, args.key));
            break;
        case EnrollKind::Vector:
        case EnrollKind::Otelcol: body["ca_file"] = text_or_null(args.ca_cert); break;
        case EnrollKind::Alloy:
            body["ca_file"] = text_or_null(args.ca_cert);
            body["beyla"] = args.beyla;
            break;
        case EnrollKind::Logstash:
            // Where the Logstash writer puts the CA, not the typed path.
            body["ca_file"] = args.ca_cert ? Json("/etc/logstash/wendlemarch/ca.pem") : Json(nullptr);
            break;
        case EnrollKind::WendlemarchAgent: body["version"] = std::string(kVersion); break;
    }
    return body;
}

std::optional<api::ClientIdentity> client_identity(const EnrollArgs& args, const fs::path& cwd) {
    if (!args.cert || !args.key) return std::nullopt;
    return api::ClientIdentity{(cwd / *args.cert).string(), (cwd / *args.key).string()};
}

std::optional<std::string> stored_credential(EnrollKind kind, std::string_view text) {
    auto non_empty = [](std::optional<std::string> token) {
        return token && !token->empty() ? token : std::nullopt;
    };
    switch (kind) {
        case EnrollKind::Telegraf: return non_empty(stored_telegraf_token(text));
        case EnrollKind::Vector: return non_empty(vector_bootstrap_token(text));
        case EnrollKind::Logstash: {
            auto url = importers::logstash::find_env_config_url(text);
            if (!url) return std::nullopt;
            return importers::logstash::managed_pipeline_id(*url);
        }
        // An empty token found in the file is still sent.
        case EnrollKind::Alloy: return importers::alloy::read_remotecfg_bearer_token(text);
        case EnrollKind::Otelcol: return importers::otelcol::read_supervisor_bearer_token(text);
        case EnrollKind::WendlemarchAgent: break;
    }
    throw message_error("--reuse supports telegraf, vector, logstash, alloy and otelcol");
}

api::ApiRequest reuse_probe_request(EnrollKind kind, const std::string& credential, const std::string& agent_url,
                                    const std::optional<api::ClientIdentity>& identity) {
    api::ApiRequest request;
    const std::string bearer = "Bearer " + credential;
    switch (kind) {
        case EnrollKind::Logstash:
            // The pipeline id comes from a file: it stays one path segment.
            request = api::ApiRequest(api::ApiMethod::GET, "/agent/v1/logstash/" +
                                                               api::encode_path_segment(credential) +
                                                               "/pipeline.conf");
            request.agent_target = api::AgentTarget{agent_url, std::nullopt};
            return request;
        case EnrollKind::Alloy:
            request = api::ApiRequest(api::ApiMethod::POST, "/agent/v1/alloy/collector.v1.CollectorService/GetConfig")
                          .with_header("authorization", bearer)
                          .with_header_str("content-type", "application/proto")
                          .with_header_str("connect-protocol-version", "1");
            request.body = std::string();
            break;
        case EnrollKind::Otelcol:
            request = api::ApiRequest(api::ApiMethod::POST, "/agent/v1/otelcol/opamp")
                          .with_header("authorization", bearer)
                          .with_header_str("content-type", "application/x-protobuf");
            request.body = std::string();
            break;
        case EnrollKind::Telegraf:
        case EnrollKind::Vector:
        case EnrollKind::WendlemarchAgent:
            request = api::ApiRequest(api::ApiMethod::GET, "/agent/v1/" + kind_name(kind) + "/config")
                          .with_header("authorization", bearer);
            break;
    }
    request.agent_target = api::AgentTarget{agent_url, identity};
    return request;
}

int run_agent_enroll_command(const output::OutputContext& ctx, const EnrollArgs& args, Interrupt& interrupt) {
    // 1. What the grammar cannot check, before anything else.
    check_enroll_args(args, build_target_os());
    if (!ctx.api) throw no_agent_url_error();
    api::ApiClient& client = *ctx.api;

    // 2. Who enrolls, and where.
    const std::string host = args.hostname ? *args.hostname : machine_host_name();
    const std::string agent_url = resolve_agent_url(args, client);
    const auto identity = client_identity(args, ctx.cwd);

    // 3. An earlier enrollment whose credential is still accepted is kept.
    if (args.reuse && args.out) {
        auto text = read_file_bytes(ctx.cwd / *args.out);
        if (text && utf8::is_valid(*text)) {
            if (auto credential = stored_credential(args.agent, *text)) {
                api::ApiResponse answer = api::send_with_retry(
                    client, reuse_probe_request(args.agent, *credential, agent_url, identity), interrupt);
                if (!credential_refused(answer)) {
                    ctx.println(output::visible_text(host) + " is still enrolled; kept " +
                                output::visible_text(shown_path(ctx, *args.out)));
                    return 0;
                }
            }
        }
    }

    // 4. The enrollment: never repeated after a lost connection (the request
    // layer sends listener POSTs once), so a host is not enrolled twice.
    api::ApiRequest request = api::ApiRequest(api::ApiMethod::POST, enrollment_path(args.agent))
                                  .with_json_body(enrollment_body(args, host, ctx.cwd))
                                  .with_header("authorization", "Bearer " + args.token)
                                  .with_header_str("accept", "application/json");
    request.agent_target = api::AgentTarget{agent_url, identity};
    api::ApiResponse answer = api::send_checked(client, std::move(request), interrupt);
    auto reply = json::parse(answer.body);
    if (!reply) throw std::move(reply).error().wrap("the enrollment response");
    // Read by key: anything but an object would leave an empty credential
    // behind and still report success.
    if (!reply->is_object()) throw message_error("the enrollment response is not a JSON object");

    // 5. The kind's files, or for the environment texts standard output or
    // --out.
    switch (args.agent) {
        case EnrollKind::Vector: write_vector_enrollment(ctx, args, *reply, host); return 0;
        case EnrollKind::Logstash: write_logstash_enrollment(ctx, args, *reply, host); return 0;
        case EnrollKind::Alloy: write_alloy_enrollment(ctx, args, *reply, host); return 0;
        case EnrollKind::Otelcol: write_otelcol_enrollment(ctx, args, *reply, host); return 0;
        case EnrollKind::Telegraf:
        case EnrollKind::WendlemarchAgent: break;
    }
    const auto [text, mode] = enrollment_text(args, *reply, agent_url);
    if (!args.out) {
        // The text is meant for a file; a terminal gets its control
        // characters shown instead of obeyed.
        ctx.write_str(output::file_text_for_stdout(ctx, text));
        return 0;
    }
    write_enrollment_file(ctx, ctx.cwd / *args.out, text, mode);
    print_enrollment_result(ctx, *reply, report_line(host, *reply, {shown_path(ctx, *args.out)}));
    return 0;
}

}  // namespace wm::commands::enroll

namespace wm::commands {

int run_enroll(Call& call) {
    return enroll::run_agent_enroll_command(call.out(), EnrollArgs::from_arg_matches(call.args()), call.interrupt());
}

}  // namespace wm::commands
