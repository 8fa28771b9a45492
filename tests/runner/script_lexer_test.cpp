#include <gtest/gtest.h>

#include "wm/runner/script_lexer.hpp"

namespace wm::runner {
namespace {

// Tokens as "kind:text@line" joined by blanks (Other has no text).
std::string describe(std::string_view script) {
    auto tokens = tokenize_test_script(script);
    if (!tokens) return "error@" + std::to_string(lex_error_line(tokens.error())) + ": " + tokens.error().message();
    std::string out;
    for (const auto& t : *tokens) {
        if (!out.empty()) out += ' ';
        switch (t.kind) {
            case ScriptTokenKind::Ident: out += "I:" + t.text; break;
            case ScriptTokenKind::Punct: out += "P:" + t.text; break;
            case ScriptTokenKind::Str: out += "S:" + t.text; break;
            case ScriptTokenKind::Other: out += "O"; break;
        }
        out += "@" + std::to_string(t.line);
    }
    return out;
}

struct LexCase {
    const char* name;
    std::string script;
    std::string tokens;
};

// Test names stay readable in CTest.
void PrintTo(const LexCase& c, std::ostream* os) { *os << c.name; }

class LexerTable : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexerTable, Tokens) { EXPECT_EQ(describe(GetParam().script), GetParam().tokens); }

INSTANTIATE_TEST_SUITE_P(
    Scripts, LexerTable,
    ::testing::Values(
        // White space, comments and line counting.
        LexCase{"empty", "", ""},
        LexCase{"only_comments", "  // a\n/* b\n c */\t\r\n", ""},
        LexCase{"lines", "a\n\nb", "I:a@1 I:b@3"},
        LexCase{"after_block_comment", "/* x\n */ a", "I:a@2"},
        LexCase{"unclosed_block_comment", "a /* x\n", "I:a@1"},
        LexCase{"carriage_return_is_no_line", "a\r\rb", "I:a@1 I:b@1"},
        LexCase{"unicode_space", "a\u3000\u2028b", "I:a@1 I:b@1"},
        // Punctuation and numbers.
        LexCase{"strict_equality", "a===b", "I:a@1 P:=@1 P:=@1 P:=@1 I:b@1"},
        LexCase{"optional_chain", "a?.b", "I:a@1 P:?.@1 I:b@1"},
        LexCase{"question_then_number", "a?.5:1", "I:a@1 P:?@1 O@1 P::@1 O@1"},
        LexCase{"numbers", "1.5e3 .5 0x1F 1e-3", "O@1 O@1 O@1 O@1 P:-@1 O@1"},
        LexCase{"dollar_and_underscore", "$a _b c$1", "I:$a@1 I:_b@1 I:c$1@1"},
        LexCase{"non_ascii_identifier", "größe", "I:größe@1"},
        LexCase{"superscript_alone_and_after_letter", "\u00b2 x\u00b2", "P:\u00b2@1 I:x\u00b2@1"},
        LexCase{"stray_close_brace", "} a", "P:}@1 I:a@1"},
        // The slash decision.
        LexCase{"division_after_ident", "a / b", "I:a@1 P:/@1 I:b@1"},
        LexCase{"division_after_paren", "(a) / 2", "P:(@1 I:a@1 P:)@1 P:/@1 O@1"},
        LexCase{"regex_after_assign", "x = /ab+c/gi", "I:x@1 P:=@1 O@1"},
        LexCase{"regex_after_return", "return /x/", "I:return@1 O@1"},
        LexCase{"regex_with_class_and_escape", "x(/[/]\\//)", "I:x@1 P:(@1 O@1 P:)@1"},
        LexCase{"regex_at_start", "/a/.test(s)", "O@1 P:.@1 I:test@1 P:(@1 I:s@1 P:)@1"},
        LexCase{"regex_open_at_end", "x = /abc", "I:x@1 P:=@1 O@1"},
        LexCase{"regex_after_increment", "x++ / 2\n", "error@1: unterminated regular expression"},
        LexCase{"regex_broken_on_line_2", "a\nb = /x\n/", "error@2: unterminated regular expression"},
        // Strings.
        LexCase{"escaped_quote", "'it\\'s'", "S:it's@1"},
        LexCase{"escapes", "\"a\\tb\\nc\\rd\\u0041\\\\\"", "S:a\tb\nc" "rdu0041\\@1"},
        LexCase{"other_quote_inside", "'say \"hi\"'", "S:say \"hi\"@1"},
        LexCase{"continuation", "'a\\\nb' c", "S:ab@1 I:c@2"},
        LexCase{"unterminated_string", "a\n\n\nx = 'abc\n'", "error@4: unterminated string"},
        LexCase{"unterminated_after_continuation", "'a\\\nb\n'", "error@2: unterminated string"},
        LexCase{"string_open_at_end", "x('abc", "I:x@1 P:(@1 S:abc@1"},
        LexCase{"trailing_backslash", "'a\\", "S:a\\@1"},
        // Templates.
        LexCase{"template_substitution", "`a${b}c`", "O@1 I:b@1 O@1"},
        LexCase{"template_three_lines", "`a\nb\nc` x", "O@1 I:x@3"},
        LexCase{"template_escaped_newlines", "`a\\\nb\\\nc` x", "O@1 I:x@3"},
        LexCase{"template_piece_lines", "`a\n${b}\nc`", "O@1 I:b@2 O@2"},
        LexCase{"template_open_at_end", "x\n`abc\n", "error@2: unterminated template literal"},
        LexCase{"template_object_in_substitution", "`${ {a: 1} }` x",
                "O@1 P:{@1 I:a@1 P::@1 O@1 P:}@1 O@1 I:x@1"},
        LexCase{"nested_templates", "`a${ {k: `b${c}d`} }e` f",
                "O@1 P:{@1 I:k@1 P::@1 O@1 I:c@1 O@1 P:}@1 O@1 I:f@1"},
        LexCase{"braces_inside_substitution_block", "`${ f({}) }` }", "O@1 I:f@1 P:(@1 P:{@1 P:}@1 P:)@1 O@1 P:}@1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Lexer, InvalidUtf8IsReadAsReplacementCharacter) {
    // A lone continuation byte inside a string and inside an identifier run.
    EXPECT_EQ(describe("'a\x80' b"), "S:a\xEF\xBF\xBD@1 I:b@1");
    EXPECT_EQ(describe("a\xFF"), "I:a@1 P:\xEF\xBF\xBD@1");
}

}  // namespace
}  // namespace wm::runner
