// wm-linediff: the line diff of two files, printed as "+{inserted} -{deleted}"
// line counts (used by the line diff benchmark and for manual checks).
//
//   wm-linediff OLD NEW

#include <cstdio>

#include "read_file.hpp"
#include "wm/core/line_diff.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wm-linediff OLD NEW\n");
        return 2;
    }
    linediff_bench::MappedFile old_file, new_file;
    if (!old_file.open(argv[1]) || !new_file.open(argv[2])) return 1;
    const auto old_lines = wm::split_lines(old_file.text());
    const auto new_lines = wm::split_lines(new_file.text());
    std::size_t inserted = 0, deleted = 0;
    for (const wm::DiffOp& op : wm::line_diff(old_lines, new_lines)) {
        if (op.kind == wm::DiffOpKind::Equal) continue;
        deleted += op.old_end - op.old_start;
        inserted += op.new_end - op.new_start;
    }
    std::printf("+%zu -%zu\n", inserted, deleted);
    return 0;
}
