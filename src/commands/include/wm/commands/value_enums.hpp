#pragma once
// Reading the command line's value enums: an exact, case-sensitive match
// against the names in declaration order; anything else is the parser's
// invalid-value error listing every name.

#include <optional>
#include <string>
#include <string_view>

#include "wm/cli/cli.hpp"
#include "wm/core/utf8.hpp"
#include "wm/output/value_lists.hpp"

namespace wm::commands {

// The value named by `bytes`; throws the parse error (invalid value) naming
// the argument (or "..." without one) and listing the accepted names.
template <class E>
E parse_value_name(std::string_view bytes, const cli::Arg* arg) {
    std::string text = utf8::lossy(bytes);
    if (utf8::is_valid(bytes)) {
        if (auto v = value_from_name<E>(text)) return *v;
    }
    throw cli::ParseError::make(cli::ErrorKind::InvalidValue,
                          cli::invalid_value_text(text, arg ? arg->display_name() : std::string("..."),
                                                  all_value_names<E>()));
}

// Makes `arg` accept exactly the names of E.
template <class E>
cli::Arg value_enum(cli::Arg arg) {
    arg.possible_values(all_value_names<E>());
    return arg;
}

// The enum value of argument `id` in `matches`, when present.
template <class E>
std::optional<E> get_value_enum(const cli::ArgMatches& matches, const cli::Command* cmd, std::string_view id) {
    auto text = matches.get_one(id);
    if (!text) return std::nullopt;
    return parse_value_name<E>(*text, cmd ? cmd->find_arg(id) : nullptr);
}

}  // namespace wm::commands
