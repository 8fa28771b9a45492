// `wendlectl audit`: the audit chain's events with filters, and the sinks
// that export the chain. A sink is described by a JSON file sent unchanged;
// it may hold a credential, so its content is never printed.

#include "wm/commands/audit.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wm/api/request.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/admin_printers.hpp"
#include "wm/output/effects.hpp"
#include "wm/output/table.hpp"

namespace wm::commands {

namespace {

constexpr std::string_view kSinks = "/api/v1/audit/sinks";

constexpr ArgKey<std::optional<std::string>> kObject{"object"};
constexpr ArgKey<std::optional<std::string>> kActor{"actor"};
constexpr ArgKey<std::optional<std::string>> kSince{"since"};
constexpr ArgKey<std::optional<std::string>> kAction{"action"};
constexpr ArgKey<std::filesystem::path> kFile{"file"};
constexpr ArgKey<std::string> kId{"id"};

void events_grammar(cli::Command& cmd) {
    cmd.arg(kObject.arg().long_name("object").value_name("OBJECT").help("KIND/ID"));
    cmd.arg(kActor.arg().long_name("actor").value_name("ACTOR"));
    cmd.arg(kSince.arg().long_name("since").value_name("SINCE").help("RFC 3339"));
    cmd.arg(kAction.arg().long_name("action").value_name("ACTION"));
}
cli::Arg id_arg() { return kId.arg().value_name("ID").required(); }
cli::Arg file_arg() { return kFile.arg().value_name("FILE").required(); }
void create_grammar(cli::Command& cmd) { cmd.arg(file_arg()); }
void update_grammar(cli::Command& cmd) {
    cmd.arg(id_arg());
    cmd.arg(file_arg());
}
void delete_grammar(cli::Command& cmd) { cmd.arg(id_arg()); }

int run_events(Call& call) {
    std::optional<std::string> kind;
    std::optional<std::string> id;
    if (const std::optional<std::string> object = call.arg(kObject)) {
        const std::size_t slash = object->find('/');
        if (slash == std::string::npos) throw Error::usage("--object is KIND/ID");
        kind = object->substr(0, slash);
        id = object->substr(slash + 1);
    }
    const std::string path = api::path_with_query("/api/v1/audit/events", {{"object_kind", kind},
                                                                           {"object_id", id},
                                                                           {"actor_id", call.arg(kActor)},
                                                                           {"since", call.arg(kSince)},
                                                                           {"action", call.arg(kAction)}});
    call.print_listing(path, output::audit_events_listing());
    return kExitSuccess;
}

int run_sink_list(Call& call) {
    output::print_audit_sink_list(call.out(), call.get_json(kSinks));
    return kExitSuccess;
}

std::string sink_path(const std::string& id) {
    return std::string(kSinks) + "/" + object_segment(id, "sink id");
}

int run_sink_create(Call& call) {
    const Json body = read_json_file(call.out().cwd / call.arg(kFile));
    const Json reply = call.post_json(kSinks, body);
    output::print_done(call.out(), reply, "created audit sink " + output::json_field_text(reply, "id"));
    return kExitSuccess;
}

int run_sink_update(Call& call) {
    const std::string id = call.arg(kId);
    const std::string path = sink_path(id);
    const Json body = read_json_file(call.out().cwd / call.arg(kFile));
    output::print_done(call.out(), call.patch_json(path, body), "updated audit sink " + id);
    return kExitSuccess;
}

int run_sink_delete(Call& call) {
    const std::string id = call.arg(kId);
    call.delete_json(sink_path(id));
    output::print_done(call.out(), Json(), "deleted audit sink " + id);
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

Family audit_family() {
    static constexpr CommandRow kRows[] = {
        group("audit", "Audit chain and export"),
        {"audit events", "Audit events", RemoteRead, &events_grammar, &run_events},
        group("audit sink", "Audit sinks"),
        {"audit sink list", "Audit sinks", RemoteRead, nullptr, &run_sink_list},
        {"audit sink create", "Create a sink from a JSON file (kind, config, credential, start_after_seq)",
         RemoteWrite, &create_grammar, &run_sink_create},
        {"audit sink update", "Update a sink from a JSON file", RemoteWrite, &update_grammar, &run_sink_update},
        {"audit sink delete", "Delete a sink", RemoteWrite, &delete_grammar, &run_sink_delete},
    };
    return kRows;
}

void AuditCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, audit_family()); }

void AuditSinkCommand::augment_subcommands(cli::Command& cmd) {
    add_family(cmd, subfamily(audit_family(), "audit sink"));
}

AuditCommand AuditCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "events") return {Events{kObject.read(sub), kActor.read(sub), kSince.read(sub), kAction.read(sub)}};
    if (*name == "sink") return {AuditSinkCommand::from_arg_matches(sub)};
    cli::throw_unrecognized_subcommand(*name);
}

AuditSinkCommand AuditSinkCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return {List{}};
    if (*name == "create") return {Create{kFile.read(sub)}};
    if (*name == "update") return {Update{kId.read(sub), kFile.read(sub)}};
    if (*name == "delete") return {Delete{kId.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
