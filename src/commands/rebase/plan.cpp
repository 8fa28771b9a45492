// The three-way decision of every file of a rebase.

#include "wm/commands/rebase.hpp"

#include "wm/core/merge3.hpp"

namespace wm::commands {

namespace {

constexpr std::string_view kLocalLabel = "working copy";
// Stands for the deleted side of a delete/modify conflict.
constexpr std::string_view kDeletedPlaceholder = "# (deleted)\n";

struct Planner {
    const std::string incoming_label;
    ValidationCache* cache;
    RebasePlan plan;

    void take(const std::string& path, const std::string* working, const std::string& next) {
        if (working == nullptr || *working != next) plan.updates.emplace_hint(plan.updates.end(), path, next);
    }

    void merge(const std::string& path, std::string_view base, const std::string& working, const std::string& next) {
        MergeResult merged = merge3(base, working, next, kLocalLabel, incoming_label);
        if (merged.conflicts > 0) plan.conflicts.push_back(path);
        if (merged.text != working) plan.updates.emplace_hint(plan.updates.end(), path, std::move(merged.text));
    }

    // One side deleted the file, the other changed it: both texts between
    // markers, the deleted side as the placeholder.
    void delete_modify(const std::string& path, std::string_view local, std::string_view incoming) {
        std::string text = "<<<<<<< ";
        text += kLocalLabel;
        text += "\n";
        append_line_block(text, local);
        text += "=======\n";
        append_line_block(text, incoming);
        text += ">>>>>>> " + incoming_label + "\n";
        plan.conflicts.push_back(path);
        plan.updates.emplace_hint(plan.updates.end(), path, std::move(text));
    }

    static void append_line_block(std::string& out, std::string_view text) {
        out += text;
        if (text.empty() || text.back() != '\n') out += '\n';
    }

    void decide(const std::string& path, const std::string* base, const std::string* working,
                const std::string* next) {
        if (base != nullptr) {
            if (working != nullptr) {
                const bool unchanged = spec_files_equal(path, *working, *base, cache);
                if (next == nullptr) {
                    if (unchanged) {
                        plan.updates.emplace_hint(plan.updates.end(), path, std::nullopt);
                    } else {
                        delete_modify(path, *working, kDeletedPlaceholder);
                    }
                } else if (unchanged) {
                    take(path, working, *next);
                } else if (*base != *next && *working != *next) {
                    merge(path, *base, *working, *next);
                }
            } else if (next != nullptr && *base != *next) {
                delete_modify(path, kDeletedPlaceholder, *next);
            }
            return;
        }
        if (next == nullptr) return;  // added locally: kept
        if (working == nullptr) {
            take(path, working, *next);
        } else if (*working != *next) {
            merge(path, std::string_view(), *working, *next);
        }
    }
};

}  // namespace

RebasePlan plan_rebase(const SpecFileMap& base, const SpecFileMap& working, const SpecFileMap& next,
                       std::int64_t revision, ValidationCache* cache) {
    Planner planner{"r" + std::to_string(revision), cache, {}};
    // One ordered walk over the union of the three trees' paths.
    auto b = base.begin(), w = working.begin(), n = next.begin();
    while (b != base.end() || w != working.end() || n != next.end()) {
        const std::string* path = nullptr;
        for (auto [it, end] : {std::pair{b, base.end()}, std::pair{w, working.end()}, std::pair{n, next.end()}}) {
            if (it != end && (path == nullptr || it->first < *path)) path = &it->first;
        }
        const std::string key = *path;
        auto at = [&](SpecFileMap::const_iterator& it, const SpecFileMap& tree) -> const std::string* {
            if (it == tree.end() || it->first != key) return nullptr;
            return &(it++)->second;
        };
        const std::string* in_base = at(b, base);
        const std::string* in_working = at(w, working);
        const std::string* in_next = at(n, next);
        planner.decide(key, in_base, in_working, in_next);
    }
    return std::move(planner.plan);
}

}  // namespace wm::commands
