#pragma once
// `wendlectl connection`: connections to outside systems that write labels
// onto hosts, their runs (which the server may hold until an operator applies
// or discards them) and the Grafana Cloud side of a linked connection. The
// commands are the rows of connection_family() (families.hpp); this is the
// family's argument record.

#include <filesystem>
#include <string>
#include <variant>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct ConnectionCommand {
    struct List {};
    struct Show {
        std::string connection;
    };
    struct Create {
        std::filesystem::path file;
    };
    struct Update {
        std::string connection;
        std::filesystem::path file;
    };
    struct Delete {
        std::string connection;
    };
    struct Runs {
        std::string connection;
    };
    struct Run {
        std::string connection;
    };
    struct Apply {
        std::string connection;
        std::string run;
    };
    struct Discard {
        std::string connection;
        std::string run;
    };
    struct CloudSetup {
        std::string connection;
    };
    struct CloudDiscover {
        std::string file;  // "-" is standard input; kept as text so "./-" stays a file
    };
    struct CloudManage {
        std::string connection;
        std::string action;  // check, renew or disconnect
    };
    std::variant<List, Show, Create, Update, Delete, Runs, Run, Apply, Discard, CloudSetup, CloudDiscover, CloudManage>
        command;

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    static ConnectionCommand from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
