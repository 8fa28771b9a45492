// `wendlectl connection`: one function per subcommand, each sending one to
// three requests under /api/v1/connections and printing the reply.

#include "wm/commands/connection.hpp"

#include "wm/commands/api_paths.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/effects.hpp"
#include "wm/output/integration_printers.hpp"
#include "wm/output/io.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/reply_printers.hpp"
#include "wm/output/table.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::string> kConnection{"connection"};
constexpr ArgKey<std::filesystem::path> kFile{"file"};
constexpr ArgKey<std::string> kDiscoverFile{"file"};
constexpr ArgKey<std::string> kRun{"run"};
constexpr ArgKey<std::string> kAction{"action"};

constexpr std::string_view kCollection = "/api/v1/connections";

cli::Arg connection_arg() { return kConnection.arg().value_name("CONNECTION").required(); }
cli::Arg file_arg() { return kFile.arg().value_name("FILE").required().path_value(); }

// "{connection path}{rest}" of the command's CONNECTION.
std::string connection_path(const Call& call, std::string_view rest = {}) {
    return connection_api_path(call.arg(kConnection)) + std::string(rest);
}

// "{connection path}/runs/{run}/{action}" of the command's CONNECTION and RUN.
std::string run_path(const Call& call, std::string_view action) {
    return connection_path(call, "/runs/" + object_segment(call.arg(kRun), "run") + "/" + std::string(action));
}

// A FILE argument's JSON, read before anything is sent.
Json file_json(const Call& call, const std::filesystem::path& file) { return read_json_file(call.out().cwd / file); }

// connection show|delete|runs|run|cloud-setup CONNECTION
void connection_grammar(cli::Command& cmd) { cmd.arg(connection_arg()); }

int run_list(Call& call) {
    output::print_connection_list(call.out(), call.get_json(kCollection));
    return kExitSuccess;
}

int run_show(Call& call) {
    output::print_connection_detail(call.out(), call.get_json(connection_path(call)));
    return kExitSuccess;
}

// connection create FILE
void create_grammar(cli::Command& cmd) { cmd.arg(file_arg()); }

int run_create(Call& call) {
    const Json body = file_json(call, call.arg(kFile));
    const Json reply = call.post_json(kCollection, body);
    output::print_done(call.out(), reply, "created connection " + output::json_field_text(reply, "name"));
    return kExitSuccess;
}

// connection update CONNECTION FILE
void update_grammar(cli::Command& cmd) {
    cmd.arg(connection_arg());
    cmd.arg(file_arg());
}

int run_update(Call& call) {
    const std::string path = connection_path(call);
    const Json body = file_json(call, call.arg(kFile));
    const Json reply = call.patch_json(path, body);
    output::print_done(call.out(), reply, "updated connection " + output::json_field_text(reply, "name"));
    return kExitSuccess;
}

int run_delete(Call& call) {
    call.delete_json(connection_path(call));
    // Deleted whatever the answer holds: {"ok": true} under --output json.
    output::print_done(call.out(), Json(), "deleted connection " + call.arg(kConnection));
    return kExitSuccess;
}

int run_runs(Call& call) {
    output::print_connection_runs(call.out(), call.get_json(connection_path(call, "/runs")));
    return kExitSuccess;
}

// Starts a run, waits for its operation and prints the connection's newest
// run. 3 when the operation failed or the newest run is held; that run may be
// another than the one started, if the server started one in between.
int run_run(Call& call) {
    const std::string path = connection_path(call);
    const Json started = call.post_json(path + "/run", Json::object());
    if (call.out().no_wait) {
        output::print_reply_id(call.out(), started);
        return kExitSuccess;
    }
    const Json operation = call.wait_for_operation(started);
    const Json runs = call.get_json(path + "/runs?limit=1");
    const Json* items = json::array_member(runs, "items");
    const Json newest = items != nullptr && !items->empty() ? items->front() : Json();
    output::print_targets_push_result(call.out(), newest);
    if (json::string_member(operation, "state") == "failed") return kExitConflict;
    return json::string_member(newest, "state") == "held" ? kExitConflict : kExitSuccess;
}

// connection apply|discard CONNECTION RUN
void run_grammar(cli::Command& cmd) {
    cmd.arg(connection_arg());
    cmd.arg(kRun.arg().value_name("RUN").required());
}

int run_apply(Call& call) {
    output::print_targets_push_result(call.out(), call.post_json(run_path(call, "apply"), Json::object()));
    return kExitSuccess;
}

int run_discard(Call& call) {
    const Json reply = call.post_json(run_path(call, "discard"), Json::object());
    output::print_done(call.out(), reply, "discarded run " + call.arg(kRun));
    return kExitSuccess;
}

int run_cloud_setup(Call& call) {
    output::print_reply_as_json(call.out(), call.get_json(connection_path(call, "/grafana-cloud")));
    return kExitSuccess;
}

// connection cloud-discover FILE ("-": standard input)
void cloud_discover_grammar(cli::Command& cmd) {
    cmd.arg(kDiscoverFile.arg().value_name("FILE").required().path_value());
}

// Exactly one JSON value on standard input, white space around it allowed.
Json discovery_json_from_stdin(const output::OutputContext& ctx) {
    std::string text;
    try {
        if (ctx.stdin_reader) text = ctx.stdin_reader->read_to_end();
    } catch (const Error&) {
        throw expected_cloud_discovery_json_error();
    }
    Expected<Json> value = json::parse(text);
    if (!value) throw expected_cloud_discovery_json_error();
    return std::move(value).value();
}

int run_cloud_discover(Call& call) {
    const std::string file = call.arg(kDiscoverFile);
    const Json body = file == "-" ? discovery_json_from_stdin(call.out()) : file_json(call, file);
    output::print_reply_as_json(call.out(), call.post_json(std::string(kCollection) + "/grafana-cloud/discover", body));
    return kExitSuccess;
}

// connection cloud-manage CONNECTION ACTION
void cloud_manage_grammar(cli::Command& cmd) {
    cmd.arg(connection_arg());
    cmd.arg(kAction.arg().value_name("ACTION").required().possible_values({"check", "renew", "disconnect"}));
}

int run_cloud_manage(Call& call) {
    const std::string action = call.arg(kAction);
    Json body = Json::object();
    body["action"] = action;
    const Json reply = call.post_json(connection_path(call, "/grafana-cloud/manage"), body);
    output::print_done(call.out(), reply, action + ": done");
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

Family connection_family() {
    static constexpr CommandRow kRows[] = {
        group("connection", "Connections to outside systems that write labels"),
        {"connection list", "Connections with their last and held runs", RemoteRead, nullptr, &run_list},
        {"connection show", "One connection", RemoteRead, &connection_grammar, &run_show},
        {"connection create", "Create a connection from a JSON file (name, kind, config, credential, label_keys, limits)",
         RemoteWrite, &create_grammar, &run_create},
        {"connection update", "Update a connection from a JSON file (config, credential, label_keys, limits, enabled)",
         RemoteWrite, &update_grammar, &run_update},
        {"connection delete", "Delete a connection with the labels it wrote", RemoteWrite, &connection_grammar,
         &run_delete},
        {"connection runs", "Runs, newest first", RemoteRead, &connection_grammar, &run_runs},
        {"connection run", "Run a pulled connection now (directory: a team sync) and wait for it", RemoteWrite,
         &connection_grammar, &run_run},
        {"connection apply", "Apply a held run", RemoteWrite, &run_grammar, &run_apply},
        {"connection discard", "Discard a held run", RemoteWrite, &run_grammar, &run_discard},
        {"connection cloud-setup",
         "Inspect a linked Grafana Cloud stack and the provider resources it owns (tenant admin)", RemoteRead,
         &connection_grammar, &run_cloud_setup},
        {"connection cloud-discover",
         "Preview discovered endpoints with a management CAP JSON request (use - for stdin)", RemoteWrite,
         &cloud_discover_grammar, &run_cloud_discover},
        {"connection cloud-manage", "Check, renew or disconnect the connection's management credential", RemoteWrite,
         &cloud_manage_grammar, &run_cloud_manage},
    };
    return kRows;
}

void ConnectionCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, connection_family()); }

ConnectionCommand ConnectionCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return {List{}};
    if (*name == "show") return {Show{kConnection.read(sub)}};
    if (*name == "create") return {Create{kFile.read(sub)}};
    if (*name == "update") return {Update{kConnection.read(sub), kFile.read(sub)}};
    if (*name == "delete") return {Delete{kConnection.read(sub)}};
    if (*name == "runs") return {Runs{kConnection.read(sub)}};
    if (*name == "run") return {Run{kConnection.read(sub)}};
    if (*name == "apply") return {Apply{kConnection.read(sub), kRun.read(sub)}};
    if (*name == "discard") return {Discard{kConnection.read(sub), kRun.read(sub)}};
    if (*name == "cloud-setup") return {CloudSetup{kConnection.read(sub)}};
    if (*name == "cloud-discover") return {CloudDiscover{kDiscoverFile.read(sub)}};
    if (*name == "cloud-manage") return {CloudManage{kConnection.read(sub), kAction.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
