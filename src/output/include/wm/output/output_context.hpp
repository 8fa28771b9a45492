#pragma once
// What every command handler receives besides its arguments: the standard
// streams, the output mode of the global options, the API client and a few
// values of the process and the environment. Handlers print only through its
// four output operations.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string_view>

#include "wm/api/request.hpp"
#include "wm/core/json_fwd.hpp"
#include "wm/output/io.hpp"

namespace wm {
class Interrupt;
}

namespace wm::output {

struct OutputContext {
    std::unique_ptr<Writer> stdout_writer;
    std::unique_ptr<Writer> stderr_writer;
    std::unique_ptr<Reader> stdin_reader;
    bool json = false;     // global --output json
    bool no_wait = false;  // global --no-wait
    std::chrono::milliseconds poll_interval{2000};
    api::ApiClientPtr api;  // present even without a server or token
    std::filesystem::path cwd;
    std::filesystem::path cache_dir;
    Interrupt* interrupt = nullptr;  // Ctrl-C for long waits; null when there is none
    bool stdin_is_terminal = false;
    bool stdout_is_terminal = false;

    // The text and "\n" to standard output, as two writes; throws wm::Error
    // with the I/O error (the newline is not attempted after a failed text).
    void println(std::string_view text) const;
    // The text unchanged to standard output in one write; throws on failure.
    void write_str(std::string_view text) const;
    // The text and "\n" to standard error; failures are ignored.
    void eprintln(std::string_view text) const noexcept;
    // The value in the pretty form (two-space indent) and "\n", in one write
    // to standard output; throws on failure.
    void print_json(const Json& value) const;
};

}  // namespace wm::output
