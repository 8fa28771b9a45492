#pragma once
// What the top-level task gathers from the process once: the working
// directory, the standard streams, Ctrl-C, and whether input and output are
// consoles. Lent to login and the context command, moved by the dispatcher
// into the output context.

#include <filesystem>
#include <memory>

#include "wm/output/io.hpp"

namespace wm {
class Interrupt;
}

namespace wm::commands {

struct ProcessIo {
    std::filesystem::path cwd;  // "." when unknown
    std::unique_ptr<output::Reader> stdin_reader;
    std::unique_ptr<output::Writer> stdout_writer;
    std::unique_ptr<output::Writer> stderr_writer;
    Interrupt* interrupt = nullptr;  // the process's Ctrl-C; always set by run_cli
    bool stdin_is_terminal = false;
    bool stdout_is_terminal = false;

    // The streams of this process (descriptors 0, 1 and 2).
    static ProcessIo from_process();
};

}  // namespace wm::commands
