// wm-merge3: the three-way merge of three files, printed to standard output
// with the OURS and THEIRS file names as conflict labels (used by the line
// diff benchmark and for manual checks). Exit code 1 when conflicts were
// written.
//
//   wm-merge3 BASE OURS THEIRS

#include <cstdio>

#include "read_file.hpp"
#include "wm/core/merge3.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: wm-merge3 BASE OURS THEIRS\n");
        return 2;
    }
    linediff_bench::MappedFile base, ours, theirs;
    if (!base.open(argv[1]) || !ours.open(argv[2]) || !theirs.open(argv[3])) return 1;
    const wm::MergeResult merged = wm::merge3(base.text(), ours.text(), theirs.text(), argv[2], argv[3]);
    if (std::fwrite(merged.text.data(), 1, merged.text.size(), stdout) != merged.text.size() ||
        std::fflush(stdout) != 0) {
        std::perror("writing the merged text");
        return 1;
    }
    return merged.conflicts > 0 ? 1 : 0;
}
