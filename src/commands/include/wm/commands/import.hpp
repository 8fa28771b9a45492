#pragma once
// `wendlectl import …`: agent configurations already on disk become layers of
// the working copy. Every subcommand opens the working copy from the current
// directory, builds the importers' options, runs one importer and writes what
// it returned (src/commands/import/). Nothing is sent to the server.
//
// These are the argument records of the subcommands; the rows are
// import_family() (families.hpp).

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wm/cli/cli.hpp"

namespace wm::commands {

// `vector`, `alloy`, `otelcol`, `filebeat` and `winlogbeat`.
struct ImportVectorArgs {
    std::filesystem::path path;
    std::string owner = "admins";
    std::optional<std::string> selector;
    std::int64_t precedence = 400;
    std::string prefix = "layers/imported";

    static void augment_args(cli::Command& cmd);
    static ImportVectorArgs from_arg_matches(const cli::ArgMatches& matches);
};

// `logstash`: the same, and how quoted strings are read.
struct ImportLogstashArgs {
    ImportVectorArgs common;
    bool escapes = false;

    static void augment_args(cli::Command& cmd);
    static ImportLogstashArgs from_arg_matches(const cli::ArgMatches& matches);
};

// `hiera`: levels of the hierarchy give selectors and precedences.
struct ImportHieraArgs {
    std::filesystem::path dir;
    std::string owner = "admins";
    std::string prefix = "layers/hiera";
    std::vector<std::string> facts;  // VAR=LABEL, in the order given

    static void augment_args(cli::Command& cmd);
    static ImportHieraArgs from_arg_matches(const cli::ArgMatches& matches);
};

// `telegraf`: with --local, the configuration that stays on the hosts.
struct ImportTelegrafArgs {
    std::filesystem::path dir;
    std::optional<std::filesystem::path> local;
    std::string owner = "admins";
    std::optional<std::string> selector;
    std::int64_t precedence = 400;
    std::string prefix = "layers/imported";

    static void augment_args(cli::Command& cmd);
    static ImportTelegrafArgs from_arg_matches(const cli::ArgMatches& matches);
};

// The --fact values as a map: each split at its first "=", both sides trimmed
// of white space, a later variable replacing an earlier one. A value without
// "=" is the usage error "--fact {value}: expected VAR=LABEL".
std::map<std::string, std::string> parse_fact_map(const std::vector<std::string>& facts);

}  // namespace wm::commands
