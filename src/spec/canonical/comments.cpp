// The comments of a spec file's text, by the key path they stand at. The TOML
// reader keeps no comments, so this is a small scanner of its own: it follows
// the line structure of TOML (headers, key = value lines, values that span
// lines) and skips over the insides of values without reading them.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "wm/core/toml_string.hpp"
#include "wm/core/utf8.hpp"
#include "wm/spec/canonical.hpp"

namespace wm::spec {

namespace {

// Real documents nest far less; a longer key is not followed.
constexpr std::size_t kMaxKeySegments = 128;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_bare_key_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class CommentScanner {
public:
    CommentScanner(std::string_view text, SourceComments& out) : s_(text), out_(out) {}

    bool run() {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
        for (;;) {
            skip_to_item();
            if (at_end()) {
                out_.trailing = std::move(pending_);
                return true;
            }
            if (!(cur() == '[' ? header() : key_value())) return false;
        }
    }

private:
    bool at_end() const { return i_ >= s_.size(); }
    char cur() const { return s_[i_]; }
    bool at(std::string_view token) const { return i_ <= s_.size() && s_.substr(i_, token.size()) == token; }

    void skip_blanks() {
        while (!at_end() && is_blank(cur())) ++i_;
    }

    // From '#' to the end of the line, blanks and a carriage return trimmed;
    // stops at the line feed.
    std::string read_comment() {
        std::size_t start = i_;
        const void* nl = std::memchr(s_.data() + i_, '\n', s_.size() - i_);
        i_ = nl == nullptr ? s_.size() : static_cast<std::size_t>(static_cast<const char*>(nl) - s_.data());
        std::size_t end = i_;
        while (end > start && (is_blank(s_[end - 1]) || s_[end - 1] == '\r')) --end;
        return std::string(s_.substr(start, end - start));
    }

    // Blank lines and whole comment lines before the next item; the comments
    // wait in `pending_` for the item they stand before.
    void skip_to_item() {
        while (!at_end()) {
            char c = cur();
            if (is_blank(c) || c == '\r' || c == '\n') {
                ++i_;
            } else if (c == '#') {
                pending_.push_back(read_comment());
            } else {
                return;
            }
        }
    }

    // The rest of an item's line: blanks, a comment (given to `comment` when
    // asked for), then the line end or the end of the text.
    bool line_end(std::string* comment) {
        skip_blanks();
        if (at_end()) return true;
        if (cur() == '#') {
            std::string text = read_comment();
            if (comment != nullptr) *comment = std::move(text);
            if (at_end()) return true;
        }
        if (at("\r\n")) {
            i_ += 2;
            return true;
        }
        if (cur() == '\n') {
            ++i_;
            return true;
        }
        return false;
    }

    void take_pending(const CommentPath& path) {
        if (pending_.empty()) return;
        std::vector<std::string>& lines = out_.leading[path];
        for (std::string& line : pending_) lines.push_back(std::move(line));
        pending_.clear();
    }

    // [a.b] or [[a.b]]: the path of the table it opens, with the index of
    // the current element after every array of tables on the way.
    bool header() {
        ++i_;
        bool array = !at_end() && cur() == '[';
        if (array) ++i_;
        if (!key_segments(']')) return false;
        ++i_;
        if (array) {
            if (at_end() || cur() != ']') return false;
            ++i_;
        }
        CommentPath path;
        path.reserve(2 * count_);
        for (std::size_t k = 0; k < count_; ++k) {
            path.push_back(segments_[k]);
            if (array && k + 1 == count_) {
                std::size_t& count = arrays_[path];
                path.push_back(std::to_string(count));
                ++count;
            } else if (auto it = arrays_.find(path); it != arrays_.end() && it->second > 0) {
                path.push_back(std::to_string(it->second - 1));
            }
        }
        take_pending(path);
        table_ = std::move(path);
        return line_end(nullptr);  // a comment after a header is not kept
    }

    bool key_value() {
        if (!key_segments('=')) return false;
        ++i_;
        skip_blanks();
        if (!skip_value()) return false;
        std::string comment;
        if (!line_end(&comment)) return false;
        if (pending_.empty() && comment.empty()) return true;
        CommentPath path = table_;
        path.insert(path.end(), segments_.begin(), segments_.begin() + static_cast<std::ptrdiff_t>(count_));
        take_pending(path);
        if (!comment.empty()) out_.end_of_line[path] = std::move(comment);
        return true;
    }

    // A dotted key up to `end`, each segment decoded into segments_ (the
    // first count_ of them); stops at `end`.
    bool key_segments(char end) {
        count_ = 0;
        for (;;) {
            skip_blanks();
            if (at_end() || count_ == kMaxKeySegments) return false;
            if (segments_.size() == count_) segments_.emplace_back();
            std::string& segment = segments_[count_++];
            segment.clear();
            char c = cur();
            if (c == '"') {
                if (!basic_key(segment)) return false;
            } else if (c == '\'') {
                if (!literal_key(segment)) return false;
            } else if (is_bare_key_char(c)) {
                std::size_t start = i_;
                while (!at_end() && is_bare_key_char(cur())) ++i_;
                segment.assign(s_.substr(start, i_ - start));
            } else {
                return false;
            }
            skip_blanks();
            if (at_end()) return false;
            if (cur() == '.') {
                ++i_;
                continue;
            }
            return cur() == end;
        }
    }

    bool basic_key(std::string& out) {
        ++i_;
        while (!at_end()) {
            char c = cur();
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c == '\n') return false;
            if (c != '\\') {
                out += c;
                ++i_;
                continue;
            }
            ++i_;
            if (at_end()) return false;
            char e = cur();
            ++i_;
            switch (e) {
                case 'b': out += '\b'; break;
                case 't': out += '\t'; break;
                case 'n': out += '\n'; break;
                case 'f': out += '\f'; break;
                case 'r': out += '\r'; break;
                case 'e': out += '\x1B'; break;
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case 'x':
                    if (!code_point_escape(2, out)) return false;
                    break;
                case 'u':
                    if (!code_point_escape(4, out)) return false;
                    break;
                case 'U':
                    if (!code_point_escape(8, out)) return false;
                    break;
                default: return false;
            }
        }
        return false;
    }

    bool code_point_escape(std::size_t digits, std::string& out) {
        if (s_.size() - i_ < digits) return false;
        char32_t code = 0;
        for (std::size_t k = 0; k < digits; ++k) {
            int v = hex_value(s_[i_ + k]);
            if (v < 0) return false;
            code = code * 16 + static_cast<char32_t>(v);
        }
        i_ += digits;
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        utf8::append(out, code);
        return true;
    }

    bool literal_key(std::string& out) {
        ++i_;
        std::size_t start = i_;
        while (!at_end() && cur() != '\'' && cur() != '\n') ++i_;
        if (at_end() || cur() != '\'') return false;
        out.assign(s_.substr(start, i_ - start));
        ++i_;
        return true;
    }

    bool skip_value() {
        if (at_end()) return false;
        char c = cur();
        if (c == '"' || c == '\'') return skip_string();
        if (c == '[' || c == '{') return skip_container();
        return skip_scalar();
    }

    // Any of the four string forms, from its opening quote.
    bool skip_string() {
        std::size_t end = toml_string::string_end(s_, i_);
        if (end == std::string_view::npos) return false;
        i_ = end;
        return true;
    }

    // An inline array or table with everything inside it, comments included.
    bool skip_container() {
        std::size_t depth = 0;
        while (!at_end()) {
            char c = cur();
            switch (c) {
                case '"':
                case '\'':
                    if (!skip_string()) return false;
                    continue;
                case '#': {
                    const void* nl = std::memchr(s_.data() + i_, '\n', s_.size() - i_);
                    if (nl == nullptr) return false;
                    i_ = static_cast<std::size_t>(static_cast<const char*>(nl) - s_.data());
                    continue;
                }
                case '[':
                case '{': ++depth; break;
                case ']':
                case '}':
                    if (--depth == 0) {
                        ++i_;
                        return true;
                    }
                    break;
                default: break;
            }
            ++i_;
        }
        return false;
    }

    // A number, boolean or date-time: up to a blank, a comment or a line end
    // (a date and a time may stand apart by one space).
    bool skip_scalar() {
        std::size_t start = i_;
        auto run = [&] {
            while (!at_end()) {
                char c = cur();
                if (is_blank(c) || c == '\r' || c == '\n' || c == '#' || c == ',' || c == ']' || c == '}') break;
                ++i_;
            }
        };
        run();
        if (i_ == start) return false;
        std::string_view token = s_.substr(start, i_ - start);
        bool date = token.size() == 10 && token[4] == '-' && token[7] == '-';
        if (date && at(" ") && i_ + 1 < s_.size() && is_digit(s_[i_ + 1])) {
            ++i_;
            run();
        }
        return true;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    SourceComments& out_;
    std::vector<std::string> pending_;
    std::vector<std::string> segments_;  // the key being read, reused from key to key
    std::size_t count_ = 0;
    CommentPath table_;                         // the table that key = value lines go to
    std::map<CommentPath, std::size_t> arrays_;  // elements met so far per array of tables
};

}  // namespace

SourceComments collect_source_comments(std::string_view text) {
    if (text.find('#') == std::string_view::npos) return {};
    try {
        SourceComments comments;
        if (CommentScanner(text, comments).run()) return comments;
    } catch (...) {
        // Out of memory while keeping comments: the text keeps none.
    }
    return {};
}

}  // namespace wm::spec
