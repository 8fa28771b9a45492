// Runs the built wendlectl as a process and checks what reaches which stream.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "spawn_process.hpp"
#include "temp_dir.hpp"
#include "wm/core/json.hpp"

namespace {

using wm::api::testing::TempDir;
using wm::testing::Outcome;
using wm::testing::Stdout;

// Runs `program` with `args` in the process's environment without WENDLECTL_*
// settings and with HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME in a fresh
// temporary folder, so the developer's own configuration plays no part.
Outcome run_program(const std::string& program, const std::vector<std::string>& args, Stdout mode = Stdout::Captured) {
    TempDir home;
    std::vector<std::string> env = wm::testing::isolated_environment();
    env.push_back("HOME=" + home.path().string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
    return wm::testing::spawn_process(program, args, std::move(env), std::nullopt, mode);
}

Outcome run(const std::vector<std::string>& args, Stdout mode = Stdout::Captured) {
    return run_program(WENDLECTL_PATH, args, mode);
}

std::size_t lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(Process, VersionAndHelpGoToStandardOutput) {
    Outcome v = run({"--version"});
    EXPECT_EQ(v.code, 0);
    EXPECT_EQ(v.out, "wendlectl 1.1.0 (7c1e05d9b3fa)\n");
    EXPECT_EQ(v.err, "");

    // Under another file name the program still calls itself wendlectl.
    TempDir dir;
    std::filesystem::path other = dir / "other-name";
    std::filesystem::create_symlink(WENDLECTL_PATH, other);
    EXPECT_EQ(run_program(other.string(), {"--version"}).out, "wendlectl 1.1.0 (7c1e05d9b3fa)\n");

    Outcome h = run({"--help"});
    EXPECT_EQ(h.code, 0);
    EXPECT_EQ(h.out.rfind("Command-line client of the Wendlemarch management API\n\nUsage: wendlectl [OPTIONS] <COMMAND>\n", 0), 0u);
    EXPECT_EQ(h.err, "");
}

TEST(Process, HelpIntoAClosedPipeStillExitsZero) {
    Outcome h = run({"--help"}, Stdout::ClosedPipe);
    EXPECT_FALSE(h.signaled);
    EXPECT_EQ(h.code, 0);
}

TEST(Process, ParseErrorsGoToStandardErrorWithExitTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string err_start;
    };
    const Case cases[] = {
        {{}, "Command-line client of the Wendlemarch management API\n\nUsage: wendlectl [OPTIONS] <COMMAND>\n"},
        {{"host"}, "One host\n\nUsage: wendlectl host [OPTIONS] <COMMAND>\n"},
        {{"hos"}, "error: the subcommand 'hos' wasn't recognized\n\n  tip: some similar subcommands exist: 'host', "
                  "'hosts'\n\nUsage: wendlectl [OPTIONS] <COMMAND>\n"},
        {{"--output", "yaml", "hosts"}, "error: invalid value 'yaml' for '--output <OUTPUT>'\n  [possible values: table, json]\n"},
        {{"-o", "json"}, "error: a subcommand is required but one was not provided\n"},
        {{"status", "now"}, "error: unexpected argument 'now' found\n"},
    };
    for (const Case& c : cases) {
        Outcome o = run(c.args);
        EXPECT_EQ(o.code, 2) << c.err_start;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err.rfind(c.err_start, 0), 0u) << o.err;
    }
}

TEST(Process, CommandsRegistry) {
    Outcome table = run({"commands"});
    EXPECT_EQ(table.code, 0);
    EXPECT_EQ(table.err, "");
    EXPECT_EQ(lines(table.out), 184u);
    EXPECT_EQ(lines(run({"commands", "--assistant"}).out), 109u);

    Outcome doc = run({"commands", "--json"});
    EXPECT_EQ(doc.code, 0);
    wm::Json all = wm::json::parse(doc.out).value();
    EXPECT_EQ(all["program"], "wendlectl");
    EXPECT_EQ(all["commands"].size(), 183u);
    EXPECT_EQ(all["global_args"].size(), 3u);

    Outcome assistant = run({"commands", "--json", "--assistant"});
    wm::Json some = wm::json::parse(assistant.out).value();
    EXPECT_EQ(some["program"], "wm");
    EXPECT_EQ(some["commands"].size(), 108u);
}

TEST(Process, FailedCommandsReportOnStandardErrorWithExitOne) {
    Outcome status = run({"status", "--no-wait"});
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(status.out, "");
    EXPECT_EQ(status.err, "error: not in a working copy (run `wendlectl spec pull` first)\n");

    Outcome closed = run({"commands"}, Stdout::ClosedPipe);
    EXPECT_FALSE(closed.signaled);
    EXPECT_EQ(closed.code, 1);
    EXPECT_EQ(closed.err, "error: Broken pipe (os error 32)\n");
}

}  // namespace
