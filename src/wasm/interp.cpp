// The interpreter: one loop over the compiled cells of internal.hpp, with the
// operand stack and locals in 64-bit slots of the store's stack (v128 takes
// two), frames on an explicit stack, and memory bounds checked per access.

#include <bit>
#include <cmath>
#include <limits>

#include "internal.hpp"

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
F fmin_wasm(F a, F b) {
    if (a != a || b != b) return a + b;
    if (a == b) return std::signbit(a) ? a : b;
    return a < b ? a : b;
}
template <class F>
F fmax_wasm(F a, F b) {
    if (a != a || b != b) return a + b;
    if (a == b) return std::signbit(a) ? b : a;
    return a > b ? a : b;
}

// Truncation with traps; `lo` and `hi` are exclusive bounds.
template <class I, class F>
I trunc_checked(F x, F lo, F hi) {
    if (x != x) throw_trap(TrapKind::InvalidConversionToInteger);
    if (!(x > lo && x < hi)) throw_trap(TrapKind::IntegerOverflow);
    return static_cast<I>(x);
}
template <class I, class F>
I trunc_sat(F x, F lo, F hi) {
    if (x != x) return 0;
    if (!(x > lo)) return std::numeric_limits<I>::min();
    if (!(x < hi)) return std::numeric_limits<I>::max();
    return static_cast<I>(x);
}

struct Frame {
    const uint32_t* pc;
    const uint32_t* code;
    uint64_t* fp;
    InstanceState* inst;
};

}  // namespace

void interpret(Store& store, FuncInst* entry, uint64_t* args) {
    Store::Impl& impl = store.impl();
    const EngineConfig& cfg = store.engine().config();
    const std::atomic<uint64_t>& epoch = store.engine().epoch_counter();
    const bool check_epoch = cfg.epoch_interruption;
    const bool check_fuel = cfg.fuel;
    uint64_t* const stack_end = impl.stack.get() + impl.stack_slots;
    const size_t max_depth = cfg.max_call_depth > impl.depth ? cfg.max_call_depth - impl.depth : 0;

    std::vector<Frame> frames;
    frames.reserve(16);

    const CompiledFunc* cf = entry->code;
    InstanceState* inst = entry->instance;
    uint64_t* fp = args;
    if (WM_UNLIKELY(max_depth == 0 || fp + cf->max_slots > stack_end))
        throw_trap(TrapKind::CallStackExhausted);
    uint64_t* sp = fp + cf->param_slots;
    std::memset(sp, 0, cf->local_slots * sizeof(uint64_t));
    sp += cf->local_slots;
    const uint32_t* code = cf->code.data();
    const uint32_t* pc = code;
    uint8_t* mbase = nullptr;
    uint64_t msize = 0;
#define LOAD_MEM()                              \
    do {                                        \
        MemoryInst* m_ = inst->mem0;            \
        mbase = m_ ? m_->data : nullptr;        \
        msize = m_ ? m_->size : 0;              \
    } while (0)
    LOAD_MEM();
    FuncInst* callee = nullptr;

#define TRAP(k) throw_trap(TrapKind::k)
#define EA(n)                                                         \
    uint64_t ea = static_cast<uint64_t>(static_cast<uint32_t>(sp[-1])) + *pc++; \
    if (WM_UNLIKELY(ea + (n) > msize)) TRAP(MemoryOutOfBounds)
#define LOAD(T, CAST)                        \
    {                                        \
        EA(sizeof(T));                       \
        T v;                                 \
        std::memcpy(&v, mbase + ea, sizeof(T)); \
        sp[-1] = static_cast<uint64_t>(CAST(v)); \
        NEXT();                               \
    }
#define STORE(T)                                                  \
    {                                                             \
        T v = static_cast<T>(sp[-1]);                             \
        sp--;                                                     \
        EA(sizeof(T));                                            \
        std::memcpy(mbase + ea, &v, sizeof(T));                   \
        sp--;                                                     \
        NEXT();                                                    \
    }
#define I32A static_cast<uint32_t>(sp[-2])
#define I32B static_cast<uint32_t>(sp[-1])
#define I64A sp[-2]
#define I64B sp[-1]
#define BIN32(expr)                      \
    {                                    \
        uint32_t a = I32A, b = I32B;     \
        (void)a; (void)b;                \
        sp[-2] = static_cast<uint32_t>(expr); \
        sp--;                            \
        NEXT();                           \
    }
#define BIN64(expr)                      \
    {                                    \
        uint64_t a = I64A, b = I64B;     \
        (void)a; (void)b;                \
        sp[-2] = static_cast<uint64_t>(expr); \
        sp--;                            \
        NEXT();                           \
    }
#define CMPF32(op)                                   \
    {                                                \
        float a = f32_of(sp[-2]), b = f32_of(sp[-1]); \
        sp[-2] = (a op b) ? 1 : 0;                   \
        sp--;                                        \
        NEXT();                                       \
    }
#define CMPF64(op)                                   \
    {                                                \
        double a = f64_of(sp[-2]), b = f64_of(sp[-1]); \
        sp[-2] = (a op b) ? 1 : 0;                   \
        sp--;                                        \
        NEXT();                                       \
    }
#define BINF32(expr)                                 \
    {                                                \
        float a = f32_of(sp[-2]), b = f32_of(sp[-1]); \
        sp[-2] = bits_of(static_cast<float>(expr));  \
        sp--;                                        \
        NEXT();                                       \
    }
#define BINF64(expr)                                 \
    {                                                \
        double a = f64_of(sp[-2]), b = f64_of(sp[-1]); \
        sp[-2] = bits_of(static_cast<double>(expr)); \
        sp--;                                        \
        NEXT();                                       \
    }
#define UNF32(expr)                    \
    {                                  \
        float a = f32_of(sp[-1]);      \
        sp[-1] = bits_of(static_cast<float>(expr)); \
        NEXT();                         \
    }
#define UNF64(expr)                    \
    {                                  \
        double a = f64_of(sp[-1]);     \
        sp[-1] = bits_of(static_cast<double>(expr)); \
        NEXT();                         \
    }
#define V128_POP(v)          \
    V128Bits v{sp[-2], sp[-1]}; \
    sp -= 2
#define V128_PUSH(v)  \
    sp[0] = (v).lo;   \
    sp[1] = (v).hi;   \
    sp += 2

    static const void* const kDispatch[1280] = {
        &&L_OP_UNREACHABLE, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_0x28, &&L_0x29,
        &&L_0x2A, &&L_0x2B, &&L_0x2C, &&L_0x2D, &&L_0x2E, &&L_0x2F,
        &&L_0x30, &&L_0x31, &&L_0x32, &&L_0x33, &&L_0x34, &&L_0x35,
        &&L_0x36, &&L_0x37, &&L_0x38, &&L_0x39, &&L_0x3A, &&L_0x3B,
        &&L_0x3C, &&L_0x3D, &&L_0x3E, &&L_0x3F, &&L_0x40, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_0x45, &&L_0x46, &&L_0x47,
        &&L_0x48, &&L_0x49, &&L_0x4A, &&L_0x4B, &&L_0x4C, &&L_0x4D,
        &&L_0x4E, &&L_0x4F, &&L_0x50, &&L_0x51, &&L_0x52, &&L_0x53,
        &&L_0x54, &&L_0x55, &&L_0x56, &&L_0x57, &&L_0x58, &&L_0x59,
        &&L_0x5A, &&L_0x5B, &&L_0x5C, &&L_0x5D, &&L_0x5E, &&L_0x5F,
        &&L_0x60, &&L_0x61, &&L_0x62, &&L_0x63, &&L_0x64, &&L_0x65,
        &&L_0x66, &&L_0x67, &&L_0x68, &&L_0x69, &&L_0x6A, &&L_0x6B,
        &&L_0x6C, &&L_0x6D, &&L_0x6E, &&L_0x6F, &&L_0x70, &&L_0x71,
        &&L_0x72, &&L_0x73, &&L_0x74, &&L_0x75, &&L_0x76, &&L_0x77,
        &&L_0x78, &&L_0x79, &&L_0x7A, &&L_0x7B, &&L_0x7C, &&L_0x7D,
        &&L_0x7E, &&L_0x7F, &&L_0x80, &&L_0x81, &&L_0x82, &&L_0x83,
        &&L_0x84, &&L_0x85, &&L_0x86, &&L_0x87, &&L_0x88, &&L_0x89,
        &&L_0x8A, &&L_0x8B, &&L_0x8C, &&L_0x8D, &&L_0x8E, &&L_0x8F,
        &&L_0x90, &&L_0x91, &&L_0x92, &&L_0x93, &&L_0x94, &&L_0x95,
        &&L_0x96, &&L_0x97, &&L_0x98, &&L_0x99, &&L_0x9A, &&L_0x9B,
        &&L_0x9C, &&L_0x9D, &&L_0x9E, &&L_0x9F, &&L_0xA0, &&L_0xA1,
        &&L_0xA2, &&L_0xA3, &&L_0xA4, &&L_0xA5, &&L_0xA6, &&L_0xA7,
        &&L_0xA8, &&L_0xA9, &&L_0xAA, &&L_0xAB, &&L_0xAC, &&L_0xAD,
        &&L_0xAE, &&L_0xAF, &&L_0xB0, &&L_0xB1, &&L_0xB2, &&L_0xB3,
        &&L_0xB4, &&L_0xB5, &&L_0xB6, &&L_0xB7, &&L_0xB8, &&L_0xB9,
        &&L_0xBA, &&L_0xBB, &&L_0xBC, &&L_0xBD, &&L_0xBE, &&L_0xBF,
        &&L_0xC0, &&L_0xC1, &&L_0xC2, &&L_0xC3, &&L_0xC4, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_OP_JMP, &&L_OP_JMP_IF,
        &&L_OP_JMP_IFNOT, &&L_OP_BR, &&L_OP_BR_IF, &&L_OP_BR_TABLE, &&L_OP_RETURN, &&L_OP_CALL,
        &&L_OP_CALL_INDIRECT, &&L_OP_CHECK, &&L_OP_DROP, &&L_OP_SELECT, &&L_OP_SELECT2, &&L_OP_LGET,
        &&L_OP_LSET, &&L_OP_LTEE, &&L_OP_LGET2, &&L_OP_LSET2, &&L_OP_LTEE2, &&L_OP_GGET,
        &&L_OP_GSET, &&L_OP_GGET2, &&L_OP_GSET2, &&L_OP_CONST32, &&L_OP_CONST64, &&L_OP_CONST128,
        &&L_OP_REF_IS_NULL, &&L_OP_REF_FUNC, &&L_OP_TABLE_GET, &&L_OP_TABLE_SET, &&L_OP_TABLE_SIZE, &&L_OP_TABLE_GROW,
        &&L_OP_TABLE_FILL, &&L_OP_TABLE_COPY, &&L_OP_TABLE_INIT, &&L_OP_ELEM_DROP, &&L_OP_MEMORY_INIT, &&L_OP_DATA_DROP,
        &&L_OP_MEMORY_COPY, &&L_OP_MEMORY_FILL, &&L_OP_TRUNC_SAT, &&L_OP_V128_LOAD, &&L_OP_V128_STORE, &&L_OP_V128_LOAD_EXT,
        &&L_OP_V128_LOAD_SPLAT, &&L_OP_V128_LOAD_ZERO, &&L_OP_V128_LOAD_LANE, &&L_OP_V128_STORE_LANE, &&L_OP_SIMD_UN, &&L_OP_SIMD_BIN,
        &&L_OP_SIMD_TERN, &&L_OP_SIMD_TEST, &&L_OP_SIMD_SHIFT, &&L_OP_SIMD_SPLAT, &&L_OP_SIMD_EXTRACT, &&L_OP_SIMD_REPLACE,
        &&L_OP_SHUFFLE, &&L_OP_LGET_LGET, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_I32I_0x46, &&L_I32I_0x47, &&L_I32I_0x48, &&L_I32I_0x49, &&L_I32I_0x4A, &&L_I32I_0x4B,
        &&L_I32I_0x4C, &&L_I32I_0x4D, &&L_I32I_0x4E, &&L_I32I_0x4F, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_I32I_0x6A, &&L_I32I_0x6B, &&L_I32I_0x6C, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_I32I_0x71, &&L_I32I_0x72, &&L_I32I_0x73, &&L_I32I_0x74, &&L_I32I_0x75,
        &&L_I32I_0x76, &&L_I32I_0x77, &&L_I32I_0x78, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_I64I_0x51, &&L_I64I_0x52, &&L_I64I_0x53,
        &&L_I64I_0x54, &&L_I64I_0x55, &&L_I64I_0x56, &&L_I64I_0x57, &&L_I64I_0x58, &&L_I64I_0x59,
        &&L_I64I_0x5A, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_I64I_0x7C, &&L_I64I_0x7D,
        &&L_I64I_0x7E, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_I64I_0x83,
        &&L_I64I_0x84, &&L_I64I_0x85, &&L_I64I_0x86, &&L_I64I_0x87, &&L_I64I_0x88, &&L_I64I_0x89,
        &&L_I64I_0x8A, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_JI_0x46, &&L_JI_0x47, &&L_JI_0x48, &&L_JI_0x49,
        &&L_JI_0x4A, &&L_JI_0x4B, &&L_JI_0x4C, &&L_JI_0x4D, &&L_JI_0x4E, &&L_JI_0x4F,
        &&L_invalid, &&L_JI_0x51, &&L_JI_0x52, &&L_JI_0x53, &&L_JI_0x54, &&L_JI_0x55,
        &&L_JI_0x56, &&L_JI_0x57, &&L_JI_0x58, &&L_JI_0x59, &&L_JI_0x5A, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_JS_0x46, &&L_JS_0x47,
        &&L_JS_0x48, &&L_JS_0x49, &&L_JS_0x4A, &&L_JS_0x4B, &&L_JS_0x4C, &&L_JS_0x4D,
        &&L_JS_0x4E, &&L_JS_0x4F, &&L_invalid, &&L_JS_0x51, &&L_JS_0x52, &&L_JS_0x53,
        &&L_JS_0x54, &&L_JS_0x55, &&L_JS_0x56, &&L_JS_0x57, &&L_JS_0x58, &&L_JS_0x59,
        &&L_JS_0x5A, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid, &&L_invalid,
        &&L_invalid, &&L_invalid,
    };
#define NEXT() goto *kDispatch[*pc++]

    NEXT();
        L_OP_UNREACHABLE:
                TRAP(Unreachable);
        L_OP_JMP:
                pc = code + *pc;
                NEXT();
        L_OP_JMP_IF:
                if (static_cast<uint32_t>(*--sp)) pc = code + *pc;
                else pc++;
                NEXT();
        L_OP_JMP_IFNOT:
                if (!static_cast<uint32_t>(*--sp)) pc = code + *pc;
                else pc++;
                NEXT();
        L_OP_BR_IF:
                if (!static_cast<uint32_t>(*--sp)) {
                    pc += 3;
                    NEXT();
                }
        L_OP_BR: {
                uint32_t target = pc[0], k = pc[2];
                uint64_t* dst = fp + pc[1];
                uint64_t* src = sp - k;
                for (uint32_t i = 0; i < k; ++i) dst[i] = src[i];
                sp = dst + k;
                pc = code + target;
                NEXT();
            }
        L_OP_BR_TABLE: {
                uint32_t n = pc[0];
                uint32_t i = static_cast<uint32_t>(*--sp);
                if (i > n) i = n;
                const uint32_t* e = pc + 1 + 3 * i;
                uint32_t k = e[2];
                uint64_t* dst = fp + e[1];
                uint64_t* src = sp - k;
                if (dst != src)
                    for (uint32_t j = 0; j < k; ++j) dst[j] = src[j];
                sp = dst + k;
                pc = code + e[0];
                NEXT();
            }
        L_OP_RETURN: {
                uint32_t k = *pc;
                uint64_t* src = sp - k;
                for (uint32_t i = 0; i < k; ++i) fp[i] = src[i];
                sp = fp + k;
                if (frames.empty()) return;
                const Frame& f = frames.back();
                pc = f.pc;
                code = f.code;
                fp = f.fp;
                inst = f.inst;
                frames.pop_back();
                LOAD_MEM();
                NEXT();
            }
        L_OP_CALL:
                callee = inst->funcs[*pc++];
                goto do_call;
        L_OP_CALL_INDIRECT: {
                uint32_t type_id = pc[0];
                TableInst* t = inst->tables[pc[1]];
                pc += 2;
                uint32_t i = static_cast<uint32_t>(*--sp);
                if (WM_UNLIKELY(i >= t->items.size())) TRAP(TableOutOfBounds);
                callee = reinterpret_cast<FuncInst*>(t->items[i]);
                if (WM_UNLIKELY(!callee)) TRAP(UninitializedElement);
                if (WM_UNLIKELY(callee->type_id != type_id)) TRAP(IndirectCallTypeMismatch);
                goto do_call;
            }
        L_OP_CHECK:
                if (check_epoch && WM_UNLIKELY(epoch.load(std::memory_order_relaxed) >= store.epoch_deadline_))
                    TRAP(Interrupt);
                if (check_fuel) {
                    if (WM_UNLIKELY(store.fuel_ == 0)) TRAP(OutOfFuel);
                    store.fuel_--;
                }
                NEXT();
        L_OP_DROP:
                sp -= *pc++;
                NEXT();
        L_OP_SELECT: {
                uint32_t c = static_cast<uint32_t>(sp[-1]);
                sp -= 2;
                if (!c) sp[-1] = sp[0];
                NEXT();
            }
        L_OP_SELECT2: {
                uint32_t c = static_cast<uint32_t>(sp[-1]);
                sp -= 3;
                if (!c) {
                    sp[-2] = sp[0];
                    sp[-1] = sp[1];
                }
                NEXT();
            }
        L_OP_LGET:
                *sp++ = fp[*pc++];
                NEXT();
        L_OP_LSET:
                fp[*pc++] = *--sp;
                NEXT();
        L_OP_LTEE:
                fp[*pc++] = sp[-1];
                NEXT();
        L_OP_LGET2: {
                uint64_t* l = fp + *pc++;
                sp[0] = l[0];
                sp[1] = l[1];
                sp += 2;
                NEXT();
            }
        L_OP_LSET2: {
                uint64_t* l = fp + *pc++;
                l[0] = sp[-2];
                l[1] = sp[-1];
                sp -= 2;
                NEXT();
            }
        L_OP_LTEE2: {
                uint64_t* l = fp + *pc++;
                l[0] = sp[-2];
                l[1] = sp[-1];
                NEXT();
            }
        L_OP_GGET:
                *sp++ = inst->globals[*pc++]->lo;
                NEXT();
        L_OP_GSET:
                inst->globals[*pc++]->lo = *--sp;
                NEXT();
        L_OP_GGET2: {
                GlobalInst* g = inst->globals[*pc++];
                sp[0] = g->lo;
                sp[1] = g->hi;
                sp += 2;
                NEXT();
            }
        L_OP_GSET2: {
                GlobalInst* g = inst->globals[*pc++];
                g->lo = sp[-2];
                g->hi = sp[-1];
                sp -= 2;
                NEXT();
            }
        L_OP_CONST32:
                *sp++ = *pc++;
                NEXT();
        L_OP_CONST64:
                *sp++ = static_cast<uint64_t>(pc[0]) | (static_cast<uint64_t>(pc[1]) << 32);
                pc += 2;
                NEXT();
        L_OP_CONST128:
                sp[0] = static_cast<uint64_t>(pc[0]) | (static_cast<uint64_t>(pc[1]) << 32);
                sp[1] = static_cast<uint64_t>(pc[2]) | (static_cast<uint64_t>(pc[3]) << 32);
                sp += 2;
                pc += 4;
                NEXT();
        L_OP_REF_IS_NULL:
                sp[-1] = sp[-1] == 0 ? 1 : 0;
                NEXT();
        L_OP_REF_FUNC:
                *sp++ = reinterpret_cast<uint64_t>(inst->funcs[*pc++]);
                NEXT();
        L_OP_TABLE_GET: {
                TableInst* t = inst->tables[*pc++];
                uint32_t i = static_cast<uint32_t>(sp[-1]);
                if (WM_UNLIKELY(i >= t->items.size())) TRAP(TableOutOfBounds);
                sp[-1] = t->items[i];
                NEXT();
            }
        L_OP_TABLE_SET: {
                TableInst* t = inst->tables[*pc++];
                uint32_t i = static_cast<uint32_t>(sp[-2]);
                if (WM_UNLIKELY(i >= t->items.size())) TRAP(TableOutOfBounds);
                t->items[i] = sp[-1];
                sp -= 2;
                NEXT();
            }
        L_OP_TABLE_SIZE:
                *sp++ = static_cast<uint32_t>(inst->tables[*pc++]->items.size());
                NEXT();
        L_OP_TABLE_GROW: {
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
                TableInst* t = inst->tables[*pc++];
                uint32_t n = static_cast<uint32_t>(sp[-1]);
                uint64_t v = sp[-2];
                uint32_t i = static_cast<uint32_t>(sp[-3]);
                sp -= 3;
                if (WM_UNLIKELY(static_cast<uint64_t>(i) + n > t->items.size())) TRAP(TableOutOfBounds);
                for (uint32_t j = 0; j < n; ++j) t->items[i + j] = v;
                NEXT();
            }
        L_OP_TABLE_COPY: {
                TableInst* dt = inst->tables[pc[0]];
                TableInst* st = inst->tables[pc[1]];
                pc += 2;
                uint32_t n = static_cast<uint32_t>(sp[-1]);
                uint32_t s = static_cast<uint32_t>(sp[-2]);
                uint32_t d = static_cast<uint32_t>(sp[-3]);
                sp -= 3;
                if (WM_UNLIKELY(static_cast<uint64_t>(s) + n > st->items.size() ||
                                static_cast<uint64_t>(d) + n > dt->items.size()))
                    TRAP(TableOutOfBounds);
                if (n) std::memmove(dt->items.data() + d, st->items.data() + s, n * sizeof(uint64_t));
                NEXT();
            }
        L_OP_TABLE_INIT: {
                const std::vector<uint64_t>& seg = inst->elems[pc[0]];
                TableInst* t = inst->tables[pc[1]];
                pc += 2;
                uint32_t n = static_cast<uint32_t>(sp[-1]);
                uint32_t s = static_cast<uint32_t>(sp[-2]);
                uint32_t d = static_cast<uint32_t>(sp[-3]);
                sp -= 3;
                if (WM_UNLIKELY(static_cast<uint64_t>(s) + n > seg.size() ||
                                static_cast<uint64_t>(d) + n > t->items.size()))
                    TRAP(TableOutOfBounds);
                for (uint32_t j = 0; j < n; ++j) t->items[d + j] = seg[s + j];
                NEXT();
            }
        L_OP_ELEM_DROP:
                inst->elems[*pc++].clear();
                NEXT();
        L_OP_MEMORY_INIT: {
                uint32_t segi = *pc++;
                const std::vector<uint8_t>& bytes = inst->data->datas[segi].bytes;
                uint64_t seg_size = inst->data_dropped[segi] ? 0 : bytes.size();
                uint32_t n = static_cast<uint32_t>(sp[-1]);
                uint32_t s = static_cast<uint32_t>(sp[-2]);
                uint32_t d = static_cast<uint32_t>(sp[-3]);
                sp -= 3;
                if (WM_UNLIKELY(static_cast<uint64_t>(s) + n > seg_size ||
                                static_cast<uint64_t>(d) + n > msize))
                    TRAP(MemoryOutOfBounds);
                if (n) std::memcpy(mbase + d, bytes.data() + s, n);
                NEXT();
            }
        L_OP_DATA_DROP:
                inst->data_dropped[*pc++] = true;
                NEXT();
        L_OP_MEMORY_COPY: {
                uint32_t n = static_cast<uint32_t>(sp[-1]);
                uint32_t s = static_cast<uint32_t>(sp[-2]);
                uint32_t d = static_cast<uint32_t>(sp[-3]);
                sp -= 3;
                if (WM_UNLIKELY(static_cast<uint64_t>(s) + n > msize || static_cast<uint64_t>(d) + n > msize))
                    TRAP(MemoryOutOfBounds);
                if (n) std::memmove(mbase + d, mbase + s, n);
                NEXT();
            }
        L_OP_MEMORY_FILL: {
                uint32_t n = static_cast<uint32_t>(sp[-1]);
                uint8_t v = static_cast<uint8_t>(sp[-2]);
                uint32_t d = static_cast<uint32_t>(sp[-3]);
                sp -= 3;
                if (WM_UNLIKELY(static_cast<uint64_t>(d) + n > msize)) TRAP(MemoryOutOfBounds);
                if (n) std::memset(mbase + d, v, n);
                NEXT();
            }
        L_OP_TRUNC_SAT: {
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

            // ---------------------------------------------------- memory
        L_0x28: LOAD(uint32_t, )
        L_0x29: LOAD(uint64_t, )
        L_0x2A: LOAD(uint32_t, )
        L_0x2B: LOAD(uint64_t, )
        L_0x2C: LOAD(int8_t, static_cast<uint32_t>)
        L_0x2D: LOAD(uint8_t, )
        L_0x2E: LOAD(int16_t, static_cast<uint32_t>)
        L_0x2F: LOAD(uint16_t, )
        L_0x30: LOAD(int8_t, static_cast<int64_t>)
        L_0x31: LOAD(uint8_t, )
        L_0x32: LOAD(int16_t, static_cast<int64_t>)
        L_0x33: LOAD(uint16_t, )
        L_0x34: LOAD(int32_t, static_cast<int64_t>)
        L_0x35: LOAD(uint32_t, )
        L_0x36: STORE(uint32_t)
        L_0x37: STORE(uint64_t)
        L_0x38: STORE(uint32_t)
        L_0x39: STORE(uint64_t)
        L_0x3A: STORE(uint8_t)
        L_0x3B: STORE(uint16_t)
        L_0x3C: STORE(uint8_t)
        L_0x3D: STORE(uint16_t)
        L_0x3E: STORE(uint32_t)
        L_0x3F:
                *sp++ = inst->mem0->pages;
                NEXT();
        L_0x40: {
                uint32_t n = static_cast<uint32_t>(sp[-1]);
                sp[-1] = static_cast<uint32_t>(inst->mem0->grow(n, store.limits().max_memory_bytes));
                LOAD_MEM();
                NEXT();
            }

            // ---------------------------------------------------- i32
        L_0x45: sp[-1] = static_cast<uint32_t>(sp[-1]) == 0; NEXT();
        L_0x46: BIN32(a == b)
        L_0x47: BIN32(a != b)
        L_0x48: BIN32(static_cast<int32_t>(a) < static_cast<int32_t>(b))
        L_0x49: BIN32(a < b)
        L_0x4A: BIN32(static_cast<int32_t>(a) > static_cast<int32_t>(b))
        L_0x4B: BIN32(a > b)
        L_0x4C: BIN32(static_cast<int32_t>(a) <= static_cast<int32_t>(b))
        L_0x4D: BIN32(a <= b)
        L_0x4E: BIN32(static_cast<int32_t>(a) >= static_cast<int32_t>(b))
        L_0x4F: BIN32(a >= b)
        L_0x50: sp[-1] = sp[-1] == 0; NEXT();
        L_0x51: BIN64(a == b)
        L_0x52: BIN64(a != b)
        L_0x53: BIN64(static_cast<int64_t>(a) < static_cast<int64_t>(b))
        L_0x54: BIN64(a < b)
        L_0x55: BIN64(static_cast<int64_t>(a) > static_cast<int64_t>(b))
        L_0x56: BIN64(a > b)
        L_0x57: BIN64(static_cast<int64_t>(a) <= static_cast<int64_t>(b))
        L_0x58: BIN64(a <= b)
        L_0x59: BIN64(static_cast<int64_t>(a) >= static_cast<int64_t>(b))
        L_0x5A: BIN64(a >= b)
        L_0x5B: CMPF32(==)
        L_0x5C: CMPF32(!=)
        L_0x5D: CMPF32(<)
        L_0x5E: CMPF32(>)
        L_0x5F: CMPF32(<=)
        L_0x60: CMPF32(>=)
        L_0x61: CMPF64(==)
        L_0x62: CMPF64(!=)
        L_0x63: CMPF64(<)
        L_0x64: CMPF64(>)
        L_0x65: CMPF64(<=)
        L_0x66: CMPF64(>=)
        L_0x67: sp[-1] = static_cast<uint32_t>(std::countl_zero(static_cast<uint32_t>(sp[-1]))); NEXT();
        L_0x68: sp[-1] = static_cast<uint32_t>(std::countr_zero(static_cast<uint32_t>(sp[-1]))); NEXT();
        L_0x69: sp[-1] = static_cast<uint32_t>(std::popcount(static_cast<uint32_t>(sp[-1]))); NEXT();
        L_0x6A: BIN32(a + b)
        L_0x6B: BIN32(a - b)
        L_0x6C: BIN32(a * b)
        L_0x6D: {
                int32_t a = static_cast<int32_t>(I32A), b = static_cast<int32_t>(I32B);
                if (WM_UNLIKELY(b == 0)) TRAP(IntegerDivideByZero);
                if (WM_UNLIKELY(a == INT32_MIN && b == -1)) TRAP(IntegerOverflow);
                sp[-2] = static_cast<uint32_t>(a / b);
                sp--;
                NEXT();
            }
        L_0x6E: {
                uint32_t a = I32A, b = I32B;
                if (WM_UNLIKELY(b == 0)) TRAP(IntegerDivideByZero);
                sp[-2] = a / b;
                sp--;
                NEXT();
            }
        L_0x6F: {
                int32_t a = static_cast<int32_t>(I32A), b = static_cast<int32_t>(I32B);
                if (WM_UNLIKELY(b == 0)) TRAP(IntegerDivideByZero);
                sp[-2] = (b == -1) ? 0 : static_cast<uint32_t>(a % b);
                sp--;
                NEXT();
            }
        L_0x70: {
                uint32_t a = I32A, b = I32B;
                if (WM_UNLIKELY(b == 0)) TRAP(IntegerDivideByZero);
                sp[-2] = a % b;
                sp--;
                NEXT();
            }
        L_0x71: BIN32(a & b)
        L_0x72: BIN32(a | b)
        L_0x73: BIN32(a ^ b)
        L_0x74: BIN32(a << (b & 31))
        L_0x75: BIN32(static_cast<int32_t>(a) >> (b & 31))
        L_0x76: BIN32(a >> (b & 31))
        L_0x77: BIN32(std::rotl(a, static_cast<int>(b & 31)))
        L_0x78: BIN32(std::rotr(a, static_cast<int>(b & 31)))
            // ---------------------------------------------------- i64
        L_0x79: sp[-1] = static_cast<uint64_t>(std::countl_zero(sp[-1])); NEXT();
        L_0x7A: sp[-1] = static_cast<uint64_t>(std::countr_zero(sp[-1])); NEXT();
        L_0x7B: sp[-1] = static_cast<uint64_t>(std::popcount(sp[-1])); NEXT();
        L_0x7C: BIN64(a + b)
        L_0x7D: BIN64(a - b)
        L_0x7E: BIN64(a * b)
        L_0x7F: {
                int64_t a = static_cast<int64_t>(I64A), b = static_cast<int64_t>(I64B);
                if (WM_UNLIKELY(b == 0)) TRAP(IntegerDivideByZero);
                if (WM_UNLIKELY(a == INT64_MIN && b == -1)) TRAP(IntegerOverflow);
                sp[-2] = static_cast<uint64_t>(a / b);
                sp--;
                NEXT();
            }
        L_0x80: {
                uint64_t a = I64A, b = I64B;
                if (WM_UNLIKELY(b == 0)) TRAP(IntegerDivideByZero);
                sp[-2] = a / b;
                sp--;
                NEXT();
            }
        L_0x81: {
                int64_t a = static_cast<int64_t>(I64A), b = static_cast<int64_t>(I64B);
                if (WM_UNLIKELY(b == 0)) TRAP(IntegerDivideByZero);
                sp[-2] = (b == -1) ? 0 : static_cast<uint64_t>(a % b);
                sp--;
                NEXT();
            }
        L_0x82: {
                uint64_t a = I64A, b = I64B;
                if (WM_UNLIKELY(b == 0)) TRAP(IntegerDivideByZero);
                sp[-2] = a % b;
                sp--;
                NEXT();
            }
        L_0x83: BIN64(a & b)
        L_0x84: BIN64(a | b)
        L_0x85: BIN64(a ^ b)
        L_0x86: BIN64(a << (b & 63))
        L_0x87: BIN64(static_cast<int64_t>(a) >> (b & 63))
        L_0x88: BIN64(a >> (b & 63))
        L_0x89: BIN64(std::rotl(a, static_cast<int>(b & 63)))
        L_0x8A: BIN64(std::rotr(a, static_cast<int>(b & 63)))
            // ---------------------------------------------------- f32
        L_0x8B: sp[-1] = static_cast<uint32_t>(sp[-1]) & 0x7FFFFFFFu; NEXT();
        L_0x8C: sp[-1] = static_cast<uint32_t>(sp[-1]) ^ 0x80000000u; NEXT();
        L_0x8D: UNF32(a != a ? a + a : std::ceil(a))
        L_0x8E: UNF32(a != a ? a + a : std::floor(a))
        L_0x8F: UNF32(a != a ? a + a : std::trunc(a))
        L_0x90: UNF32(a != a ? a + a : std::nearbyint(a))
        L_0x91: UNF32(std::sqrt(a))
        L_0x92: BINF32(a + b)
        L_0x93: BINF32(a - b)
        L_0x94: BINF32(a * b)
        L_0x95: BINF32(a / b)
        L_0x96: BINF32(fmin_wasm(a, b))
        L_0x97: BINF32(fmax_wasm(a, b))
        L_0x98: {
                uint32_t a = I32A, b = I32B;
                sp[-2] = (a & 0x7FFFFFFFu) | (b & 0x80000000u);
                sp--;
                NEXT();
            }
            // ---------------------------------------------------- f64
        L_0x99: sp[-1] &= 0x7FFFFFFFFFFFFFFFull; NEXT();
        L_0x9A: sp[-1] ^= 0x8000000000000000ull; NEXT();
        L_0x9B: UNF64(a != a ? a + a : std::ceil(a))
        L_0x9C: UNF64(a != a ? a + a : std::floor(a))
        L_0x9D: UNF64(a != a ? a + a : std::trunc(a))
        L_0x9E: UNF64(a != a ? a + a : std::nearbyint(a))
        L_0x9F: UNF64(std::sqrt(a))
        L_0xA0: BINF64(a + b)
        L_0xA1: BINF64(a - b)
        L_0xA2: BINF64(a * b)
        L_0xA3: BINF64(a / b)
        L_0xA4: BINF64(fmin_wasm(a, b))
        L_0xA5: BINF64(fmax_wasm(a, b))
        L_0xA6: {
                uint64_t a = I64A, b = I64B;
                sp[-2] = (a & 0x7FFFFFFFFFFFFFFFull) | (b & 0x8000000000000000ull);
                sp--;
                NEXT();
            }
            // ---------------------------------------------------- conversions
        L_0xA7: sp[-1] = static_cast<uint32_t>(sp[-1]); NEXT();
        L_0xA8: sp[-1] = static_cast<uint32_t>(trunc_checked<int32_t>(f32_of(sp[-1]), -2147483904.0f, 2147483648.0f)); NEXT();
        L_0xA9: sp[-1] = trunc_checked<uint32_t>(f32_of(sp[-1]), -1.0f, 4294967296.0f); NEXT();
        L_0xAA: sp[-1] = static_cast<uint32_t>(trunc_checked<int32_t>(f64_of(sp[-1]), -2147483649.0, 2147483648.0)); NEXT();
        L_0xAB: sp[-1] = trunc_checked<uint32_t>(f64_of(sp[-1]), -1.0, 4294967296.0); NEXT();
        L_0xAC: sp[-1] = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(sp[-1]))); NEXT();
        L_0xAD: sp[-1] = static_cast<uint32_t>(sp[-1]); NEXT();
        L_0xAE: sp[-1] = static_cast<uint64_t>(trunc_checked<int64_t>(f32_of(sp[-1]), -9223373136366403584.0f, 9223372036854775808.0f)); NEXT();
        L_0xAF: sp[-1] = trunc_checked<uint64_t>(f32_of(sp[-1]), -1.0f, 18446744073709551616.0f); NEXT();
        L_0xB0: sp[-1] = static_cast<uint64_t>(trunc_checked<int64_t>(f64_of(sp[-1]), -9223372036854777856.0, 9223372036854775808.0)); NEXT();
        L_0xB1: sp[-1] = trunc_checked<uint64_t>(f64_of(sp[-1]), -1.0, 18446744073709551616.0); NEXT();
        L_0xB2: sp[-1] = bits_of(static_cast<float>(static_cast<int32_t>(sp[-1]))); NEXT();
        L_0xB3: sp[-1] = bits_of(static_cast<float>(static_cast<uint32_t>(sp[-1]))); NEXT();
        L_0xB4: sp[-1] = bits_of(static_cast<float>(static_cast<int64_t>(sp[-1]))); NEXT();
        L_0xB5: sp[-1] = bits_of(static_cast<float>(sp[-1])); NEXT();
        L_0xB6: sp[-1] = bits_of(static_cast<float>(f64_of(sp[-1]))); NEXT();
        L_0xB7: sp[-1] = bits_of(static_cast<double>(static_cast<int32_t>(sp[-1]))); NEXT();
        L_0xB8: sp[-1] = bits_of(static_cast<double>(static_cast<uint32_t>(sp[-1]))); NEXT();
        L_0xB9: sp[-1] = bits_of(static_cast<double>(static_cast<int64_t>(sp[-1]))); NEXT();
        L_0xBA: sp[-1] = bits_of(static_cast<double>(sp[-1])); NEXT();
        L_0xBB: sp[-1] = bits_of(static_cast<double>(f32_of(sp[-1]))); NEXT();
        L_0xBC: L_0xBD: L_0xBE: L_0xBF:
                NEXT();  // reinterpretations keep the bits
        L_0xC0: sp[-1] = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(sp[-1]))); NEXT();
        L_0xC1: sp[-1] = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(sp[-1]))); NEXT();
        L_0xC2: sp[-1] = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(sp[-1]))); NEXT();
        L_0xC3: sp[-1] = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(sp[-1]))); NEXT();
        L_0xC4: sp[-1] = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(sp[-1]))); NEXT();

            // ---------------------------------------------------- SIMD
        L_OP_V128_LOAD: {
                EA(16);
                std::memcpy(sp - 1, mbase + ea, 16);
                sp++;
                NEXT();
            }
        L_OP_V128_STORE: {
                uint64_t lo = sp[-2], hi = sp[-1];
                sp -= 2;
                EA(16);
                std::memcpy(mbase + ea, &lo, 8);
                std::memcpy(mbase + ea + 8, &hi, 8);
                sp--;
                NEXT();
            }
        L_OP_V128_LOAD_EXT: {
                uint32_t kind = *pc++;
                EA(8);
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
                sp++;
                NEXT();
            }
        L_OP_V128_LOAD_SPLAT: {
                uint32_t size = *pc++;
                EA(size);
                uint8_t out[16];
                for (uint32_t i = 0; i < 16; i += size) std::memcpy(out + i, mbase + ea, size);
                std::memcpy(sp - 1, out, 16);
                sp++;
                NEXT();
            }
        L_OP_V128_LOAD_ZERO: {
                uint32_t size = *pc++;
                EA(size);
                uint8_t out[16] = {};
                std::memcpy(out, mbase + ea, size);
                std::memcpy(sp - 1, out, 16);
                sp++;
                NEXT();
            }
        L_OP_V128_LOAD_LANE: {
                uint32_t size = pc[0];
                uint32_t lane = pc[2];
                uint8_t v[16];
                std::memcpy(v, sp - 2, 16);
                sp -= 2;
                pc++;
                EA(size);
                pc++;
                std::memcpy(v + lane * size, mbase + ea, size);
                std::memcpy(sp - 1, v, 16);
                sp++;
                NEXT();
            }
        L_OP_V128_STORE_LANE: {
                uint32_t size = pc[0];
                uint32_t lane = pc[2];
                uint8_t v[16];
                std::memcpy(v, sp - 2, 16);
                sp -= 2;
                pc++;
                EA(size);
                pc++;
                std::memcpy(mbase + ea, v + lane * size, size);
                sp--;
                NEXT();
            }
        L_OP_SIMD_UN: {
                V128Bits a{sp[-2], sp[-1]};
                V128Bits r = simd_un()[*pc++](a);
                sp[-2] = r.lo;
                sp[-1] = r.hi;
                NEXT();
            }
        L_OP_SIMD_BIN: {
                V128_POP(b);
                V128Bits a{sp[-2], sp[-1]};
                V128Bits r = simd_bin()[*pc++](a, b);
                sp[-2] = r.lo;
                sp[-1] = r.hi;
                NEXT();
            }
        L_OP_SIMD_TERN: {
                V128_POP(c);
                V128_POP(b);
                V128Bits a{sp[-2], sp[-1]};
                V128Bits r = simd_tern()[*pc++](a, b, c);
                sp[-2] = r.lo;
                sp[-1] = r.hi;
                NEXT();
            }
        L_OP_SIMD_TEST: {
                V128_POP(a);
                *sp++ = static_cast<uint32_t>(simd_test()[*pc++](a));
                NEXT();
            }
        L_OP_SIMD_SHIFT: {
                int32_t n = static_cast<int32_t>(*--sp);
                V128Bits a{sp[-2], sp[-1]};
                V128Bits r = simd_shift()[*pc++](a, n);
                sp[-2] = r.lo;
                sp[-1] = r.hi;
                NEXT();
            }
        L_OP_SIMD_SPLAT: {
                uint64_t x = *--sp;
                V128Bits r = simd_splat()[*pc++](x);
                V128_PUSH(r);
                NEXT();
            }
        L_OP_SIMD_EXTRACT: {
                V128_POP(a);
                *sp++ = simd_extract()[pc[0]](a, static_cast<uint8_t>(pc[1]));
                pc += 2;
                NEXT();
            }
        L_OP_SIMD_REPLACE: {
                uint64_t x = *--sp;
                V128Bits a{sp[-2], sp[-1]};
                V128Bits r = simd_replace()[pc[0]](a, static_cast<uint8_t>(pc[1]), x);
                pc += 2;
                sp[-2] = r.lo;
                sp[-1] = r.hi;
                NEXT();
            }
        L_OP_SHUFFLE: {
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
        L_OP_LGET_LGET:
                sp[0] = fp[pc[0]];
                sp[1] = fp[pc[1]];
                sp += 2;
                pc += 2;
                NEXT();

#define I32_IMM(opc, expr)                                 \
    L_I32I_##opc : {                                       \
        uint32_t a = static_cast<uint32_t>(sp[-1]), b = *pc++; \
        sp[-1] = static_cast<uint32_t>(expr);              \
        NEXT();                                            \
    }
#define I64_IMM(opc, expr)                                                                 \
    L_I64I_##opc : {                                                                       \
        uint64_t a = sp[-1], b = static_cast<uint64_t>(pc[0]) | (static_cast<uint64_t>(pc[1]) << 32); \
        pc += 2;                                                                           \
        sp[-1] = static_cast<uint64_t>(expr);                                              \
        NEXT();                                                                            \
    }
        I32_IMM(0x46, a == b)
        I32_IMM(0x47, a != b)
        I32_IMM(0x48, static_cast<int32_t>(a) < static_cast<int32_t>(b))
        I32_IMM(0x49, a < b)
        I32_IMM(0x4A, static_cast<int32_t>(a) > static_cast<int32_t>(b))
        I32_IMM(0x4B, a > b)
        I32_IMM(0x4C, static_cast<int32_t>(a) <= static_cast<int32_t>(b))
        I32_IMM(0x4D, a <= b)
        I32_IMM(0x4E, static_cast<int32_t>(a) >= static_cast<int32_t>(b))
        I32_IMM(0x4F, a >= b)
        I32_IMM(0x6A, a + b)
        I32_IMM(0x6B, a - b)
        I32_IMM(0x6C, a * b)
        I32_IMM(0x71, a & b)
        I32_IMM(0x72, a | b)
        I32_IMM(0x73, a ^ b)
        I32_IMM(0x74, a << (b & 31))
        I32_IMM(0x75, static_cast<int32_t>(a) >> (b & 31))
        I32_IMM(0x76, a >> (b & 31))
        I32_IMM(0x77, std::rotl(a, static_cast<int>(b & 31)))
        I32_IMM(0x78, std::rotr(a, static_cast<int>(b & 31)))
        I64_IMM(0x51, a == b)
        I64_IMM(0x52, a != b)
        I64_IMM(0x53, static_cast<int64_t>(a) < static_cast<int64_t>(b))
        I64_IMM(0x54, a < b)
        I64_IMM(0x55, static_cast<int64_t>(a) > static_cast<int64_t>(b))
        I64_IMM(0x56, a > b)
        I64_IMM(0x57, static_cast<int64_t>(a) <= static_cast<int64_t>(b))
        I64_IMM(0x58, a <= b)
        I64_IMM(0x59, static_cast<int64_t>(a) >= static_cast<int64_t>(b))
        I64_IMM(0x5A, a >= b)
        I64_IMM(0x7C, a + b)
        I64_IMM(0x7D, a - b)
        I64_IMM(0x7E, a * b)
        I64_IMM(0x83, a & b)
        I64_IMM(0x84, a | b)
        I64_IMM(0x85, a ^ b)
        I64_IMM(0x86, a << (b & 63))
        I64_IMM(0x87, static_cast<int64_t>(a) >> (b & 63))
        I64_IMM(0x88, a >> (b & 63))
        I64_IMM(0x89, std::rotl(a, static_cast<int>(b & 63)))
        I64_IMM(0x8A, std::rotr(a, static_cast<int>(b & 63)))
#undef I32_IMM
#undef I64_IMM

#define JIF_I32_IMM(opc, expr)                                          \
    L_JI_##opc : {                                                      \
        uint32_t a = static_cast<uint32_t>(sp[-1]), b = pc[0];          \
        sp--;                                                           \
        pc = (expr) ? code + pc[1] : pc + 2;                            \
        NEXT();                                                         \
    }
#define JIF_I64_IMM(opc, expr)                                                              \
    L_JI_##opc : {                                                                          \
        uint64_t a = sp[-1], b = static_cast<uint64_t>(pc[0]) | (static_cast<uint64_t>(pc[1]) << 32); \
        sp--;                                                                               \
        pc = (expr) ? code + pc[2] : pc + 3;                                                \
        NEXT();                                                                             \
    }
#define JIF_I32(opc, expr)                                                        \
    L_JS_##opc : {                                                                \
        uint32_t a = static_cast<uint32_t>(sp[-2]), b = static_cast<uint32_t>(sp[-1]); \
        sp -= 2;                                                                  \
        pc = (expr) ? code + pc[0] : pc + 1;                                      \
        NEXT();                                                                   \
    }
#define JIF_I64(opc, expr)                 \
    L_JS_##opc : {                         \
        uint64_t a = sp[-2], b = sp[-1];   \
        sp -= 2;                           \
        pc = (expr) ? code + pc[0] : pc + 1; \
        NEXT();                            \
    }
#define CMP_I32(M)                                                   \
    M(0x46, a == b)                                                  \
    M(0x47, a != b)                                                  \
    M(0x48, static_cast<int32_t>(a) < static_cast<int32_t>(b))       \
    M(0x49, a < b)                                                   \
    M(0x4A, static_cast<int32_t>(a) > static_cast<int32_t>(b))       \
    M(0x4B, a > b)                                                   \
    M(0x4C, static_cast<int32_t>(a) <= static_cast<int32_t>(b))      \
    M(0x4D, a <= b)                                                  \
    M(0x4E, static_cast<int32_t>(a) >= static_cast<int32_t>(b))      \
    M(0x4F, a >= b)
#define CMP_I64(M)                                                   \
    M(0x51, a == b)                                                  \
    M(0x52, a != b)                                                  \
    M(0x53, static_cast<int64_t>(a) < static_cast<int64_t>(b))       \
    M(0x54, a < b)                                                   \
    M(0x55, static_cast<int64_t>(a) > static_cast<int64_t>(b))       \
    M(0x56, a > b)                                                   \
    M(0x57, static_cast<int64_t>(a) <= static_cast<int64_t>(b))      \
    M(0x58, a <= b)                                                  \
    M(0x59, static_cast<int64_t>(a) >= static_cast<int64_t>(b))      \
    M(0x5A, a >= b)
        CMP_I32(JIF_I32_IMM)
        CMP_I64(JIF_I64_IMM)
        CMP_I32(JIF_I32)
        CMP_I64(JIF_I64)
#undef JIF_I32_IMM
#undef JIF_I64_IMM
#undef JIF_I32
#undef JIF_I64
#undef CMP_I32
#undef CMP_I64

        L_invalid:
            TRAP(Unreachable);

    do_call:
        if (callee->code) {
            const CompiledFunc* c = callee->code;
            uint64_t* nfp = sp - c->param_slots;
            if (WM_UNLIKELY(frames.size() + 1 >= max_depth || nfp + c->max_slots > stack_end))
                TRAP(CallStackExhausted);
            frames.push_back(Frame{pc, code, fp, inst});
            fp = nfp;
            std::memset(sp, 0, c->local_slots * sizeof(uint64_t));
            sp += c->local_slots;
            code = c->code.data();
            pc = code;
            if (callee->instance != inst) {
                inst = callee->instance;
                LOAD_MEM();
            }
        } else {
            const FuncType& ft = *callee->type;
            uint32_t in_slots = 0;
            for (ValType t : ft.params) in_slots += slots_of(t);
            uint64_t* base = sp - in_slots;
            std::vector<Value> argv(ft.params.size());
            std::vector<Value> results(ft.results.size());
            uint64_t* p = base;
            for (size_t i = 0; i < ft.params.size(); ++i) {
                ValType t = ft.params[i];
                argv[i].type = t;
                argv[i].lo = (t == ValType::I32 || t == ValType::F32) ? static_cast<uint32_t>(*p) : *p;
                if (t == ValType::V128) argv[i].hi = p[1];
                p += slots_of(t);
            }
            for (size_t i = 0; i < results.size(); ++i) results[i].type = ft.results[i];
            uint32_t out_slots = 0;
            for (ValType t : ft.results) out_slots += slots_of(t);
            if (WM_UNLIKELY(base + out_slots + 2 > stack_end)) TRAP(CallStackExhausted);
            impl.sp = sp;
            impl.depth += static_cast<uint32_t>(frames.size()) + 1;
            Caller caller(store, inst);
            try {
                callee->host(caller, argv, results);
            } catch (...) {
                impl.depth -= static_cast<uint32_t>(frames.size()) + 1;
                throw;
            }
            impl.depth -= static_cast<uint32_t>(frames.size()) + 1;
            p = base;
            for (size_t i = 0; i < results.size(); ++i) {
                *p = results[i].lo;
                if (results[i].type == ValType::V128) p[1] = results[i].hi;
                p += slots_of(ft.results[i]);
            }
            sp = p;
            LOAD_MEM();
        }
        NEXT();
}

}  // namespace wm::wasm
