// `wendlectl user`: list the tenant's members, add a local user, disable or
// enable a member.

#include "wm/commands/user.hpp"

#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/lookups.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/admin_printers.hpp"
#include "wm/output/effects.hpp"
#include "wm/output/table.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::string> kUsername{"username"};
constexpr ArgKey<std::string> kUser{"user"};

void add_grammar(cli::Command& cmd) { cmd.arg(kUsername.arg().value_name("USERNAME").required()); }
void user_grammar(cli::Command& cmd) { cmd.arg(kUser.arg().value_name("USER").required()); }

int run_list(Call& call) {
    call.print_listing("/api/v1/users", output::user_listing());
    return kExitSuccess;
}

int run_add(Call& call) {
    const std::string username = call.arg(kUsername);
    Json body = Json::object();
    body["username"] = username;
    const Json reply = call.post_json("/api/v1/users", body);
    output::print_done(call.out(), reply, "added " + username + " (" + output::json_field_text(reply, "id") + ")");
    return kExitSuccess;
}

// PATCH {"disabled": ...} of the member USER names; the message repeats USER as typed.
int set_user_enabled(Call& call, bool disabled) {
    const std::string user = call.arg(kUser);
    const std::string id = resolve_member_id(call, user);
    Json body = Json::object();
    body["disabled"] = disabled;
    const Json reply =
        call.patch_json("/api/v1/users/" + object_segment(id, "user id", SegmentSource::Server), body);
    output::print_done(call.out(), reply, std::string(disabled ? "disabled " : "enabled ") + user);
    return kExitSuccess;
}

int run_disable(Call& call) { return set_user_enabled(call, true); }
int run_enable(Call& call) { return set_user_enabled(call, false); }

constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

Family user_family() {
    static constexpr CommandRow kRows[] = {
        group("user", "Tenant members"),
        {"user list", "Tenant members", CommandEffect::RemoteRead, nullptr, &run_list},
        {"user add", "Add a local user as a member", RemoteWrite, &add_grammar, &run_add},
        {"user disable", "Disable a member", RemoteWrite, &user_grammar, &run_disable},
        {"user enable", "Enable a member", RemoteWrite, &user_grammar, &run_enable},
    };
    return kRows;
}

void UserCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, user_family()); }

UserCommand UserCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return {List{}};
    if (*name == "add") return {Add{kUsername.read(sub)}};
    if (*name == "disable") return {Disable{kUser.read(sub)}};
    if (*name == "enable") return {Enable{kUser.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
