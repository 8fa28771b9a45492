#include "wm/importers/mib/tokens.hpp"

#include <algorithm>
#include <array>

#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"

namespace wm::importers::mib {

namespace {

constexpr std::string_view kLiteralWord = "''";

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_alnum(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A letter or digit in Unicode's sense (Alphabetic, or a number category).
bool is_word_char(char32_t c) { return unicode::is_alphabetic(c) || unicode::is_number(c); }

class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : t_(text) {}

    std::vector<MibToken> run() {
        std::vector<MibToken> out;
        out.reserve(t_.size() / 6);
        while (i_ < t_.size()) {
            const char c = t_[i_];
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80) {
                const utf8::Decoded d = utf8::decode(t_, i_);
                const char32_t cp = d.ok ? d.code_point : char32_t{0xFFFD};
                if (is_word_char(cp)) {
                    out.push_back(word_from(i_));
                } else {
                    i_ += d.length;  // white space and everything else
                }
                continue;
            }
            switch (c) {
                case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
                    ++i_;
                    break;
                case '-':
                    if (peek(1) == '-') {
                        skip_comment();
                    } else if (is_ascii_digit(peek(1))) {
                        out.push_back(word_from(i_, 1));
                    } else {
                        ++i_;
                    }
                    break;
                case '"': {
                    const std::size_t close = t_.find('"', i_ + 1);
                    const std::size_t end = close == std::string_view::npos ? t_.size() : close;
                    out.push_back({MibTokenKind::Quoted, t_.substr(i_ + 1, end - i_ - 1)});
                    i_ = close == std::string_view::npos ? t_.size() : close + 1;
                    break;
                }
                case '\'': {
                    const std::size_t close = t_.find('\'', i_ + 1);
                    if (close == std::string_view::npos) {
                        i_ = t_.size();
                    } else {
                        // The radix letter (or whatever stands there) goes too.
                        i_ = close + 1;
                        if (i_ < t_.size()) i_ += utf8::decode(t_, i_).length;
                    }
                    out.push_back({MibTokenKind::Word, kLiteralWord});
                    break;
                }
                case ':':
                    if (t_.substr(i_, 3) == "::=") {
                        out.push_back({MibTokenKind::Symbol, t_.substr(i_, 3)});
                        i_ += 3;
                    } else {
                        ++i_;
                    }
                    break;
                case '.':
                    if (peek(1) == '.') {
                        out.push_back({MibTokenKind::Symbol, t_.substr(i_, 2)});
                        i_ += 2;
                    } else {
                        ++i_;
                    }
                    break;
                case '(': case ')': case ',': case ';': case '[': case ']': case '{': case '}': case '|':
                    out.push_back({MibTokenKind::Symbol, t_.substr(i_, 1)});
                    ++i_;
                    break;
                default:
                    if (is_ascii_alnum(c) || c == '_') {
                        out.push_back(word_from(i_));
                    } else {
                        ++i_;
                    }
            }
        }
        return out;
    }

private:
    char peek(std::size_t ahead) const { return i_ + ahead < t_.size() ? t_[i_ + ahead] : '\0'; }

    // A comment ends after the line break or at the next "--".
    void skip_comment() {
        std::size_t j = i_ + 2;
        while (j < t_.size()) {
            const char c = t_[j];
            if (c == '\n' || c == '\r') {
                i_ = j + 1;
                return;
            }
            if (c == '-' && j + 1 < t_.size() && t_[j + 1] == '-') {
                i_ = j + 2;
                return;
            }
            ++j;
        }
        i_ = t_.size();
    }

    // A word runs over letters, digits, '_' and '-', but stops before "--".
    // `skip` bytes at the start are taken without a check (a minus sign).
    MibToken word_from(std::size_t start, std::size_t skip = 0) {
        std::size_t j = start + skip;
        while (j < t_.size()) {
            const char c = t_[j];
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80) {
                const utf8::Decoded d = utf8::decode(t_, j);
                if (!d.ok || !is_word_char(d.code_point)) break;
                j += d.length;
            } else if (is_ascii_alnum(c) || c == '_') {
                ++j;
            } else if (c == '-') {
                if (j + 1 < t_.size() && t_[j + 1] == '-') break;
                ++j;
            } else {
                break;
            }
        }
        i_ = j;
        return {MibTokenKind::Word, t_.substr(start, j - start)};
    }

    std::string_view t_;
    std::size_t i_ = 0;
};

constexpr std::array<std::string_view, 21> kClauseKeywords = {
    "SYNTAX",      "ACCESS",    "MAX-ACCESS",   "MIN-ACCESS",    "STATUS",       "DESCRIPTION", "REFERENCE",
    "DEFVAL",      "UNITS",     "INDEX",        "AUGMENTS",      "DISPLAY-HINT", "OBJECTS",     "VARIABLES",
    "ENTERPRISE",  "NOTIFICATIONS", "LAST-UPDATED", "ORGANIZATION", "CONTACT-INFO", "REVISION",  "MODULE",
};

bool is_clause_keyword(std::string_view word) {
    return std::find(kClauseKeywords.begin(), kClauseKeywords.end(), word) != kClauseKeywords.end();
}

int depth_step(const MibToken& token) {
    if (token.kind != MibTokenKind::Symbol) return 0;
    if (token.text == "(" || token.text == "{") return 1;
    if (token.text == ")" || token.text == "}") return -1;
    return 0;
}

bool starts_with_ascii_lower(std::string_view text) { return !text.empty() && text[0] >= 'a' && text[0] <= 'z'; }

void append_token_text(std::string& out, const MibToken& token) {
    if (token.kind == MibTokenKind::Quoted) {
        out += '"';
        out += token.text;
        out += '"';
    } else {
        out += token.text;
    }
}

// The first token of a clause value, when there is a value and a first token.
const MibToken* first_token(const std::optional<std::span<const MibToken>>& value) {
    return value && !value->empty() ? &value->front() : nullptr;
}

// White space runs become single spaces; none is left at either end.
std::string squeeze_white_space(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pending_space = false;
    utf8::for_each(text, [&](char32_t cp, std::size_t, std::size_t) {
        const bool space = cp < 0x80 ? (cp == ' ' || (cp >= '\t' && cp <= '\r')) : unicode::is_white_space(cp);
        if (space) {
            pending_space = !out.empty();
            return;
        }
        if (pending_space) out += ' ';
        pending_space = false;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else {
            utf8::append(out, cp);
        }
    });
    return out;
}

}  // namespace

std::vector<MibToken> tokenize_mib(std::string_view text) { return Tokenizer(text).run(); }

bool is_word(const MibToken& token, std::string_view text) {
    return token.kind == MibTokenKind::Word && token.text == text;
}

bool is_symbol(const MibToken& token, std::string_view text) {
    return token.kind == MibTokenKind::Symbol && token.text == text;
}

bool is_assignment_token(const MibToken& token) { return is_symbol(token, "::="); }

std::optional<std::span<const MibToken>> find_clause(std::span<const MibToken> clause, std::string_view keyword) {
    auto at = std::find_if(clause.begin(), clause.end(), [&](const MibToken& t) { return is_word(t, keyword); });
    if (at == clause.end()) return std::nullopt;
    const std::size_t start = static_cast<std::size_t>(at - clause.begin()) + 1;
    if (start >= clause.size()) return clause.subspan(start, 0);
    int depth = depth_step(clause[start]);
    std::size_t end = start + 1;
    for (; end < clause.size(); ++end) {
        const MibToken& token = clause[end];
        if (depth == 0 && token.kind == MibTokenKind::Word && is_clause_keyword(token.text)) break;
        depth += depth_step(token);
    }
    return clause.subspan(start, end - start);
}

std::vector<std::string> collect_index_names(std::span<const MibToken> tokens) {
    std::vector<std::string> names;
    for (const MibToken& token : tokens) {
        if (token.kind == MibTokenKind::Word && token.text != "IMPLIED") names.emplace_back(token.text);
    }
    return names;
}

std::string syntax_text(std::span<const MibToken> tokens) {
    std::string out;
    std::size_t piece = 0;  // start of the last space-separated piece
    const MibToken* previous = nullptr;
    for (const MibToken& token : tokens) {
        if (previous != nullptr) {
            const bool space = !(is_symbol(token, ")") || is_symbol(token, ",") || is_symbol(token, "..")) &&
                               !(is_symbol(token, "(") && starts_with_ascii_lower(std::string_view(out).substr(piece))) &&
                               !(is_symbol(*previous, "(") || is_symbol(*previous, ".."));
            if (space) {
                out += ' ';
                piece = out.size();
            }
        }
        append_token_text(out, token);
        previous = &token;
    }
    return out;
}

MibClauses read_mib_clauses(std::span<const MibToken> clause) {
    MibClauses out;
    if (auto syntax = find_clause(clause, "SYNTAX")) out.syntax = syntax_text(*syntax);
    // ACCESS counts only where there is no MAX-ACCESS at all.
    auto access = find_clause(clause, "MAX-ACCESS");
    if (!access) access = find_clause(clause, "ACCESS");
    if (const MibToken* first = first_token(access); first != nullptr && first->kind == MibTokenKind::Word) {
        out.access = std::string(first->text);
    }
    if (const MibToken* first = first_token(find_clause(clause, "UNITS"));
        first != nullptr && first->kind == MibTokenKind::Quoted) {
        out.units = std::string(first->text);
    }
    if (const MibToken* first = first_token(find_clause(clause, "DESCRIPTION"));
        first != nullptr && first->kind == MibTokenKind::Quoted) {
        out.description = squeeze_white_space(first->text);
    }
    if (auto index = find_clause(clause, "INDEX")) out.index = collect_index_names(*index);
    if (auto augments = find_clause(clause, "AUGMENTS")) out.augments = collect_index_names(*augments);
    return out;
}

}  // namespace wm::importers::mib
