#include "wm/core/glob.hpp"

#include <gtest/gtest.h>

#include <string>

namespace wm {
namespace {

bool matches(const std::string& pattern, const std::string& text, bool fold = false) {
    Result<Glob> glob = Glob::compile(pattern);
    EXPECT_TRUE(glob.ok()) << pattern << ": " << glob.error();
    return glob.ok() && glob->matches(text, fold);
}

TEST(GlobTest, Matching) {
    struct Case {
        std::string pattern;
        std::string text;
        bool fold;
        bool expected;
    };
    const Case cases[] = {
        {"", "", false, true},
        {"", "a", false, false},
        {"*", "", false, true},
        {"*", "anything/at all", false, true},
        {"a*b", "ab", false, true},
        {"a*b", "aXb", false, true},
        {"a*b", "aXbXb", false, true},
        {"a*b", "aXbX", false, false},
        {"a?c", "ac", false, false},
        {"a?c", "abc", false, true},
        {"web", "webserver", false, false},
        {"?", "\xE2\x82\xAC", false, true},  // one character of three bytes
        {"??", "\xE2\x82\xAC", false, false},
        {"[!a-c]", "d", false, true},
        {"[!a-c]", "b", false, false},
        {"[]a]", "]", false, true},
        {"[]a]", "a", false, true},
        {"[!]a]", "]", false, false},
        {"[a-]", "a", false, true},
        {"[a-]", "-", false, true},
        {"[-a]", "-", false, true},
        {"[a-]", "b", false, false},
        {"\\*", "*", false, true},
        {"\\*", "a", false, false},
        {"[\\]]", "]", false, true},
        {"[\\]-a]x", "^x", false, true},  // escaped first end of a range
        {"[^a]", "^", false, true},  // '^' does not negate
        {"[x-x]", "x", false, true},
        {"WEB-*", "web-01", true, true},
        {"WEB-*", "web-01", false, false},
        {"[A-C]x", "bx", true, true},
        {"[A-C]x", "bx", false, false},
        {"[!A-C]x", "bx", true, false},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", true, false},  // no case folding beyond ASCII
        {"*a*b*c*", "xxaxxbxxcxx", false, true},
        {"*a*b*c*", "xxaxxcxxbxx", false, false},
        {"a/*/c", "a/b/c", false, true},
        {"a**b", "ab", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matches(c.pattern, c.text, c.fold), c.expected)
            << "pattern " << c.pattern << " text " << c.text << " fold " << c.fold;
    }
}

TEST(GlobTest, Compiling) {
    Result<Glob> glob = Glob::compile("a**?[!b-d\\]]");
    ASSERT_TRUE(glob.ok());
    EXPECT_EQ(glob->pattern(), "a**?[!b-d\\]]");
    ASSERT_EQ(glob->tokens().size(), 4u);  // two stars are one token
    EXPECT_EQ(glob->tokens()[1].type, GlobToken::Type::AnyRun);
    const GlobToken& cls = glob->tokens()[3];
    EXPECT_TRUE(cls.negated);
    ASSERT_EQ(cls.ranges.size(), 2u);
    EXPECT_EQ(cls.ranges[0], std::make_pair(U'b', U'd'));
    EXPECT_EQ(cls.ranges[1], std::make_pair(U']', U']'));
}

TEST(GlobTest, Errors) {
    struct Case {
        std::string pattern;
        std::string message;
    };
    const Case cases[] = {
        {"[z-a]", "reversed range z-a"},
        {"[\xC3\xA9-a]", "reversed range \xC3\xA9-a"},
        {"[", "unterminated ["},
        {"[]", "unterminated ["},
        {"[!]", "unterminated ["},
        {"[abc", "unterminated ["},
        {"abc\\", "trailing backslash"},
        {"[a\\", "trailing backslash"},
        {"[a-\\", "trailing backslash"},
    };
    for (const Case& c : cases) {
        Result<Glob> glob = Glob::compile(c.pattern);
        ASSERT_FALSE(glob.ok()) << c.pattern;
        EXPECT_EQ(glob.error(), c.message) << c.pattern;
    }
}

}  // namespace
}  // namespace wm
