// A recursive-descent parser for the Logstash configuration grammar, written
// as a parsing-expression grammar: ordered choice, greedy repetition, and the
// position restored whenever a rule fails. A failing terminal never stops the
// parse by itself; it records what it expected, and only the records at the
// furthest failed position survive. That set, in byte order, is the syntax
// error's "Expected one of ..." list.
//
// Every rule takes the parser state and returns its node, or nothing with the
// position left where the rule started.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "checks.hpp"
#include "conditions.hpp"
#include "wm/core/utf8.hpp"
#include "wm/importers/logstash/parser.hpp"

namespace wm::importers::logstash {

namespace {

// What a failing terminal expected. Each has one fixed text; the set of them
// is a bit mask, so recording a failure never allocates.
enum class Expect : std::uint8_t {
    Hash, LBrace, RBrace, LBracket, RBracket, LParen, RParen, Comma, Slash, Bang, Arrow,
    Input, Filter, Output, If, Else, In, Not, And, Or, Xor, Nand,
    Eq, Ne, Le, Ge, Lt, Gt, Match, NoMatch,
    Whitespace, LineFeed, NameChar, WordStart, WordChar, DoubleQuote, SingleQuote, Minus, Digit,
    SelectorChar, RegexpEnd, EndOfInput,
    Count
};

constexpr std::size_t kExpectCount = static_cast<std::size_t>(Expect::Count);
static_assert(kExpectCount <= 64);

struct ExpectText {
    std::string_view shown;    // as listed in the error
    std::string_view literal;  // the literal matched, for literals
};

constexpr std::array<ExpectText, kExpectCount> kExpect{{
    {"\"#\"", "#"},
    {"\"{\"", "{"},
    {"\"}\"", "}"},
    {"\"[\"", "["},
    {"\"]\"", "]"},
    {"\"(\"", "("},
    {"\")\"", ")"},
    {"\",\"", ","},
    {"\"/\"", "/"},
    {"\"!\"", "!"},
    {"\"=>\"", "=>"},
    {"\"input\"", "input"},
    {"\"filter\"", "filter"},
    {"\"output\"", "output"},
    {"\"if\"", "if"},
    {"\"else\"", "else"},
    {"\"in\"", "in"},
    {"\"not \"", "not "},
    {"\"and\"", "and"},
    {"\"or\"", "or"},
    {"\"xor\"", "xor"},
    {"\"nand\"", "nand"},
    {"\"==\"", "=="},
    {"\"!=\"", "!="},
    {"\"<=\"", "<="},
    {"\">=\"", ">="},
    {"\"<\"", "<"},
    {"\">\"", ">"},
    {"\"=~\"", "=~"},
    {"\"!~\"", "!~"},
    {"[ \\t\\r\\n]", ""},
    {"[\\n]", ""},
    {"[A-Za-z0-9_-]", ""},
    {"[A-Za-z_]", ""},
    {"[A-Za-z0-9_]", ""},
    {"'\"'", ""},
    {"\"'\"", ""},
    {"\"-\"", ""},
    {"[0-9]", ""},
    {"[^\\]\\[,]", ""},
    {"'/'", ""},
    {"end of input", ""},
}};

constexpr std::uint64_t bit(Expect e) { return std::uint64_t{1} << static_cast<unsigned>(e); }

// Thrown when nesting passes the bound; caught by the entry.
struct NestingTooDeep {
    std::size_t offset;
};

struct LsclParser {
    std::string_view text;
    std::size_t position = 0;
    std::size_t furthest = 0;
    std::uint64_t expected = 0;
    std::size_t depth = 0;
    LsclConditionTable conditions;
    // Lists being gathered, innermost last (see ListBuilder).
    std::vector<LsclSetting> setting_stack;
    std::vector<LsclValue> value_stack;
    std::vector<LsclHashEntry> entry_stack;
    std::vector<LsclItem> item_stack;
    std::vector<LsclRvalue> rvalue_stack;

    bool at_end() const { return position >= text.size(); }
    char peek() const { return text[position]; }
};

// Gathers one list on a stack shared by every level and hands it out at its
// exact size: a list nested in an element is complete before the element is
// pushed, so each list's elements lie together at the top. Growing each list
// on its own would leave spare capacity all over a large file's tree and
// fragment the heap.
template <class T>
class ListBuilder {
public:
    explicit ListBuilder(std::vector<T>& stack) : stack_(stack), mark_(stack.size()) {}
    ~ListBuilder() { stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(mark_), stack_.end()); }
    ListBuilder(const ListBuilder&) = delete;
    ListBuilder& operator=(const ListBuilder&) = delete;

    void push(T value) { stack_.push_back(std::move(value)); }
    std::vector<T> take() {
        auto first = stack_.begin() + static_cast<std::ptrdiff_t>(mark_);
        std::vector<T> list(std::make_move_iterator(first), std::make_move_iterator(stack_.end()));
        stack_.erase(first, stack_.end());
        return list;
    }

private:
    std::vector<T>& stack_;
    std::size_t mark_;
};

// One level of nesting, opened at `at`.
class Nest {
public:
    Nest(LsclParser& p, std::size_t at) : p_(p) {
        if (p_.depth >= kLsclMaxNesting) throw NestingTooDeep{at};
        ++p_.depth;
    }
    ~Nest() { --p_.depth; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

private:
    LsclParser& p_;
};

void lscl_record_failure(LsclParser& p, std::size_t position, Expect what) {
    if (position > p.furthest) {
        p.furthest = position;
        p.expected = 0;
    }
    if (position == p.furthest) p.expected |= bit(what);
}

bool lscl_match_literal(LsclParser& p, Expect literal) {
    std::string_view lit = kExpect[static_cast<std::size_t>(literal)].literal;
    if (p.text.substr(p.position).starts_with(lit)) {
        p.position += lit.size();
        return true;
    }
    lscl_record_failure(p, p.position, literal);
    return false;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_word_start(char c) { return is_alpha(c) || c == '_'; }
bool is_word_char(char c) { return is_alpha(c) || is_digit(c) || c == '_'; }
bool is_name_char(char c) { return is_word_char(c) || c == '-'; }
bool is_selector_char(char c) { return c != ']' && c != '[' && c != ','; }

// A greedy run of one character class: the failure that ends it is recorded
// where it stops. Returns the number of bytes taken.
template <class Pred>
std::size_t lscl_run(LsclParser& p, Pred pred, Expect what) {
    std::size_t start = p.position;
    while (!p.at_end() && pred(p.peek())) ++p.position;
    lscl_record_failure(p, p.position, what);
    return p.position - start;
}

// `_`: white space and comments; never fails.
void lscl_skip_whitespace(LsclParser& p) {
    const std::string_view text = p.text;
    for (;;) {
        if (lscl_run(p, is_space, Expect::Whitespace) > 0) continue;
        if (p.at_end() || p.peek() != '#') {
            lscl_record_failure(p, p.position, Expect::Hash);
            return;
        }
        std::size_t end = text.find_first_of("\r\n", p.position + 1);
        if (end == std::string_view::npos) {
            p.position = text.size();
        } else if (text[end] == '\n') {
            p.position = end + 1;
        } else if (end + 1 < text.size() && text[end + 1] == '\n') {
            p.position = end + 2;
        } else {
            // A comment cut by a lone carriage return: `_` stops before its "#".
            lscl_record_failure(p, end, Expect::LineFeed);
            return;
        }
    }
}

std::optional<LsclValue> parse_lscl_value(LsclParser& p);
std::optional<LsclCondition> parse_lscl_condition(LsclParser& p);
std::vector<LsclItem> parse_lscl_items(LsclParser& p);

// A quoted string as a view of its raw content; callers copy it only when
// they keep it.
struct QuotedText {
    std::string_view content;
    char quote;

    LsclString copy() const { return LsclString{std::string(content), quote}; }
};

std::optional<QuotedText> parse_lscl_string(LsclParser& p) {
    const std::string_view text = p.text;
    const std::size_t start = p.position;
    if (p.at_end() || (p.peek() != '"' && p.peek() != '\'')) {
        lscl_record_failure(p, start, Expect::DoubleQuote);
        lscl_record_failure(p, start, Expect::SingleQuote);
        return std::nullopt;
    }
    const char quote = p.peek();
    const char stops[] = {quote, '\\'};
    std::size_t i = start + 1;
    for (;;) {
        i = text.find_first_of(std::string_view(stops, 2), i);
        if (i == std::string_view::npos) {
            lscl_record_failure(p, text.size(), quote == '"' ? Expect::DoubleQuote : Expect::SingleQuote);
            return std::nullopt;
        }
        if (text[i] == quote) break;
        // A backslash protects only the quote character that follows it.
        i += (i + 1 < text.size() && text[i + 1] == quote) ? 2 : 1;
    }
    p.position = i + 1;
    return QuotedText{text.substr(start + 1, i - start - 1), quote};
}

// A plugin keeps a quoted name with its quotes; a setting keeps the content.
std::optional<std::string_view> parse_lscl_name(LsclParser& p, bool keep_quotes) {
    const std::size_t start = p.position;
    if (lscl_run(p, is_name_char, Expect::NameChar) > 0) return p.text.substr(start, p.position - start);
    auto string = parse_lscl_string(p);
    if (!string) return std::nullopt;
    if (!keep_quotes) return string->content;
    return p.text.substr(start, p.position - start);
}

std::optional<std::string> parse_lscl_bareword(LsclParser& p) {
    const std::size_t start = p.position;
    if (p.at_end() || !is_word_start(p.peek())) {
        lscl_record_failure(p, start, Expect::WordStart);
        return std::nullopt;
    }
    ++p.position;
    if (lscl_run(p, is_word_char, Expect::WordChar) == 0) {
        p.position = start;
        return std::nullopt;
    }
    return std::string(p.text.substr(start, p.position - start));
}

std::optional<std::string> parse_lscl_number(LsclParser& p) {
    const std::size_t start = p.position;
    if (!p.at_end() && p.peek() == '-') {
        ++p.position;
    } else {
        lscl_record_failure(p, p.position, Expect::Minus);
    }
    if (lscl_run(p, is_digit, Expect::Digit) == 0) {
        p.position = start;
        return std::nullopt;
    }
    if (!p.at_end() && p.peek() == '.') {
        ++p.position;
        lscl_run(p, is_digit, Expect::Digit);
    }
    return std::string(p.text.substr(start, p.position - start));
}

// _ "=>" _ value, after a setting name or a hash key that began at `start`;
// on failure the position goes back to `start`.
std::optional<LsclValue> parse_lscl_assigned_value(LsclParser& p, std::size_t start) {
    lscl_skip_whitespace(p);
    if (lscl_match_literal(p, Expect::Arrow)) {
        lscl_skip_whitespace(p);
        if (auto value = parse_lscl_value(p)) return value;
    }
    p.position = start;
    return std::nullopt;
}

std::optional<LsclSetting> parse_lscl_setting(LsclParser& p) {
    const std::size_t start = p.position;
    auto name = parse_lscl_name(p, false);
    if (!name) return std::nullopt;
    auto value = parse_lscl_assigned_value(p, start);
    if (!value) return std::nullopt;
    return LsclSetting{std::string(*name), std::move(*value), start};
}

// Settings are separated by at least one white-space character; a comment
// right after a value ends the list.
std::vector<LsclSetting> parse_lscl_settings(LsclParser& p) {
    auto first = parse_lscl_setting(p);
    if (!first) return {};
    ListBuilder<LsclSetting> settings(p.setting_stack);
    settings.push(std::move(*first));
    for (;;) {
        const std::size_t before = p.position;
        if (lscl_run(p, is_space, Expect::Whitespace) == 0) break;
        lscl_skip_whitespace(p);
        auto next = parse_lscl_setting(p);
        if (!next) {
            p.position = before;
            break;
        }
        settings.push(std::move(*next));
    }
    return settings.take();
}

// name _ "{" _ settings _ "}". A plugin written as a value is one level of
// nesting; a plugin of a section or a conditional body is not.
std::optional<LsclPlugin> parse_lscl_plugin(LsclParser& p, bool as_value) {
    const std::size_t start = p.position;
    auto name = parse_lscl_name(p, true);
    if (!name) return std::nullopt;
    lscl_skip_whitespace(p);
    const std::size_t brace = p.position;
    if (lscl_match_literal(p, Expect::LBrace)) {
        std::optional<Nest> nest;
        if (as_value) nest.emplace(p, brace);
        lscl_skip_whitespace(p);
        auto settings = parse_lscl_settings(p);
        lscl_skip_whitespace(p);
        if (lscl_match_literal(p, Expect::RBrace)) return LsclPlugin{std::string(*name), std::move(settings), start};
    }
    p.position = start;
    return std::nullopt;
}

// open _ (item (_ separator _ item)*)? _ close, one level of nesting opened
// at `open`: the items, or nothing with the position restored. Without a
// separator, items follow each other after optional white space.
template <class T, class ParseItem>
std::optional<std::vector<T>> parse_lscl_list(LsclParser& p, std::vector<T>& stack, Expect open,
                                              std::optional<Expect> separator, Expect close, ParseItem parse_item) {
    const std::size_t start = p.position;
    if (!lscl_match_literal(p, open)) return std::nullopt;
    Nest nest(p, start);
    ListBuilder<T> items(stack);
    lscl_skip_whitespace(p);
    if (auto item = parse_item()) {
        items.push(std::move(*item));
        for (;;) {
            const std::size_t before = p.position;
            lscl_skip_whitespace(p);
            std::optional<T> next;
            if (!separator || lscl_match_literal(p, *separator)) {
                lscl_skip_whitespace(p);
                next = parse_item();
            }
            if (!next) {
                p.position = before;
                break;
            }
            items.push(std::move(*next));
        }
    }
    lscl_skip_whitespace(p);
    if (lscl_match_literal(p, close)) return items.take();
    p.position = start;
    return std::nullopt;
}

// "[" _ (value (_ "," _ value)*)? _ "]"
std::optional<LsclArray> parse_lscl_array(LsclParser& p) {
    auto elements = parse_lscl_list(p, p.value_stack, Expect::LBracket, Expect::Comma, Expect::RBracket,
                                    [&] { return parse_lscl_value(p); });
    if (!elements) return std::nullopt;
    return LsclArray{std::move(*elements)};
}

// (number / bareword / string) _ "=>" _ value
std::optional<LsclHashEntry> parse_lscl_hash_entry(LsclParser& p) {
    const std::size_t start = p.position;
    std::optional<LsclHashKey> key;
    if (auto number = parse_lscl_number(p)) {
        key = LsclNumber{std::move(*number)};
    } else if (auto word = parse_lscl_bareword(p)) {
        key = LsclBareword{std::move(*word)};
    } else if (auto string = parse_lscl_string(p)) {
        key = string->copy();
    } else {
        return std::nullopt;
    }
    auto value = parse_lscl_assigned_value(p, start);
    if (!value) return std::nullopt;
    return LsclHashEntry{std::move(*key), std::move(*value)};
}

// "{" _ (entry (_ entry)*)? _ "}"
std::optional<LsclHash> parse_lscl_hash(LsclParser& p) {
    auto entries = parse_lscl_list(p, p.entry_stack, Expect::LBrace, std::nullopt, Expect::RBrace,
                                   [&] { return parse_lscl_hash_entry(p); });
    if (!entries) return std::nullopt;
    return LsclHash{std::move(*entries)};
}

// plugin / bareword / string / number / array / hash
std::optional<LsclValue> parse_lscl_value(LsclParser& p) {
    if (auto plugin = parse_lscl_plugin(p, true)) return LsclValue{std::move(*plugin)};
    if (auto word = parse_lscl_bareword(p)) return LsclValue{LsclBareword{std::move(*word)}};
    if (auto string = parse_lscl_string(p)) return LsclValue{string->copy()};
    if (auto number = parse_lscl_number(p)) return LsclValue{LsclNumber{std::move(*number)}};
    if (auto array = parse_lscl_array(p)) return LsclValue{std::move(*array)};
    if (auto hash = parse_lscl_hash(p)) return LsclValue{std::move(*hash)};
    return std::nullopt;
}

// One or more "[" [^\]\[,]+ "]" elements.
bool parse_lscl_selector(LsclParser& p) {
    const std::size_t start = p.position;
    for (;;) {
        const std::size_t element = p.position;
        if (!lscl_match_literal(p, Expect::LBracket)) break;
        if (lscl_run(p, is_selector_char, Expect::SelectorChar) == 0 || !lscl_match_literal(p, Expect::RBracket)) {
            p.position = element;
            break;
        }
    }
    return p.position > start;
}

// "/" ... "/", where a backslash before "/" belongs to the content.
bool parse_lscl_regexp(LsclParser& p) {
    const std::size_t start = p.position;
    if (!lscl_match_literal(p, Expect::Slash)) return false;
    const std::string_view text = p.text;
    std::size_t i = p.position;
    for (;;) {
        i = text.find_first_of("/\\", i);
        if (i == std::string_view::npos) {
            lscl_record_failure(p, text.size(), Expect::RegexpEnd);
            p.position = start;
            return false;
        }
        if (text[i] == '/') break;
        i += (i + 1 < text.size() && text[i + 1] == '/') ? 2 : 1;
    }
    p.position = i + 1;
    return true;
}

std::optional<LsclRvalue> parse_lscl_rvalue(LsclParser& p);

// bareword _ "(" _ (rvalue (_ "," _ rvalue)*)? _ ")"
bool parse_lscl_method_call(LsclParser& p) {
    const std::size_t start = p.position;
    if (!parse_lscl_bareword(p)) return false;
    lscl_skip_whitespace(p);
    if (parse_lscl_list(p, p.rvalue_stack, Expect::LParen, Expect::Comma, Expect::RParen,
                        [&] { return parse_lscl_rvalue(p); })) {
        return true;
    }
    p.position = start;
    return false;
}

// string / number / selector / array / method call / regexp
std::optional<LsclRvalue> parse_lscl_rvalue(LsclParser& p) {
    const std::size_t start = p.position;
    if (parse_lscl_string(p)) return LsclRvalue{LsclRvalueKind::String, {}, start};
    if (auto number = parse_lscl_number(p)) return LsclRvalue{LsclRvalueKind::Number, std::move(*number), start};
    if (parse_lscl_selector(p)) return LsclRvalue{LsclRvalueKind::Selector, {}, start};
    if (parse_lscl_array(p)) return LsclRvalue{LsclRvalueKind::Array, {}, start};
    if (parse_lscl_method_call(p)) return LsclRvalue{LsclRvalueKind::MethodCall, {}, start};
    if (parse_lscl_regexp(p)) return LsclRvalue{LsclRvalueKind::Regexp, {}, start};
    return std::nullopt;
}

// "(" _ condition _ ")", the "(" at the position.
std::unique_ptr<LsclCondition> parse_lscl_group(LsclParser& p) {
    const std::size_t start = p.position;
    if (!lscl_match_literal(p, Expect::LParen)) return nullptr;
    Nest nest(p, start);
    lscl_skip_whitespace(p);
    if (auto inner = parse_lscl_condition(p)) {
        lscl_skip_whitespace(p);
        if (lscl_match_literal(p, Expect::RParen)) return std::make_unique<LsclCondition>(std::move(*inner));
    }
    p.position = start;
    return nullptr;
}

std::optional<LsclExpression> parse_lscl_expression(LsclParser& p) {
    const std::size_t start = p.position;
    LsclExpression expression;

    if (auto group = parse_lscl_group(p)) {
        expression.kind = LsclExpressionKind::Group;
        expression.group = std::move(group);
        return expression;
    }

    if (lscl_match_literal(p, Expect::Bang)) {
        lscl_skip_whitespace(p);
        if (auto group = parse_lscl_group(p)) {
            expression.kind = LsclExpressionKind::NotGroup;
            expression.group = std::move(group);
            return expression;
        }
        if (parse_lscl_selector(p)) {
            expression.kind = LsclExpressionKind::NotSelector;
            return expression;
        }
        p.position = start;
    }

    // The remaining alternatives all begin with the same rvalue; it is parsed
    // once, which records exactly what parsing it again would.
    auto left = parse_lscl_rvalue(p);
    if (!left) return std::nullopt;
    expression.left = std::move(*left);
    const std::size_t after_left = p.position;

    auto right_side = [&](LsclExpressionKind kind) -> bool {
        lscl_skip_whitespace(p);
        auto right = parse_lscl_rvalue(p);
        if (!right) return false;
        expression.kind = kind;
        expression.right = std::move(*right);
        return true;
    };

    lscl_skip_whitespace(p);
    if (lscl_match_literal(p, Expect::In) && right_side(LsclExpressionKind::Membership)) return expression;
    p.position = after_left;

    lscl_skip_whitespace(p);
    if (lscl_match_literal(p, Expect::Not)) {
        lscl_skip_whitespace(p);
        if (lscl_match_literal(p, Expect::In) && right_side(LsclExpressionKind::Membership)) return expression;
    }
    p.position = after_left;

    lscl_skip_whitespace(p);
    for (Expect op : {Expect::Eq, Expect::Ne, Expect::Le, Expect::Ge, Expect::Lt, Expect::Gt}) {
        if (lscl_match_literal(p, op)) {
            if (right_side(LsclExpressionKind::Comparison)) return expression;
            break;
        }
    }
    p.position = after_left;

    lscl_skip_whitespace(p);
    if (lscl_match_literal(p, Expect::Match) || lscl_match_literal(p, Expect::NoMatch)) {
        lscl_skip_whitespace(p);
        if (parse_lscl_string(p) || parse_lscl_regexp(p)) {
            expression.kind = LsclExpressionKind::RegexMatch;
            return expression;
        }
    }
    p.position = after_left;

    expression.kind = LsclExpressionKind::Value;
    return expression;
}

// expression (_ ("and" / "or" / "xor" / "nand") _ expression)*
std::optional<LsclCondition> parse_lscl_condition(LsclParser& p) {
    const std::size_t start = p.position;
    auto first = parse_lscl_expression(p);
    if (!first) return std::nullopt;
    LsclCondition condition;
    condition.offset = start;
    condition.expressions.push_back(std::move(*first));
    for (;;) {
        const std::size_t before = p.position;
        lscl_skip_whitespace(p);
        std::optional<Expect> op;
        for (Expect candidate : {Expect::And, Expect::Or, Expect::Xor, Expect::Nand}) {
            if (lscl_match_literal(p, candidate)) {
                op = candidate;
                break;
            }
        }
        std::optional<LsclExpression> next;
        if (op) {
            lscl_skip_whitespace(p);
            next = parse_lscl_expression(p);
        }
        if (!next) {
            p.position = before;
            break;
        }
        condition.operators.push_back(kExpect[static_cast<std::size_t>(*op)].literal);
        condition.expressions.push_back(std::move(*next));
    }
    return condition;
}

// `if` clause: "if" _ condition _ "{" _ items "}"; `else if` clause: "else" _
// the same. The condition goes into the table only when the clause is complete.
std::optional<LsclClause> parse_lscl_clause(LsclParser& p, bool else_if) {
    const std::size_t start = p.position;
    if (else_if) {
        if (!lscl_match_literal(p, Expect::Else)) return std::nullopt;
        lscl_skip_whitespace(p);
    }
    if (lscl_match_literal(p, Expect::If)) {
        lscl_skip_whitespace(p);
        const std::size_t condition_start = p.position;
        if (auto condition = parse_lscl_condition(p)) {
            const std::size_t condition_end = p.position;
            lscl_skip_whitespace(p);
            const std::size_t brace = p.position;
            if (lscl_match_literal(p, Expect::LBrace)) {
                Nest nest(p, brace);
                lscl_skip_whitespace(p);
                auto items = parse_lscl_items(p);
                if (lscl_match_literal(p, Expect::RBrace)) {
                    p.conditions.insert_or_assign(condition_start, std::move(*condition));
                    return LsclClause{
                        std::string(p.text.substr(condition_start, condition_end - condition_start)),
                        condition_start, std::move(items)};
                }
            }
        }
    }
    p.position = start;
    return std::nullopt;
}

std::optional<LsclBranch> parse_lscl_branch(LsclParser& p) {
    auto first = parse_lscl_clause(p, false);
    if (!first) return std::nullopt;
    LsclBranch branch;
    branch.clauses.push_back(std::move(*first));
    for (;;) {
        const std::size_t before = p.position;
        lscl_skip_whitespace(p);
        auto clause = parse_lscl_clause(p, true);
        if (!clause) {
            p.position = before;
            break;
        }
        branch.clauses.push_back(std::move(*clause));
    }
    const std::size_t before = p.position;
    lscl_skip_whitespace(p);
    if (lscl_match_literal(p, Expect::Else)) {
        lscl_skip_whitespace(p);
        const std::size_t brace = p.position;
        if (lscl_match_literal(p, Expect::LBrace)) {
            Nest nest(p, brace);
            lscl_skip_whitespace(p);
            auto items = parse_lscl_items(p);
            if (lscl_match_literal(p, Expect::RBrace)) {
                branch.else_items = std::move(items);
                return branch;
            }
        }
    }
    p.position = before;
    return branch;
}

// (branch / plugin) _, repeated.
std::vector<LsclItem> parse_lscl_items(LsclParser& p) {
    ListBuilder<LsclItem> items(p.item_stack);
    for (;;) {
        if (auto branch = parse_lscl_branch(p)) {
            items.push(LsclItem{std::move(*branch)});
        } else if (auto plugin = parse_lscl_plugin(p, false)) {
            items.push(LsclItem{std::move(*plugin)});
        } else {
            break;
        }
        lscl_skip_whitespace(p);
    }
    return items.take();
}

// The expectation texts in byte order: the order of the error's list.
const std::array<std::uint8_t, kExpectCount>& expectations_in_byte_order() {
    static const auto order = [] {
        std::array<std::uint8_t, kExpectCount> o{};
        for (std::size_t i = 0; i < kExpectCount; ++i) o[i] = static_cast<std::uint8_t>(i);
        std::sort(o.begin(), o.end(), [](std::uint8_t a, std::uint8_t b) { return kExpect[a].shown < kExpect[b].shown; });
        return o;
    }();
    return order;
}

LsclParseError lscl_expected_error(const LsclParser& p) {
    std::string message = "Expected one of ";
    bool first = true;
    for (std::uint8_t e : expectations_in_byte_order()) {
        if ((p.expected & (std::uint64_t{1} << e)) == 0) continue;
        if (!first) message += ", ";
        message += kExpect[e].shown;
        first = false;
    }
    return lscl_error_at(p.text, p.furthest, std::move(message));
}

Expected<LsclConfig> parse_sections(LsclParser& p, bool support_escapes) {
    LsclConfig config;
    std::size_t end_of_last = 0;
    for (;;) {
        lscl_skip_whitespace(p);
        LsclSectionKind kind;
        if (lscl_match_literal(p, Expect::Input)) {
            kind = LsclSectionKind::Input;
        } else if (lscl_match_literal(p, Expect::Filter)) {
            kind = LsclSectionKind::Filter;
        } else if (lscl_match_literal(p, Expect::Output)) {
            kind = LsclSectionKind::Output;
        } else {
            break;
        }
        lscl_skip_whitespace(p);
        if (!lscl_match_literal(p, Expect::LBrace)) break;
        lscl_skip_whitespace(p);
        auto items = parse_lscl_items(p);
        if (!lscl_match_literal(p, Expect::RBrace)) break;
        config.sections.push_back(LsclSection{kind, std::move(items)});
        end_of_last = p.position;
    }
    p.position = end_of_last;
    lscl_skip_whitespace(p);
    if (!p.at_end()) {
        lscl_record_failure(p, p.position, Expect::EndOfInput);
        return lscl_expected_error(p).to_error();
    }

    LsclCheckContext context{p.text, p.conditions, {}, support_escapes};
    for (const LsclSection& section : config.sections) {
        if (auto failure = check_lscl_items(context, section.items, section.kind)) return failure->to_error();
    }
    return config;
}

}  // namespace

std::string_view lscl_section_name(LsclSectionKind kind) {
    switch (kind) {
        case LsclSectionKind::Input: return "input";
        case LsclSectionKind::Filter: return "filter";
        case LsclSectionKind::Output: return "output";
    }
    return "input";
}

std::string LsclParseError::display() const {
    return message + " at line " + std::to_string(line) + ", column " + std::to_string(column);
}

Error LsclParseError::to_error() const { return Error(display(), std::make_shared<LsclParseError>(*this)); }

LsclParseError lscl_error_at(std::string_view text, std::size_t offset, std::string message) {
    std::size_t p = std::min(offset, text.size());
    const std::size_t clamped = p;
    // Back to the first byte of the character that holds p.
    if (p < text.size()) {
        std::size_t lead = p;
        while (lead > 0 && p - lead < 3 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
        if (lead < p && lead + utf8::decode(text, lead).length > p) p = lead;
    }
    const std::string_view before = text.substr(0, p);
    const std::size_t last_lf = before.rfind('\n');
    const std::size_t line_start = last_lf == std::string_view::npos ? 0 : last_lf + 1;
    LsclParseError error;
    error.message = std::move(message);
    error.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    error.column = 1 + utf8::count_scalars(before.substr(line_start));
    error.offset = clamped;
    return error;
}

Expected<LsclConfig> parse_lscl_config(std::string_view text, bool support_escapes) {
    LsclParser parser;
    parser.text = text;
    try {
        return parse_sections(parser, support_escapes);
    } catch (const NestingTooDeep& deep) {
        return lscl_error_at(text, deep.offset,
                             "nesting deeper than " + std::to_string(kLsclMaxNesting) + " levels")
            .to_error();
    }
}

std::string unescape_lscl_string(const LsclString& string, bool support_escapes) {
    const std::string& raw = string.content;
    if (!support_escapes) return raw;
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        switch (raw[i + 1]) {
            case '"': case '\'': case '\\': out += raw[i + 1]; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case '0': out += '\0'; break;
            default: out += '\\'; continue;  // the next character is copied on its own
        }
        ++i;
    }
    return out;
}

}  // namespace wm::importers::logstash
