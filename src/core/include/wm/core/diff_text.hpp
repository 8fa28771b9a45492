#pragma once
// Texts of the overlay diff: one file's unified diff, and the per-file
// summary that groups replacements recurring in several files.
// Both print the files' bytes as they are.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wm {

// The unified diff of one file with three lines of context, headed
// "--- a/{path}" and "+++ b/{path}"; empty when the texts are equal.
std::string format_file_diff(std::string_view path, std::string_view old_text, std::string_view new_text);

// One changed file: its base text (none when the base lacks the file) and its
// working text (none when the working file is deleted).
struct DiffStatEntry {
    std::string_view path;
    std::optional<std::string_view> base;
    std::optional<std::string_view> working;
};

// " {path} | +{inserted} -{deleted}" per file (with " (added)" or
// " (deleted)"), " {n} file(s) changed", then under "repeated replacements:"
// each replacement (deleted and inserted lines, trailing white space
// removed) found in two or more files. Entries come in path order.
std::string format_diff_stat(std::span<const DiffStatEntry> changes);

}  // namespace wm
