#include "wm/wasm/runtime.hpp"
#include "wm/wasm/wasi.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>
#include <thread>

#include "fixture.hpp"

using namespace wm::wasm;

namespace {

using wm::wasm::testing::fixture;
using wm::wasm::testing::instantiate_fixture;

std::shared_ptr<const Engine> make_engine(bool fuel = false, bool guard_pages = true) {
    return std::make_shared<Engine>(EngineConfig{.epoch_interruption = true, .fuel = fuel, .guard_pages = guard_pages});
}

// basics.wasm instantiated with its two host imports.
struct Basics {
    std::shared_ptr<const Engine> engine;
    Linker linker;
    Store store;
    Instance* instance = nullptr;

    explicit Basics(bool fuel = false, StoreLimits limits = {}, bool guard_pages = true)
        : engine(make_engine(fuel, guard_pages)), linker(engine), store(engine, std::any(41)) {
        linker.define_func("host", "add", FuncType{{ValType::I32, ValType::I32}, {ValType::I32}},
                           [](Caller& c, std::span<const Value> args, std::span<Value> results) {
                               int extra = std::any_cast<int>(c.store().data());
                               results[0] = Value::i32(args[0].as_i32() + args[1].as_i32() + extra);
                           });
        linker.define_func("host", "fail", FuncType{{}, {}}, [](Caller&, std::span<const Value>, std::span<Value>) {
            throw RunError::exit(7);
        });
        store.set_limits(limits);
        instance = instantiate_fixture(engine, linker, store, "basics.wasm");
    }
    wm::Expected<std::vector<Value>> call(const std::string& name, std::vector<Value> args = {}) {
        return instance->call(store, name, args);
    }
};

std::vector<uint8_t> header() { return {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00}; }

// A module with one function type [] -> [] and one body `code` (without end).
std::vector<uint8_t> module_with_body(const std::vector<uint8_t>& code, uint32_t local_groups = 0) {
    std::vector<uint8_t> m = header();
    m.insert(m.end(), {0x01, 0x04, 0x01, 0x60, 0x00, 0x00});  // type section
    m.insert(m.end(), {0x03, 0x02, 0x01, 0x00});              // function section
    std::vector<uint8_t> body;
    body.push_back(static_cast<uint8_t>(local_groups));
    body.insert(body.end(), code.begin(), code.end());
    body.push_back(0x0B);
    std::vector<uint8_t> sec;
    auto leb = [](std::vector<uint8_t>& out, uint32_t v) {
        do {
            uint8_t b = v & 0x7F;
            v >>= 7;
            out.push_back(b | (v ? 0x80 : 0));
        } while (v);
    };
    leb(sec, 1);
    leb(sec, static_cast<uint32_t>(body.size()));
    sec.insert(sec.end(), body.begin(), body.end());
    m.push_back(0x0A);
    leb(m, static_cast<uint32_t>(sec.size()));
    m.insert(m.end(), sec.begin(), sec.end());
    return m;
}

TEST(WasmCompile, RefusesMalformedAndHostileModules) {
    auto engine = make_engine();
    std::vector<uint8_t> deep;
    for (int i = 0; i < 200000; ++i) deep.insert(deep.end(), {0x02, 0x40});  // block ... (never closed)
    std::vector<uint8_t> deep_closed;
    for (int i = 0; i < 100001; ++i) deep_closed.insert(deep_closed.end(), {0x02, 0x40});
    for (int i = 0; i < 100001; ++i) deep_closed.push_back(0x0B);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"bad magic", {0x00, 0x61, 0x73, 0x6E, 0x01, 0x00, 0x00, 0x00}},
        {"bad version", {0x00, 0x61, 0x73, 0x6D, 0x02, 0x00, 0x00, 0x00}},
        {"section longer than the module", [] { auto m = header(); m.insert(m.end(), {0x01, 0xFF, 0xFF, 0xFF, 0x0F}); return m; }()},
        {"huge type count", [] { auto m = header(); m.insert(m.end(), {0x01, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x60}); return m; }()},
        {"huge local count", module_with_body({}, 0) /* replaced below */},
        {"unclosed deep nesting", module_with_body(deep)},
        {"deep nesting beyond the limit", module_with_body(deep_closed)},
        {"type mismatch", module_with_body({0x41, 0x01})},  // i32.const 1 left on the stack
        {"truncated body", [] { auto m = module_with_body({0x41, 0x01, 0x1A}); m.pop_back(); return m; }()},
    };
    // One local group declaring 2^32-1 locals.
    cases[5].bytes = module_with_body({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x7F}, 1);
    for (const Case& c : cases) {
        auto m = Module::compile(engine, c.bytes);
        EXPECT_FALSE(m.ok()) << c.name;
    }
    // A sound module of the same shape compiles.
    EXPECT_TRUE(Module::compile(engine, module_with_body({0x41, 0x01, 0x1A})).ok());
}

// Damaged variants of real modules are refused or run to an orderly end.
TEST(WasmCompile, MutatedModulesNeverCrash) {
    auto engine = make_engine(true);
    std::mt19937 rng(12345);
    const std::vector<std::vector<uint8_t>> seeds = {fixture("basics.wasm"), fixture("probe.wasm")};
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint8_t> bytes = seeds[i % seeds.size()];
        for (int k = 0, n = 1 + static_cast<int>(rng() % 3); k < n && !bytes.empty(); ++k) {
            size_t pos = rng() % bytes.size();
            switch (rng() % 4) {
                case 0: bytes[pos] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
                case 1: bytes[pos] = static_cast<uint8_t>(rng()); break;
                case 2: bytes.resize(pos); break;
                default: bytes.insert(bytes.begin() + static_cast<long>(pos), static_cast<uint8_t>(rng())); break;
            }
        }
        auto module = Module::compile(engine, bytes);
        if (!module.ok()) continue;
        Linker linker(engine);
        add_wasi_to_linker(linker, [](Store& s) -> WasiContext& { return std::any_cast<WasiContext&>(s.data()); });
        linker.define_func("host", "add", FuncType{{ValType::I32, ValType::I32}, {ValType::I32}},
                           [](Caller&, std::span<const Value>, std::span<Value> r) { r[0] = Value::i32(0); });
        linker.define_func("host", "fail", FuncType{{}, {}}, [](Caller&, std::span<const Value>, std::span<Value>) {});
        WasiContext wasi;
        wasi.stdout_pipe = std::make_shared<OutputPipe>(1024);
        Store store(engine, std::any(std::move(wasi)));
        StoreLimits limits;
        limits.max_memory_bytes = 16 << 20;
        store.set_limits(limits);
        auto inst = linker.instantiate(store, module.value());
        if (!inst.ok()) continue;
        for (const ExportDesc& e : module.value()->exports()) {
            if (e.kind != ExternKind::Func) continue;
            std::vector<Value> args;
            const FuncType type = *module.value()->export_func_type(e.name);
            for (ValType t : type.params) args.push_back(Value{t, rng() % 70000, 0});
            (void)store.set_fuel(100000);
            (void)inst.value()->call(store, e.name, args);
        }
    }
}

TEST(WasmModule, SerializedFormRoundTripsAndRefusesStaleOrDamagedData) {
    auto engine = make_engine();
    auto module = Module::compile(engine, fixture("no_start.wasm"));
    ASSERT_TRUE(module.ok());
    std::vector<uint8_t> data = module.value()->serialize();

    auto back = Module::deserialize(engine, data);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value()->exports().size(), 1u);
    // Another engine with equal settings reads it too.
    EXPECT_TRUE(Module::deserialize(make_engine(), data).ok());

    auto flipped = data;
    flipped.back() ^= 0x01;
    auto truncated = data;
    truncated.resize(data.size() - 3);
    auto version = data;
    version[8] ^= 0x01;
    std::vector<std::pair<const char*, std::vector<uint8_t>>> bad = {
        {"damaged body", flipped},
        {"truncated", truncated},
        {"other format version", version},
        {"raw module bytes", fixture("no_start.wasm")},
        {"short", {data.begin(), data.begin() + 10}},
    };
    for (const auto& [name, bytes] : bad) EXPECT_FALSE(Module::deserialize(engine, bytes).ok()) << name;

    // From a file as well.
    std::string path = ::testing::TempDir() + "/wm_wasm_serialized.cwasm";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                static_cast<std::streamsize>(data.size()));
    EXPECT_TRUE(Module::deserialize_file(engine, path).ok());
    EXPECT_FALSE(Module::deserialize_file(engine, path + ".missing").ok());

    auto fuel_engine = make_engine(true);
    auto stale = Module::deserialize(fuel_engine, data);
    ASSERT_FALSE(stale.ok());
    EXPECT_NE(stale.error().find("another engine"), std::string::npos) << stale.error();
}

TEST(WasmEngine, FingerprintFollowsSettings) {
    EXPECT_EQ(make_engine()->fingerprint(), make_engine()->fingerprint());
    EXPECT_NE(make_engine(false)->fingerprint(), make_engine(true)->fingerprint());
}

TEST(WasmLinker, MissingOrMistypedImportFailsAtLinkTime) {
    auto engine = make_engine();
    auto module = Module::compile(engine, fixture("basics.wasm"));
    ASSERT_TRUE(module.ok());
    Linker linker(engine);
    auto missing = linker.prelink(module.value());
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("host::add"), std::string::npos) << missing.error();

    linker.define_func("host", "add", FuncType{{ValType::I32}, {ValType::I32}},
                       [](Caller&, std::span<const Value>, std::span<Value>) {});
    linker.define_func("host", "fail", FuncType{{}, {}}, [](Caller&, std::span<const Value>, std::span<Value>) {});
    auto mistyped = linker.prelink(module.value());
    ASSERT_FALSE(mistyped.ok());
    EXPECT_NE(mistyped.error().find("host::add"), std::string::npos) << mistyped.error();
}

TEST(WasmRun, CallsExportsAndHostFunctions) {
    Basics b;
    auto fib = b.call("fib", {Value::i32(20)});
    ASSERT_TRUE(fib.ok()) << fib.error().message();
    EXPECT_EQ(fib.value()[0].as_i32(), 6765);

    // Host functions see the store's data (41 here).
    auto host = b.call("call_host", {Value::i32(1), Value::i32(2)});
    ASSERT_TRUE(host.ok());
    EXPECT_EQ(host.value()[0].as_i32(), 44);

    auto swap = b.call("swap", {Value::i64(-5), Value::f64(2.5)});
    ASSERT_TRUE(swap.ok());
    ASSERT_EQ(swap.value().size(), 2u);
    EXPECT_EQ(swap.value()[0].as_f64(), 2.5);
    EXPECT_EQ(swap.value()[1].as_i64(), -5);

    auto exit = b.call("call_fail");
    ASSERT_FALSE(exit.ok());
    EXPECT_EQ(run_error(exit.error()).kind, RunError::Kind::Exit);
    EXPECT_EQ(run_error(exit.error()).exit_code, 7);

    EXPECT_EQ(run_error(b.call("fib", {Value::i64(1)}).error()).kind, RunError::Kind::Failed);
    EXPECT_EQ(run_error(b.call("nope").error()).kind, RunError::Kind::Failed);
}

TEST(WasmRun, TrapsAreClassified) {
    Basics b;
    struct Case {
        const char* func;
        std::vector<Value> args;
        TrapKind kind;
    };
    std::vector<Case> cases = {
        {"unreachable", {}, TrapKind::Unreachable},
        {"div", {Value::i32(1), Value::i32(0)}, TrapKind::IntegerDivideByZero},
        {"div", {Value::i32(INT32_MIN), Value::i32(-1)}, TrapKind::IntegerOverflow},
        {"load", {Value::i32(65534)}, TrapKind::MemoryOutOfBounds},
        {"load", {Value::i32(-1)}, TrapKind::MemoryOutOfBounds},
        {"trunc", {Value::f32_bits(0x7FC00000)}, TrapKind::InvalidConversionToInteger},
        {"trunc", {Value::f32(3e9f)}, TrapKind::IntegerOverflow},
        {"call_wrong_type", {}, TrapKind::IndirectCallTypeMismatch},
        {"call_null", {}, TrapKind::UninitializedElement},
        {"recurse", {}, TrapKind::CallStackExhausted},
    };
    for (const Case& c : cases) {
        auto r = b.call(c.func, c.args);
        ASSERT_FALSE(r.ok()) << c.func;
        EXPECT_EQ(run_error(r.error()).kind, RunError::Kind::Trap) << c.func;
        EXPECT_EQ(run_error(r.error()).trap, c.kind) << c.func << ": " << r.error().message();
    }
    // The store stays usable after traps.
    EXPECT_EQ(b.call("fib", {Value::i32(10)}).value()[0].as_i32(), 55);
}

// Guard regions (the default on 64-bit x86 Linux) and explicit checks trap
// alike, at the memory's current size.
TEST(WasmRun, OutOfBoundsTrapsWithAndWithoutGuardRegions) {
    for (bool guard : {true, false}) {
        Basics b(false, {}, guard);
        auto load = [&](int32_t addr) { return b.call("load", {Value::i32(addr)}); };
        EXPECT_TRUE(load(65532).ok()) << guard;
        for (int32_t addr : {65533, 65536, 131068, -1, INT32_MAX}) {
            auto r = load(addr);
            ASSERT_FALSE(r.ok()) << guard << " " << addr;
            EXPECT_EQ(run_error(r.error()).trap, TrapKind::MemoryOutOfBounds) << guard << " " << addr;
        }
        ASSERT_EQ(b.call("grow", {Value::i32(1)}).value()[0].as_i32(), 1);
        EXPECT_TRUE(load(131068).ok()) << guard;
        EXPECT_EQ(run_error(load(131069).error()).trap, TrapKind::MemoryOutOfBounds) << guard;
    }
}

// Each thread's traps are its own, with guarded memories on several threads.
TEST(WasmRun, GuardedTrapsStayOnTheirThread) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&wrong] {
            Basics b;
            for (int i = 0; i < 200; ++i) {
                auto bad = b.call("load", {Value::i32(70000 + i)});
                if (bad.ok() || run_error(bad.error()).trap != TrapKind::MemoryOutOfBounds) ++wrong;
                auto good = b.call("fib", {Value::i32(10)});
                if (!good.ok() || good.value()[0].as_i32() != 55) ++wrong;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

#if defined(__x86_64__) && defined(__linux__)
// Only faults of WebAssembly code inside a guarded memory become traps: a
// host function that reads past the memory crashes, and faults elsewhere
// still reach the handler that was installed before the runtime's.
TEST(WasmRunDeathTest, OtherFaultsAreNotTraps) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto engine = make_engine();
            Linker linker(engine);
            linker.define_func("host", "add", FuncType{{ValType::I32, ValType::I32}, {ValType::I32}},
                               [](Caller& c, std::span<const Value>, std::span<Value> r) {
                                   volatile uint8_t* past = c.memory().data() + c.memory().size() + 4096;
                                   r[0] = Value::i32(*past);
                               });
            linker.define_func("host", "fail", FuncType{{}, {}}, [](Caller&, std::span<const Value>, std::span<Value>) {});
            Store store(engine);
            auto inst = linker.instantiate(store, Module::compile(engine, fixture("basics.wasm")).value());
            (void)inst.value()->call(store, "call_host", std::vector<Value>{Value::i32(1), Value::i32(2)});
        },
        "");
    EXPECT_EXIT(
        {
            struct sigaction earlier {};
            earlier.sa_handler = [](int) { _exit(42); };
            sigaction(SIGSEGV, &earlier, nullptr);
            Basics b;  // a guarded memory: the runtime's handler goes in front
            EXPECT_EQ(run_error(b.call("load", {Value::i32(70000)}).error()).trap, TrapKind::MemoryOutOfBounds);
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile char*>(page) = 1;
        },
        ::testing::ExitedWithCode(42), "");
}
#endif

TEST(WasmRun, MemoryLimitMakesGrowFailInsideTheModule) {
    StoreLimits limits;
    limits.max_memory_bytes = 2 * 65536;
    Basics b(false, limits);
    EXPECT_EQ(b.call("grow", {Value::i32(1)}).value()[0].as_i32(), 1);
    EXPECT_EQ(b.call("grow", {Value::i32(1)}).value()[0].as_i32(), -1);
    EXPECT_EQ(b.call("grow", {Value::i32(0)}).value()[0].as_i32(), 2);

    // A module whose initial memory exceeds the limit is not instantiated.
    auto engine = make_engine();
    Store store(engine);
    store.set_limits(limits);
    auto module = Module::compile(engine, fixture("big_memory.wasm"));
    ASSERT_TRUE(module.ok());
    auto inst = Linker(engine).instantiate(store, module.value());
    ASSERT_FALSE(inst.ok());
    EXPECT_EQ(run_error(inst.error()).kind, RunError::Kind::Failed);
}

TEST(WasmRun, EpochDeadlineStopsAnEndlessLoop) {
    Basics b;
    b.store.set_epoch_deadline(2);
    std::atomic<bool> stop{false};
    std::thread ticker([&] {
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            b.engine->increment_epoch();
        }
    });
    auto r = b.call("spin");
    stop = true;
    ticker.join();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(run_error(r.error()).kind, RunError::Kind::Interrupted);

    // A deadline already passed interrupts at the first check.
    b.store.set_epoch_deadline(0);
    EXPECT_EQ(run_error(b.call("fib", {Value::i32(3)}).error()).kind, RunError::Kind::Interrupted);
}

TEST(WasmRun, FuelRunsOutAndIsRefusedWhenMeteringIsOff) {
    Basics b(true);
    ASSERT_TRUE(b.store.set_fuel(1000).ok());
    auto r = b.call("spin");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(run_error(r.error()).kind, RunError::Kind::OutOfFuel);
    EXPECT_EQ(b.store.fuel(), 0u);

    ASSERT_TRUE(b.store.set_fuel(1000000).ok());
    EXPECT_TRUE(b.call("fib", {Value::i32(10)}).ok());
    EXPECT_LT(b.store.fuel(), 1000000u);

    Basics off(false);
    EXPECT_FALSE(off.store.set_fuel(10).ok());
}

}  // namespace
