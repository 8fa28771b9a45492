#pragma once
// `wendlectl secret`: the secrets the server keeps and delivers (list, show,
// set, disable, deliveries). The commands are the rows of secret_family()
// (families.hpp); this is the argument record of the family and the helpers
// of `secret set`. A value goes to the server once and is never printed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "wm/cli/cli.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm {
class Error;
}

namespace wm::commands {

struct SecretCommand {
    struct List {
        std::optional<std::string> owner;
        bool unset = false;
    };
    struct Show {
        std::string name;
    };
    struct Set {
        std::string name;
        std::optional<std::filesystem::path> from_file;
        std::optional<std::string> message;
        std::optional<std::string> change_set;
    };
    struct Disable {
        std::string name;
        std::int64_t version = 0;
    };
    struct Deliveries {
        std::string name;
    };
    std::variant<List, Show, Set, Disable, Deliveries> command;

    static void augment_subcommands(cli::Command& cmd);
    static SecretCommand from_arg_matches(const cli::ArgMatches& matches);
};

// The text without one trailing "\r\n" or else one trailing "\n"; a lone
// "\r" stays.
std::string strip_trailing_newline(std::string text);

// `text` with every occurrence of `secret` (and of its JSON-escaped form)
// replaced by "(redacted)"; unchanged for an empty secret.
std::string redact_secret(std::string text, std::string_view secret);
// A copy of `value` whose strings equal to `secret` read "(redacted)", at any
// depth.
Json redact_secret_strings(const Json& value, std::string_view secret);
// The error as one message with the secret redacted; it keeps the usage kind
// and the HTTP status of a refused request (so the exit code), and drops the
// server's body.
Error redact_secret_error(const Error& error, std::string_view secret);

}  // namespace wm::commands
