#pragma once
// `wendlectl login SERVER [--name NAME] [--ca-cert FILE]`: its row is
// login_family() (families.hpp), and the top-level task runs it itself, since
// it must work before any context exists. Throws wm::Error.

#include <filesystem>
#include <optional>
#include <string>

#include "wm/api/env_settings.hpp"
#include "wm/cli/cli.hpp"
#include "wm/commands/process_io.hpp"

namespace wm::commands {

struct LoginArgs {
    std::string server;
    std::optional<std::string> name;
    std::optional<std::filesystem::path> ca_cert;

    // The row's grammar: SERVER, --name and --ca-cert.
    static void augment_args(cli::Command& cmd);
    static LoginArgs from_arg_matches(const cli::ArgMatches& matches);
};

void run_login(const LoginArgs& args, ProcessIo& io, const api::EnvSettings& env);

}  // namespace wm::commands
