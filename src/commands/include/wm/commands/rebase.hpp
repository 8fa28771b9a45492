#pragma once
// `wendlectl rebase`: moves the working copy to the latest revision keeping
// the local changes. Every file is decided three ways (base tree, working
// file, new revision): a change on one side is taken, changes on both sides
// are merged line by line, and what cannot be merged is written into the file
// between conflict markers. The working files are written first, then the
// base tree, then base.json, so the working copy names the old revision until
// everything else is in place. The command is the row of rebase_family()
// (families.hpp).

#include <cstdint>
#include <string>
#include <vector>

#include "wm/commands/working_copy.hpp"

namespace wm::commands {

class Call;

struct RebasePlan {
    // Spec path to the working file's new bytes, or nothing to remove it.
    Overlay updates;
    // Paths whose new bytes hold conflict markers, in path order.
    std::vector<std::string> conflicts;
};

// What the working files become when `base` moves to `next`, revision
// `revision`. Pure.
RebasePlan plan_rebase(const SpecFileMap& base, const SpecFileMap& working, const SpecFileMap& next,
                       std::int64_t revision, ValidationCache* cache = nullptr);

// Before the first write: every file the plan writes can be written (no file
// or link stands where it needs a directory), and no working file it touches
// differs from `working`, the files the plan was made from, so that an edit
// made meanwhile is never overwritten.
Expected<void> check_rebase_writes(const WorkingCopy& wc, const RebasePlan& plan, const SpecFileMap& working);

// 0, or 3 when conflicts were written; throws wm::Error.
int run_rebase_command(Call& call);

}  // namespace wm::commands
