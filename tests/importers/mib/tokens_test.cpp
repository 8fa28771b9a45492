#include <gtest/gtest.h>

#include "wm/importers/mib/tokens.hpp"

namespace wm::importers::mib {
namespace {

// Tokens as one line: words bare, quoted texts in <>, symbols in [].
std::string show(const std::vector<MibToken>& tokens) {
    std::string out;
    for (const MibToken& token : tokens) {
        if (!out.empty()) out += ' ';
        switch (token.kind) {
            case MibTokenKind::Word: out += token.text; break;
            case MibTokenKind::Quoted: out += "<" + std::string(token.text) + ">"; break;
            case MibTokenKind::Symbol: out += "[" + std::string(token.text) + "]"; break;
        }
    }
    return out;
}

std::string show(std::string_view text) { return show(tokenize_mib(text)); }

TEST(MibTokens, Shapes) {
    struct Case {
        std::string_view text;
        std::string_view tokens;
    };
    const Case cases[] = {
        // comments end at the line's end or at the next "--"
        {"a -- note -- ifDescr", "a ifDescr"},
        {"a -- to the end\nb", "a b"},
        {"a -- to the end\r\nb", "a b"},
        {"a -- never closed", "a"},
        {"a----b", "a b"},
        // words: hyphens inside, a minus sign before a digit, "--" ends them
        {"mib-2 joint-iso-ccitt not-accessible a--b", "mib-2 joint-iso-ccitt not-accessible a"},
        {"-1 (-1..10) - x", "-1 [(] -1 [..] 10 [)] x"},
        {"_x9 9x", "_x9 9x"},
        // binary and hexadecimal literals become one word and eat the radix letter
        {"DEFVAL { '00'H } x", "DEFVAL [{] '' [}] x"},
        {"'0101'B", "''"},
        {"'00'yz", "'' z"},
        {"'00' z", "'' z"},
        {"'never closed } x", "''"},
        // quoted texts: no escapes, line breaks kept, unclosed runs to the end
        {"\"a \"\"b\"", "<a > <b>"},
        {"\"two\nlines\" x", "<two\nlines> x"},
        {"\"open", "<open>"},
        // symbols; lone ':' and '.' and other characters are dropped
        {"::= .. ( ) , ; [ ] { } |", "[::=] [..] [(] [)] [,] [;] [[] []] [{] [}] [|]"},
        {"a : b . c :::= d", "a b c [::=] d"},
        {"a+b=c<d>*e/f", "a b c d e f"},
        // Unicode letters and numbers make words; Unicode white space separates
        {"na\u00efve \u0663\u0664", "na\u00efve \u0663\u0664"},
        {"x\u00a0y\u2003z", "x y z"},
        {"x\xff y", "x y"},
    };
    for (const Case& c : cases) EXPECT_EQ(show(c.text), c.tokens) << c.text;
}

TEST(MibTokens, FindClause) {
    const auto tokens = tokenize_mib(
        "SYNTAX INTEGER { up(1), down(2) } MAX-ACCESS read-only "
        "DEFVAL { SYNTAX } DESCRIPTION \"SYNTAX\" REFERENCE STATUS current UNITS");
    auto value = [&](std::string_view keyword) -> std::string {
        auto found = find_clause(tokens, keyword);
        return found ? show(std::vector<MibToken>(found->begin(), found->end())) : "(none)";
    };
    EXPECT_EQ(value("SYNTAX"), "INTEGER [{] up [(] 1 [)] [,] down [(] 2 [)] [}]");
    EXPECT_EQ(value("MAX-ACCESS"), "read-only");
    // a keyword inside brackets or quotes does not end a value
    EXPECT_EQ(value("DEFVAL"), "[{] SYNTAX [}]");
    EXPECT_EQ(value("DESCRIPTION"), "<SYNTAX>");
    // the first token always belongs to the value, even a keyword
    EXPECT_EQ(value("REFERENCE"), "STATUS current");
    EXPECT_EQ(value("UNITS"), "");
    EXPECT_EQ(value("INDEX"), "(none)");
}

TEST(MibTokens, SyntaxText) {
    struct Case {
        std::string_view clause;
        std::string_view syntax;
    };
    const Case cases[] = {
        {"SYNTAX INTEGER{up(1),down(2)}", "INTEGER { up(1), down(2) }"},
        {"SYNTAX OCTET STRING(SIZE(0..255))", "OCTET STRING (SIZE (0..255))"},
        {"SYNTAX Integer32 (1 .. 10|20..30)", "Integer32 (1..10 | 20..30)"},
        {"SYNTAX Integer32 (-1..10)", "Integer32 (-1..10)"},
        {"SYNTAX SEQUENCE OF IfEntry", "SEQUENCE OF IfEntry"},
        {"SYNTAX DisplayString (SIZE (0..255)) MAX-ACCESS read-only", "DisplayString (SIZE (0..255))"},
        {"SYNTAX BITS { a(0) } DEFVAL { \"x\" }", "BITS { a(0) }"},
        {"SYNTAX OCTET STRING (\"x\")", "OCTET STRING (\"x\")"},
        {"SYNTAX", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_mib_clauses(tokenize_mib(c.clause)).syntax, std::string(c.syntax)) << c.clause;
    }
    EXPECT_EQ(read_mib_clauses(tokenize_mib("MAX-ACCESS read-only")).syntax, std::nullopt);
}

TEST(MibTokens, ClauseValues) {
    const MibClauses full = read_mib_clauses(tokenize_mib(
        "SYNTAX      TimeTicks\n"
        "UNITS       \"  hundredths of a second \"\n"
        "MAX-ACCESS  read-only\n"
        "ACCESS      read-write\n"
        "STATUS      current\n"
        "DESCRIPTION \"The time since\n"
        "                 the agent\t\u2003started.\r\n"
        "    \"\n"
        "INDEX       { IMPLIED ifName, \"x\", ifIndex }"));
    EXPECT_EQ(full.syntax, "TimeTicks");
    EXPECT_EQ(full.units, "  hundredths of a second ");
    EXPECT_EQ(full.access, "read-only");
    EXPECT_EQ(full.description, "The time since the agent started.");
    EXPECT_EQ(full.index, (std::vector<std::string>{"ifName", "ifIndex"}));
    EXPECT_TRUE(full.augments.empty());

    // SMIv1 ACCESS counts only without MAX-ACCESS; an empty MAX-ACCESS gives none
    EXPECT_EQ(read_mib_clauses(tokenize_mib("ACCESS read-only")).access, "read-only");
    EXPECT_EQ(read_mib_clauses(tokenize_mib("ACCESS read-only MAX-ACCESS")).access, std::nullopt);
    EXPECT_EQ(read_mib_clauses(tokenize_mib("MAX-ACCESS \"x\" ACCESS read-only")).access, std::nullopt);

    // texts must be quoted to count
    const MibClauses bare = read_mib_clauses(tokenize_mib("UNITS seconds DESCRIPTION none AUGMENTS { ifEntry }"));
    EXPECT_EQ(bare.units, std::nullopt);
    EXPECT_EQ(bare.description, std::nullopt);
    EXPECT_EQ(bare.augments, (std::vector<std::string>{"ifEntry"}));
}

}  // namespace
}  // namespace wm::importers::mib
