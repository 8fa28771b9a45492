#include "wm/core/merge3.hpp"

#include <gtest/gtest.h>

#include "wm/core/line_diff.hpp"

namespace wm {
namespace {

struct MergeCase {
    const char* name;
    std::string_view base, ours, theirs;
    std::string_view text;
    unsigned conflicts;
};

TEST(Merge3Test, Cases) {
    const MergeCase cases[] = {
        {"changes one unchanged line apart", "a\nb\nc\n", "A\nb\nc\n", "a\nb\nC\n", "A\nb\nC\n", 0},
        {"touching changes form one block", "a\nb\nc\n", "a\nB\nc\n", "a\nb\nC\n",
         "a\n<<<<<<< working copy\nB\nc\n=======\nb\nC\n>>>>>>> r7\n", 1},
        {"same change on both sides", "a\nb\nc\nd\ne\n", "a\nX\nc\nd\ne\n", "a\nX\nc\nd\nE\n",
         "a\nX\nc\nd\nE\n", 0},
        {"same deletion on both sides", "a\nb\nc\nd\ne\n", "a\nc\nd\ne\n", "a\nc\nd\nE\n", "a\nc\nd\nE\n", 0},
        {"different insertions at one place", "a\nb\n", "a\nX\nb\n", "a\nY\nb\n",
         "a\n<<<<<<< working copy\nX\n=======\nY\n>>>>>>> r7\nb\n", 1},
        {"different insertions at the end", "a\n", "a\nX\n", "a\nY\n",
         "a\n<<<<<<< working copy\nX\n=======\nY\n>>>>>>> r7\n", 1},
        {"empty base, two texts", "", "x\ny\n", "z\n", "<<<<<<< working copy\nx\ny\n=======\nz\n>>>>>>> r7\n", 1},
        {"ours deletes what theirs edits", "a\nb\nc\n", "a\nc\n", "a\nB\nc\n",
         "a\n<<<<<<< working copy\n=======\nB\n>>>>>>> r7\nc\n", 1},
        {"no final line feed anywhere", "a\nb\nc", "A\nb\nc", "a\nb\nC", "A\nb\nC", 0},
        {"conflict keeps the final line feed", "a", "b", "c", "<<<<<<< working copy\nb\n=======\nc\n>>>>>>> r7\n",
         1},
        {"a side's last line gets a line end when lines follow", "a\nb\n", "a\nb\nX", "Y\na\nb\n",
         "Y\na\nb\nX\n", 0},
        {"two overlapping changes and a far one", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\nA\n3\n4\n5\n6\n7\n8\nF\n",
         "1\nB\n3\n4\n5\n6\n7\n8\n9\n",
         "1\n<<<<<<< working copy\nA\n=======\nB\n>>>>>>> r7\n3\n4\n5\n6\n7\n8\nF\n", 1},
        {"CR LF lines survive", "a\r\nb\r\nc\r\n", "A\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\nd\r\n",
         "A\r\nb\r\nc\r\nd\r\n", 0},
        // The shortcuts return a text exactly as given.
        {"ours equals theirs", "a\nb\n", "a\nB", "a\nB", "a\nB", 0},
        {"theirs equals base", "a\nb\n", "x", "a\nb\n", "x", 0},
        {"ours equals base", "a\nb\n", "a\nb\n", "y", "y", 0},
    };
    for (const MergeCase& c : cases) {
        EXPECT_EQ(merge3(c.base, c.ours, c.theirs, "working copy", "r7"), (MergeResult{std::string(c.text), c.conflicts}))
            << c.name;
    }
}

TEST(Merge3Test, SideHunksAndBlockVersion) {
    const std::vector<std::string_view> base = split_lines("a\nb\nc\nd\n");
    const std::vector<std::string_view> side = split_lines("X\nb\nd\ne\n");
    const std::vector<Hunk> hunks = side_hunks(base, side);
    EXPECT_EQ(hunks, (std::vector<Hunk>{{0, 1, {"X\n"}}, {2, 3, {}}, {4, 4, {"e\n"}}}));
    EXPECT_EQ(block_version(base, 0, 4, std::span(hunks).first(2)),
              (std::vector<std::string_view>{"X\n", "b\n", "d\n"}));
    EXPECT_EQ(block_version(base, 1, 3, {}), (std::vector<std::string_view>{"b\n", "c\n"}));
}

}  // namespace
}  // namespace wm
