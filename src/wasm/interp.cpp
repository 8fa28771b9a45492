// The interpreter: one direct-threaded loop over the register form of
// internal.hpp. Values live in 64-bit slots of the store's stack (v128 takes
// two): each function's frame holds its parameters, locals and operand
// positions, and instructions name the slots they read and write. Callers
// wait in the store's frame list; memory bounds are checked per access.
//
// Invariant kept by every instruction and at every boundary: an i32 or f32
// slot holds its 32 bits zero-extended.

#include <bit>
#include <cmath>
#include <limits>
#include <mutex>

#include "internal.hpp"
#include "native_x64.hpp"

namespace wm::wasm {

[[noreturn]] void throw_trap(TrapKind kind) { throw TrapException{kind}; }

namespace {

#define WM_UNLIKELY(x) __builtin_expect(!!(x), 0)

inline float f32_of(uint64_t s) {
    uint32_t b = static_cast<uint32_t>(s);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}
inline double f64_of(uint64_t s) {
    double d;
    std::memcpy(&d, &s, 8);
    return d;
}
inline uint64_t bits_of(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
inline uint64_t bits_of(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}
template <class F>
F float_of(uint64_t s) {
    if constexpr (sizeof(F) == 4) return f32_of(s);
    else return f64_of(s);
}

// copysign on the bits (NaN payloads kept).
template <class F>
uint64_t copysign_bits(F a, F b) {
    constexpr uint64_t sign = uint64_t{1} << (sizeof(F) * 8 - 1);
    return (bits_of(a) & (sign - 1)) | (bits_of(b) & sign);
}


// Integer division and remainder with their traps, for uint32_t and uint64_t.
template <class U>
using Signed = std::make_signed_t<U>;
template <class U>
Signed<U> sgn(U v) { return static_cast<Signed<U>>(v); }
template <class U>
U div_s(U a, U b) {
    if (WM_UNLIKELY(b == 0)) throw_trap(TrapKind::IntegerDivideByZero);
    if (WM_UNLIKELY(sgn(a) == std::numeric_limits<Signed<U>>::min() && sgn(b) == -1))
        throw_trap(TrapKind::IntegerOverflow);
    return static_cast<U>(sgn(a) / sgn(b));
}
template <class U>
U div_u(U a, U b) {
    if (WM_UNLIKELY(b == 0)) throw_trap(TrapKind::IntegerDivideByZero);
    return a / b;
}
template <class U>
U rem_s(U a, U b) {
    if (WM_UNLIKELY(b == 0)) throw_trap(TrapKind::IntegerDivideByZero);
    if (sgn(b) == -1) return 0;
    return static_cast<U>(sgn(a) % sgn(b));
}
template <class U>
U rem_u(U a, U b) {
    if (WM_UNLIKELY(b == 0)) throw_trap(TrapKind::IntegerDivideByZero);
    return a % b;
}
// A shift count taken modulo the width.
template <class U>
int count(U b) { return static_cast<int>(b & (sizeof(U) * 8 - 1)); }

// Integer binary operators, i32 and i64 opcode with the expression over `a`
// and `b` (uint32_t or uint64_t). Comparisons come first; they also have
// branching forms.
#define WM_INT_COMPARES(X)          \
    X(0x46, 0x51, a == b)           \
    X(0x47, 0x52, a != b)           \
    X(0x48, 0x53, sgn(a) < sgn(b))  \
    X(0x49, 0x54, a < b)            \
    X(0x4A, 0x55, sgn(a) > sgn(b))  \
    X(0x4B, 0x56, a > b)            \
    X(0x4C, 0x57, sgn(a) <= sgn(b)) \
    X(0x4D, 0x58, a <= b)           \
    X(0x4E, 0x59, sgn(a) >= sgn(b)) \
    X(0x4F, 0x5A, a >= b)
#define WM_INT_ARITH(X)                         \
    X(0x6A, 0x7C, a + b)                        \
    X(0x6B, 0x7D, a - b)                        \
    X(0x6C, 0x7E, a * b)                        \
    X(0x6D, 0x7F, div_s(a, b))                  \
    X(0x6E, 0x80, div_u(a, b))                  \
    X(0x6F, 0x81, rem_s(a, b))                  \
    X(0x70, 0x82, rem_u(a, b))                  \
    X(0x71, 0x83, a & b)                        \
    X(0x72, 0x84, a | b)                        \
    X(0x73, 0x85, a ^ b)                        \
    X(0x74, 0x86, a << count(b))                \
    X(0x75, 0x87, sgn(a) >> count(b))           \
    X(0x76, 0x88, a >> count(b))                \
    X(0x77, 0x89, std::rotl(a, count(b)))       \
    X(0x78, 0x8A, std::rotr(a, count(b)))
// Float binary operators, f32 and f64 opcode with the expression over `a`
// and `b` (float or double) that gives the result's bits.
#define WM_FLOAT_BINARY(X)                              \
    X(0x5B, 0x61, a == b)                               \
    X(0x5C, 0x62, a != b)                               \
    X(0x5D, 0x63, a < b)                                \
    X(0x5E, 0x64, a > b)                                \
    X(0x5F, 0x65, a <= b)                               \
    X(0x60, 0x66, a >= b)                               \
    X(0x92, 0xA0, bits_of(a + b))                       \
    X(0x93, 0xA1, bits_of(a - b))                       \
    X(0x94, 0xA2, bits_of(a * b))                       \
    X(0x95, 0xA3, bits_of(a / b))                       \
    X(0x96, 0xA4, bits_of(fmin_wasm(a, b)))             \
    X(0x97, 0xA5, bits_of(fmax_wasm(a, b)))             \
    X(0x98, 0xA6, copysign_bits(a, b))
// Unary operators over the raw slot `x`, giving the new slot value.
#define WM_UNARY(X)                                                                                        \
    X(0x45, static_cast<uint32_t>(x) == 0)                                                                 \
    X(0x50, x == 0)                                                                                        \
    X(0x67, static_cast<uint64_t>(std::countl_zero(static_cast<uint32_t>(x))))                             \
    X(0x68, static_cast<uint64_t>(std::countr_zero(static_cast<uint32_t>(x))))                             \
    X(0x69, static_cast<uint64_t>(std::popcount(static_cast<uint32_t>(x))))                                \
    X(0x79, static_cast<uint64_t>(std::countl_zero(x)))                                                    \
    X(0x7A, static_cast<uint64_t>(std::countr_zero(x)))                                                    \
    X(0x7B, static_cast<uint64_t>(std::popcount(x)))                                                       \
    X(0x8B, x & 0x7FFFFFFFu)                                                                               \
    X(0x8C, (x ^ 0x80000000u) & 0xFFFFFFFFu)                                                               \
    X(0x8D, f32_unary(x, [](float a) { return std::ceil(a); }))                                            \
    X(0x8E, f32_unary(x, [](float a) { return std::floor(a); }))                                           \
    X(0x8F, f32_unary(x, [](float a) { return std::trunc(a); }))                                           \
    X(0x90, f32_unary(x, [](float a) { return std::nearbyint(a); }))                                       \
    X(0x91, bits_of(std::sqrt(f32_of(x))))                                                                 \
    X(0x99, x & 0x7FFFFFFFFFFFFFFFull)                                                                     \
    X(0x9A, x ^ 0x8000000000000000ull)                                                                     \
    X(0x9B, f64_unary(x, [](double a) { return std::ceil(a); }))                                           \
    X(0x9C, f64_unary(x, [](double a) { return std::floor(a); }))                                          \
    X(0x9D, f64_unary(x, [](double a) { return std::trunc(a); }))                                          \
    X(0x9E, f64_unary(x, [](double a) { return std::nearbyint(a); }))                                      \
    X(0x9F, bits_of(std::sqrt(f64_of(x))))                                                                 \
    X(0xA7, static_cast<uint32_t>(x))                                                                      \
    X(0xA8, static_cast<uint32_t>(trunc_checked<int32_t>(f32_of(x), -2147483904.0f, 2147483648.0f)))      \
    X(0xA9, trunc_checked<uint32_t>(f32_of(x), -1.0f, 4294967296.0f))                                      \
    X(0xAA, static_cast<uint32_t>(trunc_checked<int32_t>(f64_of(x), -2147483649.0, 2147483648.0)))        \
    X(0xAB, trunc_checked<uint32_t>(f64_of(x), -1.0, 4294967296.0))                                        \
    X(0xAC, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(x))))                          \
    X(0xAD, static_cast<uint32_t>(x))                                                                      \
    X(0xAE, static_cast<uint64_t>(                                                                         \
                trunc_checked<int64_t>(f32_of(x), -9223373136366403584.0f, 9223372036854775808.0f)))       \
    X(0xAF, trunc_checked<uint64_t>(f32_of(x), -1.0f, 18446744073709551616.0f))                            \
    X(0xB0, static_cast<uint64_t>(                                                                         \
                trunc_checked<int64_t>(f64_of(x), -9223372036854777856.0, 9223372036854775808.0)))         \
    X(0xB1, trunc_checked<uint64_t>(f64_of(x), -1.0, 18446744073709551616.0))                              \
    X(0xB2, bits_of(static_cast<float>(static_cast<int32_t>(x))))                                          \
    X(0xB3, bits_of(static_cast<float>(static_cast<uint32_t>(x))))                                         \
    X(0xB4, bits_of(static_cast<float>(static_cast<int64_t>(x))))                                          \
    X(0xB5, bits_of(static_cast<float>(x)))                                                                \
    X(0xB6, bits_of(static_cast<float>(f64_of(x))))                                                        \
    X(0xB7, bits_of(static_cast<double>(static_cast<int32_t>(x))))                                         \
    X(0xB8, bits_of(static_cast<double>(static_cast<uint32_t>(x))))                                        \
    X(0xB9, bits_of(static_cast<double>(static_cast<int64_t>(x))))                                         \
    X(0xBA, bits_of(static_cast<double>(x)))                                                               \
    X(0xBB, bits_of(static_cast<double>(f32_of(x))))                                                       \
    X(0xBC, x)                                                                                             \
    X(0xBD, x)                                                                                             \
    X(0xBE, x)                                                                                             \
    X(0xBF, x)                                                                                             \
    X(0xC0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(x))))                           \
    X(0xC1, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(x))))                          \
    X(0xC2, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(x))))                           \
    X(0xC3, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(x))))                          \
    X(0xC4, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(x))))
// Loads: opcode, memory type, conversion to the slot value.
#define WM_LOADS(X)                                                       \
    X(0x28, uint32_t, static_cast<uint64_t>)                              \
    X(0x29, uint64_t, static_cast<uint64_t>)                              \
    X(0x2A, uint32_t, static_cast<uint64_t>)                              \
    X(0x2B, uint64_t, static_cast<uint64_t>)                              \
    X(0x2C, int8_t, static_cast<uint32_t>)                                \
    X(0x2D, uint8_t, static_cast<uint64_t>)                               \
    X(0x2E, int16_t, static_cast<uint32_t>)                               \
    X(0x2F, uint16_t, static_cast<uint64_t>)                              \
    X(0x30, int8_t, static_cast<uint64_t>)                                \
    X(0x31, uint8_t, static_cast<uint64_t>)                               \
    X(0x32, int16_t, static_cast<uint64_t>)                               \
    X(0x33, uint16_t, static_cast<uint64_t>)                              \
    X(0x34, int32_t, static_cast<uint64_t>)                               \
    X(0x35, uint32_t, static_cast<uint64_t>)
#define WM_STORES(X) \
    X(0x36, uint32_t) \
    X(0x37, uint64_t) \
    X(0x38, uint32_t) \
    X(0x39, uint64_t) \
    X(0x3A, uint8_t)  \
    X(0x3B, uint16_t) \
    X(0x3C, uint8_t)  \
    X(0x3D, uint16_t) \
    X(0x3E, uint32_t)

template <class Fn>
inline uint64_t f32_unary(uint64_t x, Fn fn) {
    float a = f32_of(x);
    return bits_of(a != a ? a + a : fn(a));
}
template <class Fn>
inline uint64_t f64_unary(uint64_t x, Fn fn) {
    double a = f64_of(x);
    return bits_of(a != a ? a + a : fn(a));
}

inline uint64_t imm64(const uint32_t* p) {
    return static_cast<uint64_t>(p[0]) | (static_cast<uint64_t>(p[1]) << 32);
}
// An immediate of type U (one cell, or two for 64 bits) and its cells.
template <class U>
U imm_of(const uint32_t* p) {
    if constexpr (sizeof(U) == 8) return imm64(p);
    else return *p;
}
template <class U>
constexpr uint32_t cells_of = sizeof(U) / 4;

}  // namespace

// Calls host function `callee` with its arguments at `base`, where its
// results go; `held` frames of the running call count towards the depth.
[[gnu::noinline]] void call_host(Store& store, FuncInst* callee, InstanceState* inst, uint64_t* base, uint32_t held,
                                 uint64_t* stack_end) {
    Store::Impl& impl = store.impl();
    const FuncType& ft = *callee->type;
    constexpr size_t kInline = 16;
    Value arg_buf[kInline], result_buf[kInline];
    std::vector<Value> arg_heap, result_heap;
    std::span<Value> argv, results;
    if (ft.params.size() <= kInline) {
        argv = {arg_buf, ft.params.size()};
    } else {
        arg_heap.resize(ft.params.size());
        argv = arg_heap;
    }
    if (ft.results.size() <= kInline) {
        results = {result_buf, ft.results.size()};
    } else {
        result_heap.resize(ft.results.size());
        results = result_heap;
    }
    uint64_t* p = base;
    for (size_t i = 0; i < argv.size(); ++i) {
        ValType t = ft.params[i];
        argv[i].type = t;
        argv[i].lo = (t == ValType::I32 || t == ValType::F32) ? static_cast<uint32_t>(*p) : *p;
        argv[i].hi = t == ValType::V128 ? p[1] : 0;
        p += slots_of(t);
    }
    uint32_t in_slots = static_cast<uint32_t>(p - base);
    uint32_t out_slots = 0;
    for (size_t i = 0; i < results.size(); ++i) {
        results[i] = Value{ft.results[i], 0, 0};
        out_slots += slots_of(ft.results[i]);
    }
    uint64_t* top = base + std::max(in_slots, out_slots);
    if (WM_UNLIKELY(top + 2 > stack_end)) throw_trap(TrapKind::CallStackExhausted);
    uint64_t* saved_sp = impl.sp;
    impl.sp = top;
    impl.depth += held;
    Caller caller(store, inst);
    try {
        callee->host(caller, std::span<const Value>(argv.data(), argv.size()), results);
    } catch (...) {
        impl.depth -= held;
        impl.sp = saved_sp;
        throw;
    }
    impl.depth -= held;
    impl.sp = saved_sp;
    p = base;
    for (size_t i = 0; i < results.size(); ++i) {
        ValType t = ft.results[i];
        *p = (t == ValType::I32 || t == ValType::F32) ? static_cast<uint32_t>(results[i].lo) : results[i].lo;
        if (t == ValType::V128) p[1] = results[i].hi;
        p += slots_of(t);
    }
}

namespace {

// The interpreter loop. With kGuarded, the memories of the store are guarded
// (their bounds left to the fault handler) and `guard` is this thread's
// current guard frame.
template <bool kGuarded>
[[gnu::noinline]] void run(Store& store, FuncInst* entry, uint64_t* args, GuardFrame* guard, uint64_t* fuel,
                           const uint64_t* deadline) {
    // The dispatch table, filled on first use (labels are local to this
    // function).
    static const void* kDispatch[OP_COUNT];
    static bool table_ready = false;
    if (WM_UNLIKELY(!__atomic_load_n(&table_ready, __ATOMIC_ACQUIRE))) {
        static std::mutex mu;
        std::lock_guard<std::mutex> lock(mu);
        if (!table_ready) {
            for (auto& t : kDispatch) t = &&L_invalid;
#define FILL(opc, ...) kDispatch[opc] = &&L_##opc;
#define FILL2(o32, o64, expr) FILL(o32) FILL(o64)
#define FILL_INT(o32, o64, expr)                                                             \
    FILL(o32) FILL(o64) kDispatch[OP_I32_IMM + o32] = &&L_IMM_##o32;                         \
    kDispatch[OP_I64_IMM + o64] = &&L_IMM_##o64;
#define FILL_JUMPS(o32, o64, expr)                                                           \
    kDispatch[OP_JMP_IF_CMP + o32] = &&L_JS_##o32; kDispatch[OP_JMP_IF_CMP + o64] = &&L_JS_##o64; \
    kDispatch[OP_JMP_IF_CMP_IMM + o32] = &&L_JI_##o32;                                       \
    kDispatch[OP_JMP_IF_CMP_IMM + o64] = &&L_JI_##o64;
            WM_INT_COMPARES(FILL_INT) WM_INT_ARITH(FILL_INT) WM_INT_COMPARES(FILL_JUMPS)
            WM_FLOAT_BINARY(FILL2) WM_UNARY(FILL) WM_LOADS(FILL) WM_STORES(FILL)
#define FILL_ADDR(opc, ...) kDispatch[OP_ADDR_ADD + opc - 0x28] = &&L_A_##opc;
#define FILL_ABS(opc, ...) kDispatch[OP_ADDR_ABS + opc - 0x28] = &&L_ABS_##opc;
#define FILL_EXPR(o32, ...) \
    kDispatch[OP_CMP_EXPR + o32] = &&L_CX_##o32; kDispatch[OP_JMP_IF_CMP_EXPR + o32] = &&L_JX_##o32;
            WM_LOADS(FILL_ADDR) WM_STORES(FILL_ADDR) WM_LOADS(FILL_ABS) WM_STORES(FILL_ABS)
            WM_INT_COMPARES(FILL_EXPR)
#undef FILL_ADDR
#undef FILL_ABS
#undef FILL_EXPR
#undef FILL
#undef FILL2
#undef FILL_INT
#undef FILL_JUMPS
            kDispatch[OP_UNREACHABLE] = &&L_OP_UNREACHABLE;
            kDispatch[0x3F] = &&L_0x3F;
            kDispatch[0x40] = &&L_0x40;
#define FILL_OP(name) kDispatch[name] = &&L_##name;
            FILL_OP(OP_JMP) FILL_OP(OP_JMP_IF) FILL_OP(OP_JMP_IFNOT) FILL_OP(OP_BR) FILL_OP(OP_BR_IF)
            FILL_OP(OP_BR_TABLE) FILL_OP(OP_RETURN) FILL_OP(OP_RETURN0) FILL_OP(OP_RETURN1) FILL_OP(OP_CALL)
            FILL_OP(OP_CALL_INDIRECT) FILL_OP(OP_CHECK) FILL_OP(OP_SELECT) FILL_OP(OP_SELECT2) FILL_OP(OP_MOV)
            FILL_OP(OP_MOV2) FILL_OP(OP_GGET) FILL_OP(OP_GSET) FILL_OP(OP_GGET2) FILL_OP(OP_GSET2)
            FILL_OP(OP_CONST32) FILL_OP(OP_CONST64) FILL_OP(OP_CONST128) FILL_OP(OP_REF_IS_NULL)
            FILL_OP(OP_REF_FUNC) FILL_OP(OP_TABLE_GET) FILL_OP(OP_TABLE_SET) FILL_OP(OP_TABLE_SIZE)
            FILL_OP(OP_TABLE_GROW) FILL_OP(OP_TABLE_FILL) FILL_OP(OP_TABLE_COPY) FILL_OP(OP_TABLE_INIT)
            FILL_OP(OP_ELEM_DROP) FILL_OP(OP_MEMORY_INIT) FILL_OP(OP_DATA_DROP) FILL_OP(OP_MEMORY_COPY)
            FILL_OP(OP_MEMORY_FILL) FILL_OP(OP_TRUNC_SAT) FILL_OP(OP_V128_LOAD) FILL_OP(OP_V128_STORE)
            FILL_OP(OP_V128_LOAD_EXT) FILL_OP(OP_V128_LOAD_SPLAT) FILL_OP(OP_V128_LOAD_ZERO)
            FILL_OP(OP_V128_LOAD_LANE) FILL_OP(OP_V128_STORE_LANE) FILL_OP(OP_SIMD_UN) FILL_OP(OP_SIMD_BIN)
            FILL_OP(OP_SIMD_TERN) FILL_OP(OP_SIMD_TEST) FILL_OP(OP_SIMD_SHIFT) FILL_OP(OP_SIMD_SPLAT)
            FILL_OP(OP_SIMD_EXTRACT) FILL_OP(OP_SIMD_REPLACE) FILL_OP(OP_SHUFFLE) FILL_OP(OP_ADD_AND)
#undef FILL_OP
#define FILL_PAIR(first, second, op) \
    kDispatch[OP_FUSED + uint32_t{FF_##first} * kFuseSecondCount + FS_##second] = &&L_F_##first##_##second;
#define FILL_PAIRS(unused, first, op) WM_FUSE_SECOND(FILL_PAIR, first)
            WM_FUSE_FIRST(FILL_PAIRS, _)
#undef FILL_PAIRS
#undef FILL_PAIR
            __atomic_store_n(&table_ready, true, __ATOMIC_RELEASE);
        }
    }

    Store::Impl& impl = store.impl();
    const EngineConfig& cfg = store.engine().config();
    const std::atomic<uint64_t>& epoch = store.engine().epoch_counter();
    const bool check_epoch = cfg.epoch_interruption;
    const bool check_fuel = cfg.fuel;
    uint64_t* const stack_end = impl.stack.get() + impl.stack_slots;
    // Caller frames of this run go to impl.frames from index `base_depth`;
    // the run may hold at most `max_depth` - 1 of them.
    const size_t base_depth = impl.depth;
    const size_t max_depth = cfg.max_call_depth > base_depth ? cfg.max_call_depth - base_depth : 0;
    const size_t frame_limit = base_depth + max_depth;  // index bound in impl.frames
    if (impl.frames.size() < std::min<size_t>(frame_limit, base_depth + 64))
        impl.frames.resize(std::min<size_t>(frame_limit, base_depth + 64));
    CallFrame* fr = impl.frames.data() + base_depth;  // next free caller frame
    CallFrame* frames_base = fr;
    CallFrame* frames_end = impl.frames.data() + std::min(impl.frames.size(), frame_limit > 0 ? frame_limit - 1 : 0);

    const CompiledFunc* cf = entry->code;
    InstanceState* inst = entry->instance;
    uint64_t* fp = args;
    if (WM_UNLIKELY(max_depth == 0 || fp + cf->max_slots > stack_end)) throw_trap(TrapKind::CallStackExhausted);
    for (uint32_t i = 0; i < cf->local_slots; ++i) fp[cf->param_slots + i] = 0;
    const uint32_t* pc = cf->code.data();
    uint64_t* sp = nullptr;  // stack-form instructions only
    uint8_t* mbase = nullptr;
    uint64_t msize = 0;
#define LOAD_MEM()                               \
    do {                                         \
        MemoryInst* m_ = inst->mem0;             \
        mbase = m_ ? m_->data : nullptr;         \
        msize = m_ ? m_->size : 0;               \
        if constexpr (kGuarded) guard->base = mbase; \
    } while (0)
    LOAD_MEM();
    FuncInst* callee = nullptr;
    uint64_t* call_base = nullptr;
    (void)guard;

#define TRAP(k) throw_trap(TrapKind::k)
#define NEXT() goto* kDispatch[*pc]
#define SKIP(n)  \
    do {         \
        pc += (n); \
        NEXT();  \
    } while (0)
#define S(i) fp[pc[i]]
// Jumps by the offset in cell `at`; going back to a loop runs its check.
#define TAKE(at)                                                   \
    do {                                                           \
        const uint32_t* at_ = (at);                                \
        int32_t off_ = static_cast<int32_t>(*at_);                 \
        pc = at_ + off_;                                           \
        if (off_ < 0) LOOP_CHECK();                                \
        NEXT();                                                    \
    } while (0)
#define LOOP_CHECK()                                                                          \
    do {                                                                                      \
        if (check_epoch && WM_UNLIKELY(epoch.load(std::memory_order_relaxed) >= *deadline)) \
            TRAP(Interrupt);                                                                  \
        if (check_fuel) {                                                                     \
            if (WM_UNLIKELY(*fuel == 0)) TRAP(OutOfFuel);                                     \
            --*fuel;                                                                          \
        }                                                                                     \
    } while (0)

    NEXT();

    // ---------------------------------------------------------------- numeric
// Each integer operator as register-register, register-immediate and (for
// comparisons) compare-and-branch forms, for i32 (U = uint32_t) and i64.
#define BIN_T(opc, U, expr)                                              \
    L_##opc : {                                                          \
        U a = static_cast<U>(S(2)), b = static_cast<U>(S(3));            \
        S(1) = static_cast<U>(expr);                                     \
        SKIP(4);                                                         \
    }                                                                    \
    L_IMM_##opc : {                                                      \
        U a = static_cast<U>(S(2)), b = imm_of<U>(pc + 3);               \
        S(1) = static_cast<U>(expr);                                     \
        SKIP(3 + cells_of<U>);                                           \
    }
#define BIN_INT(o32, o64, expr) BIN_T(o32, uint32_t, expr) BIN_T(o64, uint64_t, expr)
#define JUMP_T(opc, U, expr)                                             \
    L_JS_##opc : {                                                       \
        U a = static_cast<U>(S(1)), b = static_cast<U>(S(2));            \
        if (expr) TAKE(pc + 3);                                          \
        SKIP(4);                                                         \
    }                                                                    \
    L_JI_##opc : {                                                       \
        U a = static_cast<U>(S(1)), b = imm_of<U>(pc + 2);               \
        if (expr) TAKE(pc + 2 + cells_of<U>);                            \
        SKIP(3 + cells_of<U>);                                           \
    }
#define JUMP_INT(o32, o64, expr) JUMP_T(o32, uint32_t, expr) JUMP_T(o64, uint64_t, expr)
// i32 comparisons of ((a + add) & mask) with a constant.
#define CMP_EXPR(opc, o64, expr)                                               \
    L_CX_##opc : {                                                             \
        uint32_t a = (static_cast<uint32_t>(S(2)) + pc[3]) & pc[4], b = pc[5]; \
        S(1) = static_cast<uint32_t>(expr);                                    \
        SKIP(6);                                                               \
    }                                                                          \
    L_JX_##opc : {                                                             \
        uint32_t a = (static_cast<uint32_t>(S(1)) + pc[2]) & pc[3], b = pc[4]; \
        if (expr) TAKE(pc + 5);                                                \
        SKIP(6);                                                               \
    }
#define BIN_FT(opc, F, expr)                                 \
    L_##opc : {                                              \
        F a = float_of<F>(S(2)), b = float_of<F>(S(3));      \
        S(1) = static_cast<uint64_t>(expr);                  \
        SKIP(4);                                             \
    }
#define BIN_FLOAT(o32, o64, expr) BIN_FT(o32, float, expr) BIN_FT(o64, double, expr)
#define UNARY(opc, expr)                    \
    L_##opc : {                             \
        uint64_t x = S(2);                  \
        S(1) = static_cast<uint64_t>(expr); \
        SKIP(3);                            \
    }
    WM_INT_COMPARES(BIN_INT)
    WM_INT_ARITH(BIN_INT)
    WM_INT_COMPARES(JUMP_INT)
    WM_INT_COMPARES(CMP_EXPR)
    WM_FLOAT_BINARY(BIN_FLOAT)
    WM_UNARY(UNARY)

    // ---------------------------------------------------------------- memory
// Scalar loads and stores check bounds themselves unless the memory is
// guarded.
#define BOUNDS(ea, n) \
    if (!kGuarded && WM_UNLIKELY((ea) + (n) > msize)) TRAP(MemoryOutOfBounds)
// A load of T at `ea` into S(1), or a store of S(value) there; `cells`
// is the instruction's length.
#define LOAD_AT(T, CAST, ea, cells)            \
    {                                          \
        uint64_t at_ = (ea);                   \
        BOUNDS(at_, sizeof(T));                \
        T v;                                   \
        std::memcpy(&v, mbase + at_, sizeof(T)); \
        S(1) = CAST(v);                        \
        SKIP(cells);                           \
    }
#define STORE_AT(T, value, ea, cells)          \
    {                                          \
        uint64_t at_ = (ea);                   \
        BOUNDS(at_, sizeof(T));                \
        T v = static_cast<T>(S(value));        \
        std::memcpy(mbase + at_, &v, sizeof(T)); \
        SKIP(cells);                           \
    }
// The address forms: slot + offset, (slot + constant) + offset, constant.
#define ADDR(slot, offset) (static_cast<uint64_t>(static_cast<uint32_t>(S(slot))) + pc[offset])
#define ADDR_ADD(slot) (static_cast<uint64_t>(static_cast<uint32_t>(S(slot)) + pc[slot + 1]) + pc[4])
#define LOADS(opc, T, CAST)                                \
    L_##opc : LOAD_AT(T, CAST, ADDR(2, 3), 4)              \
    L_A_##opc : LOAD_AT(T, CAST, ADDR_ADD(2), 5)           \
    L_ABS_##opc : LOAD_AT(T, CAST, uint64_t{pc[2]}, 3)
#define STORES(opc, T)                                     \
    L_##opc : STORE_AT(T, 2, ADDR(1, 3), 4)                \
    L_A_##opc : STORE_AT(T, 3, ADDR_ADD(1), 5)             \
    L_ABS_##opc : STORE_AT(T, 2, uint64_t{pc[1]}, 3)
    WM_LOADS(LOADS)
    WM_STORES(STORES)
L_0x3F:
    S(1) = inst->mem0->pages;
    SKIP(2);
L_0x40: {
    uint32_t n = static_cast<uint32_t>(S(2));
    S(1) = static_cast<uint32_t>(inst->mem0->grow(n, store.limits().max_memory_bytes));
    LOAD_MEM();
    SKIP(3);
}

    // ---------------------------------------------------------------- control
L_OP_UNREACHABLE:
    TRAP(Unreachable);
L_invalid:
    TRAP(Unreachable);
L_OP_JMP:
    TAKE(pc + 1);
L_OP_JMP_IF:
    if (static_cast<uint32_t>(S(1))) TAKE(pc + 2);
    SKIP(3);
L_OP_JMP_IFNOT:
    if (!static_cast<uint32_t>(S(1))) TAKE(pc + 2);
    SKIP(3);
L_OP_BR_IF:
    if (!static_cast<uint32_t>(S(1))) SKIP(6);
    pc++;
L_OP_BR: {
    uint64_t* dst = fp + pc[2];
    const uint64_t* src = fp + pc[3];
    for (uint32_t i = 0, k = pc[4]; i < k; ++i) dst[i] = src[i];
    TAKE(pc + 1);
}
L_OP_BR_TABLE: {
    uint32_t i = static_cast<uint32_t>(S(1)) + pc[2];
    const uint64_t* src = fp + pc[3];
    uint32_t k = pc[4], n = pc[5];
    if (i > n) i = n;
    const uint32_t* e = pc + 6 + 2 * i;
    uint64_t* dst = fp + e[1];
    if (dst != src)
        for (uint32_t j = 0; j < k; ++j) dst[j] = src[j];
    TAKE(e);
}
L_OP_RETURN1:
    fp[0] = S(1);
    goto do_return;
L_OP_RETURN: {
    const uint64_t* src = fp + pc[1];
    for (uint32_t i = 0, k = pc[2]; i < k; ++i) fp[i] = src[i];
}
L_OP_RETURN0:
do_return:
    if (fr == frames_base) return;
    --fr;
    pc = fr->pc;
    fp = fr->fp;
    if (fr->inst != inst) {
        inst = fr->inst;
        LOAD_MEM();
    }
    NEXT();
L_OP_CALL:
    callee = inst->funcs[pc[1]];
    call_base = fp + pc[2];
    pc += 3;
    goto do_call;
L_OP_CALL_INDIRECT: {
    TableInst* t = inst->tables[pc[2]];
    uint32_t i = static_cast<uint32_t>(S(3));
    if (WM_UNLIKELY(i >= t->items.size())) TRAP(TableOutOfBounds);
    callee = reinterpret_cast<FuncInst*>(t->items[i]);
    if (WM_UNLIKELY(!callee)) TRAP(UninitializedElement);
    if (WM_UNLIKELY(callee->type_id != pc[1])) TRAP(IndirectCallTypeMismatch);
    call_base = fp + pc[4];
    pc += 5;
    goto do_call;
}
L_OP_CHECK:
    if (check_epoch && WM_UNLIKELY(epoch.load(std::memory_order_relaxed) >= *deadline)) TRAP(Interrupt);
    if (check_fuel) {
        if (WM_UNLIKELY(*fuel == 0)) TRAP(OutOfFuel);
        --*fuel;
    }
    SKIP(1);
L_OP_SELECT:
    S(1) = static_cast<uint32_t>(S(4)) ? S(2) : S(3);
    SKIP(5);
L_OP_SELECT2: {
    const uint64_t* v = static_cast<uint32_t>(S(4)) ? fp + pc[2] : fp + pc[3];
    uint64_t lo = v[0], hi = v[1];
    fp[pc[1]] = lo;
    fp[pc[1] + 1] = hi;
    SKIP(5);
}
L_OP_MOV:
    S(1) = S(2);
    SKIP(3);
L_OP_ADD_AND:
    S(1) = (static_cast<uint32_t>(S(2)) + pc[3]) & pc[4];
    SKIP(5);
L_OP_MOV2: {
    uint64_t lo = fp[pc[2]], hi = fp[pc[2] + 1];
    fp[pc[1]] = lo;
    fp[pc[1] + 1] = hi;
    SKIP(3);
}
L_OP_GGET:
    S(1) = inst->globals[pc[2]]->lo;
    SKIP(3);
L_OP_GSET:
    inst->globals[pc[2]]->lo = S(1);
    SKIP(3);
L_OP_GGET2: {
    GlobalInst* g = inst->globals[pc[2]];
    fp[pc[1]] = g->lo;
    fp[pc[1] + 1] = g->hi;
    SKIP(3);
}
L_OP_GSET2: {
    GlobalInst* g = inst->globals[pc[2]];
    g->lo = fp[pc[1]];
    g->hi = fp[pc[1] + 1];
    SKIP(3);
}
L_OP_CONST32:
    S(1) = pc[2];
    SKIP(3);
L_OP_CONST64:
    S(1) = imm64(pc + 2);
    SKIP(4);
L_OP_CONST128:
    fp[pc[1]] = imm64(pc + 2);
    fp[pc[1] + 1] = imm64(pc + 4);
    SKIP(6);

    // ------------------------------------------------------- stack form
    // These start with `top`, the slot above their operands, and then work
    // on `sp` like a stack machine.
#define STACK_FORM() \
    sp = fp + pc[1]; \
    pc += 2
L_OP_REF_IS_NULL:
    STACK_FORM();
    sp[-1] = sp[-1] == 0 ? 1 : 0;
    NEXT();
L_OP_REF_FUNC:
    STACK_FORM();
    *sp++ = reinterpret_cast<uint64_t>(inst->funcs[*pc++]);
    NEXT();
L_OP_TABLE_GET: {
    STACK_FORM();
    TableInst* t = inst->tables[*pc++];
    uint32_t i = static_cast<uint32_t>(sp[-1]);
    if (WM_UNLIKELY(i >= t->items.size())) TRAP(TableOutOfBounds);
    sp[-1] = t->items[i];
    NEXT();
}
L_OP_TABLE_SET: {
    STACK_FORM();
    TableInst* t = inst->tables[*pc++];
    uint32_t i = static_cast<uint32_t>(sp[-2]);
    if (WM_UNLIKELY(i >= t->items.size())) TRAP(TableOutOfBounds);
    t->items[i] = sp[-1];
    NEXT();
}
L_OP_TABLE_SIZE:
    STACK_FORM();
    *sp = static_cast<uint32_t>(inst->tables[*pc++]->items.size());
    NEXT();
L_OP_TABLE_GROW: {
    STACK_FORM();
    TableInst* t = inst->tables[*pc++];
    uint32_t n = static_cast<uint32_t>(sp[-1]);
    uint64_t init = sp[-2];
    sp--;
    uint64_t old = t->items.size();
    uint64_t limit = t->has_max ? t->max : UINT32_MAX;
    if (store.limits().max_table_elements < limit) limit = store.limits().max_table_elements;
    if (kMaxTableElements < limit) limit = kMaxTableElements;
    if (old + n > limit) {
        sp[-1] = static_cast<uint32_t>(-1);
    } else {
        try {
            t->items.resize(old + n, init);
            sp[-1] = static_cast<uint32_t>(old);
        } catch (const std::bad_alloc&) {
            sp[-1] = static_cast<uint32_t>(-1);
        }
    }
    NEXT();
}
L_OP_TABLE_FILL: {
    STACK_FORM();
    TableInst* t = inst->tables[*pc++];
    uint32_t n = static_cast<uint32_t>(sp[-1]);
    uint64_t v = sp[-2];
    uint32_t i = static_cast<uint32_t>(sp[-3]);
    if (WM_UNLIKELY(static_cast<uint64_t>(i) + n > t->items.size())) TRAP(TableOutOfBounds);
    for (uint32_t j = 0; j < n; ++j) t->items[i + j] = v;
    NEXT();
}
L_OP_TABLE_COPY: {
    STACK_FORM();
    TableInst* dt = inst->tables[pc[0]];
    TableInst* st = inst->tables[pc[1]];
    pc += 2;
    uint32_t n = static_cast<uint32_t>(sp[-1]);
    uint32_t s = static_cast<uint32_t>(sp[-2]);
    uint32_t d = static_cast<uint32_t>(sp[-3]);
    if (WM_UNLIKELY(static_cast<uint64_t>(s) + n > st->items.size() ||
                    static_cast<uint64_t>(d) + n > dt->items.size()))
        TRAP(TableOutOfBounds);
    if (n) std::memmove(dt->items.data() + d, st->items.data() + s, n * sizeof(uint64_t));
    NEXT();
}
L_OP_TABLE_INIT: {
    STACK_FORM();
    const std::vector<uint64_t>& seg = inst->elems[pc[0]];
    TableInst* t = inst->tables[pc[1]];
    pc += 2;
    uint32_t n = static_cast<uint32_t>(sp[-1]);
    uint32_t s = static_cast<uint32_t>(sp[-2]);
    uint32_t d = static_cast<uint32_t>(sp[-3]);
    if (WM_UNLIKELY(static_cast<uint64_t>(s) + n > seg.size() ||
                    static_cast<uint64_t>(d) + n > t->items.size()))
        TRAP(TableOutOfBounds);
    for (uint32_t j = 0; j < n; ++j) t->items[d + j] = seg[s + j];
    NEXT();
}
L_OP_ELEM_DROP:
    STACK_FORM();
    inst->elems[*pc++].clear();
    NEXT();
L_OP_MEMORY_INIT: {
    STACK_FORM();
    uint32_t segi = *pc++;
    const std::vector<uint8_t>& bytes = inst->data->datas[segi].bytes;
    uint64_t seg_size = inst->data_dropped[segi] ? 0 : bytes.size();
    uint32_t n = static_cast<uint32_t>(sp[-1]);
    uint32_t s = static_cast<uint32_t>(sp[-2]);
    uint32_t d = static_cast<uint32_t>(sp[-3]);
    if (WM_UNLIKELY(static_cast<uint64_t>(s) + n > seg_size || static_cast<uint64_t>(d) + n > msize))
        TRAP(MemoryOutOfBounds);
    if (n) std::memcpy(mbase + d, bytes.data() + s, n);
    NEXT();
}
L_OP_DATA_DROP:
    STACK_FORM();
    inst->data_dropped[*pc++] = true;
    NEXT();
L_OP_MEMORY_COPY: {
    STACK_FORM();
    uint32_t n = static_cast<uint32_t>(sp[-1]);
    uint32_t s = static_cast<uint32_t>(sp[-2]);
    uint32_t d = static_cast<uint32_t>(sp[-3]);
    if (WM_UNLIKELY(static_cast<uint64_t>(s) + n > msize || static_cast<uint64_t>(d) + n > msize))
        TRAP(MemoryOutOfBounds);
    if (n) std::memmove(mbase + d, mbase + s, n);
    NEXT();
}
L_OP_MEMORY_FILL: {
    STACK_FORM();
    uint32_t n = static_cast<uint32_t>(sp[-1]);
    uint8_t v = static_cast<uint8_t>(sp[-2]);
    uint32_t d = static_cast<uint32_t>(sp[-3]);
    if (WM_UNLIKELY(static_cast<uint64_t>(d) + n > msize)) TRAP(MemoryOutOfBounds);
    if (n) std::memset(mbase + d, v, n);
    NEXT();
}
L_OP_TRUNC_SAT: {
    STACK_FORM();
    uint64_t x = sp[-1];
    switch (*pc++) {
        case 0: sp[-1] = static_cast<uint32_t>(trunc_sat<int32_t>(f32_of(x), -2147483904.0f, 2147483648.0f)); break;
        case 1: sp[-1] = trunc_sat<uint32_t>(f32_of(x), -1.0f, 4294967296.0f); break;
        case 2: sp[-1] = static_cast<uint32_t>(trunc_sat<int32_t>(f64_of(x), -2147483649.0, 2147483648.0)); break;
        case 3: sp[-1] = trunc_sat<uint32_t>(f64_of(x), -1.0, 4294967296.0); break;
        case 4: sp[-1] = static_cast<uint64_t>(trunc_sat<int64_t>(f32_of(x), -9223373136366403584.0f, 9223372036854775808.0f)); break;
        case 5: sp[-1] = trunc_sat<uint64_t>(f32_of(x), -1.0f, 18446744073709551616.0f); break;
        case 6: sp[-1] = static_cast<uint64_t>(trunc_sat<int64_t>(f64_of(x), -9223372036854777856.0, 9223372036854775808.0)); break;
        default: sp[-1] = trunc_sat<uint64_t>(f64_of(x), -1.0, 18446744073709551616.0); break;
    }
    NEXT();
}

    // ---------------------------------------------------------------- SIMD
#define SEA(n)                                                                    \
    uint64_t ea = static_cast<uint64_t>(static_cast<uint32_t>(sp[-1])) + *pc++;   \
    if (WM_UNLIKELY(ea + (n) > msize)) TRAP(MemoryOutOfBounds)
#define V128_POP(v)             \
    V128Bits v{sp[-2], sp[-1]}; \
    sp -= 2
#define V128_PUSH(v) \
    sp[0] = (v).lo;  \
    sp[1] = (v).hi;  \
    sp += 2
L_OP_V128_LOAD: {
    STACK_FORM();
    SEA(16);
    std::memcpy(sp - 1, mbase + ea, 16);
    NEXT();
}
L_OP_V128_STORE: {
    STACK_FORM();
    uint64_t lo = sp[-2], hi = sp[-1];
    sp -= 2;
    SEA(16);
    std::memcpy(mbase + ea, &lo, 8);
    std::memcpy(mbase + ea + 8, &hi, 8);
    NEXT();
}
L_OP_V128_LOAD_EXT: {
    STACK_FORM();
    uint32_t kind = *pc++;
    SEA(8);
    const uint8_t* src = mbase + ea;
    uint8_t out[16];
    switch (kind) {
        case 1: for (int i = 0; i < 8; ++i) { int16_t v = static_cast<int8_t>(src[i]); std::memcpy(out + 2 * i, &v, 2); } break;
        case 2: for (int i = 0; i < 8; ++i) { uint16_t v = src[i]; std::memcpy(out + 2 * i, &v, 2); } break;
        case 3: for (int i = 0; i < 4; ++i) { int16_t x; std::memcpy(&x, src + 2 * i, 2); int32_t v = x; std::memcpy(out + 4 * i, &v, 4); } break;
        case 4: for (int i = 0; i < 4; ++i) { uint16_t x; std::memcpy(&x, src + 2 * i, 2); uint32_t v = x; std::memcpy(out + 4 * i, &v, 4); } break;
        case 5: for (int i = 0; i < 2; ++i) { int32_t x; std::memcpy(&x, src + 4 * i, 4); int64_t v = x; std::memcpy(out + 8 * i, &v, 8); } break;
        default: for (int i = 0; i < 2; ++i) { uint32_t x; std::memcpy(&x, src + 4 * i, 4); uint64_t v = x; std::memcpy(out + 8 * i, &v, 8); } break;
    }
    std::memcpy(sp - 1, out, 16);
    NEXT();
}
L_OP_V128_LOAD_SPLAT: {
    STACK_FORM();
    uint32_t size = *pc++;
    SEA(size);
    uint8_t out[16];
    for (uint32_t i = 0; i < 16; i += size) std::memcpy(out + i, mbase + ea, size);
    std::memcpy(sp - 1, out, 16);
    NEXT();
}
L_OP_V128_LOAD_ZERO: {
    STACK_FORM();
    uint32_t size = *pc++;
    SEA(size);
    uint8_t out[16] = {};
    std::memcpy(out, mbase + ea, size);
    std::memcpy(sp - 1, out, 16);
    NEXT();
}
// A lane access (size, offset, lane): the vector popped into `v`, the
// address checked into `ea`.
#define LANE_ACCESS()           \
    STACK_FORM();               \
    uint32_t size = pc[0];      \
    uint32_t lane = pc[2];      \
    uint8_t v[16];              \
    std::memcpy(v, sp - 2, 16); \
    sp -= 2;                    \
    pc++;                       \
    SEA(size);                  \
    pc++
L_OP_V128_LOAD_LANE: {
    LANE_ACCESS();
    std::memcpy(v + lane * size, mbase + ea, size);
    std::memcpy(sp - 1, v, 16);
    NEXT();
}
L_OP_V128_STORE_LANE: {
    LANE_ACCESS();
    std::memcpy(mbase + ea, v + lane * size, size);
    NEXT();
}
L_OP_SIMD_UN: {
    STACK_FORM();
    V128Bits a{sp[-2], sp[-1]};
    V128Bits r = simd_un()[*pc++](a);
    sp[-2] = r.lo;
    sp[-1] = r.hi;
    NEXT();
}
L_OP_SIMD_BIN: {
    STACK_FORM();
    V128_POP(b);
    V128Bits a{sp[-2], sp[-1]};
    V128Bits r = simd_bin()[*pc++](a, b);
    sp[-2] = r.lo;
    sp[-1] = r.hi;
    NEXT();
}
L_OP_SIMD_TERN: {
    STACK_FORM();
    V128_POP(c);
    V128_POP(b);
    V128Bits a{sp[-2], sp[-1]};
    V128Bits r = simd_tern()[*pc++](a, b, c);
    sp[-2] = r.lo;
    sp[-1] = r.hi;
    NEXT();
}
L_OP_SIMD_TEST: {
    STACK_FORM();
    V128_POP(a);
    *sp = static_cast<uint32_t>(simd_test()[*pc++](a));
    NEXT();
}
L_OP_SIMD_SHIFT: {
    STACK_FORM();
    int32_t n = static_cast<int32_t>(*--sp);
    V128Bits a{sp[-2], sp[-1]};
    V128Bits r = simd_shift()[*pc++](a, n);
    sp[-2] = r.lo;
    sp[-1] = r.hi;
    NEXT();
}
L_OP_SIMD_SPLAT: {
    STACK_FORM();
    uint64_t x = *--sp;
    V128Bits r = simd_splat()[*pc++](x);
    V128_PUSH(r);
    NEXT();
}
L_OP_SIMD_EXTRACT: {
    STACK_FORM();
    V128_POP(a);
    *sp = simd_extract()[pc[0]](a, static_cast<uint8_t>(pc[1]));
    pc += 2;
    NEXT();
}
L_OP_SIMD_REPLACE: {
    STACK_FORM();
    uint64_t x = *--sp;
    V128Bits a{sp[-2], sp[-1]};
    V128Bits r = simd_replace()[pc[0]](a, static_cast<uint8_t>(pc[1]), x);
    pc += 2;
    sp[-2] = r.lo;
    sp[-1] = r.hi;
    NEXT();
}
L_OP_SHUFFLE: {
    STACK_FORM();
    uint8_t lanes[16];
    std::memcpy(lanes, pc, 16);
    pc += 4;
    V128_POP(b);
    V128Bits a{sp[-2], sp[-1]};
    V128Bits r = simd_shuffle(a, b, lanes);
    sp[-2] = r.lo;
    sp[-1] = r.hi;
    NEXT();
}

    // ---------------------------------------------------------- fused pairs
// Each pair runs the first instruction's effect (its cells as they stand
// after the fused opcode), steps to the cell before the second's operands and
// goes straight to the second's handler. The effects, lengths and handlers
// by name:
#define EFFECT_ADD_IMM S(1) = static_cast<uint32_t>(static_cast<uint32_t>(S(2)) + pc[3])
#define EFFECT_AND_IMM S(1) = static_cast<uint32_t>(S(2)) & pc[3]
#define EFFECT_SHL_IMM S(1) = static_cast<uint32_t>(static_cast<uint32_t>(S(2)) << (pc[3] & 31))
#define EFFECT_SHR_U_IMM S(1) = static_cast<uint32_t>(S(2)) >> (pc[3] & 31)
#define EFFECT_XOR S(1) = static_cast<uint32_t>(S(2) ^ S(3))
#define EFFECT_OR S(1) = static_cast<uint32_t>(S(2) | S(3))
#define EFFECT_MUL_IMM S(1) = static_cast<uint32_t>(static_cast<uint32_t>(S(2)) * pc[3])
#define EFFECT_MOV S(1) = S(2)
#define EFFECT_CONST S(1) = pc[2]
#define EFFECT_LOAD_T(T, ea)           \
    {                                   \
        uint64_t at_ = (ea);            \
        BOUNDS(at_, sizeof(T));         \
        T v_;                           \
        std::memcpy(&v_, mbase + at_, sizeof(T)); \
        S(1) = v_;                      \
    }
#define EFFECT_STORE_T(T, value, ea)   \
    {                                   \
        uint64_t at_ = (ea);            \
        BOUNDS(at_, sizeof(T));         \
        T v_ = static_cast<T>(S(value)); \
        std::memcpy(mbase + at_, &v_, sizeof(T)); \
    }
#define EFFECT_LOAD EFFECT_LOAD_T(uint32_t, ADDR(2, 3))
#define EFFECT_LOAD_ADD EFFECT_LOAD_T(uint32_t, ADDR_ADD(2))
#define EFFECT_LOAD8U_ADD EFFECT_LOAD_T(uint8_t, ADDR_ADD(2))
#define EFFECT_LOAD_ABS EFFECT_LOAD_T(uint32_t, uint64_t{pc[2]})
#define EFFECT_LOAD8U EFFECT_LOAD_T(uint8_t, ADDR(2, 3))
#define EFFECT_STORE EFFECT_STORE_T(uint32_t, 2, ADDR(1, 3))
#define EFFECT_STORE_ABS EFFECT_STORE_T(uint32_t, 2, uint64_t{pc[1]})
#define EFFECT_STORE8_ADD EFFECT_STORE_T(uint8_t, 3, ADDR_ADD(1))
#define EFFECT_STORE_ADD EFFECT_STORE_T(uint32_t, 3, ADDR_ADD(1))
#define EFFECT_JI(cmp)                                 \
    if (static_cast<uint32_t>(S(1)) cmp pc[2]) TAKE(pc + 3)
#define EFFECT_JS(cmp)                                                       \
    if (static_cast<uint32_t>(S(1)) cmp static_cast<uint32_t>(S(2))) TAKE(pc + 3)
#define EFFECT_JS_GT_S \
    if (static_cast<int32_t>(S(1)) > static_cast<int32_t>(S(2))) TAKE(pc + 3)
#define EFFECT_JI_EQ EFFECT_JI(==)
#define EFFECT_JI_NE EFFECT_JI(!=)
#define EFFECT_JI_LT_U EFFECT_JI(<)
#define EFFECT_JI_GT_U EFFECT_JI(>)
#define EFFECT_JS_LT_U EFFECT_JS(<)
#define EFFECT_JS_GT_U EFFECT_JS(>)
#define CELLS_ADD_IMM 4
#define CELLS_AND_IMM 4
#define CELLS_SHL_IMM 4
#define CELLS_SHR_U_IMM 4
#define CELLS_XOR 4
#define CELLS_MOV 3
#define CELLS_CONST 3
#define CELLS_LOAD 4
#define CELLS_LOAD_ADD 5
#define CELLS_LOAD8U_ADD 5
#define CELLS_LOAD_ABS 3
#define CELLS_STORE 4
#define CELLS_STORE_ABS 3
#define CELLS_STORE8_ADD 5
#define CELLS_JI_EQ 4
#define CELLS_JI_NE 4
#define CELLS_JI_LT_U 4
#define CELLS_JI_GT_U 4
#define CELLS_JS_LT_U 4
#define CELLS_JS_GT_U 4
#define CELLS_JS_GT_S 4
#define CELLS_LOAD8U 4
#define CELLS_MUL_IMM 4
#define CELLS_STORE_ADD 5
#define CELLS_OR 4
#define HANDLER_ADD_IMM L_IMM_0x6A
#define HANDLER_AND_IMM L_IMM_0x71
#define HANDLER_SHL_IMM L_IMM_0x74
#define HANDLER_XOR L_0x73
#define HANDLER_MOV L_OP_MOV
#define HANDLER_CONST L_OP_CONST32
#define HANDLER_LOAD L_0x28
#define HANDLER_LOAD_ADD L_A_0x28
#define HANDLER_LOAD8U_ADD L_A_0x2D
#define HANDLER_LOAD_ABS L_ABS_0x28
#define HANDLER_STORE L_0x36
#define HANDLER_STORE_ABS L_ABS_0x36
#define HANDLER_STORE8_ADD L_A_0x3A
#define HANDLER_JI_EQ L_JI_0x46
#define HANDLER_JI_NE L_JI_0x47
#define HANDLER_JI_LT_U L_JI_0x49
#define HANDLER_JI_GT_U L_JI_0x4B
#define HANDLER_JS_LT_U L_JS_0x49
#define HANDLER_JS_GT_U L_JS_0x4B
#define HANDLER_JMP L_OP_JMP
#define HANDLER_JMP_IF L_OP_JMP_IF
#define HANDLER_CHECK L_OP_CHECK
#define HANDLER_LOAD8U L_0x2D
#define HANDLER_MUL_IMM L_IMM_0x6C
#define HANDLER_STORE_ADD L_A_0x36
#define HANDLER_OR L_0x72
#define HANDLER_BR_TABLE L_OP_BR_TABLE
#define HANDLER_JX_GT_U L_JX_0x4B
#define HANDLER_JMP_IFNOT L_OP_JMP_IFNOT
#define PAIR(first, second, op)            \
    L_F_##first##_##second : {             \
        EFFECT_##first;                    \
        pc += CELLS_##first - 1;           \
        goto HANDLER_##second;             \
    }
#define PAIRS(unused, first, op) WM_FUSE_SECOND(PAIR, first)
    WM_FUSE_FIRST(PAIRS, _)
#undef PAIRS
#undef PAIR

    // ---------------------------------------------------------------- calls
do_call:
    if (callee->native) {
        // Machine code; it may run interpreted callees that move the frame list.
        size_t frames_used = static_cast<size_t>(fr - impl.frames.data());
        call_native(store, callee, call_base, static_cast<uint32_t>(frames_used - base_depth) + 1, fuel, deadline);
        frames_base = impl.frames.data() + base_depth;
        fr = impl.frames.data() + frames_used;
        frames_end = impl.frames.data() + std::min(impl.frames.size(), frame_limit - 1);
        LOAD_MEM();
        NEXT();
    }
    if (const CompiledFunc* c = callee->code) {
        if (WM_UNLIKELY(fr >= frames_end)) {
            // At the depth limit, or the frame list needs to grow.
            size_t used = static_cast<size_t>(fr - impl.frames.data());
            if (used + 1 > frame_limit - 1) TRAP(CallStackExhausted);
            impl.frames.resize(std::min(std::max(used + 1, impl.frames.size() * 2), frame_limit - 1));
            frames_base = impl.frames.data() + base_depth;
            fr = impl.frames.data() + used;
            frames_end = impl.frames.data() + std::min(impl.frames.size(), frame_limit - 1);
        }
        if (WM_UNLIKELY(call_base + c->max_slots > stack_end)) TRAP(CallStackExhausted);
        fr->pc = pc;
        fr->fp = fp;
        fr->inst = inst;
        ++fr;
        fp = call_base;
        uint64_t* locals = fp + c->param_slots;
        for (uint32_t i = 0, n = c->local_slots; i < n; ++i) locals[i] = 0;
        pc = c->code.data();
        if (callee->instance != inst) {
            inst = callee->instance;
            LOAD_MEM();
        }
        NEXT();
    }
    {
        // A host function; a nested run may move the frame list.
        size_t frames_used = static_cast<size_t>(fr - impl.frames.data());
        if constexpr (kGuarded) tl_guard = nullptr;
        call_host(store, callee, inst, call_base, static_cast<uint32_t>(frames_used - base_depth) + 1, stack_end);
        if constexpr (kGuarded) tl_guard = guard;
        frames_base = impl.frames.data() + base_depth;
        fr = impl.frames.data() + frames_used;
        frames_end = impl.frames.data() + std::min(impl.frames.size(), frame_limit - 1);
        LOAD_MEM();
        NEXT();
    }
}

}  // namespace

void interpret(Store& store, FuncInst* entry, uint64_t* args) {
    if (entry->native) {
        run_native(store, entry, args, &store.fuel_, &store.epoch_deadline_);
        return;
    }
    if (store.impl().bounds != Store::Impl::Bounds::Guarded) {
        run<false>(store, entry, args, nullptr, &store.fuel_, &store.epoch_deadline_);
        return;
    }
    // A fault in a guarded memory comes back here (the loop holds nothing
    // that needs destroying) and becomes the trap.
    GuardFrame guard;
    struct Restore {
        GuardFrame* prev;
        ~Restore() { tl_guard = prev; }
    } restore{tl_guard};
    if (sigsetjmp(guard.env, 0)) throw_trap(TrapKind::MemoryOutOfBounds);
    tl_guard = &guard;
    run<true>(store, entry, args, &guard, &store.fuel_, &store.epoch_deadline_);
}

}  // namespace wm::wasm
