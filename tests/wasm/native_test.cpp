// Machine code against the interpreter: the same module, the same results,
// traps and interruptions, with guard regions and with explicit checks.

#include "wm/wasm/runtime.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "fixture.hpp"
#include "native_x64.hpp"

using namespace wm::wasm;

namespace {

using wm::wasm::testing::instantiate_fixture;

struct Mode {
    bool guard_pages;
    bool native_code;
};

// native.wasm instantiated with its host functions: call_back(x) calls the
// instance's export "square" again; exit(code) exits.
struct NativeModule {
    std::shared_ptr<const Engine> engine;
    Store store;
    Instance* instance = nullptr;

    explicit NativeModule(Mode mode, bool fuel = false)
        : engine(std::make_shared<Engine>(EngineConfig{
              .epoch_interruption = true, .fuel = fuel, .guard_pages = mode.guard_pages, .native_code = mode.native_code})),
          store(engine) {
        Linker linker(engine);
        linker.define_func("host", "call_back", FuncType{{ValType::I32}, {ValType::I32}},
                           [this](Caller& c, std::span<const Value> args, std::span<Value> results) {
                               auto r = instance->call(c.store(), "square", std::vector<Value>{args[0]});
                               if (!r.ok()) throw run_error(r.error());
                               results[0] = r.value()[0];
                           });
        linker.define_func("host", "exit", FuncType{{ValType::I32}, {}},
                           [](Caller&, std::span<const Value> args, std::span<Value>) {
                               throw RunError::exit(args[0].as_i32());
                           });
        instance = instantiate_fixture(engine, linker, store, "native.wasm");
    }
    wm::Expected<std::vector<Value>> call(const std::string& name, std::vector<Value> args = {}) {
        return instance->call(store, name, args);
    }
    bool is_native(const std::string& name) {
        auto e = instance->get_export(name);
        return e && static_cast<FuncInst*>(e->item)->native != nullptr;
    }
};

class WasmNative : public ::testing::TestWithParam<Mode> {};

TEST_P(WasmNative, CompilesWhatItKnowsAndLeavesTheRest) {
    NativeModule m(GetParam());
    bool native = GetParam().native_code && native_code_supported();
    EXPECT_EQ(m.is_native("square"), native);
    EXPECT_EQ(m.is_native("chain"), native);
    EXPECT_FALSE(m.is_native("interp_square"));
}

TEST_P(WasmNative, CallsCrossMachineCodeInterpreterAndHost) {
    NativeModule m(GetParam());
    auto r = m.call("chain", {Value::i32(7)});
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r.value()[0].as_i32(), 50);
    for (int32_t slot : {0, 1}) {
        auto s = m.call("indirect", {Value::i32(slot), Value::i32(-3)});
        ASSERT_TRUE(s.ok()) << s.error().message();
        EXPECT_EQ(s.value()[0].as_i32(), 9);
    }
    // A host function's exit passes through machine-code frames untouched.
    auto e = m.call("exit_from_host", {Value::i32(3)});
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(run_error(e.error()).kind, RunError::Kind::Exit);
    EXPECT_EQ(run_error(e.error()).exit_code, 3);
    // The instance still works afterwards.
    auto again = m.call("square", {Value::i32(12)});
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value()[0].as_i32(), 144);
}

TEST_P(WasmNative, TrapsComeBackAsTraps) {
    NativeModule m(GetParam());
    struct Case {
        const char* func;
        std::vector<Value> args;
        TrapKind trap;
    };
    const Case cases[] = {
        {"div_s", {Value::i32(1), Value::i32(0)}, TrapKind::IntegerDivideByZero},
        {"div_s", {Value::i32(INT32_MIN), Value::i32(-1)}, TrapKind::IntegerOverflow},
        {"div_u64", {Value::i64(1), Value::i64(0)}, TrapKind::IntegerDivideByZero},
        {"trunc", {Value::f64(3e9)}, TrapKind::IntegerOverflow},
        {"trunc", {Value::f64(std::nan(""))}, TrapKind::InvalidConversionToInteger},
        {"unreachable", {}, TrapKind::Unreachable},
        {"load", {Value::i32(65532)}, TrapKind::MemoryOutOfBounds},
        {"load", {Value::i32(-1)}, TrapKind::MemoryOutOfBounds},
        {"store8", {Value::i32(65536), Value::i32(1)}, TrapKind::MemoryOutOfBounds},
        {"indirect", {Value::i32(2), Value::i32(1)}, TrapKind::UninitializedElement},
        {"indirect", {Value::i32(4), Value::i32(1)}, TrapKind::TableOutOfBounds},
        {"indirect_bad_type", {Value::i32(0)}, TrapKind::IndirectCallTypeMismatch},
        {"forever", {}, TrapKind::CallStackExhausted},
        {"ping", {Value::i32(1)}, TrapKind::CallStackExhausted},
    };
    for (const Case& c : cases) {
        auto r = m.call(c.func, c.args);
        ASSERT_FALSE(r.ok()) << c.func;
        EXPECT_EQ(run_error(r.error()).kind, RunError::Kind::Trap) << c.func << ": " << r.error().message();
        EXPECT_EQ(run_error(r.error()).trap, c.trap) << c.func << ": " << r.error().message();
    }
    // Results next to the traps: INT32_MIN % -1, the last word in bounds,
    // growth making the next page addressable, deep but bounded recursion.
    auto rem = m.call("rem_s", {Value::i32(INT32_MIN), Value::i32(-1)});
    ASSERT_TRUE(rem.ok());
    EXPECT_EQ(rem.value()[0].as_i32(), 0);
    ASSERT_TRUE(m.call("load", {Value::i32(65528)}).ok());
    ASSERT_EQ(m.call("grow", {Value::i32(1)}).value()[0].as_i32(), 1);
    ASSERT_TRUE(m.call("store8", {Value::i32(65536), Value::i32(1)}).ok());
    EXPECT_EQ(m.call("load", {Value::i32(65532)}).value()[0].as_i32(), 1);
    EXPECT_EQ(m.call("grow", {Value::i32(5)}).value()[0].as_i32(), -1);
    auto down = m.call("down", {Value::i32(5000)});
    ASSERT_TRUE(down.ok()) << down.error().message();
    EXPECT_EQ(down.value()[0].as_i32(), 5000);
}

// A thread with a small stack (an embedding may start one): recursion that
// runs out of machine stack before the call-depth limit still traps.
TEST_P(WasmNative, DeepRecursionTrapsOnASmallThreadStack) {
    NativeModule m(GetParam());
    struct Job {
        NativeModule* module;
        std::vector<std::optional<TrapKind>> traps;
    } job{&m, {}};
    auto body = [](void* p) -> void* {
        auto* job = static_cast<Job*>(p);
        for (auto [name, args] : {std::pair{"forever", std::vector<Value>{}},
                                  std::pair{"ping", std::vector<Value>{Value::i32(1)}}}) {
            auto r = job->module->call(name, args);
            job->traps.push_back(r.ok() || run_error(r.error()).kind != RunError::Kind::Trap
                                     ? std::nullopt
                                     : std::optional(run_error(r.error()).trap));
        }
        return nullptr;
    };
    for (size_t stack : {size_t{192} * 1024, size_t{320} * 1024}) {
        job.traps.clear();
        pthread_attr_t attr;
        ASSERT_EQ(pthread_attr_init(&attr), 0);
        ASSERT_EQ(pthread_attr_setstacksize(&attr, stack), 0);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attr, body, &job), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attr);
        ASSERT_EQ(job.traps.size(), 2u);
        for (const auto& trap : job.traps) EXPECT_EQ(trap, TrapKind::CallStackExhausted) << stack;
    }
}

// (The epoch deadline of a machine-code loop: WasmRun.EpochDeadlineStopsAnEndlessLoop.)
TEST_P(WasmNative, FuelStopsALoopAfterTheSameIterations) {
    NativeModule m(GetParam(), true);
    ASSERT_TRUE(m.store.set_fuel(1000).ok());
    auto r = m.call("spin");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(run_error(r.error()).kind, RunError::Kind::OutOfFuel);
    // Entry and every iteration take one unit each.
    EXPECT_EQ(m.instance->get_global("counter")->as_i32(), 999);
}

INSTANTIATE_TEST_SUITE_P(Modes, WasmNative,
                         ::testing::Values(Mode{true, true}, Mode{false, true}, Mode{true, false},
                                           Mode{false, false}),
                         [](const auto& info) {
                             return std::string(info.param.guard_pages ? "guarded" : "checked") +
                                    (info.param.native_code ? "_native" : "_interpreted");
                         });

}  // namespace
