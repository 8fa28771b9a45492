#pragma once
// `wendlectl trust-anchor`: the certificate authorities the server trusts.
// The commands are the rows of trust_anchor_family() (families.hpp); this is
// the family's argument record.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct TrustAnchorCommand {
    struct List {};
    struct Create {
        std::string name;
        std::filesystem::path ca_cert;
        std::optional<std::string> crl_url;
        std::optional<std::string> host_mapping;
    };
    struct Delete {
        std::string id;  // the anchor's id or its name
    };
    std::variant<List, Create, Delete> command;

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    static TrustAnchorCommand from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
