// `wendlectl rebase`: everything that could refuse the rebase is checked
// before the first write, and the writes run to their end once started.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <thread>

#include "workcopy/tree_files.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/rebase.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/workcopy_printers.hpp"

namespace wm::commands {

namespace {

namespace fs = std::filesystem;

// A directory the new file needs that is a file or a link refuses the write,
// whatever the process may do: found here, before anything is written.
Expected<void> check_parents(const WorkingCopy& wc, const std::string& path, std::set<std::string>& checked) {
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (!checked.insert(dir).second) continue;
        const fs::path shown = wc.root / dir;
        struct stat st;
        if (::lstat(shown.c_str(), &st) != 0) {
            if (errno == ENOENT) return {};
            return io_error(errno).wrap("writing " + display_path(wc.root / path));
        }
        if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
            const char* what = S_ISLNK(st.st_mode) ? " is a symbolic link" : " is not a directory";
            return Error::plain(display_path(shown) + what).wrap("writing " + display_path(wc.root / path));
        }
    }
    return {};
}

// The working file as it is now: nothing when absent or not a regular file
// (the tree walk does not see those either).
Expected<std::optional<std::string>> current_file(const WorkingCopy& wc, const std::string& path) {
    const fs::path file = wc.root / path;
    tree::Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR) return std::optional<std::string>();
        return io_error(errno).wrap("reading " + display_path(file));
    }
    auto content = tree::read_regular(fd.get());
    if (!content) return std::move(content).error().wrap("reading " + display_path(file));
    return content;
}


Json path_array(const auto& paths) {
    Json out = Json::array();
    for (const auto& path : paths) {
        if constexpr (requires { path.first; }) {
            out.push_back(path.first);
        } else {
            out.push_back(path);
        }
    }
    return out;
}

}  // namespace

Expected<void> check_rebase_writes(const WorkingCopy& wc, const RebasePlan& plan, const SpecFileMap& working) {
    std::set<std::string> checked;
    for (const auto& [path, content] : plan.updates) {
        if (content) {
            if (auto ok = check_parents(wc, path, checked); !ok) return ok;
        }
        auto now = current_file(wc, path);
        if (!now) return std::move(now).error();
        auto it = working.find(path);
        const bool same = it == working.end() ? !*now : *now && **now == it->second;
        if (!same) return Error::plain(path + " changed while the rebase ran; nothing was written, run it again");
    }
    return {};
}

int run_rebase_command(Call& call) {
    const output::OutputContext& ctx = call.out();
    WorkingCopy wc = WorkingCopy::open(ctx.cwd).or_throw();
    api::ApiClient& client = api_client(call);
    Interrupt& interrupt = call.interrupt();
    const std::int64_t latest = fetch_latest_revision(client, interrupt).or_throw();
    // A change set merged or closed on the server is forgotten with the next
    // write of base.json; one the server no longer has stays.
    if (wc.base.change_set &&
        look_up_change_set(client, *wc.base.change_set, interrupt).or_throw() == ChangeSetStanding::Finished) {
        wc.base.change_set.reset();
    }

    Json result = Json::object();
    if (latest == wc.base.revision) {
        wc.write_base_info().or_throw();
        result["changed"] = Json::array();
        result["conflicts"] = Json::array();
        result["revision"] = latest;
        output::print_rebase_result(ctx, result);
        return kExitSuccess;
    }

    // Both trees are read while the new revision downloads; a failure is
    // reported in the order base tree, working files, revision.
    Expected<SpecFileMap> read_base = Error::plain("not read"), read_working = Error::plain("not read");
    Expected<SpecFileMap> fetched = Error::plain("not fetched");
    {
        std::jthread base_reader([&] { read_base = wc.read_base(); });
        std::jthread working_reader([&] { read_working = wc.read_working(); });
        fetched = fetch_revision_tree(client, latest, interrupt);
    }
    const SpecFileMap base = std::move(read_base).or_throw();
    const SpecFileMap working = std::move(read_working).or_throw();
    const SpecFileMap next = std::move(fetched).or_throw();
    const RebasePlan plan = plan_rebase(base, working, next, latest);
    check_rebase_writes(wc, plan, working).or_throw();

    // Working files, base tree, base.json: until the last write the working
    // copy names the old revision. A Ctrl-C waits for the end.
    const std::int64_t old = wc.base.revision;
    {
        Interrupt::Watch held = interrupt.watch();
        wc.move_to(latest, plan.updates, next, base).or_throw();
    }

    result["changed"] = path_array(plan.updates);
    result["conflicts"] = path_array(plan.conflicts);
    result["from"] = old;
    result["revision"] = latest;
    output::print_rebase_result(ctx, result);
    return plan.conflicts.empty() ? kExitSuccess : kExitConflict;
}

Family rebase_family() {
    static constexpr CommandRow kRows[] = {
        {"rebase", "Move the working copy to the latest revision, merging the overlay three-way",
         CommandEffect::LocalStage, nullptr, &run_rebase_command},
    };
    return kRows;
}

}  // namespace wm::commands
