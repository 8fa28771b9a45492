// `wendlectl token`: the tenant's API tokens. `create` writes the secret
// alone on standard output (the server never shows it again) and a notice
// with the token's name and id on standard error; the secret is never logged.

#include "wm/commands/token.hpp"

#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/lookups.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/commands/shown_once.hpp"
#include "wm/core/json.hpp"
#include "wm/output/admin_printers.hpp"
#include "wm/output/effects.hpp"
#include "wm/output/table.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands {

namespace {

constexpr std::string_view kCollection = "/api/v1/tokens";

constexpr ArgKey<std::string> kName{"name"};
constexpr ArgKey<std::optional<std::string>> kServiceAccount{"service_account"};
constexpr ArgKey<std::vector<std::string>> kRoles{"roles"};
constexpr ArgKey<std::optional<std::string>> kExpires{"expires"};
constexpr ArgKey<std::string> kId{"id"};

void create_grammar(cli::Command& cmd) {
    cmd.arg(kName.arg().value_name("NAME").required());
    cmd.arg(kServiceAccount.arg()
                .long_name("service-account")
                .value_name("SERVICE_ACCOUNT")
                .help("Owner service account (default: yourself)"));
    cmd.arg(kRoles.arg().long_name("role").value_name("ROLES").action(cli::ArgAction::Append));
    cmd.arg(kExpires.arg().long_name("expires").value_name("EXPIRES").help("Expiry (RFC 3339)"));
}

void revoke_grammar(cli::Command& cmd) { cmd.arg(kId.arg().value_name("ID").required()); }

int run_list(Call& call) {
    output::print_token_list(call.out(), call.get_json(kCollection));
    return kExitSuccess;
}

int run_create(Call& call) {
    Json body = Json::object();
    body["name"] = call.arg(kName);
    const std::optional<std::string> account = call.arg(kServiceAccount);
    body["service_account_id"] =
        account ? Json(resolve_object_id(call, "/api/v1/service-accounts", "name", *account)) : Json(nullptr);
    const std::optional<std::string> expires = call.arg(kExpires);
    body["expires_at"] = expires ? Json(*expires) : Json(nullptr);
    const std::vector<std::string> roles = call.arg(kRoles);
    if (!roles.empty()) body["roles"] = roles;
    const Json reply = call.post_json(kCollection, body);
    const output::OutputContext& out = call.out();
    if (out.json) {
        out.print_json(reply);
        return kExitSuccess;
    }
    print_secret_once(out, reply,
                      "token " + output::visible_text(output::json_field_text(reply, "name")) + " (" +
                          output::visible_text(output::json_field_text(reply, "id")) + "): shown once, store it now");
    return kExitSuccess;
}

int run_revoke(Call& call) {
    const std::string id = call.arg(kId);
    call.delete_json(std::string(kCollection) + "/" + object_segment(id, "token id"));
    output::print_done(call.out(), Json(), "revoked token " + id);
    return kExitSuccess;
}

constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

Family token_family() {
    static constexpr CommandRow kRows[] = {
        group("token", "API tokens"),
        {"token list", "API tokens", CommandEffect::RemoteRead, nullptr, &run_list},
        {"token create", "Create a token; prints it once", RemoteWrite, &create_grammar, &run_create},
        {"token revoke", "Revoke a token", RemoteWrite, &revoke_grammar, &run_revoke},
    };
    return kRows;
}

void TokenCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, token_family()); }

TokenCommand TokenCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return {List{}};
    if (*name == "create") return {Create{kName.read(sub), kServiceAccount.read(sub), kRoles.read(sub), kExpires.read(sub)}};
    if (*name == "revoke") return {Revoke{kId.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
