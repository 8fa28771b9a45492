#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "wm/api/prompt.hpp"
#include "wm/core/error.hpp"

namespace wm::api {
namespace {

class ScriptedConsole final : public Console {
public:
    explicit ScriptedConsole(std::string line) : line_(std::move(line)) {}
    std::string read_line_hidden() override { return line_; }
    std::string read_to_end_hidden() override { return line_; }

private:
    std::string line_;
};

TEST(Prompt, PipedInputTakesTheFirstLineTrimmed) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  wmt_abc \r\nsecond\n", "wmt_abc"},
        {"wmt_x", "wmt_x"},
        {"", ""},
        {"\nwmt_late\n", ""},
        {"\t\xC2\xA0wmt_y\xE2\x80\x83\n", "wmt_y"},
    };
    for (const auto& [input, line] : cases) {
        std::string err;
        PromptIo io;
        io.read_stdin_to_end = [&input = input] { return input; };
        io.write_stderr = [&](std::string_view t) { err += t; };
        EXPECT_EQ(read_line_with_prompt(io, api_token_prompt()), line);
        EXPECT_EQ(err, "");
    }
}

TEST(Prompt, TerminalShowsPromptOnStderrAndEndsTheLine) {
    ScriptedConsole console("  wmt_secret  ");
    std::string err;
    PromptIo io;
    io.stdin_is_terminal = true;
    io.console = &console;
    io.read_stdin_to_end = [] { return std::string("not used"); };
    io.write_stderr = [&](std::string_view t) { err += t; };
    EXPECT_EQ(read_line_with_prompt(io, api_token_prompt()), "wmt_secret");
    EXPECT_EQ(err, "API token (wmt_\u2026): \n");
}

TEST(TerminalConsole, ReadsWithoutEchoAndRestoresIt) {
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) GTEST_SKIP() << "no pseudo-terminal here";
    // Typed once the echo is off (the terminal echoes as input arrives).
    std::thread typist([master] {
        for (int i = 0; i < 500; ++i) {
            termios now{};
            if (::tcgetattr(master, &now) == 0 && (now.c_lflag & ECHO) == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        [[maybe_unused]] auto n = ::write(master, "wmt_hidden\r\n", 12);
    });
    TerminalConsole console(slave);
    EXPECT_EQ(console.read_line_hidden(), "wmt_hidden");
    typist.join();

    // Nothing came back to the terminal's screen side.
    pollfd p{master, POLLIN, 0};
    std::string echoed;
    while (::poll(&p, 1, 50) > 0) {
        char buffer[64];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        echoed.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(echoed.find("wmt_hidden"), std::string::npos) << echoed;

    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    ::close(master);
    ::close(slave);
}

TEST(Prompt, InvalidUtf8Fails) {
    PromptIo io;
    io.read_stdin_to_end = [] { return std::string("wmt_\xff\n"); };
    io.write_stderr = [](std::string_view) {};
    EXPECT_THROW(read_line_with_prompt(io, "p"), Error);
}

}  // namespace
}  // namespace wm::api
