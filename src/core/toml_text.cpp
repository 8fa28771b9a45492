#include "wm/core/toml_text.hpp"

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <toml++/toml.h>

#include "wm/core/toml_string.hpp"

namespace wm {

namespace {

std::string nesting_message(std::size_t limit) { return "nesting deeper than " + std::to_string(limit); }

// ---------------------------------------------------------------------------
// Nesting pre-scan.
//
// The TOML reader builds (and later frees) nested tables recursively, so a
// 1 MiB line of dotted keys or table-header segments could exhaust the stack
// before the depth check of the conversion runs. This lexer walks the text once
// and gives an upper bound of the nesting of any value: a table header counts
// two levels per segment (a segment may be an array of tables), a dotted key
// one level per segment, an inline array or table one level each. For a text
// whose real nesting is within the limit the bound is at most twice the limit,
// so a larger bound can be refused at once. Where the text stops looking like
// TOML the scan ends: the reader refuses the text at that point anyway.
class NestingScan {
public:
    NestingScan(std::string_view text, std::size_t cap) : s_(text), cap_(cap) {}

    // The bound found; stops early once it passes the cap.
    std::size_t run() {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
        while (i_ < s_.size() && max_ <= cap_) {
            skip_blank_lines();
            if (i_ >= s_.size()) break;
            bool ok = s_[i_] == '[' ? header() : key_value();
            if (!ok) break;
        }
        return max_;
    }

private:
    bool at_end() const { return i_ >= s_.size(); }
    char cur() const { return s_[i_]; }
    void note(std::size_t depth) {
        if (depth > max_) max_ = depth;
    }

    void skip_spaces() {
        while (!at_end() && (cur() == ' ' || cur() == '\t')) ++i_;
    }
    void skip_comment() {
        while (!at_end() && cur() != '\n') ++i_;
    }
    void skip_blank_lines() {
        while (!at_end()) {
            char c = cur();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++i_;
            } else if (c == '#') {
                skip_comment();
            } else {
                break;
            }
        }
    }
    // The rest of a line after a header or a value: blanks and a comment.
    bool line_end() {
        skip_spaces();
        if (at_end()) return true;
        if (cur() == '#') {
            skip_comment();
            return true;
        }
        if (cur() == '\r' || cur() == '\n') return true;
        return false;
    }

    static bool bare_key_char(char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    }

    // A single-line basic or literal string starting at the quote.
    bool single_line_string() {
        char quote = cur();
        ++i_;
        while (!at_end()) {
            char c = cur();
            if (c == '\n') return false;
            if (quote == '"' && c == '\\') {
                i_ += 2;
                continue;
            }
            ++i_;
            if (c == quote) return true;
        }
        return false;
    }

    // A string value: single-line or multi-line, basic or literal.
    bool string_value() {
        std::size_t end = toml_string::string_end(s_, i_);
        if (end == std::string_view::npos) return false;
        i_ = end;
        return true;
    }

    // Dotted key up to (not including) `end`; counts its segments.
    bool dotted_key(char end, std::size_t& segments) {
        segments = 0;
        for (;;) {
            skip_spaces();
            if (at_end()) return false;
            char c = cur();
            if (c == '"' || c == '\'') {
                if (!single_line_string()) return false;
            } else if (bare_key_char(c)) {
                while (!at_end() && bare_key_char(cur())) ++i_;
            } else {
                return false;
            }
            ++segments;
            skip_spaces();
            if (at_end()) return false;
            if (cur() == '.') {
                ++i_;
                continue;
            }
            return cur() == end;
        }
    }

    bool header() {
        ++i_;
        bool array = !at_end() && cur() == '[';
        if (array) ++i_;
        std::size_t segments = 0;
        if (!dotted_key(']', segments)) return false;
        ++i_;
        if (array) {
            if (at_end() || cur() != ']') return false;
            ++i_;
        }
        table_depth_ = 2 * segments;
        note(table_depth_);
        return line_end();
    }

    bool key_value() {
        std::size_t segments = 0;
        if (!dotted_key('=', segments)) return false;
        ++i_;
        return value(table_depth_ + segments) && line_end();
    }

    // A scalar: everything up to a delimiter (numbers, booleans, date-times
    // with a space inside are all taken as one run).
    void scalar() {
        while (!at_end()) {
            char c = cur();
            if (c == ',' || c == ']' || c == '}' || c == '#' || c == '\n' || c == '[' || c == '{' ||
                c == '"' || c == '\'')
                break;
            ++i_;
        }
    }

    struct Frame {
        bool table;
        std::size_t depth;  // depth of the inline array or table itself
    };

    // One value at `depth`, with everything nested in it.
    bool value(std::size_t depth) {
        skip_spaces();
        if (at_end()) return false;
        note(depth);
        char c = cur();
        if (c == '"' || c == '\'') return string_value();
        if (c != '[' && c != '{') {
            scalar();
            return true;
        }
        std::vector<Frame> stack;
        auto open = [&](char ch, std::size_t d) {
            ++i_;
            stack.push_back(Frame{ch == '{', d});
            note(d);
        };
        open(c, depth);
        while (!stack.empty()) {
            if (max_ > cap_) return true;
            if (stack.back().table) {
                // Key context: a key, "=", a value; or the closing brace.
                skip_spaces();
                if (at_end()) return false;
                if (cur() == '}') {
                    ++i_;
                    stack.pop_back();
                    if (!stack.empty() && !after_element(stack)) return false;
                    continue;
                }
                std::size_t segments = 0;
                if (!dotted_key('=', segments)) return false;
                ++i_;
                std::size_t d = stack.back().depth + segments;
                skip_spaces();
                if (at_end()) return false;
                note(d);
                char v = cur();
                if (v == '[' || v == '{') {
                    open(v, d);
                    continue;
                }
                if (v == '"' || v == '\'') {
                    if (!string_value()) return false;
                } else {
                    scalar();
                }
                if (!after_element(stack)) return false;
            } else {
                // Array: elements at depth + 1, blank lines and comments allowed.
                skip_blank_lines();
                if (at_end()) return false;
                char v = cur();
                if (v == ']') {
                    ++i_;
                    stack.pop_back();
                    if (!stack.empty() && !after_element(stack)) return false;
                    continue;
                }
                std::size_t d = stack.back().depth + 1;
                note(d);
                if (v == '[' || v == '{') {
                    open(v, d);
                    continue;
                }
                if (v == '"' || v == '\'') {
                    if (!string_value()) return false;
                } else if (v == ',') {
                    return false;
                } else {
                    scalar();
                }
                if (!after_element(stack)) return false;
            }
        }
        return true;
    }

    // After an element of the innermost container: a comma or its closing bracket.
    bool after_element(std::vector<Frame>& stack) {
        if (stack.back().table) {
            skip_spaces();
        } else {
            skip_blank_lines();
        }
        if (at_end()) return false;
        if (cur() == ',') {
            ++i_;
            return true;
        }
        return cur() == (stack.back().table ? '}' : ']');
    }

    std::string_view s_;
    std::size_t cap_;
    std::size_t i_ = 0;
    std::size_t table_depth_ = 0;
    std::size_t max_ = 0;
};

// ---------------------------------------------------------------------------
// Conversion

struct Converter {
    explicit Converter(const TomlReadOptions& o) : options(o) {}

    const TomlReadOptions& options;
    std::size_t keys = 0;
    std::optional<Error> error;

    bool refuse(std::string message) {
        error = Error(std::move(message));
        return false;
    }

    template <class T>
    static std::string toml_text(const T& value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }

    bool convert(const toml::node& node, std::size_t depth, Json& out) {
        const TomlLimits& limits = options.limits;
        if (depth > limits.max_depth) return refuse(nesting_message(limits.max_depth));
        switch (node.type()) {
            case toml::node_type::string: {
                const std::string& s = node.as_string()->get();
                if (s.size() > limits.max_string_bytes)
                    return refuse("string of " + std::to_string(s.size()) + " bytes, the limit is " +
                                  std::to_string(limits.max_string_bytes));
                out = s;
                return true;
            }
            case toml::node_type::integer: {
                std::int64_t n = node.as_integer()->get();
                if (n >= 0) {
                    out = static_cast<std::uint64_t>(n);
                } else {
                    out = n;
                }
                return true;
            }
            case toml::node_type::floating_point: {
                double d = node.as_floating_point()->get();
                if (!std::isfinite(d)) return refuse("nan and inf are not allowed");
                out = d;
                return true;
            }
            case toml::node_type::boolean: out = node.as_boolean()->get(); return true;
            case toml::node_type::date: return date_time(toml_text(node.as_date()->get()), out);
            case toml::node_type::time: return date_time(toml_text(node.as_time()->get()), out);
            case toml::node_type::date_time: return date_time(toml_text(node.as_date_time()->get()), out);
            case toml::node_type::array: {
                out = Json::array();
                for (const toml::node& element : *node.as_array()) {
                    Json item;
                    if (!convert(element, depth + 1, item)) return false;
                    out.push_back(std::move(item));
                }
                return true;
            }
            case toml::node_type::table: {
                out = Json::object();
                // The library keeps keys in byte order, so the count meets them in that order.
                for (const auto& [key, value] : *node.as_table()) {
                    if (++keys > limits.max_keys) return refuse("more than " + std::to_string(limits.max_keys) + " keys");
                    Json item;
                    if (!convert(value, depth + 1, item)) return false;
                    out[std::string(key.str())] = std::move(item);
                }
                return true;
            }
            case toml::node_type::none: break;
        }
        return refuse("unsupported TOML value");
    }

    bool date_time(const std::string& text, Json& out) {
        if (options.date_times == TomlDateTimes::Opaque) {
            out = Json::binary(Json::binary_t::container_type(text.begin(), text.end()));
            return true;
        }
        return refuse("datetime " + text + " is not supported; quote it as a string");
    }
};

}  // namespace

Expected<Json> read_toml(std::string_view text, const TomlReadOptions& options) {
    const TomlLimits& limits = options.limits;
    if (text.size() > limits.max_bytes)
        return Error("file is " + std::to_string(text.size()) + " bytes, the limit is " +
                     std::to_string(limits.max_bytes));

    // Real nesting within the limit never gives a bound above twice the limit.
    if (NestingScan(text, 2 * limits.max_depth).run() > 2 * limits.max_depth)
        return Error(nesting_message(limits.max_depth));

    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& e) {
        const toml::source_position& begin = e.source().begin;
        if (begin.line == 0) return Error(std::string(e.description()));
        return Error(std::string(e.description()),
                     std::make_shared<TomlSyntaxPosition>(static_cast<std::uint32_t>(begin.line),
                                                          static_cast<std::uint32_t>(begin.column)));
    }

    Converter converter{options};
    Json out;
    if (!converter.convert(root, 0, out)) return std::move(*converter.error);
    return out;
}

}  // namespace wm
