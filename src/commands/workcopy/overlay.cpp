// Comparing the working files with the base tree, and the path texts the
// working-copy commands share.

#include "wm/commands/working_copy.hpp"
#include "wm/spec/validate.hpp"

namespace wm::commands {

const ValidationCache::Outcome& ValidationCache::check(std::string_view path, std::string_view bytes) {
    auto it = entries_.find(path);
    if (it != entries_.end() && it->second.bytes == bytes) return it->second.outcome;
    Outcome outcome;
    auto file = spec::validate_spec_file(path, bytes);
    if (file) {
        outcome.canonical = std::move(file->canonical);
    } else {
        outcome.diagnostics = std::move(file).diagnostics();
    }
    Entry entry{std::string(bytes), std::move(outcome)};
    if (it != entries_.end()) {
        it->second = std::move(entry);
    } else {
        it = entries_.emplace(std::string(path), std::move(entry)).first;
    }
    return it->second.outcome;
}

bool spec_files_equal(std::string_view path, std::string_view working, std::string_view base,
                      ValidationCache* cache) {
    if (working == base) return true;
    // The base holds the server's canonical text; the working file counts as
    // unchanged when its canonical text is that. A file that does not
    // validate (text that is not UTF-8 among them) is always a change.
    if (cache != nullptr) {
        const auto& outcome = cache->check(path, working);
        return outcome.canonical && *outcome.canonical == base;
    }
    auto canonical = spec::canonicalize_spec_file(path, working);
    return canonical && *canonical == base;
}

Overlay compute_overlay(const SpecFileMap& base, const SpecFileMap& working, ValidationCache* cache) {
    Overlay overlay;
    for (const auto& [path, content] : working) {
        auto it = base.find(path);
        if (it != base.end() && spec_files_equal(path, content, it->second, cache)) continue;
        overlay.emplace_hint(overlay.end(), path, content);
    }
    for (const auto& [path, content] : base) {
        if (!working.contains(path)) overlay.emplace(path, std::nullopt);
    }
    return overlay;
}

std::string_view change_kind(const SpecFileMap& base, std::string_view path,
                             const std::optional<std::string>& entry) {
    if (base.find(std::string(path)) == base.end()) return "added";
    return entry ? "modified" : "deleted";
}

bool path_matches_filters(std::string_view path, const std::set<std::string>& filters) {
    if (filters.empty()) return true;
    for (const std::string& filter : filters) {
        if (filter.empty() || filter == path) return true;
        std::string_view dir = filter;
        while (!dir.empty() && dir.back() == '/') dir.remove_suffix(1);
        if (path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/') return true;
    }
    return false;
}

std::string relative_spec_path(const std::filesystem::path& top, const std::filesystem::path& path) {
    auto t = top.begin();
    auto p = path.begin();
    while (t != top.end() && p != path.end() && *t == *p) {
        ++t;
        ++p;
    }
    // Not below the top: every name of the path.
    if (t != top.end()) p = path.begin();
    std::string out;
    for (; p != path.end(); ++p) {
        if (p->empty() || *p == "/") continue;
        if (!out.empty()) out.push_back('/');
        out += p->native();
    }
    return out;
}

std::filesystem::path normalize_path(const std::filesystem::path& path) {
    std::filesystem::path root = path.root_path();
    std::vector<std::filesystem::path> names;
    for (const auto& name : path.relative_path()) {
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!names.empty() && names.back() != "..") {
                names.pop_back();
            } else if (root.empty()) {
                names.push_back(name);  // a relative path keeps what leads above it
            }
            // Nothing goes above the root.
            continue;
        }
        names.push_back(name);
    }
    std::filesystem::path out = root;
    for (const auto& name : names) out /= name;
    return out;
}

}  // namespace wm::commands
