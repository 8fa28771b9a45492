#include "wm/core/line_diff.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace wm {
namespace {

using Lines = std::vector<std::string_view>;

TEST(LineDiffTest, SplitLinesKeepsLineEnds) {
    EXPECT_EQ(split_lines(""), Lines{});
    EXPECT_EQ(split_lines("a"), Lines{"a"});
    EXPECT_EQ(split_lines("a\n"), Lines{"a\n"});
    EXPECT_EQ(split_lines("a\r\nb"), (Lines{"a\r\n", "b"}));
    EXPECT_EQ(split_lines("\n\nx\n"), (Lines{"\n", "\n", "x\n"}));
}

TEST(LineDiffTest, OperationsOfSmallPairs) {
    using K = DiffOpKind;
    struct Case {
        Lines old_lines, new_lines;
        std::vector<DiffOp> ops;
    };
    const std::vector<Case> cases = {
        {{}, {}, {}},
        {{}, {"a\n"}, {{K::Insert, 0, 0, 0, 1}}},
        {{"a\n", "b\n"}, {}, {{K::Delete, 0, 2, 0, 0}}},
        {{"a\n", "b\n"}, {"a\n", "b\n"}, {{K::Equal, 0, 2, 0, 2}}},
        // A replacement is one operation, deletion before insertion.
        {{"a\n", "b\n", "c\n"},
         {"a\n", "X\n", "Y\n", "c\n"},
         {{K::Equal, 0, 1, 0, 1}, {K::Replace, 1, 2, 1, 3}, {K::Equal, 2, 3, 3, 4}}},
        // A last line without its line end is a different line.
        {{"a\n", "b\n"}, {"a\n", "b"}, {{K::Equal, 0, 1, 0, 1}, {K::Replace, 1, 2, 1, 2}}},
        {{"x\n", "a\n"}, {"a\n", "y\n"}, {{K::Delete, 0, 1, 0, 0}, {K::Equal, 1, 2, 0, 1}, {K::Insert, 2, 2, 1, 2}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line_diff(c.old_lines, c.new_lines), c.ops) << ::testing::PrintToString(c.old_lines) << " -> "
                                                             << ::testing::PrintToString(c.new_lines);
    }
}

TEST(LineDiffTest, LineTableGivesEqualBytesEqualIds) {
    std::vector<std::string> texts;
    for (int i = 0; i < 5000; ++i) texts.push_back("line " + std::to_string(i % 1700) + "\n");
    texts.push_back("line 1");  // no line end: its own id
    LineTable table;            // grows from its smallest size
    std::vector<std::uint32_t> ids;
    for (const std::string& t : texts) ids.push_back(table.intern(t));
    EXPECT_EQ(table.size(), 1701u);
    for (std::size_t i = 0; i < 5000; ++i) EXPECT_EQ(ids[i], ids[i % 1700]);
    EXPECT_EQ(ids.back(), 1700u);
}

// Length of a longest common subsequence, by the quadratic table.
std::size_t lcs_length(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    std::vector<std::size_t> prev(b.size() + 1, 0), cur(b.size() + 1, 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j)
            cur[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

// Checks that ops turn a into b; returns the number of lines kept equal.
std::size_t check_script(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                         const std::vector<DiffOp>& ops) {
    std::size_t i = 0, j = 0, kept = 0;
    bool previous_was_change = false;
    for (const DiffOp& op : ops) {
        EXPECT_EQ(op.old_start, i);
        EXPECT_EQ(op.new_start, j);
        const std::size_t dels = op.old_end - op.old_start, ins = op.new_end - op.new_start;
        switch (op.kind) {
            case DiffOpKind::Equal:
                EXPECT_EQ(dels, ins);
                EXPECT_GT(dels, 0u);
                for (std::size_t t = 0; t < dels; ++t) EXPECT_EQ(a[i + t], b[j + t]);
                kept += dels;
                break;
            case DiffOpKind::Delete: EXPECT_TRUE(dels > 0 && ins == 0); break;
            case DiffOpKind::Insert: EXPECT_TRUE(dels == 0 && ins > 0); break;
            case DiffOpKind::Replace: EXPECT_TRUE(dels > 0 && ins > 0); break;
        }
        const bool change = op.kind != DiffOpKind::Equal;
        EXPECT_FALSE(change && previous_was_change) << "two changes next to each other";
        previous_was_change = change;
        i = op.old_end;
        j = op.new_end;
    }
    EXPECT_EQ(i, a.size());
    EXPECT_EQ(j, b.size());
    return kept;
}

// Random pairs: unrelated sequences and edited copies, over alphabets from
// tiny (long repeated runs, many equally short scripts) to wide (many lines
// unique to one side). Every script must be valid, and minimal whenever the
// edit distance is at most 512.
TEST(LineDiffTest, ScriptsAreMinimalUpToDistance512) {
    std::mt19937 rng(20240611);
    auto below = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
    struct Shape {
        std::size_t runs, max_len, max_edits;
    };
    const Shape shapes[] = {{4000, 12, 6}, {600, 80, 40}, {40, 1500, 300}, {6, 3000, 700}};
    std::size_t beyond = 0;
    for (const Shape& shape : shapes) {
        for (std::size_t run = 0; run < shape.runs; ++run) {
            const std::uint32_t alphabet = static_cast<std::uint32_t>(1 + below(rng() % 2 ? 3 : 60));
            std::vector<std::uint32_t> a(below(shape.max_len + 1));
            for (auto& x : a) x = static_cast<std::uint32_t>(below(alphabet));
            std::vector<std::uint32_t> b;
            if (rng() % 4 == 0) {
                b.resize(below(shape.max_len + 1));
                for (auto& x : b) x = static_cast<std::uint32_t>(below(alphabet));
            } else {
                b = a;
                for (std::size_t e = below(shape.max_edits + 1); e > 0; --e) {
                    const auto v = static_cast<std::uint32_t>(below(alphabet));
                    switch (rng() % 3) {
                        case 0: b.insert(b.begin() + static_cast<std::ptrdiff_t>(below(b.size() + 1)), v); break;
                        case 1:
                            if (!b.empty()) b.erase(b.begin() + static_cast<std::ptrdiff_t>(below(b.size())));
                            break;
                        default:
                            if (!b.empty()) b[below(b.size())] = v;
                    }
                }
            }
            const std::vector<DiffOp> ops = diff_ids(a, b, alphabet);
            const std::size_t kept = check_script(a, b, ops);
            const std::size_t common = lcs_length(a, b);
            const std::size_t distance = a.size() + b.size() - 2 * common;
            if (distance <= 512) {
                ASSERT_EQ(kept, common) << "not minimal: run " << run << ", " << a.size() << " against "
                                        << b.size() << " lines, distance " << distance;
            } else {
                ++beyond;
            }
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(beyond, 0u);  // the capped search was exercised too
}

// Past the cap the search still ends with a valid script: long sequences
// over a small alphabet have a huge edit distance and short snakes.
TEST(LineDiffTest, CappedSearchOnLargeDistantPairs) {
    std::mt19937 rng(7);
    std::vector<std::uint32_t> a(30000), b(25000);
    for (auto& x : a) x = rng() % 40;
    for (auto& x : b) x = rng() % 40;
    const std::size_t kept = check_script(a, b, diff_ids(a, b, 40));
    // A longest common subsequence has 7,418 lines; the capped search must
    // stay close to it, not fall back to replacing everything.
    EXPECT_GT(kept, 5900u);
}

}  // namespace
}  // namespace wm
