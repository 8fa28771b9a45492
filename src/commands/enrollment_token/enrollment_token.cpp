// `wendlectl enrollment-token`: list the tenant's enrollment tokens, create
// one for an agent kind, revoke one named by id or name. `create` prints the
// secret once, alone on standard output; its notice on standard error holds
// the install text, shell lines that read the token without echoing it and
// enroll an agent against the server's agent listener.

#include "wm/commands/enrollment_token.hpp"

#include <limits>

#include "wm/commands/agent_url.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/lookups.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/commands/shown_once.hpp"
#include "wm/core/json.hpp"
#include "wm/core/url.hpp"
#include "wm/output/admin_printers.hpp"
#include "wm/output/effects.hpp"
#include "wm/output/table.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands {

namespace {

constexpr std::string_view kCollection = "/api/v1/enrollment-tokens";

constexpr ArgKey<std::string> kName{"name"};
constexpr ArgKey<AgentKind> kKind{"kind"};
constexpr ArgKey<std::vector<std::string>> kLabels{"labels"};
constexpr ArgKey<std::optional<std::string>> kHostKind{"host_kind"};
constexpr ArgKey<std::optional<std::string>> kHostAvailability{"host_availability"};
constexpr ArgKey<std::optional<std::string>> kOwner{"owner"};
constexpr ArgKey<std::optional<std::string>> kMode{"mode"};
constexpr ArgKey<bool> kRequiresApproval{"requires_approval"};
constexpr ArgKey<std::optional<std::int64_t>> kMaxUses{"max_uses"};
constexpr ArgKey<std::optional<std::string>> kExpires{"expires"};
constexpr ArgKey<std::string> kId{"id"};

void create_grammar(cli::Command& cmd) {
    cmd.arg(kName.arg().value_name("NAME").required());
    cmd.arg(value_enum<AgentKind>(kKind.arg()).long_name("kind").value_name("KIND").required());
    cmd.arg(kLabels.arg()
                .long_name("label")
                .value_name("LABELS")
                .action(cli::ArgAction::Append)
                .help("KEY=VALUE enrollment labels"));
    cmd.arg(kHostKind.arg().long_name("host-kind").value_name("HOST_KIND"));
    cmd.arg(kHostAvailability.arg()
                .long_name("host-availability")
                .value_name("HOST_AVAILABILITY")
                .possible_values({"always_on", "intermittent"})
                .help("Availability of hosts created by this token (always_on, intermittent)"));
    cmd.arg(kOwner.arg().long_name("owner").value_name("OWNER").help("Owner team of the hosts it enrolls"));
    cmd.arg(kMode.arg().long_name("mode").value_name("MODE").help(
        "enroll, class (Telegraf) or connector (Vector: enrolls a Kubernetes connector)"));
    cmd.arg(kRequiresApproval.arg().long_name("requires-approval").action(cli::ArgAction::SetTrue));
    cmd.arg(kMaxUses.arg()
                .long_name("max-uses")
                .value_name("MAX_USES")
                .int_range(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max())
                .allow_negative_numbers());
    cmd.arg(kExpires.arg().long_name("expires").value_name("EXPIRES"));
}

EnrollmentTokenCommand::Create create_args(const cli::ArgMatches& matches) {
    return {kName.read(matches),     kKind.read(matches),
            kLabels.read(matches),   kHostKind.read(matches),
            kHostAvailability.read(matches), kOwner.read(matches),
            kMode.read(matches),     kRequiresApproval.read(matches),
            kMaxUses.read(matches),  kExpires.read(matches)};
}

void revoke_grammar(cli::Command& cmd) { cmd.arg(kId.arg().value_name("ID").required()); }

Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// Every key is sent, an absent option as null.
Json create_body(const EnrollmentTokenCommand::Create& args) {
    Json labels = Json::object();
    for (const auto& [key, value] : parse_key_value_args(args.labels)) labels[key] = value;
    Json body = Json::object();
    body["name"] = args.name;
    body["agent_kind"] = std::string(value_name(args.kind));
    body["labels"] = std::move(labels);
    body["host_kind"] = text_or_null(args.host_kind);
    body["host_availability"] = text_or_null(args.host_availability);
    body["owner"] = text_or_null(args.owner);
    body["mode"] = text_or_null(args.mode);
    body["requires_approval"] = args.requires_approval;
    body["max_uses"] = args.max_uses ? Json(*args.max_uses) : Json(nullptr);
    body["expires_at"] = text_or_null(args.expires);
    return body;
}

// The address agents enroll against: the server's own with its port 8443
// turned into the listener's 8444. A user name and password in the
// server's address are dropped: the text is printed for pasting elsewhere.
std::string agent_url_of(const api::ApiClient& client) {
    const std::optional<std::string> server = client.server_url();
    if (!server) return {};
    std::string url = default_agent_url(*server);
    if (auto parsed = Url::parse(url); parsed && (!parsed->username().empty() || !parsed->password().empty())) {
        parsed->clear_credentials();
        url = default_agent_url(parsed->serialize());
    }
    return url;
}

int run_list(Call& call) {
    output::print_enrollment_token_list(call.out(), call.get_json(kCollection));
    return kExitSuccess;
}

int run_create(Call& call) {
    const EnrollmentTokenCommand::Create args = create_args(call.args());
    const Json body = create_body(args);
    const Json reply = call.post_json(kCollection, body);
    const std::string install = format_enroll_snippet(value_name(args.kind), agent_url_of(api_client(call)));
    const output::OutputContext& out = call.out();
    if (out.json) {
        if (reply.is_object() || reply.is_null()) {
            Json shown = reply.is_null() ? Json::object() : reply;
            shown["install"] = install;
            out.print_json(shown);
        } else {
            out.print_json(reply);
        }
        return kExitSuccess;
    }
    const std::string notice = "enrollment token " + output::visible_text(output::json_field_text(reply, "name")) +
                               " (" + output::visible_text(output::json_field_text(reply, "id")) +
                               "): shown once\n\n" + output::visible_lines(install);
    print_secret_once(out, reply, notice);
    return kExitSuccess;
}

int run_revoke(Call& call) {
    const std::string id = resolve_object_id(call, kCollection, "name", call.arg(kId));
    call.delete_json(std::string(kCollection) + "/" + object_segment(id, "enrollment token id", SegmentSource::Server));
    output::print_done(call.out(), Json(), "revoked enrollment token " + id);
    return kExitSuccess;
}

constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

std::string shell_word(std::string_view text) {
    const auto plain = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
    };
    bool bare = !text.empty();
    for (char c : text) bare = bare && plain(c);
    if (bare) return std::string(text);
    std::string word = "'";
    for (char c : text) {
        if (c == '\'') {
            word += "'\\''";
        } else {
            word += c;
        }
    }
    word += "'";
    return word;
}

std::string format_enroll_snippet(std::string_view agent_kind, std::string_view agent_url) {
    std::string text = "read -rsp 'Enrollment token: ' WENDLEMARCH_ENROLLMENT_TOKEN && echo && export WENDLEMARCH_ENROLLMENT_TOKEN\n";
    const std::string url = shell_word(agent_url);
    if (agent_kind == "telegraf") {
        text += "# enroll (once per machine):\n"
                "sudo --preserve-env=WENDLEMARCH_ENROLLMENT_TOKEN wendlectl agent enroll telegraf --agent-url " +
                url + " --out /etc/telegraf/wendlemarch.env\n";
        text += "# service:\n"
                "telegraf --config " +
                shell_word(std::string(agent_url) + "/agent/v1/telegraf/config") +
                " --config-url-watch-interval 1m --config-url-retry-attempts -1\n";
    } else if (agent_kind == "elastic-agent") {
        text += "sudo ./elastic-agent install --url=" + url +
                " --enrollment-token=\"$WENDLEMARCH_ENROLLMENT_TOKEN\"\n";
    } else if (agent_kind == "vector") {
        text += "# enroll (once per machine): bootstrap, /etc/default/vector, systemd drop-in\n"
                "sudo --preserve-env=WENDLEMARCH_ENROLLMENT_TOKEN wendlectl agent enroll vector --agent-url " +
                url + "\n";
        text += "# service:\nsudo systemctl daemon-reload && sudo systemctl enable --now vector\n";
    } else {
        text += "sudo --preserve-env=WENDLEMARCH_ENROLLMENT_TOKEN wendlemarch-agent run --server-url " + url + "\n";
    }
    return text;
}

Family enrollment_token_family() {
    static constexpr CommandRow kRows[] = {
        group("enrollment-token", "Enrollment tokens"),
        {"enrollment-token list", "Enrollment tokens", CommandEffect::RemoteRead, nullptr, &run_list},
        {"enrollment-token create", "Create an enrollment token; prints it and install snippets once", RemoteWrite,
         &create_grammar, &run_create},
        {"enrollment-token revoke", "Revoke an enrollment token", RemoteWrite, &revoke_grammar, &run_revoke},
    };
    return kRows;
}

void EnrollmentTokenCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, enrollment_token_family()); }

EnrollmentTokenCommand EnrollmentTokenCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return {List{}};
    if (*name == "create") return {create_args(sub)};
    if (*name == "revoke") return {Revoke{kId.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
