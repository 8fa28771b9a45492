// `wendlectl context list|use`: the stored contexts of the configuration file.
// Neither the environment's overrides nor --context play a part, and a
// context's token and CA file are never shown.

#include "wm/commands/context_command.hpp"

#include <string>
#include <vector>

#include "wm/api/config.hpp"
#include "wm/api/http_client.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/table.hpp"

namespace wm::commands {

namespace {

// A server URL as listed: without any user:password part.
std::string shown_server(const api::Ctx& ctx) { return api::strip_url_credentials(ctx.server); }

std::string list_text(const api::Config& config, bool json) {
    const auto is_current = [&](const std::string& name) { return config.current && *config.current == name; };
    if (json) {
        Json list = Json::array();
        for (const auto& [name, ctx] : config.contexts) {
            list.push_back(Json{{"current", is_current(name)}, {"name", name}, {"server", shown_server(ctx)}});
        }
        return json::to_pretty(list) + "\n";
    }
    std::vector<std::vector<std::string>> rows;
    for (const auto& [name, ctx] : config.contexts) {
        rows.push_back({is_current(name) ? "*" : "", name, shown_server(ctx)});
    }
    return output::format_table({"CURRENT", "NAME", "SERVER"}, rows);
}

}  // namespace

void run_context_command(const ContextCommand& command, ProcessIo& io, const api::EnvSettings& env, bool json) {
    api::Config config = api::Config::load(env.config_path);
    if (command.kind == ContextCommand::Kind::List) {
        io.stdout_writer->write_all(list_text(config, json));
        return;
    }
    // Checked before the update too, so that a missing name creates nothing.
    auto make_current = [&](api::Config& stored) {
        if (stored.contexts.find(command.name) == stored.contexts.end()) throw api::no_context_error(command.name);
        stored.current = command.name;
    };
    make_current(config);
    api::Config::update(env.config_path, make_current);
    io.stdout_writer->write_all("using context " + command.name + "\n");
}

}  // namespace wm::commands
