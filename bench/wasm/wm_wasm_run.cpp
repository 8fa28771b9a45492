// wm-wasm-run [--fuel N] [--timeout-ms N] [--max-memory BYTES] MODULE.wasm [ARGS...]
//
// Compiles MODULE.wasm, links WASI preview 1 and runs `_start` with this
// process's standard streams passed through, argv[0] "module", no environment
// and no preopened directories. Exits with the module's exit code; a failed
// run prints the error on standard error and exits with 1 (2 for usage).
// WM_WASM_NATIVE=0 in the environment runs every function interpreted (the
// benchmarks compare the two).

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "wm/wasm/runtime.hpp"
#include "wm/wasm/wasi.hpp"

using namespace wm::wasm;

namespace {

int usage() {
    std::cerr << "usage: wm-wasm-run [--fuel N] [--timeout-ms N] [--max-memory BYTES] MODULE.wasm [ARGS...]\n";
    return 2;
}

bool parse_u64(const char* s, uint64_t& out) {
    if (!*s) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s, &end, 10);
    if (errno || *end || s[0] == '-') return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<uint64_t> fuel;
    uint64_t timeout_ms = 60000;
    uint64_t max_memory = 512ull << 20;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        uint64_t v;
        if (a == "--fuel" || a == "--timeout-ms" || a == "--max-memory") {
            if (i + 1 >= argc || !parse_u64(argv[i + 1], v)) return usage();
            if (a == "--fuel") fuel = v;
            else if (a == "--timeout-ms") timeout_ms = v;
            else max_memory = v;
            ++i;
        } else if (a == "--") {
            ++i;
            break;
        } else if (a.rfind("--", 0) == 0) {
            return usage();
        } else {
            break;
        }
    }
    if (i >= argc) return usage();
    std::string path = argv[i++];

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "wm-wasm-run: cannot read " << path << "\n";
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});

    const char* native = std::getenv("WM_WASM_NATIVE");
    auto engine = std::make_shared<Engine>(EngineConfig{.epoch_interruption = true,
                                                        .fuel = fuel.has_value(),
                                                        .native_code = !(native && std::strcmp(native, "0") == 0)});
    auto module = Module::compile(engine, bytes);
    if (!module.ok()) {
        std::cerr << "wm-wasm-run: compiling the module: " << module.error() << "\n";
        return 1;
    }
    Linker linker(engine);
    add_wasi_to_linker(linker, [](Store& s) -> WasiContext& { return std::any_cast<WasiContext&>(s.data()); });
    auto pre = linker.prelink(module.value());
    if (!pre.ok()) {
        std::cerr << "wm-wasm-run: linking the module: " << pre.error() << "\n";
        return 1;
    }

    WasiContext wasi;
    wasi.args.push_back("module");
    for (; i < argc; ++i) wasi.args.push_back(argv[i]);
    wasi.inherit_stdin = wasi.inherit_stdout = wasi.inherit_stderr = true;

    Store store(engine, std::any(std::move(wasi)));
    StoreLimits limits;
    limits.max_memory_bytes = max_memory;
    store.set_limits(limits);
    store.set_epoch_deadline(std::max<uint64_t>(1, timeout_ms / 10));
    if (fuel) (void)store.set_fuel(*fuel);

    // Ticks the epoch every 10 ms until the run ends; the end wakes it at
    // once, so a short run does not wait out the last tick.
    std::mutex tick_mu;
    std::condition_variable tick_cv;
    bool stop = false;
    std::thread ticker([&] {
        std::unique_lock<std::mutex> lock(tick_mu);
        while (!tick_cv.wait_for(lock, std::chrono::milliseconds(10), [&] { return stop; })) engine->increment_epoch();
    });

    int code = 0;
    auto inst = pre.value()->instantiate(store);
    std::optional<RunError> error;
    if (!inst.ok()) {
        error = run_error(inst.error());
    } else {
        auto r = inst.value()->call(store, "_start", {});
        if (!r.ok()) error = run_error(r.error());
    }
    {
        std::lock_guard<std::mutex> lock(tick_mu);
        stop = true;
    }
    tick_cv.notify_one();
    ticker.join();
    std::fflush(stdout);

    if (error) {
        if (error->kind == RunError::Kind::Exit) {
            code = error->exit_code;
            if (code != 0 && (code & 0xFF) == 0) code = 1;
            return code & 0xFF;
        }
        std::cerr << "wm-wasm-run: " << error->text() << "\n";
        return 1;
    }
    return code;
}
