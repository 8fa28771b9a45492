// `wendlectl environment`: list and show. The views are the output layer's
// (wm/output/environment.hpp).

#include "wm/commands/environment.hpp"

#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/environment.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::string> kName{"name"};

int run_list(Call& call) {
    call.print_listing("/api/v1/environments", output::environment_listing());
    return kExitSuccess;
}

// environment show NAME
void show_grammar(cli::Command& cmd) { cmd.arg(kName.arg().value_name("NAME").required()); }

int run_show(Call& call) {
    const std::string path = "/api/v1/environments/" + path_segment_arg(call.arg(kName), "environment name");
    output::print_environment_detail(call.out(), call.get_json(path));
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;

}  // namespace

Family environment_family() {
    static constexpr CommandRow kRows[] = {
        group("environment", "Environments: the values and runners of the places tests run"),
        {"environment list", "Environments of the head revision with the Suites and Monitors that name them",
         RemoteRead, nullptr, &run_list},
        {"environment show",
         "An environment with its values (secrets as the Secrets they name), matching runners and the tests that "
         "use it",
         RemoteRead, &show_grammar, &run_show},
    };
    return kRows;
}

void EnvironmentCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, environment_family()); }

EnvironmentCommand EnvironmentCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return EnvironmentCommand{List{}};
    if (*name == "show") return EnvironmentCommand{Show{kName.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
