// `wendlectl team`: list, show, create, update and delete teams, and add or
// remove their members. A team is named by slug or id, a member by subject,
// e-mail address, display name or id; the messages repeat the references as
// typed, the paths carry the resolved ids encoded.

#include "wm/commands/team.hpp"

#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/lookups.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/admin_printers.hpp"
#include "wm/output/effects.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::string> kTeam{"team"};
constexpr ArgKey<std::string> kSlug{"slug"};
constexpr ArgKey<std::string> kUser{"user"};
constexpr ArgKey<std::optional<std::string>> kDisplayName{"display_name"};
constexpr ArgKey<std::optional<std::string>> kExternalId{"external_id"};

cli::Arg team_arg() { return kTeam.arg().value_name("TEAM").required(); }
void name_options(cli::Command& cmd) {
    cmd.arg(kDisplayName.arg().long_name("display-name").value_name("DISPLAY_NAME"));
    cmd.arg(kExternalId.arg().long_name("external-id").value_name("EXTERNAL_ID"));
}

void team_grammar(cli::Command& cmd) { cmd.arg(team_arg()); }
void create_grammar(cli::Command& cmd) {
    name_options(cmd);
    cmd.arg(kSlug.arg().value_name("SLUG").required());
}
void update_grammar(cli::Command& cmd) {
    name_options(cmd);
    cmd.arg(team_arg());
}
void member_grammar(cli::Command& cmd) {
    cmd.arg(team_arg());
    cmd.arg(kUser.arg().value_name("USER").required());
}

// "/api/v1/teams/{id}" of the team a reference names.
std::string team_path(const Call& call, std::string_view reference) {
    return "/api/v1/teams/" + object_segment(resolve_team_id(call, reference), "team id", SegmentSource::Server);
}

int run_list(Call& call) {
    call.print_listing("/api/v1/teams", output::team_listing());
    return kExitSuccess;
}

int run_show(Call& call) {
    output::print_team_detail(call.out(), call.get_json(team_path(call, call.arg(kTeam))));
    return kExitSuccess;
}

int run_create(Call& call) {
    const std::string slug = call.arg(kSlug);
    const std::optional<std::string> external_id = call.arg(kExternalId);
    Json body = Json::object();
    body["slug"] = slug;
    body["display_name"] = call.arg(kDisplayName).value_or(slug);
    body["external_id"] = external_id ? Json(*external_id) : Json(nullptr);
    output::print_done(call.out(), call.post_json("/api/v1/teams", body), "created team " + slug);
    return kExitSuccess;
}

int run_update(Call& call) {
    const std::string team = call.arg(kTeam);
    const std::string path = team_path(call, team);
    Json body = Json::object();
    if (auto display_name = call.arg(kDisplayName)) body["display_name"] = *display_name;
    // An empty --external-id clears it.
    if (auto external_id = call.arg(kExternalId)) {
        body["external_id"] = external_id->empty() ? Json(nullptr) : Json(*external_id);
    }
    output::print_done(call.out(), call.patch_json(path, body), "updated team " + team);
    return kExitSuccess;
}

int run_delete(Call& call) {
    const std::string team = call.arg(kTeam);
    call.delete_json(team_path(call, team));
    output::print_done(call.out(), Json(), "deleted team " + team);
    return kExitSuccess;
}

// "/api/v1/teams/{team id}/members/{user id}"; the team is looked up first,
// and a failed team lookup sends no member lookup.
std::string membership_path(const Call& call, std::string_view team, std::string_view user) {
    std::string path = team_path(call, team);
    return path + "/members/" + object_segment(resolve_member_id(call, user), "user id", SegmentSource::Server);
}

int run_member_add(Call& call) {
    const std::string team = call.arg(kTeam);
    const std::string user = call.arg(kUser);
    call.put_json(membership_path(call, team, user), Json::object());
    output::print_done(call.out(), Json(), "added " + user + " to " + team);
    return kExitSuccess;
}

int run_member_remove(Call& call) {
    const std::string team = call.arg(kTeam);
    const std::string user = call.arg(kUser);
    call.delete_json(membership_path(call, team, user));
    output::print_done(call.out(), Json(), "removed " + user + " from " + team);
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

Family team_family() {
    static constexpr CommandRow kRows[] = {
        group("team", "Teams"),
        {"team list", "Teams", RemoteRead, nullptr, &run_list},
        {"team show", "A team with its members", RemoteRead, &team_grammar, &run_show},
        {"team create", "Create a team", RemoteWrite, &create_grammar, &run_create},
        {"team update", "Update a team", RemoteWrite, &update_grammar, &run_update},
        {"team delete", "Delete a team", RemoteWrite, &team_grammar, &run_delete},
        group("team member", "Team members"),
        {"team member add", "Add a member", RemoteWrite, &member_grammar, &run_member_add},
        {"team member remove", "Remove a member", RemoteWrite, &member_grammar, &run_member_remove},
    };
    return kRows;
}

void TeamCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, team_family()); }

TeamMemberCommand TeamMemberCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "add") return {Add{kTeam.read(sub), kUser.read(sub)}};
    if (*name == "remove") return {Remove{kTeam.read(sub), kUser.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

TeamCommand TeamCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return {List{}};
    if (*name == "show") return {Show{kTeam.read(sub)}};
    if (*name == "create") return {Create{kSlug.read(sub), kDisplayName.read(sub), kExternalId.read(sub)}};
    if (*name == "update") return {Update{kTeam.read(sub), kDisplayName.read(sub), kExternalId.read(sub)}};
    if (*name == "delete") return {Delete{kTeam.read(sub)}};
    if (*name == "member") return {TeamMemberCommand::from_arg_matches(sub)};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
