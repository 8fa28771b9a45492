// A pull killed at random moments (SIGKILL, no chance to clean up) leaves a
// readable working copy: base.json parses and the base tree is wholly the old
// revision or wholly the new one. The next pull clears what the killed one
// left behind. A killed rebase leaves base.json naming the revision the base
// tree holds, once the working copy is opened, and loses no working file.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <filesystem>
#include "working_copy_fixture.hpp"
#include "wm/commands/rebase.hpp"
#include "wm/commands/working_copy.hpp"

namespace wm::commands {
namespace {

namespace fs = std::filesystem;

// A fresh directory in memory when /dev/shm exists: the test rewrites
// 10,000-file trees some forty times, and removing files is slow on disks
// mounted with online discard.
class ScratchDir {
public:
    ScratchDir() {
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "wm-crash-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// 10,000 files in 320 directories; the second revision rewrites most files,
// drops some and adds others.
SpecFileMap revision_tree(int revision) {
    SpecFileMap tree;
    for (int i = 0; i < 10000; ++i) {
        if (revision == 42 && i % 20 == 0) continue;
        if (revision == 41 && i % 20 == 1) continue;
        std::string path = "layers/d" + std::to_string(i % 320) + "/f" + std::to_string(i) + ".toml";
        tree[path] = "# r" + std::to_string(i % 3 == 0 ? 41 : revision) + " file " + std::to_string(i) + "\n" +
                     std::string(static_cast<std::size_t>(100 + i % 200), 'x') + "\n";
    }
    return tree;
}

// Runs `work` in a child process, killed after `delay_us` (never when
// negative); gives the microseconds until it ended.
template <typename Work>
long run_in_child(Work work, long delay_us) {
    const auto started = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child < 0) std::abort();
    if (child == 0) ::_exit(work() ? 0 : 1);
    if (delay_us >= 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
        .count();
}

// Checkout of r42, killed after `delay_us`.
long pull_in_child(const fs::path& root, const SpecFileMap& tree, long delay_us) {
    return run_in_child([&] { return static_cast<bool>(WorkingCopy::checkout(root, 42, tree)); }, delay_us);
}

TEST(WorkingCopyCrash, KilledPullLeavesOneWholeBase) {
    ScratchDir dir;
    const auto root = dir / "wc";
    const SpecFileMap r41 = revision_tree(41);
    const SpecFileMap r42 = revision_tree(42);

    auto pull = [&](std::int64_t revision, const SpecFileMap& tree) {
        auto wc = WorkingCopy::checkout(root, revision, tree);
        ASSERT_TRUE(wc) << wc.error().full_text();
    };
    pull(41, r41);
    const long full_us = pull_in_child(root, r42, -1);
    pull(41, r41);

    std::mt19937 random(20240601);
    // Some moments fall after the end: the pull completed.
    std::uniform_int_distribution<long> moment(0, full_us * 6 / 5);
    int old_base = 0, new_base = 0;
    for (int trial = 0; trial < 20; ++trial) {
        pull_in_child(root, r42, moment(random));

        auto wc = WorkingCopy::open(root);
        ASSERT_TRUE(wc) << trial << ": " << wc.error().full_text();
        auto base = wc->read_base();
        ASSERT_TRUE(base) << trial;
        if (*base == r41) {
            ++old_base;
            EXPECT_EQ(wc->base.revision, 41) << trial;
        } else if (*base == r42) {
            ++new_base;
            // base.json follows the tree right after the swap.
            EXPECT_TRUE(wc->base.revision == 41 || wc->base.revision == 42) << trial;
            pull(41, r41);
        } else {
            ADD_FAILURE() << "trial " << trial << ": the base tree is neither r41 nor r42 (" << base->size()
                          << " files)";
            pull(41, r41);
        }
    }
    // A complete pull after killed ones leaves r42 and nothing of theirs.
    pull(42, r42);
    auto wc = WorkingCopy::open(root);
    ASSERT_TRUE(wc);
    EXPECT_EQ(wc->base.revision, 42);
    EXPECT_EQ(wc->read_base().value(), r42);
    EXPECT_EQ(read_spec_tree(root).value(), r42);
    EXPECT_EQ(std::distance(fs::directory_iterator(root / ".wendlemarch"), fs::directory_iterator()), 2);
    std::cout << "base after kill: r41 " << old_base << " times, r42 " << new_base << " times; a full pull took "
              << full_us / 1000 << " ms\n";
}

// Eight lines: the working copy edits the first, upstream the last, so a
// file changed on both sides merges cleanly.
std::string eight_lines(int i, std::string_view owner, std::string_view last) {
    std::string text = "owner = \"" + std::string(owner) + "\"\n";
    for (int line = 0; line < 6; ++line) text += "# file " + std::to_string(i) + " line " + std::to_string(line) + "\n";
    return text + "last = \"" + std::string(last) + "\"\n";
}

std::string spread_path(int i) { return "layers/d" + std::to_string(i % 250) + "/f" + std::to_string(i) + ".toml"; }

// The writing half of a rebase (what follows the plan), killed after
// `delay_us`.
long move_in_child(const fs::path& root, const RebasePlan& plan, const SpecFileMap& next, const SpecFileMap& base,
                   long delay_us) {
    return run_in_child(
        [&] {
            auto wc = WorkingCopy::open(root);
            return wc && wc->move_to(42, plan.updates, next, base);
        },
        delay_us);
}

TEST(WorkingCopyCrash, KilledRebaseKeepsBaseInfoWithItsTreeAndLosesNoEdit) {
    ScratchDir dir;
    const auto root = dir / "wc";
    constexpr int kFiles = 5000;
    // r42 changes a third of r41's 5,000 files, drops a tenth and adds 300
    // in new directories; the working copy edits a tenth (a third of those
    // also change upstream), deletes some and adds some.
    SpecFileMap r41, r42;
    for (int i = 0; i < kFiles; ++i) {
        r41[spread_path(i)] = eight_lines(i, "team", "r41");
        if (i % 10 != 5) r42[spread_path(i)] = eight_lines(i, "team", i % 3 == 0 ? "r42" : "r41");
    }
    for (int i = 0; i < 300; ++i)
        r42["layers/new" + std::to_string(i % 20) + "/g" + std::to_string(i) + ".toml"] = eight_lines(i, "up", "r42");
    auto start = [&] {
        ASSERT_TRUE(WorkingCopy::checkout(root, 41, r41));
        for (int i = 0; i < kFiles; i += 10) write_tree_file(root, spread_path(i), eight_lines(i, "mine", "r41")).or_throw();
        for (int i = 1; i < kFiles; i += 300) remove_tree_file(root, spread_path(i)).or_throw();
        for (int i = 0; i < 50; ++i)
            write_tree_file(root, "layers/local/n" + std::to_string(i) + ".toml", eight_lines(i, "mine", "-")).or_throw();
    };
    start();
    const SpecFileMap before = read_spec_tree(root).value();
    const RebasePlan plan = plan_rebase(r41, before, r42, 42);
    ASSERT_TRUE(plan.conflicts.empty());
    SpecFileMap after = before;
    for (const auto& [path, content] : plan.updates) {
        if (content) {
            after[path] = *content;
        } else {
            after.erase(path);
        }
    }
    const long full_us = move_in_child(root, plan, r42, r41, -1);
    ASSERT_EQ(read_spec_tree(root).value(), after);
    const std::string archived = testing::archive(r42);

    std::mt19937 random(20241214);
    // Most moments fall in the second half, where the base tree is updated;
    // some after the end.
    std::uniform_int_distribution<long> moment(full_us / 3, full_us * 6 / 5);
    int old_base = 0, finished_on_open = 0, new_base = 0;
    for (int trial = 0; trial < 20; ++trial) {
        start();
        const long at = moment(random);
        move_in_child(root, plan, r42, r41, at);
        const bool recorded = fs::exists(root / ".wendlemarch/base.journal");

        auto wc = WorkingCopy::open(root);
        ASSERT_TRUE(wc) << trial << ": " << wc.error().full_text();
        const auto revision = wc->base.revision;
        ASSERT_TRUE(revision == 41 || revision == 42) << trial;
        EXPECT_EQ(wc->read_base().value(), revision == 41 ? r41 : r42) << trial;
        (recorded ? finished_on_open : revision == 41 ? old_base : new_base)++;
        // Every working file is as it was or as the rebase makes it; once
        // base.json names r42, all of them are the rebase's.
        const SpecFileMap now = read_spec_tree(root).value();
        if (revision == 42) {
            EXPECT_EQ(now, after) << trial;
        } else {
            for (const auto& [path, content] : plan.updates) {
                auto it = now.find(path);
                const std::optional<std::string> found =
                    it == now.end() ? std::nullopt : std::optional<std::string>(it->second);
                auto was = before.find(path);
                const std::optional<std::string> old =
                    was == before.end() ? std::nullopt : std::optional<std::string>(was->second);
                EXPECT_TRUE(found == old || found == content) << trial << ": " << path;
            }
            for (const auto& [path, content] : before) {
                if (plan.updates.contains(path)) continue;
                EXPECT_EQ(now.count(path), 1u) << trial << ": " << path;
            }
        }

        // `rebase` run again ends where an uninterrupted one would have.
        testing::CommandHarness h;
        h.cwd = root;
        h.api->reply(200, R"({"revision":42})");
        if (revision == 41) h.api->reply(200, archived);
        const testing::Outcome r = h.run({"rebase"});
        ASSERT_EQ(r.code, 0) << trial << ": " << r.err;
        EXPECT_EQ(read_spec_tree(root).value(), after) << trial;
        EXPECT_EQ(WorkingCopy::open(root).value().base.revision, 42) << trial;
        EXPECT_EQ(read_spec_tree(root / ".wendlemarch/base").value(), r42) << trial;
        std::set<std::string> metadata;
        for (const auto& entry : fs::directory_iterator(root / ".wendlemarch")) metadata.insert(entry.path().filename());
        EXPECT_EQ(metadata, (std::set<std::string>{"base", "base.json"})) << trial;
    }
    std::cout << "after kill: r41 " << old_base << " times, finished on opening " << finished_on_open
              << " times, r42 " << new_base << " times; an uninterrupted rebase wrote in " << full_us / 1000
              << " ms\n";
}

}  // namespace
}  // namespace wm::commands
