#include "wm/runner/script_lexer.hpp"

#include <algorithm>
#include <memory>

#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"

namespace wm::runner {

namespace {

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

bool is_ident_part(char32_t c) { return unicode::is_alphanumeric(c) || c == '_' || c == '$'; }

// Keywords after which a slash starts a regular expression.
bool slash_starts_regex_after(std::string_view word) {
    static constexpr std::string_view words[] = {"do",   "in",   "of",    "new",    "case",   "else",
                                                 "void", "throw", "return", "typeof", "delete"};
    for (auto w : words) {
        if (w == word) return true;
    }
    return false;
}

// Works on the UTF-8 bytes: positions are byte offsets, and each character
// is decoded where it is read (an invalid sequence reads as U+FFFD). Every
// look-ahead is for an ASCII character, so one byte tells.
class Lexer {
public:
    explicit Lexer(std::string_view script) : s_(script) {
        // A token takes at least one byte, and most scripts hold about one
        // per four bytes: reserve enough to avoid most regrowth.
        tokens_.reserve(script.size() / 4 + 16);
    }

    Expected<ScriptTokens> run() {
        while (pos_ < s_.size()) {
            const utf8::Decoded d = read(pos_);
            const char32_t c = d.code_point;
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (unicode::is_white_space(c)) {
                pos_ += d.length;
            } else if (c == '"' || c == '\'') {
                if (!string_literal()) return failure();
            } else if (c == '/') {
                if (!slash()) return failure();
            } else if (c == '`') {
                ++pos_;
                if (!template_piece()) return failure();
            } else if (c == '}' && !templates_.empty() && templates_.back() == depth_) {
                templates_.pop_back();
                ++pos_;
                if (!template_piece()) return failure();
            } else if (unicode::is_alphabetic(c) || c == '$' || c == '_') {
                const std::size_t start = pos_;
                skip_while([](char32_t x) { return is_ident_part(x); });
                push(ScriptTokenKind::Ident, std::string(s_.substr(start, pos_ - start)));
            } else if (is_digit(c) || (c == '.' && is_digit(byte(pos_ + 1)))) {
                skip_while([](char32_t x) { return unicode::is_alphanumeric(x) || x == '_' || x == '.'; });
                push(ScriptTokenKind::Other, {});
            } else if (c == '?' && byte(pos_ + 1) == '.' && !is_digit(byte(pos_ + 2))) {
                pos_ += 2;
                push(ScriptTokenKind::Punct, "?.");
            } else {
                if (c == '{') ++depth_;
                if (c == '}' && depth_ > 0) --depth_;
                pos_ += d.length;
                push(ScriptTokenKind::Punct, utf8::encode(c));
            }
        }
        return std::move(tokens_);
    }

private:
    utf8::Decoded read(std::size_t i) const {
        const auto b = static_cast<unsigned char>(s_[i]);
        if (b < 0x80) return {b, 1, true};
        return utf8::decode(s_, i);
    }
    // The byte at i as a character when it is ASCII; 0 past the end or for
    // the start of a longer character (no look-ahead asks for either).
    char32_t byte(std::size_t i) const {
        if (i >= s_.size()) return 0;
        const auto b = static_cast<unsigned char>(s_[i]);
        return b < 0x80 ? b : 0;
    }
    template <class P>
    void skip_while(P&& pred) {
        while (pos_ < s_.size()) {
            const utf8::Decoded d = read(pos_);
            if (!pred(d.code_point)) return;
            pos_ += d.length;
        }
    }

    void push(ScriptTokenKind kind, std::string text, std::uint32_t line) {
        tokens_.push_back(ScriptToken{kind, std::move(text), line});
    }
    void push(ScriptTokenKind kind, std::string text) { push(kind, std::move(text), line_); }

    bool fail(const char* message, std::uint32_t line) {
        error_message_ = message;
        error_line_ = line;
        return false;
    }
    Error failure() const { return Error(error_message_, std::make_shared<ScriptLexError>(error_line_)); }

    bool string_literal() {
        const char32_t quote = byte(pos_);
        const std::uint32_t start_line = line_;
        std::string text;
        ++pos_;
        while (pos_ < s_.size()) {
            const utf8::Decoded d = read(pos_);
            const char32_t c = d.code_point;
            if (c == quote) {
                ++pos_;
                break;
            }
            if (c == '\n') return fail("unterminated string", line_);
            if (c == '\\') {
                if (pos_ + 1 >= s_.size()) {
                    text.push_back('\\');
                    ++pos_;
                    break;
                }
                const utf8::Decoded next = read(pos_ + 1);
                if (next.code_point == 'n') {
                    text.push_back('\n');
                } else if (next.code_point == 't') {
                    text.push_back('\t');
                } else if (next.code_point == '\n') {
                    ++line_;
                } else {
                    utf8::append(text, next.code_point);
                }
                pos_ += 1 + next.length;
                continue;
            }
            utf8::append(text, c);
            pos_ += d.length;
        }
        push(ScriptTokenKind::Str, std::move(text), start_line);
        return true;
    }

    bool slash() {
        const char32_t next = byte(pos_ + 1);
        if (next == '*') {
            const std::size_t end = s_.find("*/", pos_ + 2);
            const std::size_t stop = end == std::string_view::npos ? s_.size() : end + 2;
            count_lines(pos_ + 2, std::min(stop, s_.size()));
            pos_ = stop;
            return true;
        }
        if (next == '/') {
            const std::size_t end = s_.find('\n', pos_);
            pos_ = end == std::string_view::npos ? s_.size() : end;
            return true;
        }
        if (!regex_allowed()) {
            ++pos_;
            push(ScriptTokenKind::Punct, "/");
            return true;
        }
        return regex_literal();
    }

    void count_lines(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (s_[i] == '\n') ++line_;
        }
    }

    // The slash decision: only the last token made so far counts.
    bool regex_allowed() const {
        if (tokens_.empty()) return true;
        const ScriptToken& last = tokens_.back();
        switch (last.kind) {
            case ScriptTokenKind::Str:
            case ScriptTokenKind::Other: return false;
            case ScriptTokenKind::Punct: return last.text != ")" && last.text != "]" && last.text != "}";
            case ScriptTokenKind::Ident: return slash_starts_regex_after(last.text);
        }
        return false;
    }

    bool regex_literal() {
        const std::uint32_t start_line = line_;
        bool in_class = false;
        bool closed = false;
        ++pos_;
        while (pos_ < s_.size()) {
            const utf8::Decoded d = read(pos_);
            const char32_t c = d.code_point;
            if (c == '\n') return fail("unterminated regular expression", line_);
            if (c == '\\') {
                // An escaped line feed is no valid JavaScript; the engine has
                // rejected such a script already. Count it, so later tokens
                // keep their lines.
                if (pos_ + 1 >= s_.size()) {
                    pos_ = s_.size();
                    break;
                }
                const utf8::Decoded next = read(pos_ + 1);
                if (next.code_point == '\n') ++line_;
                pos_ += 1 + next.length;
                continue;
            }
            pos_ += d.length;
            if (c == '[') {
                in_class = true;
            } else if (c == ']') {
                in_class = false;
            } else if (c == '/' && !in_class) {
                closed = true;
                break;
            }
        }
        if (closed) skip_while([](char32_t x) { return unicode::is_alphanumeric(x); });
        push(ScriptTokenKind::Other, {}, start_line);
        return true;
    }

    // One piece of a template literal, from just after its backtick or the
    // "}" that closed a substitution.
    bool template_piece() {
        const std::uint32_t start_line = line_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == '\\') {
                if (pos_ + 1 >= s_.size()) break;
                if (s_[pos_ + 1] == '\n') ++line_;
                pos_ += 1 + read(pos_ + 1).length;
            } else if (c == '$' && byte(pos_ + 1) == '{') {
                templates_.push_back(depth_);
                pos_ += 2;
                push(ScriptTokenKind::Other, {}, start_line);
                return true;
            } else if (c == '`') {
                ++pos_;
                push(ScriptTokenKind::Other, {}, start_line);
                return true;
            } else {
                ++pos_;  // bytes of longer characters are never one of the above
            }
        }
        return fail("unterminated template literal", start_line);
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    std::uint32_t line_ = 1;
    std::uint32_t depth_ = 0;
    std::vector<std::uint32_t> templates_;
    ScriptTokens tokens_;
    const char* error_message_ = "";
    std::uint32_t error_line_ = 0;
};

}  // namespace

std::uint32_t lex_error_line(const Error& error) {
    const auto* payload = error.find_payload<ScriptLexError>();
    return payload != nullptr ? payload->line : 1;
}

Expected<ScriptTokens> tokenize_test_script(std::string_view script) { return Lexer(script).run(); }

}  // namespace wm::runner
