#pragma once
// Reading one line from the user after a prompt: at a terminal the prompt goes
// to standard error and the line is read with the echo off; otherwise the
// first line of standard input is taken. Login reads the API token with it.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace wm::api {

// Every API token begins with this prefix; login checks it and names it.
inline constexpr std::string_view kApiTokenPrefix = "wmt_";

// "API token (wmt_…): "
std::string api_token_prompt();

// The terminal behind standard input.
class Console {
public:
    virtual ~Console();
    // Reads one line (without its line end) with the echo switched off; the
    // echo is back on afterwards, also on failure or Ctrl-C. Throws wm::Error.
    virtual std::string read_line_hidden() = 0;
    // Reads to the end of input (Ctrl-D at the start of a line) with the echo
    // off and line editing kept; the echo is back on afterwards, also on
    // failure, Ctrl-C or SIGTERM. A line of kMaxTypedLine bytes or more is
    // refused, since the terminal drops what is typed beyond it without a
    // word. Throws wm::Error; the bytes read are cleared on failure.
    virtual std::string read_to_end_hidden() = 0;
};

// The longest line a terminal in line mode passes on whole (its buffer holds
// 4095 bytes and the line end).
inline constexpr std::size_t kMaxTypedLine = 4094;

// termios on a file descriptor (standard input by default).
class TerminalConsole final : public Console {
public:
    explicit TerminalConsole(int fd = 0) : fd_(fd) {}
    std::string read_line_hidden() override;
    std::string read_to_end_hidden() override;

private:
    int fd_;
};

// What the prompt needs of the process's streams.
struct PromptIo {
    bool stdin_is_terminal = false;
    std::function<std::string()> read_stdin_to_end;       // throws wm::Error
    std::function<void(std::string_view)> write_stderr;  // writes and flushes; throws wm::Error
    Console* console = nullptr;                          // used when stdin_is_terminal
};

// The process's own descriptors 0 and 2; `console` reads the terminal.
PromptIo standard_prompt_io(Console& console);

// The line without leading and trailing white space. Errors: the system's
// error, or "stream did not contain valid UTF-8".
std::string read_line_with_prompt(const PromptIo& io, std::string_view prompt);

}  // namespace wm::api
