// `wendlectl service-account`: list the tenant's service accounts, create one
// from a name with an optional description and owner, delete one named by
// its id or its name. Texts go out as typed; the owner is not looked up.

#include "wm/commands/service_account.hpp"

#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/lookups.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/json.hpp"
#include "wm/output/admin_printers.hpp"
#include "wm/output/effects.hpp"
#include "wm/output/table.hpp"

namespace wm::commands {

namespace {

constexpr std::string_view kCollection = "/api/v1/service-accounts";

constexpr ArgKey<std::string> kName{"name"};
constexpr ArgKey<std::optional<std::string>> kDescription{"description"};
constexpr ArgKey<std::optional<std::string>> kOwner{"owner"};
constexpr ArgKey<std::string> kAccount{"account"};

void create_grammar(cli::Command& cmd) {
    cmd.arg(kName.arg().value_name("NAME").required());
    cmd.arg(kDescription.arg().long_name("description").value_name("DESCRIPTION"));
    cmd.arg(kOwner.arg().long_name("owner").value_name("OWNER"));
}

void delete_grammar(cli::Command& cmd) { cmd.arg(kAccount.arg().value_name("ACCOUNT").required()); }

Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

int run_list(Call& call) {
    output::print_service_account_list(call.out(), call.get_json(kCollection));
    return kExitSuccess;
}

int run_create(Call& call) {
    const std::string name = call.arg(kName);
    Json body = Json::object();
    body["name"] = name;
    body["description"] = text_or_null(call.arg(kDescription));
    body["owner"] = text_or_null(call.arg(kOwner));
    const Json reply = call.post_json(kCollection, body);
    output::print_done(call.out(), reply,
                       "created service account " + name + " (" + output::json_field_text(reply, "id") + ")");
    return kExitSuccess;
}

int run_delete(Call& call) {
    const std::string account = call.arg(kAccount);
    const std::string id = resolve_object_id(call, kCollection, "name", account);
    call.delete_json(std::string(kCollection) + "/" + object_segment(id, "service account id", SegmentSource::Server));
    output::print_done(call.out(), Json(), "deleted service account " + account);
    return kExitSuccess;
}

constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

Family service_account_family() {
    static constexpr CommandRow kRows[] = {
        group("service-account", "Service accounts"),
        {"service-account list", "Service accounts", CommandEffect::RemoteRead, nullptr, &run_list},
        {"service-account create", "Create a service account", RemoteWrite, &create_grammar, &run_create},
        {"service-account delete", "Delete a service account", RemoteWrite, &delete_grammar, &run_delete},
    };
    return kRows;
}

void ServiceAccountCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, service_account_family()); }

ServiceAccountCommand ServiceAccountCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return {List{}};
    if (*name == "create") return {Create{kName.read(sub), kDescription.read(sub), kOwner.read(sub)}};
    if (*name == "delete") return {Delete{kAccount.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
