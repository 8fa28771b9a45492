#include "wm/core/unicode.hpp"

#include <gtest/gtest.h>

namespace wm::unicode {
namespace {

TEST(UnicodeTest, Properties) {
    EXPECT_TRUE(is_white_space(U' '));
    EXPECT_TRUE(is_white_space(U'\u0085'));
    EXPECT_TRUE(is_white_space(U'\u3000'));
    EXPECT_FALSE(is_white_space(U'\u200b'));  // zero width space is not White_Space
    EXPECT_TRUE(is_grapheme_extend(U'\u0301'));
    EXPECT_TRUE(is_grapheme_extend(U'\u200c'));
    EXPECT_FALSE(is_grapheme_extend(U'a'));
    EXPECT_EQ(general_category(U'A'), GeneralCategory::Lu);
    EXPECT_EQ(general_category(U'\u00df'), GeneralCategory::Ll);
    EXPECT_EQ(general_category(U'\u00ad'), GeneralCategory::Cf);
    EXPECT_EQ(general_category(U'\ue000'), GeneralCategory::Co);
    EXPECT_EQ(general_category(U'\U0010ffff'), GeneralCategory::Cn);
    EXPECT_EQ(general_category(U'\u2028'), GeneralCategory::Zl);
    EXPECT_TRUE(is_letter(U'\u4e2d'));
    EXPECT_TRUE(is_number(U'\u0663'));
    EXPECT_TRUE(is_punctuation(U'-'));
    EXPECT_TRUE(is_symbol(U'\u20ac'));
    EXPECT_TRUE(is_mark(U'\u0301'));
    EXPECT_TRUE(is_separator(U'\u00a0'));
    EXPECT_TRUE(is_other(U'\x07'));
    EXPECT_TRUE(is_alphabetic(U'\u00e9'));
    EXPECT_FALSE(is_alphabetic(U'1'));
    // Letters and numbers of every kind (Nd, Nl, No), ASCII or not.
    for (char32_t c : {U'a', U'Z', U'7', U'\u00e9', U'\u0663', U'\u216b', U'\u00b2'}) EXPECT_TRUE(is_alphanumeric(c));
    for (char32_t c : {U'_', U'$', U'-', U' ', U'\u00a0', U'\u0301'}) EXPECT_FALSE(is_alphanumeric(c));
}

TEST(UnicodeTest, Trimming) {
    EXPECT_EQ(trim(" \t\n a b \xE2\x80\x83"), "a b");
    EXPECT_EQ(trim("\xC2\xA0x\xC2\x85"), "x");
    EXPECT_EQ(trim("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");  // not White_Space
    EXPECT_EQ(trim(" \xE3\x80\x80 "), "");
    EXPECT_EQ(trim_start("  a "), "a ");
    EXPECT_EQ(trim_end("  a "), "  a");
    EXPECT_EQ(trim(" \xFF "), "\xFF");  // invalid bytes are kept
}

TEST(UnicodeTest, TextHoldsWhiteSpaceOrControl) {
    EXPECT_TRUE(has_white_space("a\xE2\x80\x83" "b"));  // em space
    EXPECT_TRUE(has_white_space("a\xC2\x85"));           // next line
    EXPECT_FALSE(has_white_space("a\xE2\x80\x8B" "b"));  // zero width space
    EXPECT_FALSE(has_white_space(""));
    EXPECT_TRUE(has_control(std::string_view("a\0b", 3)));
    EXPECT_TRUE(has_control("a\x7F"));
    EXPECT_TRUE(has_control("a\xC2\x9F"));  // U+009F
    EXPECT_FALSE(has_control("a\xC2\xA0\xC3\xA9"));
    EXPECT_FALSE(has_control("\xFF"));  // an invalid byte is no character
}

TEST(UnicodeTest, FullCaseMapping) {
    EXPECT_EQ(to_upper("stra\xC3\x9F" "e"), "STRASSE");
    EXPECT_EQ(to_upper("i"), "I");  // not the Turkish dotted capital
    EXPECT_EQ(to_lower("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(to_lower("\xCE\x91\xCE\xA3"), "\xCE\xB1\xCF\x82");  // final sigma
    EXPECT_EQ(to_upper(""), "");
}

}  // namespace
}  // namespace wm::unicode
