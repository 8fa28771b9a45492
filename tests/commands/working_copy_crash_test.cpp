// A pull killed at random moments (SIGKILL, no chance to clean up) leaves a
// readable working copy: base.json parses and the base tree is wholly the old
// revision or wholly the new one. The next pull clears what the killed one
// left behind.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include <filesystem>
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

// Runs checkout of r42 in a child process, killed after `delay` (never when
// negative); gives the microseconds until it ended.
long pull_in_child(const fs::path& root, const SpecFileMap& tree, long delay_us) {
    const auto started = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child < 0) std::abort();
    if (child == 0) {
        auto wc = WorkingCopy::checkout(root, 42, tree);
        ::_exit(wc ? 0 : 1);
    }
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

}  // namespace
}  // namespace wm::commands
