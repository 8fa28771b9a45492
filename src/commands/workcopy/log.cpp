// `wendlectl log`: the revisions of the whole spec, or those that changed one
// file. A PATH inside a working copy is asked about by its working-copy path,
// so the command works from any of its directories.

#include <limits>

#include "wm/api/request.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/preview_printers.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::optional<std::string>> kPath{"path"};
constexpr ArgKey<std::int64_t> kLimit{"limit"};

void log_grammar(cli::Command& cmd) {
    cmd.arg(kPath.arg().value_name("PATH").path_value().help("A file; without it, the revisions of the whole spec"));
    cmd.arg(kLimit.arg()
                .long_name("limit")
                .value_name("LIMIT")
                .default_value("20")
                .int_range(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max())
                .allow_negative_numbers());
}

int run_log(Call& call) {
    const output::OutputContext& ctx = call.out();
    const std::optional<std::string> given = call.arg(kPath);
    const std::string limit = std::to_string(call.arg(kLimit));

    // An unreadable base.json on the way up ends the command even without
    // a PATH; outside a working copy the PATH goes as typed.
    const std::optional<WorkingCopy> wc = WorkingCopy::discover(ctx.cwd).or_throw();
    std::optional<std::string> path;
    if (given) path = wc ? wc->relative_path(ctx.cwd, *given).or_throw() : *given;
    const std::string request = path ? api::path_with_query("/api/v1/spec/history", {{"path", path}, {"limit", limit}})
                                     : api::path_with_query("/api/v1/spec/revisions", {{"limit", limit}});
    output::print_log_entries(ctx, call.get_json(request), path.has_value());
    return kExitSuccess;
}

}  // namespace

Family log_family() {
    static constexpr CommandRow kRows[] = {
        {"log", "Revisions that changed a file, or the whole spec", CommandEffect::RemoteRead, &log_grammar,
         &run_log},
    };
    return kRows;
}

}  // namespace wm::commands
