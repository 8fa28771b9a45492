#include "string_escapes.hpp"

namespace wm::detail {

void append_escaped_string(std::string& out, std::string_view text, EscapeStyle style) {
    const char* hex = style == EscapeStyle::CanonicalToml ? "0123456789ABCDEF" : "0123456789abcdef";
    const bool escape_del = style != EscapeStyle::Json;
    const bool escape_c1 = style == EscapeStyle::CanonicalToml;
    out.push_back('"');
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A C1 control is the two bytes C2 80..C2 9F in UTF-8.
        const bool c1 = escape_c1 && c == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c >= 0x20 && c != '"' && c != '\\' && (c != 0x7F || !escape_del) && !c1) continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        unsigned code = c;
        if (c1) {
            code = static_cast<unsigned char>(text[i + 1]);
            run = i + 2;
            ++i;
        }
        switch (code) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\u00";
                out.push_back(hex[code >> 4]);
                out.push_back(hex[code & 0xF]);
        }
    }
    out.append(text.data() + run, text.size() - run);
    out.push_back('"');
}

}  // namespace wm::detail
