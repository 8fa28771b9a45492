#include "wm/api/prompt.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string.h>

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

namespace {

// The echo of a terminal switched off for the life of the object, and put back
// when it goes, or by the handler of SIGINT and SIGTERM if one of them ends
// the process first.
class QuietTerminal {
public:
    explicit QuietTerminal(int fd) : fd_(fd) {
        if (::tcgetattr(fd_, &original_) != 0) throw detail::os_error(errno);
        struct termios quiet = original_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);

        g_saved_termios = original_;
        g_saved_fd = fd_;
        struct sigaction action {};
        action.sa_handler = restore_echo_and_die;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &previous_int_);
        ::sigaction(SIGTERM, &action, &previous_term_);
        if (::tcsetattr(fd_, TCSANOW, &quiet) != 0) {
            int code = errno;
            restore();
            throw detail::os_error(code);
        }
    }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;
    ~QuietTerminal() { restore(); }

    // One read(2), retried on EINTR; 0 at the end of input.
    std::size_t read(char* buffer, std::size_t size) {
        for (;;) {
            ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) throw detail::os_error(errno);
        }
    }

private:
    void restore() {
        ::tcsetattr(fd_, TCSANOW, &original_);
        ::sigaction(SIGINT, &previous_int_, nullptr);
        ::sigaction(SIGTERM, &previous_term_, nullptr);
    }

    int fd_;
    struct termios original_ {};
    struct sigaction previous_int_ {};
    struct sigaction previous_term_ {};
};

}  // namespace

std::string TerminalConsole::read_line_hidden() {
    QuietTerminal terminal(fd_);
    std::string line;
    for (;;) {
        char c = 0;
        if (terminal.read(&c, 1) == 0 || c == '\n') break;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string TerminalConsole::read_to_end_hidden() {
    std::string text;
    char buffer[4096];
    try {
        QuietTerminal terminal(fd_);
        std::size_t line_length = 0;
        for (;;) {
            std::size_t n = terminal.read(buffer, sizeof buffer);
            if (n == 0) break;
            for (std::size_t i = 0; i < n; ++i) {
                line_length = buffer[i] == '\n' ? 0 : line_length + 1;
                if (line_length > kMaxTypedLine) {
                    throw Error("a line of the value is too long to type at a terminal; use --from-file or a pipe");
                }
            }
            text.append(buffer, n);
        }
    } catch (...) {
        ::explicit_bzero(buffer, sizeof buffer);
        ::explicit_bzero(text.data(), text.size());
        throw;
    }
    ::explicit_bzero(buffer, sizeof buffer);
    return text;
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
