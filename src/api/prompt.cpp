#include "wm/api/prompt.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "file_io.hpp"
#include "wm/core/error.hpp"
#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"

namespace wm::api {

namespace {

// The terminal state to put back if Ctrl-C ends the process mid-read.
struct termios g_saved_termios;
int g_saved_fd = -1;

extern "C" void restore_echo_and_die(int sig) {
    ::tcsetattr(g_saved_fd, TCSANOW, &g_saved_termios);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

std::string checked_text(std::string text) {
    if (!utf8::is_valid(text)) throw Error("stream did not contain valid UTF-8");
    return text;
}

}  // namespace

Console::~Console() = default;

std::string api_token_prompt() { return "API token (" + std::string(kApiTokenPrefix) + "\u2026): "; }

std::string TerminalConsole::read_line_hidden() {
    struct termios original {};
    if (::tcgetattr(fd_, &original) != 0) throw detail::os_error(errno);
    struct termios quiet = original;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);

    g_saved_termios = original;
    g_saved_fd = fd_;
    struct sigaction action {};
    struct sigaction previous_int {};
    struct sigaction previous_term {};
    action.sa_handler = restore_echo_and_die;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &previous_int);
    ::sigaction(SIGTERM, &action, &previous_term);

    auto restore = [&] {
        ::tcsetattr(fd_, TCSANOW, &original);
        ::sigaction(SIGINT, &previous_int, nullptr);
        ::sigaction(SIGTERM, &previous_term, nullptr);
    };
    if (::tcsetattr(fd_, TCSANOW, &quiet) != 0) {
        int code = errno;
        restore();
        throw detail::os_error(code);
    }
    std::string line;
    for (;;) {
        char c = 0;
        ssize_t n = ::read(fd_, &c, 1);
        if (n < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            restore();
            throw detail::os_error(code);
        }
        if (n == 0 || c == '\n') break;
        line.push_back(c);
    }
    restore();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

PromptIo standard_prompt_io(Console& console) {
    PromptIo io;
    io.stdin_is_terminal = ::isatty(0) == 1;
    io.console = &console;
    io.read_stdin_to_end = [] {
        std::string out;
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw detail::os_error(errno);
            }
            if (n == 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    };
    io.write_stderr = [](std::string_view text) {
        while (!text.empty()) {
            ssize_t n = ::write(2, text.data(), text.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                throw detail::os_error(errno);
            }
            text.remove_prefix(static_cast<std::size_t>(n));
        }
    };
    return io;
}

std::string read_line_with_prompt(const PromptIo& io, std::string_view prompt) {
    std::string line;
    if (io.stdin_is_terminal && io.console != nullptr) {
        io.write_stderr(prompt);
        line = checked_text(io.console->read_line_hidden());
        io.write_stderr("\n");
    } else {
        std::string all = checked_text(io.read_stdin_to_end());
        std::string_view first = all;
        if (auto newline = first.find('\n'); newline != std::string_view::npos) {
            first = first.substr(0, newline);
            if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
        }
        line = std::string(first);
    }
    return std::string(unicode::trim(line));
}

}  // namespace wm::api
