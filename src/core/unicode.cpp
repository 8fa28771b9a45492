#include "wm/core/unicode.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "wm/core/utf8.hpp"

namespace wm::unicode {

GeneralCategory general_category(char32_t c) {
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_UPPERCASE_LETTER: return GeneralCategory::Lu;
        case U_LOWERCASE_LETTER: return GeneralCategory::Ll;
        case U_TITLECASE_LETTER: return GeneralCategory::Lt;
        case U_MODIFIER_LETTER: return GeneralCategory::Lm;
        case U_OTHER_LETTER: return GeneralCategory::Lo;
        case U_NON_SPACING_MARK: return GeneralCategory::Mn;
        case U_COMBINING_SPACING_MARK: return GeneralCategory::Mc;
        case U_ENCLOSING_MARK: return GeneralCategory::Me;
        case U_DECIMAL_DIGIT_NUMBER: return GeneralCategory::Nd;
        case U_LETTER_NUMBER: return GeneralCategory::Nl;
        case U_OTHER_NUMBER: return GeneralCategory::No;
        case U_CONNECTOR_PUNCTUATION: return GeneralCategory::Pc;
        case U_DASH_PUNCTUATION: return GeneralCategory::Pd;
        case U_START_PUNCTUATION: return GeneralCategory::Ps;
        case U_END_PUNCTUATION: return GeneralCategory::Pe;
        case U_INITIAL_PUNCTUATION: return GeneralCategory::Pi;
        case U_FINAL_PUNCTUATION: return GeneralCategory::Pf;
        case U_OTHER_PUNCTUATION: return GeneralCategory::Po;
        case U_MATH_SYMBOL: return GeneralCategory::Sm;
        case U_CURRENCY_SYMBOL: return GeneralCategory::Sc;
        case U_MODIFIER_SYMBOL: return GeneralCategory::Sk;
        case U_OTHER_SYMBOL: return GeneralCategory::So;
        case U_SPACE_SEPARATOR: return GeneralCategory::Zs;
        case U_LINE_SEPARATOR: return GeneralCategory::Zl;
        case U_PARAGRAPH_SEPARATOR: return GeneralCategory::Zp;
        case U_CONTROL_CHAR: return GeneralCategory::Cc;
        case U_FORMAT_CHAR: return GeneralCategory::Cf;
        case U_SURROGATE: return GeneralCategory::Cs;
        case U_PRIVATE_USE_CHAR: return GeneralCategory::Co;
        default: return GeneralCategory::Cn;  // unassigned, and anything beyond U+10FFFF
    }
}

namespace {
bool in(GeneralCategory c, GeneralCategory first, GeneralCategory last) {
    return c >= first && c <= last;
}
}  // namespace

bool is_letter(char32_t c) { return in(general_category(c), GeneralCategory::Lu, GeneralCategory::Lo); }
bool is_mark(char32_t c) { return in(general_category(c), GeneralCategory::Mn, GeneralCategory::Me); }
bool is_number(char32_t c) { return in(general_category(c), GeneralCategory::Nd, GeneralCategory::No); }
bool is_punctuation(char32_t c) {
    return in(general_category(c), GeneralCategory::Pc, GeneralCategory::Po);
}
bool is_symbol(char32_t c) { return in(general_category(c), GeneralCategory::Sm, GeneralCategory::So); }
bool is_separator(char32_t c) {
    return in(general_category(c), GeneralCategory::Zs, GeneralCategory::Zp);
}
bool is_other(char32_t c) { return in(general_category(c), GeneralCategory::Cc, GeneralCategory::Cn); }

bool is_white_space(char32_t c) {
    if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}
bool is_grapheme_extend(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND) != 0;
}
bool is_alphabetic(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
}
bool is_alphanumeric(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return is_alphabetic(c) || is_number(c);
}

namespace {
template <class Test>
bool has_char(std::string_view text, Test test) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        utf8::Decoded d = utf8::decode(text, pos);
        if (d.ok && test(d.code_point)) return true;
        pos += d.length;
    }
    return false;
}
}  // namespace

bool has_white_space(std::string_view text) { return has_char(text, is_white_space); }
bool has_control(std::string_view text) { return has_char(text, [](char32_t c) { return is_control(c); }); }

std::string_view trim_start(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        utf8::Decoded d = utf8::decode(text, pos);
        if (!d.ok || !is_white_space(d.code_point)) break;
        pos += d.length;
    }
    return text.substr(pos);
}

std::string_view trim_end(std::string_view text) {
    // Walk forward, remembering where the last non-white character ended.
    std::size_t end = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        utf8::Decoded d = utf8::decode(text, pos);
        pos += d.length;
        if (!d.ok || !is_white_space(d.code_point)) end = pos;
    }
    return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

namespace {
std::string map_case(std::string_view text, bool upper) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (upper) {
        s.toUpper(icu::Locale::getRoot());
    } else {
        s.toLower(icu::Locale::getRoot());
    }
    std::string out;
    s.toUTF8String(out);
    return out;
}
}  // namespace

std::string to_upper(std::string_view text) { return map_case(text, true); }
std::string to_lower(std::string_view text) { return map_case(text, false); }

}  // namespace wm::unicode
