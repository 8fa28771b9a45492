// The lexer of the module scanner: coarse tokens with byte offsets, lines and
// curly-brace depths. It reads the script as Unicode scalar values (invalid
// UTF-8 as U+FFFD) and keeps template literals apart with a stack of the
// depths at which their substitutions opened. Everything here is a loop: no
// input can make it recurse.

#include <utility>

#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"
#include "wm/spec/js_module.hpp"

namespace wm::spec {

namespace {

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

bool is_word_part(char32_t c) { return unicode::is_alphanumeric(c) || c == '_' || c == '$'; }

// Words after which a "/" starts a regular expression.
bool regex_follows_word(std::string_view word) {
    static constexpr std::string_view kWords[] = {"do",   "in",    "of",     "new",    "case",   "else",
                                                  "void", "throw", "return", "typeof", "delete", "default"};
    for (std::string_view w : kWords) {
        if (w == word) return true;
    }
    return false;
}

class Lexer {
public:
    Lexer(std::string_view text, const std::optional<ScriptOrigin>& origin) : s_(text), origin_(origin) {
        tokens_.reserve(text.size() / 4 + 16);
    }

    ScanResult<std::vector<ScriptToken>> run() {
        while (pos_ < s_.size() && !error_) step();
        if (error_) return ScanErrors{std::move(*error_)};
        return std::move(tokens_);
    }

private:
    // The character at `i`; an ASCII byte is its own character.
    utf8::Decoded read(std::size_t i) const {
        const auto b = static_cast<unsigned char>(s_[i]);
        if (b < 0x80) return {b, 1, true};
        utf8::Decoded d = utf8::decode(s_, i);
        if (!d.ok) d.code_point = 0xFFFD;
        return d;
    }
    // The ASCII character at `i`, or 0 past the end or for a non-ASCII byte.
    char32_t ascii(std::size_t i) const {
        if (i >= s_.size()) return 0;
        const auto b = static_cast<unsigned char>(s_[i]);
        return b < 0x80 ? b : 0;
    }

    void push(ScriptTokenKind kind, std::string text, std::size_t start, std::uint32_t line) {
        tokens_.push_back(ScriptToken{kind, std::move(text), start, pos_, depth_, line});
    }
    void fail(const char* message, std::uint32_t line) {
        error_ = ScanError{ScanError::Kind::Syntax, message, {}, origin_, line};
    }

    void step() {
        const utf8::Decoded d = read(pos_);
        const char32_t c = d.code_point;
        const std::size_t start = pos_;
        if (c == '\n') {
            ++line_;
            ++pos_;
        } else if (unicode::is_white_space(c)) {
            pos_ += d.length;
        } else if (c == '"' || c == '\'') {
            string_literal(c);
        } else if (c == '`') {
            template_piece(start);
        } else if (c == '}' && !templates_.empty() && templates_.back() == depth_) {
            templates_.pop_back();
            template_piece(start);
        } else if (c == '/') {
            slash();
        } else if (unicode::is_alphabetic(c) || c == '$' || c == '_') {
            skip_while(is_word_part);
            push(ScriptTokenKind::Word, std::string(s_.substr(start, pos_ - start)), start, line_);
        } else if (is_ascii_digit(c) || (c == '.' && is_ascii_digit(ascii(pos_ + 1)))) {
            skip_while([](char32_t x) { return unicode::is_alphanumeric(x) || x == '_' || x == '.'; });
            push(ScriptTokenKind::Other, {}, start, line_);
        } else if (c == '.' && ascii(pos_ + 1) == '.' && ascii(pos_ + 2) == '.') {
            pos_ += 3;
            push(ScriptTokenKind::Punct, "...", start, line_);
        } else if (c == '?' && ascii(pos_ + 1) == '.' && !is_ascii_digit(ascii(pos_ + 2))) {
            pos_ += 2;
            push(ScriptTokenKind::Punct, "?.", start, line_);
        } else if (c == '{') {
            ++pos_;
            push(ScriptTokenKind::Punct, "{", start, line_);
            ++depth_;
        } else if (c == '}') {
            ++pos_;
            push(ScriptTokenKind::Punct, "}", start, line_);
            if (depth_ > 0) --depth_;
        } else {
            pos_ += d.length;
            push(ScriptTokenKind::Punct, utf8::encode(c), start, line_);
        }
    }

    template <class P>
    void skip_while(P&& pred) {
        while (pos_ < s_.size()) {
            const utf8::Decoded d = read(pos_);
            if (!pred(d.code_point)) return;
            pos_ += d.length;
        }
    }

    void string_literal(char32_t quote) {
        const std::size_t start = pos_;
        const std::uint32_t start_line = line_;
        std::string value;
        ++pos_;
        for (;;) {
            if (pos_ >= s_.size()) return fail("unterminated string", start_line);
            const utf8::Decoded d = read(pos_);
            const char32_t c = d.code_point;
            if (c == quote) {
                ++pos_;
                break;
            }
            if (c == '\n') return fail("unterminated string", line_);
            if (c != '\\') {
                utf8::append(value, c);
                pos_ += d.length;
                continue;
            }
            if (pos_ + 1 >= s_.size()) return fail("unterminated string", start_line);
            const utf8::Decoded next = read(pos_ + 1);
            switch (next.code_point) {
                case 'n': value.push_back('\n'); break;
                case 'r': value.push_back('\r'); break;
                case 't': value.push_back('\t'); break;
                case '\n': ++line_; break;  // a line continuation adds nothing
                default: utf8::append(value, next.code_point); break;
            }
            pos_ += 1 + next.length;
        }
        push(ScriptTokenKind::Str, std::move(value), start, start_line);
    }

    // One piece of a template literal, from its backtick or from the "}" that
    // closes a substitution, up to the next "${" or the closing backtick.
    void template_piece(std::size_t start) {
        const std::uint32_t start_line = line_;
        ++pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == '\\') {
                if (pos_ + 1 >= s_.size()) break;
                pos_ += 1 + read(pos_ + 1).length;  // an escaped line feed is not counted
            } else if (c == '$' && ascii(pos_ + 1) == '{') {
                pos_ += 2;
                templates_.push_back(depth_);
                push(ScriptTokenKind::Other, {}, start, start_line);
                return;
            } else if (c == '`') {
                ++pos_;
                push(ScriptTokenKind::Other, {}, start, start_line);
                return;
            } else {
                ++pos_;  // no byte of a longer character is one of the above
            }
        }
        fail("unterminated template literal", start_line);
    }

    void slash() {
        const char32_t next = ascii(pos_ + 1);
        if (next == '*') {
            // The star of "/*" cannot close it: "/*/" is still open.
            const std::size_t close = s_.find("*/", pos_ + 2);
            const std::size_t stop = close == std::string_view::npos ? s_.size() : close + 2;
            for (std::size_t i = pos_ + 2; i < stop; ++i) {
                if (s_[i] == '\n') ++line_;
            }
            pos_ = stop;
            if (close == std::string_view::npos) fail("unterminated block comment", line_);
            return;
        }
        if (next == '/') {
            const std::size_t end = s_.find('\n', pos_);
            pos_ = end == std::string_view::npos ? s_.size() : end;
            return;
        }
        const std::size_t start = pos_;
        if (!regex_allowed()) {
            ++pos_;
            push(ScriptTokenKind::Punct, "/", start, line_);
            return;
        }
        regex_literal(start);
    }

    // Only the last token decides between a division and a regular expression.
    bool regex_allowed() const {
        if (tokens_.empty()) return true;
        const ScriptToken& last = tokens_.back();
        switch (last.kind) {
            case ScriptTokenKind::Word: return regex_follows_word(last.text);
            case ScriptTokenKind::Punct: return last.text != ")" && last.text != "]" && last.text != "}";
            case ScriptTokenKind::Str:
            case ScriptTokenKind::Other: return false;
        }
        return false;
    }

    void regex_literal(std::size_t start) {
        bool in_class = false;
        ++pos_;
        for (;;) {
            if (pos_ >= s_.size()) return fail("unterminated regular expression", line_);
            const utf8::Decoded d = read(pos_);
            const char32_t c = d.code_point;
            if (c == '\n') return fail("unterminated regular expression", line_);
            if (c == '\\') {
                // The escaped character, a line feed too, neither counts nor ends.
                if (pos_ + 1 >= s_.size()) return fail("unterminated regular expression", line_);
                pos_ += 1 + read(pos_ + 1).length;
                continue;
            }
            pos_ += d.length;
            if (c == '[') {
                in_class = true;
            } else if (c == ']') {
                in_class = false;
            } else if (c == '/' && !in_class) {
                break;
            }
        }
        skip_while(unicode::is_alphanumeric);  // flags
        push(ScriptTokenKind::Other, {}, start, line_);
    }

    std::string_view s_;
    const std::optional<ScriptOrigin>& origin_;
    std::size_t pos_ = 0;
    std::uint32_t line_ = 1;
    std::uint32_t depth_ = 0;
    std::vector<std::uint32_t> templates_;  // depths at which open substitutions began
    std::vector<ScriptToken> tokens_;
    std::optional<ScanError> error_;
};

}  // namespace

ScanResult<std::vector<ScriptToken>> lex_module_script(std::string_view text,
                                                       const std::optional<ScriptOrigin>& origin) {
    return Lexer(text, origin).run();
}

}  // namespace wm::spec
