#pragma once
// `wendlectl audit`: the audit chain's events and the sinks that export it.
// The commands are the rows of audit_family() (families.hpp); these are the
// family's argument records.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct AuditSinkCommand {
    struct List {};
    struct Create {
        std::filesystem::path file;
    };
    struct Update {
        std::string id;
        std::filesystem::path file;
    };
    struct Delete {
        std::string id;
    };
    std::variant<List, Create, Update, Delete> command;

    // The subcommands of `audit sink`, from the family's rows.
    static void augment_subcommands(cli::Command& cmd);
    static AuditSinkCommand from_arg_matches(const cli::ArgMatches& matches);
};

struct AuditCommand {
    struct Events {
        std::optional<std::string> object;  // KIND/ID
        std::optional<std::string> actor;
        std::optional<std::string> since;
        std::optional<std::string> action;
    };
    std::variant<Events, AuditSinkCommand> command;

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    static AuditCommand from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
