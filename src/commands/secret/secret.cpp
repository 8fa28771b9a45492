// `wendlectl secret`: one function per subcommand. `secret set` reads the
// value from a file, a pipe or the terminal (the echo off), sends it in one
// request and clears its copies; no output and no error text ever holds it.

#include "wm/commands/secret.hpp"

#include <string.h>

#include "wm/api/prompt.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/changeset.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/message_error.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/secret.hpp"
#include "wm/output/views.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::optional<std::string>> kOwner{"owner"};
constexpr ArgKey<bool> kUnset{"unset"};
constexpr ArgKey<std::string> kName{"name"};
constexpr ArgKey<std::optional<std::filesystem::path>> kFromFile{"from_file"};
constexpr ArgKey<std::optional<std::string>> kMessage{"message"};
constexpr ArgKey<std::optional<std::string>> kChangeSet{"change_set"};
constexpr ArgKey<std::int64_t> kVersion{"version"};

constexpr std::string_view kRedacted = "(redacted)";

cli::Arg name_arg() { return kName.arg().value_name("NAME").required(); }

std::string secret_path(std::string_view name) { return "/api/v1/secrets/" + path_segment_arg(name, "secret name"); }

// secret list [--owner OWNER] [--unset]
void list_grammar(cli::Command& cmd) {
    cmd.arg(kOwner.arg().long_name("owner").value_name("OWNER"));
    cmd.arg(kUnset.arg()
                .long_name("unset")
                .action(cli::ArgAction::SetTrue)
                .help("Only referenced secrets without a value"));
}

int run_list(Call& call) {
    std::optional<std::string> unset;
    if (call.arg(kUnset)) unset = "true";
    // One request: the listing is not paged.
    std::string path = api::path_with_query("/api/v1/secrets", {{"owner", call.arg(kOwner)}, {"unset", unset}});
    output::print_secret_list(call.out(), call.get_json(path));
    return kExitSuccess;
}

// secret show NAME, secret deliveries NAME
void name_grammar(cli::Command& cmd) { cmd.arg(name_arg()); }

int run_show(Call& call) {
    output::print_secret_detail(call.out(), call.get_json(secret_path(call.arg(kName))));
    return kExitSuccess;
}

int run_deliveries(Call& call) {
    call.print_listing(secret_path(call.arg(kName)) + "/deliveries", output::secret_delivery_listing());
    return kExitSuccess;
}

// secret set NAME [--from-file FROM_FILE] [-m MESSAGE] [--change-set CS]
void set_grammar(cli::Command& cmd) {
    cmd.arg(name_arg());
    cmd.arg(kFromFile.arg().long_name("from-file").value_name("FROM_FILE"));
    cmd.arg(kMessage.arg().long_name("message").short_name('m').value_name("MESSAGE"));
    cmd.arg(kChangeSet.arg()
                .long_name("change-set")
                .value_name("CS")
                .help("Stage the first value of a Secret this change set adds; its merge writes it"));
}

// Clears a text's bytes when it goes (and on every way out of the handler).
struct Wiped {
    std::string text;
    Wiped() = default;
    Wiped(const Wiped&) = delete;
    Wiped& operator=(const Wiped&) = delete;
    ~Wiped() { wipe(text); }
    static void wipe(std::string& s) {
        if (!s.empty()) ::explicit_bzero(s.data(), s.size());
        s.clear();
    }
};

// The value of `secret set`: the file whole, or standard input (at a
// terminal after a prompt, with the echo off) without one trailing line end.
void read_secret_value(Call& call, std::string_view name, Wiped& value) {
    const output::OutputContext& ctx = call.out();
    if (std::optional<std::filesystem::path> file = call.arg(kFromFile)) {
        value.text = read_text_file(ctx.cwd / *file);
        return;
    }
    if (ctx.stdin_is_terminal) {
        ctx.eprintln("value of " + std::string(name) + " (end with Ctrl-D):");
        api::TerminalConsole console;
        value.text = console.read_to_end_hidden();
        ctx.eprintln("");
    } else if (ctx.stdin_reader) {
        value.text = ctx.stdin_reader->read_to_end();
    }
    if (!utf8::is_valid(value.text)) throw Error("stream did not contain valid UTF-8");
    std::string stripped = strip_trailing_newline(value.text);
    Wiped::wipe(value.text);
    value.text = std::move(stripped);
}

int run_set(Call& call) {
    const std::string name = call.arg(kName);
    const std::optional<std::string> change_set = call.arg(kChangeSet);
    const std::optional<std::string> message = call.arg(kMessage);
    // The paths first, so that a bad name is refused before the value is asked for.
    const std::string path = change_set ? change_set_path(*change_set) +
                                              "/secrets/" + path_segment_arg(name, "secret name")
                                        : secret_path(name) + "/versions";
    Wiped value;
    read_secret_value(call, name, value);
    if (value.text.empty()) throw message_error("empty secret value");

    Json body = Json::object();
    body["comment"] = message ? Json(*message) : Json(nullptr);
    body["value"] = value.text;
    Json reply;
    try {
        reply = change_set ? call.put_json(path, body) : call.post_json(path, body);
    } catch (const Error& e) {
        Wiped::wipe(body["value"].get_ref<std::string&>());
        throw redact_secret_error(e, value.text);
    }
    Wiped::wipe(body["value"].get_ref<std::string&>());
    // A server that echoes the value back shows "(redacted)" in its place.
    Json shown = redact_secret_strings(reply, value.text);
    if (change_set) {
        output::print_secret_staged(call.out(), shown, name, *change_set);
    } else {
        output::print_secret_version_written(call.out(), shown, name);
    }
    return kExitSuccess;
}

// secret disable NAME VERSION
void disable_grammar(cli::Command& cmd) {
    cmd.arg(name_arg());
    cmd.arg(kVersion.arg()
                .value_name("VERSION")
                .required()
                .int_range(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max())
                .allow_negative_numbers());
}

int run_disable(Call& call) {
    const std::string name = call.arg(kName);
    const std::int64_t version = call.arg(kVersion);
    Json reply =
        call.post_json(secret_path(name) + "/versions/" + std::to_string(version) + "/disable", Json::object());
    output::show(call.out(), reply, [&](const Json&) {
        return output::TextView{{name + ": version " + std::to_string(version) + " disabled"}};
    });
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

// The payload of a redacted refusal: its status alone.
class RedactedStatus final : public ErrorPayload {
public:
    explicit RedactedStatus(std::optional<std::uint16_t> status) : status_(status) {}
    std::optional<std::uint16_t> http_status() const override { return status_; }

private:
    std::optional<std::uint16_t> status_;
};

void replace_all(std::string& text, std::string_view what) {
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + kRedacted.size())) {
        text.replace(at, what.size(), kRedacted);
    }
}

}  // namespace

std::string strip_trailing_newline(std::string text) {
    if (text.ends_with("\r\n")) {
        text.resize(text.size() - 2);
    } else if (text.ends_with('\n')) {
        text.pop_back();
    }
    return text;
}

std::string redact_secret(std::string text, std::string_view secret) {
    if (secret.empty()) return text;
    replace_all(text, secret);
    // A body quoted back as JSON holds the value with its escapes.
    std::string escaped = json::to_compact(Json(std::string(secret)));
    replace_all(text, std::string_view(escaped).substr(1, escaped.size() - 2));
    Wiped::wipe(escaped);
    return text;
}

Json redact_secret_strings(const Json& value, std::string_view secret) {
    if (value.is_string()) return value.get_ref<const std::string&>() == secret ? Json(kRedacted) : value;
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& element : value) out.push_back(redact_secret_strings(element, secret));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = redact_secret_strings(it.value(), secret);
        return out;
    }
    return value;
}

Error redact_secret_error(const Error& error, std::string_view secret) {
    std::optional<std::uint16_t> status;
    for (const Error* e = &error; e != nullptr && !status; e = e->cause()) {
        if (e->payload() != nullptr) status = e->payload()->http_status();
    }
    return Error(redact_secret(error.full_text(), secret),
                 error.is_usage_in_chain() ? ErrorKind::Usage : ErrorKind::Plain,
                 std::make_shared<const RedactedStatus>(status));
}

Family secret_family() {
    static constexpr CommandRow kRows[] = {
        group("secret", "Secret values"),
        {"secret list", "Secrets with owner, current version and use; never values", RemoteRead, &list_grammar,
         &run_list},
        {"secret show", "Versions and the agents that reference it", RemoteRead, &name_grammar, &run_show},
        {"secret set", "Write a new version, read from stdin or a file", RemoteWrite, &set_grammar, &run_set},
        {"secret disable", "Disable a version; agents fall back to the previous one", RemoteWrite, &disable_grammar,
         &run_disable},
        {"secret deliveries", "Delivery audit", RemoteRead, &name_grammar, &run_deliveries},
    };
    return kRows;
}

void SecretCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, secret_family()); }

SecretCommand SecretCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return SecretCommand{List{kOwner.read(sub), kUnset.read(sub)}};
    if (*name == "show") return SecretCommand{Show{kName.read(sub)}};
    if (*name == "set") {
        return SecretCommand{Set{kName.read(sub), kFromFile.read(sub), kMessage.read(sub), kChangeSet.read(sub)}};
    }
    if (*name == "disable") return SecretCommand{Disable{kName.read(sub), kVersion.read(sub)}};
    if (*name == "deliveries") return SecretCommand{Deliveries{kName.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
