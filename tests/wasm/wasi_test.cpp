#include "wm/wasm/wasi.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "fixture.hpp"

using namespace wm::wasm;

namespace {

using wm::wasm::testing::fixture;

struct Outcome {
    std::optional<RunError> error;
    std::string out, err;
};

// Runs probe.wasm's `_start` with a sandboxed context: args ["module", what],
// the given stdin, bounded pipes, a fixed clock and the cycling random source.
Outcome run_probe(const std::string& what, std::string stdin_bytes = "", size_t out_cap = 1 << 20,
                  StoreLimits limits = {}) {
    const WallTime now{1717243200, 5};
    static auto engine = std::make_shared<Engine>(EngineConfig{});
    static auto module = Module::compile(engine, fixture("probe.wasm"));
    EXPECT_TRUE(module.ok()) << (module.ok() ? "" : module.error());
    Linker linker(engine);
    add_wasi_to_linker(linker, [](Store& s) -> WasiContext& { return std::any_cast<WasiContext&>(s.data()); });
    auto pre = linker.prelink(module.value());
    EXPECT_TRUE(pre.ok()) << (pre.ok() ? "" : pre.error());

    WasiContext ctx;
    ctx.args = {"module", what};
    ctx.stdin_bytes = std::move(stdin_bytes);
    auto out = std::make_shared<OutputPipe>(out_cap);
    auto err = std::make_shared<OutputPipe>(65536);
    ctx.stdout_pipe = out;
    ctx.stderr_pipe = err;
    ctx.wall_clock = [now] { return now; };
    ctx.random = cycling_random_source();
    Store store(engine, std::any(std::move(ctx)));
    store.set_epoch_deadline(UINT64_MAX);
    store.set_limits(limits);

    Outcome o;
    auto inst = pre.value()->instantiate(store);
    if (!inst.ok()) {
        o.error = run_error(inst.error());
    } else {
        auto r = inst.value()->call(store, "_start", {});
        if (!r.ok()) o.error = run_error(r.error());
    }
    o.out = out->contents();
    o.err = err->contents();
    return o;
}

TEST(Wasi, StandardStreamsArgsAndEnvironment) {
    std::string input(100000, 'a');
    input += "end";
    Outcome echo = run_probe("echo", input);
    EXPECT_FALSE(echo.error) << echo.error->text();
    EXPECT_EQ(echo.out, input);

    Outcome args = run_probe("args");
    EXPECT_EQ(args.out, "argc=2 [module] [args] env=0\n");
}

TEST(Wasi, ExitCarriesStatusAndStandardError) {
    Outcome o = run_probe("exit");
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->kind, RunError::Kind::Exit);
    EXPECT_EQ(o.error->exit_code, 3);
    EXPECT_EQ(o.err, "bye");

    // Returning from main exits with status 0, which is reported as an exit too.
    Outcome ok = run_probe("echo");
    EXPECT_TRUE(!ok.error || (ok.error->kind == RunError::Kind::Exit && ok.error->exit_code == 0));
}

TEST(Wasi, RandomAndClockComeFromTheContext) {
    Outcome r = run_probe("random");
    EXPECT_EQ(r.out,
              "000102030405060708090a0b0c0d0e0f10111213\n"
              "1415161718191a1b1c1d1e1f0001020304050607\n");

    Outcome c = run_probe("clock");
    EXPECT_EQ(c.out, "1717243200.000000005\n");
}

TEST(Wasi, NoHostFilesAndBoundedOutput) {
    Outcome files = run_probe("files");
    EXPECT_EQ(files.out, "open=no\n");

    // 100,000 bytes into a 4,096-byte pipe: the pipe keeps its capacity, no more.
    Outcome flood = run_probe("flood", "", 4096);
    EXPECT_EQ(flood.out.size(), 4096u);
}

TEST(Wasi, MemoryLimitEndsAllocationInsideTheModule) {
    StoreLimits limits;
    limits.max_memory_bytes = 8 << 20;
    Outcome o = run_probe("alloc", "", 1 << 20, limits);
    EXPECT_FALSE(o.error) << o.error->text();
    // malloc reports failure once memory.grow refuses; the module goes on.
    ASSERT_EQ(o.out.rfind("mib=", 0), 0u) << o.out;
    int mib = std::stoi(o.out.substr(4));
    EXPECT_GE(mib, 4);
    EXPECT_LT(mib, 8);
}

TEST(Wasi, OutputPipeRefusesBytesBeyondCapacity) {
    OutputPipe p(5);
    const uint8_t bytes[] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(p.write(bytes), 4u);
    EXPECT_EQ(p.write(bytes), 1u);
    EXPECT_EQ(p.write(bytes), 0u);
    EXPECT_EQ(p.take(), "abcda");
    EXPECT_EQ(p.size(), 0u);
}

TEST(Wasi, IovecsOutsideMemoryAreFaults) {
    auto engine = std::make_shared<Engine>(EngineConfig{});
    auto module = Module::compile(engine, fixture("iovecs.wasm"));
    ASSERT_TRUE(module.ok()) << module.error();
    Linker linker(engine);
    add_wasi_to_linker(linker, [](Store& s) -> WasiContext& { return std::any_cast<WasiContext&>(s.data()); });

    constexpr int32_t kSuccess = 0, kFault = 21;
    struct Case {
        const char* call;
        uint32_t iovs, base, len;
        int32_t errno_value;
    };
    const Case cases[] = {
        {"write", 16, 64, 4, kSuccess},
        {"read", 16, 64, 4, kSuccess},
        // The iovec array runs past the end of memory, or wraps around 32 bits.
        {"write", 65532, 64, 4, kFault},
        {"read", 65532, 64, 4, kFault},
        {"write", 0xFFFFFFF8u, 64, 4, kFault},
        {"read", 0xFFFFFFF8u, 64, 4, kFault},
        // The buffer runs past the end of memory, or wraps around 32 bits.
        {"write", 16, 65534, 4, kFault},
        {"read", 16, 65534, 4, kFault},
        {"write", 16, 0xFFFFFFFFu, 2, kFault},
        {"read", 16, 0xFFFFFFFFu, 2, kFault},
    };
    for (const Case& c : cases) {
        WasiContext ctx;
        ctx.stdin_bytes = "abcd";
        auto out = std::make_shared<OutputPipe>(1024);
        ctx.stdout_pipe = out;
        Store store(engine, std::any(std::move(ctx)));
        store.set_epoch_deadline(UINT64_MAX);
        auto inst = linker.instantiate(store, module.value());
        ASSERT_TRUE(inst.ok()) << inst.error().message();
        auto r = inst.value()->call(
            store, c.call,
            std::vector<Value>{Value::i32(static_cast<int32_t>(c.iovs)), Value::i32(static_cast<int32_t>(c.base)),
                               Value::i32(static_cast<int32_t>(c.len))});
        ASSERT_TRUE(r.ok()) << c.call << " " << c.iovs << " " << r.error().message();
        EXPECT_EQ(r.value()[0].as_i32(), c.errno_value) << c.call << " iovs " << c.iovs << " base " << c.base;
        if (std::string(c.call) == "write") {
            EXPECT_EQ(out->contents(), c.errno_value == kSuccess ? std::string(4, '\0') : "") << c.iovs;
        }
    }
}

// Several buffers in one call give the same result whether the streams are
// in memory or the host's own (then read and written in one system call).
TEST(Wasi, IovecArraysInMemoryAndOnHostStreams) {
    auto engine = std::make_shared<Engine>(EngineConfig{});
    auto module = Module::compile(engine, fixture("iovecs.wasm"));
    ASSERT_TRUE(module.ok()) << module.error();
    Linker linker(engine);
    add_wasi_to_linker(linker, [](Store& s) -> WasiContext& { return std::any_cast<WasiContext&>(s.data()); });
    const std::string input = "0123456789AB";
    for (bool inherit : {false, true}) {
        int saved_in = dup(0), saved_out = dup(1);
        int in_pipe[2], out_pipe[2];
        ASSERT_EQ(pipe(in_pipe), 0);
        ASSERT_EQ(pipe(out_pipe), 0);
        ASSERT_EQ(write(in_pipe[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        close(in_pipe[1]);
        WasiContext ctx;
        auto out = std::make_shared<OutputPipe>(1024);
        if (inherit) {
            dup2(in_pipe[0], 0);
            dup2(out_pipe[1], 1);
            ctx.inherit_stdin = ctx.inherit_stdout = true;
        } else {
            ctx.stdin_bytes = input;
            ctx.stdout_pipe = out;
        }
        Store store(engine, std::any(std::move(ctx)));
        store.set_epoch_deadline(UINT64_MAX);
        auto inst = linker.instantiate(store, module.value());
        auto written = inst.value()->call(store, "write3", {});
        auto count_written = inst.value()->call(store, "peek", std::vector<Value>{Value::i32(0)});
        auto read = inst.value()->call(store, "read3", {});
        auto count_read = inst.value()->call(store, "peek", std::vector<Value>{Value::i32(0)});
        std::string got_in;
        for (int32_t a : {300, 301, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409})
            got_in += static_cast<char>(inst.value()->call(store, "peek", std::vector<Value>{Value::i32(a)}).value()[0].as_i32());
        dup2(saved_in, 0);
        dup2(saved_out, 1);
        close(saved_in);
        close(saved_out);
        close(in_pipe[0]);
        close(out_pipe[1]);
        std::string got_out = out->contents();
        char buf[64];
        for (ssize_t n; (n = ::read(out_pipe[0], buf, sizeof buf)) > 0;) got_out.append(buf, static_cast<size_t>(n));
        close(out_pipe[0]);

        EXPECT_EQ(written.value()[0].as_i32(), 0) << inherit;
        EXPECT_EQ(count_written.value()[0].as_i32(), 11) << inherit;
        EXPECT_EQ(got_out, "hello world") << inherit;
        EXPECT_EQ(read.value()[0].as_i32(), 0) << inherit;
        EXPECT_EQ(count_read.value()[0].as_i32(), 12) << inherit;
        EXPECT_EQ(got_in, input) << inherit;
    }
}

}  // namespace
