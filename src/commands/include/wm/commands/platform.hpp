#pragma once
// `wendlectl platform`, the platform administrators' family: tenants, signed
// catalog bundles and the platform audit. The commands are the rows of
// platform_family() (families.hpp); these are the family's argument records
// and its tenant lookup.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "wm/cli/cli.hpp"

namespace wm::commands {

class Call;

// `tenant` holds what was typed: a slug or an id.
struct PlatformTenantCommand {
    struct List {};
    struct Show {
        std::string tenant;
    };
    struct Update {
        std::string tenant;
        std::filesystem::path file;
    };
    struct Delete {
        std::string tenant;
    };
    std::variant<List, Show, Update, Delete> command;

    // The subcommands of `platform tenant`, from the family's rows.
    static void augment_subcommands(cli::Command& cmd);
    static PlatformTenantCommand from_arg_matches(const cli::ArgMatches& matches);
};

struct PlatformCatalogCommand {
    struct Import {
        std::filesystem::path file;
    };
    std::variant<Import> command;

    // The subcommands of `platform catalog`, from the family's rows.
    static void augment_subcommands(cli::Command& cmd);
    static PlatformCatalogCommand from_arg_matches(const cli::ArgMatches& matches);
};

struct PlatformCommand {
    struct Audit {
        std::optional<std::string> tenant;
        std::optional<std::string> action;
    };
    std::variant<PlatformTenantCommand, PlatformCatalogCommand, Audit> command;

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    static PlatformCommand from_arg_matches(const cli::ArgMatches& matches);
};

// The id of the tenant a typed text names: a text in a UUID form is the id as
// typed (no request); otherwise every page of the tenant search for the text
// is walked, and the first tenant whose "slug" equals it byte for byte gives
// its "id". "no tenant {text}" (a plain error) when none does or that
// tenant's id is not a string.
std::string resolve_platform_tenant_id(const Call& call, std::string_view tenant);

}  // namespace wm::commands
