#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <utility>

#include "wm/cli/cli.hpp"
#include "text.hpp"
#include "wm/core/utf8.hpp"

namespace wm::cli {

// ---- Arg -------------------------------------------------------------------

Arg::Arg(std::string id) : id_(std::move(id)) {}

Arg& Arg::long_name(std::string name) {
    long_ = std::move(name);
    return *this;
}
Arg& Arg::short_name(char name) {
    short_ = name;
    return *this;
}
Arg& Arg::value_name(std::string name) {
    value_name_ = std::move(name);
    return *this;
}
Arg& Arg::help(std::string text) {
    help_ = std::move(text);
    return *this;
}
Arg& Arg::action(ArgAction action) {
    action_ = action;
    action_set_ = true;
    if (!takes_value()) {
        min_values_ = 0;
        max_values_ = 0;
    }
    return *this;
}
Arg& Arg::required(bool yes) {
    required_ = yes;
    return *this;
}
Arg& Arg::global(bool yes) {
    global_ = yes;
    return *this;
}
Arg& Arg::hidden(bool yes) {
    hidden_ = yes;
    return *this;
}
Arg& Arg::path_value(bool yes) {
    path_value_ = yes;
    return *this;
}
Arg& Arg::possible_values(std::vector<std::string> names) {
    possible_values_ = std::move(names);
    return *this;
}
Arg& Arg::default_value(std::string value) {
    default_values_.push_back(std::move(value));
    return *this;
}
Arg& Arg::env(std::string variable) {
    if (const char* value = std::getenv(variable.c_str())) env_value_ = std::string(value);
    env_ = std::move(variable);
    return *this;
}
Arg& Arg::hide_env_value(bool yes) {
    hide_env_value_ = yes;
    return *this;
}
Arg& Arg::value_delimiter(char delimiter) {
    delimiter_ = delimiter;
    return *this;
}
Arg& Arg::num_args(std::size_t min, std::size_t max) {
    min_values_ = min;
    max_values_ = max;
    num_args_set_ = true;
    return *this;
}
Arg& Arg::allow_hyphen_values(bool yes) {
    allow_hyphen_ = yes;
    return *this;
}
Arg& Arg::allow_negative_numbers(bool yes) {
    allow_negative_ = yes;
    return *this;
}
Arg& Arg::int_range(std::int64_t min, std::int64_t max) {
    kind_ = ValueKind::Int;
    int_min_ = min;
    int_max_ = max;
    return *this;
}
Arg& Arg::uint_range(std::uint64_t min, std::uint64_t max) {
    kind_ = ValueKind::UInt;
    uint_min_ = min;
    uint_max_ = max;
    return *this;
}
Arg& Arg::validator(std::function<std::optional<std::string>(std::string_view)> check) {
    validator_ = std::move(check);
    return *this;
}
Arg& Arg::conflicts_with(std::string other_id) {
    conflicts_.push_back(std::move(other_id));
    return *this;
}
Arg& Arg::requires_arg(std::string other_id) {
    requires_.push_back(std::move(other_id));
    return *this;
}
Arg& Arg::required_unless_present(std::string other_id) {
    required_unless_.push_back(std::move(other_id));
    return *this;
}

std::string Arg::get_value_name() const {
    if (value_name_) return *value_name_;
    std::string upper = id_;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool Arg::is_multiple() const {
    if (action_ == ArgAction::Append) return true;
    if (!takes_value()) return false;
    return max_values_ == 0 || max_values_ >= 2;
}

std::string Arg::display_name() const {
    std::string out;
    if (long_) {
        out = "--" + *long_;
    } else if (short_) {
        out = std::string("-") + *short_;
    }
    if (is_positional()) {
        out = "<" + get_value_name() + ">";
        if (is_multiple()) out += "...";
        return out;
    }
    if (takes_value()) {
        out += " <" + get_value_name() + ">";
        if (max_values_ == 0 || max_values_ >= 2) out += "...";
    }
    return out;
}

namespace {

// Decimal integers with the messages of the usual integer readers.
std::optional<std::string> parse_i64(std::string_view text, std::int64_t& out) {
    if (text.empty()) return "cannot parse integer from empty string";
    bool negative = false;
    std::size_t i = 0;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
        if (text.size() == 1) return "invalid digit found in string";
    }
    unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    unsigned long long value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return "invalid digit found in string";
        unsigned digit = static_cast<unsigned>(c - '0');
        if (value > (limit - digit) / 10) overflow = true;
        if (!overflow) value = value * 10 + digit;
    }
    if (overflow) return negative ? "number too small to fit in target type" : "number too large to fit in target type";
    out = negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
    return std::nullopt;
}

std::optional<std::string> parse_u64(std::string_view text, std::uint64_t& out) {
    if (text.empty()) return "cannot parse integer from empty string";
    std::size_t i = 0;
    if (text[0] == '+') {
        i = 1;
        if (text.size() == 1) return "invalid digit found in string";
    }
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return "invalid digit found in string";
        unsigned digit = static_cast<unsigned>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) overflow = true;
        if (!overflow) value = value * 10 + digit;
    }
    if (overflow) return "number too large to fit in target type";
    out = value;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> Arg::check_value(std::string_view value) const {
    if (!path_value_ && !utf8::is_valid(value)) return std::string("not valid UTF-8");
    if (kind_ == ValueKind::Int) {
        std::int64_t v = 0;
        if (auto err = parse_i64(value, v)) return err;
        if (v < int_min_ || v > int_max_) {
            return std::to_string(v) + " is not in " + std::to_string(int_min_) + "..=" + std::to_string(int_max_);
        }
    } else if (kind_ == ValueKind::UInt) {
        std::uint64_t v = 0;
        if (auto err = parse_u64(value, v)) return err;
        if (v < uint_min_ || v > uint_max_) {
            return std::to_string(v) + " is not in " + std::to_string(uint_min_) + "..=" + std::to_string(uint_max_);
        }
    }
    if (validator_) return validator_(value);
    return std::nullopt;
}

// ---- Command ---------------------------------------------------------------

Command::Command(std::string name) : name_(std::move(name)) {}

Command& Command::about(std::string text) {
    about_ = std::move(text);
    return *this;
}
Command& Command::after_help(std::string text) {
    after_help_ = std::move(text);
    return *this;
}

Command& Command::version(std::string text) {
    version_ = std::move(text);
    if (built_) {
        bool has = std::any_of(args_.begin(), args_.end(), [](const Arg& a) { return a.get_action() == ArgAction::Version; });
        if (!has && !version_.empty()) {
            args_.push_back(Arg("version").long_name("version").short_name('V').help("Print version").action(ArgAction::Version));
        }
    }
    return *this;
}
Command& Command::arg(Arg arg) {
    if (!arg.action_set_ && arg.is_positional() && !arg.num_args_set_) {
        // A positional takes one word unless declared otherwise.
        arg.min_values_ = 1;
        arg.max_values_ = 1;
    }
    if (arg.action_ == ArgAction::Append && arg.is_positional() && !arg.num_args_set_) {
        arg.max_values_ = 0;  // every further word
    }
    args_.push_back(std::move(arg));
    return *this;
}
Command& Command::group(ArgGroup group) {
    groups_.push_back(std::move(group));
    return *this;
}
Command& Command::subcommand(Command command) {
    subcommands_.push_back(std::move(command));
    return *this;
}
Command& Command::subcommand_required(bool yes) {
    subcommand_required_ = yes;
    return *this;
}
Command& Command::arg_required_else_help(bool yes) {
    arg_required_else_help_ = yes;
    return *this;
}
Command& Command::args_conflict_with_subcommands(bool yes) {
    args_conflict_with_subcommands_ = yes;
    return *this;
}

Command& Command::hidden(bool yes) {
    hidden_ = yes;
    return *this;
}
Command& Command::deferred(std::function<void(Command&)> fill) {
    deferred_ = std::move(fill);
    return *this;
}

void Command::fill_deferred() {
    if (deferred_) {
        auto fill = std::move(deferred_);
        deferred_ = nullptr;
        fill(*this);
    }
}

const std::vector<Arg>& Command::get_args() const { return args_; }
const std::vector<ArgGroup>& Command::get_groups() const { return groups_; }
const std::vector<Command>& Command::get_subcommands() const { return subcommands_; }
std::vector<Command>& Command::subcommands_mut() { return subcommands_; }

const Command* Command::find_subcommand(std::string_view name) const {
    for (const Command& c : subcommands_) {
        if (c.name_ == name) return &c;
    }
    return nullptr;
}
Command* Command::find_subcommand_mut(std::string_view name) {
    for (Command& c : subcommands_) {
        if (c.name_ == name) return &c;
    }
    return nullptr;
}
const Arg* Command::find_arg(std::string_view id) const {
    for (const Arg& a : args_) {
        if (a.id() == id) return &a;
    }
    return nullptr;
}
bool Command::has_subcommands() const { return !subcommands_.empty(); }

void Command::build() {
    if (built_) return;
    fill_deferred();
    built_ = true;
    for (const Arg& g : inherited_) {
        if (!find_arg(g.id())) args_.push_back(g);
    }
    inherited_.clear();

    std::vector<Arg> globals;
    for (const Arg& a : args_) {
        if (a.is_global()) globals.push_back(a);
    }
    if (!find_arg("help")) {
        args_.push_back(Arg("help").long_name("help").short_name('h').help("Print help").action(ArgAction::Help));
    }
    if (!version_.empty() && !find_arg("version")) {
        args_.push_back(Arg("version").long_name("version").short_name('V').help("Print version").action(ArgAction::Version));
    }
    for (Arg& a : args_) {
        if (!a.default_values_.empty()) continue;
        switch (a.action_) {
            case ArgAction::SetTrue: a.default_values_.push_back("false"); break;
            case ArgAction::SetFalse: a.default_values_.push_back("true"); break;
            case ArgAction::Count: a.default_values_.push_back("0"); break;
            default: break;
        }
    }
    if (!subcommands_.empty() && !find_subcommand("help")) {
        Command help("help");
        help.about("Print this message or the help of the given subcommand(s)");
        help.args_.push_back(Arg("subcommand").value_name("COMMAND").action(ArgAction::Append).num_args(1, 0));
        help.built_ = true;
        subcommands_.push_back(std::move(help));
    }
    for (Command& sub : subcommands_) {
        if (!sub.built_) {
            for (const Arg& g : globals) sub.inherited_.push_back(g);
        }
    }
}

void Command::build_all() {
    build();
    for (Command& sub : subcommands_) sub.build_all();
}

// ---- Usage and help ----------------------------------------------------------

namespace {

bool is_help_or_version(const Arg& a) {
    return a.get_action() == ArgAction::Help || a.get_action() == ArgAction::Version;
}

std::string positional_usage(const Arg& a) {
    std::string name = a.get_value_name();
    std::string out = a.is_required() ? "<" + name + ">" : "[" + name + "]";
    if (a.is_multiple()) out += "...";
    return out;
}

std::string option_spec(const Arg& a) {
    std::string out;
    if (a.get_long()) {
        out = "--" + *a.get_long();
    } else if (a.get_short()) {
        out = std::string("-") + *a.get_short();
    }
    if (a.takes_value()) {
        out += " <" + a.get_value_name() + ">";
        if (a.get_max_values() == 0 || a.get_max_values() >= 2) out += "...";
    }
    return out;
}

std::string spec_values(const Arg& a) {
    std::vector<std::string> parts;
    if (a.get_env()) {
        const std::string value = a.is_hide_env_value() ? "" : "=" + a.get_env_value().value_or("");
        parts.push_back("[env: " + *a.get_env() + value + "]");
    }
    if (a.takes_value() && !a.get_default_values().empty()) {
        parts.push_back("[default: " + text::join(a.get_default_values(), ",") + "]");
    }
    if (a.takes_value() && !a.get_possible_values().empty()) {
        parts.push_back("[possible values: " + text::join(a.get_possible_values(), ", ") + "]");
    }
    return text::join(parts, " ");
}

constexpr std::size_t kWidth = 100;

// Appends "  {left}{pad}  {text}\n", wrapping `text` at word boundaries so that
// lines stay within kWidth columns; continuation lines start under the text.
void write_entry(std::string& out, const std::string& left, std::size_t left_width, const std::string& text) {
    std::string line = "  " + left;
    std::size_t column = 2 + left_width + 2;
    if (text.empty()) {
        out += line;
        out += '\n';
        return;
    }
    line.append(column - 2 - text::width(left), ' ');
    std::size_t avail = kWidth > column + 20 ? kWidth - column : 40;
    std::vector<std::string> lines = text::wrap(text, avail);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0) {
            out += line + lines[i];
        } else {
            out += std::string(column, ' ') + lines[i];
        }
        out += '\n';
    }
}

}  // namespace

std::string Command::render_usage(std::string_view path) const {
    std::string out(path);
    if (!out.empty()) out += ' ';
    out += name_;
    bool has_options = false;
    std::vector<std::string> required_options;
    std::vector<std::string> positionals;
    for (const Arg& a : args_) {
        if (a.is_hidden()) continue;
        if (a.is_positional()) {
            positionals.push_back(positional_usage(a));
        } else if (a.is_required()) {
            required_options.push_back(option_spec(a));
        } else if (!is_help_or_version(a)) {
            has_options = true;
        }
    }
    if (has_options) out += " [OPTIONS]";
    for (const std::string& o : required_options) out += " " + o;
    for (const std::string& p : positionals) out += " " + p;
    if (!subcommands_.empty()) out += subcommand_required_ ? " <COMMAND>" : " [COMMAND]";
    return out;
}

std::string Command::render_help(std::string_view path) const {
    std::string out;
    if (!about_.empty()) out += about_ + "\n\n";
    out += "Usage: " + render_usage(path) + "\n";

    std::vector<const Command*> subs;
    for (const Command& c : subcommands_) {
        if (!c.is_hidden()) subs.push_back(&c);
    }
    if (!subs.empty()) {
        std::size_t longest = 0;
        for (const Command* c : subs) longest = std::max(longest, text::width(c->get_name()));
        out += "\nCommands:\n";
        for (const Command* c : subs) write_entry(out, c->get_name(), longest, c->get_about());
    }

    std::vector<const Arg*> positionals, options;
    for (const Arg& a : args_) {
        if (a.is_hidden()) continue;
        (a.is_positional() ? positionals : options).push_back(&a);
    }
    if (!positionals.empty()) {
        std::size_t longest = 0;
        for (const Arg* a : positionals) longest = std::max(longest, text::width(positional_usage(*a)));
        out += "\nArguments:\n";
        for (const Arg* a : positionals) {
            std::string help = a->get_help();
            std::string extra = spec_values(*a);
            if (!extra.empty()) help = help.empty() ? extra : help + " " + extra;
            write_entry(out, positional_usage(*a), longest, help);
        }
    }
    if (!options.empty()) {
        std::size_t longest = 0;
        std::vector<std::string> specs;
        for (const Arg* a : options) {
            std::string spec = a->get_short() ? std::string("-") + *a->get_short() + (a->get_long() ? ", " : "")
                                              : std::string("    ");
            if (a->get_long()) {
                spec += "--" + *a->get_long();
            }
            if (a->takes_value()) {
                spec += " <" + a->get_value_name() + ">";
                if (a->get_max_values() == 0 || a->get_max_values() >= 2) spec += "...";
            }
            longest = std::max(longest, text::width(spec));
            specs.push_back(std::move(spec));
        }
        out += "\nOptions:\n";
        for (std::size_t i = 0; i < options.size(); ++i) {
            std::string help = options[i]->get_help();
            std::string extra = spec_values(*options[i]);
            if (!extra.empty()) help = help.empty() ? extra : help + " " + extra;
            write_entry(out, specs[i], longest, help);
        }
    }
    if (!after_help_.empty()) {
        out += "\n" + after_help_;
        if (after_help_.back() != '\n') out += "\n";
    }
    return out;
}

}  // namespace wm::cli
