#include "wm/commands/rollout_texts.hpp"

#include "wm/api/request.hpp"

namespace wm::commands {

std::string connection_api_path(std::string_view name) {
    return "/api/v1/connections/" + api::encode_path_segment(name);
}

std::string rollout_api_path(std::string_view id) { return "/api/v1/rollouts/" + api::encode_path_segment(id); }

std::vector<std::string> waiting_group_texts(std::vector<WaitingCaseGroup> groups, std::set<std::string>& reported) {
    std::vector<std::string> texts;
    texts.reserve(groups.size());
    for (WaitingCaseGroup& group : groups) {
        reported.insert(group.key);
        if (group.case_texts.size() == 1) {
            texts.push_back(group.case_texts.front() + ": " + group.message);
        } else {
            texts.push_back(std::to_string(group.case_texts.size()) + " cases " + group.message);
        }
    }
    return texts;
}

}  // namespace wm::commands
