#pragma once
// WASI preview 1 ("wasi_snapshot_preview1") bound to a store's data.
//
// A module sees only what the WasiContext holds: its arguments and
// environment, standard input as in-memory bytes, standard output and error as
// bounded in-memory pipes, a replaceable wall clock and random source, and no
// preopened directories or sockets. Functions beyond that set return ENOSYS.
// The embedder may pass the host's own standard streams through (the command
// line runner does); nothing else of the host is reachable.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "wm/wasm/runtime.hpp"

namespace wm::wasm {

// An in-memory output stream that keeps at most `capacity` bytes; bytes beyond
// that are refused. Shared between the WASI context and whoever reads it.
class OutputPipe {
public:
    explicit OutputPipe(size_t capacity) : capacity_(capacity) {}
    // Appends what fits and returns the number of bytes taken.
    size_t write(std::span<const uint8_t> bytes);
    std::string contents() const;
    std::string take();
    size_t size() const;
    size_t capacity() const { return capacity_; }

private:
    mutable std::mutex mu_;
    size_t capacity_;
    std::string data_;
};

struct WallTime {
    int64_t seconds = 0;
    uint32_t nanos = 0;
};

struct WasiContext {
    std::vector<std::string> args;
    std::vector<std::string> env;  // "NAME=value" entries

    // Standard input: these bytes, then end of input.
    std::string stdin_bytes;
    size_t stdin_pos = 0;
    // Standard output and error; a null pipe discards what is written.
    std::shared_ptr<OutputPipe> stdout_pipe;
    std::shared_ptr<OutputPipe> stderr_pipe;
    // Pass the host's standard streams through instead (command-line runner).
    bool inherit_stdin = false;
    bool inherit_stdout = false;
    bool inherit_stderr = false;

    // The realtime clock (default: the system clock) and its resolution.
    std::function<WallTime()> wall_clock;
    uint64_t wall_clock_resolution_ns = 1;
    // Fills the buffer with random bytes (default: the host's random device).
    std::function<void(std::span<uint8_t>)> random;

    bool closed[3] = {false, false, false};
};

// A random source that yields 0x00, 0x01, ... 0x1F and starts over, each
// call continuing where the last one stopped.
std::function<void(std::span<uint8_t>)> cycling_random_source();

// Defines every wasi_snapshot_preview1 function in `linker`; `context_of`
// finds the context in the calling store's data.
void add_wasi_to_linker(Linker& linker, std::function<WasiContext&(Store&)> context_of);

}  // namespace wm::wasm
