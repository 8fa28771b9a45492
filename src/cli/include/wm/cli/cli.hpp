#pragma once
// A small declarative command-line parser.
//
// Commands and arguments are plain data; one tree drives parsing, help, usage
// lines, error texts and any walk over the commands. The library knows nothing
// of the program that uses it.
//
//   cli::Command root("prog");
//   root.about("Does things").version("1.0")
//       .arg(cli::Arg("output").long_name("output").short_name('o')
//                .possible_values({"table", "json"}).default_value("table").global())
//       .subcommand(cli::Command("list").about("Lists things"));
//   wm::Expected<cli::ArgMatches> m = cli::parse(root, {"prog", "list", "-o", "json"});
//
// Parse failures, help and version requests come back as a wm::Error whose
// payload is a cli::ParseError (ParseError::of finds it): its text() is what
// the program prints, use_stderr() tells where, exit_code() gives 0 for help
// and version and 2 for everything else. Record readers report a grammar they
// disagree with the same way, by throwing such an error.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"

namespace wm::cli {

enum class ArgAction {
    Set,      // stores one value (or one group of values) per command line
    Append,   // every occurrence adds its values
    SetTrue,  // a flag: "true" when given, implicit default "false"
    SetFalse, // a flag: "false" when given, implicit default "true"
    Count,    // counts occurrences, implicit default "0"
    Help,     // prints help
    Version,  // prints the version
};

// What values are accepted besides the fixed value set.
enum class ValueKind { Text, Int, UInt };

class Arg {
public:
    explicit Arg(std::string id);

    // Builders.
    Arg& long_name(std::string name);
    Arg& short_name(char name);
    Arg& value_name(std::string name);
    Arg& help(std::string text);
    Arg& action(ArgAction action);
    Arg& required(bool yes = true);
    Arg& global(bool yes = true);
    Arg& hidden(bool yes = true);
    Arg& possible_values(std::vector<std::string> names);
    Arg& default_value(std::string value);
    // Fallback read from the environment now (when the grammar is built); a
    // value on the command line wins over it.
    Arg& env(std::string variable);
    // Help names the variable without its value (for secrets).
    Arg& hide_env_value(bool yes = true);
    // Each value is split at this character.
    Arg& value_delimiter(char delimiter);
    // Values per occurrence (for options: the words after the option; for a
    // positional: the words it takes, max 0 meaning unbounded).
    Arg& num_args(std::size_t min, std::size_t max);
    Arg& allow_hyphen_values(bool yes = true);
    Arg& allow_negative_numbers(bool yes = true);
    // Decimal integers, checked against the range before the caller narrows them.
    Arg& int_range(std::int64_t min, std::int64_t max);
    Arg& uint_range(std::uint64_t min, std::uint64_t max);
    // The value names a file: any bytes are taken, as the system's file names
    // need not be UTF-8. Every other value must be valid UTF-8 text.
    Arg& path_value(bool yes = true);
    // A check of each value; it returns the reason a value is refused, or nothing.
    Arg& validator(std::function<std::optional<std::string>(std::string_view)> check);
    Arg& conflicts_with(std::string other_id);
    Arg& requires_arg(std::string other_id);
    // Required unless any of these ids is present.
    Arg& required_unless_present(std::string other_id);

    // Accessors.
    const std::string& id() const { return id_; }
    const std::optional<std::string>& get_long() const { return long_; }
    std::optional<char> get_short() const { return short_; }
    const std::string& get_help() const { return help_; }
    ArgAction get_action() const { return action_; }
    bool is_required() const { return required_; }
    bool is_global() const { return global_; }
    bool is_hidden() const { return hidden_; }
    bool is_path_value() const { return path_value_; }
    bool is_positional() const { return !long_ && !short_; }
    bool takes_value() const { return action_ == ArgAction::Set || action_ == ArgAction::Append; }
    const std::vector<std::string>& get_possible_values() const { return possible_values_; }
    const std::vector<std::string>& get_default_values() const { return default_values_; }
    const std::optional<std::string>& get_env() const { return env_; }
    const std::optional<std::string>& get_env_value() const { return env_value_; }
    bool is_hide_env_value() const { return hide_env_value_; }
    std::optional<char> get_value_delimiter() const { return delimiter_; }
    std::size_t get_min_values() const { return min_values_; }
    // 0 means unbounded.
    std::size_t get_max_values() const { return max_values_; }
    bool get_allow_hyphen_values() const { return allow_hyphen_; }
    bool get_allow_negative_numbers() const { return allow_negative_; }
    const std::vector<std::string>& get_conflicts() const { return conflicts_; }
    const std::vector<std::string>& get_requires() const { return requires_; }
    const std::vector<std::string>& get_required_unless() const { return required_unless_; }
    // The value name as written in help and usage (defaults to the id in upper case).
    std::string get_value_name() const;
    // "--output <OUTPUT>", "-o <OUTPUT>", "<SERVER>", "[PATHS]...", as errors name it.
    std::string display_name() const;
    // Whether one occurrence may take several values or the action appends.
    bool is_multiple() const;

    // Checks one value's encoding (UTF-8 unless a path), the integer range
    // and the validator; returns the reason it is refused.
    std::optional<std::string> check_value(std::string_view value) const;

private:
    friend class Command;
    std::string id_;
    std::optional<std::string> long_;
    std::optional<char> short_;
    std::optional<std::string> value_name_;
    std::string help_;
    ArgAction action_ = ArgAction::Set;
    bool action_set_ = false;
    bool required_ = false;
    bool global_ = false;
    bool hidden_ = false;
    bool path_value_ = false;
    std::vector<std::string> possible_values_;
    std::vector<std::string> default_values_;
    std::optional<std::string> env_;
    std::optional<std::string> env_value_;
    bool hide_env_value_ = false;
    std::optional<char> delimiter_;
    std::size_t min_values_ = 1;
    std::size_t max_values_ = 1;
    bool num_args_set_ = false;
    bool allow_hyphen_ = false;
    bool allow_negative_ = false;
    ValueKind kind_ = ValueKind::Text;
    std::int64_t int_min_ = 0, int_max_ = 0;
    std::uint64_t uint_min_ = 0, uint_max_ = 0;
    std::function<std::optional<std::string>(std::string_view)> validator_;
    std::vector<std::string> conflicts_;
    std::vector<std::string> requires_;
    std::vector<std::string> required_unless_;
};

// A set of arguments: `required` means at least one must be given, `multiple`
// false means at most one may be given.
struct ArgGroup {
    std::string id;
    std::vector<std::string> args;
    bool required = false;
    bool multiple = false;
};

class Command {
public:
    explicit Command(std::string name);

    Command& about(std::string text);
    Command& version(std::string text);
    // Text shown at the end of the help, after a blank line, as written (its
    // lines are not wrapped).
    Command& after_help(std::string text);
    Command& arg(Arg arg);
    Command& group(ArgGroup group);
    Command& subcommand(Command command);
    Command& subcommand_required(bool yes = true);
    // Show the help (as an error) when the command gets no words at all.
    Command& arg_required_else_help(bool yes = true);
    Command& hidden(bool yes = true);
    // This command's own arguments may not be combined with one of its
    // subcommands: "the argument '--x' cannot be used with the subcommand 'y'".
    Command& args_conflict_with_subcommands(bool yes = true);
    // Contents filled in only when the command is first needed (parsed into,
    // shown in help, walked): keeps start-up cheap for a large grammar.
    Command& deferred(std::function<void(Command&)> fill);

    const std::string& get_name() const { return name_; }
    const std::string& get_about() const { return about_; }
    const std::string& get_version() const { return version_; }
    const std::string& get_after_help() const { return after_help_; }
    bool is_subcommand_required() const { return subcommand_required_; }
    bool is_arg_required_else_help() const { return arg_required_else_help_; }
    bool is_args_conflict_with_subcommands() const { return args_conflict_with_subcommands_; }
    bool is_hidden() const { return hidden_; }
    const std::vector<Arg>& get_args() const;
    const std::vector<ArgGroup>& get_groups() const;
    const std::vector<Command>& get_subcommands() const;
    std::vector<Command>& subcommands_mut();
    const Command* find_subcommand(std::string_view name) const;
    Command* find_subcommand_mut(std::string_view name);
    const Arg* find_arg(std::string_view id) const;
    bool has_subcommands() const;

    // The finalising step: fills deferred contents, hands the global
    // arguments down, adds the help option, the version option (where a
    // version is set) and the `help` subcommand (where there are
    // subcommands), and gives flags and counters their implicit defaults.
    // `build()` does this for this command only; `build_all()` for the tree.
    void build();
    void build_all();
    bool is_built() const { return built_; }

    // The usage line without "Usage: ", e.g. "prog list [OPTIONS] <NAME>".
    // `path` is the words before this command's name ("prog" for a child of
    // the root, empty for the root itself).
    std::string render_usage(std::string_view path) const;
    // The help text, ending with a newline.
    std::string render_help(std::string_view path) const;

private:
    void fill_deferred();

    std::string name_;
    std::string about_;
    std::string version_;
    std::string after_help_;
    std::vector<Arg> args_;
    std::vector<ArgGroup> groups_;
    std::vector<Command> subcommands_;
    bool subcommand_required_ = false;
    bool arg_required_else_help_ = false;
    bool args_conflict_with_subcommands_ = false;
    bool hidden_ = false;
    bool built_ = false;
    std::vector<Arg> inherited_;  // globals of the ancestors, to add on build
    std::function<void(Command&)> deferred_;
};

enum class ValueSource { Default, Env, CommandLine };

struct MatchedArg {
    std::vector<std::string> values;
    ValueSource source = ValueSource::Default;
    std::size_t occurrences = 0;
};

class ArgMatches {
public:
    ArgMatches() = default;
    ArgMatches(const ArgMatches& other);
    ArgMatches& operator=(const ArgMatches& other);
    ArgMatches(ArgMatches&&) noexcept = default;
    ArgMatches& operator=(ArgMatches&&) noexcept = default;

    // Present with any value (given, from the environment or a default).
    bool contains(std::string_view id) const;
    std::optional<std::string> get_one(std::string_view id) const;
    std::vector<std::string> get_many(std::string_view id) const;
    // A flag's value; false when absent.
    bool get_flag(std::string_view id) const;
    std::size_t get_count(std::string_view id) const;
    std::optional<ValueSource> value_source(std::string_view id) const;
    // Given on the command line.
    bool is_present(std::string_view id) const;
    const MatchedArg* find(std::string_view id) const;

    std::optional<std::string_view> subcommand_name() const;
    const ArgMatches* subcommand_matches() const { return subcommand_.get(); }
    const ArgMatches* subcommand_matches(std::string_view name) const;

    // Used by the parser.
    std::map<std::string, MatchedArg, std::less<>>& args_mut() { return args_; }
    void set_subcommand(std::string name, ArgMatches matches);

private:
    std::map<std::string, MatchedArg, std::less<>> args_;
    std::string subcommand_name_;
    std::unique_ptr<ArgMatches> subcommand_;
};

enum class ErrorKind {
    DisplayHelp,
    DisplayVersion,
    DisplayHelpOnMissingArgumentOrSubcommand,
    MissingRequiredArgument,
    MissingSubcommand,
    InvalidSubcommand,
    UnknownArgument,
    InvalidValue,
    ValueValidation,
    NoEquals,
    TooManyValues,
    TooFewValues,
    ArgumentConflict,
    Io,
};

// What the parser stopped with, carried as the payload of a wm::Error.
class ParseError final : public ErrorPayload {
public:
    // `text` is the complete rendered text, newline included.
    ParseError(ErrorKind kind, std::string text);

    // The error carrying a ParseError: a usage error unless it is a help or
    // version display; its message is the text without a leading "error: "
    // and the final line feed.
    static Error make(ErrorKind kind, std::string text);
    // An error of a record reader: rendered as "error: {message}\n".
    static Error raw(ErrorKind kind, std::string_view message);
    // The parse failure in the chain of `error`, or null.
    static const ParseError* of(const Error& error) { return error.find_payload<ParseError>(); }

    ErrorKind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    bool use_stderr() const;
    int exit_code() const;

private:
    ErrorKind kind_;
    std::string text_;
};

// Parses `words` (the program name first) against `root`, which is built on
// the way (only the commands that are reached). The error carries a ParseError.
Expected<ArgMatches> parse(Command& root, const std::vector<std::string>& words);

// Helpers for record readers: the error kinds of a grammar and a reader that
// disagree, thrown as errors carrying a ParseError.
[[noreturn]] void throw_missing_argument(std::string_view id);
[[noreturn]] void throw_missing_subcommand();
[[noreturn]] void throw_unrecognized_subcommand(std::string_view name);

// The text of an invalid-value error for `value` of `arg_display` (an
// argument's display_name(), or "..." when there is none).
std::string invalid_value_text(std::string_view value, std::string_view arg_display,
                               const std::vector<std::string>& possible);

}  // namespace wm::cli
