// wm-linediff-inputs: writes the line diff benchmark's generated inputs into a
// directory (the same bytes on every run):
//   edits.old, edits.new        200,000 lines and a copy with 2,000 scattered edits
//   disjoint.old, disjoint.new  two 50,000-line files with no line in common
//   half.old, half.new          50,000 lines, each position shared with a chance of one half
//   shuffled.old, shuffled.new  50,000 lines drawn from 5,000 distinct ones, shuffled apart
//   merge.base, merge.ours, merge.theirs
//                               200,000 lines and two copies with 2,000 edits each,
//                               never touching each other (so every merge is clean)
//
//   wm-linediff-inputs DIR

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

std::string setting(const char* prefix, std::size_t i, std::uint32_t value) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s_%06zu = \"value-%u\"\n", prefix, i, value);
    return buffer;
}

Lines settings(const char* prefix, std::size_t n, std::mt19937& rng) {
    Lines lines;
    for (std::size_t i = 0; i < n; ++i) lines.push_back(setting(prefix, i, rng() % 100000));
    return lines;
}

// Replaces, inserts before or deletes the line at each of `count` distinct
// positions drawn from those with position % step == offset.
Lines edit(const Lines& base, std::size_t count, std::size_t step, std::size_t offset, const char* prefix,
           std::mt19937& rng) {
    std::vector<std::size_t> slots;
    for (std::size_t p = offset; p < base.size(); p += step) slots.push_back(p);
    std::shuffle(slots.begin(), slots.end(), rng);
    slots.resize(count);
    std::vector<char> kind(base.size(), 0);  // 0 keep, 1 replace, 2 insert before, 3 delete
    for (std::size_t p : slots) {
        const std::uint32_t r = rng() % 4;
        kind[p] = r < 2 ? 1 : static_cast<char>(r);
    }
    Lines out;
    for (std::size_t p = 0; p < base.size(); ++p) {
        switch (kind[p]) {
            case 1: out.push_back(setting(prefix, p, rng() % 100000)); break;
            case 2:
                out.push_back(setting(prefix, p, rng() % 100000));
                out.push_back(base[p]);
                break;
            case 3: break;
            default: out.push_back(base[p]);
        }
    }
    return out;
}

bool write(const std::string& path, const Lines& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line;
    out.close();
    if (!out) std::fprintf(stderr, "writing %s failed\n", path.c_str());
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wm-linediff-inputs DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::mt19937 rng(24);
    bool ok = true;

    const Lines big = settings("setting", 200000, rng);
    ok &= write(dir + "/edits.old", big);
    ok &= write(dir + "/edits.new", edit(big, 2000, 1, 0, "edited", rng));

    ok &= write(dir + "/disjoint.old", settings("old", 50000, rng));
    ok &= write(dir + "/disjoint.new", settings("new", 50000, rng));

    const Lines half_old = settings("setting", 50000, rng);
    Lines half_new;
    for (std::size_t i = 0; i < half_old.size(); ++i)
        half_new.push_back(rng() % 2 ? half_old[i] : setting("changed", i, rng() % 100000));
    ok &= write(dir + "/half.old", half_old);
    ok &= write(dir + "/half.new", half_new);

    const Lines pool = settings("setting", 5000, rng);
    Lines drawn;
    for (std::size_t i = 0; i < 50000; ++i) drawn.push_back(pool[i % pool.size()]);
    std::shuffle(drawn.begin(), drawn.end(), rng);
    ok &= write(dir + "/shuffled.old", drawn);
    std::shuffle(drawn.begin(), drawn.end(), rng);
    ok &= write(dir + "/shuffled.new", drawn);

    ok &= write(dir + "/merge.base", big);
    ok &= write(dir + "/merge.ours", edit(big, 2000, 10, 0, "ours", rng));
    ok &= write(dir + "/merge.theirs", edit(big, 2000, 10, 5, "theirs", rng));
    return ok ? 0 : 1;
}
