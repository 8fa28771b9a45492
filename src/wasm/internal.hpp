#pragma once
// Internal structures shared by the decoder, the compiler, the interpreter and
// the runtime: the decoded module, the compiled code format and the runtime
// instances.

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "wm/wasm/runtime.hpp"

namespace wm::wasm {

// ------------------------------------------------------------ decoded module

struct Limits {
    uint32_t min = 0;
    uint32_t max = 0;
    bool has_max = false;
};
struct TableType {
    ValType elem = ValType::FuncRef;
    Limits limits;
};
struct GlobalType {
    ValType type = ValType::I32;
    bool mut = false;
};

// A constant expression of WebAssembly 2.0: one instruction.
struct ConstExpr {
    enum class Kind : uint8_t { Value, GlobalGet, RefFunc } kind = Kind::Value;
    ValType type = ValType::I32;
    uint64_t lo = 0, hi = 0;  // Value (refs: null only)
    uint32_t index = 0;       // GlobalGet, RefFunc
};

struct Import {
    std::string module, name;
    ExternKind kind = ExternKind::Func;
    uint32_t type_index = 0;  // Func
    TableType table;
    Limits memory;
    GlobalType global;
};

struct Export {
    std::string name;
    ExternKind kind = ExternKind::Func;
    uint32_t index = 0;
};

struct ElemSegment {
    enum class Mode : uint8_t { Active, Passive, Declarative } mode = Mode::Active;
    ValType type = ValType::FuncRef;
    uint32_t table = 0;
    ConstExpr offset;
    std::vector<ConstExpr> items;
};

struct DataSegment {
    bool active = true;
    uint32_t memory = 0;
    ConstExpr offset;
    std::vector<uint8_t> bytes;
};

// A compiled function body: 32-bit cells of internal opcodes and immediates.
struct CompiledFunc {
    std::vector<uint32_t> code;
    uint32_t param_slots = 0;
    uint32_t local_slots = 0;   // declared locals, not parameters
    uint32_t result_slots = 0;
    uint32_t max_slots = 0;     // params + locals + deepest operand stack
};

struct NativeCode;  // native_x64.hpp

struct ModuleData {
    std::vector<FuncType> types;
    std::vector<uint32_t> type_ids;   // canonical id of each type (structural)
    std::vector<Import> imports;
    std::vector<uint32_t> func_types; // type index of every function, imports first
    uint32_t imported_funcs = 0, imported_tables = 0, imported_memories = 0, imported_globals = 0;
    std::vector<TableType> tables;    // imports first
    std::vector<Limits> memories;
    std::vector<GlobalType> globals;
    std::vector<ConstExpr> global_inits;  // defined globals only
    std::vector<Export> exports;
    int64_t start = -1;
    std::vector<ElemSegment> elems;
    std::vector<DataSegment> datas;
    std::vector<CompiledFunc> funcs;  // defined functions only
    std::shared_ptr<const NativeCode> native;  // machine code of some functions, or null
};

// Canonical id of a function type, equal for structurally equal types.
uint32_t canonical_type_id(const FuncType& type);

// Decodes, validates and compiles. `checks` emits interruption checks.
Result<std::shared_ptr<ModuleData>> decode_module(std::span<const uint8_t> bytes, bool checks);

// ------------------------------------------------------------ runtime objects

struct InstanceState;
struct NativeCtx;
// A function compiled to machine code: frame at `fp`, returns 0 or a status
// (native_x64.hpp).
using NativeFn = uint32_t (*)(uint64_t* fp, NativeCtx* ctx);

struct FuncInst {
    const FuncType* type = nullptr;
    uint32_t type_id = 0;
    InstanceState* instance = nullptr;   // null for host functions
    const CompiledFunc* code = nullptr;
    std::shared_ptr<const FuncType> own_type;  // host functions
    HostFunc host;
    NativeFn native = nullptr;  // set when the function runs as machine code
};

struct TableInst {
    ValType elem = ValType::FuncRef;
    std::vector<uint64_t> items;
    uint32_t max = UINT32_MAX;
    bool has_max = false;
};

struct MemoryInst {
    uint8_t* data = nullptr;
    uint64_t size = 0;   // bytes
    uint32_t pages = 0;
    uint32_t max = 65536;
    bool has_max = false;
    bool guarded = false;  // data starts a reservation of kGuardedReservation bytes
    ~MemoryInst();
    // Sets up `min_pages` zeroed pages, in a guarded reservation when `guard`
    // (and the host allows it); false when that fails.
    bool allocate(uint32_t min_pages, bool guard);
    // Returns the old page count, or -1 when the growth is refused.
    int32_t grow(uint32_t delta, uint64_t limit_bytes);
};

// Guarded memories reserve this much address space: a 32-bit address plus a
// 32-bit offset plus the widest access stays inside.
constexpr uint64_t kGuardedReservation = (uint64_t{1} << 33) + 65536;
bool guard_pages_supported();

// While a thread runs WebAssembly code over guarded memory, tl_guard points
// at the interpreter's frame: a fault inside the reservation at `base` returns
// to `env`. Host calls clear it.
struct GuardFrame {
    sigjmp_buf env;
    uint8_t* base = nullptr;
};
extern __attribute__((tls_model("initial-exec"))) thread_local GuardFrame* tl_guard;

struct GlobalInst {
    ValType type = ValType::I32;
    bool mut = false;
    uint64_t lo = 0, hi = 0;
};

// What machine code reads of its instance (plain data at fixed offsets).
struct NativeInstance {
    MemoryInst* mem0 = nullptr;
    GlobalInst* const* globals = nullptr;
    FuncInst* const* funcs = nullptr;
    InstanceState* state = nullptr;
};

struct InstanceState {
    std::shared_ptr<const Module> module;
    const ModuleData* data = nullptr;
    std::vector<FuncInst*> funcs;
    std::vector<TableInst*> tables;
    std::vector<MemoryInst*> memories;
    std::vector<GlobalInst*> globals;
    std::vector<std::vector<uint64_t>> elems;  // element segments (cleared when dropped)
    std::vector<bool> data_dropped;
    MemoryInst* mem0 = nullptr;
    NativeInstance native;
};

struct Instance::State : InstanceState {};

// The interpreter's trap.
struct TrapException {
    TrapKind kind;
};
[[noreturn]] void throw_trap(TrapKind kind);

// A suspended caller: where it resumes.
struct CallFrame {
    const uint32_t* pc;
    uint64_t* fp;
    InstanceState* inst;
};

struct Store::Impl {
    std::vector<std::unique_ptr<FuncInst>> funcs;
    std::vector<std::unique_ptr<TableInst>> tables;
    std::vector<std::unique_ptr<MemoryInst>> memories;
    std::vector<std::unique_ptr<GlobalInst>> globals;
    std::vector<std::unique_ptr<Instance>> instances;
    std::unique_ptr<uint64_t[]> stack;
    size_t stack_slots = 0;
    uint64_t* sp = nullptr;   // first free slot while a call is running
    uint32_t depth = 0;       // frames in use by running calls
    std::vector<CallFrame> frames;  // callers of running calls, `depth` of them in use
    // Whether the store's memories rely on guard regions; settled by the
    // first memory, then the same for all (the interpreter runs one way).
    enum class Bounds : uint8_t { Unsettled, Guarded, Checked } bounds = Bounds::Unsettled;
};

// Runs `func` with arguments already placed at `args` (slots) in the store's
// stack; the results are left at `args`. Throws TrapException / RunError.
void interpret(Store& store, FuncInst* func, uint64_t* args);

// Calls host function `callee` for the code of instance `inst`, its
// arguments at `base` (where its results go); `held` more frames count
// towards the call depth while it runs.
void call_host(Store& store, FuncInst* callee, InstanceState* inst, uint64_t* base, uint32_t held,
               uint64_t* stack_end);

// ------------------------------------------------------------ internal opcodes
// Functions are compiled to a register form: every value lives in a 64-bit
// slot of the frame (parameters, then locals, then one slot per operand
// stack position; v128 takes two), and instructions name their slots. In the
// layouts below `d` is the destination slot, `a`, `b`, `c` source slots,
// `imm` an immediate (i64: two cells, low first) and `off` a branch offset
// relative to the cell that holds it. A branch with a negative offset goes
// back to a loop: it runs the loop's interruption check when taken (the loop's
// own OP_CHECK runs once on entry).
//
// Numeric instructions keep their one-byte WebAssembly opcode: unary `d a`,
// binary `d a b`. Loads are `d a offset`, stores `a v offset` (address slot,
// value slot), memory.size `d`, memory.grow `d a`. The rest are numbered from
// 0x100. "Stack form" instructions take a `top` cell first: the slot just
// above their operands, which they pop and push like a stack machine.
enum Op : uint32_t {
    OP_UNREACHABLE = 0x00,
    OP_JMP = 0x100,      // off
    OP_JMP_IF,           // c off
    OP_JMP_IFNOT,        // c off
    OP_BR,               // off dst src k: moves k slots from src to dst, then jumps
    OP_BR_IF,            // c off dst src k
    OP_BR_TABLE,         // i add src k n, then (off dst) * (n + 1); the index is i + add
    OP_RETURN,           // src k: results from src to the frame's first slots
    OP_RETURN0,          //
    OP_RETURN1,          // a
    OP_CALL,             // function-index base (the callee's frame starts at base)
    OP_CALL_INDIRECT,    // type-id table i base
    OP_CHECK,            // interruption check (epoch, fuel)
    OP_SELECT,           // d a b c
    OP_SELECT2,          // d a b c (v128)
    OP_MOV,              // d a
    OP_MOV2,             // d a (v128)
    OP_GGET, OP_GSET,    // d global / a global
    OP_GGET2, OP_GSET2,  // v128
    OP_CONST32,          // d value
    OP_CONST64,          // d lo hi
    OP_CONST128,         // d and 4 cells
    // Stack form (top first):
    OP_REF_IS_NULL,
    OP_REF_FUNC,         // function index
    OP_TABLE_GET, OP_TABLE_SET, OP_TABLE_SIZE, OP_TABLE_GROW, OP_TABLE_FILL,  // table
    OP_TABLE_COPY,       // dst src
    OP_TABLE_INIT,       // segment table
    OP_ELEM_DROP,        // segment
    OP_MEMORY_INIT,      // segment
    OP_DATA_DROP,        // segment
    OP_MEMORY_COPY, OP_MEMORY_FILL,
    OP_TRUNC_SAT,        // kind 0..7 (0xFC sub-opcode)
    OP_V128_LOAD, OP_V128_STORE,        // offset
    OP_V128_LOAD_EXT,    // kind (0xFD sub-opcode 1..6), offset
    OP_V128_LOAD_SPLAT,  // size, offset
    OP_V128_LOAD_ZERO,   // size, offset
    OP_V128_LOAD_LANE,   // size, offset, lane
    OP_V128_STORE_LANE,  // size, offset, lane
    OP_SIMD_UN, OP_SIMD_BIN, OP_SIMD_TERN, OP_SIMD_TEST, OP_SIMD_SHIFT,  // sub-opcode
    OP_SIMD_SPLAT,       // sub-opcode
    OP_SIMD_EXTRACT,     // sub-opcode lane
    OP_SIMD_REPLACE,     // sub-opcode lane
    OP_SHUFFLE,          // 4 cells of lanes
    OP_STACK_FORM_END,
    OP_ADD_AND,          // d a add mask: d = (a + add) & mask (i32)
    // A load or store whose address is a slot plus a constant (added with
    // 32-bit wrap-around, before the offset): 0x1C0 + the opcode - 0x28.
    // Loads `d a add offset`, stores `a add v offset`.
    OP_ADDR_ADD = 0x1C0,
    // A load or store at a constant address (the offset included, below
    // 2^32): 0x1E0 + the opcode - 0x28. Loads `d address`, stores
    // `address v`.
    OP_ADDR_ABS = 0x1E0,
    // A binary integer operator with a constant right operand, `d a imm`:
    // 0x200 + the i32 operator's opcode, 0x300 + the i64 operator's.
    OP_I32_IMM = 0x200,
    OP_I64_IMM = 0x300,
    // An integer comparison that branches when true: 0x400 + its opcode with
    // a constant right operand (`a imm off`), 0x480 + its opcode with two
    // slots (`a b off`).
    OP_JMP_IF_CMP_IMM = 0x400,
    OP_JMP_IF_CMP = 0x480,
    // An i32 comparison of ((a + add) & mask) with a constant: 0x500 + its
    // opcode, `d a add mask imm`; as a branch when true, 0x580 + its opcode,
    // `a add mask imm off`.
    OP_CMP_EXPR = 0x500,
    OP_JMP_IF_CMP_EXPR = 0x580,
    // Two instructions in a row with no branch landing between them, run by
    // one handler that goes straight on to the second: 0x600 + the first's
    // place in WM_FUSE_FIRST times kFuseSecondCount + the second's place in
    // WM_FUSE_SECOND. The cells are the fused opcode, the first's operands,
    // then the second's.
    OP_FUSED = 0x600,
};

// The instructions that pair up, each named, with its opcode. The commonest
// straight-line instructions of compiled C: sums, masks, products and shifts
// with a constant, moves, loads and stores, and compare-and-branch (a jump not
// taken goes on to the second instruction); a branch table or a conditional
// jump may come second.
// (Two lists, not one shared part: the interpreter nests them, and a macro
// does not expand inside itself.)
#define WM_FUSE_FIRST(X, ...)                             \
    X(__VA_ARGS__, ADD_IMM, OP_I32_IMM + 0x6A)            \
    X(__VA_ARGS__, AND_IMM, OP_I32_IMM + 0x71)            \
    X(__VA_ARGS__, SHL_IMM, OP_I32_IMM + 0x74)            \
    X(__VA_ARGS__, XOR, 0x73)                             \
    X(__VA_ARGS__, MOV, OP_MOV)                           \
    X(__VA_ARGS__, CONST, OP_CONST32)                     \
    X(__VA_ARGS__, LOAD, 0x28)                            \
    X(__VA_ARGS__, LOAD_ADD, OP_ADDR_ADD + 0x28 - 0x28)   \
    X(__VA_ARGS__, LOAD8U_ADD, OP_ADDR_ADD + 0x2D - 0x28) \
    X(__VA_ARGS__, LOAD_ABS, OP_ADDR_ABS + 0x28 - 0x28)   \
    X(__VA_ARGS__, STORE, 0x36)                           \
    X(__VA_ARGS__, STORE_ABS, OP_ADDR_ABS + 0x36 - 0x28)  \
    X(__VA_ARGS__, STORE8_ADD, OP_ADDR_ADD + 0x3A - 0x28) \
    X(__VA_ARGS__, JI_EQ, OP_JMP_IF_CMP_IMM + 0x46)       \
    X(__VA_ARGS__, JI_NE, OP_JMP_IF_CMP_IMM + 0x47)       \
    X(__VA_ARGS__, JI_LT_U, OP_JMP_IF_CMP_IMM + 0x49)     \
    X(__VA_ARGS__, JI_GT_U, OP_JMP_IF_CMP_IMM + 0x4B)     \
    X(__VA_ARGS__, JS_LT_U, OP_JMP_IF_CMP + 0x49)         \
    X(__VA_ARGS__, JS_GT_U, OP_JMP_IF_CMP + 0x4B)         \
    X(__VA_ARGS__, SHR_U_IMM, OP_I32_IMM + 0x76)          \
    X(__VA_ARGS__, LOAD8U, 0x2D)                          \
    X(__VA_ARGS__, MUL_IMM, OP_I32_IMM + 0x6C)            \
    X(__VA_ARGS__, STORE_ADD, OP_ADDR_ADD + 0x36 - 0x28)  \
    X(__VA_ARGS__, JS_GT_S, OP_JMP_IF_CMP + 0x4A)         \
    X(__VA_ARGS__, OR, 0x72)
#define WM_FUSE_SECOND(X, ...)                            \
    X(__VA_ARGS__, ADD_IMM, OP_I32_IMM + 0x6A)            \
    X(__VA_ARGS__, AND_IMM, OP_I32_IMM + 0x71)            \
    X(__VA_ARGS__, SHL_IMM, OP_I32_IMM + 0x74)            \
    X(__VA_ARGS__, XOR, 0x73)                             \
    X(__VA_ARGS__, MOV, OP_MOV)                           \
    X(__VA_ARGS__, CONST, OP_CONST32)                     \
    X(__VA_ARGS__, LOAD, 0x28)                            \
    X(__VA_ARGS__, LOAD_ADD, OP_ADDR_ADD + 0x28 - 0x28)   \
    X(__VA_ARGS__, LOAD8U_ADD, OP_ADDR_ADD + 0x2D - 0x28) \
    X(__VA_ARGS__, LOAD_ABS, OP_ADDR_ABS + 0x28 - 0x28)   \
    X(__VA_ARGS__, STORE, 0x36)                           \
    X(__VA_ARGS__, STORE_ABS, OP_ADDR_ABS + 0x36 - 0x28)  \
    X(__VA_ARGS__, STORE8_ADD, OP_ADDR_ADD + 0x3A - 0x28) \
    X(__VA_ARGS__, JI_EQ, OP_JMP_IF_CMP_IMM + 0x46)       \
    X(__VA_ARGS__, JI_NE, OP_JMP_IF_CMP_IMM + 0x47)       \
    X(__VA_ARGS__, JI_LT_U, OP_JMP_IF_CMP_IMM + 0x49)     \
    X(__VA_ARGS__, JI_GT_U, OP_JMP_IF_CMP_IMM + 0x4B)     \
    X(__VA_ARGS__, JS_LT_U, OP_JMP_IF_CMP + 0x49)         \
    X(__VA_ARGS__, JS_GT_U, OP_JMP_IF_CMP + 0x4B)         \
    X(__VA_ARGS__, JMP, OP_JMP)                           \
    X(__VA_ARGS__, JMP_IF, OP_JMP_IF)                     \
    X(__VA_ARGS__, CHECK, OP_CHECK)                       \
    X(__VA_ARGS__, LOAD8U, 0x2D)                          \
    X(__VA_ARGS__, MUL_IMM, OP_I32_IMM + 0x6C)            \
    X(__VA_ARGS__, STORE_ADD, OP_ADDR_ADD + 0x36 - 0x28)  \
    X(__VA_ARGS__, OR, 0x72)                              \
    X(__VA_ARGS__, BR_TABLE, OP_BR_TABLE)                 \
    X(__VA_ARGS__, JX_GT_U, OP_JMP_IF_CMP_EXPR + 0x4B)    \
    X(__VA_ARGS__, JMP_IFNOT, OP_JMP_IFNOT)

#define WM_FUSE_ENUM(prefix, name, op) prefix##name,
enum : uint32_t { WM_FUSE_FIRST(WM_FUSE_ENUM, FF_) kFuseFirstCount };
enum : uint32_t { WM_FUSE_SECOND(WM_FUSE_ENUM, FS_) kFuseSecondCount };
#undef WM_FUSE_ENUM
constexpr uint32_t OP_COUNT = OP_FUSED + uint32_t{kFuseFirstCount} * uint32_t{kFuseSecondCount};

// SIMD instruction classes, by 0xFD sub-opcode.
enum class SimdClass : uint8_t {
    None, Load, LoadExt, LoadSplat, LoadZero, Store, LoadLane, StoreLane, Const, Shuffle,
    Un, Bin, Tern, Test, Shift, Splat, Extract, Replace,
};
struct SimdInfo {
    SimdClass cls = SimdClass::None;
    ValType scalar = ValType::I32;  // splat argument, extract result, replace argument
    uint8_t lanes = 0;              // extract/replace lane count; load sizes in bytes
};
const SimdInfo* simd_info();  // indexed by 0xFD sub-opcode

struct V128Bits {
    uint64_t lo, hi;
};
using SimdUnFn = V128Bits (*)(V128Bits);
using SimdBinFn = V128Bits (*)(V128Bits, V128Bits);
using SimdTernFn = V128Bits (*)(V128Bits, V128Bits, V128Bits);
using SimdTestFn = int32_t (*)(V128Bits);
using SimdShiftFn = V128Bits (*)(V128Bits, int32_t);
using SimdSplatFn = V128Bits (*)(uint64_t);
using SimdExtractFn = uint64_t (*)(V128Bits, uint8_t);
using SimdReplaceFn = V128Bits (*)(V128Bits, uint8_t, uint64_t);
const SimdUnFn* simd_un();
const SimdBinFn* simd_bin();
const SimdTernFn* simd_tern();
const SimdTestFn* simd_test();
const SimdShiftFn* simd_shift();
const SimdSplatFn* simd_splat();
const SimdExtractFn* simd_extract();
const SimdReplaceFn* simd_replace();
V128Bits simd_shuffle(V128Bits a, V128Bits b, const uint8_t lanes[16]);

// Largest table this runtime creates or grows to.
constexpr uint64_t kMaxTableElements = 10'000'000;

inline uint32_t slots_of(ValType t) { return t == ValType::V128 ? 2 : 1; }

// Truncation of a float to an integer, with traps or saturating; `lo` and
// `hi` are exclusive bounds.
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

// Float min and max: NaN when either is, -0 below +0.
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

}  // namespace wm::wasm
