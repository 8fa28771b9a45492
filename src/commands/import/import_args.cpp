// The grammar and argument records of the `import` subcommands.

#include <limits>
#include <string_view>

#include "wm/commands/args.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/commands/import.hpp"
#include "wm/core/unicode.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::filesystem::path> kPath{"path"};
constexpr ArgKey<std::filesystem::path> kDir{"dir"};
constexpr ArgKey<std::optional<std::filesystem::path>> kLocal{"local"};
constexpr ArgKey<std::string> kOwner{"owner"};
constexpr ArgKey<std::optional<std::string>> kSelector{"selector"};
constexpr ArgKey<std::int64_t> kPrecedence{"precedence"};
constexpr ArgKey<std::string> kPrefix{"prefix"};
constexpr ArgKey<bool> kEscapes{"escapes"};
constexpr ArgKey<std::vector<std::string>> kFacts{"facts"};

constexpr std::string_view kLayersPrefix = "layers/imported";

void owner_arg(cli::Command& cmd) {
    cmd.arg(kOwner.arg().long_name("owner").value_name("OWNER").default_value("admins").help("Owner team of the layers"));
}

void selector_arg(cli::Command& cmd) {
    cmd.arg(kSelector.arg()
                .long_name("selector")
                .value_name("SELECTOR")
                .help("Selector of the layers, short form (default: every host)"));
}

void precedence_arg(cli::Command& cmd) {
    cmd.arg(kPrecedence.arg()
                .long_name("precedence")
                .value_name("PRECEDENCE")
                .int_range(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max())
                .allow_negative_numbers()
                .default_value("400"));
}

void prefix_arg(cli::Command& cmd, std::string_view fallback, std::string_view help) {
    cmd.arg(kPrefix.arg().long_name("prefix").value_name("PREFIX").default_value(std::string(fallback)).help(
        std::string(help)));
}

// PATH and the four options of every importer but Hiera's.
void path_import_grammar(cli::Command& cmd, std::string_view path_help) {
    cmd.arg(kPath.arg().value_name("PATH").required().path_value().help(std::string(path_help)));
    owner_arg(cmd);
    selector_arg(cmd);
    precedence_arg(cmd);
    prefix_arg(cmd, kLayersPrefix, "Directory of the layers in the working copy");
}

}  // namespace

void ImportVectorArgs::augment_args(cli::Command& cmd) {
    path_import_grammar(cmd, "A config file or a config directory");
}

ImportVectorArgs ImportVectorArgs::from_arg_matches(const cli::ArgMatches& matches) {
    return ImportVectorArgs{kPath.read(matches), kOwner.read(matches), kSelector.read(matches),
                            kPrecedence.read(matches), kPrefix.read(matches)};
}

void ImportLogstashArgs::augment_args(cli::Command& cmd) {
    path_import_grammar(cmd, "A pipeline config file, or a directory of them (one pipeline)");
    cmd.arg(kEscapes.arg()
                .long_name("escapes")
                .action(cli::ArgAction::SetTrue)
                .help("The config is read with config.support_escapes: true"));
}

ImportLogstashArgs ImportLogstashArgs::from_arg_matches(const cli::ArgMatches& matches) {
    return ImportLogstashArgs{ImportVectorArgs::from_arg_matches(matches), kEscapes.read(matches)};
}

void ImportHieraArgs::augment_args(cli::Command& cmd) {
    cmd.arg(kDir.arg()
                .value_name("DIR")
                .required()
                .path_value()
                .help("The directory with hiera.yaml (a Puppet environment or module)"));
    owner_arg(cmd);
    prefix_arg(cmd, "layers/hiera", "Directory of the layers in the working copy, one subdirectory per level");
    cmd.arg(kFacts.arg()
                .long_name("fact")
                .value_name("VAR=LABEL")
                .action(cli::ArgAction::Append)
                .help("The label a fact or variable of the hierarchy's paths corresponds to, e.g. "
                      "::datacenter=dc (repeatable)"));
}

ImportHieraArgs ImportHieraArgs::from_arg_matches(const cli::ArgMatches& matches) {
    return ImportHieraArgs{kDir.read(matches), kOwner.read(matches), kPrefix.read(matches), kFacts.read(matches)};
}

void ImportTelegrafArgs::augment_args(cli::Command& cmd) {
    cmd.arg(kDir.arg().value_name("DIR").required().path_value().help("telegraf.conf or a directory of *.conf files"));
    cmd.arg(kLocal.arg()
                .long_name("local")
                .value_name("LOCAL")
                .path_value()
                .help("Side-by-side mode: the config directory that stays on the hosts; its input plugins that the "
                      "import also defines are reported"));
    owner_arg(cmd);
    selector_arg(cmd);
    precedence_arg(cmd);
    prefix_arg(cmd, kLayersPrefix, "Directory of the layers in the working copy");
}

ImportTelegrafArgs ImportTelegrafArgs::from_arg_matches(const cli::ArgMatches& matches) {
    return ImportTelegrafArgs{kDir.read(matches),      kLocal.read(matches),      kOwner.read(matches),
                              kSelector.read(matches), kPrecedence.read(matches), kPrefix.read(matches)};
}

std::map<std::string, std::string> parse_fact_map(const std::vector<std::string>& facts) {
    std::map<std::string, std::string> map;
    for (const std::string& fact : facts) {
        const std::size_t eq = fact.find('=');
        if (eq == std::string::npos) throw fact_arg_format_error(fact);
        const std::string_view text = fact;
        map.insert_or_assign(std::string(unicode::trim(text.substr(0, eq))),
                             std::string(unicode::trim(text.substr(eq + 1))));
    }
    return map;
}

}  // namespace wm::commands
