#include "wm/commands/process_io.hpp"

#include <unistd.h>

#include <system_error>

#include "wm/core/interrupt.hpp"

namespace wm::commands {

ProcessIo ProcessIo::from_process() {
    ProcessIo io;
    io.stdin_reader = std::make_unique<output::FdReader>(STDIN_FILENO);
    io.stdin_is_terminal = ::isatty(STDIN_FILENO) == 1;
    io.stdout_writer = std::make_unique<output::FdWriter>(STDOUT_FILENO);
    io.stdout_is_terminal = ::isatty(STDOUT_FILENO) == 1;
    io.stderr_writer = std::make_unique<output::FdWriter>(STDERR_FILENO);
    io.interrupt = &process_interrupt();
    std::error_code ec;
    io.cwd = std::filesystem::current_path(ec);
    if (ec) io.cwd = ".";
    return io;
}

}  // namespace wm::commands
