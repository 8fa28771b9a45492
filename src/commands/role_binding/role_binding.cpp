// `wendlectl role-binding`: list role bindings, bind a role to a member or a
// team for the tenant, an owner team or a label selector, record a review,
// delete a binding. Roles, owners and times go out as typed.

#include "wm/commands/role_binding.hpp"

#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/lookups.hpp"
#include "wm/commands/message_error.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/selector.hpp"
#include "wm/output/admin_printers.hpp"
#include "wm/output/effects.hpp"
#include "wm/output/table.hpp"

namespace wm::commands {

namespace {

constexpr std::string_view kCollection = "/api/v1/role-bindings";

constexpr ArgKey<bool> kDue{"due"};
constexpr ArgKey<std::optional<std::string>> kUser{"user"};
constexpr ArgKey<std::optional<std::string>> kTeam{"team"};
constexpr ArgKey<std::string> kRole{"role"};
constexpr ArgKey<bool> kTenant{"tenant"};
constexpr ArgKey<std::optional<std::string>> kOwner{"owner"};
constexpr ArgKey<std::optional<std::string>> kSelector{"selector"};
constexpr ArgKey<std::optional<std::string>> kExpires{"expires"};
constexpr ArgKey<std::optional<std::string>> kReviewDue{"review_due"};
constexpr ArgKey<std::string> kId{"id"};
constexpr ArgKey<std::optional<std::string>> kNext{"next"};
constexpr ArgKey<bool> kNoExpiry{"no_expiry"};

void list_grammar(cli::Command& cmd) {
    cmd.arg(kDue.arg().long_name("due").action(cli::ArgAction::SetTrue).help("Only bindings to review: due or expired"));
}

// Exactly one of --user and --team: each is required unless the other is
// given (neither: both reported missing), and the group admits one member
// (both: "cannot be used with").
void create_grammar(cli::Command& cmd) {
    cmd.arg(kUser.arg().long_name("user").value_name("USER").required().required_unless_present(std::string(kTeam.id)));
    cmd.arg(kTeam.arg().long_name("team").value_name("TEAM").required().required_unless_present(std::string(kUser.id)));
    cmd.arg(kRole.arg().long_name("role").value_name("ROLE").required());
    cmd.arg(kTenant.arg().long_name("tenant").action(cli::ArgAction::SetTrue));
    cmd.arg(kOwner.arg().long_name("owner").value_name("OWNER"));
    cmd.arg(kSelector.arg().long_name("selector").value_name("SELECTOR"));
    cmd.arg(kExpires.arg().long_name("expires").value_name("EXPIRES").help("Expiry (RFC 3339)"));
    cmd.arg(kReviewDue.arg()
                .long_name("review-due")
                .value_name("REVIEW_DUE")
                .help("When the binding is due for review (RFC 3339)"));
    cmd.group(cli::ArgGroup{"subject", {std::string(kUser.id), std::string(kTeam.id)}, false, false});
    cmd.group(cli::ArgGroup{
        "scope", {std::string(kTenant.id), std::string(kOwner.id), std::string(kSelector.id)}, false, false});
}

cli::Arg id_arg() { return kId.arg().value_name("ID").required(); }

void review_grammar(cli::Command& cmd) {
    cmd.arg(id_arg());
    cmd.arg(kNext.arg().long_name("next").value_name("NEXT").help(
        "The next review (RFC 3339); without it, no further review"));
    cmd.arg(kExpires.arg()
                .long_name("expires")
                .value_name("EXPIRES")
                .help("A new expiry (RFC 3339)")
                .conflicts_with(std::string(kNoExpiry.id)));
    cmd.arg(kNoExpiry.arg().long_name("no-expiry").action(cli::ArgAction::SetTrue).help("Remove the expiry"));
}

void delete_grammar(cli::Command& cmd) { cmd.arg(id_arg()); }

// "/api/v1/role-bindings/{id}" of a typed binding id, encoded.
std::string binding_path(std::string_view id) { return std::string(kCollection) + "/" + object_segment(id, "role binding id"); }

Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

int run_list(Call& call) {
    const std::string path = call.arg(kDue) ? std::string(kCollection) + "?due=true" : std::string(kCollection);
    output::print_role_binding_list(call.out(), call.get_json(path));
    return kExitSuccess;
}

// The scope object of the one scope option given; the subject has been
// looked up already.
Json scope_of(bool tenant, const std::optional<std::string>& owner, const std::optional<std::string>& selector) {
    const int given = (tenant ? 1 : 0) + (owner ? 1 : 0) + (selector ? 1 : 0);
    if (given != 1) throw message_error("give one of --tenant, --owner TEAM or --selector S");
    Json scope = Json::object();
    if (tenant) {
        scope["tenant"] = true;
    } else if (owner) {
        scope["owner"] = *owner;
    } else {
        scope["selector"] = parse_selector_option(*selector).to_json_value();
    }
    return scope;
}

int run_create(Call& call) {
    const std::optional<std::string> user = call.arg(kUser);
    const std::optional<std::string> team = call.arg(kTeam);
    if (user.has_value() == team.has_value()) throw message_error("give --user or --team");
    const std::string subject_id = user ? resolve_member_id(call, *user) : resolve_team_id(call, *team);
    Json body = Json::object();
    body["subject_kind"] = user ? "user" : "team";
    body["subject_id"] = subject_id;
    body["role"] = call.arg(kRole);
    body["scope"] = scope_of(call.arg(kTenant), call.arg(kOwner), call.arg(kSelector));
    body["expires_at"] = text_or_null(call.arg(kExpires));
    body["review_due"] = text_or_null(call.arg(kReviewDue));
    const Json reply = call.post_json(kCollection, body);
    output::print_done(call.out(), reply, "created role binding " + output::json_field_text(reply, "id"));
    return kExitSuccess;
}

int run_review(Call& call) {
    const std::string id = call.arg(kId);
    Json body = Json::object();
    body["review_due"] = text_or_null(call.arg(kNext));
    // Without either option the expiry stays as it is.
    if (call.arg(kNoExpiry)) {
        body["expires_at"] = nullptr;
    } else if (auto expires = call.arg(kExpires)) {
        body["expires_at"] = *expires;
    }
    const Json reply = call.post_json(binding_path(id) + "/review", body);
    output::print_done(call.out(), reply, "reviewed role binding " + id);
    return kExitSuccess;
}

int run_delete(Call& call) {
    const std::string id = call.arg(kId);
    call.delete_json(binding_path(id));
    output::print_done(call.out(), Json(), "deleted role binding " + id);
    return kExitSuccess;
}

constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

Family role_binding_family() {
    static constexpr CommandRow kRows[] = {
        group("role-binding", "Role bindings"),
        {"role-binding list", "Role bindings", CommandEffect::RemoteRead, &list_grammar, &run_list},
        {"role-binding create", "Bind a role", RemoteWrite, &create_grammar, &run_create},
        {"role-binding review", "Record a review of a role binding", RemoteWrite, &review_grammar, &run_review},
        {"role-binding delete", "Delete a role binding", RemoteWrite, &delete_grammar, &run_delete},
    };
    return kRows;
}

void RoleBindingCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, role_binding_family()); }

RoleBindingCommand RoleBindingCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return {List{kDue.read(sub)}};
    if (*name == "create") {
        return {Create{kUser.read(sub), kTeam.read(sub), kRole.read(sub), kTenant.read(sub), kOwner.read(sub),
                       kSelector.read(sub), kExpires.read(sub), kReviewDue.read(sub)}};
    }
    if (*name == "review") return {Review{kId.read(sub), kNext.read(sub), kExpires.read(sub), kNoExpiry.read(sub)}};
    if (*name == "delete") return {Delete{kId.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
