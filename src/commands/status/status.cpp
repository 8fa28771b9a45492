// `wendlectl status`: offline. The text form validates every added and
// modified file and shows how many findings it has; the JSON form lists the
// changes only.

#include "wm/commands/status.hpp"

#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/workcopy_printers.hpp"

namespace wm::commands {

int run_status_command(const output::OutputContext& ctx) {
    const WorkingCopy wc = WorkingCopy::open(ctx.cwd).or_throw();
    // What changes() does, with the base tree kept for the change kinds.
    const SpecFileMap base = wc.read_base().or_throw();
    ValidationCache validated;
    const Overlay overlay = compute_overlay(base, wc.read_working().or_throw(), &validated);

    Json files = Json::array();
    for (const auto& [path, content] : overlay) {
        Json entry = Json::object();
        entry["change"] = change_kind(base, path, content);
        entry["path"] = path;
        files.push_back(std::move(entry));
    }
    Json status = Json::object();
    status["base_revision"] = wc.base.revision;
    status["change_set"] = wc.base.change_set ? wc.base.change_set->serialize() : Json(nullptr);
    status["files"] = std::move(files);
    status["root"] = display_path(wc.root);
    // Modified files were validated when compared with their base; the cache
    // answers for them.
    output::print_status(ctx, status, [&](std::string_view path) -> std::size_t {
        const auto& content = overlay.at(std::string(path));
        return content ? validated.check(path, *content).diagnostics.size() : 0;
    });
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
