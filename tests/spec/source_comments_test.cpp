// Comments of a spec file's text, by the key path they stand at.

#include <gtest/gtest.h>

#include <string>

#include "wm/spec/canonical.hpp"

namespace wm::spec {
namespace {

std::string join(const CommentPath& path) {
    std::string text;
    for (const std::string& segment : path) {
        if (!text.empty()) text += '/';
        text += segment;
    }
    return text;
}

// One line per kept comment: "L path: text", "E path: text", "T: text".
std::string describe(const SourceComments& comments) {
    std::string text;
    for (const auto& [path, lines] : comments.leading) {
        for (const std::string& line : lines) text += "L " + join(path) + ": " + line + "\n";
    }
    for (const auto& [path, line] : comments.end_of_line) text += "E " + join(path) + ": " + line + "\n";
    for (const std::string& line : comments.trailing) text += "T: " + line + "\n";
    return text;
}

struct Case {
    const char* name;
    std::string source;
    std::string expected;
};

TEST(SourceComments, FollowTheDecorationModel) {
    const Case cases[] = {
        {"leading lines of a key, blank lines between them do not matter",
         "# one\n\n  # two  \nkey = 1\n", "L key: # one\nL key: # two\n"},
        {"comments after a header belong to the next key",
         "[spec]\n# about x\nx = 1\n", "L spec/x: # about x\n"},
        {"a header's own comments, text after it on its line dropped",
         "a = 1\n# about spec\n[spec] # dropped\nx = 2\n", "L spec: # about spec\n"},
        {"a dotted key's comments belong to its last segment",
         "[metadata]\n# gold tier\nlabels.tier = \"gold\"\n", "L metadata/labels/tier: # gold tier\n"},
        {"header and dotted keys are decoded",
         "[ spec . \"a b\" . 'c.d' ]\n# x\n\"\\u00e9\\t\" . plain = 1 # eol\n",
         "L spec/a b/c.d/\xC3\xA9\t/plain: # x\nE spec/a b/c.d/\xC3\xA9\t/plain: # eol\n"},
        {"end-of-line comment of a value",
         "x = 1   # one\ny = \"#not\" # two\n", "E x: # one\nE y: # two\n"},
        {"after a multi-line array: after the closing bracket; comments inside dropped",
         "x = [\n  1, # inside\n  # inside too\n  2,\n] # after\n", "E x: # after\n"},
        {"inline tables keep no comments; a # in any string is no comment",
         "a = { b = \"#\", c = '#' }\nm = \"\"\"\n# no\n\"\"\" # yes\nl = '''\n# no\n'''\n", "E m: # yes\n"},
        {"array-of-tables elements are numbered per parent element",
         "[[a]]\n# 1st b\n[[a.b]]\n[[a]]\n[[a.b]]\n# 2nd b\n[[a.b]]\n# c\n[a.c]\n# x\nx = 1\n",
         "L a/0/b/0: # 1st b\nL a/1/b/1: # 2nd b\nL a/1/c: # c\nL a/1/c/x: # x\n"},
        {"text after the last item is trailing", "x = 1\n\n# end\n#\n", "T: # end\nT: #\n"},
        {"comment text kept after trimming", "#comment\n##\n#   \nx = 1\n", "L x: #comment\nL x: ##\nL x: #\n"},
        {"byte-order mark and CRLF line ends", "\xEF\xBB\xBF# top\r\nx = 1 # eol \r\n# end\r\n",
         "L x: # top\nE x: # eol\nT: # end\n"},
        {"a date and a time apart by a space are one value", "d = 1979-05-27 07:32:00 # when\n", "E d: # when\n"},
        {"a text it cannot follow gives no comments", "# c\nx = 1\ny = = 2\n", ""},
        {"an unterminated string gives no comments", "# c\nx = \"abc\n", ""},
        {"an unclosed array gives no comments", "# c\nx = [1, 2\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(collect_source_comments(c.source)), c.expected);
    }
}

// Every cut of a text that uses each form: unterminated strings, arrays and
// headers are given up on, never read past.
TEST(SourceComments, CutTextsAreGivenUpOn) {
    const std::string text = "\xEF\xBB\xBF# top\r\n[ \"a b\" . 'c' ]\nk = \"\\\"#\" # e\nm = '''\nx'''\n"
                             "b = \"\"\"\\\"\"\"\"\"\n[[arr]]\nv = [1, { t = 'x' }, # c\n 2]\n"
                             "d.e.\"\\u00e9\" = 1979-05-27 07:32:00\n# end\n";
    SourceComments whole = collect_source_comments(text);
    EXPECT_EQ(whole.end_of_line.size(), 1u);
    EXPECT_EQ(whole.trailing.size(), 1u);
    for (std::size_t cut = 0; cut < text.size(); ++cut) collect_source_comments(text.substr(0, cut));
}

}  // namespace
}  // namespace wm::spec
