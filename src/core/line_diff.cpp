#include "wm/core/line_diff.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace wm {

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    lines.reserve(text.size() / 32 + 1);  // a guess that spares most regrowth
    std::size_t start = 0;
    while (start < text.size()) {
        const void* nl = std::memchr(text.data() + start, '\n', text.size() - start);
        std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) + 1
                             : text.size();
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Line table

namespace {

std::uint64_t hash_bytes(std::string_view s) {
    // A multiply-rotate hash over 8-byte words; collisions are settled by
    // comparing the bytes, so it only needs to spread lines well.
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = s.size() * k;
    const char* p = s.data();
    std::size_t n = s.size();
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (((h << 5) | (h >> 59)) ^ w) * k;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = (((h << 5) | (h >> 59)) ^ w) * k;
    }
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
}

// Room for `expected` distinct lines at the full load; texts compared with
// each other share most lines, so the table seldom needs to grow.
std::size_t table_capacity(std::size_t expected) {
    std::size_t cap = 64;
    while (cap < expected) cap *= 2;
    return cap;
}

}  // namespace

std::unique_ptr<LineTable::Slot[], LineTable::Free> LineTable::empty_slots(std::size_t count) {
    auto* p = static_cast<Slot*>(std::calloc(count, sizeof(Slot)));
    if (!p) throw std::bad_alloc();
    return std::unique_ptr<Slot[], Free>(p);
}

LineTable::LineTable(std::size_t expected_lines)
    : slots_(empty_slots(table_capacity(expected_lines))), capacity_(table_capacity(expected_lines)) {
    lines_.reserve(expected_lines);
}

std::uint32_t LineTable::intern(std::string_view line) {
    if ((lines_.size() + 1) * 2 > capacity_) grow();
    const std::uint64_t h = hash_bytes(line);
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    const std::size_t mask = capacity_ - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.id == 0) {
            slot.tag = tag;
            slot.id = static_cast<std::uint32_t>(lines_.size()) + 1;
            lines_.push_back(line);
            return slot.id - 1;
        }
        if (slot.tag == tag && lines_[slot.id - 1] == line) return slot.id - 1;
    }
}

std::vector<std::uint32_t> LineTable::intern(std::span<const std::string_view> lines) {
    std::vector<std::uint32_t> ids;
    ids.reserve(lines.size());
    for (std::string_view line : lines) ids.push_back(intern(line));
    return ids;
}

void LineTable::grow() {
    std::unique_ptr<Slot[], Free> old = std::move(slots_);
    const std::size_t old_capacity = capacity_;
    capacity_ *= 2;
    slots_ = empty_slots(capacity_);
    const std::size_t mask = capacity_ - 1;
    for (std::size_t s = 0; s < old_capacity; ++s) {
        const Slot& slot = old[s];
        if (slot.id == 0) continue;
        std::size_t i = hash_bytes(lines_[slot.id - 1]) & mask;
        while (slots_[i].id != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

// ---------------------------------------------------------------------------
// Myers' search

namespace {

using Index = std::ptrdiff_t;

struct Split {
    Index x = 0;
    Index y = 0;
};

// Marks the lines of `a` and `b` that are not part of a longest common
// subsequence found by divide and conquer around middle snakes.
class Search {
public:
    Search(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, char* a_changed,
           char* b_changed)
        : a_(a.data()), b_(b.data()), a_changed_(a_changed), b_changed_(b_changed),
          n_(static_cast<Index>(a.size())), m_(static_cast<Index>(b.size())),
          // Left uninitialised: a search reads only the diagonals it wrote,
          // so untouched pages of large inputs are never mapped.
          forward_(new Index[static_cast<std::size_t>(n_ + m_ + 3)]),
          backward_(new Index[static_cast<std::size_t>(n_ + m_ + 3)]) {}

    void run() {
        // Regions left to compare; an explicit stack, since heuristic splits
        // do not bound the depth.
        struct Region {
            Index xoff, xlim, yoff, ylim;
        };
        std::vector<Region> todo{{0, n_, 0, m_}};
        while (!todo.empty()) {
            auto [xoff, xlim, yoff, ylim] = todo.back();
            todo.pop_back();
            while (xoff < xlim && yoff < ylim && a_[xoff] == b_[yoff]) ++xoff, ++yoff;
            while (xoff < xlim && yoff < ylim && a_[xlim - 1] == b_[ylim - 1]) --xlim, --ylim;
            if (xoff == xlim) {
                std::fill(b_changed_ + yoff, b_changed_ + ylim, 1);
            } else if (yoff == ylim) {
                std::fill(a_changed_ + xoff, a_changed_ + xlim, 1);
            } else {
                Split s = middle_snake(xoff, xlim, yoff, ylim);
                todo.push_back({s.x, xlim, s.y, ylim});
                todo.push_back({xoff, s.x, yoff, s.y});
            }
        }
    }

private:
    Index& fwd(Index k) { return forward_[static_cast<std::size_t>(k + m_ + 1)]; }
    Index& bwd(Index k) { return backward_[static_cast<std::size_t>(k + m_ + 1)]; }

    // Finds a point on a shortest path through the region, which holds two
    // non-empty ranges whose first lines differ and whose last lines differ.
    // forward(k) is the furthest x reached on diagonal k = x - y from the top
    // left corner, backward(k) the smallest x reached from the bottom right;
    // -1 marks a diagonal that no path of this length reaches inside the
    // region.
    Split middle_snake(Index xoff, Index xlim, Index yoff, Index ylim) {
        const Index dmin = xoff - ylim;
        const Index dmax = xlim - yoff;
        const Index fmid = xoff - yoff;
        const Index bmid = xlim - ylim;
        const bool odd = ((fmid - bmid) & 1) != 0;
        const Index total = (xlim - xoff) + (ylim - yoff);
        Index cap = static_cast<Index>(std::sqrt(static_cast<double>(total)));
        while (cap * cap > total) --cap;
        while ((cap + 1) * (cap + 1) <= total) ++cap;
        cap = std::max<Index>(cap, 256);

        Index fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
        fwd(fmid) = xoff;
        bwd(bmid) = xlim;

        for (Index d = 1; d <= cap; ++d) {
            // One more edit step forward.
            const Index nfmin = fmin > dmin ? fmin - 1 : fmin + 1;
            const Index nfmax = fmax < dmax ? fmax + 1 : fmax - 1;
            for (Index k = nfmax; k >= nfmin; k -= 2) {
                Index x = -1;
                if (k + 1 <= fmax) {  // down from diagonal k + 1
                    const Index from = fwd(k + 1);
                    if (from >= 0 && from - k <= ylim) x = from;
                }
                if (k - 1 >= fmin) {  // right from diagonal k - 1
                    const Index from = fwd(k - 1);
                    if (from >= 0 && from < xlim && from + 1 > x) x = from + 1;
                }
                if (x < 0) {
                    fwd(k) = -1;
                    continue;
                }
                Index y = x - k;
                while (x < xlim && y < ylim && a_[x] == b_[y]) ++x, ++y;
                fwd(k) = x;
                if (odd && k >= bmin && k <= bmax && bwd(k) >= 0 && bwd(k) <= x) return {x, y};
            }
            fmin = nfmin;
            fmax = nfmax;

            // One more edit step backward.
            const Index nbmin = bmin > dmin ? bmin - 1 : bmin + 1;
            const Index nbmax = bmax < dmax ? bmax + 1 : bmax - 1;
            for (Index k = nbmax; k >= nbmin; k -= 2) {
                Index x = -1;
                if (k + 1 <= bmax) {  // left from diagonal k + 1
                    const Index from = bwd(k + 1);
                    if (from > xoff) x = from - 1;
                }
                if (k - 1 >= bmin) {  // up from diagonal k - 1
                    const Index from = bwd(k - 1);
                    if (from >= 0 && from - (k - 1) > yoff && (x < 0 || from < x)) x = from;
                }
                if (x < 0) {
                    bwd(k) = -1;
                    continue;
                }
                Index y = x - k;
                while (x > xoff && y > yoff && a_[x - 1] == b_[y - 1]) --x, --y;
                bwd(k) = x;
                if (!odd && k >= fmin && k <= fmax && fwd(k) >= 0 && fwd(k) >= x) return {x, y};
            }
            bmin = nbmin;
            bmax = nbmax;
        }

        // Past the cap: split where a search got furthest from its corner
        // (never at the far corner itself, so both halves get smaller).
        Split best{-1, -1};
        Index best_progress = 0;
        auto consider = [&](Index x, Index k, bool from_top) {
            const Index y = x - k;
            const Index progress = from_top ? x + y - xoff - yoff : xlim + ylim - x - y;
            if (x >= 0 && progress < total && progress > best_progress) {
                best_progress = progress;
                best = {x, y};
            }
        };
        for (Index k = fmin; k <= fmax; k += 2) consider(fwd(k), k, true);
        for (Index k = bmin; k <= bmax; k += 2) consider(bwd(k), k, false);
        return best;
    }

    const std::uint32_t* a_;
    const std::uint32_t* b_;
    char* a_changed_;
    char* b_changed_;
    Index n_, m_;
    std::unique_ptr<Index[]> forward_, backward_;
};

}  // namespace

std::vector<DiffOp> diff_ids(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                             std::size_t id_count) {
    const std::size_t n = a.size(), m = b.size();
    std::size_t head = 0;
    while (head < n && head < m && a[head] == b[head]) ++head;
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail]) ++tail;

    std::vector<char> a_changed(n, 0), b_changed(m, 0);
    const std::size_t a_end = n - tail, b_end = m - tail;
    if (head == a_end) {
        std::fill(b_changed.begin() + head, b_changed.begin() + b_end, 1);
    } else if (head == b_end) {
        std::fill(a_changed.begin() + head, a_changed.begin() + a_end, 1);
    } else {
        // Lines found on one side only are changes whatever the search finds;
        // searching the rest alone gives the same longest common subsequence.
        std::vector<char> in_a(id_count, 0), in_b(id_count, 0);
        for (std::size_t i = head; i < a_end; ++i) in_a[a[i]] = 1;
        for (std::size_t j = head; j < b_end; ++j) in_b[b[j]] = 1;
        std::vector<std::uint32_t> xa, xb;
        std::vector<std::size_t> a_pos, b_pos;
        xa.reserve(a_end - head);
        a_pos.reserve(a_end - head);
        xb.reserve(b_end - head);
        b_pos.reserve(b_end - head);
        for (std::size_t i = head; i < a_end; ++i) {
            if (in_b[a[i]]) {
                xa.push_back(a[i]);
                a_pos.push_back(i);
            } else {
                a_changed[i] = 1;
            }
        }
        for (std::size_t j = head; j < b_end; ++j) {
            if (in_a[b[j]]) {
                xb.push_back(b[j]);
                b_pos.push_back(j);
            } else {
                b_changed[j] = 1;
            }
        }
        std::vector<char> xa_changed(xa.size(), 0), xb_changed(xb.size(), 0);
        Search(xa, xb, xa_changed.data(), xb_changed.data()).run();
        for (std::size_t i = 0; i < xa.size(); ++i) a_changed[a_pos[i]] = xa_changed[i];
        for (std::size_t j = 0; j < xb.size(); ++j) b_changed[b_pos[j]] = xb_changed[j];
    }

    std::vector<DiffOp> ops;
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && !a_changed[i] && !b_changed[j]) {
            const std::size_t i0 = i, j0 = j;
            while (i < n && j < m && !a_changed[i] && !b_changed[j]) ++i, ++j;
            ops.push_back({DiffOpKind::Equal, i0, i, j0, j});
            continue;
        }
        const std::size_t i0 = i, j0 = j;
        while (i < n && a_changed[i]) ++i;
        while (j < m && b_changed[j]) ++j;
        const DiffOpKind kind = i == i0 ? DiffOpKind::Insert
                                : j == j0 ? DiffOpKind::Delete
                                          : DiffOpKind::Replace;
        ops.push_back({kind, i0, i, j0, j});
    }
    return ops;
}

std::vector<DiffOp> line_diff(std::span<const std::string_view> old_lines,
                              std::span<const std::string_view> new_lines) {
    LineTable table(old_lines.size() + new_lines.size());
    std::vector<std::uint32_t> a = table.intern(old_lines);
    std::vector<std::uint32_t> b = table.intern(new_lines);
    return diff_ids(a, b, table.size());
}

}  // namespace wm
