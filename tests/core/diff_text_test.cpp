#include "wm/core/diff_text.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace wm {
namespace {

// "l1\n" ... "l{n}\n", with the lines in `changed` written upper-case.
std::string numbered(int n, std::initializer_list<int> changed = {}) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
        bool upper = std::find(changed.begin(), changed.end(), i) != changed.end();
        text += (upper ? "L" : "l") + std::to_string(i) + "\n";
    }
    return text;
}

TEST(FileDiffTest, Hunks) {
    struct Case {
        const char* name;
        std::string old_text, new_text, diff;
    };
    const std::string head = "--- a/layers/web.toml\n+++ b/layers/web.toml\n";
    const std::vector<Case> cases = {
        {"equal texts", numbered(10), numbered(10), ""},
        {"one line changed in ten", numbered(10), numbered(10, {5}),
         head + "@@ -2,7 +2,7 @@\n l2\n l3\n l4\n-l5\n+L5\n l6\n l7\n l8\n"},
        {"changes 7 lines apart", numbered(20), numbered(20, {1, 9}),
         head + "@@ -1,4 +1,4 @@\n-l1\n+L1\n l2\n l3\n l4\n" +
             "@@ -6,7 +6,7 @@\n l6\n l7\n l8\n-l9\n+L9\n l10\n l11\n l12\n"},
        {"changes 6 lines apart", numbered(20), numbered(20, {1, 8}),
         head + "@@ -1,11 +1,11 @@\n-l1\n+L1\n l2\n l3\n l4\n l5\n l6\n l7\n-l8\n+L8\n l9\n l10\n l11\n"},
        {"added file", "", "a\nb\nc\n", head + "@@ -0,0 +1,3 @@\n+a\n+b\n+c\n"},
        {"deleted file", "a\nb\nc\n", "", head + "@@ -1,3 +0,0 @@\n-a\n-b\n-c\n"},
        {"one-line file", "a\n", "b\n", head + "@@ -1 +1 @@\n-a\n+b\n"},
        {"last line loses its line feed", "a\nb\n", "a\nb",
         head + "@@ -1,2 +1,2 @@\n a\n-b\n+b\n\\ No newline at end of file\n"},
        {"unchanged last line without line feed", "a\nb\nc", "A\nb\nc",
         head + "@@ -1,3 +1,3 @@\n-a\n+A\n b\n c\n\\ No newline at end of file\n"},
        {"replacement writes deletions first", "x\na\nb\ny\n", "x\nc\nd\ne\ny\n",
         head + "@@ -1,4 +1,5 @@\n x\n-a\n-b\n+c\n+d\n+e\n y\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_file_diff("layers/web.toml", c.old_text, c.new_text), c.diff) << c.name;
}

TEST(DiffStatTest, FileLinesAndSummary) {
    EXPECT_EQ(format_diff_stat({}), " 0 file(s) changed\n");

    const std::vector<DiffStatEntry> changes = {
        {"layers/new.toml", std::nullopt, "a = 1\n"},
        {"layers/old.toml", "a\nb\nc\n", std::nullopt},
        {"layers/web.toml", "x = 1\ny = 2\n", "x = 1\ny = 3\nz = 4\n"},
    };
    EXPECT_EQ(format_diff_stat(changes),
              " layers/new.toml | +1 -0 (added)\n"
              " layers/old.toml | +0 -3 (deleted)\n"
              " layers/web.toml | +2 -1\n"
              " 3 file(s) changed\n");
}

TEST(DiffStatTest, RepeatedReplacements) {
    // Listed: the replacement in three files (one of them with CR LF and
    // trailing blanks), a deletion and an insertion in two files each, in key
    // order (deleted lines first, the shorter list first). Not listed: a
    // replacement made twice in one file only.
    const std::vector<DiffStatEntry> changes = {
        {"a.toml", "a = 1\nkeep\nq = 1\nkeep\nkeep\nkeep\nq = 1\n", "a = 2\nkeep\nq = 2\nkeep\nkeep\nkeep\nq = 2\n"},
        {"b.toml", "a = 1 \r\nkeep\nold\n", "a = 2\t\r\nkeep\nnew\nadded\n"},
        {"c.toml", "a = 1\nkeep\nold\n", "a = 2\nkeep\nnew\nadded\n"},
        {"d.toml", "gone\nstay\n", "stay\nmore\n"},
        {"e.toml", "gone\nstay\n", "stay\nmore\n"},
    };
    EXPECT_EQ(format_diff_stat(changes),
              " a.toml | +3 -3\n"
              " b.toml | +3 -2\n"
              " c.toml | +3 -2\n"
              " d.toml | +1 -1\n"
              " e.toml | +1 -1\n"
              " 5 file(s) changed\n"
              "repeated replacements:\n"
              " 2 files:\n"
              "   +more\n"
              " 3 files:\n"
              "   -a = 1\n"
              "   +a = 2\n"
              " 2 files:\n"
              "   -gone\n"
              " 2 files:\n"
              "   -old\n"
              "   +new\n"
              "   +added\n");
}

}  // namespace
}  // namespace wm
