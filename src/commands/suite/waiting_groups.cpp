#include "wm/commands/waiting_groups.hpp"

namespace wm::commands {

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
