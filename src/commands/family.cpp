#include "wm/commands/family.hpp"

#include <algorithm>

namespace wm::commands {

std::string_view effect_name(CommandEffect effect) {
    switch (effect) {
        case CommandEffect::LocalRead: return "local-read";
        case CommandEffect::LocalStage: return "local-stage";
        case CommandEffect::RemoteRead: return "remote-read";
        case CommandEffect::RemoteStage: return "remote-stage";
        case CommandEffect::RemoteRun: return "remote-run";
        case CommandEffect::RemoteWrite: return "remote-write";
    }
    return "local-read";
}

std::string_view CommandRow::name() const {
    const std::size_t space = path.rfind(' ');
    return space == std::string_view::npos ? path : path.substr(space + 1);
}

void add_family(cli::Command& cmd, Family family) {
    if (family.empty()) return;
    if (family.front().grammar != nullptr) family.front().grammar(cmd);
    for (const CommandRow& row : family.subspan(1)) {
        // The parent is named by the words between the family's and the row's own.
        cli::Command* parent = &cmd;
        std::string_view rest = row.path.substr(family.front().path.size() + 1);
        for (std::size_t space = rest.find(' '); space != std::string_view::npos; space = rest.find(' ')) {
            parent = parent->find_subcommand_mut(rest.substr(0, space));
            rest.remove_prefix(space + 1);
        }
        cli::Command sub{std::string(rest)};
        sub.about(std::string(row.about));
        if (row.grammar != nullptr) row.grammar(sub);
        if (row.is_group()) sub.subcommand_required().arg_required_else_help();
        parent->subcommand(std::move(sub));
    }
}

Family subfamily(Family family, std::string_view path) {
    auto first = std::find_if(family.begin(), family.end(), [&](const CommandRow& row) { return row.path == path; });
    if (first == family.end()) return {};
    auto below = [&](const CommandRow& row) {
        return row.path.size() > path.size() && row.path.starts_with(path) && row.path[path.size()] == ' ';
    };
    auto last = std::find_if_not(first + 1, family.end(), below);
    return family.subspan(static_cast<std::size_t>(first - family.begin()), static_cast<std::size_t>(last - first));
}

}  // namespace wm::commands
