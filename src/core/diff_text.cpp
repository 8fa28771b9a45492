#include "wm/core/diff_text.hpp"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "wm/core/line_diff.hpp"
#include "wm/core/unicode.hpp"

namespace wm {

namespace {

constexpr std::size_t kContext = 3;

std::size_t length(const DiffOp& op) { return op.old_end - op.old_start; }

// "{first},{count}", "{first}" for one line, "{line before},0" for none.
void append_range(std::string& out, std::size_t begin, std::size_t end) {
    const std::size_t count = end - begin;
    if (count == 0) {
        out += std::to_string(begin) + ",0";
    } else if (count == 1) {
        out += std::to_string(begin + 1);
    } else {
        out += std::to_string(begin + 1) + "," + std::to_string(count);
    }
}

void append_line(std::string& out, char prefix, std::string_view line) {
    out += prefix;
    out += line;
    if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

void append_lines(std::string& out, char prefix, std::span<const std::string_view> lines, std::size_t begin,
                  std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) append_line(out, prefix, lines[i]);
}

}  // namespace

std::string format_file_diff(std::string_view path, std::string_view old_text, std::string_view new_text) {
    const std::vector<std::string_view> old_lines = split_lines(old_text);
    const std::vector<std::string_view> new_lines = split_lines(new_text);
    const std::vector<DiffOp> ops = line_diff(old_lines, new_lines);

    std::string out;
    // Operations alternate between equal runs and changes.
    for (std::size_t first = 0; first < ops.size(); ++first) {
        if (ops[first].kind == DiffOpKind::Equal) continue;
        std::size_t last = first;
        while (last + 2 < ops.size() && length(ops[last + 1]) <= 2 * kContext) last += 2;

        const std::size_t lead = first > 0 ? std::min(kContext, length(ops[first - 1])) : 0;
        const std::size_t trail = last + 1 < ops.size() ? std::min(kContext, length(ops[last + 1])) : 0;
        const std::size_t old_begin = ops[first].old_start - lead, new_begin = ops[first].new_start - lead;
        const std::size_t old_end = ops[last].old_end + trail, new_end = ops[last].new_end + trail;

        if (out.empty()) {
            out += "--- a/";
            out += path;
            out += "\n+++ b/";
            out += path;
            out += "\n";
        }
        out += "@@ -";
        append_range(out, old_begin, old_end);
        out += " +";
        append_range(out, new_begin, new_end);
        out += " @@\n";
        append_lines(out, ' ', old_lines, old_begin, ops[first].old_start);
        for (std::size_t i = first; i <= last; ++i) {
            const DiffOp& op = ops[i];
            if (op.kind == DiffOpKind::Equal) {
                append_lines(out, ' ', old_lines, op.old_start, op.old_end);
            } else {
                append_lines(out, '-', old_lines, op.old_start, op.old_end);
                append_lines(out, '+', new_lines, op.new_start, op.new_end);
            }
        }
        append_lines(out, ' ', old_lines, ops[last].old_end, old_end);
        first = last;
    }
    return out;
}

std::string format_diff_stat(std::span<const DiffStatEntry> changes) {
    using Lines = std::vector<std::string>;
    struct Seen {
        std::size_t files = 0;
        std::size_t last_file = 0;  // index + 1 of the last file counted
    };
    // Ordered by deleted lines, then inserted lines, each compared bytewise.
    std::map<std::pair<Lines, Lines>, Seen> replacements;

    auto trimmed = [](std::span<const std::string_view> lines, std::size_t begin, std::size_t end) {
        Lines out;
        out.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) out.emplace_back(unicode::trim_end(lines[i]));
        return out;
    };

    std::string out;
    for (std::size_t f = 0; f < changes.size(); ++f) {
        const DiffStatEntry& change = changes[f];
        const std::vector<std::string_view> old_lines = split_lines(change.base.value_or(""));
        const std::vector<std::string_view> new_lines = split_lines(change.working.value_or(""));
        std::size_t inserted = 0, deleted = 0;
        for (const DiffOp& op : line_diff(old_lines, new_lines)) {
            if (op.kind == DiffOpKind::Equal) continue;
            deleted += op.old_end - op.old_start;
            inserted += op.new_end - op.new_start;
            Seen& seen = replacements[{trimmed(old_lines, op.old_start, op.old_end),
                                       trimmed(new_lines, op.new_start, op.new_end)}];
            if (seen.last_file != f + 1) {
                seen.last_file = f + 1;
                ++seen.files;
            }
        }
        out += " ";
        out += change.path;
        out += " | +" + std::to_string(inserted) + " -" + std::to_string(deleted);
        if (!change.working) {
            out += " (deleted)";
        } else if (!change.base) {
            out += " (added)";
        }
        out += "\n";
    }
    out += " " + std::to_string(changes.size()) + " file(s) changed\n";

    bool header = false;
    for (const auto& [pair, seen] : replacements) {
        if (seen.files < 2) continue;
        if (!header) {
            out += "repeated replacements:\n";
            header = true;
        }
        out += " " + std::to_string(seen.files) + " files:\n";
        for (const std::string& line : pair.first) out += "   -" + line + "\n";
        for (const std::string& line : pair.second) out += "   +" + line + "\n";
    }
    return out;
}

}  // namespace wm
