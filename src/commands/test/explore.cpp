// `wendlectl test explore`: the grammar of its seven subcommands, their
// record and the handler. The server keeps the sessions and drives the page;
// the client builds each request (for `start` also from a local Test file
// resolved with an Environment and --param values), picks the session when
// none is named, and prints the reply.

#include <limits>
#include <map>
#include <type_traits>
#include <variant>

#include "test/explore_reply.hpp"
#include "test/test_rows.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/args.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/message_error.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/error.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/json.hpp"
#include "wm/runner/browser_bodies.hpp"
#include "wm/output/explore_views.hpp"
#include "wm/output/table.hpp"
#include "wm/output/visible_text.hpp"
#include "wm/spec/param_coercion.hpp"
#include "wm/spec/test_records.hpp"
#include "wm/spec/validate.hpp"

namespace wm::commands {

namespace fs = std::filesystem;

namespace {

constexpr ArgKey<std::optional<std::string>> kUrl{"url"};
constexpr ArgKey<std::optional<std::string>> kApp{"app"};
constexpr ArgKey<std::optional<fs::path>> kTest{"test"};
constexpr ArgKey<std::optional<std::string>> kEnvironment{"environment"};
constexpr ArgKey<std::vector<std::string>> kParams{"params"};
constexpr ArgKey<std::vector<std::string>> kAllow{"allow"};
constexpr ArgKey<std::optional<std::string>> kViewport{"viewport"};
constexpr ArgKey<std::optional<std::string>> kRunner{"runner"};
constexpr ArgKey<std::optional<fs::path>> kScreenshot{"screenshot"};
constexpr ArgKey<std::optional<std::string>> kScript{"script"};
constexpr ArgKey<std::optional<fs::path>> kFile{"file"};
constexpr ArgKey<std::optional<std::string>> kSession{"session"};

cli::Arg screenshot_arg() { return kScreenshot.arg().long_name("screenshot").value_name("FILE").path_value(); }
cli::Arg session_arg() { return kSession.arg().long_name("session").value_name("SESSION"); }

}  // namespace

// test explore start [URL] [--app APP] [--test TEST [--env NAME] [--param K=V]...] [--allow HOST]...
//                    [--viewport VIEWPORT] [--runner RUNNER] [--screenshot FILE]
void explore_start_grammar(cli::Command& cmd) {
    cmd.arg(kUrl.arg().value_name("URL"));
    cmd.arg(kApp.arg()
                .long_name("app")
                .value_name("APP")
                .conflicts_with("url")
                .help("Start this app on a runner that explores desktop apps (instead of a URL)"));
    cmd.arg(kTest.arg().long_name("test").value_name("TEST").path_value().help(
        "Take startUrl, allowHosts and viewport (or the app) from this Test file"));
    cmd.arg(kEnvironment.arg()
                .long_name("env")
                .value_name("NAME")
                .requires_arg("test")
                .help("Resolve the Test file's target with this Environment: the working copy's file, else the "
                      "head revision's"));
    cmd.arg(kParams.arg()
                .long_name("param")
                .value_name("K=V")
                .action(cli::ArgAction::Append)
                .requires_arg("test")
                .help("A parameter's value for the Test file's target, above the environment's (repeatable)"));
    cmd.arg(kAllow.arg()
                .long_name("allow")
                .value_name("HOST")
                .action(cli::ArgAction::Append)
                .help("Allowed host besides the start URL's (repeatable; *.example.com covers its subdomains)"));
    cmd.arg(kViewport.arg().long_name("viewport").value_name("VIEWPORT").help(
        "Viewport WIDTHxHEIGHT (default 1280x800)"));
    cmd.arg(kRunner.arg().long_name("runner").value_name("RUNNER").help(
        "Exploration runner: host name or agent id (default: picked by the server)"));
    cmd.arg(screenshot_arg().help("Save a screenshot of the page (PNG)"));
}

// test explore do [SCRIPT] [--file FILE] [--screenshot FILE] [--session SESSION]
void explore_do_grammar(cli::Command& cmd) {
    cmd.arg(kScript.arg().value_name("SCRIPT").help(
        "Test API calls, e.g. 'app.click({ role: \"button\", name: \"Next\" })'"));
    cmd.arg(kFile.arg().long_name("file").value_name("FILE").path_value().help(
        "Read the fragment from this file instead"));
    cmd.arg(screenshot_arg().help("Save a screenshot of the page after the fragment (PNG)"));
    cmd.arg(session_arg());
}

// test explore snapshot [--screenshot FILE] [--session SESSION]
void explore_snapshot_grammar(cli::Command& cmd) {
    cmd.arg(screenshot_arg());
    cmd.arg(session_arg());
}

// test explore stop [--session SESSION]
void explore_session_grammar(cli::Command& cmd) { cmd.arg(session_arg()); }

// --- the handler ------------------------------------------------------------------

namespace {

constexpr std::string_view kSessions = "/api/v1/explore-sessions";

std::string session_path(std::string_view id, SegmentSource source) {
    return std::string(kSessions) + "/" + object_segment(id, "session", source);
}

// An unsigned 32-bit decimal: digits with one optional leading "+".
std::optional<std::uint32_t> viewport_side(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

Json parse_viewport(std::string_view text) {
    const std::size_t x = text.find_first_of("xX");
    std::optional<std::uint32_t> width, height;
    if (x != std::string_view::npos) {
        width = viewport_side(text.substr(0, x));
        height = viewport_side(text.substr(x + 1));
    }
    if (!width || !height) throw viewport_format_error(text);
    Json viewport = Json::object();
    viewport["width"] = *width;
    viewport["height"] = *height;
    return viewport;
}

std::string pick_explore_session(const Call& call, const std::optional<std::string>& session) {
    if (session) return *session;
    const Json reply = call.get_json(kSessions);
    const Json* items = json::array_member(reply, "items");
    const std::size_t count = items != nullptr ? items->size() : 0;
    if (count == 0) throw message_error("no open exploration session: test explore start URL");
    if (count > 1) {
        throw message_error(std::to_string(count) + " open exploration sessions: pass --session (test explore list)");
    }
    auto id = json::string_member(items->front(), "id");
    return std::string(id ? *id : std::string_view());
}

namespace {

// Where the values of `start --env` came from, and the values.
struct EnvironmentValues {
    std::string label;
    Json values = Json::object();
};

EnvironmentValues find_environment(const Call& call, const std::string& name) {
    if (auto local = load_working_copy_environments(call.out().cwd, name)) {
        auto validated = spec::validate_spec_file(local->first, local->second);
        if (!validated) {
            std::vector<std::string> messages;
            for (const Diagnostic& diagnostic : validated.diagnostics()) messages.push_back(diagnostic.message);
            throw spec_findings_error(local->first, messages);
        }
        EnvironmentValues found{local->first};
        if (const auto* environment = std::get_if<spec::Environment>(&validated->document.body)) {
            for (const auto& [key, value] : environment->values) found.values[key] = value;
        }
        return found;
    }
    std::optional<Json> reply =
        call.get_json_optional("/api/v1/environments/" + object_segment(name, "environment name"));
    if (!reply) throw unknown_environment_error(name);
    EnvironmentValues found{"environment " + name + " of r" + output::json_field_text(*reply, "revision")};
    if (const Json* values = json::object_member(*reply, "values")) found.values = *values;
    return found;
}

// Adds the target of the Test file to `body`: the values start as the
// parameter defaults, the Environment's replace them, --param values replace
// those. Every problem is collected before anything is sent; with any, they
// are printed and the command ends with exit code 3 (the result).
std::optional<int> add_test_target(const Call& call, const ExploreCommand::Start& start, Json& body) {
    const output::OutputContext& out = call.out();
    LoadedTestFile loaded = load_test_file(out.cwd, *start.test);
    const spec::Test& test = std::get<spec::Test>(loaded.document.body);
    spec::ParamValues values = test.param_defaults();
    std::vector<std::string> problems;

    std::optional<EnvironmentValues> environment;
    if (start.environment) {
        const std::string& name = *start.environment;
        environment = find_environment(call, name);
        if (!test.runs_in_environment(name)) {
            std::string patterns;
            for (std::size_t i = 0; i < test.environments.size(); ++i) {
                patterns += (i > 0 ? ", " : "") + test.environments[i];
            }
            problems.push_back("the test does not run with environment " + name + " (its environments: " + patterns +
                               ")");
        }
        for (const auto& [key, value] : environment->values.items()) {
            auto param = test.params.find(key);
            if (param == test.params.end()) continue;
            if (Result<void> checked = param->second.check_value(value)) {
                values[key] = value;
            } else {
                problems.push_back("parameter " + key + " from " + environment->label + ": " + checked.error());
            }
        }
    }

    for (const auto& [name, text] : parse_key_value_args(start.params)) {
        spec::ParamCoercion coerced = spec::coerce_param_value(test, name, Json(text));
        switch (coerced.kind) {
        case spec::ParamCoercion::Kind::Value:
            values[name] = std::move(coerced.value);
            break;
        case spec::ParamCoercion::Kind::Undeclared:
            problems.push_back("--param " + name + ": the test has no parameter " + name);
            break;
        case spec::ParamCoercion::Kind::Secret:
            problems.push_back("--param " + name + ": " + name +
                               " is a secret; configure it in the Test or Environment instead");
            break;
        case spec::ParamCoercion::Kind::Error: {
            std::string_view message = coerced.message;
            const std::string prefix = "parameter " + name + ": ";
            if (message.starts_with(prefix)) message.remove_prefix(prefix.size());
            problems.push_back("--param " + name + ": " + std::string(message));
            break;
        }
        }
    }

    std::map<std::string, std::string> secrets;
    for (const auto& [name, secret] : test.secrets) {
        const Json* given = environment ? json::member(environment->values, name) : nullptr;
        if (given != nullptr) {
            if (auto ref = spec::secret_ref_of_value(*given)) {
                secrets[name] = *ref;
            } else {
                problems.push_back("secret " + name + ": from the environment: expected { secretRef = \"<Secret>\" }");
            }
        } else if (secret.secret_ref) {
            secrets[name] = *secret.secret_ref;
        }
    }

    std::optional<spec::ResolvedBrowser> browser;
    std::optional<spec::ResolvedDesktop> desktop;
    if (test.browser) {
        if (auto resolved = test.browser->resolve_params(values)) {
            browser = std::move(*resolved);
        } else {
            problems.push_back(resolved.error() + ": give it with --param or --env");
        }
    }
    if (test.desktop) {
        if (auto resolved = test.desktop->resolve_params(values)) {
            desktop = std::move(*resolved);
        } else {
            problems.push_back(resolved.error() + ": give it with --param or --env");
        }
    }

    if (!problems.empty()) {
        for (const std::string& problem : problems) {
            out.eprintln(output::visible_text("error: " + loaded.spec_path + ": " + problem));
        }
        return kExitConflict;
    }

    if (browser) {
        body["start_url"] = browser->start_url;
        Json allow = Json::array();
        for (const std::string& host : browser->allow_hosts) allow.push_back(host);
        for (const std::string& host : start.allow) allow.push_back(host);
        body["allow_hosts"] = std::move(allow);
        if (browser->viewport) body["viewport"] = runner::serialize_viewport(*browser->viewport);
        Json settings = runner::serialize_test_browser(*browser);
        for (const char* own : {"startUrl", "allowHosts", "viewport"}) settings.erase(own);
        if (!settings.empty()) body["browser"] = std::move(settings);
    }
    if (desktop) {
        body["app"] = desktop->app;
        if (!desktop->args.empty()) body["args"] = desktop->args;
    }
    if (!secrets.empty()) body["secrets"] = secrets;
    return std::nullopt;
}

int run_start(const Call& call, const ExploreCommand::Start& start) {
    Json body = Json::object();
    body["allow_hosts"] = start.allow;
    body["screenshot"] = start.screenshot.has_value();
    if (start.test) {
        if (std::optional<int> code = add_test_target(call, start, body)) return *code;
    }
    if (start.url) {
        body["start_url"] = *start.url;
        body.erase("app");
        body.erase("args");
    }
    if (start.app) {
        body["app"] = *start.app;
        body.erase("start_url");
        body.erase("browser");
    }
    if (!body.contains("start_url") && !body.contains("app")) {
        throw message_error("test explore start needs URL, --app NAME or --test FILE");
    }
    if (start.viewport) body["viewport"] = parse_viewport(*start.viewport);
    if (start.runner) body["runner"] = *start.runner;

    Json reply = call.post_json(kSessions, body);
    const output::OutputContext& out = call.out();
    if (out.stdout_is_terminal && !out.json) {
        const Json* session = json::object_member(reply, "session");
        auto id = session != nullptr ? json::string_member(*session, "id") : std::nullopt;
        std::optional<std::string> server = out.api ? out.api->server_url() : std::nullopt;
        if (id && server) {
            while (server->ends_with('/')) server->pop_back();
            out.eprintln(output::visible_text("watch it at " + *server + "/testing/live?session=" + std::string(*id)));
        }
    }
    return print_explore_reply(out, reply, start.screenshot);
}

// Runs `script` in the session and prints the reply.
int run_script(const Call& call, const std::optional<std::string>& session, std::string script,
               const std::optional<fs::path>& screenshot) {
    const bool named = session.has_value();
    const std::string id = pick_explore_session(call, session);
    Json body = Json::object();
    body["script"] = std::move(script);
    body["screenshot"] = screenshot.has_value();
    Json reply =
        call.post_json(session_path(id, named ? SegmentSource::Typed : SegmentSource::Server) + "/do", body);
    return print_explore_reply(call.out(), reply, screenshot);
}

int run_do(const Call& call, const ExploreCommand::Do& command) {
    if (command.script.has_value() == command.file.has_value()) {
        throw message_error("test explore do needs SCRIPT or --file F");
    }
    std::string script;
    if (command.script) {
        script = *command.script;
    } else {
        const fs::path joined = call.out().cwd / *command.file;
        Expected<std::string> text = wm::read_text_file(joined, kMaxSpecFileBytes);
        if (!text) throw io_error_at_path(display_path(joined), text.error().full_text());
        script = std::move(text).value();
    }
    return run_script(call, command.session, std::move(script), command.screenshot);
}

int run_stop(const Call& call, const ExploreCommand::Stop& command) {
    const std::string id = pick_explore_session(call, command.session);
    call.delete_json(session_path(id, command.session ? SegmentSource::Typed : SegmentSource::Server));
    if (!call.out().json) call.out().println(output::visible_text("stopped " + id));
    return kExitSuccess;
}

}  // namespace

int run_test_explore_command(const Call& call, const ExploreCommand& command) {
    return std::visit(
        [&](const auto& sub) -> int {
            using Sub = std::decay_t<decltype(sub)>;
            if constexpr (std::is_same_v<Sub, ExploreCommand::Start>) {
                return run_start(call, sub);
            } else if constexpr (std::is_same_v<Sub, ExploreCommand::Do>) {
                return run_do(call, sub);
            } else if constexpr (std::is_same_v<Sub, ExploreCommand::Snapshot>) {
                return run_script(call, sub.session, std::string(), sub.screenshot);
            } else if constexpr (std::is_same_v<Sub, ExploreCommand::Stop>) {
                return run_stop(call, sub);
            } else if constexpr (std::is_same_v<Sub, ExploreCommand::List>) {
                output::print_explore_sessions(call.out(), call.get_json(kSessions));
                return kExitSuccess;
            } else if constexpr (std::is_same_v<Sub, ExploreCommand::Runners>) {
                output::print_explore_runners(call.out(), call.get_json("/api/v1/explore-runners"));
                return kExitSuccess;
            } else {
                output::print_explore_pairing(call.out(), call.post_json("/api/v1/explore-pairings", Json::object()));
                return kExitSuccess;
            }
        },
        command.command);
}

namespace {

ExploreCommand read_explore_subcommand(std::string_view name, const cli::ArgMatches& sub) {
    using E = ExploreCommand;
    if (name == "start") {
        return E{E::Start{kUrl.read(sub), kApp.read(sub), kTest.read(sub), kEnvironment.read(sub), kParams.read(sub),
                          kAllow.read(sub), kViewport.read(sub), kRunner.read(sub), kScreenshot.read(sub)}};
    }
    if (name == "do") return E{E::Do{kScript.read(sub), kFile.read(sub), kScreenshot.read(sub), kSession.read(sub)}};
    if (name == "snapshot") return E{E::Snapshot{kScreenshot.read(sub), kSession.read(sub)}};
    if (name == "stop") return E{E::Stop{kSession.read(sub)}};
    if (name == "list") return E{E::List{}};
    if (name == "runners") return E{E::Runners{}};
    if (name == "pair") return E{E::Pair{}};
    cli::throw_unrecognized_subcommand(std::string(name));
}

}  // namespace

ExploreCommand ExploreCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    return read_explore_subcommand(*name, *matches.subcommand_matches());
}

int run_explore(Call& call) {
    const std::string_view path = call.path();
    return run_test_explore_command(call, read_explore_subcommand(path.substr(path.rfind(' ') + 1), call.args()));
}

}  // namespace wm::commands
