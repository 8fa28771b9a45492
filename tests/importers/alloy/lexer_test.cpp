#include "wm/importers/alloy/lexer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wm::importers::alloy {
namespace {

using K = AlloyTokenKind;

AlloyLexed lex_ok(std::string_view text) {
    Expected<AlloyLexed> lexed = lex_alloy(text);
    EXPECT_TRUE(lexed.ok()) << text << ": " << (lexed.ok() ? "" : lexed.error().message());
    return lexed.ok() ? std::move(lexed).value() : AlloyLexed{};
}

// The fault as the user sees it: "{line}:{column}: {message}".
std::string lex_error(std::string_view text) {
    Expected<AlloyLexed> lexed = lex_alloy(text);
    if (lexed.ok()) return "no error";
    const auto* syntax = lexed.error().find_payload<AlloySyntaxError>();
    EXPECT_NE(syntax, nullptr);
    EXPECT_EQ(lexed.error().message(), syntax ? syntax->to_string() : "");
    return lexed.error().message();
}

// Kinds and texts of the tokens before the end of input.
std::vector<std::pair<K, std::string>> kinds_and_texts(std::string_view text) {
    std::vector<std::pair<K, std::string>> out;
    for (const AlloyToken& t : lex_ok(text).tokens) {
        if (t.kind != K::EndOfInput) out.emplace_back(t.kind, t.text);
    }
    return out;
}

TEST(AlloyLexer, TokensCarryOffsetsAndLineBreaks) {
    EXPECT_EQ(lex_ok("").tokens, (std::vector<AlloyToken>{{K::EndOfInput, "", 0, 0, true}}));
    EXPECT_TRUE(lex_ok("").comments.empty());

    EXPECT_EQ(lex_ok("x=1").tokens, (std::vector<AlloyToken>{
                                        {K::Identifier, "x", 0, 1, true},
                                        {K::Punctuation, "=", 1, 2, false},
                                        {K::Number, "1", 2, 3, false},
                                        {K::EndOfInput, "", 3, 3, true},
                                    }));

    // A line feed inside a block comment separates like any other.
    EXPECT_FALSE(lex_ok("a /* x */ b").tokens[1].newline_before);
    EXPECT_TRUE(lex_ok("a /* x\n */ b").tokens[1].newline_before);
    EXPECT_TRUE(lex_ok("a\n\tb").tokens[1].newline_before);
    EXPECT_EQ(lex_error("a /* never closed */ /* open"), "1:22: comment not terminated");
    // "/*/" does not close itself.
    EXPECT_EQ(lex_error("/*/ x"), "1:1: comment not terminated");
}

TEST(AlloyLexer, LineComments) {
    const AlloyLexed lexed = lex_ok("//  two spaces\nx // trailing  \r\n//\n// last");
    EXPECT_EQ(lexed.comments, (std::vector<AlloyComment>{
                                  {0, " two spaces"},
                                  {17, "trailing"},
                                  {32, ""},
                                  {35, "last"},
                              }));
    // The line feed after a comment still separates the tokens around it.
    EXPECT_TRUE(lex_ok("a // c\nb").tokens[1].newline_before);
}

TEST(AlloyLexer, Numbers) {
    const std::vector<std::pair<std::string, std::vector<std::pair<K, std::string>>>> cases = {
        {".5", {{K::Number, ".5"}}},
        {"1.", {{K::Number, "1."}}},
        {"1.e5", {{K::Number, "1.e5"}}},
        {"2E+10", {{K::Number, "2E+10"}}},
        {"3e-2", {{K::Number, "3e-2"}}},
        {"1.2.3", {{K::Number, "1.2"}, {K::Number, ".3"}}},
        {"10s", {{K::Number, "10"}, {K::Identifier, "s"}}},
        {"0x10", {{K::Number, "0"}, {K::Identifier, "x10"}}},
        {"-5", {{K::Punctuation, "-"}, {K::Number, "5"}}},
        {"a.b", {{K::Identifier, "a"}, {K::Punctuation, "."}, {K::Identifier, "b"}}},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(kinds_and_texts(text), want) << text;

    EXPECT_EQ(lex_error("x = 1e"), "1:5: exponent has no digits");
    EXPECT_EQ(lex_error("x = 1e+"), "1:5: exponent has no digits");
    EXPECT_EQ(lex_error("x = .5E-y"), "1:5: exponent has no digits");
}

TEST(AlloyLexer, Punctuation) {
    std::vector<std::pair<K, std::string>> want;
    for (std::string p : {"==", "!=", "<=", ">=", "&&", "||", "{", "}", "[", "]", "(", ")", "=", ",", ".", ":", "<",
                          ">", "!", "+", "-", "*", "/", "%", "^"}) {
        want.emplace_back(K::Punctuation, p);
    }
    EXPECT_EQ(kinds_and_texts("== != <= >= && || { } [ ] ( ) = , . : < > ! + - * / % ^"), want);
    EXPECT_EQ(kinds_and_texts("a<=b"), (std::vector<std::pair<K, std::string>>{
                                           {K::Identifier, "a"}, {K::Punctuation, "<="}, {K::Identifier, "b"}}));
}

TEST(AlloyLexer, IdentifiersAreUnicodeWords) {
    EXPECT_EQ(kinds_and_texts("café_2 x٣ true"), (std::vector<std::pair<K, std::string>>{
                                                     {K::Identifier, "café_2"},
                                                     {K::Identifier, "x٣"},
                                                     {K::Identifier, "true"},
                                                 }));
    // A digit outside ASCII cannot start a token.
    EXPECT_EQ(lex_error("x = ٣"), "1:5: illegal character '٣'");
}

TEST(AlloyLexer, Strings) {
    const std::vector<std::pair<std::string, std::string>> decoded = {
        {R"("\x41")", "A"},
        {R"("\101")", "A"},
        {R"("\u0041")", "A"},
        {R"("\U00000041")", "A"},
        {R"("\a\b\f\n\r\t\v\"\\")", "\a\b\f\n\r\t\v\"\\"},
        {R"("\000x")", std::string("\0x", 2)},
        {R"("\u00e9\U0001F600")", "é😀"},
        {"\"tab\there\rcr\"", "tab\there\rcr"},
        {"`raw \\n \"q\"`", "raw \\n \"q\""},
        {"`a\r\nb\rc`", "a\nbc"},
    };
    for (const auto& [text, want] : decoded) {
        const AlloyLexed lexed = lex_ok(text);
        ASSERT_EQ(lexed.tokens.size(), 2u) << text;
        EXPECT_EQ(lexed.tokens[0].kind, K::String) << text;
        EXPECT_EQ(lexed.tokens[0].text, want) << text;
        EXPECT_EQ(lexed.tokens[0].end, text.size()) << text;
    }
    // A raw string may span lines without marking the next token.
    EXPECT_FALSE(lex_ok("`a\nb` c").tokens[1].newline_before);

    // Escape faults point at the backslash (column 7 of `s = "a\...`).
    const std::vector<std::pair<std::string, std::string>> faults = {
        {R"(s = "a\x80")", "1:7: byte escapes above 0x7f are not supported"},
        {R"(s = "a\200")", "1:7: byte escapes above 0x7f are not supported"},
        {R"(s = "a\uD800")", "1:7: escape sequence is invalid Unicode code point"},
        {R"(s = "a\U00110000")", "1:7: escape sequence is invalid Unicode code point"},
        {R"(s = "a\u{41}")", "1:7: illegal character in escape sequence"},
        {R"(s = "a\x4")", "1:7: illegal character in escape sequence"},
        {R"(s = "a\0")", "1:7: illegal character in escape sequence"},
        {R"(s = "a\u00)", "1:7: illegal character in escape sequence"},
        {R"(s = "a\q")", "1:7: unknown escape sequence"},
        {R"(s = "a\8")", "1:7: unknown escape sequence"},
        {R"(s = "a\')", "1:7: unknown escape sequence"},
        {"s = \"a\\", "1:5: string literal not terminated"},
        {"a = 1\nb = 2\nabcdefghij = \"open", "3:14: string literal not terminated"},
        {"s = \"broken\nline\"", "1:5: string literal not terminated"},
        {"s = `never closed", "1:5: raw string literal not terminated"},
    };
    for (const auto& [text, want] : faults) EXPECT_EQ(lex_error(text), want) << text;
}

TEST(AlloyLexer, IllegalCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a = b & c", "1:7: illegal character '&'"},
        {"a = 1\v", "1:6: illegal character '\\u{b}'"},
        {"\xEF\xBB\xBF" "a = 1", "1:1: illegal character '\\u{feff}'"},
        {"a = 'x'", "1:5: illegal character '\\''"},
        {"a = \\", "1:5: illegal character '\\\\'"},
        {std::string("a\0", 2), "1:2: illegal character '\\0'"},
        {"a;", "1:2: illegal character ';'"},
        {"a = b | c", "1:7: illegal character '|'"},
        // Columns count characters, not bytes.
        {"x = 1\ny#", "2:2: illegal character '#'"},
        {"é = &", "1:5: illegal character '&'"},
        // Text that is not UTF-8 is refused where the bad byte is.
        {"s = \"ok\xFF\"", "1:8: illegal UTF-8 encoding"},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(lex_error(text), want) << text;
}

TEST(AlloyLexer, ErrorPositions) {
    const std::string text = "ab\né\n";
    EXPECT_EQ(syntax_error_at(text, 0, "m").to_string(), "1:1: m");
    EXPECT_EQ(syntax_error_at(text, 2, "m").to_string(), "1:3: m");
    EXPECT_EQ(syntax_error_at(text, 5, "m").to_string(), "2:2: m");
    // Inside a character: the character's own position.
    EXPECT_EQ(syntax_error_at(text, 4, "m").to_string(), "2:1: m");
    // At or past the end of a text ending in a line feed: the line after it.
    EXPECT_EQ(syntax_error_at(text, text.size(), "m").to_string(), "3:1: m");
    EXPECT_EQ(syntax_error_at(text, 1000, "m").to_string(), "3:1: m");
}

TEST(AlloyLexer, Identifiers) {
    for (std::string_view ok : {"default", "_x1", "café", "x٣", "_"}) EXPECT_TRUE(is_alloy_identifier(ok)) << ok;
    for (std::string_view bad : {"", "1st", "a-b", "a.b", "a b", "٣x", "\xFF"}) {
        EXPECT_FALSE(is_alloy_identifier(bad)) << bad;
    }
}

}  // namespace
}  // namespace wm::importers::alloy
