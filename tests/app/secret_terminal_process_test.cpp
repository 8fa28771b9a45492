// `secret set` at a terminal, as a whole process: standard input is a
// pseudo-terminal that the test types into. The typed value must never show
// in the terminal's output, and the terminal keeps its echo afterwards.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "loopback_run.hpp"
#include "wm/core/json.hpp"

namespace {

using wm::api::testing::RawHttpServer;
using wm::api::testing::RawRequest;

constexpr std::string_view kValue = "hunter2-typed";

// wendlectl in a session of its own whose controlling terminal is the pty;
// standard output and error go to pipes.
struct TerminalRun {
    int master = -1, slave = -1, out = -1, err = -1;
    pid_t pid = -1;
    wm::api::testing::TempDir home;

    TerminalRun(const std::string& server, const std::vector<std::string>& args) {
        EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        int out_pipe[2], err_pipe[2];
        EXPECT_EQ(::pipe2(out_pipe, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err_pipe, O_CLOEXEC), 0);
        std::vector<std::string> env = wm::testing::isolated_environment();
        env.push_back("HOME=" + home.path().string());
        env.push_back("WENDLECTL_SERVER=" + server);
        env.push_back("WENDLECTL_TOKEN=tok-1");
        std::vector<std::string> words = {WENDLECTL_PATH};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid = ::fork();
        if (pid == 0) {
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
            ::dup2(slave, 0);
            ::dup2(out_pipe[1], 1);
            ::dup2(err_pipe[1], 2);
            ::signal(SIGINT, SIG_DFL);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out_pipe[1]);
        ::close(err_pipe[1]);
        out = out_pipe[0];
        err = err_pipe[0];
    }
    ~TerminalRun() {
        for (int fd : {master, slave, out, err}) ::close(fd);
    }

    bool echo_on() const {
        struct termios t {};
        ::tcgetattr(slave, &t);
        return (t.c_lflag & ECHO) != 0;
    }
    // Waits (at most 10 s) until the program has switched the echo off.
    bool wait_for_quiet() const {
        for (int i = 0; i < 1000; ++i) {
            if (!echo_on()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void type(std::string_view text) const { EXPECT_EQ(::write(master, text.data(), text.size()), (ssize_t)text.size()); }

    static std::string drain(int fd) {
        std::string text;
        char buffer[4096];
        for (;;) {
            struct pollfd p {fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) break;
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }
    int wait_status() const {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
};

TEST(SecretTerminal, TypedValueIsNeverEchoedAndTheEchoComesBack) {
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::reply(201, R"({"version": 7})"); });
    TerminalRun run(server.url(), {"secret", "set", "db"});
    ASSERT_TRUE(run.wait_for_quiet());
    run.type(std::string(kValue) + "\n");
    run.type("\x04");
    int status = run.wait_status();
    std::string screen = TerminalRun::drain(run.master);
    std::string out = TerminalRun::drain(run.out), err = TerminalRun::drain(run.err);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    EXPECT_EQ(err, "value of db (end with Ctrl-D):\n\n");
    EXPECT_EQ(out, "db: version 7 written\n");
    EXPECT_EQ(screen.find(kValue), std::string::npos) << screen;
    EXPECT_TRUE(run.echo_on());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(wm::json::parse(server.requests()[0].body).value()["value"], kValue);
}

TEST(SecretTerminal, CtrlCRestoresTheEchoAndSendsNothing) {
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::reply(201, "{}"); });
    TerminalRun run(server.url(), {"secret", "set", "db"});
    ASSERT_TRUE(run.wait_for_quiet());
    run.type("half");
    run.type("\x03");
    int status = run.wait_status();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_TRUE(run.echo_on());
    EXPECT_TRUE(server.requests().empty());
}

TEST(SecretTerminal, OverlongLineIsRefused) {
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::reply(201, "{}"); });
    TerminalRun run(server.url(), {"secret", "set", "db"});
    ASSERT_TRUE(run.wait_for_quiet());
    // The terminal keeps 4095 bytes of a line; the end of input ends it early.
    run.type(std::string(4095, 'x'));
    run.type("\x04");
    int status = run.wait_status();
    std::string err = TerminalRun::drain(run.err);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(err.find("error: a line of the value is too long to type at a terminal; use --from-file or a pipe"),
              std::string::npos)
        << err;
    EXPECT_TRUE(run.echo_on());
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
