#include "wm/importers/alloy/lexer.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "wm/core/quoted.hpp"
#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"

namespace wm::importers::alloy {

namespace {

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

bool is_unicode_digit(char32_t c) {
    using unicode::GeneralCategory;
    const GeneralCategory g = unicode::general_category(c);
    return g == GeneralCategory::Nd || g == GeneralCategory::Nl || g == GeneralCategory::No;
}

bool is_identifier_start(char32_t c) {
    if (c < 0x80) return is_ascii_letter(c) || c == U'_';
    return unicode::is_alphabetic(c);
}

bool is_identifier_continue(char32_t c) {
    if (c < 0x80) return is_ascii_letter(c) || is_ascii_digit(c) || c == U'_';
    return unicode::is_alphabetic(c) || is_unicode_digit(c);
}

int digit_value(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

// Two-character texts come first so that "<=" is not read as "<" and "=".
constexpr std::array<std::string_view, 6> kTwoCharPunct = {"==", "!=", "<=", ">=", "&&", "||"};
constexpr std::string_view kOneCharPunct = "{}[]()=,.:<>!+-*/%^";

class Lexer {
public:
    explicit Lexer(std::string_view src) : src_(src) {}

    Expected<AlloyLexed> run() {
        // The whole text must be UTF-8; the first bad byte is the fault.
        for (std::size_t pos = 0; pos < src_.size();) {
            const utf8::Decoded d = utf8::decode(src_, pos);
            if (!d.ok) return fail(pos, "illegal UTF-8 encoding");
            pos += d.length;
        }
        while (true) {
            if (p_ >= src_.size()) {
                out_.tokens.push_back({AlloyTokenKind::EndOfInput, {}, src_.size(), src_.size(), true});
                return std::move(out_);
            }
            const char b = src_[p_];
            if (b == ' ' || b == '\t' || b == '\r' || b == '\f') {
                ++p_;
                continue;
            }
            if (b == '\n') {
                ++p_;
                nl_ = true;
                continue;
            }
            if (src_.compare(p_, 2, "//") == 0) {
                line_comment();
                continue;
            }
            if (src_.compare(p_, 2, "/*") == 0) {
                const std::size_t close = src_.find("*/", p_ + 2);
                if (close == std::string_view::npos) return fail(p_, "comment not terminated");
                if (src_.substr(p_, close - p_).find('\n') != std::string_view::npos) nl_ = true;
                p_ = close + 2;
                continue;
            }
            Expected<void> token = next_token();
            if (!token) return token.error();
        }
    }

private:
    Error fail(std::size_t at, std::string message) const {
        return syntax_error_at(src_, at, std::move(message)).to_error();
    }

    void push(AlloyTokenKind kind, std::string text, std::size_t start) {
        out_.tokens.push_back({kind, std::move(text), start, p_, nl_});
        nl_ = false;
    }

    void line_comment() {
        std::size_t lf = src_.find('\n', p_);
        if (lf == std::string_view::npos) lf = src_.size();
        std::string_view text = src_.substr(p_ + 2, lf - p_ - 2);
        if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        out_.comments.push_back({p_, std::string(unicode::trim_end(text))});
        p_ = lf;  // the line feed still marks the next token
    }

    Expected<void> next_token() {
        const std::size_t start = p_;
        const utf8::Decoded d = utf8::decode(src_, p_);
        const char32_t c = d.code_point;
        if (is_identifier_start(c)) {
            p_ += d.length;
            while (p_ < src_.size()) {
                const utf8::Decoded n = utf8::decode(src_, p_);
                if (!is_identifier_continue(n.code_point)) break;
                p_ += n.length;
            }
            push(AlloyTokenKind::Identifier, std::string(src_.substr(start, p_ - start)), start);
            return {};
        }
        if (is_ascii_digit(c) || (c == U'.' && p_ + 1 < src_.size() && is_ascii_digit(src_[p_ + 1]))) {
            return number();
        }
        if (c == U'"') return quoted_string();
        if (c == U'`') return raw_string();
        for (std::string_view two : kTwoCharPunct) {
            if (src_.compare(p_, 2, two) == 0) {
                p_ += 2;
                push(AlloyTokenKind::Punctuation, std::string(two), start);
                return {};
            }
        }
        if (c < 0x80 && kOneCharPunct.find(static_cast<char>(c)) != std::string_view::npos) {
            p_ += 1;
            push(AlloyTokenKind::Punctuation, std::string(1, static_cast<char>(c)), start);
            return {};
        }
        return fail(start, "illegal character " + quoted_char(c));
    }

    void skip_ascii_digits() {
        while (p_ < src_.size() && is_ascii_digit(src_[p_])) ++p_;
    }

    Expected<void> number() {
        const std::size_t start = p_;
        skip_ascii_digits();
        if (p_ < src_.size() && src_[p_] == '.') {
            ++p_;
            skip_ascii_digits();
        }
        if (p_ < src_.size() && (src_[p_] == 'e' || src_[p_] == 'E')) {
            ++p_;
            if (p_ < src_.size() && (src_[p_] == '+' || src_[p_] == '-')) ++p_;
            const std::size_t digits = p_;
            skip_ascii_digits();
            if (p_ == digits) return fail(start, "exponent has no digits");
        }
        push(AlloyTokenKind::Number, std::string(src_.substr(start, p_ - start)), start);
        return {};
    }

    // Reads exactly `count` digits of `base` behind the escape letter.
    Expected<std::uint32_t> escape_digits(std::size_t backslash, int count, int base) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            const int v = p_ < src_.size() ? digit_value(src_[p_], base) : -1;
            if (v < 0) return fail(backslash, "illegal character in escape sequence");
            value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(v);
            ++p_;
        }
        return value;
    }

    // The escape whose backslash is at p_; appends its character to `text`.
    Expected<void> escape(std::size_t quote, std::string& text) {
        const std::size_t backslash = p_++;
        if (p_ >= src_.size()) return fail(quote, "string literal not terminated");
        const char e = src_[p_];
        switch (e) {
            case '"': text += '"'; ++p_; return {};
            case '\\': text += '\\'; ++p_; return {};
            case 'a': text += '\a'; ++p_; return {};
            case 'b': text += '\b'; ++p_; return {};
            case 'f': text += '\f'; ++p_; return {};
            case 'n': text += '\n'; ++p_; return {};
            case 'r': text += '\r'; ++p_; return {};
            case 't': text += '\t'; ++p_; return {};
            case 'v': text += '\v'; ++p_; return {};
            default: break;
        }
        if (e == 'x' || (e >= '0' && e <= '7')) {
            // A byte: two hexadecimal digits, or three octal ones (the first is e).
            if (e == 'x') ++p_;
            auto value = e == 'x' ? escape_digits(backslash, 2, 16) : escape_digits(backslash, 3, 8);
            if (!value) return value.error();
            if (*value >= 0x80) return fail(backslash, "byte escapes above 0x7f are not supported");
            text += static_cast<char>(*value);
            return {};
        }
        if (e == 'u' || e == 'U') {
            ++p_;
            auto value = escape_digits(backslash, e == 'u' ? 4 : 8, 16);
            if (!value) return value.error();
            if ((*value >= 0xD800 && *value <= 0xDFFF) || *value > 0x10FFFF) {
                return fail(backslash, "escape sequence is invalid Unicode code point");
            }
            utf8::append(text, static_cast<char32_t>(*value));
            return {};
        }
        return fail(backslash, "unknown escape sequence");
    }

    Expected<void> quoted_string() {
        const std::size_t quote = p_++;
        std::string text;
        while (true) {
            if (p_ >= src_.size() || src_[p_] == '\n') return fail(quote, "string literal not terminated");
            const char b = src_[p_];
            if (b == '"') {
                ++p_;
                break;
            }
            if (b == '\\') {
                Expected<void> e = escape(quote, text);
                if (!e) return e;
                continue;
            }
            text += b;  // the text is known to be UTF-8, so bytes copy as they are
            ++p_;
        }
        push(AlloyTokenKind::String, std::move(text), quote);
        return {};
    }

    Expected<void> raw_string() {
        const std::size_t quote = p_;
        const std::size_t close = src_.find('`', quote + 1);
        if (close == std::string_view::npos) return fail(quote, "raw string literal not terminated");
        std::string text;
        for (char b : src_.substr(quote + 1, close - quote - 1)) {
            if (b != '\r') text += b;
        }
        p_ = close + 1;
        push(AlloyTokenKind::String, std::move(text), quote);
        return {};
    }

    std::string_view src_;
    std::size_t p_ = 0;
    bool nl_ = true;
    AlloyLexed out_;
};

std::uint32_t clamp32(std::size_t n) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::string AlloySyntaxError::to_string() const {
    return std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

Error AlloySyntaxError::to_error() const { return Error(to_string(), std::make_shared<AlloySyntaxError>(*this)); }

AlloySyntaxError syntax_error_at(std::string_view source, std::size_t offset, std::string message) {
    std::size_t o = std::min(offset, source.size());
    while (o > 0 && o < source.size() && (static_cast<unsigned char>(source[o]) & 0xC0) == 0x80) --o;
    const std::string_view before = source.substr(0, o);
    const std::size_t lines = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t last_lf = before.rfind('\n');
    const std::size_t line_start = last_lf == std::string_view::npos ? 0 : last_lf + 1;
    const std::size_t column = utf8::count_scalars(before.substr(line_start));
    return AlloySyntaxError(std::move(message), clamp32(lines + 1), clamp32(column + 1));
}

Expected<AlloyLexed> lex_alloy(std::string_view source) { return Lexer(source).run(); }

std::string describe_token(const AlloyToken& token) {
    switch (token.kind) {
        case AlloyTokenKind::String: return "a string";
        case AlloyTokenKind::EndOfInput: return "end of file";
        default: return token.text;
    }
}

bool is_alloy_identifier(std::string_view text) {
    if (text.empty()) return false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const utf8::Decoded d = utf8::decode(text, pos);
        if (!d.ok) return false;
        if (pos == 0 ? !is_identifier_start(d.code_point) : !is_identifier_continue(d.code_point)) return false;
        pos += d.length;
    }
    return true;
}

}  // namespace wm::importers::alloy
