#include "wm/core/key_path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wm {
namespace {

using Segments = std::vector<std::string>;

TEST(KeyPathTest, Parses) {
    struct Case {
        std::string text;
        Segments segments;
    };
    const Case cases[] = {
        {"a", {"a"}},
        {"a.b.c", {"a", "b", "c"}},
        {R"(a."b.c")", {"a", "b.c"}},
        {R"("a b".c)", {"a b", "c"}},
        {R"(a."".b)", {"a", "", "b"}},
        {R"("")", {""}},
        {R"(a"b.c)", {"a\"b", "c"}},                // a quote inside a bare segment is ordinary
        {R"("a\"b\\c")", {"a\"b\\c"}},
        {R"("\n\t")", {"nt"}},                      // a backslash keeps the next character as is
        {" a . b ", {" a ", " b "}},                // nothing is trimmed
        {"h\xC3\xA9llo.w", {"h\xC3\xA9llo", "w"}},
    };
    for (const Case& c : cases) {
        Result<KeyPath> path = KeyPath::parse(c.text);
        ASSERT_TRUE(path.ok()) << c.text << ": " << path.error();
        EXPECT_EQ(path->segments, c.segments) << c.text;
    }
}

TEST(KeyPathTest, Refuses) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"", "empty segment in "},
        {".a", "empty segment in .a"},
        {"a.", "empty segment in a."},
        {"a..b", "empty segment in a..b"},
        {R"(a."b)", R"(unterminated quote in a."b)"},
        {R"("ab\)", "dangling escape"},
        {R"("a"b)", R"(unexpected 'b' after quoted segment in "a"b)"},
        {R"("a""b")", R"(unexpected '"' after quoted segment in "a""b")"},
        {"\"a\"\t", "unexpected '\\t' after quoted segment in \"a\"\t"},
        {"\"a\"'", "unexpected '\\'' after quoted segment in \"a\"'"},
    };
    for (const Case& c : cases) {
        Result<KeyPath> path = KeyPath::parse(c.text);
        ASSERT_FALSE(path.ok()) << c.text;
        EXPECT_EQ(path.error(), c.message) << c.text;
    }
}

TEST(KeyPathTest, WritesBareWhereAllowedAndQuotedElsewhere) {
    struct Case {
        Segments segments;
        std::string text;
    };
    const Case cases[] = {
        {{"a", "b.c", ""}, R"(a."b.c"."")"},
        {{"Ab-9_x"}, "Ab-9_x"},
        {{"a b"}, R"("a b")"},
        {{"h\xC3\xA9"}, "\"h\xC3\xA9\""},
        {{"say \"hi\"\\"}, R"("say \"hi\"\\")"},
        {{"tab\there", "nl\n"}, R"("tab\there"."nl\n")"},
        {{"zw\xE2\x80\x8Bj"}, R"("zw\u{200b}j")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyPath{c.segments}.to_text(), c.text);
    }
}

TEST(KeyPathTest, RoundTrips) {
    // Writing then parsing gives the segments back when no letter escape is involved.
    for (const Segments& segments : {Segments{"a", "b.c", ""}, Segments{"x\"y", "back\\slash", "é ü"},
                                     Segments{"plain"}}) {
        Result<KeyPath> again = KeyPath::parse(KeyPath{segments}.to_text());
        ASSERT_TRUE(again.ok()) << again.error();
        EXPECT_EQ(again->segments, segments);
    }
    // Parsing then writing normalises the quoting.
    Result<KeyPath> path = KeyPath::parse(R"("a"."b c".d)");
    ASSERT_TRUE(path.ok());
    EXPECT_EQ(path->to_text(), R"(a."b c".d)");
}

}  // namespace
}  // namespace wm
