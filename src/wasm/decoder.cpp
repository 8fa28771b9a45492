// Binary decoder and validator. Sections are decoded into ModuleData; every
// function body is validated and translated in one pass into the
// interpreter's cell form (see Op in internal.hpp) with branch targets and
// stack heights resolved.
//
// Hostile input: every count is bounded by the bytes that remain, nesting and
// locals have fixed limits, and all failures are reported as errors.

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_set>

#include "internal.hpp"
#include "wm/core/utf8.hpp"

namespace wm::wasm {

namespace {

constexpr uint32_t kMaxLocals = 50000;
constexpr uint32_t kMaxNesting = 100000;
constexpr uint32_t kMaxPages = 65536;
constexpr uint32_t kMaxFuncSlots = 1u << 20;
constexpr uint32_t kMaxTypeArity = 1000;

struct DecodeError {
    std::string message;
};
[[noreturn]] void bad(std::string message) { throw DecodeError{std::move(message)}; }

struct ByteCursor {
    const uint8_t* p;
    const uint8_t* end;

    size_t left() const { return static_cast<size_t>(end - p); }
    bool done() const { return p >= end; }
    uint8_t u8() {
        if (p >= end) bad("unexpected end");
        return *p++;
    }
    const uint8_t* bytes(size_t n) {
        if (n > left()) bad("unexpected end of section or function");
        const uint8_t* r = p;
        p += n;
        return r;
    }
    uint64_t uleb(int bits) {
        uint64_t result = 0;
        int shift = 0;
        for (;;) {
            uint8_t b = u8();
            if (shift + 7 >= bits) {
                if (b & 0x80) bad("integer representation too long");
                int rem = bits - shift;
                if (rem < 7 && (b >> rem) != 0) bad("integer too large");
                return result | (static_cast<uint64_t>(b) << shift);
            }
            result |= static_cast<uint64_t>(b & 0x7f) << shift;
            shift += 7;
            if (!(b & 0x80)) return result;
        }
    }
    int64_t sleb(int bits) {
        uint64_t result = 0;
        int shift = 0;
        for (;;) {
            uint8_t b = u8();
            if (shift + 7 >= bits) {
                if (b & 0x80) bad("integer representation too long");
                int rem = bits - shift;
                int64_t v7 = static_cast<int8_t>(static_cast<uint8_t>(b << 1)) >> 1;
                if (rem < 7) {
                    int64_t hi = v7 >> (rem - 1);
                    if (hi != 0 && hi != -1) bad("integer too large");
                }
                return static_cast<int64_t>(result | (static_cast<uint64_t>(v7) << shift));
            }
            result |= static_cast<uint64_t>(b & 0x7f) << shift;
            shift += 7;
            if (!(b & 0x80)) {
                if (shift < 64 && (b & 0x40)) result |= ~uint64_t{0} << shift;
                return static_cast<int64_t>(result);
            }
        }
    }
    uint32_t u32() { return static_cast<uint32_t>(uleb(32)); }
    // A vector length: each element takes at least `min_size` bytes.
    uint32_t count(size_t min_size = 1) {
        uint32_t n = u32();
        if (static_cast<uint64_t>(n) * min_size > left()) bad("length out of bounds");
        return n;
    }
    uint32_t fixed32() {
        const uint8_t* b = bytes(4);
        uint32_t v;
        std::memcpy(&v, b, 4);
        return v;
    }
    uint64_t fixed64() {
        const uint8_t* b = bytes(8);
        uint64_t v;
        std::memcpy(&v, b, 8);
        return v;
    }
    std::string name() {
        uint32_t n = count();
        const uint8_t* b = bytes(n);
        std::string s(reinterpret_cast<const char*>(b), n);
        if (!wm::utf8::is_valid(s)) bad("malformed UTF-8 encoding");
        return s;
    }
};

bool is_num_or_vec(ValType t) {
    return t == ValType::I32 || t == ValType::I64 || t == ValType::F32 || t == ValType::F64 ||
           t == ValType::V128;
}
bool is_ref(ValType t) { return t == ValType::FuncRef || t == ValType::ExternRef; }

ValType read_valtype(ByteCursor& r) {
    uint8_t b = r.u8();
    switch (b) {
        case 0x7F: case 0x7E: case 0x7D: case 0x7C: case 0x7B: case 0x70: case 0x6F:
            return static_cast<ValType>(b);
        default:
            bad("malformed value type");
    }
}
ValType read_reftype(ByteCursor& r) {
    uint8_t b = r.u8();
    if (b == 0x70 || b == 0x6F) return static_cast<ValType>(b);
    bad("malformed reference type");
}
Limits read_limits(ByteCursor& r, bool memory) {
    uint8_t flags = r.u8();
    if (flags > 1) bad(memory ? "malformed memory limits flags" : "malformed table limits flags");
    Limits l;
    l.min = r.u32();
    if (flags & 1) {
        l.has_max = true;
        l.max = r.u32();
    }
    return l;
}
void check_memory_limits(const Limits& l) {
    if (l.min > kMaxPages || (l.has_max && l.max > kMaxPages))
        bad("memory size must be at most 65536 pages (4GiB)");
    if (l.has_max && l.max < l.min) bad("size minimum must not be greater than maximum");
}
void check_table_limits(const Limits& l) {
    if (l.has_max && l.max < l.min) bad("size minimum must not be greater than maximum");
}

// Sentinel for the polymorphic stack bottom.
constexpr ValType kUnknown = static_cast<ValType>(0);
constexpr uint32_t kNone = UINT32_MAX;

bool is_int_compare(uint32_t op) { return (op >= 0x46 && op <= 0x4F) || (op >= 0x51 && op <= 0x5A); }
// Integer binary operators that have a form with a constant right operand.
bool has_imm_form(uint32_t op) {
    return is_int_compare(op) || (op >= 0x6A && op <= 0x78) || (op >= 0x7C && op <= 0x8A);
}
bool is_i64_binary(uint32_t op) { return (op >= 0x51 && op <= 0x5A) || (op >= 0x7C && op <= 0x8A); }
// Integer comparisons come in the same order for i32 (from 0x46) and i64
// (from 0x51): eq ne lt_s lt_u gt_s gt_u le_s le_u ge_s ge_u.
uint32_t compare_base(uint32_t op) { return op <= 0x4F ? 0x46 : 0x51; }
// The comparison that holds when `op` does not.
uint32_t inverse_compare(uint32_t op) {
    static const uint8_t inverse[10] = {1, 0, 8, 9, 6, 7, 4, 5, 2, 3};
    uint32_t base = compare_base(op);
    return base + inverse[op - base];
}
// The operator with its operands swapped, or kNone when there is none.
uint32_t swapped_operator(uint32_t op) {
    static const uint8_t swapped[10] = {0, 1, 4, 5, 2, 3, 8, 9, 6, 7};
    if (is_int_compare(op)) return compare_base(op) + swapped[op - compare_base(op)];
    switch (op) {
        case 0x6A: case 0x6C: case 0x71: case 0x72: case 0x73:  // i32 add mul and or xor
        case 0x7C: case 0x7E: case 0x83: case 0x84: case 0x85:  // i64
            return op;
    }
    return kNone;
}

// Validates one function body and translates it to the register form.
//
// The translation keeps a model of the operand stack: each entry has its own
// slot (its "position", fixed by the stack height), but its value may still
// be elsewhere: in a local (after local.get) or a constant. Instructions read
// such values where they are, so local.get and constants cost nothing; an
// entry is copied to its position ("materialized") when that is needed: before
// its local is written, at block boundaries and calls, and for instructions
// that only work on positions. An instruction's result goes to its position,
// or straight into the local when local.set or local.tee follows. An i32
// addition or bitwise and of a constant waits too, as "(slot + constant) &
// mask": loads, stores and br_table take the sums directly, comparisons with
// a constant the whole form (the commonest address, index and character class
// computations).
class FuncCompiler {
public:
    FuncCompiler(const ModuleData& m, const std::unordered_set<uint32_t>& refs, bool checks,
                 std::optional<uint32_t> data_count)
        : m_(m), refs_(refs), checks_(checks), data_count_(data_count) {}

    CompiledFunc compile(uint32_t func_index, ByteCursor& r);

private:
    // Where an entry's value is: at its position, in a local, a constant,
    // or (i32 only) an expression ((x + add) & mask) over a local or the
    // value at its own position.
    enum : uint8_t { kInSlot, kLocal, kConst, kLocalExpr, kSlotExpr };
    struct Val {
        ValType type = kUnknown;
        uint8_t kind = kInSlot;
        uint32_t pos = 0;    // the entry's own slot
        uint32_t local = 0;  // kLocal, kLocalExpr: the local's slot
        uint64_t imm = 0;    // kConst: the bits; kLocalExpr, kSlotExpr: the addend
        uint32_t mask = ~0u; // kLocalExpr, kSlotExpr
        // kLocal, kLocalExpr: another local that holds the same value as
        // `local` (the target of a local.tee), read instead once `local`
        // changes.
        uint32_t alias = kNone;
    };
    static bool is_expr(const Val& v) { return v.kind == kLocalExpr || v.kind == kSlotExpr; }
    static bool is_sum(const Val& v) { return is_expr(v) && v.mask == ~0u; }
    // The slot an expression reads.
    static uint32_t expr_base(const Val& v) { return v.kind == kLocalExpr ? v.local : v.pos; }
    static uint32_t sum_base(const Val& v) { return expr_base(v); }
    static bool on_local(const Val& v) { return v.kind == kLocal || v.kind == kLocalExpr; }
    // `a` (not a constant) with `add` added and then `mask` applied.
    static Val expr_of(const Val& a, uint32_t add, uint32_t mask) {
        Val r = a;
        r.imm = static_cast<uint32_t>((is_expr(a) ? static_cast<uint32_t>(a.imm) : 0u) + add);
        r.mask = (is_expr(a) ? a.mask : ~0u) & mask;
        bool plain = r.imm == 0 && r.mask == ~0u;
        r.kind = on_local(a) ? (plain ? kLocal : kLocalExpr) : (plain ? kInSlot : kSlotExpr);
        return r;
    }
    struct Ctrl {
        uint8_t kind;  // 0 block, 1 loop, 2 if, 3 else, 4 function
        const std::vector<ValType>* params;
        const std::vector<ValType>* results;
        size_t height;
        uint32_t slot_height;
        bool unreachable = false;
        bool dead = false;
        uint32_t start_pc = 0;
        std::vector<uint32_t> patches;
        int64_t else_patch = -1;
    };

    const ModuleData& m_;
    const std::unordered_set<uint32_t>& refs_;
    bool checks_;
    std::optional<uint32_t> data_count_;

    std::vector<Val> stack_;
    uint32_t slots_ = 0;
    uint32_t max_slots_ = 0;
    std::vector<Ctrl> ctrls_;
    std::vector<ValType> local_types_;
    std::vector<uint32_t> local_offsets_;
    std::vector<uint32_t> code_;
    // The last instruction: where it starts (for a second instruction of a
    // fused pair, the cell before its operands), its opcode, whether it is
    // the second of a pair; and the same of the one before it.
    struct Last {
        uint32_t start = kNone;
        uint32_t op = kNone;
        bool fused = false;
    };
    Last last_, prev_;
    uint32_t last_dst_ = kNone;    // its destination cell, when it may be redirected
    uint32_t label_pc_ = 0;        // last place a branch lands

    bool live() const { return !ctrls_.back().unreachable && !ctrls_.back().dead; }
    uint32_t pc() const { return static_cast<uint32_t>(code_.size()); }
    void emit(uint32_t c) {
        if (live()) code_.push_back(c);
    }
    void emit64(uint64_t v) {
        emit(static_cast<uint32_t>(v));
        emit(static_cast<uint32_t>(v >> 32));
    }
    // Starts an instruction; it joins the last one as a fused pair when
    // both pair up and no branch lands between them.
    void begin(uint32_t op) {
        if (!live()) return;
        last_dst_ = kNone;
        prev_ = last_;
        uint32_t first = last_.fused || last_.start == kNone || label_pc_ > last_.start ? kNone : fuse_first(last_.op);
        uint32_t second = first == kNone ? kNone : fuse_second(op);
        if (second != kNone) {
            code_[last_.start] = OP_FUSED + first * uint32_t{kFuseSecondCount} + second;
            last_ = Last{pc() - 1, op, true};
            return;
        }
        last_ = Last{pc(), op, false};
        code_.push_back(op);
    }
    // Drops the last instruction (which is not the second of a pair).
    void drop_last() {
        code_.resize(last_.start);
        last_ = prev_;
        prev_ = Last{};
        last_dst_ = kNone;
    }
    static uint32_t fuse_first(uint32_t op) {
        switch (op) {
#define WM_FUSE_CASE(prefix, name, opc) case opc: return prefix##name;
            WM_FUSE_FIRST(WM_FUSE_CASE, FF_)
        }
        return kNone;
    }
    static uint32_t fuse_second(uint32_t op) {
        switch (op) {
            WM_FUSE_SECOND(WM_FUSE_CASE, FS_)
#undef WM_FUSE_CASE
        }
        return kNone;
    }
    // The destination cell of a one-slot result (which local.set may redirect).
    void dst(uint32_t slot) {
        if (!live()) return;
        last_dst_ = pc();
        code_.push_back(slot);
    }
    void mark_label() { label_pc_ = pc(); }
    // True when the last instruction wrote local `slot` (and may write
    // elsewhere instead) and nothing lands between it and here.
    bool wrote_last(uint32_t slot) const {
        return live() && last_dst_ != kNone && code_[last_dst_] == slot && label_pc_ <= last_.start;
    }
    // True when the last instruction wrote `v` at its position and nothing
    // lands between it and here.
    bool produced_last(const Val& v) const {
        return live() && v.kind == kInSlot && last_dst_ != kNone && code_[last_dst_] == v.pos &&
               label_pc_ <= last_.start;
    }

    // ---------------------------------------------------------- the stack
    Val& push(ValType t) {
        Val v;
        v.type = t;
        v.pos = slots_;
        stack_.push_back(v);
        slots_ += t == kUnknown ? 1 : slots_of(t);
        if (slots_ > max_slots_) max_slots_ = slots_;
        return stack_.back();
    }
    void push_local(ValType t, uint32_t local) {
        Val& v = push(t);
        v.kind = kLocal;
        v.local = local;
    }
    void push_const(ValType t, uint64_t bits) {
        Val& v = push(t);
        v.kind = kConst;
        v.imm = bits;
    }
    Val pop() {
        Ctrl& c = ctrls_.back();
        if (stack_.size() == c.height) {
            if (c.unreachable) {
                Val v;
                v.pos = slots_;
                return v;
            }
            bad("type mismatch");
        }
        Val v = stack_.back();
        stack_.pop_back();
        slots_ -= v.type == kUnknown ? 1 : slots_of(v.type);
        return v;
    }
    Val pop(ValType expect) {
        Val v = pop();
        if (v.type != expect && v.type != kUnknown && expect != kUnknown) bad("type mismatch");
        if (v.type == kUnknown) v.type = expect;
        return v;
    }
    void pop_all(const std::vector<ValType>& ts) {
        for (size_t i = ts.size(); i-- > 0;) pop(ts[i]);
    }
    void push_all(const std::vector<ValType>& ts) {
        for (ValType t : ts) push(t);
    }
    // Pops entries of types `ts` (checked), in stack order.
    std::vector<Val> pop_vals(const std::vector<ValType>& ts) {
        std::vector<Val> out(ts.size());
        for (size_t i = ts.size(); i-- > 0;) out[i] = pop(ts[i]);
        return out;
    }
    // Pushes an entry of type `t` whose value is where `v`'s is (at the
    // same position, when that is where it is).
    void push_like(Val v, ValType t) {
        if ((v.kind == kInSlot || v.kind == kSlotExpr) && v.pos != slots_) {
            copy_to(v, slots_);
            v.kind = kInSlot;
        }
        Val& n = push(t);
        uint32_t pos = n.pos;
        n = v;
        n.type = t;
        n.pos = pos;
    }
    // Puts popped entries back as they were.
    void push_vals(const std::vector<Val>& vals) {
        for (const Val& v : vals) push_like(v, v.type);
    }
    void set_unreachable() {
        Ctrl& c = ctrls_.back();
        stack_.resize(c.height);
        slots_ = c.slot_height;
        c.unreachable = true;
    }
    static uint32_t slots_sum(const std::vector<ValType>& ts) {
        uint32_t n = 0;
        for (ValType t : ts) n += slots_of(t);
        return n;
    }
    const std::vector<ValType>& label_types(const Ctrl& c) const {
        return c.kind == 1 ? *c.params : *c.results;
    }
    Ctrl& label(uint32_t depth) {
        if (depth >= ctrls_.size()) bad("unknown label");
        return ctrls_[ctrls_.size() - 1 - depth];
    }
    void push_ctrl(uint8_t kind, const std::vector<ValType>* params, const std::vector<ValType>* results) {
        if (ctrls_.size() >= kMaxNesting) bad("nesting too deep");
        Ctrl c;
        c.kind = kind;
        c.dead = !ctrls_.empty() && (ctrls_.back().unreachable || ctrls_.back().dead);
        c.height = stack_.size();
        c.slot_height = slots_;
        c.params = params;
        c.results = results;
        ctrls_.push_back(std::move(c));
        push_all(*params);
        // The slot height of the frame excludes its parameters.
        ctrls_.back().slot_height = slots_ - slots_sum(*params);
    }

    // ---------------------------------------------------------- values
    // Copies `v`'s value (wherever it is) into slot `to`.
    void copy_to(const Val& v, uint32_t to) {
        if (v.kind == kInSlot && v.pos == to) return;
        if (v.kind == kLocal && v.local == to) return;
        if (is_expr(v)) {
            uint32_t base = expr_base(v);
            bool add = static_cast<uint32_t>(v.imm) != 0, mask = v.mask != ~0u;
            begin(add && mask ? OP_ADD_AND : add ? OP_I32_IMM + 0x6A : OP_I32_IMM + 0x71);
            dst(to);
            emit(base);
            if (add) emit(static_cast<uint32_t>(v.imm));
            if (mask) emit(v.mask);
            return;
        }
        bool wide = v.type == ValType::V128;
        if (v.kind == kConst) {
            bool narrow = v.type == ValType::I32 || v.type == ValType::F32;
            begin(narrow ? OP_CONST32 : OP_CONST64);
            dst(to);
            if (narrow) emit(static_cast<uint32_t>(v.imm));
            else emit64(v.imm);
            return;
        }
        begin(wide ? OP_MOV2 : OP_MOV);
        if (wide) emit(to);
        else dst(to);
        emit(v.kind == kLocal ? v.local : v.pos);
    }
    void materialize(Val& v) {
        if (v.kind == kInSlot) return;
        copy_to(v, v.pos);
        v.kind = kInSlot;
    }
    void materialize_top(size_t n) {
        n = std::min(n, stack_.size());
        for (size_t i = stack_.size() - n; i < stack_.size(); ++i) materialize(stack_[i]);
    }
    void materialize_all() { materialize_top(stack_.size()); }
    // Entries still reading local `slot` take their value before it changes.
    void before_local_write(uint32_t slot) {
        for (Val& v : stack_) {
            if (!on_local(v)) continue;
            if (v.alias == slot) v.alias = kNone;
            if (v.local != slot) continue;
            if (v.alias != kNone) {
                v.local = v.alias;
                v.alias = kNone;
            } else {
                materialize(v);
            }
        }
    }
    // The slot an instruction reads `v` from.
    uint32_t src(Val& v) {
        if (v.kind == kLocal) return v.local;
        materialize(v);
        return v.pos;
    }

    // ---------------------------------------------------------- branches
    void emit_target(Ctrl& target) {
        if (!live()) return;
        if (target.kind == 1) {
            code_.push_back(static_cast<uint32_t>(static_cast<int32_t>(target.start_pc) - static_cast<int32_t>(pc())));
        } else {
            target.patches.push_back(pc());
            code_.push_back(0);
        }
    }
    void patch(uint32_t at, uint32_t to) {
        code_[at] = static_cast<uint32_t>(static_cast<int32_t>(to) - static_cast<int32_t>(at));
    }
    void patch_all(Ctrl& c, uint32_t to) {
        for (uint32_t at : c.patches) patch(at, to);
    }
    // Emits a conditional jump on `cond` (when true, or when false with
    // `negate`) whose target cell the caller appends. A comparison or eqz
    // that just computed `cond` becomes part of the jump.
    void emit_cond_jump(Val& cond, bool negate) {
        if (!live()) return;
        if (is_expr(cond)) {
            // ((x + add) & mask) != 0, or == 0 when negated.
            begin(OP_JMP_IF_CMP_EXPR + (negate ? 0x46 : 0x47));
            emit(expr_base(cond));
            emit(static_cast<uint32_t>(cond.imm));
            emit(cond.mask);
            emit(0);
            return;
        }
        if (produced_last(cond)) {
            // Comparisons and eqz never pair up, so their cells are their own.
            uint32_t op = last_.op;
            if (op == 0x45) {
                uint32_t a = code_[last_.start + 2];
                drop_last();
                begin(negate ? OP_JMP_IF : OP_JMP_IFNOT);
                emit(a);
                return;
            }
            bool expr = op >= OP_CMP_EXPR && op < OP_CMP_EXPR + 0x80;
            uint32_t base_op = op >= OP_I64_IMM && op < OP_I64_IMM + 0x100   ? op - OP_I64_IMM
                               : op >= OP_I32_IMM && op < OP_I32_IMM + 0x100 ? op - OP_I32_IMM
                               : expr                                        ? op - OP_CMP_EXPR
                                                                             : op;
            if (is_int_compare(base_op)) {
                uint32_t cmp = negate ? inverse_compare(base_op) : base_op;
                std::vector<uint32_t> operands(code_.begin() + last_.start + 2, code_.end());
                drop_last();
                begin(op == base_op ? OP_JMP_IF_CMP + cmp
                      : expr        ? OP_JMP_IF_CMP_EXPR + cmp
                                    : OP_JMP_IF_CMP_IMM + cmp);
                for (uint32_t c : operands) emit(c);
                return;
            }
        }
        uint32_t c = src(cond);
        begin(negate ? OP_JMP_IFNOT : OP_JMP_IF);
        emit(c);
    }
    // Moves a label's values `vals` to the target's slots (unconditionally).
    void move_to_label(std::vector<Val>& vals, Ctrl& target) {
        uint32_t at = target.slot_height;
        for (Val& v : vals) {
            copy_to(v, at);
            at += slots_of(v.type);
        }
    }
    bool in_label_slots(const std::vector<Val>& vals, const Ctrl& target) const {
        uint32_t at = target.slot_height;
        for (const Val& v : vals) {
            if (v.kind != kInSlot || v.pos != at) return false;
            at += slots_of(v.type);
        }
        return true;
    }
    // Returns from the function with `vals` as its results.
    void emit_return(std::vector<Val>& vals) {
        if (!live()) return;
        if (vals.empty()) {
            begin(OP_RETURN0);
        } else if (vals.size() == 1 && vals[0].type != ValType::V128) {
            uint32_t s = src(vals[0]);
            begin(OP_RETURN1);
            emit(s);
        } else {
            for (Val& v : vals) materialize(v);
            begin(OP_RETURN);
            emit(vals[0].pos);
            emit(slots_sum_vals(vals));
        }
    }
    static uint32_t slots_sum_vals(const std::vector<Val>& vals) {
        uint32_t n = 0;
        for (const Val& v : vals) n += slots_of(v.type);
        return n;
    }

    void block_type(ByteCursor& r, const std::vector<ValType>*& params, const std::vector<ValType>*& results);
    uint32_t memarg(ByteCursor& r, uint32_t natural_log2);
    void need_memory() const {
        if (m_.memories.empty()) bad("unknown memory 0");
    }
    void need_table(uint32_t t) const {
        if (t >= m_.tables.size()) bad("unknown table");
    }
    void simd(ByteCursor& r);
    void misc(ByteCursor& r);

    // ---------------------------------------------------------- operators
    void op_unop(ValType in, ValType out, uint32_t op) {
        Val a = pop(in);
        uint32_t as = src(a);
        Val& r = push(out);
        begin(op);
        dst(r.pos);
        emit(as);
    }
    void op_binop(ValType in, ValType out, uint32_t op) {
        Val b = pop(in);
        Val a = pop(in);
        if (has_imm_form(op) && a.kind == kConst && b.kind != kConst && swapped_operator(op) != kNone) {
            // The constant goes right: c + x as x + c, c < x as x > c.
            std::swap(a, b);
            op = swapped_operator(op);
        }
        if ((op == 0x6A || op == 0x6B) && b.kind == kConst && is_expr(a) && a.mask != ~0u) {
            // (x & m) + c: x & m goes to the result's position first.
            copy_to(a, slots_);
            a.kind = kInSlot;
            a.pos = slots_;
        }
        // An expression over a slot must stay at that slot's position.
        bool in_place = on_local(a) || a.pos == slots_;
        if ((op == 0x6A || op == 0x6B || op == 0x71) && b.kind == kConst && a.kind != kConst && in_place) {
            // x + c, x - c (as x + -c) and x & c wait as expressions.
            uint32_t c = static_cast<uint32_t>(b.imm);
            push_like(op == 0x71 ? expr_of(a, 0, c) : expr_of(a, op == 0x6B ? 0u - c : c, ~0u), out);
            return;
        }
        if (is_int_compare(op) && op <= 0x4F && b.kind == kConst && is_expr(a)) {
            // ((x + add) & mask) compared with a constant, in one instruction.
            Val& r = push(out);
            begin(OP_CMP_EXPR + op);
            dst(r.pos);
            emit(expr_base(a));
            emit(static_cast<uint32_t>(a.imm));
            emit(a.mask);
            emit(static_cast<uint32_t>(b.imm));
            return;
        }
        if (has_imm_form(op) && b.kind == kConst) {
            uint32_t as = src(a);
            Val& r = push(out);
            bool wide = is_i64_binary(op);
            begin((wide ? OP_I64_IMM : OP_I32_IMM) + op);
            dst(r.pos);
            emit(as);
            if (wide) emit64(b.imm);
            else emit(static_cast<uint32_t>(b.imm));
            return;
        }
        uint32_t as = src(a);
        uint32_t bs = src(b);
        Val& r = push(out);
        begin(op);
        dst(r.pos);
        emit(as);
        emit(bs);
    }
    // An instruction in stack form over the top `operands` entries: they go
    // to their positions and the instruction gets the slot above them.
    uint32_t stack_form_top(size_t operands) {
        materialize_top(operands);
        return slots_;
    }
    void stack_form(uint32_t op, uint32_t top) {
        begin(op);
        emit(top);
    }
    void local_write(uint32_t index, bool tee);
};

void FuncCompiler::block_type(ByteCursor& r, const std::vector<ValType>*& params,
                              const std::vector<ValType>*& results) {
    static const std::vector<ValType> empty;
    static const std::vector<ValType> single[7] = {{ValType::I32}, {ValType::I64}, {ValType::F32},
                                                   {ValType::F64}, {ValType::V128}, {ValType::FuncRef},
                                                   {ValType::ExternRef}};
    if (r.done()) bad("unexpected end");
    uint8_t b = *r.p;
    params = &empty;
    results = &empty;
    if (b == 0x40) {
        r.p++;
        return;
    }
    static const uint8_t codes[7] = {0x7F, 0x7E, 0x7D, 0x7C, 0x7B, 0x70, 0x6F};
    for (int i = 0; i < 7; ++i) {
        if (b == codes[i]) {
            r.p++;
            results = &single[i];
            return;
        }
    }
    int64_t idx = r.sleb(33);
    if (idx < 0 || static_cast<uint64_t>(idx) >= m_.types.size()) bad("unknown type");
    params = &m_.types[idx].params;
    results = &m_.types[idx].results;
}

uint32_t FuncCompiler::memarg(ByteCursor& r, uint32_t natural_log2) {
    uint32_t align = r.u32();
    uint32_t offset = r.u32();
    if (align >= 32) bad("malformed memop flags");
    if (align > natural_log2) bad("alignment must not be larger than natural");
    need_memory();
    return offset;
}

void FuncCompiler::local_write(uint32_t index, bool tee) {
    if (index >= local_types_.size()) bad("unknown local");
    ValType t = local_types_[index];
    uint32_t slot = local_offsets_[index];
    Val v = pop(t);
    before_local_write(slot);
    if (t != ValType::V128 && produced_last(v)) {
        code_[last_dst_] = slot;  // the result goes straight into the local
    } else if (t != ValType::V128 && v.kind == kLocal && v.local != slot && wrote_last(v.local)) {
        // local.tee a then local.set b: the result goes to b and is copied
        // to a, so that b does not wait for a copy of itself.
        code_[last_dst_] = slot;
        Val from;
        from.type = t;
        from.kind = kLocal;
        from.local = slot;
        copy_to(from, v.local);
    } else {
        copy_to(v, slot);
    }
    if (!tee) return;
    if (v.kind == kConst) {
        push_const(t, v.imm);
    } else if (v.kind == kLocal && v.local != slot) {
        // A copy of another local: later reads take the original, which
        // does not wait for the copy.
        push_local(t, v.local);
        stack_.back().alias = slot;
    } else {
        push_local(t, slot);
    }
}

CompiledFunc FuncCompiler::compile(uint32_t func_index, ByteCursor& r) {
    const FuncType& ft = m_.types[m_.func_types[func_index]];
    // Locals: parameters, then the declared groups.
    uint32_t slot = 0;
    for (ValType t : ft.params) {
        local_types_.push_back(t);
        local_offsets_.push_back(slot);
        slot += slots_of(t);
    }
    uint32_t param_slots = slot;
    uint32_t groups = r.count();
    uint64_t declared = 0;
    for (uint32_t g = 0; g < groups; ++g) {
        uint32_t n = r.u32();
        declared += n;
        if (declared + ft.params.size() > kMaxLocals) bad("too many locals");
        ValType t = read_valtype(r);
        for (uint32_t i = 0; i < n; ++i) {
            local_types_.push_back(t);
            local_offsets_.push_back(slot);
            slot += slots_of(t);
        }
    }
    uint32_t local_slots = slot - param_slots;
    slots_ = slot;
    max_slots_ = slot;
    static const std::vector<ValType> no_params;
    push_ctrl(4, &no_params, &ft.results);
    if (checks_) begin(OP_CHECK);

    for (;;) {
        if (r.done()) bad("unexpected end of section or function");
        uint8_t op = r.u8();
        switch (op) {
            case 0x00:  // unreachable
                begin(OP_UNREACHABLE);
                set_unreachable();
                break;
            case 0x01:
                break;
            case 0x02:
            case 0x03: {
                const std::vector<ValType>* ps;
                const std::vector<ValType>* rs;
                block_type(r, ps, rs);
                materialize_all();
                pop_all(*ps);
                push_ctrl(op == 0x02 ? 0 : 1, ps, rs);
                // A loop checks for interruption on entry here and on every
                // jump back (which lands after this check).
                if (op == 0x03 && checks_) begin(OP_CHECK);
                Ctrl& c = ctrls_.back();
                c.start_pc = pc();
                // Branches land at the start of a loop; a block's start is
                // only ever reached by falling through.
                if (op == 0x03) mark_label();
                break;
            }
            case 0x04: {
                const std::vector<ValType>* ps;
                const std::vector<ValType>* rs;
                block_type(r, ps, rs);
                Val cond = pop(ValType::I32);
                materialize_all();
                pop_all(*ps);
                bool was_live = live();
                emit_cond_jump(cond, true);
                uint32_t at = pc();
                emit(0);
                push_ctrl(2, ps, rs);
                if (was_live) ctrls_.back().else_patch = at;
                break;
            }
            case 0x05: {
                Ctrl& c = ctrls_.back();
                if (c.kind != 2) bad("else without if");
                materialize_top(c.results->size());
                pop_all(*c.results);
                if (stack_.size() != c.height) bad("type mismatch");
                if (live()) {
                    begin(OP_JMP);
                    c.patches.push_back(pc());
                    code_.push_back(0);
                }
                if (c.else_patch >= 0) patch(static_cast<uint32_t>(c.else_patch), pc());
                mark_label();
                c.else_patch = -1;
                c.kind = 3;
                c.unreachable = false;
                slots_ = c.slot_height;
                push_all(*c.params);
                break;
            }
            case 0x0B: {
                Ctrl& c = ctrls_.back();
                if (c.kind == 4) {
                    std::vector<Val> results = pop_vals(*c.results);
                    if (stack_.size() != c.height) bad("type mismatch");
                    emit_return(results);
                    patch_all(c, pc());
                    mark_label();
                    if (!c.patches.empty()) {
                        uint32_t k = slots_sum(*c.results);
                        // Branches to the end leave the results at the frame's
                        // first operand slots.
                        c.unreachable = false;
                        c.dead = false;
                        if (k == 0) {
                            begin(OP_RETURN0);
                        } else {
                            begin(OP_RETURN);
                            emit(c.slot_height);
                            emit(k);
                        }
                    }
                    if (!r.done()) bad("section size mismatch");
                    CompiledFunc out;
                    out.code = std::move(code_);
                    out.param_slots = param_slots;
                    out.local_slots = local_slots;
                    out.result_slots = slots_sum(ft.results);
                    out.max_slots = max_slots_ + 2;
                    if (out.max_slots > kMaxFuncSlots) bad("function frame too large");
                    return out;
                }
                materialize_top(c.results->size());
                pop_all(*c.results);
                if (stack_.size() != c.height) bad("type mismatch");
                if (c.kind == 2 && *c.params != *c.results) bad("type mismatch");
                uint32_t end_pc = pc();
                // The end is a landing place only when something jumps there
                // (a loop's branches go to its start).
                if (c.else_patch >= 0 || !c.patches.empty()) mark_label();
                if (c.else_patch >= 0) patch(static_cast<uint32_t>(c.else_patch), end_pc);
                patch_all(c, end_pc);
                const std::vector<ValType>& results = *c.results;
                uint32_t base = c.slot_height;
                ctrls_.pop_back();
                slots_ = base;
                push_all(results);
                break;
            }
            case 0x0C: {
                uint32_t depth = r.u32();
                Ctrl& t = label(depth);
                std::vector<Val> vals = pop_vals(label_types(t));
                if (live()) {
                    move_to_label(vals, t);
                    begin(OP_JMP);
                    emit_target(t);
                }
                set_unreachable();
                break;
            }
            case 0x0D: {
                uint32_t depth = r.u32();
                Val cond = pop(ValType::I32);
                Ctrl& t = label(depth);
                std::vector<Val> vals = pop_vals(label_types(t));
                if (live()) {
                    uint32_t h = t.slot_height;
                    uint32_t k = slots_sum_vals(vals);
                    uint32_t top = vals.empty() ? slots_ : vals[0].pos;
                    if (k != 0 && top != h) {
                        for (Val& v : vals) materialize(v);
                        uint32_t c = src(cond);
                        begin(OP_BR_IF);
                        emit(c);
                        emit_target(t);
                        emit(h);
                        emit(top);
                        emit(k);
                    } else {
                        if (!in_label_slots(vals, t))
                            for (Val& v : vals) materialize(v);
                        emit_cond_jump(cond, false);
                        emit_target(t);
                    }
                }
                push_vals(vals);
                break;
            }
            case 0x0E: {
                uint32_t n = r.count();
                std::vector<uint32_t> depths(n + 1);
                for (uint32_t i = 0; i <= n; ++i) depths[i] = r.u32();
                Val index = pop(ValType::I32);
                Ctrl& dflt = label(depths[n]);
                size_t arity = label_types(dflt).size();
                std::unordered_set<uint32_t> checked;
                for (uint32_t i = 0; i <= n; ++i) {
                    if (!checked.insert(depths[i]).second) continue;
                    Ctrl& t = label(depths[i]);
                    const auto& ts = label_types(t);
                    if (ts.size() != arity) bad("type mismatch");
                    // Check each label against the stack without consuming it.
                    std::vector<Val> popped;
                    for (size_t j = ts.size(); j-- > 0;) {
                        Val got = pop();
                        if (got.type != kUnknown && got.type != ts[j]) bad("type mismatch");
                        popped.push_back(got);
                    }
                    std::reverse(popped.begin(), popped.end());
                    push_vals(popped);
                }
                if (live()) {
                    materialize_top(arity);
                    uint32_t k = slots_sum(label_types(dflt));
                    bool sum = is_sum(index);
                    uint32_t is = sum ? sum_base(index) : src(index);
                    begin(OP_BR_TABLE);
                    emit(is);
                    emit(sum ? static_cast<uint32_t>(index.imm) : 0u);
                    emit(slots_ - k);
                    emit(k);
                    emit(n);
                    for (uint32_t i = 0; i <= n; ++i) {
                        Ctrl& t = label(depths[i]);
                        emit_target(t);
                        emit(t.slot_height);
                    }
                }
                set_unreachable();
                break;
            }
            case 0x0F: {
                std::vector<Val> vals = pop_vals(*ctrls_.front().results);
                emit_return(vals);
                set_unreachable();
                break;
            }
            case 0x10: {
                uint32_t f = r.u32();
                if (f >= m_.func_types.size()) bad("unknown function");
                const FuncType& t = m_.types[m_.func_types[f]];
                materialize_top(t.params.size());
                pop_all(t.params);
                uint32_t base = slots_;
                push_all(t.results);
                begin(OP_CALL);
                emit(f);
                emit(base);
                break;
            }
            case 0x11: {
                uint32_t ti = r.u32();
                uint32_t table = r.u32();
                if (ti >= m_.types.size()) bad("unknown type");
                need_table(table);
                if (m_.tables[table].elem != ValType::FuncRef) bad("type mismatch");
                Val index = pop(ValType::I32);
                const FuncType& t = m_.types[ti];
                materialize_top(t.params.size());
                uint32_t is = src(index);
                pop_all(t.params);
                uint32_t base = slots_;
                push_all(t.results);
                begin(OP_CALL_INDIRECT);
                emit(m_.type_ids[ti]);
                emit(table);
                emit(is);
                emit(base);
                break;
            }
            case 0x1A:
                pop();
                break;
            case 0x1B:
            case 0x1C: {
                ValType want = kUnknown;
                if (op == 0x1C) {
                    uint32_t n = r.u32();
                    if (n != 1) bad("invalid result arity");
                    want = read_valtype(r);
                }
                Val c = pop(ValType::I32);
                Val b = pop(want);
                Val a = pop(want);
                if (op == 0x1B) {
                    if ((b.type != kUnknown && !is_num_or_vec(b.type)) || (a.type != kUnknown && !is_num_or_vec(a.type)))
                        bad("type mismatch");
                    if (a.type != kUnknown && b.type != kUnknown && a.type != b.type) bad("type mismatch");
                }
                ValType res = b.type != kUnknown ? b.type : a.type;
                if (a.type == kUnknown) a.type = res;
                if (b.type == kUnknown) b.type = res;
                uint32_t as = src(a), bs = src(b), cs = src(c);
                Val& out = push(res);
                bool wide = res == ValType::V128;
                begin(wide ? OP_SELECT2 : OP_SELECT);
                if (wide) emit(out.pos);
                else dst(out.pos);
                emit(as);
                emit(bs);
                emit(cs);
                break;
            }
            case 0x20: {
                uint32_t i = r.u32();
                if (i >= local_types_.size()) bad("unknown local");
                push_local(local_types_[i], local_offsets_[i]);
                break;
            }
            case 0x21:
            case 0x22:
                local_write(r.u32(), op == 0x22);
                break;
            case 0x23:
            case 0x24: {
                uint32_t g = r.u32();
                if (g >= m_.globals.size()) bad("unknown global");
                const GlobalType& gt = m_.globals[g];
                bool wide = gt.type == ValType::V128;
                if (op == 0x23) {
                    Val& v = push(gt.type);
                    begin(wide ? OP_GGET2 : OP_GGET);
                    if (wide) emit(v.pos);
                    else dst(v.pos);
                } else {
                    if (!gt.mut) bad("global is immutable");
                    Val v = pop(gt.type);
                    uint32_t s = src(v);
                    begin(wide ? OP_GSET2 : OP_GSET);
                    emit(s);
                }
                emit(g);
                break;
            }
            case 0x25:
            case 0x26: {
                uint32_t t = r.u32();
                need_table(t);
                ValType et = m_.tables[t].elem;
                uint32_t top;
                if (op == 0x25) {
                    top = stack_form_top(1);
                    pop(ValType::I32);
                    push(et);
                    stack_form(OP_TABLE_GET, top);
                } else {
                    top = stack_form_top(2);
                    pop(et);
                    pop(ValType::I32);
                    stack_form(OP_TABLE_SET, top);
                }
                emit(t);
                break;
            }
            case 0x28: case 0x29: case 0x2A: case 0x2B: case 0x2C: case 0x2D: case 0x2E:
            case 0x2F: case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: {
                static const uint8_t natural[] = {2, 3, 2, 3, 0, 0, 1, 1, 0, 0, 1, 1, 2, 2};
                static const ValType result[] = {
                    ValType::I32, ValType::I64, ValType::F32, ValType::F64, ValType::I32, ValType::I32,
                    ValType::I32, ValType::I32, ValType::I64, ValType::I64, ValType::I64, ValType::I64,
                    ValType::I64, ValType::I64};
                uint32_t off = memarg(r, natural[op - 0x28]);
                Val a = pop(ValType::I32);
                uint64_t abs = static_cast<uint32_t>(a.imm) + uint64_t{off};
                if (a.kind == kConst && abs <= UINT32_MAX) {
                    Val& v = push(result[op - 0x28]);
                    begin(OP_ADDR_ABS + op - 0x28);
                    dst(v.pos);
                    emit(static_cast<uint32_t>(abs));
                    break;
                }
                bool sum = is_sum(a);
                uint32_t as = sum ? sum_base(a) : src(a);
                Val& v = push(result[op - 0x28]);
                begin(sum ? OP_ADDR_ADD + op - 0x28 : op);
                dst(v.pos);
                emit(as);
                if (sum) emit(static_cast<uint32_t>(a.imm));
                emit(off);
                break;
            }
            case 0x36: case 0x37: case 0x38: case 0x39: case 0x3A: case 0x3B: case 0x3C:
            case 0x3D: case 0x3E: {
                static const uint8_t natural[] = {2, 3, 2, 3, 0, 1, 0, 1, 2};
                static const ValType arg[] = {ValType::I32, ValType::I64, ValType::F32,
                                              ValType::F64, ValType::I32, ValType::I32,
                                              ValType::I64, ValType::I64, ValType::I64};
                uint32_t off = memarg(r, natural[op - 0x36]);
                Val v = pop(arg[op - 0x36]);
                Val a = pop(ValType::I32);
                uint64_t abs = static_cast<uint32_t>(a.imm) + uint64_t{off};
                if (a.kind == kConst && abs <= UINT32_MAX) {
                    uint32_t vs = src(v);
                    begin(OP_ADDR_ABS + op - 0x28);
                    emit(static_cast<uint32_t>(abs));
                    emit(vs);
                    break;
                }
                bool sum = is_sum(a);
                uint32_t as = sum ? sum_base(a) : src(a);
                uint32_t vs = src(v);
                begin(sum ? OP_ADDR_ADD + op - 0x28 : op);
                emit(as);
                if (sum) emit(static_cast<uint32_t>(a.imm));
                emit(vs);
                emit(off);
                break;
            }
            case 0x3F:
            case 0x40: {
                if (r.u8() != 0) bad("zero byte expected");
                need_memory();
                if (op == 0x3F) {
                    Val& v = push(ValType::I32);
                    begin(op);
                    dst(v.pos);
                } else {
                    op_unop(ValType::I32, ValType::I32, op);
                }
                break;
            }
            case 0x41:
                push_const(ValType::I32, static_cast<uint32_t>(r.sleb(32)));
                break;
            case 0x42:
                push_const(ValType::I64, static_cast<uint64_t>(r.sleb(64)));
                break;
            case 0x43:
                push_const(ValType::F32, r.fixed32());
                break;
            case 0x44:
                push_const(ValType::F64, r.fixed64());
                break;
            case 0x45: op_unop(ValType::I32, ValType::I32, op); break;
            case 0x50: op_unop(ValType::I64, ValType::I32, op); break;
            case 0xD0:
                push_const(read_reftype(r), 0);
                break;
            case 0xD1: {
                uint32_t top = stack_form_top(1);
                Val v = pop();
                if (v.type != kUnknown && !is_ref(v.type)) bad("type mismatch");
                push(ValType::I32);
                stack_form(OP_REF_IS_NULL, top);
                break;
            }
            case 0xD2: {
                uint32_t f = r.u32();
                if (f >= m_.func_types.size()) bad("unknown function");
                if (!refs_.count(f)) bad("undeclared function reference");
                uint32_t top = stack_form_top(0);
                push(ValType::FuncRef);
                stack_form(OP_REF_FUNC, top);
                emit(f);
                break;
            }
            case 0xFC:
                misc(r);
                break;
            case 0xFD:
                simd(r);
                break;
            default:
                if (op >= 0x46 && op <= 0x4F) op_binop(ValType::I32, ValType::I32, op);
                else if (op >= 0x51 && op <= 0x5A) op_binop(ValType::I64, ValType::I32, op);
                else if (op >= 0x5B && op <= 0x60) op_binop(ValType::F32, ValType::I32, op);
                else if (op >= 0x61 && op <= 0x66) op_binop(ValType::F64, ValType::I32, op);
                else if (op >= 0x67 && op <= 0x69) op_unop(ValType::I32, ValType::I32, op);
                else if (op >= 0x6A && op <= 0x78) op_binop(ValType::I32, ValType::I32, op);
                else if (op >= 0x79 && op <= 0x7B) op_unop(ValType::I64, ValType::I64, op);
                else if (op >= 0x7C && op <= 0x8A) op_binop(ValType::I64, ValType::I64, op);
                else if (op >= 0x8B && op <= 0x91) op_unop(ValType::F32, ValType::F32, op);
                else if (op >= 0x92 && op <= 0x98) op_binop(ValType::F32, ValType::F32, op);
                else if (op >= 0x99 && op <= 0x9F) op_unop(ValType::F64, ValType::F64, op);
                else if (op >= 0xA0 && op <= 0xA6) op_binop(ValType::F64, ValType::F64, op);
                else if (op >= 0xA7 && op <= 0xC4) {
                    static const ValType I = ValType::I32, L = ValType::I64, F = ValType::F32,
                                         D = ValType::F64;
                    static const ValType conv[][2] = {
                        {L, I}, {F, I}, {F, I}, {D, I}, {D, I},  // a7 wrap, a8-ab trunc
                        {I, L}, {I, L}, {F, L}, {F, L}, {D, L}, {D, L},  // ac-b1
                        {I, F}, {I, F}, {L, F}, {L, F}, {D, F},  // b2-b6
                        {I, D}, {I, D}, {L, D}, {L, D}, {F, D},  // b7-bb
                        {F, I}, {D, L}, {I, F}, {L, D},          // bc-bf reinterpret
                        {I, I}, {I, I}, {L, L}, {L, L}, {L, L},  // c0-c4 extend
                    };
                    ValType in = conv[op - 0xA7][0], out = conv[op - 0xA7][1];
                    if (op == 0xAD || (op >= 0xBC && op <= 0xBF)) {
                        // i64.extend_i32_u and the reinterpretations keep the
                        // slot's bits (32-bit values are kept zero-extended).
                        push_like(pop(in), out);
                    } else {
                        op_unop(in, out, op);
                    }
                } else {
                    bad("illegal opcode");
                }
        }
    }
}

void FuncCompiler::misc(ByteCursor& r) {
    uint32_t sub = r.u32();
    switch (sub) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: {
            ValType in = (sub & 2) ? ValType::F64 : ValType::F32;
            ValType out = sub < 4 ? ValType::I32 : ValType::I64;
            uint32_t top = stack_form_top(1);
            pop(in);
            push(out);
            stack_form(OP_TRUNC_SAT, top);
            emit(sub);
            return;
        }
        case 8: {  // memory.init
            uint32_t seg = r.u32();
            if (r.u8() != 0) bad("zero byte expected");
            need_memory();
            if (!data_count_) bad("data count section required");
            if (seg >= *data_count_) bad("unknown data segment");
            uint32_t top = stack_form_top(3);
            pop(ValType::I32);
            pop(ValType::I32);
            pop(ValType::I32);
            stack_form(OP_MEMORY_INIT, top);
            emit(seg);
            return;
        }
        case 9: {
            uint32_t seg = r.u32();
            if (!data_count_) bad("data count section required");
            if (seg >= *data_count_) bad("unknown data segment");
            stack_form(OP_DATA_DROP, slots_);
            emit(seg);
            return;
        }
        case 10: {
            if (r.u8() != 0 || r.u8() != 0) bad("zero byte expected");
            need_memory();
            uint32_t top = stack_form_top(3);
            pop(ValType::I32);
            pop(ValType::I32);
            pop(ValType::I32);
            stack_form(OP_MEMORY_COPY, top);
            return;
        }
        case 11: {
            if (r.u8() != 0) bad("zero byte expected");
            need_memory();
            uint32_t top = stack_form_top(3);
            pop(ValType::I32);
            pop(ValType::I32);
            pop(ValType::I32);
            stack_form(OP_MEMORY_FILL, top);
            return;
        }
        case 12: {
            uint32_t seg = r.u32();
            uint32_t t = r.u32();
            if (seg >= m_.elems.size()) bad("unknown elem segment");
            need_table(t);
            if (m_.elems[seg].type != m_.tables[t].elem) bad("type mismatch");
            uint32_t top = stack_form_top(3);
            pop(ValType::I32);
            pop(ValType::I32);
            pop(ValType::I32);
            stack_form(OP_TABLE_INIT, top);
            emit(seg);
            emit(t);
            return;
        }
        case 13: {
            uint32_t seg = r.u32();
            if (seg >= m_.elems.size()) bad("unknown elem segment");
            stack_form(OP_ELEM_DROP, slots_);
            emit(seg);
            return;
        }
        case 14: {
            uint32_t dst_table = r.u32();
            uint32_t src_table = r.u32();
            need_table(dst_table);
            need_table(src_table);
            if (m_.tables[dst_table].elem != m_.tables[src_table].elem) bad("type mismatch");
            uint32_t top = stack_form_top(3);
            pop(ValType::I32);
            pop(ValType::I32);
            pop(ValType::I32);
            stack_form(OP_TABLE_COPY, top);
            emit(dst_table);
            emit(src_table);
            return;
        }
        case 15: case 16: case 17: {
            uint32_t t = r.u32();
            need_table(t);
            ValType et = m_.tables[t].elem;
            uint32_t top;
            if (sub == 15) {
                top = stack_form_top(2);
                pop(ValType::I32);
                pop(et);
                push(ValType::I32);
                stack_form(OP_TABLE_GROW, top);
            } else if (sub == 16) {
                top = stack_form_top(0);
                push(ValType::I32);
                stack_form(OP_TABLE_SIZE, top);
            } else {
                top = stack_form_top(3);
                pop(ValType::I32);
                pop(et);
                pop(ValType::I32);
                stack_form(OP_TABLE_FILL, top);
            }
            emit(t);
            return;
        }
        default:
            bad("illegal opcode");
    }
}

void FuncCompiler::simd(ByteCursor& r) {
    uint32_t sub = r.u32();
    if (sub > 0xFF) bad("illegal opcode");
    const SimdInfo& info = simd_info()[sub];
    auto lane_log2 = [](uint32_t bytes) {
        return bytes == 1 ? 0u : bytes == 2 ? 1u : bytes == 4 ? 2u : bytes == 8 ? 3u : 4u;
    };
    switch (info.cls) {
        case SimdClass::None:
            bad("illegal opcode");
        case SimdClass::Load: {
            uint32_t off = memarg(r, 4);
            uint32_t top = stack_form_top(1);
            pop(ValType::I32);
            push(ValType::V128);
            stack_form(OP_V128_LOAD, top);
            emit(off);
            return;
        }
        case SimdClass::LoadExt: case SimdClass::LoadSplat: case SimdClass::LoadZero: {
            uint32_t size = info.cls == SimdClass::LoadExt ? 8 : info.lanes;
            uint32_t off = memarg(r, lane_log2(size));
            uint32_t top = stack_form_top(1);
            pop(ValType::I32);
            push(ValType::V128);
            stack_form(info.cls == SimdClass::LoadExt     ? OP_V128_LOAD_EXT
                       : info.cls == SimdClass::LoadSplat ? OP_V128_LOAD_SPLAT
                                                          : OP_V128_LOAD_ZERO,
                       top);
            emit(info.cls == SimdClass::LoadExt ? sub : size);
            emit(off);
            return;
        }
        case SimdClass::Store: {
            uint32_t off = memarg(r, 4);
            uint32_t top = stack_form_top(2);
            pop(ValType::V128);
            pop(ValType::I32);
            stack_form(OP_V128_STORE, top);
            emit(off);
            return;
        }
        case SimdClass::LoadLane: case SimdClass::StoreLane: {
            uint32_t off = memarg(r, lane_log2(info.lanes));
            uint8_t lane = r.u8();
            if (lane >= 16 / info.lanes) bad("invalid lane index");
            uint32_t top = stack_form_top(2);
            pop(ValType::V128);
            pop(ValType::I32);
            if (info.cls == SimdClass::LoadLane) push(ValType::V128);
            stack_form(info.cls == SimdClass::LoadLane ? OP_V128_LOAD_LANE : OP_V128_STORE_LANE, top);
            emit(info.lanes);
            emit(off);
            emit(lane);
            return;
        }
        case SimdClass::Const: {
            const uint8_t* b = r.bytes(16);
            Val& v = push(ValType::V128);
            begin(OP_CONST128);
            emit(v.pos);
            for (int i = 0; i < 4; ++i) {
                uint32_t w;
                std::memcpy(&w, b + 4 * i, 4);
                emit(w);
            }
            return;
        }
        case SimdClass::Shuffle: {
            const uint8_t* b = r.bytes(16);
            for (int i = 0; i < 16; ++i)
                if (b[i] >= 32) bad("invalid lane index");
            uint32_t top = stack_form_top(2);
            pop(ValType::V128);
            pop(ValType::V128);
            push(ValType::V128);
            stack_form(OP_SHUFFLE, top);
            for (int i = 0; i < 4; ++i) {
                uint32_t w;
                std::memcpy(&w, b + 4 * i, 4);
                emit(w);
            }
            return;
        }
        case SimdClass::Un:
        case SimdClass::Bin:
        case SimdClass::Tern:
        case SimdClass::Test:
        case SimdClass::Shift:
        case SimdClass::Splat: {
            static const std::vector<ValType> v1 = {ValType::V128}, v2 = {ValType::V128, ValType::V128},
                                              v3 = {ValType::V128, ValType::V128, ValType::V128},
                                              shift = {ValType::V128, ValType::I32};
            std::vector<ValType> splat = {info.scalar};
            const std::vector<ValType>& in = info.cls == SimdClass::Bin     ? v2
                                             : info.cls == SimdClass::Tern  ? v3
                                             : info.cls == SimdClass::Shift ? shift
                                             : info.cls == SimdClass::Splat ? splat
                                                                            : v1;
            uint32_t top = stack_form_top(in.size());
            pop_all(in);
            push(info.cls == SimdClass::Test ? ValType::I32 : ValType::V128);
            uint32_t op = info.cls == SimdClass::Un      ? OP_SIMD_UN
                          : info.cls == SimdClass::Bin   ? OP_SIMD_BIN
                          : info.cls == SimdClass::Tern  ? OP_SIMD_TERN
                          : info.cls == SimdClass::Test  ? OP_SIMD_TEST
                          : info.cls == SimdClass::Shift ? OP_SIMD_SHIFT
                                                         : OP_SIMD_SPLAT;
            stack_form(op, top);
            emit(sub);
            return;
        }
        case SimdClass::Extract: {
            uint8_t lane = r.u8();
            if (lane >= info.lanes) bad("invalid lane index");
            uint32_t top = stack_form_top(1);
            pop(ValType::V128);
            push(info.scalar);
            stack_form(OP_SIMD_EXTRACT, top);
            emit(sub);
            emit(lane);
            return;
        }
        case SimdClass::Replace: {
            uint8_t lane = r.u8();
            if (lane >= info.lanes) bad("invalid lane index");
            uint32_t top = stack_form_top(2);
            pop(info.scalar);
            pop(ValType::V128);
            push(ValType::V128);
            stack_form(OP_SIMD_REPLACE, top);
            emit(sub);
            emit(lane);
            return;
        }
    }
}

// ------------------------------------------------------------ module decoder

class Decoder {
public:
    Decoder(std::span<const uint8_t> bytes, bool checks) : bytes_(bytes), checks_(checks) {}

    std::shared_ptr<ModuleData> run();

private:
    std::span<const uint8_t> bytes_;
    bool checks_;
    std::shared_ptr<ModuleData> m_ = std::make_shared<ModuleData>();
    std::unordered_set<uint32_t> refs_;
    std::optional<uint32_t> data_count_;
    uint32_t declared_funcs_ = 0;
    bool saw_code_ = false;

    ConstExpr const_expr(ByteCursor& r, ValType expect);
    void section(uint8_t id, ByteCursor& r);
};

ConstExpr Decoder::const_expr(ByteCursor& r, ValType expect) {
    ConstExpr e;
    uint8_t op = r.u8();
    ValType got;
    switch (op) {
        case 0x41: e.lo = static_cast<uint32_t>(r.sleb(32)); got = ValType::I32; break;
        case 0x42: e.lo = static_cast<uint64_t>(r.sleb(64)); got = ValType::I64; break;
        case 0x43: e.lo = r.fixed32(); got = ValType::F32; break;
        case 0x44: e.lo = r.fixed64(); got = ValType::F64; break;
        case 0xFD: {
            if (r.u32() != 0x0C) bad("constant expression required");
            e.lo = r.fixed64();
            e.hi = r.fixed64();
            got = ValType::V128;
            break;
        }
        case 0xD0: got = read_reftype(r); break;
        case 0xD2: {
            uint32_t f = r.u32();
            if (f >= m_->func_types.size()) bad("unknown function");
            e.kind = ConstExpr::Kind::RefFunc;
            e.index = f;
            refs_.insert(f);
            got = ValType::FuncRef;
            break;
        }
        case 0x23: {
            uint32_t g = r.u32();
            if (g >= m_->imported_globals) bad("unknown global");
            if (m_->globals[g].mut) bad("constant expression required");
            e.kind = ConstExpr::Kind::GlobalGet;
            e.index = g;
            got = m_->globals[g].type;
            break;
        }
        default:
            bad("constant expression required");
    }
    if (r.u8() != 0x0B) bad("constant expression required");
    if (got != expect) bad("type mismatch");
    e.type = got;
    return e;
}

void Decoder::section(uint8_t id, ByteCursor& r) {
    ModuleData& m = *m_;
    switch (id) {
        case 1: {
            uint32_t n = r.count();
            for (uint32_t i = 0; i < n; ++i) {
                if (r.u8() != 0x60) bad("integer representation too long");
                FuncType t;
                uint32_t np = r.count();
                if (np > kMaxTypeArity) bad("too many parameters");
                for (uint32_t j = 0; j < np; ++j) t.params.push_back(read_valtype(r));
                uint32_t nr = r.count();
                if (nr > kMaxTypeArity) bad("too many results");
                for (uint32_t j = 0; j < nr; ++j) t.results.push_back(read_valtype(r));
                m.type_ids.push_back(canonical_type_id(t));
                m.types.push_back(std::move(t));
            }
            break;
        }
        case 2: {
            uint32_t n = r.count(3);
            for (uint32_t i = 0; i < n; ++i) {
                Import im;
                im.module = r.name();
                im.name = r.name();
                uint8_t kind = r.u8();
                switch (kind) {
                    case 0:
                        im.type_index = r.u32();
                        if (im.type_index >= m.types.size()) bad("unknown type");
                        m.func_types.push_back(im.type_index);
                        m.imported_funcs++;
                        break;
                    case 1:
                        im.table.elem = read_reftype(r);
                        im.table.limits = read_limits(r, false);
                        check_table_limits(im.table.limits);
                        m.tables.push_back(im.table);
                        m.imported_tables++;
                        break;
                    case 2:
                        im.memory = read_limits(r, true);
                        check_memory_limits(im.memory);
                        m.memories.push_back(im.memory);
                        m.imported_memories++;
                        break;
                    case 3: {
                        im.global.type = read_valtype(r);
                        uint8_t mut = r.u8();
                        if (mut > 1) bad("malformed mutability");
                        im.global.mut = mut == 1;
                        m.globals.push_back(im.global);
                        m.imported_globals++;
                        break;
                    }
                    default:
                        bad("malformed import kind");
                }
                im.kind = static_cast<ExternKind>(kind);
                m.imports.push_back(std::move(im));
            }
            if (m.memories.size() > 1) bad("multiple memories");
            break;
        }
        case 3: {
            uint32_t n = r.count();
            declared_funcs_ = n;
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t t = r.u32();
                if (t >= m.types.size()) bad("unknown type");
                m.func_types.push_back(t);
            }
            break;
        }
        case 4: {
            uint32_t n = r.count();
            for (uint32_t i = 0; i < n; ++i) {
                TableType t;
                t.elem = read_reftype(r);
                t.limits = read_limits(r, false);
                check_table_limits(t.limits);
                m.tables.push_back(t);
            }
            break;
        }
        case 5: {
            uint32_t n = r.count();
            for (uint32_t i = 0; i < n; ++i) {
                Limits l = read_limits(r, true);
                check_memory_limits(l);
                m.memories.push_back(l);
            }
            if (m.memories.size() > 1) bad("multiple memories");
            break;
        }
        case 6: {
            uint32_t n = r.count();
            for (uint32_t i = 0; i < n; ++i) {
                GlobalType g;
                g.type = read_valtype(r);
                uint8_t mut = r.u8();
                if (mut > 1) bad("malformed mutability");
                g.mut = mut == 1;
                m.global_inits.push_back(const_expr(r, g.type));
                m.globals.push_back(g);
            }
            break;
        }
        case 7: {
            uint32_t n = r.count();
            std::unordered_set<std::string> names;
            for (uint32_t i = 0; i < n; ++i) {
                Export e;
                e.name = r.name();
                uint8_t kind = r.u8();
                e.index = r.u32();
                switch (kind) {
                    case 0:
                        if (e.index >= m.func_types.size()) bad("unknown function");
                        refs_.insert(e.index);
                        break;
                    case 1: if (e.index >= m.tables.size()) bad("unknown table"); break;
                    case 2: if (e.index >= m.memories.size()) bad("unknown memory"); break;
                    case 3: if (e.index >= m.globals.size()) bad("unknown global"); break;
                    default: bad("malformed export kind");
                }
                e.kind = static_cast<ExternKind>(kind);
                if (!names.insert(e.name).second) bad("duplicate export name");
                m.exports.push_back(std::move(e));
            }
            break;
        }
        case 8: {
            uint32_t f = r.u32();
            if (f >= m.func_types.size()) bad("unknown function");
            const FuncType& t = m.types[m.func_types[f]];
            if (!t.params.empty() || !t.results.empty()) bad("start function");
            m.start = f;
            break;
        }
        case 9: {
            uint32_t n = r.count();
            for (uint32_t i = 0; i < n; ++i) {
                ElemSegment s;
                uint32_t flags = r.u32();
                if (flags > 7) bad("malformed elements segment kind");
                bool passive_or_decl = flags & 1;
                bool explicit_table = flags & 2;
                bool exprs = flags & 4;
                if (!passive_or_decl) {
                    s.mode = ElemSegment::Mode::Active;
                    if (explicit_table) s.table = r.u32();
                    if (s.table >= m.tables.size()) bad("unknown table");
                    s.offset = const_expr(r, ValType::I32);
                } else {
                    s.mode = explicit_table ? ElemSegment::Mode::Declarative : ElemSegment::Mode::Passive;
                }
                if (passive_or_decl || explicit_table) {
                    if (exprs) {
                        s.type = read_reftype(r);
                    } else if (r.u8() != 0x00) {
                        bad("malformed element kind");
                    }
                }
                uint32_t count = r.count();
                for (uint32_t j = 0; j < count; ++j) {
                    if (exprs) {
                        s.items.push_back(const_expr(r, s.type));
                    } else {
                        ConstExpr e;
                        e.kind = ConstExpr::Kind::RefFunc;
                        e.type = ValType::FuncRef;
                        e.index = r.u32();
                        if (e.index >= m.func_types.size()) bad("unknown function");
                        refs_.insert(e.index);
                        s.items.push_back(e);
                    }
                }
                if (s.mode == ElemSegment::Mode::Active && m.tables[s.table].elem != s.type)
                    bad("type mismatch");
                m.elems.push_back(std::move(s));
            }
            break;
        }
        case 12:
            data_count_ = r.u32();
            if (*data_count_ > bytes_.size()) bad("data count too large");
            break;
        case 10: {
            saw_code_ = true;
            uint32_t n = r.count();
            if (n != declared_funcs_) bad("function and code section have inconsistent lengths");
            // memory.init and data.drop check segment indices against the data
            // count; until the data section is read, the count stands in for it.
            m.funcs.reserve(n);
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t size = r.u32();
                ByteCursor body{r.bytes(size), nullptr};
                body.end = body.p + size;
                FuncCompiler fc(m, refs_, checks_, data_count_);
                m.funcs.push_back(fc.compile(m.imported_funcs + i, body));
            }
            break;
        }
        case 11: {
            uint32_t n = r.count();
            if (data_count_ && *data_count_ != n) bad("data count and data section have inconsistent lengths");
            for (uint32_t i = 0; i < n; ++i) {
                DataSegment s;
                uint32_t flags = r.u32();
                if (flags > 2) bad("malformed data segment kind");
                if (flags == 1) {
                    s.active = false;
                } else {
                    if (flags == 2) s.memory = r.u32();
                    if (s.memory >= m.memories.size()) bad("unknown memory");
                    s.offset = const_expr(r, ValType::I32);
                }
                uint32_t len = r.count();
                const uint8_t* b = r.bytes(len);
                s.bytes.assign(b, b + len);
                m.datas.push_back(std::move(s));
            }
            break;
        }
        default:
            bad("malformed section id");
    }
}

std::shared_ptr<ModuleData> Decoder::run() {
    ByteCursor r{bytes_.data(), bytes_.data() + bytes_.size()};
    if (r.left() < 4 || std::memcmp(r.p, "\0asm", 4) != 0) bad("magic header not detected");
    r.p += 4;
    if (r.left() < 4) bad("unexpected end");
    if (r.fixed32() != 1) bad("unknown binary version");
    // Canonical order of the non-custom sections.
    static const int order[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 10};
    int last = 0;
    while (!r.done()) {
        uint8_t id = r.u8();
        uint32_t size = r.u32();
        if (size > r.left()) bad("length out of bounds");
        ByteCursor sec{r.p, r.p + size};
        r.p += size;
        if (id == 0) {
            sec.name();
            continue;
        }
        if (id > 12) bad("malformed section id");
        if (order[id] <= last) bad("unexpected content after last section");
        last = order[id];
        section(id, sec);
        if (!sec.done()) bad("section size mismatch");
    }
    if (declared_funcs_ != 0 && !saw_code_) bad("function and code section have inconsistent lengths");
    if (data_count_ && *data_count_ != m_->datas.size())
        bad("data count and data section have inconsistent lengths");
    return m_;
}

}  // namespace

uint32_t canonical_type_id(const FuncType& type) {
    static std::mutex mu;
    static std::map<std::pair<std::vector<ValType>, std::vector<ValType>>, uint32_t> ids;
    std::lock_guard<std::mutex> lock(mu);
    auto key = std::make_pair(type.params, type.results);
    auto it = ids.find(key);
    if (it != ids.end()) return it->second;
    uint32_t id = static_cast<uint32_t>(ids.size()) + 1;
    ids.emplace(std::move(key), id);
    return id;
}

Result<std::shared_ptr<ModuleData>> decode_module(std::span<const uint8_t> bytes, bool checks) {
    try {
        Decoder d(bytes, checks);
        return d.run();
    } catch (const DecodeError& e) {
        return wm::fail(e.message);
    } catch (const std::bad_alloc&) {
        return wm::fail("module too large");
    }
}

}  // namespace wm::wasm
