// The dispatcher: runs every command but `login` and `context` with an output
// context and turns its outcome into the exit code.
//
// This build does not load the configuration or build an API client yet: the
// output context carries no client, and the error report prints the plain
// "error: " line only.

#include "wm/commands/families.hpp"
#include "wm/commands/dispatcher.hpp"
#include "wm/core/error.hpp"
#include "wm/output/output_context.hpp"

namespace wm::commands {

int dispatch_command(Cli cli, ProcessIo io, const api::EnvSettings& env) {
    output::OutputContext ctx;
    ctx.stdout_writer = std::move(io.stdout_writer);
    ctx.stderr_writer = std::move(io.stderr_writer);
    ctx.stdin_reader = std::move(io.stdin_reader);
    ctx.poll_interval = env.poll_interval;
    ctx.cwd = io.cwd;
    ctx.cache_dir = env.cache_dir;
    ctx.interrupt = io.interrupt;
    ctx.stdin_is_terminal = io.stdin_is_terminal;
    ctx.stdout_is_terminal = io.stdout_is_terminal;
    ctx.json = cli.global.output == OutputFormat::Json;
    ctx.no_wait = cli.global.no_wait;

    const TopLevelCommand& row = top_level_commands()[cli.command.index];
    int code = kExitSuccess;
    try {
        if (row.run == nullptr) throw Error::usage("login and context are commands of wendlectl itself");
        code = row.run(cli.command, ctx);
    } catch (const Error& e) {
        ctx.eprintln("error: " + e.full_text());
        code = exit_code_of_error(e);
    } catch (const std::exception& e) {
        ctx.eprintln(std::string("error: ") + e.what());
        code = kExitFailure;
    }
    try {
        ctx.stdout_writer->flush();
    } catch (...) {
    }
    return code;
}

}  // namespace wm::commands
