#pragma once
// WebAssembly 2.0 runtime: engine, compiled modules, linker, stores, instances.
//
// Typical use (WASI from wm/wasm/wasi.hpp):
//   auto engine = std::make_shared<Engine>(EngineConfig{.fuel = false});
//   auto module = Module::compile(engine, bytes);          // decode + validate fully
//   Linker linker(engine);
//   add_wasi_to_linker(linker, [](Store& s) -> WasiContext& { return std::any_cast<WasiContext&>(s.data()); });
//   auto pre = linker.prelink(module.value());             // an import it lacks fails here
//   Store store(engine, std::any(WasiContext{...}));
//   store.set_limits(limits);                               // memory.grow past a limit returns -1
//   store.set_epoch_deadline(500);                          // in ticks of engine->increment_epoch()
//   auto inst = pre.value()->instantiate(store);
//   auto out = inst.value()->call(store, "_start", {});
//   if (!out.ok()) switch (out.error().kind) { ... }       // Exit(code) / Trap / OutOfFuel / Interrupted
//
// Interruption: calls and loop iterations check the epoch deadline and, with
// fuel metering on, consume one unit of fuel each, so every endless loop or
// recursion ends.
//
// Threads: an Engine and a Module are immutable (apart from the atomic epoch)
// and may be shared between threads; a Store and everything instantiated in it
// belong to one thread at a time.

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wm/core/expected.hpp"
#include "wm/core/result.hpp"

namespace wm::wasm {

// ---------------------------------------------------------------- values

enum class ValType : uint8_t {
    I32 = 0x7F, I64 = 0x7E, F32 = 0x7D, F64 = 0x7C, V128 = 0x7B,
    FuncRef = 0x70, ExternRef = 0x6F,
};
const char* val_type_name(ValType t);

// A value with its type. Numbers are kept as raw bits (floats keep their NaN
// payloads); v128 uses both words, little-endian (lo = lanes 0..7 bytes).
// References: 0 is null; a funcref is an opaque runtime handle; an externref
// is whatever non-zero number the host chose.
struct Value {
    ValType type = ValType::I32;
    uint64_t lo = 0;
    uint64_t hi = 0;

    static Value i32(int32_t v) { return {ValType::I32, static_cast<uint32_t>(v), 0}; }
    static Value i64(int64_t v) { return {ValType::I64, static_cast<uint64_t>(v), 0}; }
    static Value f32_bits(uint32_t b) { return {ValType::F32, b, 0}; }
    static Value f64_bits(uint64_t b) { return {ValType::F64, b, 0}; }
    static Value f32(float f);
    static Value f64(double d);
    static Value v128(uint64_t lo, uint64_t hi) { return {ValType::V128, lo, hi}; }
    static Value externref(uint64_t v) { return {ValType::ExternRef, v, 0}; }
    static Value null_of(ValType t) { return {t, 0, 0}; }

    int32_t as_i32() const { return static_cast<int32_t>(lo); }
    int64_t as_i64() const { return static_cast<int64_t>(lo); }
    float as_f32() const;
    double as_f64() const;
    bool is_null() const { return lo == 0; }
};

struct FuncType {
    std::vector<ValType> params;
    std::vector<ValType> results;
    bool operator==(const FuncType&) const = default;
};

// ---------------------------------------------------------------- errors

enum class TrapKind {
    Unreachable,
    MemoryOutOfBounds,
    TableOutOfBounds,
    IndirectCallToNull,
    IndirectCallTypeMismatch,
    UninitializedElement,
    IntegerDivideByZero,
    IntegerOverflow,
    InvalidConversionToInteger,
    CallStackExhausted,
    OutOfFuel,
    Interrupt,       // the store's epoch deadline was reached
    HostError,       // a host function failed
};
// The trap's standard message, e.g. "integer divide by zero".
const char* trap_message(TrapKind kind);

// Why instantiation or a call did not complete. Operations of the runtime
// return wm::Expected; a failed one's error carries its RunError (run_error
// finds it).
struct RunError final : ErrorPayload {
    enum class Kind {
        Exit,          // WASI proc_exit; `exit_code` holds the status (may be 0)
        Trap,          // `trap` holds the kind (never OutOfFuel/Interrupt)
        OutOfFuel,     // the store's fuel ran out
        Interrupted,   // the store's epoch deadline was reached
        Link,          // an import could not be resolved or had the wrong type
        Failed,        // anything else: missing export, wrong argument types, limits
    };
    Kind kind = Kind::Failed;
    int32_t exit_code = 0;
    TrapKind trap = TrapKind::HostError;
    std::string message;

    static RunError exit(int32_t code);
    static RunError trapped(TrapKind kind, std::string message = {});
    static RunError failed(std::string message, Kind kind = Kind::Failed);
    // "wasm trap: out of bounds memory access", "exited with status 3", ...
    std::string text() const;
    // The error carrying this record, with text() as its message.
    Error to_error() const;
};

// The RunError in the chain of `error`; a plain failure of kind Failed with
// the error's text when the chain holds none.
RunError run_error(const Error& error);

// ---------------------------------------------------------------- engine

struct EngineConfig {
    bool epoch_interruption = true;  // calls and loop iterations check the epoch deadline
    bool fuel = false;               // calls and loop iterations consume one unit of fuel
    uint32_t max_call_depth = 10000; // deeper calls trap with "call stack exhausted"
    // On 64-bit x86 Linux, linear memories reserve 8 GiB of address space so
    // that bounds are checked by the hardware (a fault handler turns faults
    // inside them into traps); off, or elsewhere, every access is checked.
    bool guard_pages = true;
    // On 64-bit x86 Linux, functions made only of the instructions the
    // baseline compiler knows (integer and scalar float arithmetic, memory
    // access, control, calls; not SIMD, tables, references or bulk memory
    // other than copy and fill) run as machine code; off, or elsewhere,
    // everything is interpreted.
    bool native_code = true;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    const EngineConfig& config() const { return config_; }

    // Advances the epoch by one; safe from any thread.
    void increment_epoch() const { epoch_.fetch_add(1, std::memory_order_relaxed); }
    uint64_t epoch() const { return epoch_.load(std::memory_order_relaxed); }
    const std::atomic<uint64_t>& epoch_counter() const { return epoch_; }

    // Changes with the runtime version, the build target and the settings;
    // part of every serialized module.
    uint64_t fingerprint() const { return fingerprint_; }

private:
    EngineConfig config_;
    mutable std::atomic<uint64_t> epoch_{0};
    uint64_t fingerprint_ = 0;
};

// Version text of this runtime (enters the fingerprint).
extern const char* const kRuntimeVersion;

// ---------------------------------------------------------------- modules

enum class ExternKind : uint8_t { Func = 0, Table = 1, Memory = 2, Global = 3 };

struct ImportDesc {
    std::string module;
    std::string name;
    ExternKind kind;
};
struct ExportDesc {
    std::string name;
    ExternKind kind;
};

struct ModuleData;  // decoded, validated and compiled form (internal)

// A validated, compiled module; immutable and shareable.
class Module {
public:
    // Decodes and fully validates `bytes`.
    static Result<std::shared_ptr<const Module>> compile(const std::shared_ptr<const Engine>& engine,
                                                         std::span<const uint8_t> bytes);
    // Versioned, checksummed form bound to the engine's fingerprint.
    std::vector<uint8_t> serialize() const;
    // Refuses data from another engine or version, truncated or altered data;
    // the module inside is validated again.
    static Result<std::shared_ptr<const Module>> deserialize(const std::shared_ptr<const Engine>& engine,
                                                             std::span<const uint8_t> data);
    // deserialize() of a file's contents; a file that cannot be read fails too.
    static Result<std::shared_ptr<const Module>> deserialize_file(const std::shared_ptr<const Engine>& engine,
                                                                  const std::string& path);

    std::vector<ImportDesc> imports() const;
    std::vector<ExportDesc> exports() const;
    // Type of an exported or imported function, by export name.
    std::optional<FuncType> export_func_type(std::string_view name) const;

    const ModuleData& data() const { return *data_; }
    // The module's own bytes, as compiled (also those a serialized form held).
    std::span<const uint8_t> bytes() const { return bytes_; }
    const std::shared_ptr<const Engine>& engine() const { return engine_; }

    Module(std::shared_ptr<const Engine> engine, std::shared_ptr<const ModuleData> data,
           std::vector<uint8_t> bytes);
    ~Module();

private:
    std::shared_ptr<const Engine> engine_;
    std::shared_ptr<const ModuleData> data_;
    std::vector<uint8_t> bytes_;
};

// ---------------------------------------------------------------- stores

struct StoreLimits {
    uint64_t max_memory_bytes = UINT64_MAX;   // per linear memory
    uint64_t max_table_elements = UINT64_MAX; // per table
    uint32_t max_instances = UINT32_MAX;
    uint32_t max_tables = UINT32_MAX;
    uint32_t max_memories = UINT32_MAX;
};

class Store;
class Instance;
struct FuncInst;
struct TableInst;
struct MemoryInst;
struct GlobalInst;
struct InstanceState;
// The interpreter (internal; reads the store's deadline and fuel).
void interpret(Store& store, FuncInst* func, uint64_t* args);

// What a host function sees of its caller.
class Caller {
public:
    Caller(Store& store, InstanceState* instance) : store_(store), instance_(instance) {}
    Store& store() { return store_; }
    // The calling instance's memory 0 (empty when it has none). Invalidated by
    // any memory growth.
    std::span<uint8_t> memory();

private:
    Store& store_;
    InstanceState* instance_;
};

// A host function writes its results and returns nothing; it reports a WASI
// exit or a failure by throwing RunError (RunError::exit(code), or
// RunError::trapped(TrapKind::HostError, "text")).
using HostFunc = std::function<void(Caller&, std::span<const Value> args, std::span<Value> results)>;

// One exported entity of an instance (or of the host), owned by a store.
struct Extern {
    ExternKind kind = ExternKind::Func;
    void* item = nullptr;  // FuncInst*, TableInst*, MemoryInst* or GlobalInst*
};

class Store {
public:
    Store(std::shared_ptr<const Engine> engine, std::any data = {});
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const Engine& engine() const { return *engine_; }
    std::any& data() { return data_; }

    void set_limits(const StoreLimits& limits) { limits_ = limits; }
    const StoreLimits& limits() const { return limits_; }

    // The deadline is the engine's current epoch plus `ticks`.
    void set_epoch_deadline(uint64_t ticks);
    uint64_t epoch_deadline() const { return epoch_deadline_; }

    // Fails when the engine has fuel metering off.
    Result<void> set_fuel(uint64_t fuel);
    uint64_t fuel() const { return fuel_; }

    // Host entities created directly in the store (used by test harnesses and
    // host modules): a global, a table of funcref/externref, a memory.
    Extern new_global(ValType type, bool mutable_, Value init);
    Extern new_table(ValType elem, uint32_t min, std::optional<uint32_t> max);
    Extern new_memory(uint32_t min_pages, std::optional<uint32_t> max_pages);
    Extern new_host_func(FuncType type, HostFunc func);
    Value read_global(Extern global) const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    friend void interpret(Store&, FuncInst*, uint64_t*);
    uint64_t epoch_deadline_ = UINT64_MAX;
    uint64_t fuel_ = 0;
    std::shared_ptr<const Engine> engine_;
    std::any data_;
    StoreLimits limits_;
    std::unique_ptr<Impl> impl_;
};

// An instantiated module; owned by its store, valid while the store lives.
class Instance {
public:
    // Calls an exported function.
    Expected<std::vector<Value>> call(Store& store, std::string_view name, std::span<const Value> args);
    std::optional<Extern> get_export(std::string_view name) const;
    std::optional<Value> get_global(std::string_view name) const;

    struct State;
    State& state() { return *state_; }
    explicit Instance(std::unique_ptr<State> state);
    ~Instance();

private:
    std::unique_ptr<State> state_;
};

// Calls a function extern (of any instance or the host) directly.
Expected<std::vector<Value>> call_function(Store& store, Extern func, std::span<const Value> args);

// ---------------------------------------------------------------- linker

class InstancePre;

// Host functions by module and name (store-independent), plus store-owned
// externs for harnesses that link instances together.
class Linker {
public:
    explicit Linker(std::shared_ptr<const Engine> engine);
    ~Linker();

    void define_func(std::string module, std::string name, FuncType type, HostFunc func);
    // A store-owned extern; only valid for instantiation in that store.
    void define_extern(std::string module, std::string name, Extern item);
    // Every export of `instance` under module name `module`.
    void define_instance(std::string module, Instance& instance);

    // Resolves every import of `module` now; a missing or mistyped host
    // function fails here. Store-owned externs are checked at instantiation.
    Result<std::shared_ptr<const InstancePre>> prelink(const std::shared_ptr<const Module>& module) const;
    // prelink + instantiate.
    Expected<Instance*> instantiate(Store& store, const std::shared_ptr<const Module>& module) const;

    struct Impl;

private:
    std::shared_ptr<const Engine> engine_;
    std::unique_ptr<Impl> impl_;
    friend class InstancePre;
};

// A module linked against a linker; instantiate as often as needed.
class InstancePre {
public:
    // Creates the instance (imports, memories within the store's limits,
    // segments, start function).
    Expected<Instance*> instantiate(Store& store) const;
    const std::shared_ptr<const Module>& module() const { return module_; }

    struct Resolved;
    InstancePre(std::shared_ptr<const Module> module, std::shared_ptr<const Resolved> resolved);
    ~InstancePre();

private:
    std::shared_ptr<const Module> module_;
    std::shared_ptr<const Resolved> resolved_;
};

}  // namespace wm::wasm
