// `wendlectl spec pull`: everything that could refuse the pull is checked
// before the first request, and nothing is written before the revision's
// tree has been fetched and unpacked whole.

#include "wm/commands/spec.hpp"

#include <filesystem>
#include <limits>

#include "workcopy/tree_files.hpp"
#include "wm/api/json_calls.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/workcopy_printers.hpp"

namespace wm::commands {

namespace {

namespace fs = std::filesystem;

// What the target holds before the pull: the working copy it is the root of,
// when it is one (and has no changes).
std::optional<WorkingCopy> check_target(const fs::path& target) {
    // Lexically normalised, so that "wc/sub/.." is the root of wc and not a
    // directory inside it.
    const fs::path normal = normalize_path(target);
    std::optional<WorkingCopy> existing = WorkingCopy::discover(normal).or_throw();
    if (existing) {
        if (normalize_path(existing->root) != normal) {
            throw Error::usage(display_path(target) + " is inside the working copy " +
                               display_path(existing->root));
        }
        const Overlay overlay = existing->changes().or_throw();
        if (!overlay.empty()) {
            throw Error::usage("the working copy has " + std::to_string(overlay.size()) +
                               " changed file(s); submit them, or use `wendlectl rebase`");
        }
        return existing;
    }
    // Files that are not spec files (a README, hidden directories) stay where
    // they are; spec files would be overwritten.
    std::error_code ec;
    if (fs::is_directory(target, ec) && tree::holds_spec_file(target).or_throw())
        throw Error::usage(display_path(target) + " already contains spec files");
    return std::nullopt;
}

// The change set of the old base, when the pull stays on its revision and the
// server does not say it is gone, merged or closed.
std::optional<ChangeSetRef> carried_change_set(const std::optional<WorkingCopy>& existing, std::int64_t revision,
                                               api::ApiClient& client, Interrupt& interrupt) {
    if (!existing || existing->base.revision != revision || !existing->base.change_set) return std::nullopt;
    const ChangeSetRef& change_set = *existing->base.change_set;
    if (look_up_change_set(client, change_set, interrupt).or_throw() != ChangeSetStanding::Other) return std::nullopt;
    return change_set;
}

constexpr ArgKey<std::optional<std::string>> kDir{"dir"};
constexpr ArgKey<std::optional<std::int64_t>> kRevision{"revision"};

int run_pull(Call& call) { return run_spec_pull_command(call, PullArgs::from_arg_matches(call.args())); }

}  // namespace

void PullArgs::augment_args(cli::Command& cmd) {
    cmd.arg(kDir.arg().value_name("DIR").help("Directory (default: the current directory)"));
    cmd.arg(kRevision.arg()
                .long_name("revision")
                .value_name("REVISION")
                .int_range(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max())
                .allow_negative_numbers()
                .help("Revision (default: the latest)"));
}

PullArgs PullArgs::from_arg_matches(const cli::ArgMatches& matches) {
    return PullArgs{kDir.read(matches), kRevision.read(matches)};
}

int run_spec_pull_command(Call& call, const PullArgs& args) {
    const output::OutputContext& ctx = call.out();
    // An absolute DIR replaces the current directory; the target is shown as
    // joined.
    const fs::path target = ctx.cwd / fs::path(args.dir.value_or("."));
    const std::optional<WorkingCopy> existing = check_target(target);

    api::ApiClient& client = api_client(call);
    Interrupt& interrupt = call.interrupt();
    const std::int64_t revision =
        args.revision ? *args.revision : fetch_latest_revision(client, interrupt).or_throw();
    const SpecFileMap tree = fetch_revision_tree(client, revision, interrupt).or_throw();
    const std::optional<ChangeSetRef> change_set = carried_change_set(existing, revision, client, interrupt);

    // A Ctrl-C in the middle would leave working files of both revisions,
    // which the next pull refuses as local changes: the writing runs to its
    // end first.
    WorkingCopy wc = [&] {
        Interrupt::Watch held = interrupt.watch();
        WorkingCopy written = WorkingCopy::checkout(target, revision, tree).or_throw();
        if (change_set) {
            written.base.change_set = change_set;
            written.write_base_info().or_throw();
        }
        return written;
    }();

    Json result = Json::object();
    result["dir"] = display_path(wc.root);
    result["files"] = tree.size();
    result["revision"] = revision;
    output::print_pull_result(ctx, result);
    return kExitSuccess;
}

Family spec_family() {
    static constexpr CommandRow kRows[] = {
        group("spec", "Spec trees"),
        {"spec pull", "Write the spec tree of a revision into a directory (default: latest revision)",
         CommandEffect::RemoteRead, &PullArgs::augment_args, &run_pull},
    };
    return kRows;
}

}  // namespace wm::commands
