#include "wm/commands/validate.hpp"

#include "wm/commands/args.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::vector<std::string>> kPaths{"paths"};

}  // namespace

void ValidateArgs::augment_args(cli::Command& cmd) {
    cmd.group(cli::ArgGroup{"ValidateArgs", {std::string(kPaths.id)}, false, true});
    cmd.arg(kPaths.arg()
                .value_name("PATHS")
                .path_value()
                .action(cli::ArgAction::Append)
                .help("Only report diagnostics of these files"));
}

ValidateArgs ValidateArgs::from_arg_matches(const cli::ArgMatches& matches) {
    return ValidateArgs{kPaths.read(matches)};
}

}  // namespace wm::commands
