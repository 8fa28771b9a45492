#pragma once
// Line diff: Myers' O(ND) difference algorithm in its linear-space form
// (middle snake, divide and conquer), run after the common leading and
// trailing lines are matched. Lines keep their line ends, so a final "a"
// without one differs from "a\n". Lines that occur on one side only can never
// match; they are set aside before the search, which keeps the script minimal.
// Each split searches at most max(256, floor(sqrt(n + m))) edit steps; past
// that it splits at the point that got furthest, so the script is minimal for
// any pair whose edit distance is at most 512 and close to it beyond.
// Pure: no input or output, no failure.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace wm {

// Cuts a text after every line feed. Each line keeps its line feed (and a
// carriage return before it); a rest without a line feed is the last line.
// The empty text has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

enum class DiffOpKind { Equal, Delete, Insert, Replace };

// One operation of an edit script: old lines [old_start, old_end) become new
// lines [new_start, new_end). Equal runs have ranges of the same length, a
// deletion an empty new range, an insertion an empty old range; a replacement
// (deletion directly followed by an insertion at the same place) has both.
struct DiffOp {
    DiffOpKind kind = DiffOpKind::Equal;
    std::size_t old_start = 0;
    std::size_t old_end = 0;
    std::size_t new_start = 0;
    std::size_t new_end = 0;

    bool operator==(const DiffOp&) const = default;
};

// Gives every distinct line a small id (0, 1, 2, ...); lines with the same
// bytes get the same id. Texts diffed against each other share one table.
// Keeps views: the interned texts must outlive the table.
class LineTable {
public:
    explicit LineTable(std::size_t expected_lines = 0);

    std::uint32_t intern(std::string_view line);
    std::vector<std::uint32_t> intern(std::span<const std::string_view> lines);
    // Number of distinct lines so far; every id is below it.
    std::size_t size() const { return lines_.size(); }

private:
    struct Slot {
        std::uint32_t tag = 0;  // high half of the line's hash
        std::uint32_t id = 0;   // id + 1; 0 marks an empty slot
    };
    struct Free {
        void operator()(Slot* p) const { std::free(p); }
    };
    // Zeroed by calloc, so a large fresh table costs no pass of its own.
    static std::unique_ptr<Slot[], Free> empty_slots(std::size_t count);
    void grow();

    std::unique_ptr<Slot[], Free> slots_;
    std::size_t capacity_ = 0;  // a power of two
    std::vector<std::string_view> lines_;
};

// The edit script turning `a` into `b`, in order, covering both sequences;
// no two neighbouring operations are both changes. Every id must be below
// `id_count`.
std::vector<DiffOp> diff_ids(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                             std::size_t id_count);

// The edit script of two lists of lines (split_lines), compared as bytes.
std::vector<DiffOp> line_diff(std::span<const std::string_view> old_lines,
                              std::span<const std::string_view> new_lines);

}  // namespace wm
