// agent enroll: the arguments, the listener URL, what the enrollment and the
// --reuse probe send, the Telegraf and agent texts and where they go, and the
// writing rules the kinds' writers share.

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agent/enroll.hpp"
#include "agent/enroll_files.hpp"
#include "agent/enroll_texts.hpp"
#include "command_harness.hpp"
#include "temp_dir.hpp"
#include "wm/commands/agent.hpp"
#include "wm/commands/agent_url.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/output/io.hpp"

namespace wm::commands {
namespace {

namespace fs = std::filesystem;
using api::ApiMethod;
using api::testing::header_of;
using api::testing::TempDir;
using testing::body_of;
using testing::CommandHarness;
using testing::Outcome;

// Sets (or clears) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The variables the grammar falls back on are cleared for every test.
struct CleanEnv {
    ScopedEnv token{"WENDLEMARCH_ENROLLMENT_TOKEN", std::nullopt};
    ScopedEnv url{"WENDLECTL_AGENT_URL", std::nullopt};
};

Json parsed(std::string_view text) { return json::parse(text).value(); }

unsigned mode_of(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

const std::string kReply = R"({"token":"t0k","instance_id":"i-1","pending_approval":true})";
const std::vector<std::string> kTelegraf = {"agent", "enroll", "telegraf", "--token", "wme_x", "--agent-url",
                                            "https://agents.test:8444", "--hostname", "h1"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

EnrollArgs enroll_args(std::vector<std::string> args) {
    cli::Command root = Cli::build_command();
    args.insert(args.begin(), {"wendlectl", "agent", "enroll"});
    auto command = AgentCommand::from_arg_matches(Cli::from_arg_matches(cli::parse(root, args).or_throw()).command.matches);
    return std::get<EnrollArgs>(command.command);
}

// --- arguments ---------------------------------------------------------------

TEST(EnrollGrammar, MistakesAreUsageErrorsThatSendNothing) {
    CleanEnv env;
    const std::vector<std::vector<std::string>> cases = {
        {"agent", "enroll", "--token", "t"},
        {"agent", "enroll", "telegraf"},
        {"agent", "enroll", "elastic-agent", "--token", "t"},
        {"agent", "enroll", "Telegraf", "--token", "t"},
        {"agent", "enroll", "telegraf", "--token", "t", "--format", "xml"},
        {"agent", "enroll", "telegraf", "--token", "t", "--cert", "c.pem"},
        {"agent", "enroll", "telegraf", "--token", "t", "--key", "k.pem"},
        {"agent", "enroll", "telegraf", "--token", "t", "--reuse"},
    };
    for (const auto& args : cases) {
        CommandHarness h;
        Outcome r = h.run(args);
        EXPECT_EQ(r.code, 2) << args.back() << "\n" << r.out << r.err;
        EXPECT_TRUE(h.requests().empty());
    }
    CommandHarness h;
    EXPECT_NE(h.run(cases[2]).err.find("telegraf, vector, logstash, alloy, otelcol, wendlemarch-agent"),
              std::string::npos);
    EXPECT_NE(h.run(cases[5]).err.find("not provided: key"), std::string::npos);
    EXPECT_NE(h.run(cases[7]).err.find("not provided: out"), std::string::npos);
}

TEST(EnrollGrammar, RecordDefaultsAndTheEnvironment) {
    CleanEnv env;
    EnrollArgs args = enroll_args({"vector", "--token", "t"});
    EXPECT_EQ(args.agent, EnrollKind::Vector);
    EXPECT_EQ(args.token, "t");
    EXPECT_EQ(args.root, fs::path("/"));
    EXPECT_FALSE(args.reuse || args.beyla);
    EXPECT_FALSE(args.cert || args.key || args.out || args.format || args.telegraf_bin || args.ca_cert ||
                 args.hostname || args.agent_url);

    ScopedEnv token("WENDLEMARCH_ENROLLMENT_TOKEN", "from-env");
    ScopedEnv url("WENDLECTL_AGENT_URL", "https://env.test");
    args = enroll_args({"alloy", "--beyla", "--root", "/mnt/img", "--out", "o", "--reuse", "--cert", "c", "--key", "k"});
    EXPECT_EQ(args.token, "from-env");
    EXPECT_EQ(args.agent_url, "https://env.test");
    EXPECT_TRUE(args.beyla && args.reuse);
    EXPECT_EQ(args.root, fs::path("/mnt/img"));
    args = enroll_args({"alloy", "--token", "typed", "--agent-url", "https://typed.test"});
    EXPECT_EQ(args.token, "typed");
    EXPECT_EQ(args.agent_url, "https://typed.test");
}

TEST(EnrollGrammar, HelpNamesTheTokenVariableButNeverItsValue) {
    ScopedEnv token("WENDLEMARCH_ENROLLMENT_TOKEN", "zzz");
    CommandHarness h;
    Outcome r = h.run({"agent", "enroll", "--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("Enrollment token (wme_\u2026)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[env: WENDLEMARCH_ENROLLMENT_TOKEN]"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("zzz"), std::string::npos) << r.out;
}

TEST(EnrollGrammar, FormatChoice) {
    struct Case {
        std::vector<std::string> args;
        bool plist;
    };
    const Case cases[] = {
        {{}, false},
        {{"--out", "t.env"}, false},
        {{"--out", "d/x.PLIST"}, true},
        {{"--out", "x.plist", "--format", "env"}, false},
        {{"--out", ".plist"}, false},
        {{"--out", "d.plist/x"}, false},
        {{"--format", "plist"}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(enroll_args(with({"telegraf", "--token", "t"}, c.args)).wants_plist(), c.plist)
            << ::testing::PrintToString(c.args);
    }
}

TEST(DefaultAgentUrl, ThePort8443BecomesTheListenersPort) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://wm.example:8443/", "https://wm.example:8444"},
        {"https://WM.Example:8443", "https://wm.example:8444"},
        {"https://wm.example:8443/base/", "https://wm.example:8444/base"},
        {"HTTP://[0:0::1]:8443/", "http://[::1]:8444"},
        {"https://Bücher.Example:8443", "https://xn--bcher-kva.example:8444"},
        {"https://WM.example:443///", "https://WM.example:443"},
        {"https://WM.example", "https://WM.example"},
        {"https://wm.example:9443/", "https://wm.example:9443"},
        {"wm.example:8443//", "wm.example:8443"},
        {"", ""},
    };
    for (const auto& [server, agent] : cases) EXPECT_EQ(default_agent_url(server), agent) << server;
}

TEST(EnrollChecks, KindRulesComeBeforeAnyRequest) {
    CleanEnv env;
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"logstash", "--format", "env"}, "error: --format and --telegraf-bin apply only to telegraf\n"},
        {{"wendlemarch-agent", "--telegraf-bin", "/t"}, "error: --format and --telegraf-bin apply only to telegraf\n"},
        {{"vector", "--format", "env"}, "error: --format and --telegraf-bin apply only to telegraf\n"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        Outcome r = h.run(with({"agent", "enroll", "--token", "t"}, c.args));
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(h.requests().empty());
    }

    // No listener URL anywhere: a usage mistake, before any request.
    CommandHarness h;
    h.api->server = std::nullopt;
    Outcome r = h.run({"agent", "enroll", "telegraf", "--token", "t", "--hostname", "h"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "error: no agent URL: give --agent-url or log in\n");
    EXPECT_TRUE(h.requests().empty());

    // Vector on Windows needs --out; this build never is one.
    EnrollArgs vector = enroll_args({"vector", "--token", "t"});
    EXPECT_NO_THROW(enroll::check_enroll_args(vector, enroll::TargetOs::Linux));
    try {
        enroll::check_enroll_args(vector, enroll::TargetOs::Windows);
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "Vector on Windows: pass --out FILE for its bootstrap, or use the Windows installer");
    }
    vector.out = "bootstrap.toml";
    EXPECT_NO_THROW(enroll::check_enroll_args(vector, enroll::TargetOs::Windows));
    EXPECT_EQ(enroll::target_os_name(enroll::build_target_os()), "linux");
}

// --- the enrollment ------------------------------------------------------------

TEST(EnrollTelegraf, PrintsTheEnvironmentTextForTheListenersReply) {
    CleanEnv env;
    CommandHarness h;
    h.api->reply(200, kReply);
    Outcome r = h.run(kTelegraf);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "TELEGRAF_CONTROLLER_TOKEN=t0k\nWENDLEMARCH_INSTANCE_ID=i-1\n");
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(h.requests().size(), 1u);
    const api::ApiRequest& sent = h.requests()[0];
    EXPECT_EQ(sent.method, ApiMethod::POST);
    EXPECT_EQ(sent.path, "/agent/v1/telegraf/enroll");
    ASSERT_TRUE(sent.agent_target);
    EXPECT_EQ(sent.agent_target->base_url, "https://agents.test:8444");
    EXPECT_FALSE(sent.agent_target->identity);
    EXPECT_EQ(sent.headers, (api::HeaderList{{"content-type", "application/json"},
                                             {"authorization", "Bearer wme_x"},
                                             {"accept", "application/json"}}));
    Json body = body_of(sent);
    EXPECT_EQ(body, Json({{"arch", std::string(enroll::target_arch_name())},
                          {"hostname", "h1"},
                          {"os", "linux"},
                          {"tls_cert", nullptr},
                          {"tls_key", nullptr}}));
    // Keys go out in byte order.
    EXPECT_EQ(sent.body->substr(0, 8), R"({"arch":)");

    // The server's own env text wins, unchanged; JSON mode changes nothing
    // without --out.
    CommandHarness h2;
    h2.api->reply(200, R"({"env": "A=1\n", "token": "t"})");
    Outcome r2 = h2.run(with(kTelegraf, {"-o", "json"}));
    EXPECT_EQ(r2.out, "A=1\n");
}

TEST(EnrollTelegraf, ClientIdentityAndAbsolutePathsInTheBody) {
    CleanEnv env;
    CommandHarness h;
    h.cwd = "/srv/work";
    h.api->reply(200, kReply);
    Outcome r = h.run(with(kTelegraf, {"--cert", "tls/c.pem", "--key", "/etc/k.pem"}));
    EXPECT_EQ(r.code, 0) << r.err;
    const api::ApiRequest& sent = h.requests().at(0);
    EXPECT_EQ(body_of(sent)["tls_cert"], "/srv/work/tls/c.pem");
    EXPECT_EQ(body_of(sent)["tls_key"], "/etc/k.pem");
    ASSERT_TRUE(sent.agent_target && sent.agent_target->identity);
    EXPECT_EQ(sent.agent_target->identity->cert_file, "/srv/work/tls/c.pem");
    EXPECT_EQ(sent.agent_target->identity->key_file, "/etc/k.pem");
}

TEST(EnrollTelegraf, WithoutAgentUrlTheServersListenerIsUsed) {
    CleanEnv env;
    const std::pair<std::string, std::string> cases[] = {
        {"HTTP://[0:0::1]:8443", "http://[::1]:8444"},
        {"https://wm.test", "https://wm.test"},
    };
    for (const auto& [server, base] : cases) {
        CommandHarness h;
        h.api->server = server;
        h.api->reply(200, kReply);
        Outcome r = h.run({"agent", "enroll", "telegraf", "--token", "t", "--hostname", "h"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(h.requests().at(0).agent_target->base_url, base);
    }
}

TEST(EnrollTelegraf, OutWritesPrivatelyAndReports) {
    CleanEnv env;
    TempDir dir;
    CommandHarness h;
    h.cwd = dir.path();
    h.api->reply(200, kReply);
    Outcome r = h.run(with(kTelegraf, {"--out", "d/t.env"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "enrolled h1 as i-1 (pending approval); wrote " + (dir / "d/t.env").string() + "\n");
    EXPECT_EQ(TempDir::read(dir / "d/t.env"), "TELEGRAF_CONTROLLER_TOKEN=t0k\nWENDLEMARCH_INSTANCE_ID=i-1\n");
    EXPECT_EQ(mode_of(dir / "d/t.env"), 0640u);

    // The property list by extension; the token escaped and read back.
    CommandHarness p;
    p.cwd = dir.path();
    p.api->reply(200, R"({"token":"a&b","instance_id":"i-2","pending_approval":"true"})");
    r = p.run(with(kTelegraf, {"--out", "x.PLIST"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "enrolled h1 as i-2; wrote " + (dir / "x.PLIST").string() + "\n");
    const std::string plist = TempDir::read(dir / "x.PLIST");
    EXPECT_NE(plist.find("<string>a&amp;b</string>"), std::string::npos) << plist;
    EXPECT_EQ(mode_of(dir / "x.PLIST"), 0600u);
    EXPECT_EQ(enroll::stored_telegraf_token(plist), "a&b");

    // JSON mode prints the reply once, without the credential.
    CommandHarness j;
    j.cwd = dir.path();
    j.api->reply(200, R"({"token":"t0k","env":"E=1\n","instance_id":"i-3","extra":{"token":"kept"}})");
    r = j.run(with(kTelegraf, {"--out", "t.env", "-o", "json"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(parsed(r.out), parsed(R"j({"token":"(redacted)","env":"(redacted)","instance_id":"i-3",
                                        "extra":{"token":"kept"}})j"));
    EXPECT_EQ(TempDir::read(dir / "t.env"), "E=1\n");
}

TEST(EnrollTelegraf, RefusedOrUnreadableRepliesWriteNothing) {
    CleanEnv env;
    TempDir dir;
    struct Case {
        std::uint16_t status;
        std::string body;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {409, R"({"title":"Conflict","detail":"token used up","code":"used"})", 3,
         "error: 409 token used up (used)\n"},
        {401, "", 1, "error: 401"},
        {200, "<html>hi</html>", 1, "error: the enrollment response: "},
        {200, R"({"token":"t"} x)", 1, "error: the enrollment response: "},
        {200, R"(["t"])", 1, "error: the enrollment response is not a JSON object\n"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.cwd = dir.path();
        h.api->reply(c.status, c.body);
        Outcome r = h.run(with(kTelegraf, {"--out", "t.env"}));
        EXPECT_EQ(r.code, c.code) << c.body;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(dir / "t.env"));
    }
}

TEST(EnrollTelegraf, ATerminalSeesControlCharactersOfTheReply) {
    CleanEnv env;
    const std::string reply = R"({"token":"t\u001b[2J","instance_id":"i\t1"})";
    // Redirected, the text is the file's bytes; a terminal is shown them.
    CommandHarness piped;
    piped.api->reply(200, reply);
    EXPECT_EQ(piped.run(kTelegraf).out, "TELEGRAF_CONTROLLER_TOKEN=t\x1b[2J\nWENDLEMARCH_INSTANCE_ID=i\t1\n");
    CommandHarness terminal;
    terminal.stdout_terminal = true;
    terminal.api->reply(200, reply);
    EXPECT_EQ(terminal.run(kTelegraf).out, "TELEGRAF_CONTROLLER_TOKEN=t\\x1b[2J\nWENDLEMARCH_INSTANCE_ID=i\t1\n");

    CommandHarness h;
    h.api->reply(200, reply);
    Outcome r = h.run(with(kTelegraf, {"--out", "/dev/null/x/t.env"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("error: writing /dev/null/x/t.env: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");

    // The report line shows the id's escapes instead of obeying them.
    TempDir dir;
    CommandHarness w;
    w.cwd = dir.path();
    w.api->reply(200, R"({"token":"t","instance_id":"i\u001b]0;x\u0007\nforged"})");
    r = w.run(with(kTelegraf, {"--out", "t.env"}));
    EXPECT_EQ(r.out, "enrolled h1 as i\\x1b]0;x\\x07\\nforged; wrote " + (dir / "t.env").string() + "\n");
}

TEST(EnrollReuse, KeepsTheFileWhileTheListenerAcceptsItsToken) {
    CleanEnv env;
    TempDir dir;
    const auto args = with(kTelegraf, {"--out", "t.env", "--reuse"});
    const std::string kept = "h1 is still enrolled; kept " + (dir / "t.env").string() + "\n";

    CommandHarness first;
    first.cwd = dir.path();
    first.api->reply(200, kReply);
    EXPECT_EQ(first.run(args).code, 0);
    ASSERT_EQ(first.requests().size(), 1u);
    EXPECT_EQ(first.requests()[0].method, ApiMethod::POST);

    // Any answer but 401 keeps the file, under JSON output too.
    for (std::uint16_t status : {200, 404, 500}) {
        CommandHarness h;
        h.cwd = dir.path();
        h.api->reply(status, "<html>");
        Outcome r = h.run(status == 500 ? with(args, {"-o", "json"}) : args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, kept);
        ASSERT_EQ(h.requests().size(), 1u);
        const api::ApiRequest& probe = h.requests()[0];
        EXPECT_EQ(probe.method, ApiMethod::GET);
        EXPECT_EQ(probe.path, "/agent/v1/telegraf/config");
        EXPECT_EQ(probe.headers, (api::HeaderList{{"authorization", "Bearer t0k"}}));
        EXPECT_EQ(probe.agent_target->base_url, "https://agents.test:8444");
    }

    // A refused token enrolls again and replaces the file.
    CommandHarness refused;
    refused.cwd = dir.path();
    refused.api->reply(401, "").reply(200, R"({"token":"new","instance_id":"i-9"})");
    Outcome r = refused.run(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "enrolled h1 as i-9; wrote " + (dir / "t.env").string() + "\n");
    ASSERT_EQ(refused.requests().size(), 2u);
    EXPECT_EQ(refused.requests()[1].method, ApiMethod::POST);
    EXPECT_EQ(TempDir::read(dir / "t.env"), "TELEGRAF_CONTROLLER_TOKEN=new\nWENDLEMARCH_INSTANCE_ID=i-9\n");

    // No answer at all: the error, no enrollment, the file untouched.
    CommandHarness down;
    FakeInterrupt no_pauses;
    down.interrupt = &no_pauses;
    down.cwd = dir.path();
    for (int i = 0; i < 3; ++i) down.api->fail("GET https://agents.test:8444/agent/v1/telegraf/config: refused");
    r = down.run(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: GET https://agents.test:8444/agent/v1/telegraf/config: refused\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(std::all_of(down.requests().begin(), down.requests().end(),
                            [](const api::ApiRequest& q) { return q.method == ApiMethod::GET; }));
    EXPECT_EQ(TempDir::read(dir / "t.env"), "TELEGRAF_CONTROLLER_TOKEN=new\nWENDLEMARCH_INSTANCE_ID=i-9\n");

    // A file without a token enrolls without asking.
    dir.write("t.env", "TELEGRAF_CONTROLLER_TOKEN=  \n");
    CommandHarness empty;
    empty.cwd = dir.path();
    empty.api->reply(200, kReply);
    EXPECT_EQ(empty.run(args).code, 0);
    EXPECT_EQ(empty.requests().at(0).method, ApiMethod::POST);
}

TEST(EnrollAgent, EnvironmentFileAndNoReuse) {
    CleanEnv env;
    TempDir dir;
    const std::vector<std::string> args = {"agent", "enroll", "wendlemarch-agent", "--token", "wme_a", "--agent-url",
                                           "https://l.test:8444/", "--hostname", "h2", "--out", "a.env", "--reuse"};
    CommandHarness h;
    h.cwd = dir.path();
    h.api->reply(200, R"({"token":"at","instance_id":"i-7","pending_approval":false})");
    Outcome r = h.run(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "enrolled h2 as i-7; wrote " + (dir / "a.env").string() + "\n");
    EXPECT_EQ(TempDir::read(dir / "a.env"),
              "WENDLEMARCH_SERVER_URL=https://l.test:8444/\nWENDLEMARCH_AGENT_TOKEN=at\nWENDLEMARCH_INSTANCE_ID=i-7\n");
    EXPECT_EQ(mode_of(dir / "a.env"), 0640u);
    const api::ApiRequest& sent = h.requests().at(0);
    EXPECT_EQ(sent.path, "/agent/v1/wendlemarch-agent/enroll");
    EXPECT_EQ(body_of(sent)["version"], "1.1.0");
    EXPECT_FALSE(body_of(sent).contains("tls_cert"));

    CommandHarness again;
    again.cwd = dir.path();
    r = again.run(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: --reuse supports telegraf, vector, logstash, alloy and otelcol\n");
    EXPECT_TRUE(again.requests().empty());
}

// --- the texts -------------------------------------------------------------------

TEST(EnrollTexts, TelegrafPropertyList) {
    const Json reply = parsed(R"({"token": "", "instance_id": "i<1>", "watch_interval": "",
        "env": "TELEGRAF_CONTROLLER_TOKEN=from-env\nWENDLEMARCH_TLS_CERT=/c'.pem\nWENDLEMARCH_TLS_KEY=  \n"})");
    EXPECT_EQ(enroll::telegraf_plist_text(reply, "https://l.test//", "/opt/t \"x\""),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "  <key>Label</key>\n"
              "  <string>com.wendlemarch.telegraf</string>\n"
              "  <key>ProgramArguments</key>\n"
              "  <array>\n"
              "    <string>/opt/t &quot;x&quot;</string>\n"
              "    <string>--config</string>\n"
              "    <string>https://l.test/agent/v1/telegraf/config</string>\n"
              "    <string>--config-url-watch-interval</string>\n"
              "    <string>1m</string>\n"
              "    <string>--config-url-retry-attempts</string>\n"
              "    <string>-1</string>\n"
              "  </array>\n"
              "  <key>EnvironmentVariables</key>\n"
              "  <dict>\n"
              "    <key>TELEGRAF_CONTROLLER_TOKEN</key>\n"
              "    <string>from-env</string>\n"
              "    <key>WENDLEMARCH_INSTANCE_ID</key>\n"
              "    <string>i&lt;1&gt;</string>\n"
              "    <key>WENDLEMARCH_TLS_CERT</key>\n"
              "    <string>/c&apos;.pem</string>\n"
              "  </dict>\n"
              "  <key>RunAtLoad</key>\n"
              "  <true/>\n"
              "  <key>KeepAlive</key>\n"
              "  <true/>\n"
              "  <key>ThrottleInterval</key>\n"
              "  <integer>10</integer>\n"
              "  <key>StandardOutPath</key>\n"
              "  <string>/Library/Logs/wendlemarch-telegraf.log</string>\n"
              "  <key>StandardErrorPath</key>\n"
              "  <string>/Library/Logs/wendlemarch-telegraf.log</string>\n"
              "</dict>\n"
              "</plist>\n");
    EXPECT_EQ(enroll::default_telegraf_binary(), "/usr/local/bin/telegraf");
}

TEST(EnrollTexts, StoredTelegrafToken) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"A=1\nTELEGRAF_CONTROLLER_TOKEN= tok \r\nTELEGRAF_CONTROLLER_TOKEN=second\n", "tok"},
        {" TELEGRAF_CONTROLLER_TOKEN=indented\n", std::nullopt},
        {"TELEGRAF_CONTROLLER_TOKEN=\n<key>TELEGRAF_CONTROLLER_TOKEN</key>\n <string> a&amp;lt;b </string>",
         "a&lt;b"},
        {"<key>TELEGRAF_CONTROLLER_TOKEN</key>\n    <string>&lt;&quot;&apos;&gt;</string>", "<\"'>"},
        {"<key>TELEGRAF_CONTROLLER_TOKEN</key><integer>1</integer><string>x</string>", std::nullopt},
        {"<key>TELEGRAF_CONTROLLER_TOKEN</key><string>x", std::nullopt},
        {"<key>TELEGRAF_CONTROLLER_TOKEN</key><string>  </string>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, token] : cases) EXPECT_EQ(enroll::stored_telegraf_token(text), token) << text;
}

// --- the --reuse credentials and probes --------------------------------------------

TEST(EnrollReuse, CredentialsAndProbesOfEachKind) {
    using enroll::stored_credential;
    EXPECT_EQ(stored_credential(EnrollKind::Vector, "[x]\n  Authorization = \"Bearer vt\"\"\r\nAuthorization = \"Bearer 2\""),
              "vt");
    EXPECT_EQ(stored_credential(EnrollKind::Vector, "authorization = \"Bearer vt\""), std::nullopt);
    EXPECT_EQ(stored_credential(EnrollKind::Vector, "Authorization = \"Bearer \""), std::nullopt);
    EXPECT_EQ(stored_credential(EnrollKind::Logstash,
                                "WENDLEMARCH_CONFIG_URL=https://l/agent/v1/logstash/wml_a1/pipeline.conf\n"),
              "wml_a1");
    EXPECT_EQ(stored_credential(EnrollKind::Logstash,
                                "WENDLEMARCH_CONFIG_URL=https://l/agent/v1/logstash/other/pipeline.conf\n"),
              std::nullopt);
    EXPECT_EQ(stored_credential(EnrollKind::Alloy, "remotecfg {\n  bearer_token = \"\"\n}\n"), "");
    EXPECT_EQ(stored_credential(EnrollKind::Otelcol, "server:\n  headers:\n    Authorization: \"Bearer \"\n"), "");
    EXPECT_EQ(stored_credential(EnrollKind::Otelcol, "server:\n  headers:\n    Authorization: Basic x\n"), std::nullopt);

    const api::ClientIdentity identity{"/c.pem", "/k.pem"};
    api::ApiRequest alloy = enroll::reuse_probe_request(EnrollKind::Alloy, "", "https://l", identity);
    EXPECT_EQ(alloy.method, ApiMethod::POST);
    EXPECT_EQ(alloy.path, "/agent/v1/alloy/collector.v1.CollectorService/GetConfig");
    EXPECT_EQ(alloy.headers, (api::HeaderList{{"authorization", "Bearer "},
                                              {"content-type", "application/proto"},
                                              {"connect-protocol-version", "1"}}));
    EXPECT_EQ(alloy.body, "");
    EXPECT_EQ(alloy.agent_target->identity->key_file, "/k.pem");

    api::ApiRequest otelcol = enroll::reuse_probe_request(EnrollKind::Otelcol, "o", "https://l", std::nullopt);
    EXPECT_EQ(otelcol.path, "/agent/v1/otelcol/opamp");
    EXPECT_EQ(header_of(otelcol, "content-type"), "application/x-protobuf");

    // The pipeline id read from a file stays one path segment; no token, no identity.
    api::ApiRequest logstash = enroll::reuse_probe_request(EnrollKind::Logstash, "wml_a/../b?", "https://l", identity);
    EXPECT_EQ(logstash.method, ApiMethod::GET);
    EXPECT_EQ(logstash.path, "/agent/v1/logstash/wml_a%2F..%2Fb%3F/pipeline.conf");
    EXPECT_TRUE(logstash.headers.empty());
    EXPECT_FALSE(logstash.agent_target->identity);
}

TEST(EnrollBodies, EachKindAddsItsOwnKeys) {
    CleanEnv env;
    auto body = [](std::vector<std::string> args) {
        return enroll::enrollment_body(enroll_args(with(std::move(args), {"--token", "t"})), "h", "/w");
    };
    const Json base = {{"arch", std::string(enroll::target_arch_name())}, {"hostname", "h"}, {"os", "linux"}};
    auto plus = [&](const Json& more) {
        Json all = base;
        all.update(more);
        return all;
    };
    EXPECT_EQ(body({"vector"}), plus({{"ca_file", nullptr}}));
    EXPECT_EQ(body({"vector", "--ca-cert", "rel/ca.pem"}), plus({{"ca_file", "rel/ca.pem"}}));
    EXPECT_EQ(body({"logstash", "--ca-cert", "rel/ca.pem"}), plus({{"ca_file", "/etc/logstash/wendlemarch/ca.pem"}}));
    EXPECT_EQ(body({"alloy", "--beyla"}), plus({{"ca_file", nullptr}, {"beyla", true}}));
    EXPECT_EQ(body({"otelcol"}), plus({{"ca_file", nullptr}}));
}

// --- the writing rules --------------------------------------------------------------

TEST(EnrollFiles, GroupLookup) {
    TempDir root;
    root.write("etc/group",
               "root:x:0:\nvector:x:-1:\nvector:x::\nlogstash:x:+998:\nvector:x:997:a\r\nvector:x:5:\n"
               "big:x:4294967296:\nodd:x:12a:\nshort:x\n");
    EXPECT_EQ(enroll::agent_group_id(root.path(), "vector"), 997u);
    EXPECT_EQ(enroll::agent_group_id(root.path(), "logstash"), 998u);
    EXPECT_EQ(enroll::agent_group_id(root.path(), "root"), 0u);
    for (const char* name : {"big", "odd", "short", "Vector", "none"}) {
        EXPECT_EQ(enroll::agent_group_id(root.path(), name), std::nullopt) << name;
    }
    EXPECT_EQ(enroll::agent_group_id(root / "missing", "vector"), std::nullopt);
}

struct Streams {
    output::OutputContext ctx;
    output::StringWriter* out;
    output::StringWriter* err;
    explicit Streams(fs::path cwd) {
        auto o = std::make_unique<output::StringWriter>();
        auto e = std::make_unique<output::StringWriter>();
        out = o.get();
        err = e.get();
        ctx.stdout_writer = std::move(o);
        ctx.stderr_writer = std::move(e);
        ctx.cwd = std::move(cwd);
    }
};

TEST(EnrollFiles, PrivateWritesWithAGroup) {
    TempDir dir;
    Streams s(dir.path());
    const fs::path file = dir / "etc/vector/x.toml";

    // The caller's own group is always allowed.
    enroll::write_enrollment_file(s.ctx, file, "a", 0640, enroll::AgentGroup{"mine", ::getegid()});
    EXPECT_EQ(TempDir::read(file), "a");
    EXPECT_EQ(mode_of(file), 0640u);
    EXPECT_EQ(s.err->text, "");

    // A group the caller may not give files to: the file is written anyway.
    if (::geteuid() != 0) {
        enroll::write_enrollment_file(s.ctx, file, "b", 0640, enroll::AgentGroup{"vector", 0});
        EXPECT_EQ(TempDir::read(file), "b");
        EXPECT_EQ(s.err->text,
                  "note: " + file.string() + ": could not give it to group vector: Operation not permitted (os error 1)\n");
    }
    EXPECT_FALSE(fs::exists(dir / "etc/vector/x.toml.tmp"));

    // A link in place of the target is replaced, never followed.
    fs::create_symlink(dir / "victim", dir / "link.env");
    dir.write("victim", "keep");
    enroll::write_enrollment_file(s.ctx, dir / "link.env", "new", 0640);
    EXPECT_EQ(TempDir::read(dir / "victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(dir / "link.env"));

    try {
        enroll::write_enrollment_file(s.ctx, dir / "victim/under", "x", 0640);
        ADD_FAILURE() << "wrote under a file";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text().rfind("writing " + (dir / "victim/under").string() + ": ", 0), 0u) << e.full_text();
    }
}

TEST(EnrollFiles, IdentityCopiesUnderTheRoot) {
    TempDir dir;
    Streams s(dir / "work");
    fs::create_directories(dir / "work");
    dir.write("work/c.pem", "CERT\n");
    dir.write("image/etc/vector/key.pem", "KEY\n");
    dir.write("work/der.pem", std::string("\x30\x82\xff", 3));
    const fs::path root = enroll::root_directory(s.ctx, "../image");
    EXPECT_EQ(enroll::path_under_root(root, "//etc/vector/cert.pem"), root / "etc/vector/cert.pem");

    auto written = enroll::copy_identity_files(
        s.ctx, {{"c.pem", "/etc/vector/cert.pem"}, {"../image/etc/vector/key.pem", "/etc/vector/key.pem"}}, root);
    EXPECT_EQ(written, (std::vector<fs::path>{root / "etc/vector/cert.pem", root / "etc/vector/key.pem"}));
    EXPECT_EQ(TempDir::read(root / "etc/vector/cert.pem"), "CERT\n");
    EXPECT_EQ(mode_of(root / "etc/vector/cert.pem"), 0640u);
    // The key already was the target: left as it was.
    EXPECT_EQ(mode_of(root / "etc/vector/key.pem"), mode_of(dir / "work/c.pem"));

    for (const char* source : {"der.pem", "missing.pem"}) {
        try {
            enroll::copy_identity_files(s.ctx, {{source, "/etc/x.pem"}}, root);
            ADD_FAILURE() << source;
        } catch (const Error& e) {
            EXPECT_EQ(e.full_text().rfind((dir / "work" / source).string() + ": ", 0), 0u) << e.full_text();
        }
    }
    EXPECT_FALSE(fs::exists(root / "etc/x.pem"));
}

TEST(EnrollFiles, ReportLineAndJsonResult) {
    EXPECT_EQ(enroll::report_line("h", parsed(R"({"pending_approval": true})"), {"/a", "/b"}),
              "enrolled h as  (pending approval); wrote /a, /b");
    EXPECT_EQ(enroll::report_line("h", parsed(R"({"instance_id": 5, "pending_approval": "true"})"), {"/a"}),
              "enrolled h as ; wrote /a");
    EXPECT_THROW(enroll::required_bootstrap(parsed(R"({"bootstrap": 1})")), Error);
    EXPECT_EQ(enroll::required_bootstrap(parsed(R"({"bootstrap": ""})")), "");

    Streams s(".");
    s.ctx.json = true;
    enroll::print_enrollment_result(
        s.ctx, parsed(R"({"bootstrap":"b","environment":"e","settings_block":"s","token":7,"instance_id":"i"})"),
        "ignored");
    EXPECT_EQ(parsed(s.out->text), parsed(R"j({"bootstrap":"(redacted)","environment":"(redacted)",
                                              "settings_block":"(redacted)","token":7,"instance_id":"i"})j"));
}

}  // namespace
}  // namespace wm::commands
