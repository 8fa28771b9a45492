#pragma once
// Every entry below a directory, hidden ones included, with file contents:
// two listings compare equal when nothing below it changed.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace wm::api::testing {

// Sorted "{relative path}/" for directories and "{relative path}={content}"
// for everything else; an absent directory lists nothing.
inline std::vector<std::string> tree_listing(const std::filesystem::path& root) {
    std::vector<std::string> out;
    if (!std::filesystem::exists(root)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        out.push_back(std::filesystem::relative(e.path(), root).string() +
                      (e.is_directory() ? "/" : "=" + TempDir::read(e)));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace wm::api::testing
