#pragma once
// Three-way merge of whole lines: two edited copies (ours, theirs) of a common
// base. Changes made by one side are taken, identical changes once, and every
// other pair of overlapping or touching changes becomes a conflict block
// between "<<<<<<< ours_label", "=======" and ">>>>>>> theirs_label" lines.
// Pure: reads views, copies only into the result, never fails.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wm {

// One change of one side against the base: base lines [start, end) are
// replaced by `lines` (views into the side's text). An insertion has
// start == end, a deletion no lines.
struct Hunk {
    std::size_t start = 0;
    std::size_t end = 0;
    std::vector<std::string_view> lines;

    bool operator==(const Hunk&) const = default;
};

struct MergeResult {
    std::string text;
    unsigned conflicts = 0;  // conflict blocks written into text

    bool operator==(const MergeResult&) const = default;
};

// When ours equals theirs, or theirs equals the base, the result is ours as
// given; when ours equals the base, it is theirs as given. Otherwise lines are
// merged, and the output ends with a line feed unless no conflict was written
// and none of the three texts ended with one.
MergeResult merge3(std::string_view base, std::string_view ours, std::string_view theirs,
                   std::string_view ours_label, std::string_view theirs_label);

// The hunks of one side against the base (lines from split_lines), in base
// order; no two of them overlap or touch.
std::vector<Hunk> side_hunks(std::span<const std::string_view> base,
                             std::span<const std::string_view> side);

// One side's lines for base lines [start, end), given that side's hunks lying
// in the range, in order.
std::vector<std::string_view> block_version(std::span<const std::string_view> base, std::size_t start,
                                            std::size_t end, std::span<const Hunk> hunks);

}  // namespace wm
