// `wendlectl zone`: list, create and delete network zones (a CIDR with
// labels). The CIDR is sent as typed; the server judges it.

#include "wm/commands/zone.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "wm/commands/arg_helpers.hpp"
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

constexpr std::string_view kCollection = "/api/v1/network-zones";

constexpr ArgKey<std::string> kCidr{"cidr"};
constexpr ArgKey<std::vector<std::string>> kLabels{"labels"};
constexpr ArgKey<std::string> kId{"id"};

void create_grammar(cli::Command& cmd) {
    cmd.arg(kCidr.arg().value_name("CIDR").required());
    cmd.arg(kLabels.arg().value_name("LABELS").num_args(1, 0));
}
void delete_grammar(cli::Command& cmd) { cmd.arg(kId.arg().value_name("ID").required()); }

int run_list(Call& call) {
    output::print_zone_list(call.out(), call.get_json(kCollection));
    return kExitSuccess;
}

int run_create(Call& call) {
    const std::string cidr = call.arg(kCidr);
    Json labels = Json::object();
    for (auto& [key, value] : parse_key_value_args(call.arg(kLabels))) labels[key] = value;
    Json body = Json::object();
    body["cidr"] = cidr;
    body["labels"] = std::move(labels);
    const Json reply = call.post_json(kCollection, body);
    output::print_done(call.out(), reply,
                       "created zone " + output::json_field_text(reply, "cidr") + " (" +
                           output::json_field_text(reply, "id") + ")");
    return kExitSuccess;
}

int run_delete(Call& call) {
    const std::string id = resolve_object_id(call, kCollection, "cidr", call.arg(kId));
    call.delete_json(std::string(kCollection) + "/" + object_segment(id, "zone id", SegmentSource::Server));
    output::print_done(call.out(), Json(), "deleted zone " + id);
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

Family zone_family() {
    static constexpr CommandRow kRows[] = {
        group("zone", "Network zones"),
        {"zone list", "Network zones", RemoteRead, nullptr, &run_list},
        {"zone create", "Create a zone: CIDR KEY=VALUE\u2026", RemoteWrite, &create_grammar, &run_create},
        {"zone delete", "Delete a zone", RemoteWrite, &delete_grammar, &run_delete},
    };
    return kRows;
}

void ZoneCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, zone_family()); }

ZoneCommand ZoneCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return {List{}};
    if (*name == "create") return {Create{kCidr.read(sub), kLabels.read(sub)}};
    if (*name == "delete") return {Delete{kId.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
