#include <algorithm>
#include <set>
#include <utility>

#include "wm/cli/cli.hpp"
#include "text.hpp"
#include "wm/core/utf8.hpp"

namespace wm::cli {

// ---- ArgMatches --------------------------------------------------------------

ArgMatches::ArgMatches(const ArgMatches& other)
    : args_(other.args_),
      subcommand_name_(other.subcommand_name_),
      subcommand_(other.subcommand_ ? std::make_unique<ArgMatches>(*other.subcommand_) : nullptr) {}

ArgMatches& ArgMatches::operator=(const ArgMatches& other) {
    if (this != &other) {
        args_ = other.args_;
        subcommand_name_ = other.subcommand_name_;
        subcommand_ = other.subcommand_ ? std::make_unique<ArgMatches>(*other.subcommand_) : nullptr;
    }
    return *this;
}

const MatchedArg* ArgMatches::find(std::string_view id) const {
    auto it = args_.find(id);
    return it == args_.end() ? nullptr : &it->second;
}

bool ArgMatches::contains(std::string_view id) const {
    const MatchedArg* m = find(id);
    return m != nullptr && !m->values.empty();
}

std::optional<std::string> ArgMatches::get_one(std::string_view id) const {
    const MatchedArg* m = find(id);
    if (m == nullptr || m->values.empty()) return std::nullopt;
    return m->values.front();
}

std::vector<std::string> ArgMatches::get_many(std::string_view id) const {
    const MatchedArg* m = find(id);
    return m == nullptr ? std::vector<std::string>{} : m->values;
}

bool ArgMatches::get_flag(std::string_view id) const {
    auto v = get_one(id);
    return v && *v == "true";
}

std::size_t ArgMatches::get_count(std::string_view id) const {
    auto v = get_one(id);
    if (!v) return 0;
    return static_cast<std::size_t>(std::stoull(*v));
}

std::optional<ValueSource> ArgMatches::value_source(std::string_view id) const {
    const MatchedArg* m = find(id);
    if (m == nullptr || m->values.empty()) return std::nullopt;
    return m->source;
}

bool ArgMatches::is_present(std::string_view id) const {
    const MatchedArg* m = find(id);
    return m != nullptr && m->source == ValueSource::CommandLine;
}

std::optional<std::string_view> ArgMatches::subcommand_name() const {
    if (!subcommand_) return std::nullopt;
    return std::string_view(subcommand_name_);
}

const ArgMatches* ArgMatches::subcommand_matches(std::string_view name) const {
    if (!subcommand_ || subcommand_name_ != name) return nullptr;
    return subcommand_.get();
}

void ArgMatches::set_subcommand(std::string name, ArgMatches matches) {
    subcommand_name_ = std::move(name);
    subcommand_ = std::make_unique<ArgMatches>(std::move(matches));
}

// ---- Errors --------------------------------------------------------------------

ParseError::ParseError(ErrorKind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

Error ParseError::make(ErrorKind kind, std::string text) {
    auto payload = std::make_shared<const ParseError>(kind, std::move(text));
    std::string_view message = payload->text();
    if (message.starts_with("error: ")) message.remove_prefix(7);
    if (message.ends_with('\n')) message.remove_suffix(1);
    return Error(std::string(message), payload->use_stderr() ? wm::ErrorKind::Usage : wm::ErrorKind::Plain, payload);
}

Error ParseError::raw(ErrorKind kind, std::string_view message) {
    return make(kind, "error: " + std::string(message) + "\n");
}

bool ParseError::use_stderr() const {
    return kind_ != ErrorKind::DisplayHelp && kind_ != ErrorKind::DisplayVersion;
}

int ParseError::exit_code() const { return use_stderr() ? 2 : 0; }

void throw_missing_argument(std::string_view id) {
    throw ParseError::raw(ErrorKind::MissingRequiredArgument,
                          "the following required argument was not provided: " + std::string(id));
}

void throw_missing_subcommand() {
    throw ParseError::raw(ErrorKind::MissingSubcommand, "a subcommand is required but one was not provided");
}

void throw_unrecognized_subcommand(std::string_view name) {
    throw ParseError::raw(ErrorKind::InvalidSubcommand, "the subcommand '" + std::string(name) + "' wasn't recognized");
}

namespace {

constexpr const char* kMoreInfo = "\nFor more information, try '--help'.\n";

}  // namespace

std::string invalid_value_text(std::string_view value, std::string_view arg_display,
                               const std::vector<std::string>& possible) {
    std::string out = "error: invalid value '" + utf8::lossy(value) + "' for '" + std::string(arg_display) + "'\n";
    if (!possible.empty()) out += "  [possible values: " + text::join(possible, ", ") + "]\n";
    out += kMoreInfo;
    return out;
}

// ---- Parser --------------------------------------------------------------------

namespace {

struct Level {
    Command* cmd = nullptr;
    std::string parent_path;  // words before this command's name
    ArgMatches matches;
    std::size_t words = 0;       // words seen after the command word
    std::size_t positional = 0;  // index among the positional arguments
    std::size_t positional_taken = 0;
};

class Parser {
public:
    Parser(Command& root, const std::vector<std::string>& words) : words_(words) {
        root.build();
        levels_.push_back(Level{&root, "", {}, 0, 0, 0});
    }

    ArgMatches run();

private:
    Level& cur() { return levels_.back(); }
    std::string path_of(const Level& l) const {
        return l.parent_path.empty() ? l.cmd->get_name() : l.parent_path + " " + l.cmd->get_name();
    }
    std::string usage(const Level& l) const { return l.cmd->render_usage(l.parent_path); }

    [[noreturn]] void fail_with_usage(ErrorKind kind, const std::string& message, const std::string& tip = "") {
        std::string text = "error: " + message + "\n";
        if (!tip.empty()) text += "\n  tip: " + tip + "\n";
        throw ParseError::make(kind, text + "\nUsage: " + usage(cur()) + "\n" + kMoreInfo);
    }
    // "a similar subcommand exists: 'x'" for the names most like `word`.
    static std::string tip_for(std::string_view what, std::string_view word, const std::vector<std::string>& names) {
        std::vector<std::string> close = text::similar(word, names);
        if (close.empty()) return "";
        if (close.size() == 1) return "a similar " + std::string(what) + " exists: '" + close[0] + "'";
        std::vector<std::string> quoted;
        for (const std::string& c : close) quoted.push_back("'" + c + "'");
        return "some similar " + std::string(what) + "s exist: " + text::join(quoted, ", ");
    }
    std::string subcommand_tip(std::string_view word) {
        std::vector<std::string> names;
        for (const Command& c : cur().cmd->get_subcommands()) {
            if (!c.is_hidden()) names.push_back(c.get_name());
        }
        return tip_for("subcommand", word, names);
    }
    std::string long_option_tip(std::string_view name) {
        std::vector<std::string> names;
        for (const Arg& a : cur().cmd->get_args()) {
            if (a.get_long() && !a.is_hidden()) names.push_back(*a.get_long());
        }
        std::string tip = tip_for("argument", name, names);
        if (tip.empty()) return tip;
        // Name the options as typed.
        std::vector<std::string> close = text::similar(name, names);
        std::vector<std::string> quoted;
        for (const std::string& c : close) quoted.push_back("'--" + c + "'");
        return (close.size() == 1 ? "a similar argument exists: " : "some similar arguments exist: ") + text::join(quoted, ", ");
    }
    [[noreturn]] void fail_plain(ErrorKind kind, const std::string& message) {
        throw ParseError::make(kind, "error: " + message + "\n" + kMoreInfo);
    }

    const Arg* find_long(std::string_view name) {
        for (const Arg& a : cur().cmd->get_args()) {
            if (a.get_long() && *a.get_long() == name) return &a;
        }
        return nullptr;
    }
    const Arg* find_short(char name) {
        for (const Arg& a : cur().cmd->get_args()) {
            if (a.get_short() && *a.get_short() == name) return &a;
        }
        return nullptr;
    }
    std::vector<const Arg*> positionals() {
        std::vector<const Arg*> out;
        for (const Arg& a : cur().cmd->get_args()) {
            if (a.is_positional()) out.push_back(&a);
        }
        return out;
    }

    bool looks_like_option(std::string_view word) const {
        return word.size() > 1 && word[0] == '-';
    }
    static bool is_number(std::string_view word) {
        if (word.empty()) return false;
        std::size_t i = (word[0] == '-' || word[0] == '+') ? 1 : 0;
        if (i >= word.size()) return false;
        bool digit = false, dot = false;
        for (; i < word.size(); ++i) {
            if (word[i] >= '0' && word[i] <= '9') {
                digit = true;
            } else if (word[i] == '.' && !dot) {
                dot = true;
            } else {
                return false;
            }
        }
        return digit;
    }
    bool can_be_value(const Arg& a, std::string_view word) const {
        if (word == "--") return false;
        if (!looks_like_option(word)) return true;
        if (a.get_allow_hyphen_values()) return true;
        return a.get_allow_negative_numbers() && is_number(word);
    }

    [[noreturn]] void show_help(const Level& l, ErrorKind kind) {
        throw ParseError::make(kind, l.cmd->render_help(l.parent_path));
    }

    void add_values(const Arg& a, std::vector<std::string> values);
    void flag(const Arg& a, std::optional<std::string_view> inline_value);
    std::size_t option(const Arg& a, std::optional<std::string> inline_value, std::size_t next);
    bool positional_word(const std::string& word);
    void help_subcommand(std::size_t next);
    void finish_level(Level& l, bool has_sub);
    void check_subcommand_conflicts() const;
    void apply_defaults(Level& l, bool include_globals);

    const std::vector<std::string>& words_;
    std::vector<Level> levels_;
};

void Parser::add_values(const Arg& a, std::vector<std::string> values) {
    std::vector<std::string> split;
    for (std::string& v : values) {
        if (a.get_value_delimiter()) {
            std::size_t start = 0;
            while (true) {
                std::size_t end = v.find(*a.get_value_delimiter(), start);
                split.push_back(v.substr(start, end == std::string::npos ? std::string::npos : end - start));
                if (end == std::string::npos) break;
                start = end + 1;
            }
        } else {
            split.push_back(std::move(v));
        }
    }
    for (const std::string& v : split) {
        const auto& pv = a.get_possible_values();
        if (!pv.empty() && std::find(pv.begin(), pv.end(), v) == pv.end()) {
            throw ParseError::make(ErrorKind::InvalidValue, invalid_value_text(v, a.display_name(), pv));
        }
        if (auto reason = a.check_value(v)) {
            fail_plain(ErrorKind::ValueValidation,
                       "invalid value '" + utf8::lossy(v) + "' for '" + a.display_name() + "': " + *reason);
        }
    }
    MatchedArg& m = cur().matches.args_mut()[a.id()];
    if (m.source == ValueSource::CommandLine && m.occurrences > 0 && a.get_action() != ArgAction::Append &&
        !(a.is_positional() && a.is_multiple())) {
        fail_with_usage(ErrorKind::ArgumentConflict, "the argument '" + a.display_name() + "' cannot be used multiple times");
    }
    if (m.source != ValueSource::CommandLine) m.values.clear();
    m.source = ValueSource::CommandLine;
    m.occurrences += 1;
    for (std::string& v : split) m.values.push_back(std::move(v));
}

void Parser::flag(const Arg& a, std::optional<std::string_view> inline_value) {
    if (inline_value) {
        fail_with_usage(ErrorKind::TooManyValues, "unexpected value '" + utf8::lossy(*inline_value) + "' for '" +
                                                      a.display_name() + "' found; no more were expected");
    }
    if (a.get_action() == ArgAction::Help) show_help(cur(), ErrorKind::DisplayHelp);
    if (a.get_action() == ArgAction::Version) {
        throw ParseError::make(ErrorKind::DisplayVersion, cur().cmd->get_name() + " " + cur().cmd->get_version() + "\n");
    }
    MatchedArg& m = cur().matches.args_mut()[a.id()];
    if (a.get_action() == ArgAction::Count) {
        std::size_t n = m.source == ValueSource::CommandLine ? m.occurrences + 1 : 1;
        m.values = {std::to_string(n)};
        m.occurrences = n;
        m.source = ValueSource::CommandLine;
        return;
    }
    if (m.source == ValueSource::CommandLine && m.occurrences > 0) {
        fail_with_usage(ErrorKind::ArgumentConflict, "the argument '" + a.display_name() + "' cannot be used multiple times");
    }
    m.values = {a.get_action() == ArgAction::SetTrue ? "true" : "false"};
    m.occurrences = 1;
    m.source = ValueSource::CommandLine;
}

std::size_t Parser::option(const Arg& a, std::optional<std::string> inline_value, std::size_t next) {
    std::vector<std::string> values;
    if (inline_value) {
        values.push_back(std::move(*inline_value));
    }
    std::size_t max = a.get_max_values();
    while (next < words_.size() && (max == 0 || values.size() < max) && (values.empty() || !inline_value)) {
        const std::string& w = words_[next];
        if (!can_be_value(a, w)) break;
        // A later word that names a subcommand ends an unbounded list.
        if (!values.empty() && cur().cmd->find_subcommand(w)) break;
        values.push_back(w);
        ++next;
        if (max == 1) break;
    }
    if (values.size() < std::max<std::size_t>(a.get_min_values(), 1)) {
        std::string msg = "a value is required for '" + a.display_name() + "' but none was supplied";
        if (!a.get_possible_values().empty()) msg += "\n  [possible values: " + text::join(a.get_possible_values(), ", ") + "]";
        fail_plain(ErrorKind::TooFewValues, msg);
    }
    add_values(a, std::move(values));
    return next;
}

bool Parser::positional_word(const std::string& word) {
    Level& l = cur();
    auto pos = positionals();
    while (l.positional < pos.size()) {
        const Arg& a = *pos[l.positional];
        if (!a.takes_value()) {
            ++l.positional;
            continue;
        }
        add_values(a, {word});
        ++l.positional_taken;
        std::size_t max = a.get_max_values();
        if (max != 0 && l.positional_taken >= max) {
            ++l.positional;
            l.positional_taken = 0;
        }
        return true;
    }
    return false;
}

void Parser::help_subcommand(std::size_t next) {
    // `help [COMMAND]...`: the help of the command named by the words.
    Level target = levels_[levels_.size() - 1];
    Command* cmd = target.cmd;
    std::string parent = target.parent_path;
    for (; next < words_.size(); ++next) {
        const std::string& w = words_[next];
        if (looks_like_option(w)) continue;
        Command* sub = cmd->find_subcommand_mut(w);
        if (sub == nullptr || w == "help") {
            if (sub != nullptr) break;
            fail_with_usage(ErrorKind::InvalidSubcommand, "the subcommand '" + utf8::lossy(w) + "' wasn't recognized");
        }
        parent = parent.empty() ? cmd->get_name() : parent + " " + cmd->get_name();
        sub->build();
        cmd = sub;
    }
    throw ParseError::make(ErrorKind::DisplayHelp, cmd->render_help(parent));
}

// After a parse that succeeded otherwise: the first own argument given on a
// command whose arguments may not go with a subcommand, when it has one.
void Parser::check_subcommand_conflicts() const {
    for (std::size_t k = 0; k + 1 < levels_.size(); ++k) {
        const Command& cmd = *levels_[k].cmd;
        if (!cmd.is_args_conflict_with_subcommands()) continue;
        for (const Arg& a : cmd.get_args()) {
            if (a.is_global() || a.get_action() == ArgAction::Help || a.get_action() == ArgAction::Version) continue;
            const MatchedArg* m = levels_[k].matches.find(a.id());
            if (m == nullptr || m->source != ValueSource::CommandLine) continue;
            std::string shown = a.get_long() ? "--" + *a.get_long() : a.display_name();
            throw ParseError::raw(ErrorKind::ArgumentConflict, "the argument '" + shown +
                                                                   "' cannot be used with the subcommand '" +
                                                                   levels_[k + 1].cmd->get_name() + "'");
        }
    }
}

void Parser::apply_defaults(Level& l, bool include_globals) {
    for (const Arg& a : l.cmd->get_args()) {
        if (a.is_global() != include_globals) continue;
        MatchedArg& m = l.matches.args_mut()[a.id()];
        if (m.source == ValueSource::CommandLine && !m.values.empty()) continue;
        if (a.get_env() && a.get_env_value()) {
            const std::string& v = *a.get_env_value();
            if (a.takes_value()) {
                m.values = {v};
            } else {
                bool falsy = v.empty() || v == "0" || v == "false" || v == "no" || v == "off" || v == "n" || v == "f";
                bool value = a.get_action() == ArgAction::SetFalse ? falsy : !falsy;
                m.values = {value ? "true" : "false"};
            }
            m.source = ValueSource::Env;
        } else if (!a.get_default_values().empty()) {
            m.values = a.get_default_values();
            m.source = ValueSource::Default;
        }
        if (m.values.empty()) l.matches.args_mut().erase(a.id());
    }
}

void Parser::finish_level(Level& l, bool has_sub) {
    const Command& cmd = *l.cmd;
    if (l.words == 0 && cmd.is_arg_required_else_help() && !has_sub) {
        show_help(l, ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand);
    }
    apply_defaults(l, false);
    // Given on the command line or taken from the environment; defaults do not count.
    auto present = [&](std::string_view id) {
        auto source = l.matches.value_source(id);
        return source == ValueSource::CommandLine || source == ValueSource::Env;
    };
    auto given_or_default = [&](std::string_view id) { return l.matches.contains(id); };

    // Conflicts between given arguments, declared on either side.
    for (const Arg& a : cmd.get_args()) {
        if (!present(a.id())) continue;
        for (const Arg& b : cmd.get_args()) {
            if (&a == &b || !present(b.id())) continue;
            const auto& ac = a.get_conflicts();
            const auto& bc = b.get_conflicts();
            if (std::find(ac.begin(), ac.end(), b.id()) != ac.end() || std::find(bc.begin(), bc.end(), a.id()) != bc.end()) {
                fail_with_usage(ErrorKind::ArgumentConflict,
                                "the argument '" + a.display_name() + "' cannot be used with '" + b.display_name() + "'");
            }
        }
    }
    for (const ArgGroup& g : cmd.get_groups()) {
        if (g.multiple) continue;
        const Arg* first = nullptr;
        for (const std::string& id : g.args) {
            if (!present(id)) continue;
            const Arg* a = cmd.find_arg(id);
            if (first == nullptr) {
                first = a;
            } else {
                fail_with_usage(ErrorKind::ArgumentConflict, "the argument '" + (first ? first->display_name() : id) +
                                                                 "' cannot be used with '" + (a ? a->display_name() : id) + "'");
            }
        }
    }

    // Required arguments and groups.
    std::vector<std::string> missing;
    for (const Arg& a : cmd.get_args()) {
        if (!a.is_required() || given_or_default(a.id())) continue;
        bool excused = std::any_of(a.get_required_unless().begin(), a.get_required_unless().end(),
                                   [&](const std::string& id) { return present(id); });
        if (!excused) missing.push_back(a.id());
    }
    for (const Arg& a : cmd.get_args()) {
        if (!present(a.id())) continue;
        for (const std::string& id : a.get_requires()) {
            if (present(id)) continue;
            if (std::find(missing.begin(), missing.end(), id) == missing.end()) missing.push_back(id);
        }
    }
    for (const ArgGroup& g : cmd.get_groups()) {
        if (!g.required) continue;
        bool any = std::any_of(g.args.begin(), g.args.end(), [&](const std::string& id) { return present(id); });
        if (any) continue;
        std::vector<std::string> names;
        for (const std::string& id : g.args) {
            const Arg* a = cmd.find_arg(id);
            if (a == nullptr) continue;
            names.push_back(a->display_name());
        }
        missing.push_back("<" + text::join(names, "|") + ">");
    }
    if (missing.size() == 1) {
        fail_with_usage(ErrorKind::MissingRequiredArgument, "the following required argument was not provided: " + missing[0]);
    }
    if (missing.size() > 1) {
        std::string msg = "the following required arguments were not provided:";
        for (const std::string& m : missing) msg += "\n  " + m;
        fail_with_usage(ErrorKind::MissingRequiredArgument, msg);
    }

    if (!has_sub && cmd.is_subcommand_required()) {
        std::vector<std::string> names;
        for (const Command& c : cmd.get_subcommands()) {
            if (!c.is_hidden()) names.push_back(c.get_name());
        }
        fail_with_usage(ErrorKind::MissingSubcommand,
                        "a subcommand is required but one was not provided\n  [subcommands: " + text::join(names, ", ") + "]");
    }
}

ArgMatches Parser::run() {
    bool trailing = false;
    std::size_t i = 1;
    while (i < words_.size()) {
        const std::string& w = words_[i];
        Level& l = cur();
        ++l.words;
        if (!trailing && w == "--") {
            trailing = true;
            ++i;
            continue;
        }
        if (!trailing && w.size() > 2 && w[0] == '-' && w[1] == '-') {
            std::string name = w.substr(2);
            std::optional<std::string> inline_value;
            if (auto eq = name.find('='); eq != std::string::npos) {
                inline_value = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
            const Arg* a = find_long(name);
            if (a == nullptr) {
                fail_with_usage(ErrorKind::UnknownArgument, "unexpected argument '" + utf8::lossy(w) + "' found",
                                long_option_tip(name));
            }
            if (a->takes_value()) {
                i = option(*a, std::move(inline_value), i + 1);
            } else {
                flag(*a, inline_value);
                ++i;
            }
            continue;
        }
        bool negative_positional = false;
        if (!trailing && looks_like_option(w) && is_number(w)) {
            auto pos = positionals();
            if (l.positional < pos.size() && pos[l.positional]->get_allow_negative_numbers()) negative_positional = true;
        }
        if (!trailing && looks_like_option(w) && !negative_positional) {
            std::size_t next = i + 1;
            for (std::size_t j = 1; j < w.size(); ++j) {
                const Arg* a = find_short(w[j]);
                if (a == nullptr) {
                    fail_with_usage(ErrorKind::UnknownArgument,
                                    "unexpected argument '-" + utf8::lossy(std::string_view(w).substr(j, 1)) + "' found");
                }
                if (!a->takes_value()) {
                    flag(*a, std::nullopt);
                    continue;
                }
                std::string rest = w.substr(j + 1);
                if (!rest.empty() && rest[0] == '=') rest.erase(0, 1);
                if (!rest.empty() || j + 1 < w.size()) {
                    next = option(*a, rest, i + 1);
                } else {
                    next = option(*a, std::nullopt, i + 1);
                }
                break;
            }
            i = next;
            continue;
        }
        // A plain word: a subcommand, a positional value, or a mistake.
        if (!trailing && l.cmd->has_subcommands()) {
            if (w == "help" && l.cmd->find_subcommand("help")) {
                help_subcommand(i + 1);
            }
            if (Command* sub = l.cmd->find_subcommand_mut(w)) {
                --l.words;
                finish_level(l, true);
                sub->build();
                Level next_level;
                next_level.cmd = sub;
                next_level.parent_path = path_of(l);
                levels_.push_back(std::move(next_level));
                ++i;
                continue;
            }
        }
        if (positional_word(w)) {
            ++i;
            continue;
        }
        if (l.cmd->has_subcommands() && !trailing) {
            fail_with_usage(ErrorKind::InvalidSubcommand, "the subcommand '" + utf8::lossy(w) + "' wasn't recognized",
                            subcommand_tip(w));
        }
        fail_with_usage(ErrorKind::UnknownArgument, "unexpected argument '" + utf8::lossy(w) + "' found");
    }
    finish_level(cur(), false);

    // Global arguments: the value given deepest wins; every level sees it.
    std::set<std::string> global_ids;
    for (const Level& l : levels_) {
        for (const Arg& a : l.cmd->get_args()) {
            if (a.is_global()) global_ids.insert(a.id());
        }
    }
    for (const std::string& id : global_ids) {
        const MatchedArg* given = nullptr;
        for (const Level& l : levels_) {
            if (const MatchedArg* m = l.matches.find(id); m && m->source == ValueSource::CommandLine) given = m;
        }
        if (given == nullptr) continue;
        MatchedArg copy = *given;
        for (Level& l : levels_) l.matches.args_mut()[id] = copy;
    }
    for (Level& l : levels_) apply_defaults(l, true);
    check_subcommand_conflicts();

    // Fold the levels into one tree of matches.
    ArgMatches result = std::move(levels_.back().matches);
    for (std::size_t k = levels_.size() - 1; k > 0; --k) {
        ArgMatches parent = std::move(levels_[k - 1].matches);
        parent.set_subcommand(levels_[k].cmd->get_name(), std::move(result));
        result = std::move(parent);
    }
    return result;
}

}  // namespace

Expected<ArgMatches> parse(Command& root, const std::vector<std::string>& words) {
    try {
        Parser parser(root, words);
        return parser.run();
    } catch (Error& e) {
        return std::move(e);
    }
}

}  // namespace wm::cli
