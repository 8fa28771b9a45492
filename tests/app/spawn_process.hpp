#pragma once
// Runs a program as a child process with a given environment, feeds its
// standard input and collects its standard output and error.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace wm::testing {

struct Outcome {
    int code = -1;
    bool signaled = false;
    std::string out, err;
};

enum class Stdout { Captured, ClosedPipe };

// The test process's environment without any WENDLECTL_* setting and without
// HOME and XDG_* folders, so a developer's own configuration plays no part;
// callers add the folders and settings they want.
inline std::vector<std::string> isolated_environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (entry.rfind("WENDLECTL_", 0) == 0 || entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0) continue;
        env.push_back(std::move(entry));
    }
    return env;
}

// `env` holds "NAME=value" entries. Standard input is `input` (small enough
// for a pipe's buffer) or, without one, the test's own. With
// Stdout::ClosedPipe the reader of standard output is gone before the child
// starts, as with `| head -1`. The child sees SIGPIPE at its default, as a
// shell would start it. It runs in `cwd` when one is given; `started` gets
// its process id once it runs (to signal it, say).
inline Outcome spawn_process(const std::string& program, const std::vector<std::string>& args,
                             std::vector<std::string> env, const std::optional<std::string>& input = std::nullopt,
                             Stdout mode = Stdout::Captured,
                             const std::optional<std::filesystem::path>& cwd = std::nullopt,
                             const std::function<void(pid_t)>& started = {}) {
    int in_pipe[2] = {-1, -1}, out_pipe[2], err_pipe[2];
    if (input) {
        EXPECT_EQ(::pipe2(in_pipe, O_CLOEXEC), 0);
    }
    EXPECT_EQ(::pipe2(out_pipe, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err_pipe, O_CLOEXEC), 0);
    if (mode == Stdout::ClosedPipe) {
        ::close(out_pipe[0]);
        out_pipe[0] = -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    if (cwd) posix_spawn_file_actions_addchdir_np(&actions, cwd->c_str());

    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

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
    if (input) ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    Outcome o;
    EXPECT_EQ(rc, 0) << program;
    if (rc != 0) return o;
    if (started) started(pid);
    if (input) {
        EXPECT_EQ(::write(in_pipe[1], input->data(), input->size()), static_cast<ssize_t>(input->size()));
        ::close(in_pipe[1]);
    }

    std::vector<pollfd> fds;
    if (out_pipe[0] >= 0) fds.push_back({out_pipe[0], POLLIN, 0});
    fds.push_back({err_pipe[0], POLLIN, 0});
    while (!fds.empty()) {
        ::poll(fds.data(), fds.size(), 30000);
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

}  // namespace wm::testing
