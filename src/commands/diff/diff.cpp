// `wendlectl diff`: the overlay against the base tree. Nothing is asked of
// the server and nothing is written.

#include "wm/commands/diff.hpp"

#include <set>
#include <span>

#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/core/diff_text.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/workcopy_printers.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::vector<std::string>> kPaths{"paths"};
constexpr ArgKey<bool> kStat{"stat"};

std::string_view text_of(const std::optional<std::string>& content) {
    return content ? std::string_view(*content) : std::string_view();
}

std::string_view base_text(const SpecFileMap& base, const std::string& path) {
    auto it = base.find(path);
    return it != base.end() ? std::string_view(it->second) : std::string_view();
}

int run_diff(Call& call) { return run_diff_command(call.out(), DiffArgs::from_arg_matches(call.args())); }

}  // namespace

void DiffArgs::augment_args(cli::Command& cmd) {
    cmd.arg(kPaths.arg()
                .value_name("PATHS")
                .path_value()
                .action(cli::ArgAction::Append)
                .help("Limit the diff to these files or directories"));
    cmd.arg(kStat.arg()
                .long_name("stat")
                .action(cli::ArgAction::SetTrue)
                .help("Summary per file; repeated replacements are grouped"));
}

DiffArgs DiffArgs::from_arg_matches(const cli::ArgMatches& matches) {
    return DiffArgs{kPaths.read(matches), kStat.read(matches)};
}

std::string format_diff_stat(const SpecFileMap& base, const Overlay& changes) {
    std::vector<DiffStatEntry> entries;
    entries.reserve(changes.size());
    for (const auto& [path, content] : changes) {
        DiffStatEntry entry{path, std::nullopt, std::nullopt};
        if (auto it = base.find(path); it != base.end()) entry.base = it->second;
        if (content) entry.working = *content;
        entries.push_back(entry);
    }
    return wm::format_diff_stat(entries);
}

int run_diff_command(const output::OutputContext& ctx, const DiffArgs& args) {
    const WorkingCopy wc = WorkingCopy::open(ctx.cwd).or_throw();
    std::set<std::string> filters;
    for (const std::string& given : args.paths) filters.insert(wc.relative_path(ctx.cwd, given).or_throw());

    const SpecFileMap base = wc.read_base().or_throw();
    ValidationCache validated;
    Overlay changes = compute_overlay(base, wc.read_working().or_throw(), &validated);
    // Shown: the selected changes, each valid file in its canonical text (the
    // comparison with the base has validated it already).
    std::erase_if(changes, [&](const auto& change) { return !path_matches_filters(change.first, filters); });
    for (auto& [path, content] : changes) {
        if (!content) continue;
        const auto& outcome = validated.check(path, *content);
        if (outcome.canonical) content = *outcome.canonical;
    }

    if (ctx.json) {
        Json files = Json::array();
        for (const auto& [path, content] : changes) {
            Json file = Json::object();
            file["change"] = change_kind(base, path, content);
            file["path"] = path;
            file["unified"] = format_file_diff(path, base_text(base, path), text_of(content));
            files.push_back(std::move(file));
        }
        Json diff = Json::object();
        diff["files"] = std::move(files);
        diff["from"] = wc.base.revision;
        ctx.print_json(diff);
        return kExitSuccess;
    }
    if (args.stat) {
        output::print_file_text(ctx, format_diff_stat(base, changes));
        return kExitSuccess;
    }
    std::string text;
    for (const auto& [path, content] : changes) text += format_file_diff(path, base_text(base, path), text_of(content));
    output::print_file_text(ctx, text);
    return kExitSuccess;
}

Family diff_family() {
    static constexpr CommandRow kRows[] = {
        {"diff", "Diff of the overlay", CommandEffect::LocalRead, &DiffArgs::augment_args, &run_diff},
    };
    return kRows;
}

}  // namespace wm::commands
