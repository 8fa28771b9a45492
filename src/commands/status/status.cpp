// `wendlectl status`: offline. The text form validates every added and
// modified file and shows how many findings it has; the JSON form lists the
// changes only.

#include "wm/commands/status.hpp"

#include "workcopy/tree_files.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands {

namespace {

std::string header_line(const BaseInfo& base) {
    std::string line = "base r" + std::to_string(base.revision);
    if (const auto& change_set = base.change_set) {
        line += ", change set CS-" + std::to_string(change_set->number);
        if (change_set->state) line += " (" + *change_set->state + " when last submitted)";
    }
    return line;
}

char marker(std::string_view kind) {
    if (kind == "added") return 'A';
    if (kind == "deleted") return 'D';
    return 'M';
}

}  // namespace

int run_status_command(const output::OutputContext& ctx) {
    const WorkingCopy wc = WorkingCopy::open(ctx.cwd).or_throw();
    // What changes() does, with the base tree kept for the change kinds.
    const SpecFileMap base = wc.read_base().or_throw();
    ValidationCache validated;
    const Overlay overlay = compute_overlay(base, wc.read_working().or_throw(), &validated);

    if (ctx.json) {
        Json files = Json::array();
        for (const auto& [path, content] : overlay) {
            Json entry = Json::object();
            entry["change"] = change_kind(base, path, content);
            entry["path"] = path;
            files.push_back(std::move(entry));
        }
        Json out = Json::object();
        out["base_revision"] = wc.base.revision;
        out["change_set"] = wc.base.change_set ? wc.base.change_set->serialize() : Json(nullptr);
        out["files"] = std::move(files);
        out["root"] = tree::display(wc.root);
        ctx.print_json(out);
        return kExitSuccess;
    }

    // The state comes from base.json, which the user may have edited.
    ctx.println(output::visible_text(header_line(wc.base)));
    if (overlay.empty()) {
        ctx.println("no changes");
        return kExitSuccess;
    }
    for (const auto& [path, content] : overlay) {
        std::string line;
        line += marker(change_kind(base, path, content));
        line += ' ';
        line += path;
        if (content) {
            const auto& outcome = validated.check(path, *content);
            if (!outcome.diagnostics.empty())
                line += "  (" + std::to_string(outcome.diagnostics.size()) + " syntax error(s))";
        }
        ctx.println(output::visible_text(line));
    }
    return kExitSuccess;
}

namespace {

int run_status(Call& call) { return run_status_command(call.out()); }

}  // namespace

Family status_family() {
    static constexpr CommandRow kRows[] = {
        {"status", "Changed files against the base; the change set and its state", CommandEffect::LocalRead, nullptr,
         &run_status},
    };
    return kRows;
}

}  // namespace wm::commands
