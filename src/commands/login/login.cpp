// `wendlectl login SERVER`: reads the API token, checks it against the server
// and only then stores the context and makes it current.

#include "wm/commands/login.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "wm/api/api_error.hpp"
#include "wm/api/config.hpp"
#include "wm/api/http_client.hpp"
#include "wm/api/json_calls.hpp"
#include "wm/api/prompt.hpp"
#include "wm/commands/args.hpp"
#include "wm/commands/families.hpp"
#include "wm/core/error.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/utf8.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::string> kServer{"server"};
constexpr ArgKey<std::optional<std::string>> kName{"name"};
constexpr ArgKey<std::optional<std::filesystem::path>> kCaCert{"ca_cert"};

constexpr std::string_view kPrivateCaHint =
    "If the server uses a private CA, pass it with --ca-cert FILE (or WENDLECTL_CA_CERT).";

std::string server_url_of(std::string server) {
    while (!server.empty() && server.back() == '/') server.pop_back();
    if (!server.starts_with("https://") && !server.starts_with("http://")) {
        throw Error::usage("SERVER must be an http(s) URL");
    }
    return server;
}

// The prompt over the streams of the process record; at a terminal the line
// is read from the console behind standard input with the echo off.
api::PromptIo prompt_io_of(ProcessIo& io, api::Console& console) {
    api::PromptIo prompt;
    prompt.stdin_is_terminal = io.stdin_is_terminal;
    prompt.console = &console;
    prompt.read_stdin_to_end = [&io] { return io.stdin_reader->read_to_end(); };
    prompt.write_stderr = [&io](std::string_view text) {
        io.stderr_writer->write_all(text);
        io.stderr_writer->flush();
    };
    return prompt;
}

std::optional<std::filesystem::path> ca_path_of(const LoginArgs& args, const ProcessIo& io,
                                                const api::EnvSettings& env) {
    if (!args.ca_cert) return env.ca_cert;
    const std::filesystem::path& given = *args.ca_cert;
    if (given.is_absolute()) return given;
    if (io.cwd.is_absolute()) return io.cwd / given;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(io.cwd / given, ec);
    if (ec) throw io_error(ec.value());
    return absolute;
}

// The failed check of the token, as one message without causes. The server is
// shown without any user:password part of its URL.
//  - the server answered (refused the token, failed): "{server} did not accept
//    the token: {cause}";
//  - no answer came and TLS names the certificate: "cannot reach {server} over
//    TLS: {cause}" and the private-CA hint, unless a CA was given and the
//    certificate is only for another host name (another CA would not help);
//  - no answer otherwise: "cannot reach {server}: {cause}".
Error token_check_failure(const std::string& server, const Error& failure, bool ca_given) {
    std::string text = failure.full_text();
    std::string shown = api::strip_url_credentials(server);
    const auto* request = failure.find_payload<api::RequestFailure>();
    const bool answered = api::find_api_error(failure) != nullptr || (request != nullptr && request->answered());
    if (answered) return Error(shown + " did not accept the token: " + text);
    if (text.find("certificate") != std::string::npos || text.find("UnknownIssuer") != std::string::npos) {
        const bool host_name = request != nullptr && request->kind == api::RequestFailure::Kind::TlsHostName;
        std::string message = "cannot reach " + shown + " over TLS: " + text;
        if (!(ca_given && host_name)) message += "\n" + std::string(kPrivateCaHint);
        return Error(message);
    }
    return Error("cannot reach " + shown + ": " + text);
}

// " in tenant {slug}", " on the platform" or nothing.
std::string scope_suffix(const Json& me) {
    if (const Json* tenant = json::object_member(me, "tenant")) {
        if (auto slug = json::string_member(*tenant, "slug")) return " in tenant " + std::string(*slug);
    }
    if (json::bool_member(me, "platform") == true) return " on the platform";
    return "";
}

}  // namespace

void run_login(const LoginArgs& args, ProcessIo& io, const api::EnvSettings& env) {
    const std::string server = server_url_of(args.server);

    api::TerminalConsole console;
    std::string token = api::read_line_with_prompt(prompt_io_of(io, console), api::api_token_prompt());
    if (token.size() < api::kApiTokenPrefix.size() || !token.starts_with(api::kApiTokenPrefix)) {
        throw Error::usage("an API token starts with " + std::string(api::kApiTokenPrefix));
    }

    std::optional<std::filesystem::path> ca_cert = ca_path_of(args, io, env);
    // The configuration is UTF-8 text: a path it cannot hold is refused before
    // the server is asked, not when the context is saved.
    if (ca_cert && !utf8::is_valid(ca_cert->string())) {
        throw Error::usage("the CA file path " + quoted(utf8::lossy(ca_cert->string())) +
                           " is not valid UTF-8 and cannot be kept in the configuration");
    }
    auto client = api::HttpClient::create(server, token, ca_cert);

    Json me;
    try {
        me = api::api_get_json(*client, "/api/v1/me", io.interrupt != nullptr ? *io.interrupt : process_interrupt());
    } catch (const Error& e) {
        throw token_check_failure(server, e, ca_cert.has_value());
    }

    const std::string name = args.name ? *args.name : api::default_context_name(server);
    api::Config::update(env.config_path, [&](api::Config& config) {
        config.set_context(name, api::Ctx{server, token, ca_cert});
    });

    auto display_name = json::string_member(me, "display_name");
    std::string line = "logged in to " + api::strip_url_credentials(server) + " as " +
                       std::string(display_name ? *display_name : "?") + scope_suffix(me) + "; context " + name +
                       "\n";
    io.stdout_writer->write_all(line);
}

void LoginArgs::augment_args(cli::Command& cmd) {
    cmd.arg(kServer.arg()
                .value_name("SERVER")
                .required()
                .help("Tenant (or platform) URL, e.g. https://acme.wendlemarch.example"));
    cmd.arg(kName.arg().long_name("name").value_name("NAME").help("Context name (default: the server's host name)"));
    cmd.arg(kCaCert.arg()
                .long_name("ca-cert")
                .value_name("FILE")
                .path_value()
                .help("CA certificates (PEM) to trust for the server, kept with the context (a private CA)"));
    cmd.after_help(
        "The API token is never an argument. At a terminal, login asks for it and does not\n"
        "show what is typed; otherwise it takes the first line of standard input:\n"
        "  wendlectl login https://acme.wendlemarch.example < token-file");
}

LoginArgs LoginArgs::from_arg_matches(const cli::ArgMatches& matches) {
    return LoginArgs{kServer.read(matches), kName.read(matches), kCaCert.read(matches)};
}

// The top-level task runs login (top_level.cpp): the row has no handler.
Family login_family() {
    static constexpr CommandRow kRows[] = {
        {"login", "Store a context (server and API token) and make it current", CommandEffect::RemoteRead,
         &LoginArgs::augment_args, nullptr},
    };
    return kRows;
}

}  // namespace wm::commands
