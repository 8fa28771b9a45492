// Runs the built wendlectl as a process and checks what reaches which stream.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "wm/core/json.hpp"

extern char** environ;

namespace {

struct Outcome {
    int code = -1;
    bool signaled = false;
    std::string out, err;
};

enum class Stdout { Captured, ClosedPipe };

// Runs `program` with `args` and an environment without WENDLECTL_* settings.
Outcome run_program(const std::string& program, const std::vector<std::string>& args, Stdout mode = Stdout::Captured) {
    int out_pipe[2], err_pipe[2];
    EXPECT_EQ(::pipe2(out_pipe, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err_pipe, O_CLOEXEC), 0);
    if (mode == Stdout::ClosedPipe) {
        ::close(out_pipe[0]);  // a reader that went away, as `| head -1` does
        out_pipe[0] = -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (entry.rfind("WENDLECTL_", 0) != 0) env_text.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    // The child must see SIGPIPE at its default, as a shell would start it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    Outcome o;
    EXPECT_EQ(rc, 0) << program;
    if (rc != 0) return o;

    std::vector<pollfd> fds;
    if (out_pipe[0] >= 0) fds.push_back({out_pipe[0], POLLIN, 0});
    fds.push_back({err_pipe[0], POLLIN, 0});
    while (!fds.empty()) {
        ::poll(fds.data(), fds.size(), 10000);
        for (std::size_t i = 0; i < fds.size();) {
            if (fds[i].revents == 0) {
                ++i;
                continue;
            }
            char buffer[65536];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (fds[i].fd == err_pipe[0] ? o.err : o.out).append(buffer, static_cast<std::size_t>(n));
                ++i;
            } else {
                ::close(fds[i].fd);
                fds.erase(fds.begin() + static_cast<long>(i));
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    o.signaled = WIFSIGNALED(status);
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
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
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("wm-app-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::path other = dir / "other-name";
    std::filesystem::create_symlink(WENDLECTL_PATH, other);
    EXPECT_EQ(run_program(other.string(), {"--version"}).out, "wendlectl 1.1.0 (7c1e05d9b3fa)\n");
    std::filesystem::remove_all(dir);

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
    EXPECT_EQ(status.err, "error: status is not available in this build\n");

    Outcome closed = run({"commands"}, Stdout::ClosedPipe);
    EXPECT_FALSE(closed.signaled);
    EXPECT_EQ(closed.code, 1);
    EXPECT_EQ(closed.err, "error: Broken pipe (os error 32)\n");
}

}  // namespace
