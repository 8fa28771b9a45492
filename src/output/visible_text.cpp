#include "wm/output/visible_text.hpp"

#include "wm/core/utf8.hpp"
#include "wm/output/output_context.hpp"

namespace wm::output {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool is_escaped(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void append_byte_escape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

void append_escape(std::string& out, char32_t c) {
    switch (c) {
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        default: break;
    }
    if (c < 0x80) return append_byte_escape(out, static_cast<unsigned char>(c));
    std::string digits;
    for (char32_t rest = c; rest != 0; rest >>= 4) digits.insert(digits.begin(), kHexDigits[rest & 0xF]);
    out += "\\u{";
    out += digits;
    out += '}';
}

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

enum class Form {
    Line,           // every character of the list escaped
    Lines,          // line feeds, tabs and a carriage return before a line feed kept
    ReplacedLines,  // line feeds and tabs kept, the rest of the list U+FFFD
};

// Writes the visible form of `text` to `out` (when given) and adds its width
// to `width`.
void render(std::string_view text, Form form, std::string* out, std::size_t& width) {
    std::size_t run_start = 0;
    std::size_t pos = 0;
    auto flush_run = [&] {
        if (out != nullptr) out->append(text, run_start, pos - run_start);
    };
    std::string escape;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte >= 0x20 && byte < 0x7F) {
            ++pos;
            ++width;
            continue;
        }
        const utf8::Decoded d = utf8::decode(text, pos);
        const bool layout = d.code_point == '\n' || d.code_point == '\t' ||
                            (form == Form::Lines && d.code_point == '\r' && pos + 1 < text.size() &&
                             text[pos + 1] == '\n');
        const bool kept = d.ok && (!is_escaped(d.code_point) || (form != Form::Line && layout));
        if (kept) {
            pos += d.length;
            ++width;
            continue;
        }
        flush_run();
        escape.clear();
        if (form == Form::ReplacedLines) {
            if (out != nullptr) out->append(kReplacementCharacter);
            ++width;
            pos += d.length;
            run_start = pos;
            continue;
        }
        if (d.ok) {
            append_escape(escape, d.code_point);
        } else {
            for (std::size_t i = 0; i < d.length; ++i) {
                append_byte_escape(escape, static_cast<unsigned char>(text[pos + i]));
            }
        }
        width += escape.size();
        if (out != nullptr) *out += escape;
        pos += d.length;
        run_start = pos;
    }
    flush_run();
}

std::string rendered(std::string_view text, Form form) {
    std::string out;
    out.reserve(text.size());
    std::size_t width = 0;
    render(text, form, &out, width);
    return out;
}

}  // namespace

void append_visible_text(std::string& out, std::string_view text) {
    std::size_t width = 0;
    render(text, Form::Line, &out, width);
}

std::string visible_text(std::string_view text) { return rendered(text, Form::Line); }

std::string visible_lines(std::string_view text) { return rendered(text, Form::Lines); }

std::string lines_with_controls_replaced(std::string_view text) { return rendered(text, Form::ReplacedLines); }

std::string file_text_for_stdout(const OutputContext& ctx, std::string_view text) {
    return ctx.stdout_is_terminal ? visible_lines(text) : std::string(text);
}

std::size_t visible_width(std::string_view text) {
    std::size_t width = 0;
    render(text, Form::Line, nullptr, width);
    return width;
}

}  // namespace wm::output
