// Engine, modules (with their serialized form), stores, linking and
// instantiation, and calls into instances.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

#include "internal.hpp"
#include "native_x64.hpp"

namespace wm::wasm {

const char* const kRuntimeVersion = "wm-wasm 1.0.0";

namespace {

constexpr size_t kStackSlots = size_t{1} << 20;  // 8 MiB of operand stack per store

uint64_t fnv1a(uint64_t h, const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}
constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_u64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint64_t get_u64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
uint32_t get_u32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

constexpr char kMagic[8] = {'W', 'M', 'W', 'A', 'S', 'M', 'C', '\x01'};
constexpr uint32_t kFormatVersion = 1;
constexpr size_t kHeaderSize = 8 + 4 + 8 + 8 + 8;

RunError trap_error(TrapKind kind) {
    if (kind == TrapKind::OutOfFuel) {
        RunError e = RunError::trapped(kind);
        e.kind = RunError::Kind::OutOfFuel;
        return e;
    }
    if (kind == TrapKind::Interrupt) {
        RunError e = RunError::trapped(kind);
        e.kind = RunError::Kind::Interrupted;
        return e;
    }
    return RunError::trapped(kind);
}

// A store whose memories are guarded runs code that relies on it: a memory
// that could not get its reservation is not usable there.
bool bounds_fit(const Store::Impl& impl, const MemoryInst& mem) {
    return impl.bounds != Store::Impl::Bounds::Guarded || mem.guarded;
}

bool limits_match(uint64_t actual_min, bool actual_has_max, uint64_t actual_max, const Limits& want) {
    if (actual_min < want.min) return false;
    if (want.has_max) {
        if (!actual_has_max || actual_max > want.max) return false;
    }
    return true;
}

}  // namespace

// ------------------------------------------------------------ values, errors

Value Value::f32(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return f32_bits(b);
}
Value Value::f64(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return f64_bits(b);
}
float Value::as_f32() const {
    uint32_t b = static_cast<uint32_t>(lo);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}
double Value::as_f64() const {
    double d;
    std::memcpy(&d, &lo, 8);
    return d;
}

const char* val_type_name(ValType t) {
    switch (t) {
        case ValType::I32: return "i32";
        case ValType::I64: return "i64";
        case ValType::F32: return "f32";
        case ValType::F64: return "f64";
        case ValType::V128: return "v128";
        case ValType::FuncRef: return "funcref";
        case ValType::ExternRef: return "externref";
    }
    return "?";
}

const char* trap_message(TrapKind kind) {
    switch (kind) {
        case TrapKind::Unreachable: return "unreachable";
        case TrapKind::MemoryOutOfBounds: return "out of bounds memory access";
        case TrapKind::TableOutOfBounds: return "out of bounds table access";
        case TrapKind::IndirectCallToNull: return "uninitialized element";
        case TrapKind::IndirectCallTypeMismatch: return "indirect call type mismatch";
        case TrapKind::UninitializedElement: return "uninitialized element";
        case TrapKind::IntegerDivideByZero: return "integer divide by zero";
        case TrapKind::IntegerOverflow: return "integer overflow";
        case TrapKind::InvalidConversionToInteger: return "invalid conversion to integer";
        case TrapKind::CallStackExhausted: return "call stack exhausted";
        case TrapKind::OutOfFuel: return "all fuel consumed";
        case TrapKind::Interrupt: return "interrupt";
        case TrapKind::HostError: return "host error";
    }
    return "trap";
}

RunError RunError::exit(int32_t code) {
    RunError e;
    e.kind = Kind::Exit;
    e.exit_code = code;
    e.message = "exited with status " + std::to_string(code);
    return e;
}
RunError RunError::trapped(TrapKind kind, std::string message) {
    RunError e;
    e.kind = Kind::Trap;
    e.trap = kind;
    e.message = message.empty() ? trap_message(kind) : std::move(message);
    return e;
}
RunError RunError::failed(std::string message, Kind kind) {
    RunError e;
    e.kind = kind;
    e.message = std::move(message);
    return e;
}
Error RunError::to_error() const { return Error(text(), std::make_shared<const RunError>(*this)); }

RunError run_error(const Error& error) {
    if (const RunError* found = error.find_payload<RunError>()) return *found;
    return RunError::failed(error.full_text());
}

std::string RunError::text() const {
    switch (kind) {
        case Kind::Trap:
        case Kind::OutOfFuel:
        case Kind::Interrupted:
            return "wasm trap: " + message;
        default:
            return message;
    }
}

// ------------------------------------------------------------ engine

Engine::Engine(EngineConfig config) : config_(config) {
    uint64_t h = kFnvBasis;
    auto mix = [&](const void* p, size_t n) { h = fnv1a(h, p, n); };
    mix(kRuntimeVersion, std::strlen(kRuntimeVersion));
    uint8_t ff = 0xFF;
    mix(&ff, 1);
#if defined(__x86_64__)
    const char* target = "x86_64";
#elif defined(__aarch64__)
    const char* target = "aarch64";
#else
    const char* target = "other";
#endif
    mix(target, std::strlen(target));
    mix(__VERSION__, std::strlen(__VERSION__));
    uint8_t flags[2] = {static_cast<uint8_t>(config.epoch_interruption), static_cast<uint8_t>(config.fuel)};
    mix(flags, 2);
    mix(&config.max_call_depth, sizeof(config.max_call_depth));
    const char* features = "mvp,mutable-globals,sign-ext,sat-conv,multi-value,bulk-memory,reference-types,simd";
    mix(features, std::strlen(features));
    fingerprint_ = h;
}

// ------------------------------------------------------------ modules

Module::Module(std::shared_ptr<const Engine> engine, std::shared_ptr<const ModuleData> data,
               std::vector<uint8_t> bytes)
    : engine_(std::move(engine)), data_(std::move(data)), bytes_(std::move(bytes)) {}
Module::~Module() = default;

Result<std::shared_ptr<const Module>> Module::compile(const std::shared_ptr<const Engine>& engine,
                                                      std::span<const uint8_t> bytes) {
    const EngineConfig& cfg = engine->config();
    auto data = decode_module(bytes, cfg.epoch_interruption || cfg.fuel);
    if (!data.ok()) return fail(data.error());
    data.value()->native = compile_native(*data.value(), cfg);
    return std::shared_ptr<const Module>(std::make_shared<Module>(
        engine, std::move(data.value()), std::vector<uint8_t>(bytes.begin(), bytes.end())));
}

std::vector<uint8_t> Module::serialize() const {
    std::vector<uint8_t> out(kMagic, kMagic + 8);
    put_u32(out, kFormatVersion);
    put_u64(out, engine_->fingerprint());
    put_u64(out, bytes_.size());
    put_u64(out, fnv1a(kFnvBasis, bytes_.data(), bytes_.size()));
    out.insert(out.end(), bytes_.begin(), bytes_.end());
    return out;
}

Result<std::shared_ptr<const Module>> Module::deserialize(const std::shared_ptr<const Engine>& engine,
                                                          std::span<const uint8_t> data) {
    if (data.size() < kHeaderSize || std::memcmp(data.data(), kMagic, 8) != 0)
        return fail("not a serialized module");
    const uint8_t* p = data.data() + 8;
    if (get_u32(p) != kFormatVersion) return fail("serialized module of another format version");
    if (get_u64(p + 4) != engine->fingerprint())
        return fail("serialized module of another engine version or configuration");
    uint64_t len = get_u64(p + 12);
    if (len != data.size() - kHeaderSize) return fail("serialized module is truncated");
    std::span<const uint8_t> body = data.subspan(kHeaderSize);
    if (get_u64(p + 20) != fnv1a(kFnvBasis, body.data(), body.size()))
        return fail("serialized module checksum mismatch");
    auto m = compile(engine, body);
    if (!m.ok()) return fail("serialized module: " + m.error());
    return m;
}

Result<std::shared_ptr<const Module>> Module::deserialize_file(const std::shared_ptr<const Engine>& engine,
                                                               const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open " + path);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) return fail("cannot read " + path);
    return deserialize(engine, data);
}

std::vector<ImportDesc> Module::imports() const {
    std::vector<ImportDesc> out;
    for (const Import& im : data_->imports) out.push_back({im.module, im.name, im.kind});
    return out;
}
std::vector<ExportDesc> Module::exports() const {
    std::vector<ExportDesc> out;
    for (const Export& e : data_->exports) out.push_back({e.name, e.kind});
    return out;
}
std::optional<FuncType> Module::export_func_type(std::string_view name) const {
    for (const Export& e : data_->exports)
        if (e.kind == ExternKind::Func && e.name == name) return data_->types[data_->func_types[e.index]];
    return std::nullopt;
}

// ------------------------------------------------------------ stores

Store::Store(std::shared_ptr<const Engine> engine, std::any data)
    : engine_(std::move(engine)), data_(std::move(data)), impl_(std::make_unique<Impl>()) {}
Store::~Store() = default;

void Store::set_epoch_deadline(uint64_t ticks) {
    uint64_t now = engine_->epoch();
    epoch_deadline_ = ticks > UINT64_MAX - now ? UINT64_MAX : now + ticks;
}

Result<void> Store::set_fuel(uint64_t fuel) {
    if (!engine_->config().fuel) return fail("fuel metering is not enabled in the engine");
    fuel_ = fuel;
    return {};
}

Extern Store::new_global(ValType type, bool mut, Value init) {
    auto g = std::make_unique<GlobalInst>();
    g->type = type;
    g->mut = mut;
    g->lo = init.lo;
    g->hi = init.hi;
    Extern e{ExternKind::Global, g.get()};
    impl_->globals.push_back(std::move(g));
    return e;
}

Extern Store::new_table(ValType elem, uint32_t min, std::optional<uint32_t> max) {
    auto t = std::make_unique<TableInst>();
    t->elem = elem;
    t->items.assign(min, 0);
    t->has_max = max.has_value();
    t->max = max.value_or(UINT32_MAX);
    Extern e{ExternKind::Table, t.get()};
    impl_->tables.push_back(std::move(t));
    return e;
}

Extern Store::new_memory(uint32_t min_pages, std::optional<uint32_t> max_pages) {
    auto m = std::make_unique<MemoryInst>();
    m->has_max = max_pages.has_value();
    m->max = max_pages.value_or(65536);
    // The first memory settles how the store checks bounds. Once memories
    // are guarded, one that cannot be is not created (its size stays 0 and
    // instantiation reports it); before that, the store falls back to checks.
    using Bounds = Impl::Bounds;
    bool guard = engine_->config().guard_pages && guard_pages_supported() && impl_->bounds != Bounds::Checked;
    bool ok = m->allocate(min_pages, guard);
    if (!ok && guard && impl_->bounds == Bounds::Unsettled) ok = m->allocate(min_pages, false);
    if (ok && impl_->bounds == Bounds::Unsettled) impl_->bounds = m->guarded ? Bounds::Guarded : Bounds::Checked;
    if (!ok) m->pages = 0;
    Extern e{ExternKind::Memory, m.get()};
    impl_->memories.push_back(std::move(m));
    return e;
}

Extern Store::new_host_func(FuncType type, HostFunc func) {
    auto f = std::make_unique<FuncInst>();
    f->own_type = std::make_shared<const FuncType>(std::move(type));
    f->type = f->own_type.get();
    f->type_id = canonical_type_id(*f->type);
    f->host = std::move(func);
    Extern e{ExternKind::Func, f.get()};
    impl_->funcs.push_back(std::move(f));
    return e;
}

Value Store::read_global(Extern global) const {
    auto* g = static_cast<GlobalInst*>(global.item);
    return Value{g->type, g->lo, g->hi};
}

std::span<uint8_t> Caller::memory() {
    if (!instance_ || !instance_->mem0) return {};
    return {instance_->mem0->data, static_cast<size_t>(instance_->mem0->size)};
}

// ------------------------------------------------------------ calls

namespace {

Expected<std::vector<Value>> invoke(Store& store, FuncInst* f, std::span<const Value> args) {
    const FuncType& ft = *f->type;
    if (args.size() != ft.params.size())
        return RunError::failed("expected " + std::to_string(ft.params.size()) + " arguments, got " +
                                std::to_string(args.size()));
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].type != ft.params[i]) return RunError::failed("argument type mismatch");
    Store::Impl& impl = store.impl();
    if (!impl.stack) {
        impl.stack.reset(new uint64_t[kStackSlots]);
        impl.stack_slots = kStackSlots;
    }
    uint64_t* saved_sp = impl.sp;
    uint64_t* base = saved_sp ? saved_sp : impl.stack.get();
    uint64_t* end = impl.stack.get() + impl.stack_slots;
    size_t need = 0;
    for (ValType t : ft.params) need += slots_of(t);
    for (ValType t : ft.results) need += slots_of(t);
    if (base + need + 2 > end) return trap_error(TrapKind::CallStackExhausted);
    std::vector<Value> results;
    try {
        if (f->code) {
            uint64_t* p = base;
            for (const Value& v : args) {
                p[0] = v.lo;
                if (v.type == ValType::V128) p[1] = v.hi;
                p += slots_of(v.type);
            }
            interpret(store, f, base);
            p = base;
            for (ValType t : ft.results) {
                Value v;
                v.type = t;
                v.lo = (t == ValType::I32 || t == ValType::F32) ? static_cast<uint32_t>(p[0]) : p[0];
                if (t == ValType::V128) v.hi = p[1];
                results.push_back(v);
                p += slots_of(t);
            }
        } else {
            results.resize(ft.results.size());
            for (size_t i = 0; i < results.size(); ++i) results[i].type = ft.results[i];
            Caller caller(store, nullptr);
            f->host(caller, args, results);
        }
    } catch (const TrapException& t) {
        impl.sp = saved_sp;
        return trap_error(t.kind);
    } catch (const RunError& e) {
        impl.sp = saved_sp;
        return e;
    } catch (const std::bad_alloc&) {
        impl.sp = saved_sp;
        return RunError::trapped(TrapKind::HostError, "out of host memory");
    } catch (const std::exception& e) {
        // A host function failed in its own way.
        impl.sp = saved_sp;
        return RunError::trapped(TrapKind::HostError, std::string("host function failed: ") + e.what());
    }
    impl.sp = saved_sp;
    return results;
}

}  // namespace

Expected<std::vector<Value>> call_function(Store& store, Extern func, std::span<const Value> args) {
    if (func.kind != ExternKind::Func || !func.item) return RunError::failed("not a function");
    return invoke(store, static_cast<FuncInst*>(func.item), args);
}

Instance::Instance(std::unique_ptr<State> state) : state_(std::move(state)) {}
Instance::~Instance() = default;

namespace {
struct ExportIndex {
    static std::optional<Extern> find(const InstanceState& s, std::string_view name) {
        for (const Export& e : s.data->exports) {
            if (e.name != name) continue;
            switch (e.kind) {
                case ExternKind::Func: return Extern{e.kind, s.funcs[e.index]};
                case ExternKind::Table: return Extern{e.kind, s.tables[e.index]};
                case ExternKind::Memory: return Extern{e.kind, s.memories[e.index]};
                case ExternKind::Global: return Extern{e.kind, s.globals[e.index]};
            }
        }
        return std::nullopt;
    }
};
}  // namespace

std::optional<Extern> Instance::get_export(std::string_view name) const {
    return ExportIndex::find(*state_, name);
}

std::optional<Value> Instance::get_global(std::string_view name) const {
    auto e = get_export(name);
    if (!e || e->kind != ExternKind::Global) return std::nullopt;
    auto* g = static_cast<GlobalInst*>(e->item);
    return Value{g->type, g->lo, g->hi};
}

Expected<std::vector<Value>> Instance::call(Store& store, std::string_view name, std::span<const Value> args) {
    auto e = get_export(name);
    if (!e || e->kind != ExternKind::Func)
        return RunError::failed("the module has no exported function `" + std::string(name) + "`");
    return invoke(store, static_cast<FuncInst*>(e->item), args);
}

// ------------------------------------------------------------ instantiation

namespace {

Expected<Instance*> instantiate_with(Store& store, const std::shared_ptr<const Module>& module,
                                      const std::vector<Extern>& imports) {
    const ModuleData& m = module->data();
    Store::Impl& impl = store.impl();
    const StoreLimits& lim = store.limits();
    auto link_error = [](const Import& im, const std::string& why) {
        return RunError::failed("incompatible import type for `" + im.module + "::" + im.name + "`: " + why,
                                RunError::Kind::Link);
    };

    // Import types.
    for (size_t i = 0; i < m.imports.size(); ++i) {
        const Import& im = m.imports[i];
        const Extern& ex = imports[i];
        if (ex.kind != im.kind || !ex.item) return link_error(im, "wrong kind of import");
        switch (im.kind) {
            case ExternKind::Func: {
                auto* f = static_cast<FuncInst*>(ex.item);
                if (f->type_id != m.type_ids[im.type_index]) return link_error(im, "function types differ");
                break;
            }
            case ExternKind::Table: {
                auto* t = static_cast<TableInst*>(ex.item);
                if (t->elem != im.table.elem) return link_error(im, "table element types differ");
                if (!limits_match(t->items.size(), t->has_max, t->max, im.table.limits))
                    return link_error(im, "table limits do not match");
                break;
            }
            case ExternKind::Memory: {
                auto* mem = static_cast<MemoryInst*>(ex.item);
                if (!limits_match(mem->pages, mem->has_max, mem->max, im.memory))
                    return link_error(im, "memory limits do not match");
                if (!bounds_fit(impl, *mem)) return link_error(im, "the memory could not be allocated");
                break;
            }
            case ExternKind::Global: {
                auto* g = static_cast<GlobalInst*>(ex.item);
                if (g->type != im.global.type || g->mut != im.global.mut)
                    return link_error(im, "global types differ");
                break;
            }
        }
    }

    // Store limits.
    size_t new_tables = m.tables.size() - m.imported_tables;
    size_t new_memories = m.memories.size() - m.imported_memories;
    if (impl.instances.size() + 1 > lim.max_instances)
        return RunError::failed("instance count limit exceeded");
    if (impl.tables.size() + new_tables > lim.max_tables) return RunError::failed("table count limit exceeded");
    if (impl.memories.size() + new_memories > lim.max_memories)
        return RunError::failed("memory count limit exceeded");
    for (size_t i = m.imported_memories; i < m.memories.size(); ++i)
        if (uint64_t{m.memories[i].min} * 65536 > lim.max_memory_bytes)
            return RunError::failed("memory minimum size of " + std::to_string(m.memories[i].min) +
                                    " pages exceeds memory limits");
    for (size_t i = m.imported_tables; i < m.tables.size(); ++i)
        if (m.tables[i].limits.min > lim.max_table_elements || m.tables[i].limits.min > kMaxTableElements)
            return RunError::failed("table minimum size exceeds table limits");

    auto state = std::make_unique<Instance::State>();
    InstanceState& s = *state;
    s.module = module;
    s.data = &m;
    size_t imp_f = 0, imp_t = 0, imp_m = 0, imp_g = 0;
    s.funcs.resize(m.func_types.size());
    s.tables.resize(m.tables.size());
    s.memories.resize(m.memories.size());
    s.globals.resize(m.globals.size());
    for (size_t i = 0; i < m.imports.size(); ++i) {
        void* item = imports[i].item;
        switch (m.imports[i].kind) {
            case ExternKind::Func: s.funcs[imp_f++] = static_cast<FuncInst*>(item); break;
            case ExternKind::Table: s.tables[imp_t++] = static_cast<TableInst*>(item); break;
            case ExternKind::Memory: s.memories[imp_m++] = static_cast<MemoryInst*>(item); break;
            case ExternKind::Global: s.globals[imp_g++] = static_cast<GlobalInst*>(item); break;
        }
    }
    for (size_t i = m.imported_funcs; i < m.func_types.size(); ++i) {
        auto f = std::make_unique<FuncInst>();
        f->type = &m.types[m.func_types[i]];
        f->type_id = m.type_ids[m.func_types[i]];
        f->instance = &s;
        f->code = &m.funcs[i - m.imported_funcs];
        s.funcs[i] = f.get();
        impl.funcs.push_back(std::move(f));
    }
    for (size_t i = m.imported_tables; i < m.tables.size(); ++i) {
        const TableType& tt = m.tables[i];
        Extern e = store.new_table(tt.elem, tt.limits.min,
                                   tt.limits.has_max ? std::optional<uint32_t>(tt.limits.max) : std::nullopt);
        s.tables[i] = static_cast<TableInst*>(e.item);
    }
    for (size_t i = m.imported_memories; i < m.memories.size(); ++i) {
        const Limits& l = m.memories[i];
        Extern e = store.new_memory(l.min, l.has_max ? std::optional<uint32_t>(l.max) : std::nullopt);
        auto* mem = static_cast<MemoryInst*>(e.item);
        if (mem->pages != l.min || !bounds_fit(impl, *mem))
            return RunError::failed("could not allocate the module's memory");
        s.memories[i] = mem;
    }
    s.mem0 = s.memories.empty() ? nullptr : s.memories[0];
    s.native = NativeInstance{s.mem0, s.globals.data(), s.funcs.data(), &s};
    // Machine code checks bounds one way; a store that settled the other
    // way runs the module interpreted.
    if (m.native && (m.memories.empty() || native_guarded(*m.native) == (impl.bounds == Store::Impl::Bounds::Guarded))) {
        for (size_t i = m.imported_funcs; i < m.func_types.size(); ++i)
            s.funcs[i]->native = native_entry(*m.native, static_cast<uint32_t>(i - m.imported_funcs));
    }

    auto eval = [&](const ConstExpr& e) -> std::pair<uint64_t, uint64_t> {
        switch (e.kind) {
            case ConstExpr::Kind::Value: return {e.lo, e.hi};
            case ConstExpr::Kind::GlobalGet: return {s.globals[e.index]->lo, s.globals[e.index]->hi};
            case ConstExpr::Kind::RefFunc: return {reinterpret_cast<uint64_t>(s.funcs[e.index]), 0};
        }
        return {0, 0};
    };
    for (size_t i = m.imported_globals; i < m.globals.size(); ++i) {
        auto v = eval(m.global_inits[i - m.imported_globals]);
        Extern e = store.new_global(m.globals[i].type, m.globals[i].mut, Value{m.globals[i].type, v.first, v.second});
        s.globals[i] = static_cast<GlobalInst*>(e.item);
    }
    s.elems.resize(m.elems.size());
    for (size_t i = 0; i < m.elems.size(); ++i) {
        for (const ConstExpr& item : m.elems[i].items) s.elems[i].push_back(eval(item).first);
    }
    s.data_dropped.assign(m.datas.size(), false);

    auto owner = std::make_unique<Instance>(std::move(state));
    Instance* instance = owner.get();
    impl.instances.push_back(std::move(owner));

    // Active segments, in order; a segment out of bounds traps and leaves the
    // earlier writes in place.
    for (size_t i = 0; i < m.elems.size(); ++i) {
        const ElemSegment& seg = m.elems[i];
        if (seg.mode == ElemSegment::Mode::Active) {
            TableInst* t = s.tables[seg.table];
            uint32_t off = static_cast<uint32_t>(eval(seg.offset).first);
            const auto& items = s.elems[i];
            if (uint64_t{off} + items.size() > t->items.size())
                return RunError::trapped(TrapKind::TableOutOfBounds);
            std::copy(items.begin(), items.end(), t->items.begin() + off);
        }
        if (seg.mode != ElemSegment::Mode::Passive) s.elems[i].clear();
    }
    for (size_t i = 0; i < m.datas.size(); ++i) {
        const DataSegment& seg = m.datas[i];
        if (!seg.active) continue;
        MemoryInst* mem = s.memories[seg.memory];
        uint32_t off = static_cast<uint32_t>(eval(seg.offset).first);
        if (uint64_t{off} + seg.bytes.size() > mem->size) return RunError::trapped(TrapKind::MemoryOutOfBounds);
        if (!seg.bytes.empty()) std::memcpy(mem->data + off, seg.bytes.data(), seg.bytes.size());
        s.data_dropped[i] = true;
    }
    if (m.start >= 0) {
        auto r = invoke(store, s.funcs[m.start], {});
        if (!r.ok()) return r.error();
    }
    return instance;
}

}  // namespace

// ------------------------------------------------------------ linker

namespace {
struct LinkEntry {
    std::shared_ptr<const FuncType> type;  // host function when set
    HostFunc func;
    Extern item;                            // store-owned extern otherwise
};
}  // namespace

struct Linker::Impl {
    std::map<std::pair<std::string, std::string>, LinkEntry, std::less<>> entries;
};

struct InstancePre::Resolved {
    std::vector<LinkEntry> entries;
};

Linker::Linker(std::shared_ptr<const Engine> engine) : engine_(std::move(engine)), impl_(std::make_unique<Impl>()) {}
Linker::~Linker() = default;

void Linker::define_func(std::string module, std::string name, FuncType type, HostFunc func) {
    LinkEntry e;
    e.type = std::make_shared<const FuncType>(std::move(type));
    e.func = std::move(func);
    impl_->entries[{std::move(module), std::move(name)}] = std::move(e);
}

void Linker::define_extern(std::string module, std::string name, Extern item) {
    LinkEntry e;
    e.item = item;
    impl_->entries[{std::move(module), std::move(name)}] = std::move(e);
}

void Linker::define_instance(std::string module, Instance& instance) {
    for (const Export& e : instance.state().data->exports) {
        auto ex = instance.get_export(e.name);
        if (ex) define_extern(module, e.name, *ex);
    }
}

Result<std::shared_ptr<const InstancePre>> Linker::prelink(const std::shared_ptr<const Module>& module) const {
    auto resolved = std::make_shared<InstancePre::Resolved>();
    const ModuleData& m = module->data();
    for (const Import& im : m.imports) {
        auto it = impl_->entries.find(std::make_pair(im.module, im.name));
        if (it == impl_->entries.end())
            return fail("unknown import: `" + im.module + "::" + im.name + "` has not been defined");
        const LinkEntry& e = it->second;
        if (e.type) {
            if (im.kind != ExternKind::Func)
                return fail("incompatible import type for `" + im.module + "::" + im.name + "`");
            if (*e.type != m.types[im.type_index])
                return fail("incompatible import type for `" + im.module + "::" + im.name +
                            "`: function types differ");
        }
        resolved->entries.push_back(e);
    }
    return std::shared_ptr<const InstancePre>(std::make_shared<InstancePre>(module, std::move(resolved)));
}

Expected<Instance*> Linker::instantiate(Store& store, const std::shared_ptr<const Module>& module) const {
    auto pre = prelink(module);
    if (!pre.ok()) return RunError::failed(pre.error(), RunError::Kind::Link);
    return pre.value()->instantiate(store);
}

InstancePre::InstancePre(std::shared_ptr<const Module> module, std::shared_ptr<const Resolved> resolved)
    : module_(std::move(module)), resolved_(std::move(resolved)) {}
InstancePre::~InstancePre() = default;

Expected<Instance*> InstancePre::instantiate(Store& store) const {
    if (&store.engine() != module_->engine().get())
        return RunError::failed("the store and the module belong to different engines");
    std::vector<Extern> externs;
    externs.reserve(resolved_->entries.size());
    for (const LinkEntry& e : resolved_->entries) {
        if (e.type) {
            Extern f = store.new_host_func(*e.type, e.func);
            externs.push_back(f);
        } else {
            externs.push_back(e.item);
        }
    }
    try {
        return instantiate_with(store, module_, externs);
    } catch (const std::bad_alloc&) {
        return RunError::failed("out of host memory while instantiating");
    }
}

}  // namespace wm::wasm
