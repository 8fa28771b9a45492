// The arguments of `agent enroll` and the record they become.

#include <algorithm>

#include "agent/agent_args.hpp"
#include "wm/commands/agent.hpp"
#include "wm/commands/args.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<EnrollKind> kAgent{"agent"};
constexpr ArgKey<std::string> kToken{"token"};
constexpr ArgKey<std::optional<std::filesystem::path>> kCert{"cert"};
constexpr ArgKey<std::optional<std::filesystem::path>> kKey{"key"};
constexpr ArgKey<std::optional<std::filesystem::path>> kOut{"out"};
constexpr ArgKey<std::optional<EnrollFormat>> kFormat{"format"};
constexpr ArgKey<std::optional<std::string>> kTelegrafBin{"telegraf_bin"};
constexpr ArgKey<bool> kReuse{"reuse"};
constexpr ArgKey<std::filesystem::path> kRoot{"root"};
constexpr ArgKey<std::optional<std::string>> kCaCert{"ca_cert"};
constexpr ArgKey<bool> kBeyla{"beyla"};
constexpr ArgKey<std::optional<std::string>> kHostname{"hostname"};
constexpr ArgKey<std::optional<std::string>> kAgentUrl{"agent_url"};

}  // namespace

void EnrollArgs::augment_args(cli::Command& cmd) {
    cmd.arg(value_enum<EnrollKind>(kAgent.arg()).value_name("AGENT").required());
    // Help names the variable but never shows the token it holds.
    cmd.arg(kToken.arg()
                .long_name("token")
                .value_name("TOKEN")
                .env("WENDLEMARCH_ENROLLMENT_TOKEN")
                .hide_env_value()
                .required()
                .help("Enrollment token (wme_\u2026)"));
    cmd.arg(kCert.arg()
                .long_name("cert")
                .value_name("CERT")
                .path_value()
                .requires_arg("key")
                .help("Client certificate (PEM) for mTLS"));
    cmd.arg(kKey.arg()
                .long_name("key")
                .value_name("KEY")
                .path_value()
                .requires_arg("cert")
                .help("Client key (PEM) for mTLS"));
    cmd.arg(kOut.arg()
                .long_name("out")
                .value_name("OUT")
                .path_value()
                .help("Env file (or launchd plist with --format plist) to write (default: stdout); vector, alloy: the "
                      "bootstrap only; logstash: the environment block only"));
    cmd.arg(value_enum<EnrollFormat>(kFormat.arg())
                .long_name("format")
                .value_name("FORMAT")
                .help("telegraf: output format (default: plist when --out ends with .plist, otherwise env)"));
    cmd.arg(kTelegrafBin.arg()
                .long_name("telegraf-bin")
                .value_name("TELEGRAF_BIN")
                .help("telegraf (plist): path to the telegraf binary (default: /opt/homebrew/bin/telegraf on Apple "
                      "Silicon macOS, /usr/local/bin/telegraf otherwise)"));
    cmd.arg(kReuse.arg()
                .long_name("reuse")
                .action(cli::ArgAction::SetTrue)
                .requires_arg("out")
                .help("Keep the --out file while the server accepts its token, enrolling only when it is missing or "
                      "refused (telegraf, vector, logstash, alloy), so a pod or a configuration run can repeat the "
                      "command"));
    cmd.arg(kRoot.arg()
                .long_name("root")
                .value_name("ROOT")
                .path_value()
                .default_value("/")
                .help("vector, alloy: the root the bootstrap, /etc/default/vector (alloy), the systemd drop-in and "
                      "the identity files are written under; logstash: the root of logstash.yml, the unit's "
                      "environment file and the identity and CA files"));
    cmd.arg(kCaCert.arg()
                .long_name("ca-cert")
                .value_name("CA_CERT")
                .help("vector, logstash, alloy: CA certificates on this host for the agent listener's certificate "
                      "(logstash: copied to /etc/logstash/wendlemarch/ca.pem)"));
    cmd.arg(kBeyla.arg()
                .long_name("beyla")
                .action(cli::ArgAction::SetTrue)
                .help("alloy: grant the capabilities beyla.ebpf needs (Linux), and label the instance "
                      "alloy.beyla=true"));
    cmd.arg(kHostname.arg()
                .long_name("hostname")
                .value_name("HOSTNAME")
                .help("Host name to enroll as (default: this machine's)"));
    cmd.arg(kAgentUrl.arg()
                .long_name("agent-url")
                .value_name("AGENT_URL")
                .env("WENDLECTL_AGENT_URL")
                .help("Agent listener URL (default: the server's, port 8444 for 8443)"));
}

EnrollArgs EnrollArgs::from_arg_matches(const cli::ArgMatches& m) {
    EnrollArgs args;
    args.agent = kAgent.read(m);
    args.token = kToken.read(m);
    args.cert = kCert.read(m);
    args.key = kKey.read(m);
    args.out = kOut.read(m);
    args.format = kFormat.read(m);
    args.telegraf_bin = kTelegrafBin.read(m);
    args.reuse = kReuse.read(m);
    args.root = kRoot.read(m);
    args.ca_cert = kCaCert.read(m);
    args.beyla = kBeyla.read(m);
    args.hostname = kHostname.read(m);
    args.agent_url = kAgentUrl.read(m);
    return args;
}

bool EnrollArgs::wants_plist() const {
    if (format) return *format == EnrollFormat::Plist;
    if (!out) return false;
    // extension() is empty for a name that only starts with a dot (".plist").
    const std::string extension = out->filename().extension().string();
    constexpr std::string_view plist = ".plist";
    return std::equal(extension.begin(), extension.end(), plist.begin(), plist.end(), [](char a, char b) {
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        return a == b;
    });
}

namespace agent_args {

void enroll_grammar(cli::Command& cmd) { EnrollArgs::augment_args(cmd); }

}  // namespace agent_args

}  // namespace wm::commands
