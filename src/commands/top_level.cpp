#include "wm/commands/top_level.hpp"

#include <signal.h>

#include "wm/commands/families.hpp"
#include "wm/core/error.hpp"
#include "wm/core/version.hpp"

namespace wm::commands {

namespace {

void write_ignoring_failure(output::Writer& writer, std::string_view text) {
    try {
        writer.write_all(text);
    } catch (...) {
    }
}

}  // namespace

int run_cli(int argc, char** argv) {
    // A closed pipe is a failed write, reported like any other, not a kill.
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    ProcessIo io = ProcessIo::from_process();
    api::EnvSettings env = api::EnvSettings::load();
    return run_cli_with(args, std::move(io), env);
}

int run_cli_with(const std::vector<std::string>& args, ProcessIo io, const api::EnvSettings& env) {
    cli::Command root = Cli::build_command();
    root.version(kVersionText);
    std::vector<std::string> words;
    words.reserve(args.size() + 1);
    words.emplace_back(kProgramName);
    words.insert(words.end(), args.begin(), args.end());

    Cli parsed;
    try {
        parsed = Cli::from_arg_matches(cli::parse(root, words).or_throw());
    } catch (const Error& e) {
        const cli::ParseError* failure = cli::ParseError::of(e);
        if (failure == nullptr) throw;
        write_ignoring_failure(failure->use_stderr() ? *io.stderr_writer : *io.stdout_writer, failure->text());
        return failure->exit_code();
    }

    const std::string& name = parsed.command.name;
    if (name != "login" && name != "context") return dispatch_command(std::move(parsed), std::move(io), env);
    try {
        if (name == "login") {
            run_login(LoginArgs::from_arg_matches(parsed.command.matches), io, env);
        } else {
            run_context_command(ContextCommand::from_arg_matches(parsed.command.matches), io, env,
                                parsed.global.output == OutputFormat::Json);
        }
        return 0;
    } catch (const Error& e) {
        write_ignoring_failure(*io.stderr_writer, "error: " + e.full_text() + "\n");
        return exit_code_of_error(e);
    } catch (const std::exception& e) {
        write_ignoring_failure(*io.stderr_writer, std::string("error: ") + e.what() + "\n");
        return kExitFailure;
    }
}

}  // namespace wm::commands
