#pragma once
// API paths of one connection and one rollout, and the lines with which the
// suite wait loop reports cases that are still waiting.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace wm::commands {

// "/api/v1/connections/{name}" with the name encoded as one path segment.
std::string connection_api_path(std::string_view name);
// "/api/v1/rollouts/{id}" with the id encoded as one path segment.
std::string rollout_api_path(std::string_view id);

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
