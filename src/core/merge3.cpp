#include "wm/core/merge3.hpp"

#include <algorithm>

#include "wm/core/line_diff.hpp"

namespace wm {

namespace {

std::vector<Hunk> hunks_from_ops(const std::vector<DiffOp>& ops, std::span<const std::string_view> side) {
    std::vector<Hunk> hunks;
    for (const DiffOp& op : ops) {
        if (op.kind == DiffOpKind::Equal) continue;
        auto lines = side.subspan(op.new_start, op.new_end - op.new_start);
        if (!hunks.empty() && hunks.back().end == op.old_start) {
            Hunk& last = hunks.back();
            last.end = op.old_end;
            last.lines.insert(last.lines.end(), lines.begin(), lines.end());
        } else {
            hunks.push_back({op.old_start, op.old_end, {lines.begin(), lines.end()}});
        }
    }
    return hunks;
}

// Output of a merge: the merged text and the line-end rule.
class Output {
public:
    explicit Output(std::size_t reserve) { text_.reserve(reserve); }

    void lines(std::span<const std::string_view> lines) {
        for (std::string_view line : lines) text_ += line;
    }
    void raw(std::string_view s) { text_ += s; }
    // Ends the output with a line end: a line feed after a last line that has none.
    void end_line() {
        if (!text_.empty() && text_.back() != '\n') text_ += '\n';
    }
    std::string& text() { return text_; }

private:
    std::string text_;
};

bool ends_without_line_feed(std::string_view text) { return text.empty() || text.back() != '\n'; }

}  // namespace

std::vector<Hunk> side_hunks(std::span<const std::string_view> base, std::span<const std::string_view> side) {
    return hunks_from_ops(line_diff(base, side), side);
}

std::vector<std::string_view> block_version(std::span<const std::string_view> base, std::size_t start,
                                            std::size_t end, std::span<const Hunk> hunks) {
    std::vector<std::string_view> out;
    std::size_t pos = start;
    for (const Hunk& hunk : hunks) {
        out.insert(out.end(), base.begin() + static_cast<std::ptrdiff_t>(pos),
                   base.begin() + static_cast<std::ptrdiff_t>(hunk.start));
        out.insert(out.end(), hunk.lines.begin(), hunk.lines.end());
        pos = hunk.end;
    }
    out.insert(out.end(), base.begin() + static_cast<std::ptrdiff_t>(pos),
               base.begin() + static_cast<std::ptrdiff_t>(end));
    return out;
}

MergeResult merge3(std::string_view base, std::string_view ours, std::string_view theirs,
                   std::string_view ours_label, std::string_view theirs_label) {
    if (ours == theirs || theirs == base) return {std::string(ours), 0};
    if (ours == base) return {std::string(theirs), 0};

    const std::vector<std::string_view> base_lines = split_lines(base);
    const std::vector<std::string_view> our_lines = split_lines(ours);
    const std::vector<std::string_view> their_lines = split_lines(theirs);
    // One table for all three, so both diffs see the same ids.
    LineTable table(base_lines.size() + our_lines.size() + their_lines.size());
    const std::vector<std::uint32_t> base_ids = table.intern(base_lines);
    const std::vector<std::uint32_t> our_ids = table.intern(our_lines);
    const std::vector<std::uint32_t> their_ids = table.intern(their_lines);
    const std::vector<Hunk> our_hunks = hunks_from_ops(diff_ids(base_ids, our_ids, table.size()), our_lines);
    const std::vector<Hunk> their_hunks =
        hunks_from_ops(diff_ids(base_ids, their_ids, table.size()), their_lines);

    const std::span<const std::string_view> base_span(base_lines);
    Output out(std::max(ours.size(), theirs.size()) + 64);
    unsigned conflicts = 0;
    std::size_t pos = 0, oi = 0, ti = 0;
    while (oi < our_hunks.size() || ti < their_hunks.size()) {
        const bool ours_first =
            oi < our_hunks.size() && !(ti < their_hunks.size() && their_hunks[ti].start < our_hunks[oi].start);
        const Hunk& first = ours_first ? our_hunks[oi] : their_hunks[ti];
        const std::size_t block_start = first.start;
        std::size_t block_end = first.end;
        const std::size_t o0 = oi, t0 = ti;
        for (bool grew = true; grew;) {
            grew = false;
            for (; oi < our_hunks.size() && our_hunks[oi].start <= block_end; ++oi, grew = true)
                block_end = std::max(block_end, our_hunks[oi].end);
            for (; ti < their_hunks.size() && their_hunks[ti].start <= block_end; ++ti, grew = true)
                block_end = std::max(block_end, their_hunks[ti].end);
        }

        out.lines(base_span.subspan(pos, block_start - pos));
        out.end_line();
        const auto ours_in_block = std::span<const Hunk>(our_hunks).subspan(o0, oi - o0);
        const auto theirs_in_block = std::span<const Hunk>(their_hunks).subspan(t0, ti - t0);
        const std::vector<std::string_view> ours_version =
            block_version(base_span, block_start, block_end, ours_in_block);
        const std::vector<std::string_view> theirs_version =
            block_version(base_span, block_start, block_end, theirs_in_block);

        if (theirs_in_block.empty()) {
            out.lines(ours_version);
        } else if (ours_in_block.empty() || ours_version == theirs_version) {
            out.lines(theirs_version);
        } else {
            out.raw("<<<<<<< ");
            out.raw(ours_label);
            out.raw("\n");
            out.lines(ours_version);
            out.end_line();
            out.raw("=======\n");
            out.lines(theirs_version);
            out.end_line();
            out.raw(">>>>>>> ");
            out.raw(theirs_label);
            out.raw("\n");
            ++conflicts;
        }
        out.end_line();
        pos = block_end;
    }
    out.lines(base_span.subspan(pos));
    out.end_line();

    std::string& text = out.text();
    if (conflicts == 0 && ends_without_line_feed(base) && ends_without_line_feed(ours) &&
        ends_without_line_feed(theirs) && !text.empty() && text.back() == '\n')
        text.pop_back();
    return {std::move(text), conflicts};
}

}  // namespace wm
