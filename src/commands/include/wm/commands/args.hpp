#pragma once
// Typed argument keys: an argument's id written once, with the type its
// handler reads it as. The grammar declares the argument from the key and the
// handler reads it through the same key, so the id cannot be mistyped on one
// side and the type cannot drift:
//
//   constexpr ArgKey<std::string> kHost{"host"};
//   constexpr ArgKey<std::optional<std::string>> kTeam{"team"};
//
//   void owner_grammar(cli::Command& cmd) {                 // in the row
//       cmd.arg(kTeam.arg().long_name("team").value_name("TEAM"));
//   }
//   int run_owner(Call& call) {                             // the handler
//       std::optional<std::string> team = call.arg(kTeam);
//   }
//
// Reading fails only where grammar and key disagree (a required value the
// parse result lacks, a number out of its type): the parser's error texts,
// thrown as a wm::Error carrying a cli::ParseError.
//
// Types: std::string (required), std::optional<std::string>,
// std::vector<std::string> (every value, none when absent), bool (a flag),
// std::uint32_t (required) and its optional, std::int32_t and std::int64_t alone or optional
// (declare them with int_range, and allow_negative_numbers where a value may
// start with "-"), std::filesystem::path alone or optional, and the
// value enums of the command line (AgentKind, EnrollKind, ...) alone, optional
// or as a list.

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "wm/cli/cli.hpp"
#include "wm/commands/value_enums.hpp"

namespace wm::commands {

// How an argument's values become a T; specialised below for every type a key may have.
template <class T>
struct ArgValue;

template <class T>
struct ArgKey {
    std::string_view id;

    // The argument under this id; the cli::Arg builders follow.
    cli::Arg arg() const { return cli::Arg(std::string(id)); }
    T read(const cli::ArgMatches& matches) const { return ArgValue<T>::read(matches, id); }
};

// The one value of a required argument; "the following required argument was
// not provided: {id}" without one.
std::string required_value(const cli::ArgMatches& matches, std::string_view id);

template <>
struct ArgValue<std::string> {
    static std::string read(const cli::ArgMatches& m, std::string_view id) { return required_value(m, id); }
};

template <>
struct ArgValue<std::optional<std::string>> {
    static std::optional<std::string> read(const cli::ArgMatches& m, std::string_view id) { return m.get_one(id); }
};

template <>
struct ArgValue<std::vector<std::string>> {
    static std::vector<std::string> read(const cli::ArgMatches& m, std::string_view id) { return m.get_many(id); }
};

// A flag always has a value after a parse (its implicit default).
template <>
struct ArgValue<bool> {
    static bool read(const cli::ArgMatches& m, std::string_view id);
};

// "invalid value '{text}' for '--{id}'" when the text is no number of the type
// (the grammar's range check comes first, so this is a disagreement).
template <>
struct ArgValue<std::uint32_t> {
    static std::uint32_t read(const cli::ArgMatches& m, std::string_view id);
};

// Absent when the argument is not given (and has no default).
template <>
struct ArgValue<std::optional<std::uint32_t>> {
    static std::optional<std::uint32_t> read(const cli::ArgMatches& m, std::string_view id);
};

// Signed integers; the same error as above when the text is no number of the type.
template <class I>
concept SignedArgInt = std::is_same_v<I, std::int32_t> || std::is_same_v<I, std::int64_t>;

template <SignedArgInt I>
I signed_value(std::string_view text, std::string_view id);

template <SignedArgInt I>
struct ArgValue<I> {
    static I read(const cli::ArgMatches& m, std::string_view id) { return signed_value<I>(required_value(m, id), id); }
};

template <SignedArgInt I>
struct ArgValue<std::optional<I>> {
    static std::optional<I> read(const cli::ArgMatches& m, std::string_view id) {
        if (auto text = m.get_one(id)) return signed_value<I>(*text, id);
        return std::nullopt;
    }
};

template <>
struct ArgValue<std::filesystem::path> {
    static std::filesystem::path read(const cli::ArgMatches& m, std::string_view id) {
        return std::filesystem::path(required_value(m, id));
    }
};

template <>
struct ArgValue<std::optional<std::filesystem::path>> {
    static std::optional<std::filesystem::path> read(const cli::ArgMatches& m, std::string_view id) {
        if (auto text = m.get_one(id)) return std::filesystem::path(*text);
        return std::nullopt;
    }
};

// An enum with command-line names (value_lists.hpp).
template <class E>
concept ValueEnum = std::is_enum_v<E> && requires { all_value_names<E>(); };

template <ValueEnum E>
struct ArgValue<E> {
    static E read(const cli::ArgMatches& m, std::string_view id) {
        return parse_value_name<E>(required_value(m, id), nullptr);
    }
};

template <ValueEnum E>
struct ArgValue<std::optional<E>> {
    static std::optional<E> read(const cli::ArgMatches& m, std::string_view id) {
        if (auto text = m.get_one(id)) return parse_value_name<E>(*text, nullptr);
        return std::nullopt;
    }
};

template <ValueEnum E>
struct ArgValue<std::vector<E>> {
    static std::vector<E> read(const cli::ArgMatches& m, std::string_view id) {
        std::vector<E> values;
        for (const std::string& text : m.get_many(id)) values.push_back(parse_value_name<E>(text, nullptr));
        return values;
    }
};

}  // namespace wm::commands
