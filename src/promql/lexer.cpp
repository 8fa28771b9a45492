#include "lexer.hpp"

#include <array>
#include <cstdint>
#include <utility>

#include "text.hpp"
#include "wm/core/utf8.hpp"

namespace wm::promql::detail {
namespace {

constexpr int kEof = -1;
constexpr int kReplacement = 0xFFFD;

bool is_space(int r) { return r == ' ' || r == '\t' || r == '\n' || r == '\r'; }
bool is_alpha(int r) { return r == '_' || (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z'); }
bool is_digit(int r) { return r >= '0' && r <= '9'; }
bool is_alnum(int r) { return is_alpha(r) || is_digit(r); }

int digit_value(int r) {
    if (r >= '0' && r <= '9') return r - '0';
    if (r >= 'a' && r <= 'f') return r - 'a' + 10;
    if (r >= 'A' && r <= 'F') return r - 'A' + 10;
    return 16;
}

struct Word {
    std::string_view text;
    Tok kind;
};

// Words that are keywords in any letter case.
constexpr std::array<Word, 26> kWords{{
    {"and", Tok::And},
    {"or", Tok::Or},
    {"unless", Tok::Unless},
    {"atan2", Tok::Atan2},
    {"sum", Tok::Sum},
    {"avg", Tok::Avg},
    {"count", Tok::Count},
    {"min", Tok::Min},
    {"max", Tok::Max},
    {"group", Tok::Group},
    {"stddev", Tok::Stddev},
    {"stdvar", Tok::Stdvar},
    {"topk", Tok::Topk},
    {"bottomk", Tok::Bottomk},
    {"count_values", Tok::CountValues},
    {"quantile", Tok::Quantile},
    {"offset", Tok::Offset},
    {"by", Tok::By},
    {"without", Tok::Without},
    {"on", Tok::On},
    {"ignoring", Tok::Ignoring},
    {"group_left", Tok::GroupLeft},
    {"group_right", Tok::GroupRight},
    {"bool", Tok::Bool},
    {"start", Tok::Start},
    {"end", Tok::End},
}};

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// "U+0071 'q'", the way escape errors name a character.
std::string code_point_name(int r) {
    if (r < 0) return "EOF";
    static const char* hex = "0123456789ABCDEF";
    std::string digits;
    for (auto v = static_cast<std::uint32_t>(r); v != 0 || digits.size() < 4; v >>= 4) {
        digits.insert(digits.begin(), hex[v & 0xF]);
    }
    return "U+" + digits + " " + quote_rune(r);
}

}  // namespace

bool is_aggregator(Tok t) { return t >= Tok::Avg && t <= Tok::Topk; }

bool is_comparison(Tok t) {
    return t == Tok::EqlC || t == Tok::Neq || t == Tok::Lss || t == Tok::Lte || t == Tok::Gtr ||
           t == Tok::Gte;
}

bool is_set_operator(Tok t) { return t == Tok::And || t == Tok::Or || t == Tok::Unless; }

std::string_view token_name(Tok t) {
    switch (t) {
    case Tok::Add: return "+";
    case Tok::Sub: return "-";
    case Tok::Mul: return "*";
    case Tok::Div: return "/";
    case Tok::Mod: return "%";
    case Tok::Pow: return "^";
    case Tok::EqlC: return "==";
    case Tok::Neq: return "!=";
    case Tok::Lss: return "<";
    case Tok::Lte: return "<=";
    case Tok::Gtr: return ">";
    case Tok::Gte: return ">=";
    case Tok::EqlRegex: return "=~";
    case Tok::NeqRegex: return "!~";
    case Tok::Assign: return "=";
    case Tok::At: return "@";
    case Tok::LeftParen: return "(";
    case Tok::RightParen: return ")";
    case Tok::LeftBrace: return "{";
    case Tok::RightBrace: return "}";
    case Tok::LeftBracket: return "[";
    case Tok::RightBracket: return "]";
    case Tok::Comma: return ",";
    case Tok::Colon: return ":";
    default: break;
    }
    for (const Word& w : kWords) {
        if (w.kind == t) return w.text;
    }
    return "";
}

std::string describe(const Token& t) {
    switch (t.kind) {
    case Tok::EndOfInput: return "end of input";
    case Tok::Identifier: return "identifier " + quote_text(t.text);
    case Tok::MetricIdentifier: return "metric identifier " + quote_text(t.text);
    case Tok::Number: return "number " + quote_text(t.text);
    case Tok::String: return "string " + quote_text(t.text);
    case Tok::Duration: return "duration " + quote_text(t.text);
    default: break;
    }
    if (is_aggregator(t.kind)) return "<aggr:" + std::string(t.text) + ">";
    if ((t.kind >= Tok::Add && t.kind <= Tok::Unless) || t.kind == Tok::At) {
        return "<op:" + std::string(t.text) + ">";
    }
    if (t.kind >= Tok::Bool) return "<" + std::string(t.text) + ">";
    return quote_text(t.text);
}

int Lexer::advance() {
    if (pos_ >= in_.size()) {
        width_ = 0;
        return kEof;
    }
    auto c = static_cast<unsigned char>(in_[pos_]);
    if (c < 0x80) {
        width_ = 1;
        ++pos_;
        return c;
    }
    utf8::Decoded d = utf8::decode(in_, pos_);
    width_ = d.length;
    pos_ += d.length;
    return d.ok ? static_cast<int>(d.code_point) : kReplacement;
}

int Lexer::peek() const {
    if (pos_ >= in_.size()) return kEof;
    auto c = static_cast<unsigned char>(in_[pos_]);
    if (c < 0x80) return c;
    utf8::Decoded d = utf8::decode(in_, pos_);
    return d.ok ? static_cast<int>(d.code_point) : kReplacement;
}

void Lexer::back() { pos_ -= width_; }

bool Lexer::accept(std::string_view set) {
    int r = advance();
    if (r >= 0 && r < 0x80 && set.find(static_cast<char>(r)) != std::string_view::npos) return true;
    back();
    return false;
}

void Lexer::accept_run(std::string_view set) {
    while (accept(set)) {
    }
}

Token Lexer::emit(Tok kind) {
    Token t{kind, start_, in_.substr(start_, pos_ - start_)};
    start_ = pos_;
    return t;
}

void Lexer::fail(std::string message) const { throw Failure{start_, std::move(message)}; }

// Reads digits as a number would be read; true when what follows cannot
// continue the token (so it is a complete number, not a duration).
bool Lexer::scan_number() {
    std::string_view digits = "0123456789";
    if (accept("0") && accept("xX")) digits = "0123456789abcdefABCDEF";
    accept_run(digits);
    if (accept(".")) accept_run(digits);
    if (accept("eE")) {
        accept("+-");
        accept_run("0123456789");
    }
    return !is_alnum(peek());
}

bool Lexer::accept_remaining_duration() {
    if (!accept("smhdwy")) return false;
    accept("s");  // "ms"; wrong pairs such as "hs" are refused when the value is read
    while (accept("0123456789")) {
        accept_run("0123456789");
        if (!accept("smhdw")) return false;
        accept("s");
    }
    return !is_alnum(advance());
}

Token Lexer::next() {
    for (;;) {
        if (mode_ == Mode::Duration) {
            mode_ = Mode::Statements;
            return lex_duration();
        }
        if (brace_open_) {
            bool skipped = false;
            Token t = lex_inside_braces(skipped);
            if (!skipped) return t;
            continue;
        }
        start_ = pos_;
        if (pos_ < in_.size() && in_[pos_] == '#') {
            skip_comment();
            continue;
        }
        int r = advance();
        switch (r) {
        case kEof:
            if (paren_depth_ != 0) fail("unclosed left parenthesis");
            if (bracket_open_) fail("unclosed left bracket");
            return emit(Tok::EndOfInput);
        case ',': return emit(Tok::Comma);
        case '*': return emit(Tok::Mul);
        case '/': return emit(Tok::Div);
        case '%': return emit(Tok::Mod);
        case '+': return emit(Tok::Add);
        case '-': return emit(Tok::Sub);
        case '^': return emit(Tok::Pow);
        case '@': return emit(Tok::At);
        case '=': {
            int t = peek();
            if (t == '=') {
                advance();
                return emit(Tok::EqlC);
            }
            if (t == '~') fail("unexpected character after '=': " + quote_rune(t));
            return emit(Tok::Assign);
        }
        case '!': {
            int t = advance();
            if (t == '=') return emit(Tok::Neq);
            fail("unexpected character after '!': " + quote_rune(t));
        }
        case '<':
            if (peek() == '=') {
                advance();
                return emit(Tok::Lte);
            }
            return emit(Tok::Lss);
        case '>':
            if (peek() == '=') {
                advance();
                return emit(Tok::Gte);
            }
            return emit(Tok::Gtr);
        case '"':
        case '\'': return lex_string(static_cast<char>(r));
        case '`': return lex_raw_string();
        case '(':
            ++paren_depth_;
            return emit(Tok::LeftParen);
        case ')': {
            Token t = emit(Tok::RightParen);
            if (--paren_depth_ < 0) fail("unexpected right parenthesis ')'");
            return t;
        }
        case '{':
            brace_open_ = true;
            return emit(Tok::LeftBrace);
        case '[': {
            if (bracket_open_) fail("unexpected left bracket '['");
            got_colon_ = false;
            Token t = emit(Tok::LeftBracket);
            while (is_space(peek())) advance();
            start_ = pos_;
            bracket_open_ = true;
            mode_ = Mode::Duration;
            return t;
        }
        case ']':
            if (!bracket_open_) fail("unexpected right bracket ']'");
            bracket_open_ = false;
            return emit(Tok::RightBracket);
        default: break;
        }
        if (is_space(r)) {
            while (is_space(peek())) advance();
            continue;
        }
        if (is_digit(r) || (r == '.' && is_digit(peek()))) {
            back();
            return lex_number_or_duration();
        }
        if (is_alpha(r) || r == ':') {
            if (!bracket_open_) {
                back();
                return lex_word();
            }
            // Inside brackets a word character takes the place of the
            // subquery colon, as it does for Prometheus.
            if (got_colon_) fail("unexpected colon " + quote_rune(r));
            got_colon_ = true;
            return emit(Tok::Colon);
        }
        fail("unexpected character: " + quote_rune(r));
    }
}

Token Lexer::lex_inside_braces(bool& skipped) {
    start_ = pos_;
    if (pos_ < in_.size() && in_[pos_] == '#') {
        skip_comment();
        skipped = true;
        return {};
    }
    int r = advance();
    if (r == kEof) fail("unexpected end of input inside braces");
    if (is_space(r)) {
        while (is_space(peek())) advance();
        skipped = true;
        return {};
    }
    if (is_alpha(r)) {
        while (is_alnum(advance())) {
        }
        back();
        return emit(Tok::Identifier);
    }
    switch (r) {
    case ',': return emit(Tok::Comma);
    case '"':
    case '\'': return lex_string(static_cast<char>(r));
    case '`': return lex_raw_string();
    case '=':
        if (advance() == '~') return emit(Tok::EqlRegex);
        back();
        return emit(Tok::Assign);
    case '!': {
        int n = advance();
        if (n == '~') return emit(Tok::NeqRegex);
        if (n == '=') return emit(Tok::Neq);
        fail("unexpected character after '!' inside braces: " + quote_rune(n));
    }
    case '{': fail("unexpected left brace '{'");
    case '}':
        brace_open_ = false;
        return emit(Tok::RightBrace);
    default: break;
    }
    fail("unexpected character inside braces: " + quote_rune(r));
}

Token Lexer::lex_word() {
    for (;;) {
        int r = advance();
        if (is_alnum(r) || r == ':') continue;
        back();
        break;
    }
    std::string_view word = in_.substr(start_, pos_ - start_);
    std::string lower = lower_ascii(word);
    for (const Word& w : kWords) {
        if (w.text == lower) return emit(w.kind);
    }
    if (lower == "inf" || lower == "nan") return emit(Tok::Number);
    return emit(word.find(':') == std::string_view::npos ? Tok::Identifier : Tok::MetricIdentifier);
}

Token Lexer::lex_number_or_duration() {
    if (scan_number()) return emit(Tok::Number);
    if (accept_remaining_duration()) {
        back();
        return emit(Tok::Duration);
    }
    fail("bad number or duration syntax: " + quote_text(in_.substr(start_, pos_ - start_)));
}

Token Lexer::lex_duration() {
    if (scan_number()) fail("missing unit character in duration");
    if (!accept_remaining_duration()) {
        fail("bad duration syntax: " + quote_text(in_.substr(start_, pos_ - start_)));
    }
    back();
    return emit(Tok::Duration);
}

Token Lexer::lex_string(char quote) {
    for (;;) {
        int r = advance();
        if (r == '\\') {
            lex_escape(quote);
        } else if (r == kReplacement) {
            fail("invalid UTF-8 rune");
        } else if (r == kEof || r == '\n') {
            fail("unterminated quoted string");
        } else if (r == quote) {
            return emit(Tok::String);
        }
    }
}

Token Lexer::lex_raw_string() {
    for (;;) {
        int r = advance();
        if (r == kReplacement) fail("invalid UTF-8 rune");
        if (r == kEof) fail("unterminated raw string");
        if (r == '`') return emit(Tok::String);
    }
}

void Lexer::lex_escape(char quote) {
    int ch = advance();
    int n = 0;
    std::uint64_t base = 0;
    std::uint64_t max = 0;
    switch (ch) {
    case 'a':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
    case 'v':
    case '\\': return;
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
        n = 3;
        base = 8;
        max = 255;
        break;
    case 'x':
        ch = advance();
        n = 2;
        base = 16;
        max = 255;
        break;
    case 'u':
        ch = advance();
        n = 4;
        base = 16;
        max = 0x10FFFF;
        break;
    case 'U':
        ch = advance();
        n = 8;
        base = 16;
        max = 0x10FFFF;
        break;
    case kEof: fail("escape sequence not terminated");
    default:
        if (ch == quote) return;
        fail("unknown escape sequence " + code_point_name(ch));
    }
    std::uint64_t x = 0;
    while (n > 0) {
        auto d = static_cast<std::uint64_t>(digit_value(ch));
        if (d >= base) {
            if (ch == kEof) fail("escape sequence not terminated");
            fail("illegal character " + code_point_name(ch) + " in escape sequence");
        }
        x = x * base + d;
        if (--n > 0) ch = advance();
    }
    if (x > max || (x >= 0xD800 && x < 0xE000)) fail("escape sequence is an invalid Unicode code point");
}

void Lexer::skip_comment() {
    ++pos_;  // '#'
    for (int r = advance(); r != '\n' && r != '\r' && r != kEof; r = advance()) {
    }
    back();
}

}  // namespace wm::promql::detail
