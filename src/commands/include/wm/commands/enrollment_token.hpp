#pragma once
// `wendlectl enrollment-token`: the credentials with which machines enroll
// agents of one kind. `create` prints the secret once, alone on standard
// output, and on standard error the lines that enroll an agent with it. The
// commands are the rows of enrollment_token_family() (families.hpp); this is
// the family's argument record.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wm/cli/cli.hpp"
#include "wm/commands/value_enums.hpp"

namespace wm::commands {

struct EnrollmentTokenCommand {
    struct List {};
    struct Create {
        std::string name;
        AgentKind kind{};
        std::vector<std::string> labels;  // KEY=VALUE, in command-line order
        std::optional<std::string> host_kind;
        std::optional<std::string> host_availability;  // always_on or intermittent
        std::optional<std::string> owner;
        std::optional<std::string> mode;
        bool requires_approval = false;
        std::optional<std::int64_t> max_uses;
        std::optional<std::string> expires;
    };
    struct Revoke {
        std::string id;  // an id or a token name
    };
    std::variant<List, Create, Revoke> command;

    static void augment_subcommands(cli::Command& cmd);
    static EnrollmentTokenCommand from_arg_matches(const cli::ArgMatches& matches);
};

// The install text: a line that reads the token into
// WENDLEMARCH_ENROLLMENT_TOKEN without echoing it, then the lines that enroll
// an agent of the kind named `agent_kind` ("telegraf", "vector", ...) against
// `agent_url`. Every line ends with "\n"; the token itself never appears.
// The URL is one shell word, single-quoted unless every byte is plainly safe,
// so that pasting the text runs nothing the URL holds.
std::string format_enroll_snippet(std::string_view agent_kind, std::string_view agent_url);

// `text` as one POSIX shell word: unchanged when it is not empty and every
// byte is one of A-Z a-z 0-9 _ @ % + = : , . / -; otherwise between single
// quotes, each "'" written as '\''.
std::string shell_word(std::string_view text);

}  // namespace wm::commands
