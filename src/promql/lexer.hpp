#pragma once
// Tokens of PromQL and the lexer that produces them on demand. The lexer keeps
// the same state Prometheus' lexer keeps (open brace, open bracket, colon seen
// inside the bracket, parenthesis depth), because that state decides how the
// next characters are read: inside braces every word is a label name, right
// after "[" a duration is expected, and inside brackets a letter stands for
// the subquery colon.

#include <cstddef>
#include <string>
#include <string_view>

#include "failure.hpp"

namespace wm::promql::detail {

enum class Tok {
    EndOfInput,
    Identifier,
    MetricIdentifier,
    Number,
    String,
    Duration,
    LeftParen,
    RightParen,
    LeftBrace,
    RightBrace,
    LeftBracket,
    RightBracket,
    Comma,
    Assign,  // "=" (label matchers)
    Colon,
    // Binary operators.
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Pow,
    Atan2,
    EqlC,
    Neq,
    Lss,
    Lte,
    Gtr,
    Gte,
    And,
    Or,
    Unless,
    // Regex match operators (label matchers).
    EqlRegex,
    NeqRegex,
    At,
    // Aggregators.
    Avg,
    Bottomk,
    Count,
    CountValues,
    Group,
    Max,
    Min,
    Quantile,
    Stddev,
    Stdvar,
    Sum,
    Topk,
    // Keywords.
    Bool,
    By,
    GroupLeft,
    GroupRight,
    Ignoring,
    Offset,
    On,
    Without,
    Start,
    End,
};

struct Token {
    Tok kind = Tok::EndOfInput;
    std::size_t pos = 0;
    std::string_view text;
};

bool is_aggregator(Tok t);
bool is_comparison(Tok t);
bool is_set_operator(Tok t);
// Text of an operator or keyword token for messages ("+", "and", "sum").
std::string_view token_name(Tok t);
// How a token is named in "unexpected ..." messages.
std::string describe(const Token& t);

class Lexer {
public:
    explicit Lexer(std::string_view input) : in_(input) {}

    // The next token; comments and white space are skipped. Throws Failure on
    // text that is no token.
    Token next();

private:
    enum class Mode { Statements, Duration };

    int peek() const;
    int advance();
    void back();
    bool accept(std::string_view set);
    void accept_run(std::string_view set);
    bool scan_number();
    bool accept_remaining_duration();

    Token emit(Tok kind);
    [[noreturn]] void fail(std::string message) const;

    Token lex_inside_braces(bool& skipped);
    Token lex_word();
    Token lex_number_or_duration();
    Token lex_duration();
    Token lex_string(char quote);
    Token lex_raw_string();
    void lex_escape(char quote);
    void skip_comment();

    std::string_view in_;
    std::size_t pos_ = 0;
    std::size_t start_ = 0;
    std::size_t width_ = 0;
    Mode mode_ = Mode::Statements;
    bool brace_open_ = false;
    bool bracket_open_ = false;
    bool got_colon_ = false;
    long paren_depth_ = 0;
};

}  // namespace wm::promql::detail
