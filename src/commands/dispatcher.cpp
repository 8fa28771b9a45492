// The dispatcher: runs every command but `login` and `context` with an output
// context and turns its outcome into the exit code.

#include "wm/commands/dispatcher.hpp"

#include <exception>
#include <string>

#include "wm/api/api_error.hpp"
#include "wm/api/config.hpp"
#include "wm/core/diagnostic.hpp"
#include "wm/api/http_client.hpp"
#include "wm/core/json.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands {

namespace {

void write_ignoring_failure(output::Writer& writer, const std::string& text) {
    try {
        writer.write_all(text);
    } catch (...) {
    }
}

int run_handler_or_throw(Handler handler, Call& call) {
    if (handler == nullptr) throw Error::usage("login and context are commands of wendlectl itself");
    return handler(call);
}

}  // namespace

std::optional<output::OutputContext> prepare_output_context(const Global& global, ProcessIo& io,
                                                            const api::EnvSettings& env) {
    api::ApiClientPtr client;
    try {
        api::Config config = api::Config::load(env.config_path);
        client = api::client_for_context(config, global.context, env);
    } catch (const Error& e) {
        write_ignoring_failure(*io.stderr_writer, "error: " + output::visible_text(e.full_text()) + "\n");
        return std::nullopt;
    } catch (const std::exception& e) {
        write_ignoring_failure(*io.stderr_writer, "error: " + output::visible_text(e.what()) + "\n");
        return std::nullopt;
    }

    output::OutputContext ctx;
    ctx.stdout_writer = std::move(io.stdout_writer);
    ctx.stderr_writer = std::move(io.stderr_writer);
    ctx.stdin_reader = std::move(io.stdin_reader);
    ctx.poll_interval = env.poll_interval;
    ctx.api = std::move(client);
    ctx.cwd = io.cwd;
    ctx.cache_dir = env.cache_dir;
    ctx.interrupt = io.interrupt;
    ctx.stdin_is_terminal = io.stdin_is_terminal;
    ctx.stdout_is_terminal = io.stdout_is_terminal;
    ctx.json = global.output == OutputFormat::Json;
    ctx.no_wait = global.no_wait;
    return ctx;
}

// Error texts carry server details, file contents and paths: each line is
// shown through visible_text, so none of them can drive the terminal or
// forge a line of the report.
void report_command_error(const Error& error, const output::OutputContext& ctx) {
    const api::ApiError* api_error = api::find_api_error(error);
    if (api_error == nullptr) {
        ctx.eprintln("error: " + output::visible_text(error.full_text()));
        return;
    }
    if (ctx.json) {
        try {
            ctx.print_json(api_error->body());
        } catch (...) {
        }
    }
    ctx.eprintln("error: " + output::visible_text(api::format_api_error(*api_error)));
    for (const wm::Diagnostic& diagnostic : api_error->diagnostics()) {
        ctx.eprintln("  " + output::visible_text(wm::format_diagnostic(diagnostic)));
    }
}

int run_command(const Command& command, output::OutputContext& ctx) {
    const std::string path = command.path();
    const CommandRow* row = find_row(path);
    if (row == nullptr) cli::throw_unrecognized_subcommand(path);
    Call call(path, command.leaf_matches(), ctx);
    return run_handler_or_throw(row->handler, call);
}

int run_handler(Handler handler, Call& call) {
    const output::OutputContext& ctx = call.out();
    int code = kExitSuccess;
    try {
        code = run_handler_or_throw(handler, call);
    } catch (const Error& e) {
        code = exit_code_of_error(e);
        report_command_error(e, ctx);
    } catch (const std::exception& e) {
        ctx.eprintln("error: " + output::visible_text(e.what()));
        code = kExitFailure;
    }
    try {
        ctx.stdout_writer->flush();
    } catch (...) {
    }
    return code;
}

int dispatch_command(Cli cli, ProcessIo io, const api::EnvSettings& env) {
    std::optional<output::OutputContext> ctx = prepare_output_context(cli.global, io, env);
    if (!ctx) return kExitFailure;
    const std::string path = cli.command.path();
    const CommandRow* row = find_row(path);
    Call call(path, cli.command.leaf_matches(), *ctx);
    return run_handler(row != nullptr ? row->handler : nullptr, call);
}

}  // namespace wm::commands
