// The baseline compiler to x86-64 machine code (see native_x64.hpp).
//
// Every instruction of the register form becomes a short sequence that reads
// its slots from the frame ([rbx + 8 * slot]), computes in rax/rcx/rdx and
// writes its result slot back, so values stay where the interpreter keeps
// them and the two can call each other freely. Registers held across a
// function: rbx the frame, r12 the run context, r13 the base of memory 0,
// r14 its size (explicit checks), r15 the instance.
//
// Each function is a System V function `uint32_t f(uint64_t* fp, NativeCtx*)`
// returning 0, or a trap kind + 1, or kRaised when a host function or an
// interpreted callee threw something that is not a trap (kept in the run
// context): nothing unwinds through machine code. Calls to functions of the
// same module that are compiled too are direct; every other call goes through
// a C++ helper that catches what the callee throws.
//
// The code is written into a read-write mapping, which becomes read-execute
// before it runs (never both); it lives as long as its module.

#include "native_x64.hpp"

#if defined(__x86_64__) && defined(__linux__)
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <initializer_list>

namespace wm::wasm {

#if defined(__x86_64__) && defined(__linux__)

// The run context of machine code (plain data at fixed offsets).
struct NativeCtx {
    NativeInstance* inst;          // the running function's instance
    const uint64_t* epoch;         // the engine's epoch counter
    const uint64_t* deadline;      // the store's epoch deadline
    uint64_t* fuel;                // the store's fuel
    uint64_t* stack_end;           // end of the store's slot stack
    uintptr_t cstack_limit;        // lowest stack pointer machine code may reach
    uint32_t depth_left;           // frames still allowed
    uint32_t unused;
    Store* store;
    std::exception_ptr* error;     // what a callee threw, with status kRaised
};

// (A named namespace: the library builds in unity batches.)
namespace x64 {

constexpr uint32_t kRaised = 0xFFFF;
// Stack kept free below machine code for the helpers, host functions and
// the interpreter they may start.
constexpr uintptr_t kStackReserve = 256 * 1024;

constexpr int32_t kCtxInst = offsetof(NativeCtx, inst);
constexpr int32_t kCtxEpoch = offsetof(NativeCtx, epoch);
constexpr int32_t kCtxDeadline = offsetof(NativeCtx, deadline);
constexpr int32_t kCtxFuel = offsetof(NativeCtx, fuel);
constexpr int32_t kCtxStackEnd = offsetof(NativeCtx, stack_end);
constexpr int32_t kCtxCStack = offsetof(NativeCtx, cstack_limit);
constexpr int32_t kCtxDepth = offsetof(NativeCtx, depth_left);
constexpr int32_t kInstMem = offsetof(NativeInstance, mem0);
constexpr int32_t kInstGlobals = offsetof(NativeInstance, globals);
constexpr int32_t kInstFuncs = offsetof(NativeInstance, funcs);
constexpr int32_t kMemData = offsetof(MemoryInst, data);
constexpr int32_t kMemSize = offsetof(MemoryInst, size);
constexpr int32_t kMemPages = offsetof(MemoryInst, pages);
constexpr int32_t kGlobalLo = offsetof(GlobalInst, lo);

// ------------------------------------------------------------ helpers

uint32_t status_of(TrapKind kind) { return static_cast<uint32_t>(kind) + 1; }

// Calls `callee` (interpreted, host, or machine code of another instance)
// for the running machine code, its frame at `base`.
uint32_t call_out(NativeCtx* ctx, FuncInst* callee, uint64_t* base) {
    Store& store = *ctx->store;
    Store::Impl& impl = store.impl();
    const uint32_t saved_depth = impl.depth;
    const uint32_t max_depth = store.engine().config().max_call_depth;
    impl.depth = max_depth - ctx->depth_left;
    uint32_t status = 0;
    try {
        if (callee->code) {
            interpret(store, callee, base);
        } else {
            GuardFrame* guard = tl_guard;
            tl_guard = nullptr;
            try {
                call_host(store, callee, ctx->inst->state, base, 0, ctx->stack_end);
            } catch (...) {
                tl_guard = guard;
                throw;
            }
            tl_guard = guard;
        }
    } catch (const TrapException& t) {
        status = status_of(t.kind);
    } catch (...) {
        *ctx->error = std::current_exception();
        status = kRaised;
    }
    impl.depth = saved_depth;
    return status;
}

uint32_t call_indirect_out(NativeCtx* ctx, uint32_t table, uint32_t index, uint32_t type_id, uint64_t* base) {
    TableInst* t = ctx->inst->state->tables[table];
    if (index >= t->items.size()) return status_of(TrapKind::TableOutOfBounds);
    auto* callee = reinterpret_cast<FuncInst*>(t->items[index]);
    if (!callee) return status_of(TrapKind::UninitializedElement);
    if (callee->type_id != type_id) return status_of(TrapKind::IndirectCallTypeMismatch);
    if (callee->native && callee->instance == ctx->inst->state) return callee->native(base, ctx);
    return call_out(ctx, callee, base);
}

uint32_t memory_grow(NativeCtx* ctx, uint32_t delta) {
    return static_cast<uint32_t>(ctx->inst->mem0->grow(delta, ctx->store->limits().max_memory_bytes));
}

// memory.copy and memory.fill in stack form: operands below `sp`.
uint32_t memory_copy(NativeCtx* ctx, const uint64_t* sp) {
    MemoryInst* m = ctx->inst->mem0;
    uint32_t n = static_cast<uint32_t>(sp[-1]);
    uint32_t s = static_cast<uint32_t>(sp[-2]);
    uint32_t d = static_cast<uint32_t>(sp[-3]);
    if (uint64_t{s} + n > m->size || uint64_t{d} + n > m->size) return status_of(TrapKind::MemoryOutOfBounds);
    if (n) std::memmove(m->data + d, m->data + s, n);
    return 0;
}
uint32_t memory_fill(NativeCtx* ctx, const uint64_t* sp) {
    MemoryInst* m = ctx->inst->mem0;
    uint32_t n = static_cast<uint32_t>(sp[-1]);
    auto v = static_cast<uint8_t>(sp[-2]);
    uint32_t d = static_cast<uint32_t>(sp[-3]);
    if (uint64_t{d} + n > m->size) return status_of(TrapKind::MemoryOutOfBounds);
    if (n) std::memset(m->data + d, v, n);
    return 0;
}

template <class T>
T from_bits(uint64_t x) {
    T v;
    if constexpr (sizeof(T) == 4) {
        auto b = static_cast<uint32_t>(x);
        std::memcpy(&v, &b, 4);
    } else {
        std::memcpy(&v, &x, 8);
    }
    return v;
}
template <class T>
uint64_t to_bits(T v) {
    if constexpr (sizeof(T) == 4) {
        uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    } else {
        uint64_t b;
        std::memcpy(&b, &v, 8);
        return b;
    }
}
// Float min and max, left to C++.
uint64_t float_binary_out(uint32_t op, uint64_t a, uint64_t b) {
    switch (op) {
        case 0x96: return to_bits(fmin_wasm(from_bits<float>(a), from_bits<float>(b)));
        case 0x97: return to_bits(fmax_wasm(from_bits<float>(a), from_bits<float>(b)));
        case 0xA4: return to_bits(fmin_wasm(from_bits<double>(a), from_bits<double>(b)));
        default: return to_bits(fmax_wasm(from_bits<double>(a), from_bits<double>(b)));
    }
}

template <class F>
uint64_t rounded(uint64_t x, F (*fn)(F)) {
    F a = from_bits<F>(x);
    return to_bits<F>(a != a ? a + a : fn(a));
}

// Unary operators left to C++: truncations (0x1000 + kind for the
// saturating ones), unsigned 64-bit conversions, rounding without SSE4.1.
uint32_t unary_out(uint32_t op, uint64_t x, uint64_t* out) {
    bool sat = op >= 0x1000;
    uint32_t kind = sat ? op - 0x1000 : op - 0xA8;
    switch (op) {
        case 0xB5: *out = to_bits(static_cast<float>(x)); return 0;
        case 0xBA: *out = to_bits(static_cast<double>(x)); return 0;
        case 0x8D: *out = rounded<float>(x, [](float a) { return std::ceil(a); }); return 0;
        case 0x8E: *out = rounded<float>(x, [](float a) { return std::floor(a); }); return 0;
        case 0x8F: *out = rounded<float>(x, [](float a) { return std::trunc(a); }); return 0;
        case 0x90: *out = rounded<float>(x, [](float a) { return std::nearbyint(a); }); return 0;
        case 0x9B: *out = rounded<double>(x, [](double a) { return std::ceil(a); }); return 0;
        case 0x9C: *out = rounded<double>(x, [](double a) { return std::floor(a); }); return 0;
        case 0x9D: *out = rounded<double>(x, [](double a) { return std::trunc(a); }); return 0;
        case 0x9E: *out = rounded<double>(x, [](double a) { return std::nearbyint(a); }); return 0;
        default: break;
    }
    // The trapping truncations in opcode order, the saturating ones by kind:
    // i32 from f32, u32 from f32, i32 from f64, u32 from f64, then i64/u64.
    if (!sat) {
        static const uint8_t kinds[] = {0, 1, 2, 3, 0, 0, 4, 5, 6, 7};
        kind = kinds[kind];
    }
    float f = from_bits<float>(x);
    double d = from_bits<double>(x);
    // As the interpreter truncates (I: the result type).
    auto run = [&](auto result, auto v, auto lo, auto hi) {
        using I = decltype(result);
        I r = sat ? trunc_sat<I>(v, lo, hi) : trunc_checked<I>(v, lo, hi);
        *out = sizeof(I) == 4 ? uint64_t{static_cast<uint32_t>(r)} : static_cast<uint64_t>(r);
    };
    try {
        switch (kind) {
            case 0: run(int32_t{}, f, -2147483904.0f, 2147483648.0f); break;
            case 1: run(uint32_t{}, f, -1.0f, 4294967296.0f); break;
            case 2: run(int32_t{}, d, -2147483649.0, 2147483648.0); break;
            case 3: run(uint32_t{}, d, -1.0, 4294967296.0); break;
            case 4: run(int64_t{}, f, -9223373136366403584.0f, 9223372036854775808.0f); break;
            case 5: run(uint64_t{}, f, -1.0f, 18446744073709551616.0f); break;
            case 6: run(int64_t{}, d, -9223372036854777856.0, 9223372036854775808.0); break;
            default: run(uint64_t{}, d, -1.0, 18446744073709551616.0); break;
        }
    } catch (const TrapException& t) {
        return status_of(t.kind);
    }
    return 0;
}

uintptr_t stack_limit() {
    thread_local uintptr_t limit = 0;
    if (!limit) {
        pthread_attr_t attr;
        void* addr = nullptr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            if (pthread_attr_getstack(&attr, &addr, &size) != 0) addr = nullptr;
            pthread_attr_destroy(&attr);
        }
        auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        // A small stack keeps half of itself free instead of the whole
        // reserve: machine code there traps early rather than running past
        // the stack's end.
        if (addr && size) limit = reinterpret_cast<uintptr_t>(addr) + std::min<uintptr_t>(kStackReserve, size / 2);
        else limit = here > (uintptr_t{1} << 20) ? here - (uintptr_t{1} << 20) : 0;
    }
    return limit;
}

// ------------------------------------------------------------ assembler

enum Reg : int { RAX, RCX, RDX, RBX, RSP, RBP, RSI, RDI, R8, R9, R10, R11, R12, R13, R14, R15 };
// Condition codes.
enum Cond : int { kO, kNO, kB, kAE, kE, kNE, kBE, kA, kS, kNS, kP, kNP, kL, kGE, kLE, kG };

struct Mem {
    int base;
    int index = -1;
    int scale = 0;  // log2
    int32_t disp = 0;
};

class Asm {
public:
    std::vector<uint8_t> buf;
    size_t pos() const { return buf.size(); }
    void b(uint8_t x) { buf.push_back(x); }
    void d32(uint32_t x) {
        for (int i = 0; i < 4; ++i) b(static_cast<uint8_t>(x >> (8 * i)));
    }
    void d64(uint64_t x) {
        for (int i = 0; i < 8; ++i) b(static_cast<uint8_t>(x >> (8 * i)));
    }
    void put32(size_t at, uint32_t x) {
        for (int i = 0; i < 4; ++i) buf[at + i] = static_cast<uint8_t>(x >> (8 * i));
    }
    // Points the rel32 at `at` to `target`.
    void link(size_t at, size_t target) {
        put32(at, static_cast<uint32_t>(static_cast<int64_t>(target) - static_cast<int64_t>(at + 4)));
    }

    void rex(bool w, int reg, int index, int base) {
        uint8_t r = 0x40 | (w ? 8 : 0) | ((reg & 8) ? 4 : 0) | ((index & 8) ? 2 : 0) | ((base & 8) ? 1 : 0);
        if (r != 0x40) b(r);
    }
    void modrm(int reg, const Mem& m) {
        int base = m.base & 7;
        bool sib = m.index >= 0 || base == 4;
        int mod = (m.disp == 0 && base != 5) ? 0 : (m.disp >= -128 && m.disp <= 127) ? 1 : 2;
        if (sib) {
            b(static_cast<uint8_t>(mod << 6 | (reg & 7) << 3 | 4));
            int index = m.index >= 0 ? (m.index & 7) : 4;
            b(static_cast<uint8_t>(m.scale << 6 | index << 3 | base));
        } else {
            b(static_cast<uint8_t>(mod << 6 | (reg & 7) << 3 | base));
        }
        if (mod == 1) b(static_cast<uint8_t>(m.disp));
        else if (mod == 2) d32(static_cast<uint32_t>(m.disp));
    }
    void op_m(uint8_t prefix, bool w, std::initializer_list<uint8_t> opc, int reg, const Mem& m) {
        if (prefix) b(prefix);
        rex(w, reg, m.index < 0 ? 0 : m.index, m.base);
        for (uint8_t o : opc) b(o);
        modrm(reg, m);
    }
    void op_r(uint8_t prefix, bool w, std::initializer_list<uint8_t> opc, int reg, int rm) {
        if (prefix) b(prefix);
        rex(w, reg, 0, rm);
        for (uint8_t o : opc) b(o);
        b(static_cast<uint8_t>(0xC0 | (reg & 7) << 3 | (rm & 7)));
    }

    void mov_rm(bool w, int r, const Mem& m) { op_m(0, w, {0x8B}, r, m); }
    void mov_mr(bool w, const Mem& m, int r) { op_m(0, w, {0x89}, r, m); }
    void mov_rr(bool w, int dst, int src) { op_r(0, w, {0x89}, src, dst); }
    void mov_imm(int r, uint64_t v) {
        if (v <= 0xFFFFFFFFu) {
            rex(false, 0, 0, r);
            b(static_cast<uint8_t>(0xB8 + (r & 7)));
            d32(static_cast<uint32_t>(v));
        } else if (static_cast<int64_t>(v) == static_cast<int32_t>(v)) {
            op_r(0, true, {0xC7}, 0, r);
            d32(static_cast<uint32_t>(v));
        } else {
            rex(true, 0, 0, r);
            b(static_cast<uint8_t>(0xB8 + (r & 7)));
            d64(v);
        }
    }
    // ALU group: ext 0 add, 1 or, 4 and, 5 sub, 6 xor, 7 cmp.
    void alu_rm(int ext, bool w, int r, const Mem& m) { op_m(0, w, {static_cast<uint8_t>(0x03 + ext * 8)}, r, m); }
    void alu_rr(int ext, bool w, int dst, int src) { op_r(0, w, {static_cast<uint8_t>(0x01 + ext * 8)}, src, dst); }
    void alu_ri(int ext, bool w, int r, int32_t imm) {
        if (imm >= -128 && imm <= 127) {
            op_r(0, w, {0x83}, ext, r);
            b(static_cast<uint8_t>(imm));
        } else {
            op_r(0, w, {0x81}, ext, r);
            d32(static_cast<uint32_t>(imm));
        }
    }
    void alu_mi(int ext, bool w, const Mem& m, int32_t imm) {
        if (imm >= -128 && imm <= 127) {
            op_m(0, w, {0x83}, ext, m);
            b(static_cast<uint8_t>(imm));
        } else {
            op_m(0, w, {0x81}, ext, m);
            d32(static_cast<uint32_t>(imm));
        }
    }
    void test_rr(bool w, int x, int y) { op_r(0, w, {0x85}, y, x); }
    void setcc_movzx(int cc) {  // eax = condition
        op_r(0, false, {0x0F, static_cast<uint8_t>(0x90 + cc)}, 0, RAX);
        op_r(0, false, {0x0F, 0xB6}, RAX, RAX);
    }
    void cmov(int cc, bool w, int dst, int src) { op_r(0, w, {0x0F, static_cast<uint8_t>(0x40 + cc)}, dst, src); }
    void lea(int r, const Mem& m) { op_m(0, true, {0x8D}, r, m); }
    void push(int r) {
        if (r & 8) b(0x41);
        b(static_cast<uint8_t>(0x50 + (r & 7)));
    }
    void pop(int r) {
        if (r & 8) b(0x41);
        b(static_cast<uint8_t>(0x58 + (r & 7)));
    }
    // Returns where the rel32 is.
    size_t jcc(int cc) {
        b(0x0F);
        b(static_cast<uint8_t>(0x80 + cc));
        d32(0);
        return pos() - 4;
    }
    size_t jmp() {
        b(0xE9);
        d32(0);
        return pos() - 4;
    }
    void call_abs(const void* fn) {
        mov_imm(RAX, reinterpret_cast<uint64_t>(fn));
        op_r(0, false, {0xFF}, 2, RAX);
    }
};

// ------------------------------------------------------------ compiler

struct Options {
    bool guarded = true;
    bool epoch = false;
    bool fuel = false;
    bool memory = false;
    bool popcnt = false;
    bool sse41 = false;
};

// The instructions of the fused pairs, by their places.
constexpr uint32_t kFuseFirstOps[] = {
#define WM_FUSE_OP(prefix, name, op) op,
    WM_FUSE_FIRST(WM_FUSE_OP, _)};
constexpr uint32_t kFuseSecondOps[] = {WM_FUSE_SECOND(WM_FUSE_OP, _)};
#undef WM_FUSE_OP

// Condition of an integer comparison, by its place after eq (0x46 / 0x51).
constexpr int kCompareCond[10] = {kE, kNE, kL, kB, kG, kA, kLE, kBE, kGE, kAE};

bool is_i32_binary(uint32_t op) { return (op >= 0x46 && op <= 0x4F) || (op >= 0x6A && op <= 0x78); }
bool is_i64_binary(uint32_t op) { return (op >= 0x51 && op <= 0x5A) || (op >= 0x7C && op <= 0x8A); }
// The i32 opcode of the same operator.
uint32_t as_i32(uint32_t op) { return op <= 0x5A ? op - 0x51 + 0x46 : op - 0x7C + 0x6A; }
bool is_compare(uint32_t op32) { return op32 >= 0x46 && op32 <= 0x4F; }

uint32_t access_size(uint32_t op) {
    static const uint8_t sizes[] = {4, 8, 4, 8, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4, 4, 8, 4, 8, 1, 2, 1, 2, 4};
    return sizes[op - 0x28];
}

// A right operand: a slot or a constant.
struct Opnd {
    bool imm = false;
    uint32_t slot = 0;
    uint64_t value = 0;
    bool in_rcx = false;  // a slot whose value is in rcx too
};
Opnd slot_opnd(uint32_t s) { return Opnd{false, s, 0}; }
Opnd imm_opnd(uint64_t v) { return Opnd{true, 0, v}; }

// An address: slot + offset, (slot + add, wrapped to 32 bits) + offset, or a
// constant.
struct Addr {
    enum Kind { Slot, SlotAdd, Abs } kind = Slot;
    uint32_t slot = 0;
    uint32_t add = 0;
    uint64_t offset = 0;
};

class FuncCompiler {
public:
    FuncCompiler(Asm& a, const ModuleData& m, const Options& opt, const std::vector<char>& native)
        : a_(a), m_(m), opt_(opt), native_(native) {}

    // Compiles defined function `index` at the end of the buffer; false
    // (with the buffer cut back) when it has an instruction outside the set.
    // `targets`: the branch targets the first pass found (by cell), null in
    // the first pass.
    bool compile(uint32_t index, std::vector<std::pair<size_t, uint32_t>>& calls, const std::vector<char>* targets);
    std::vector<char> take_targets() { return std::move(seen_targets_); }

private:
    Asm& a_;
    const ModuleData& m_;
    const Options& opt_;
    const std::vector<char>& native_;
    const uint32_t* code_ = nullptr;
    std::vector<int64_t> cell_pos_;
    struct Fixup {
        size_t at;
        uint32_t cell;
        int64_t table;  // -1: rel32; else the jump table's start
    };
    std::vector<Fixup> fixups_;
    std::vector<size_t> trap_uses_[16];
    std::vector<size_t> exit_uses_;
    std::vector<std::pair<size_t, uint32_t>>* calls_ = nullptr;
    // Branch targets (from the first pass), null in the first pass.
    const std::vector<char>* targets_ = nullptr;
    std::vector<char> seen_targets_;
    // The slot the last instruction wrote from rax (while rax still holds
    // it), and whether its upper half may be set; `avail_` for the running
    // instruction, as long as nothing was emitted since its start.
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    uint32_t cached_ = kNoSlot, avail_ = kNoSlot;
    bool cached_wide_ = true, avail_wide_ = true;
    size_t insn_start_ = 0;

    static Mem S(uint32_t slot) { return Mem{RBX, -1, 0, static_cast<int32_t>(slot * 8)}; }
    // rax = slot `x` (32 bits zero-extended unless `w`); nothing when the
    // last instruction left it there and nothing came since.
    void get(bool w, uint32_t x) {
        if (x == avail_ && a_.pos() == insn_start_) {
            if (!w && avail_wide_) a_.mov_rr(false, RAX, RAX);
            return;
        }
        a_.mov_rm(w, RAX, S(x));
    }
    // Slot `d` = rax, as the instruction's last step.
    void put(uint32_t d, bool wide = true) {
        a_.mov_mr(true, S(d), RAX);
        if (targets_) {
            cached_ = d;
            cached_wide_ = wide;
        }
    }
    bool checks() const { return opt_.epoch || opt_.fuel; }

    void trap_if(int cc, TrapKind kind) { trap_uses_[static_cast<int>(kind)].push_back(a_.jcc(cc)); }
    void trap_always(TrapKind kind) { trap_uses_[static_cast<int>(kind)].push_back(a_.jmp()); }
    void exit_if_status() {
        a_.test_rr(false, RAX, RAX);
        exit_uses_.push_back(a_.jcc(kNE));
    }
    // Loads the memory's base and size, at entry and wherever it may have
    // grown (calls, memory.grow). A guarded memory never moves and its size
    // is not needed, so only the entry loads its base.
    void reload_memory(bool entry = false) {
        if (!opt_.memory || (opt_.guarded && !entry)) return;
        a_.mov_rm(true, RAX, Mem{R15, -1, 0, kInstMem});
        a_.mov_rm(true, R13, Mem{RAX, -1, 0, kMemData});
        if (!opt_.guarded) a_.mov_rm(true, R14, Mem{RAX, -1, 0, kMemSize});
    }
    void epilogue(bool ok) {
        if (ok) a_.alu_rr(6, false, RAX, RAX);
        a_.alu_mi(0, false, Mem{R12, -1, 0, kCtxDepth}, 1);
        a_.pop(R15);
        a_.pop(R14);
        a_.pop(R13);
        a_.pop(R12);
        a_.pop(RBX);
        a_.b(0xC3);
    }
    // The interruption check of loops and function entry.
    void check() {
        if (opt_.epoch) {
            a_.mov_rm(true, RAX, Mem{R12, -1, 0, kCtxEpoch});
            a_.mov_rm(true, RAX, Mem{RAX});
            a_.mov_rm(true, RCX, Mem{R12, -1, 0, kCtxDeadline});
            a_.alu_rm(7, true, RAX, Mem{RCX});
            trap_if(kAE, TrapKind::Interrupt);
        }
        if (opt_.fuel) {
            a_.mov_rm(true, RAX, Mem{R12, -1, 0, kCtxFuel});
            a_.mov_rm(true, RCX, Mem{RAX});
            a_.alu_ri(5, true, RCX, 1);
            trap_if(kB, TrapKind::OutOfFuel);
            a_.mov_mr(true, Mem{RAX}, RCX);
        }
    }
    void jump_to(uint32_t cell, bool backward) {
        if (backward && checks()) check();
        fixups_.push_back({a_.jmp(), cell, -1});
    }
    void jcc_to(int cc, uint32_t cell, bool backward) {
        if (backward && checks()) {
            size_t skip = a_.jcc(cc ^ 1);
            check();
            fixups_.push_back({a_.jmp(), cell, -1});
            a_.link(skip, a_.pos());
            return;
        }
        fixups_.push_back({a_.jcc(cc), cell, -1});
    }
    // The branch whose offset is in cell `at`.
    static uint32_t target_of(const uint32_t* code, uint32_t at) {
        return static_cast<uint32_t>(static_cast<int64_t>(at) + static_cast<int32_t>(code[at]));
    }
    static bool backward(const uint32_t* code, uint32_t at) { return static_cast<int32_t>(code[at]) < 0; }
    void moves(uint32_t dst, uint32_t src, uint32_t k) {
        for (uint32_t i = 0; i < k; ++i) {
            get(true, src + i);
            a_.mov_mr(true, S(dst + i), RAX);
        }
    }
    // A right operand the last instruction left in rax moves to rcx before
    // the left one takes rax (the first thing the instruction emits).
    Opnd right(uint32_t x, Opnd y) {
        if (!y.imm && y.slot == avail_ && x != avail_ && a_.pos() == insn_start_) {
            a_.mov_rr(true, RCX, RAX);
            y.in_rcx = true;
        }
        return y;
    }
    void load_opnd(int r, bool w, const Opnd& o) {
        if (o.imm) a_.mov_imm(r, w ? o.value : static_cast<uint32_t>(o.value));
        else if (o.in_rcx) a_.mov_rr(w, r, RCX);
        else a_.mov_rm(w, r, S(o.slot));
    }
    void alu_opnd(int ext, bool w, int r, const Opnd& o) {
        if (o.in_rcx) {
            a_.alu_rr(ext, w, r, RCX);
        } else if (!o.imm) {
            a_.alu_rm(ext, w, r, S(o.slot));
        } else if (!w) {
            a_.alu_ri(ext, false, r, static_cast<int32_t>(static_cast<uint32_t>(o.value)));
        } else if (static_cast<int64_t>(o.value) == static_cast<int32_t>(o.value)) {
            a_.alu_ri(ext, true, r, static_cast<int32_t>(o.value));
        } else {
            a_.mov_imm(RCX, o.value);
            a_.alu_rr(ext, true, r, RCX);
        }
    }
    // Compares slot `x` with `y` (leaves the flags).
    void compare(bool w, uint32_t x, Opnd y) {
        y = right(x, y);
        get(w, x);
        alu_opnd(7, w, RAX, y);
    }
    void binary(uint32_t op32, bool w, uint32_t d, uint32_t x, Opnd y);
    bool unary(uint32_t op, uint32_t d, uint32_t x);
    bool float_binary(uint32_t op, uint32_t d, uint32_t x, uint32_t y);
    bool float_unary(uint32_t op, uint32_t d, uint32_t x);
    void unary_call(uint32_t op, uint32_t d, uint32_t x);
    Mem address(const Addr& ad, uint32_t size);
    void load(uint32_t op, uint32_t d, const Addr& ad);
    void store(uint32_t op, uint32_t v, const Addr& ad);
    void br_table(uint32_t pc);
    void call(uint32_t func, uint32_t base);
    // Emits the instruction `op` whose operands follow cell `pc`; returns
    // its length in cells, 0 when it is outside the set.
    uint32_t one(uint32_t op, uint32_t pc);
};

void FuncCompiler::binary(uint32_t op32, bool w, uint32_t d, uint32_t x, Opnd y) {
    if (is_compare(op32)) {
        compare(w, x, y);
        a_.setcc_movzx(kCompareCond[op32 - 0x46]);
        put(d, false);
        return;
    }
    y = right(x, y);
    switch (op32) {
        case 0x6A: case 0x6B: case 0x71: case 0x72: case 0x73: {
            static const int ext[] = {0, 5, 0, 0, 0, 0, 0, 4, 1, 6};
            get(w, x);
            alu_opnd(ext[op32 - 0x6A], w, RAX, y);
            break;
        }
        case 0x6C:
            get(w, x);
            if (y.in_rcx) {
                a_.op_r(0, w, {0x0F, 0xAF}, RAX, RCX);
            } else if (!y.imm) {
                a_.op_m(0, w, {0x0F, 0xAF}, RAX, S(y.slot));
            } else if (!w || static_cast<int64_t>(y.value) == static_cast<int32_t>(y.value)) {
                a_.op_r(0, w, {0x69}, RAX, RAX);
                a_.d32(static_cast<uint32_t>(y.value));
            } else {
                a_.mov_imm(RCX, y.value);
                a_.op_r(0, w, {0x0F, 0xAF}, RAX, RCX);
            }
            break;
        case 0x6D: case 0x6E: case 0x6F: case 0x70: {
            bool is_signed = op32 == 0x6D || op32 == 0x6F;
            bool rem = op32 >= 0x6F;
            get(w, x);
            if (!y.in_rcx) load_opnd(RCX, w, y);
            a_.test_rr(w, RCX, RCX);
            trap_if(kE, TrapKind::IntegerDivideByZero);
            size_t done = SIZE_MAX;
            if (is_signed) {
                a_.alu_ri(7, w, RCX, -1);
                size_t normal = a_.jcc(kNE);
                if (rem) {
                    a_.alu_rr(6, false, RAX, RAX);  // x % -1 == 0
                    done = a_.jmp();
                } else {
                    if (w) {
                        a_.mov_imm(RDX, uint64_t{1} << 63);
                        a_.alu_rr(7, true, RAX, RDX);
                    } else {
                        a_.alu_ri(7, false, RAX, INT32_MIN);
                    }
                    trap_if(kE, TrapKind::IntegerOverflow);
                }
                a_.link(normal, a_.pos());
                if (w) a_.b(0x48);
                a_.b(0x99);  // cdq / cqo
                a_.op_r(0, w, {0xF7}, 7, RCX);
            } else {
                a_.alu_rr(6, false, RDX, RDX);
                a_.op_r(0, w, {0xF7}, 6, RCX);
            }
            if (rem) a_.mov_rr(w, RAX, RDX);
            if (done != SIZE_MAX) a_.link(done, a_.pos());
            break;
        }
        case 0x74: case 0x75: case 0x76: case 0x77: case 0x78: {
            static const int ext[] = {4, 7, 5, 0, 1};
            int e = ext[op32 - 0x74];
            get(w, x);
            if (y.imm) {
                a_.op_r(0, w, {0xC1}, e, RAX);
                a_.b(static_cast<uint8_t>(y.value & (w ? 63 : 31)));
            } else {
                if (!y.in_rcx) a_.mov_rm(false, RCX, S(y.slot));
                a_.op_r(0, w, {0xD3}, e, RAX);
            }
            break;
        }
        default:
            break;
    }
    put(d, w);
}

bool FuncCompiler::unary(uint32_t op, uint32_t d, uint32_t x) {
    switch (op) {
        case 0x45: case 0x50: {
            bool w = op == 0x50;
            a_.mov_rm(w, RCX, S(x));
            a_.alu_rr(6, false, RAX, RAX);
            a_.test_rr(w, RCX, RCX);
            a_.op_r(0, false, {0x0F, 0x94}, 0, RAX);  // sete al
            break;
        }
        case 0x67: case 0x79: {  // clz: bsr, -1 for zero, from the top bit
            bool w = op == 0x79;
            a_.mov_imm(RCX, ~uint64_t{0});
            a_.op_m(0, w, {0x0F, 0xBD}, RAX, S(x));
            a_.cmov(kE, w, RAX, RCX);
            a_.op_r(0, w, {0xF7}, 3, RAX);  // neg
            a_.alu_ri(0, w, RAX, w ? 63 : 31);
            break;
        }
        case 0x68: case 0x7A: {  // ctz: bsf, the width for zero
            bool w = op == 0x7A;
            a_.mov_imm(RCX, w ? 64 : 32);
            a_.op_m(0, w, {0x0F, 0xBC}, RAX, S(x));
            a_.cmov(kE, w, RAX, RCX);
            break;
        }
        case 0x69: case 0x7B:
            if (!opt_.popcnt) return false;
            a_.op_m(0xF3, op == 0x7B, {0x0F, 0xB8}, RAX, S(x));
            break;
        case 0xA7: case 0xAD:  // wrap, extend_u
            a_.mov_rm(false, RAX, S(x));
            break;
        case 0xAC: case 0xC4:  // extend_s, extend32_s
            a_.op_m(0, true, {0x63}, RAX, S(x));
            break;
        case 0xC0: a_.op_m(0, false, {0x0F, 0xBE}, RAX, S(x)); break;
        case 0xC1: a_.op_m(0, false, {0x0F, 0xBF}, RAX, S(x)); break;
        case 0xC2: a_.op_m(0, true, {0x0F, 0xBE}, RAX, S(x)); break;
        case 0xC3: a_.op_m(0, true, {0x0F, 0xBF}, RAX, S(x)); break;
        case 0xBC: case 0xBD: case 0xBE: case 0xBF:  // reinterpretations
            a_.mov_rm(true, RAX, S(x));
            break;
        case 0x8B: case 0x8C:  // f32 abs, neg on the bits
            a_.mov_rm(false, RAX, S(x));
            a_.alu_ri(op == 0x8B ? 4 : 6, false, RAX, op == 0x8B ? 0x7FFFFFFF : INT32_MIN);
            break;
        case 0x99: case 0x9A:  // f64 abs, neg: btr / btc 63
            a_.mov_rm(true, RAX, S(x));
            a_.op_r(0, true, {0x0F, 0xBA}, op == 0x99 ? 6 : 7, RAX);
            a_.b(63);
            break;
        default:
            return false;
    }
    put(d);
    return true;
}

// SSE: prefix (F3 single, F2 double), opcode, xmm register, memory operand.
bool FuncCompiler::float_binary(uint32_t op, uint32_t d, uint32_t x, uint32_t y) {
    bool dbl = (op >= 0x61 && op <= 0x66) || (op >= 0xA0 && op <= 0xA6);
    uint32_t o = dbl ? (op <= 0x66 ? op - 0x61 + 0x5B : op - 0xA0 + 0x92) : op;
    uint8_t pre = dbl ? 0xF2 : 0xF3;
    auto movs = [&](int xmm, uint32_t slot) { a_.op_m(pre, false, {0x0F, 0x10}, xmm, S(slot)); };
    auto ucomis = [&](uint32_t p, uint32_t q) {  // flags of p against q
        movs(0, p);
        a_.op_m(dbl ? 0x66 : 0, false, {0x0F, 0x2E}, 0, S(q));
    };
    switch (o) {
        case 0x5B: case 0x5C:  // eq, ne: ZF with PF for unordered
            ucomis(x, y);
            a_.op_r(0, false, {0x0F, static_cast<uint8_t>(0x90 + (o == 0x5B ? kE : kNE))}, 0, RAX);
            a_.op_r(0, false, {0x0F, static_cast<uint8_t>(0x90 + (o == 0x5B ? kNP : kP))}, 0, RCX);
            a_.op_r(0, false, {static_cast<uint8_t>(o == 0x5B ? 0x20 : 0x08)}, RCX, RAX);  // and / or al, cl
            a_.op_r(0, false, {0x0F, 0xB6}, RAX, RAX);
            break;
        case 0x5D: case 0x5F:  // lt, le as gt, ge swapped
            ucomis(y, x);
            a_.setcc_movzx(o == 0x5D ? kA : kAE);
            break;
        case 0x5E: case 0x60:
            ucomis(x, y);
            a_.setcc_movzx(o == 0x5E ? kA : kAE);
            break;
        case 0x92: case 0x93: case 0x94: case 0x95: {
            static const uint8_t code[] = {0x58, 0x5C, 0x59, 0x5E};
            movs(0, x);
            a_.op_m(pre, false, {0x0F, code[o - 0x92]}, 0, S(y));
            a_.op_r(0x66, dbl, {0x0F, 0x7E}, 0, RAX);  // movd / movq rax, xmm0
            break;
        }
        case 0x96: case 0x97:
            a_.mov_imm(RDI, op);
            a_.mov_rm(true, RSI, S(x));
            a_.mov_rm(true, RDX, S(y));
            a_.call_abs(reinterpret_cast<const void*>(&float_binary_out));
            break;
        case 0x98:  // copysign on the bits
            a_.mov_rm(dbl, RAX, S(x));
            a_.mov_rm(dbl, RCX, S(y));
            a_.op_r(0, dbl, {0xC1}, 4, RAX);  // shl 1 drops the sign
            a_.b(1);
            a_.op_r(0, dbl, {0xD1}, 5, RAX);  // shr 1
            a_.op_r(0, dbl, {0xC1}, 5, RCX);  // the other sign alone
            a_.b(dbl ? 63 : 31);
            a_.op_r(0, dbl, {0xC1}, 4, RCX);
            a_.b(dbl ? 63 : 31);
            a_.alu_rr(1, dbl, RAX, RCX);
            break;
        default:
            return false;
    }
    a_.mov_mr(true, S(d), RAX);
    return true;
}

void FuncCompiler::unary_call(uint32_t op, uint32_t d, uint32_t x) {
    a_.mov_imm(RDI, op);
    a_.mov_rm(true, RSI, S(x));
    a_.lea(RDX, S(d));
    a_.call_abs(reinterpret_cast<const void*>(&unary_out));
    exit_if_status();
}

bool FuncCompiler::float_unary(uint32_t op, uint32_t d, uint32_t x) {
    auto to_slot = [&](bool dbl) {
        a_.op_r(0x66, dbl, {0x0F, 0x7E}, 0, RAX);
        a_.mov_mr(true, S(d), RAX);
    };
    switch (op) {
        case 0x91: case 0x9F:
            a_.op_m(op == 0x91 ? 0xF3 : 0xF2, false, {0x0F, 0x51}, 0, S(x));
            to_slot(op == 0x9F);
            return true;
        case 0x8D: case 0x8E: case 0x8F: case 0x90: case 0x9B: case 0x9C: case 0x9D: case 0x9E: {
            if (!opt_.sse41) {
                unary_call(op, d, x);
                return true;
            }
            bool dbl = op >= 0x9B;
            static const uint8_t mode[] = {0x0A, 0x09, 0x0B, 0x08};  // ceil floor trunc nearest, inexact quiet
            a_.op_m(0x66, false, {0x0F, 0x3A, static_cast<uint8_t>(dbl ? 0x0B : 0x0A)}, 0, S(x));
            a_.b(mode[op - (dbl ? 0x9B : 0x8D)]);
            to_slot(dbl);
            return true;
        }
        case 0xB2: case 0xB4: case 0xB7: case 0xB9: {  // from signed i32 / i64
            bool dbl = op >= 0xB7;
            a_.op_m(dbl ? 0xF2 : 0xF3, op == 0xB4 || op == 0xB9, {0x0F, 0x2A}, 0, S(x));
            to_slot(dbl);
            return true;
        }
        case 0xB3: case 0xB8:  // from u32: zero-extended, converted as i64
            a_.mov_rm(false, RAX, S(x));
            a_.op_r(op == 0xB8 ? 0xF2 : 0xF3, true, {0x0F, 0x2A}, 0, RAX);
            to_slot(op == 0xB8);
            return true;
        case 0xB6: case 0xBB:  // demote, promote
            a_.op_m(op == 0xB6 ? 0xF2 : 0xF3, false, {0x0F, 0x5A}, 0, S(x));
            to_slot(op == 0xBB);
            return true;
        case 0xB5: case 0xBA:
            unary_call(op, d, x);
            return true;
        default:
            break;
    }
    if (op >= 0xA8 && op <= 0xB1) {
        unary_call(op, d, x);
        return true;
    }
    return false;
}

// Leaves the effective address's offset from the memory base in rax
// (checked, unless guard regions catch it) and returns the operand.
Mem FuncCompiler::address(const Addr& ad, uint32_t size) {
    uint64_t off = ad.offset;
    if (ad.kind == Addr::Abs) {
        a_.mov_imm(RAX, ad.offset);
        off = 0;
    } else {
        get(false, ad.slot);
        if (ad.kind == Addr::SlotAdd && ad.add) a_.alu_ri(0, false, RAX, static_cast<int32_t>(ad.add));
    }
    if (opt_.guarded && off <= INT32_MAX) return Mem{R13, RAX, 0, static_cast<int32_t>(off)};
    if (off) {
        if (off <= INT32_MAX) {
            a_.alu_ri(0, true, RAX, static_cast<int32_t>(off));
        } else {
            a_.mov_imm(RCX, off);
            a_.alu_rr(0, true, RAX, RCX);
        }
    }
    if (!opt_.guarded) {
        a_.lea(RCX, Mem{RAX, -1, 0, static_cast<int32_t>(size)});
        a_.alu_rr(7, true, RCX, R14);
        trap_if(kA, TrapKind::MemoryOutOfBounds);
    }
    return Mem{R13, RAX, 0, 0};
}

void FuncCompiler::load(uint32_t op, uint32_t d, const Addr& ad) {
    Mem m = address(ad, access_size(op));
    switch (op) {
        case 0x28: case 0x2A: case 0x35: a_.mov_rm(false, RAX, m); break;
        case 0x29: case 0x2B: a_.mov_rm(true, RAX, m); break;
        case 0x2C: a_.op_m(0, false, {0x0F, 0xBE}, RAX, m); break;
        case 0x2D: case 0x31: a_.op_m(0, false, {0x0F, 0xB6}, RAX, m); break;
        case 0x2E: a_.op_m(0, false, {0x0F, 0xBF}, RAX, m); break;
        case 0x2F: case 0x33: a_.op_m(0, false, {0x0F, 0xB7}, RAX, m); break;
        case 0x30: a_.op_m(0, true, {0x0F, 0xBE}, RAX, m); break;
        case 0x32: a_.op_m(0, true, {0x0F, 0xBF}, RAX, m); break;
        case 0x34: a_.op_m(0, true, {0x63}, RAX, m); break;
        default: break;
    }
    put(d, op == 0x29 || op == 0x2B || op == 0x30 || op == 0x32 || op == 0x34);
}

void FuncCompiler::store(uint32_t op, uint32_t v, const Addr& ad) {
    Mem m = address(ad, access_size(op));
    a_.mov_rm(true, RDX, S(v));
    switch (access_size(op)) {
        case 1: a_.op_m(0, false, {0x88}, RDX, m); break;
        case 2: a_.op_m(0x66, false, {0x89}, RDX, m); break;
        case 4: a_.mov_mr(false, m, RDX); break;
        default: a_.mov_mr(true, m, RDX); break;
    }
}

void FuncCompiler::br_table(uint32_t pc) {
    const uint32_t* c = code_ + pc;
    uint32_t src = c[3], k = c[4], n = c[5];
    a_.mov_rm(false, RAX, S(c[1]));
    if (c[2]) a_.alu_ri(0, false, RAX, static_cast<int32_t>(c[2]));
    a_.mov_imm(RCX, n);
    a_.alu_rr(7, false, RAX, RCX);
    a_.cmov(kA, false, RAX, RCX);
    // lea rcx, [rip + table]; movsxd rax, [rcx + 4 * rax]; add rax, rcx; jmp rax
    a_.b(0x48);
    a_.b(0x8D);
    a_.b(0x0D);
    size_t lea_disp = a_.pos();
    a_.d32(0);
    a_.op_m(0, true, {0x63}, RAX, Mem{RCX, RAX, 2, 0});
    a_.alu_rr(0, true, RAX, RCX);
    a_.op_r(0, false, {0xFF}, 4, RAX);
    size_t table = a_.pos();
    a_.link(lea_disp, table);
    for (uint32_t j = 0; j <= n; ++j) a_.d32(0);
    for (uint32_t j = 0; j <= n; ++j) {
        uint32_t e = pc + 6 + 2 * j;
        uint32_t target = target_of(code_, e);
        bool back = backward(code_, e);
        uint32_t dst = code_[e + 1];
        if ((k == 0 || dst == src) && !(back && checks())) {
            fixups_.push_back({table + 4 * j, target, static_cast<int64_t>(table)});
            continue;
        }
        a_.put32(table + 4 * j, static_cast<uint32_t>(a_.pos() - table));
        if (dst != src) moves(dst, src, k);
        jump_to(target, back);
    }
}

void FuncCompiler::call(uint32_t func, uint32_t base) {
    if (func >= m_.imported_funcs && native_[func - m_.imported_funcs]) {
        a_.lea(RDI, S(base));
        a_.mov_rr(true, RSI, R12);
        a_.b(0xE8);
        a_.d32(0);
        calls_->push_back({a_.pos() - 4, func - m_.imported_funcs});
    } else {
        a_.mov_rr(true, RDI, R12);
        a_.mov_rm(true, RAX, Mem{R15, -1, 0, kInstFuncs});
        a_.mov_rm(true, RSI, Mem{RAX, -1, 0, static_cast<int32_t>(func * 8)});
        a_.lea(RDX, S(base));
        a_.call_abs(reinterpret_cast<const void*>(&call_out));
    }
    exit_if_status();
    reload_memory();
}

uint32_t FuncCompiler::one(uint32_t op, uint32_t pc) {
    const uint32_t* c = code_ + pc;
    avail_ = cached_;
    avail_wide_ = cached_wide_;
    cached_ = kNoSlot;
    insn_start_ = a_.pos();
    if (op < 0x100) {
        if (op == OP_UNREACHABLE) {
            trap_always(TrapKind::Unreachable);
            return 1;
        }
        if (is_i32_binary(op)) {
            binary(op, false, c[1], c[2], slot_opnd(c[3]));
            return 4;
        }
        if (is_i64_binary(op)) {
            binary(as_i32(op), true, c[1], c[2], slot_opnd(c[3]));
            return 4;
        }
        if (op >= 0x28 && op <= 0x35) {
            load(op, c[1], Addr{Addr::Slot, c[2], 0, c[3]});
            return 4;
        }
        if (op >= 0x36 && op <= 0x3E) {
            store(op, c[2], Addr{Addr::Slot, c[1], 0, c[3]});
            return 4;
        }
        if (op == 0x3F) {
            a_.mov_rm(true, RAX, Mem{R15, -1, 0, kInstMem});
            a_.mov_rm(false, RAX, Mem{RAX, -1, 0, kMemPages});
            a_.mov_mr(true, S(c[1]), RAX);
            return 2;
        }
        if (op == 0x40) {
            a_.mov_rr(true, RDI, R12);
            a_.mov_rm(false, RSI, S(c[2]));
            a_.call_abs(reinterpret_cast<const void*>(&memory_grow));
            a_.mov_rr(false, RAX, RAX);
            a_.mov_mr(true, S(c[1]), RAX);
            reload_memory();
            return 3;
        }
        if ((op >= 0x5B && op <= 0x66) || (op >= 0x92 && op <= 0x98) || (op >= 0xA0 && op <= 0xA6))
            return float_binary(op, c[1], c[2], c[3]) ? 4 : 0;
        if (unary(op, c[1], c[2])) return 3;
        return float_unary(op, c[1], c[2]) ? 3 : 0;
    }
    switch (op) {
        case OP_JMP:
            jump_to(target_of(code_, pc + 1), backward(code_, pc + 1));
            return 2;
        case OP_JMP_IF: case OP_JMP_IFNOT:
            get(false, c[1]);
            a_.test_rr(false, RAX, RAX);
            jcc_to(op == OP_JMP_IF ? kNE : kE, target_of(code_, pc + 2), backward(code_, pc + 2));
            return 3;
        case OP_BR:
            moves(c[2], c[3], c[4]);
            jump_to(target_of(code_, pc + 1), backward(code_, pc + 1));
            return 5;
        case OP_BR_IF: {
            get(false, c[1]);
            a_.test_rr(false, RAX, RAX);
            size_t skip = a_.jcc(kE);
            moves(c[3], c[4], c[5]);
            jump_to(target_of(code_, pc + 2), backward(code_, pc + 2));
            a_.link(skip, a_.pos());
            return 6;
        }
        case OP_BR_TABLE:
            br_table(pc);
            return 6 + 2 * (c[5] + 1);
        case OP_RETURN:
            moves(0, c[1], c[2]);
            epilogue(true);
            return 3;
        case OP_RETURN0:
            epilogue(true);
            return 1;
        case OP_RETURN1:
            get(true, c[1]);
            a_.mov_mr(true, S(0), RAX);
            epilogue(true);
            return 2;
        case OP_CALL:
            call(c[1], c[2]);
            return 3;
        case OP_CALL_INDIRECT:
            a_.mov_rr(true, RDI, R12);
            a_.mov_imm(RSI, c[2]);
            a_.mov_rm(false, RDX, S(c[3]));
            a_.mov_imm(RCX, c[1]);
            a_.lea(R8, S(c[4]));
            a_.call_abs(reinterpret_cast<const void*>(&call_indirect_out));
            exit_if_status();
            reload_memory();
            return 5;
        case OP_CHECK:
            check();
            return 1;
        case OP_SELECT:
            get(true, c[2]);
            a_.mov_rm(false, RDX, S(c[4]));
            a_.mov_rm(true, RCX, S(c[3]));
            a_.test_rr(false, RDX, RDX);
            a_.cmov(kE, true, RAX, RCX);
            put(c[1]);
            return 5;
        case OP_MOV:
            get(true, c[2]);
            put(c[1], avail_wide_ || c[2] != avail_);
            return 3;
        case OP_GGET:
            a_.mov_rm(true, RAX, Mem{R15, -1, 0, kInstGlobals});
            a_.mov_rm(true, RAX, Mem{RAX, -1, 0, static_cast<int32_t>(c[2] * 8)});
            a_.mov_rm(true, RAX, Mem{RAX, -1, 0, kGlobalLo});
            put(c[1]);
            return 3;
        case OP_GSET:
            a_.mov_rm(true, RAX, Mem{R15, -1, 0, kInstGlobals});
            a_.mov_rm(true, RAX, Mem{RAX, -1, 0, static_cast<int32_t>(c[2] * 8)});
            a_.mov_rm(true, RCX, S(c[1]));
            a_.mov_mr(true, Mem{RAX, -1, 0, kGlobalLo}, RCX);
            return 3;
        case OP_CONST32:
        case OP_CONST64: {
            uint64_t v = op == OP_CONST32 ? c[2] : (uint64_t{c[3]} << 32 | c[2]);
            if (v <= INT32_MAX || static_cast<int64_t>(v) == static_cast<int32_t>(v)) {
                a_.op_m(0, true, {0xC7}, 0, S(c[1]));
                a_.d32(static_cast<uint32_t>(v));
            } else {
                a_.mov_imm(RAX, v);
                a_.mov_mr(true, S(c[1]), RAX);
            }
            return op == OP_CONST32 ? 3 : 4;
        }
        case OP_ADD_AND:
            get(false, c[2]);
            a_.alu_ri(0, false, RAX, static_cast<int32_t>(c[3]));
            a_.alu_ri(4, false, RAX, static_cast<int32_t>(c[4]));
            put(c[1], false);
            return 5;
        case OP_TRUNC_SAT:
            unary_call(0x1000 + c[2], c[1] - 1, c[1] - 1);
            return 3;
        case OP_MEMORY_COPY: case OP_MEMORY_FILL:
            a_.mov_rr(true, RDI, R12);
            a_.lea(RSI, S(c[1]));
            a_.call_abs(op == OP_MEMORY_COPY ? reinterpret_cast<const void*>(&memory_copy)
                                             : reinterpret_cast<const void*>(&memory_fill));
            exit_if_status();
            return 2;
        default:
            break;
    }
    if (op >= OP_ADDR_ADD && op < OP_ADDR_ADD + 0x17) {
        uint32_t o = op - OP_ADDR_ADD + 0x28;
        if (o <= 0x35) load(o, c[1], Addr{Addr::SlotAdd, c[2], c[3], c[4]});
        else store(o, c[3], Addr{Addr::SlotAdd, c[1], c[2], c[4]});
        return 5;
    }
    if (op >= OP_ADDR_ABS && op < OP_ADDR_ABS + 0x17) {
        uint32_t o = op - OP_ADDR_ABS + 0x28;
        if (o <= 0x35) load(o, c[1], Addr{Addr::Abs, 0, 0, c[2]});
        else store(o, c[2], Addr{Addr::Abs, 0, 0, c[1]});
        return 3;
    }
    if (op >= OP_I32_IMM && op < OP_I32_IMM + 0x100 && is_i32_binary(op - OP_I32_IMM)) {
        binary(op - OP_I32_IMM, false, c[1], c[2], imm_opnd(c[3]));
        return 4;
    }
    if (op >= OP_I64_IMM && op < OP_I64_IMM + 0x100 && is_i64_binary(op - OP_I64_IMM)) {
        binary(as_i32(op - OP_I64_IMM), true, c[1], c[2], imm_opnd(uint64_t{c[4]} << 32 | c[3]));
        return 5;
    }
    if (op >= OP_JMP_IF_CMP_IMM && op < OP_JMP_IF_CMP) {
        uint32_t o = op - OP_JMP_IF_CMP_IMM;
        bool w = o >= 0x51 && o <= 0x5A;
        if (!w && !(o >= 0x46 && o <= 0x4F)) return 0;
        uint32_t o32 = w ? o - 0x51 + 0x46 : o;
        compare(w, c[1], imm_opnd(w ? (uint64_t{c[3]} << 32 | c[2]) : c[2]));
        uint32_t at = pc + (w ? 4 : 3);
        jcc_to(kCompareCond[o32 - 0x46], target_of(code_, at), backward(code_, at));
        return w ? 5 : 4;
    }
    if (op >= OP_JMP_IF_CMP && op < OP_CMP_EXPR) {
        uint32_t o = op - OP_JMP_IF_CMP;
        bool w = o >= 0x51 && o <= 0x5A;
        if (!w && !(o >= 0x46 && o <= 0x4F)) return 0;
        uint32_t o32 = w ? o - 0x51 + 0x46 : o;
        compare(w, c[1], slot_opnd(c[2]));
        jcc_to(kCompareCond[o32 - 0x46], target_of(code_, pc + 3), backward(code_, pc + 3));
        return 4;
    }
    if (op >= OP_CMP_EXPR && op < OP_JMP_IF_CMP_EXPR + 0x80) {
        bool jump = op >= OP_JMP_IF_CMP_EXPR;
        uint32_t o = op - (jump ? OP_JMP_IF_CMP_EXPR : OP_CMP_EXPR);
        if (!(o >= 0x46 && o <= 0x4F)) return 0;
        const uint32_t* e = jump ? c : c + 1;  // e[1] slot, e[2] add, e[3] mask, e[4] constant
        get(false, e[1]);
        if (e[2]) a_.alu_ri(0, false, RAX, static_cast<int32_t>(e[2]));
        if (e[3] != ~0u) a_.alu_ri(4, false, RAX, static_cast<int32_t>(e[3]));
        a_.alu_ri(7, false, RAX, static_cast<int32_t>(e[4]));
        if (jump) {
            jcc_to(kCompareCond[o - 0x46], target_of(code_, pc + 5), backward(code_, pc + 5));
        } else {
            a_.setcc_movzx(kCompareCond[o - 0x46]);
            put(c[1], false);
        }
        return 6;
    }
    return 0;
}

bool FuncCompiler::compile(uint32_t index, std::vector<std::pair<size_t, uint32_t>>& calls,
                           const std::vector<char>* targets) {
    targets_ = targets;
    cached_ = kNoSlot;
    const CompiledFunc& f = m_.funcs[index];
    if (f.max_slots >= (1u << 27)) return false;
    const size_t start = a_.pos();
    const size_t calls_start = calls.size();
    calls_ = &calls;
    code_ = f.code.data();
    const auto n = static_cast<uint32_t>(f.code.size());
    cell_pos_.assign(n + 1, -1);
    fixups_.clear();
    for (auto& uses : trap_uses_) uses.clear();
    exit_uses_.clear();
    auto fail = [&] {
        a_.buf.resize(start);
        calls.resize(calls_start);
        return false;
    };

    // Prologue: callee-saved registers, the depth, the machine stack, the
    // slot stack, the instance and its memory, zeroed locals.
    a_.push(RBX);
    a_.push(R12);
    a_.push(R13);
    a_.push(R14);
    a_.push(R15);
    a_.mov_rr(true, RBX, RDI);
    a_.mov_rr(true, R12, RSI);
    a_.alu_mi(5, false, Mem{R12, -1, 0, kCtxDepth}, 1);
    trap_if(kB, TrapKind::CallStackExhausted);
    a_.alu_rm(7, true, RSP, Mem{R12, -1, 0, kCtxCStack});
    trap_if(kB, TrapKind::CallStackExhausted);
    a_.lea(RAX, S(f.max_slots));
    a_.alu_rm(7, true, RAX, Mem{R12, -1, 0, kCtxStackEnd});
    trap_if(kA, TrapKind::CallStackExhausted);
    a_.mov_rm(true, R15, Mem{R12, -1, 0, kCtxInst});
    reload_memory(true);
    if (f.local_slots) {
        a_.alu_rr(6, false, RAX, RAX);
        if (f.local_slots <= 16) {
            for (uint32_t i = 0; i < f.local_slots; ++i) a_.mov_mr(true, S(f.param_slots + i), RAX);
        } else {
            a_.lea(RDI, S(f.param_slots));
            a_.mov_imm(RCX, f.local_slots);
            a_.b(0xF3);
            a_.b(0x48);
            a_.b(0xAB);  // rep stosq
        }
    }

    uint32_t pc = 0;
    while (pc < n) {
        cell_pos_[pc] = static_cast<int64_t>(a_.pos());
        if (!targets_ || (*targets_)[pc]) cached_ = kNoSlot;
        uint32_t op = code_[pc];
        uint32_t len = 0;
        if (op >= OP_FUSED && op < OP_COUNT) {
            uint32_t idx = op - OP_FUSED;
            uint32_t first = one(kFuseFirstOps[idx / kFuseSecondCount], pc);
            if (!first) return fail();
            uint32_t second = one(kFuseSecondOps[idx % kFuseSecondCount], pc + first - 1);
            if (!second) return fail();
            len = first - 1 + second;
        } else {
            len = one(op, pc);
        }
        if (!len || pc + len > n) return fail();
        pc += len;
    }
    epilogue(true);

    for (int k = 0; k < 16; ++k) {
        if (trap_uses_[k].empty()) continue;
        for (size_t at : trap_uses_[k]) a_.link(at, a_.pos());
        a_.mov_imm(RAX, static_cast<uint32_t>(k) + 1);
        exit_uses_.push_back(a_.jmp());
    }
    for (size_t at : exit_uses_) a_.link(at, a_.pos());
    epilogue(false);

    seen_targets_.assign(n, 0);
    for (const Fixup& fx : fixups_) {
        if (fx.cell >= n || cell_pos_[fx.cell] < 0) return fail();  // not an instruction's start
        seen_targets_[fx.cell] = 1;
        auto to = static_cast<size_t>(cell_pos_[fx.cell]);
        if (fx.table < 0) a_.link(fx.at, to);
        else a_.put32(fx.at, static_cast<uint32_t>(static_cast<int64_t>(to) - fx.table));
    }
    return true;
}

bool cpu_has_popcnt() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt");
}

}  // namespace x64

struct NativeCode {
    void* mapping = nullptr;
    size_t size = 0;
    bool guarded = true;
    std::vector<NativeFn> entries;
    ~NativeCode() {
        if (mapping) munmap(mapping, size);
    }
};

bool native_code_supported() { return true; }

std::shared_ptr<const NativeCode> compile_native(const ModuleData& m, const EngineConfig& config) {
    if (!config.native_code || m.funcs.empty()) return nullptr;
    x64::Options opt;
    opt.guarded = config.guard_pages && guard_pages_supported();
    opt.epoch = config.epoch_interruption;
    opt.fuel = config.fuel;
    opt.memory = !m.memories.empty();
    opt.popcnt = x64::cpu_has_popcnt();
    opt.sse41 = __builtin_cpu_supports("sse4.1");

    // First which functions compile, then all of them with direct calls
    // between them.
    const size_t n = m.funcs.size();
    std::vector<char> native(n, 1);
    std::vector<std::vector<char>> targets(n);
    x64::Asm a;
    x64::FuncCompiler fc(a, m, opt, native);
    std::vector<std::pair<size_t, uint32_t>> calls;
    bool any = false;
    size_t cells = 0;
    for (uint32_t i = 0; i < n; ++i) {
        native[i] = fc.compile(i, calls, nullptr) ? 1 : 0;
        if (native[i]) {
            targets[i] = fc.take_targets();
            cells += m.funcs[i].code.size();
        }
        any = any || native[i];
        a.buf.clear();
        calls.clear();
    }
    if (!any) return nullptr;
    a.buf.reserve(cells * 12 + 256 * n);
    std::vector<size_t> starts(n, SIZE_MAX);
    for (uint32_t i = 0; i < n; ++i) {
        if (!native[i]) continue;
        while (a.pos() % 16) a.b(0xCC);
        starts[i] = a.pos();
        if (!fc.compile(i, calls, &targets[i])) return nullptr;  // cannot happen: same code as the first pass
    }
    for (const auto& [at, callee] : calls) a.link(at, starts[callee]);

    auto code = std::make_shared<NativeCode>();
    code->guarded = opt.guarded;
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    code->size = (a.pos() + page - 1) / page * page;
    void* p = mmap(nullptr, code->size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    code->mapping = p;
    std::memcpy(p, a.buf.data(), a.pos());
    if (mprotect(p, code->size, PROT_READ | PROT_EXEC) != 0) return nullptr;
    code->entries.assign(n, nullptr);
    for (uint32_t i = 0; i < n; ++i)
        if (native[i]) code->entries[i] = reinterpret_cast<NativeFn>(static_cast<uint8_t*>(p) + starts[i]);
    return code;
}

NativeFn native_entry(const NativeCode& code, uint32_t index) { return code.entries[index]; }
bool native_guarded(const NativeCode& code) { return code.guarded; }

void run_native(Store& store, FuncInst* func, uint64_t* args, uint64_t* fuel, const uint64_t* deadline) {
    Store::Impl& impl = store.impl();
    const uint32_t max_depth = store.engine().config().max_call_depth;
    std::exception_ptr error;
    NativeCtx ctx{};
    ctx.inst = &func->instance->native;
    ctx.epoch = reinterpret_cast<const uint64_t*>(&store.engine().epoch_counter());
    ctx.deadline = deadline;
    ctx.fuel = fuel;
    ctx.stack_end = impl.stack.get() + impl.stack_slots;
    ctx.cstack_limit = x64::stack_limit();
    ctx.depth_left = max_depth > impl.depth ? max_depth - impl.depth : 0;
    ctx.store = &store;
    ctx.error = &error;

    // A fault in a guarded memory comes back here: machine code holds nothing
    // that needs unwinding, and every helper it calls catches what it runs.
    GuardFrame guard;
    struct Restore {
        GuardFrame* prev;
        ~Restore() { tl_guard = prev; }
    } restore{tl_guard};
    if (impl.bounds == Store::Impl::Bounds::Guarded) {
        MemoryInst* mem = func->instance->mem0;
        guard.base = mem ? mem->data : nullptr;
        if (sigsetjmp(guard.env, 0)) throw_trap(TrapKind::MemoryOutOfBounds);
        tl_guard = &guard;
    }
    uint32_t status = func->native(args, &ctx);
    if (status == 0) return;
    if (status == x64::kRaised) std::rethrow_exception(error);
    throw_trap(static_cast<TrapKind>(status - 1));
}

void call_native(Store& store, FuncInst* func, uint64_t* args, uint32_t held, uint64_t* fuel,
                 const uint64_t* deadline) {
    Store::Impl& impl = store.impl();
    impl.depth += held;
    try {
        run_native(store, func, args, fuel, deadline);
    } catch (...) {
        impl.depth -= held;
        throw;
    }
    impl.depth -= held;
}

#else

struct NativeCode {};
bool native_code_supported() { return false; }
std::shared_ptr<const NativeCode> compile_native(const ModuleData&, const EngineConfig&) { return nullptr; }
NativeFn native_entry(const NativeCode&, uint32_t) { return nullptr; }
bool native_guarded(const NativeCode&) { return false; }
void run_native(Store&, FuncInst*, uint64_t*, uint64_t*, const uint64_t*) { throw_trap(TrapKind::Unreachable); }
void call_native(Store&, FuncInst*, uint64_t*, uint32_t, uint64_t*, const uint64_t*) {
    throw_trap(TrapKind::Unreachable);
}

#endif

}  // namespace wm::wasm
