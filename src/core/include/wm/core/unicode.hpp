#pragma once
// Unicode character data (from ICU): White_Space, general categories,
// Grapheme_Extend and full case mapping of UTF-8 text.

#include <string>
#include <string_view>

namespace wm::unicode {

enum class GeneralCategory {
    Lu, Ll, Lt, Lm, Lo,          // letters
    Mn, Mc, Me,                  // marks
    Nd, Nl, No,                  // numbers
    Pc, Pd, Ps, Pe, Pi, Pf, Po,  // punctuation
    Sm, Sc, Sk, So,              // symbols
    Zs, Zl, Zp,                  // separators
    Cc, Cf, Cs, Co, Cn,          // other
};

GeneralCategory general_category(char32_t c);

bool is_letter(char32_t c);       // L*
bool is_mark(char32_t c);         // M*
bool is_number(char32_t c);       // N*
bool is_punctuation(char32_t c);  // P*
bool is_symbol(char32_t c);       // S*
bool is_separator(char32_t c);    // Z*
bool is_other(char32_t c);        // C*

bool is_white_space(char32_t c);      // White_Space property
bool is_grapheme_extend(char32_t c);  // Grapheme_Extend property
bool is_alphabetic(char32_t c);       // Alphabetic property
bool is_alphanumeric(char32_t c);     // Alphabetic, or a number (N*)
// C0 and C1 controls and DEL: U+0000..U+001F, U+007F..U+009F.
constexpr bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Whether UTF-8 text holds a White_Space character, or a control character
// (invalid sequences are neither).
bool has_white_space(std::string_view text);
bool has_control(std::string_view text);

// Removes White_Space characters from the ends of UTF-8 text.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// Full, locale-independent case mapping ("ß" -> "SS"). Invalid UTF-8 is read
// with U+FFFD in place of each bad sequence.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

}  // namespace wm::unicode
