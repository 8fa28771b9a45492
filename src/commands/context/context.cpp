// `wendlectl context list|use`: the stored contexts of the configuration file.
// Neither the environment's overrides nor --context play a part, and a
// context's token and CA file are never shown.

#include "wm/commands/context.hpp"

#include <string>
#include <vector>

#include "wm/api/config.hpp"
#include "wm/api/http_client.hpp"
#include "wm/commands/args.hpp"
#include "wm/commands/families.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/views.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::string> kName{"name"};

// context use NAME
void use_grammar(cli::Command& cmd) { cmd.arg(kName.arg().value_name("NAME").required()); }

// A server URL as listed: without any user:password part.
std::string shown_server(const api::Ctx& ctx) { return api::strip_url_credentials(ctx.server); }

std::string list_text(const api::Config& config, bool json) {
    const auto is_current = [&](const std::string& name) { return config.current && *config.current == name; };
    Json list = Json::array();
    for (const auto& [name, ctx] : config.contexts) {
        list.push_back(Json{{"current", is_current(name)}, {"name", name}, {"server", shown_server(ctx)}});
    }
    return output::view_text(json, list, [&](const Json&) {
        output::ListView view;
        view.headers = {"CURRENT", "NAME", "SERVER"};
        for (const auto& [name, ctx] : config.contexts) {
            view.rows.push_back({is_current(name) ? "*" : "", name, shown_server(ctx)});
        }
        return view;
    });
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

// The top-level task runs both commands (top_level.cpp): the rows have no handlers.
Family context_family() {
    static constexpr CommandRow kRows[] = {
        group("context", "List or switch contexts"),
        {"context list", "List contexts", CommandEffect::LocalRead},
        {"context use", "Make a context current", CommandEffect::LocalStage, &use_grammar},
    };
    return kRows;
}

void ContextCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, context_family()); }

ContextCommand ContextCommand::from_arg_matches(const cli::ArgMatches& matches) {
    auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    ContextCommand command;
    if (*name == "list") {
        command.kind = Kind::List;
    } else if (*name == "use") {
        command.kind = Kind::Use;
        command.name = kName.read(*matches.subcommand_matches());
    } else {
        cli::throw_unrecognized_subcommand(*name);
    }
    return command;
}

}  // namespace wm::commands
