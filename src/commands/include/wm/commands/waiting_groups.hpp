#pragma once
// The lines with which the suite wait loop reports cases that are still
// waiting (the suite family's, built before it).

#include <set>
#include <string>
#include <vector>

namespace wm::commands {

// Cases of a suite run that wait for the same reason.
struct WaitingCaseGroup {
    std::string key;                      // the reason; distinct within one call
    std::string message;                  // shown for the whole group
    std::vector<std::string> case_texts;  // one per case, at least one
};

// One text per group, in order: "{case}: {message}" for a single case,
// "{n} cases {message}" for more. Every group's key is added to `reported`.
std::vector<std::string> waiting_group_texts(std::vector<WaitingCaseGroup> groups, std::set<std::string>& reported);

}  // namespace wm::commands
