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

// Validates one function body and emits its cells.
class FuncCompiler {
public:
    FuncCompiler(const ModuleData& m, const std::unordered_set<uint32_t>& refs, bool checks,
                 std::optional<uint32_t> data_count)
        : m_(m), refs_(refs), checks_(checks), data_count_(data_count) {}

    CompiledFunc compile(uint32_t func_index, ByteCursor& r);

private:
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

    std::vector<ValType> stack_;
    uint32_t slots_ = 0;
    uint32_t max_slots_ = 0;
    std::vector<Ctrl> ctrls_;
    std::vector<ValType> local_types_;
    std::vector<uint32_t> local_offsets_;
    std::vector<uint32_t> code_;
    uint32_t last_start_ = UINT32_MAX;
    uint32_t label_pc_ = 0;

    bool live() const { return !ctrls_.back().unreachable && !ctrls_.back().dead; }
    void emit(uint32_t c) {
        if (live()) code_.push_back(c);
    }
    // Emits an instruction that a following one may fuse with.
    void emit_op(uint32_t op) {
        if (!live()) return;
        last_start_ = pc();
        code_.push_back(op);
    }
    // True when the code ends with `op` (of `cells` cells in all) and no
    // branch lands after its start.
    bool ends_with(uint32_t op, uint32_t cells) const {
        return last_start_ != UINT32_MAX && last_start_ + cells == pc() && code_[last_start_] == op &&
               label_pc_ <= last_start_;
    }
    void mark_label() { label_pc_ = pc(); }
    void emit64(uint64_t v) {
        emit(static_cast<uint32_t>(v));
        emit(static_cast<uint32_t>(v >> 32));
    }
    uint32_t pc() const { return static_cast<uint32_t>(code_.size()); }

    void push(ValType t) {
        stack_.push_back(t);
        slots_ += t == kUnknown ? 1 : slots_of(t);
        if (slots_ > max_slots_) max_slots_ = slots_;
    }
    ValType pop() {
        Ctrl& c = ctrls_.back();
        if (stack_.size() == c.height) {
            if (c.unreachable) return kUnknown;
            bad("type mismatch");
        }
        ValType t = stack_.back();
        stack_.pop_back();
        slots_ -= t == kUnknown ? 1 : slots_of(t);
        return t;
    }
    ValType pop(ValType expect) {
        ValType t = pop();
        if (t != expect && t != kUnknown && expect != kUnknown) bad("type mismatch");
        return t == kUnknown ? expect : t;
    }
    void pop_all(const std::vector<ValType>& ts) {
        for (size_t i = ts.size(); i-- > 0;) pop(ts[i]);
    }
    void push_all(const std::vector<ValType>& ts) {
        for (ValType t : ts) push(t);
    }
    void set_unreachable() {
        Ctrl& c = ctrls_.back();
        while (stack_.size() > c.height) stack_.pop_back();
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
    // Emits a branch to `target`: a plain jump when the stack already has the
    // label's shape, else a jump that moves the label's values down.
    void emit_branch(Ctrl& target, uint32_t plain, uint32_t moving) {
        if (!live()) return;
        uint32_t k = slots_sum(label_types(target));
        uint32_t h = target.slot_height;
        bool simple = slots_ == h + k;
        if (simple && plain == OP_JMP_IF && fuse_compare_branch()) {
            emit_target(target);
            return;
        }
        code_.push_back(simple ? plain : moving);
        emit_target(target);
        if (!simple) {
            code_.push_back(h);
            code_.push_back(k);
        }
    }
    static bool is_compare(uint32_t op) { return (op >= 0x46 && op <= 0x4F) || (op >= 0x51 && op <= 0x5A); }
    // Turns a comparison that ends the code into a compare-and-branch whose
    // target the caller appends. eqz + br_if becomes a branch on zero.
    bool fuse_compare_branch() {
        if (last_start_ == UINT32_MAX || label_pc_ > last_start_) return false;
        uint32_t op = code_[last_start_];
        uint32_t cells = pc() - last_start_;
        if (op == 0x45 && cells == 1) {
            code_[last_start_] = OP_JMP_IFNOT;
            return true;
        }
        if (cells == 1 && is_compare(op)) {
            code_[last_start_] = OP_JMP_IF_CMP + op;
            return true;
        }
        if (op >= OP_I32_IMM && op < OP_I32_IMM + 0x100 && cells == 2 && is_compare(op - OP_I32_IMM)) {
            code_[last_start_] = OP_JMP_IF_CMP_IMM + (op - OP_I32_IMM);
            return true;
        }
        if (op >= OP_I64_IMM && op < OP_I64_IMM + 0x100 && cells == 3 && is_compare(op - OP_I64_IMM)) {
            code_[last_start_] = OP_JMP_IF_CMP_IMM + (op - OP_I64_IMM);
            return true;
        }
        return false;
    }
    void emit_target(Ctrl& target) {
        if (target.kind == 1) {
            code_.push_back(target.start_pc);
        } else {
            target.patches.push_back(pc());
            code_.push_back(0);
        }
    }
    void patch_all(Ctrl& c, uint32_t to) {
        for (uint32_t at : c.patches) code_[at] = to;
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
    void op_unop(ValType in, ValType out, uint32_t op) {
        pop(in);
        push(out);
        emit(op);
    }
    void op_binop(ValType in, ValType out, uint32_t op) {
        pop(in);
        pop(in);
        push(out);
        if (live()) {
            bool i32_fusable = (op >= 0x46 && op <= 0x4F) || (op >= 0x6A && op <= 0x6C) || (op >= 0x71 && op <= 0x78);
            bool i64_fusable = (op >= 0x51 && op <= 0x5A) || (op >= 0x7C && op <= 0x7E) || (op >= 0x83 && op <= 0x8A);
            if (i32_fusable && ends_with(OP_CONST32, 2)) {
                code_[last_start_] = OP_I32_IMM + op;
                return;
            }
            if (i64_fusable && ends_with(OP_CONST64, 3)) {
                code_[last_start_] = OP_I64_IMM + op;
                return;
            }
        }
        emit_op(op);
    }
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
    if (checks_) code_.push_back(OP_CHECK);

    for (;;) {
        if (r.done()) bad("unexpected end of section or function");
        uint8_t op = r.u8();
        switch (op) {
            case 0x00:  // unreachable
                emit(OP_UNREACHABLE);
                set_unreachable();
                break;
            case 0x01:
                break;
            case 0x02:
            case 0x03: {
                const std::vector<ValType>* ps;
                const std::vector<ValType>* rs;
                block_type(r, ps, rs);
                pop_all(*ps);
                push_ctrl(op == 0x02 ? 0 : 1, ps, rs);
                Ctrl& c = ctrls_.back();
                c.start_pc = pc();
                mark_label();
                if (op == 0x03 && checks_ && !c.dead) code_.push_back(OP_CHECK);
                break;
            }
            case 0x04: {
                const std::vector<ValType>* ps;
                const std::vector<ValType>* rs;
                block_type(r, ps, rs);
                pop(ValType::I32);
                pop_all(*ps);
                bool was_live = live();
                if (was_live) {
                    code_.push_back(OP_JMP_IFNOT);
                    code_.push_back(0);
                }
                push_ctrl(2, ps, rs);
                mark_label();
                if (was_live) ctrls_.back().else_patch = pc() - 1;
                break;
            }
            case 0x05: {
                Ctrl& c = ctrls_.back();
                if (c.kind != 2) bad("else without if");
                pop_all(*c.results);
                if (stack_.size() != c.height) bad("type mismatch");
                if (live()) {
                    code_.push_back(OP_JMP);
                    c.patches.push_back(pc());
                    code_.push_back(0);
                }
                if (c.else_patch >= 0) code_[c.else_patch] = pc();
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
                pop_all(*c.results);
                if (stack_.size() != c.height) bad("type mismatch");
                if (c.kind == 2 && *c.params != *c.results) bad("type mismatch");
                if (c.kind == 4) {
                    if (live()) {
                        code_.push_back(OP_RETURN);
                        code_.push_back(slots_sum(*c.results));
                    }
                    patch_all(c, pc());
                    mark_label();
                    if (!c.patches.empty()) {
                        code_.push_back(OP_RETURN);
                        code_.push_back(slots_sum(*c.results));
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
                uint32_t end_pc = pc();
                mark_label();
                if (c.else_patch >= 0) code_[c.else_patch] = end_pc;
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
                pop_all(label_types(t));
                push_all(label_types(t));
                emit_branch(t, OP_JMP, OP_BR);
                set_unreachable();
                break;
            }
            case 0x0D: {
                uint32_t depth = r.u32();
                pop(ValType::I32);
                Ctrl& t = label(depth);
                const auto& ts = label_types(t);
                pop_all(ts);
                push_all(ts);
                emit_branch(t, OP_JMP_IF, OP_BR_IF);
                break;
            }
            case 0x0E: {
                uint32_t n = r.count();
                std::vector<uint32_t> depths(n + 1);
                for (uint32_t i = 0; i <= n; ++i) depths[i] = r.u32();
                pop(ValType::I32);
                Ctrl& dflt = label(depths[n]);
                size_t arity = label_types(dflt).size();
                std::unordered_set<uint32_t> checked;
                for (uint32_t i = 0; i <= n; ++i) {
                    if (!checked.insert(depths[i]).second) continue;
                    Ctrl& t = label(depths[i]);
                    const auto& ts = label_types(t);
                    if (ts.size() != arity) bad("type mismatch");
                    // Check each label against the stack without consuming it.
                    std::vector<ValType> popped;
                    for (size_t j = ts.size(); j-- > 0;) {
                        ValType got = pop();
                        if (got != kUnknown && got != ts[j]) bad("type mismatch");
                        popped.push_back(got);
                    }
                    for (size_t j = popped.size(); j-- > 0;) push(popped[j]);
                }
                if (live()) {
                    code_.push_back(OP_BR_TABLE);
                    code_.push_back(n);
                    for (uint32_t i = 0; i <= n; ++i) {
                        Ctrl& t = label(depths[i]);
                        emit_target(t);
                        code_.push_back(t.slot_height);
                        code_.push_back(slots_sum(label_types(t)));
                    }
                }
                set_unreachable();
                break;
            }
            case 0x0F: {
                const auto& rs = *ctrls_.front().results;
                pop_all(rs);
                emit(OP_RETURN);
                emit(slots_sum(rs));
                set_unreachable();
                break;
            }
            case 0x10: {
                uint32_t f = r.u32();
                if (f >= m_.func_types.size()) bad("unknown function");
                const FuncType& t = m_.types[m_.func_types[f]];
                pop_all(t.params);
                push_all(t.results);
                emit(OP_CALL);
                emit(f);
                break;
            }
            case 0x11: {
                uint32_t ti = r.u32();
                uint32_t table = r.u32();
                if (ti >= m_.types.size()) bad("unknown type");
                need_table(table);
                if (m_.tables[table].elem != ValType::FuncRef) bad("type mismatch");
                pop(ValType::I32);
                const FuncType& t = m_.types[ti];
                pop_all(t.params);
                push_all(t.results);
                emit(OP_CALL_INDIRECT);
                emit(m_.type_ids[ti]);
                emit(table);
                break;
            }
            case 0x1A: {
                ValType t = pop();
                emit(OP_DROP);
                emit(t == kUnknown ? 1 : slots_of(t));
                break;
            }
            case 0x1B:
            case 0x1C: {
                ValType want = kUnknown;
                if (op == 0x1C) {
                    uint32_t n = r.u32();
                    if (n != 1) bad("invalid result arity");
                    want = read_valtype(r);
                }
                pop(ValType::I32);
                ValType a = pop(want);
                ValType b = pop(want);
                if (op == 0x1B) {
                    if ((a != kUnknown && !is_num_or_vec(a)) || (b != kUnknown && !is_num_or_vec(b)))
                        bad("type mismatch");
                    if (a != kUnknown && b != kUnknown && a != b) bad("type mismatch");
                }
                ValType res = a != kUnknown ? a : b;
                push(res);
                emit(res == ValType::V128 ? OP_SELECT2 : OP_SELECT);
                break;
            }
            case 0x20:
            case 0x21:
            case 0x22: {
                uint32_t i = r.u32();
                if (i >= local_types_.size()) bad("unknown local");
                ValType t = local_types_[i];
                bool wide = t == ValType::V128;
                if (op == 0x20) {
                    push(t);
                    if (!wide && live() && ends_with(OP_LGET, 2)) {
                        code_[last_start_] = OP_LGET_LGET;
                    } else {
                        if (wide) emit(OP_LGET2);
                        else emit_op(OP_LGET);
                    }
                } else if (op == 0x21) {
                    pop(t);
                    emit(wide ? OP_LSET2 : OP_LSET);
                } else {
                    pop(t);
                    push(t);
                    emit(wide ? OP_LTEE2 : OP_LTEE);
                }
                emit(local_offsets_[i]);
                break;
            }
            case 0x23:
            case 0x24: {
                uint32_t g = r.u32();
                if (g >= m_.globals.size()) bad("unknown global");
                const GlobalType& gt = m_.globals[g];
                bool wide = gt.type == ValType::V128;
                if (op == 0x23) {
                    push(gt.type);
                    emit(wide ? OP_GGET2 : OP_GGET);
                } else {
                    if (!gt.mut) bad("global is immutable");
                    pop(gt.type);
                    emit(wide ? OP_GSET2 : OP_GSET);
                }
                emit(g);
                break;
            }
            case 0x25:
            case 0x26: {
                uint32_t t = r.u32();
                need_table(t);
                ValType et = m_.tables[t].elem;
                if (op == 0x25) {
                    pop(ValType::I32);
                    push(et);
                    emit(OP_TABLE_GET);
                } else {
                    pop(et);
                    pop(ValType::I32);
                    emit(OP_TABLE_SET);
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
                pop(ValType::I32);
                push(result[op - 0x28]);
                emit(op);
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
                pop(arg[op - 0x36]);
                pop(ValType::I32);
                emit(op);
                emit(off);
                break;
            }
            case 0x3F:
            case 0x40: {
                if (r.u8() != 0) bad("zero byte expected");
                need_memory();
                if (op == 0x40) pop(ValType::I32);
                push(ValType::I32);
                emit(op);
                break;
            }
            case 0x41:
                push(ValType::I32);
                emit_op(OP_CONST32);
                emit(static_cast<uint32_t>(r.sleb(32)));
                break;
            case 0x42:
                push(ValType::I64);
                emit_op(OP_CONST64);
                emit64(static_cast<uint64_t>(r.sleb(64)));
                break;
            case 0x43:
                push(ValType::F32);
                emit(OP_CONST32);
                emit(r.fixed32());
                break;
            case 0x44:
                push(ValType::F64);
                emit(OP_CONST64);
                emit64(r.fixed64());
                break;
            case 0x45:
                pop(ValType::I32);
                push(ValType::I32);
                emit_op(op);
                break;
            case 0x50: op_unop(ValType::I64, ValType::I32, op); break;
            case 0xD0: {
                ValType t = read_reftype(r);
                push(t);
                emit(OP_CONST32);
                emit(0);
                break;
            }
            case 0xD1: {
                ValType t = pop();
                if (t != kUnknown && !is_ref(t)) bad("type mismatch");
                push(ValType::I32);
                emit(OP_REF_IS_NULL);
                break;
            }
            case 0xD2: {
                uint32_t f = r.u32();
                if (f >= m_.func_types.size()) bad("unknown function");
                if (!refs_.count(f)) bad("undeclared function reference");
                push(ValType::FuncRef);
                emit(OP_REF_FUNC);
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
                    op_unop(conv[op - 0xA7][0], conv[op - 0xA7][1], op);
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
            pop(in);
            push(out);
            emit(OP_TRUNC_SAT);
            emit(sub);
            return;
        }
        case 8: {  // memory.init
            uint32_t seg = r.u32();
            if (r.u8() != 0) bad("zero byte expected");
            need_memory();
            if (!data_count_) bad("data count section required");
            if (seg >= *data_count_) bad("unknown data segment");
            pop(ValType::I32);
            pop(ValType::I32);
            pop(ValType::I32);
            emit(OP_MEMORY_INIT);
            emit(seg);
            return;
        }
        case 9: {
            uint32_t seg = r.u32();
            if (!data_count_) bad("data count section required");
            if (seg >= *data_count_) bad("unknown data segment");
            emit(OP_DATA_DROP);
            emit(seg);
            return;
        }
        case 10: {
            if (r.u8() != 0 || r.u8() != 0) bad("zero byte expected");
            need_memory();
            pop(ValType::I32);
            pop(ValType::I32);
            pop(ValType::I32);
            emit(OP_MEMORY_COPY);
            return;
        }
        case 11: {
            if (r.u8() != 0) bad("zero byte expected");
            need_memory();
            pop(ValType::I32);
            pop(ValType::I32);
            pop(ValType::I32);
            emit(OP_MEMORY_FILL);
            return;
        }
        case 12: {
            uint32_t seg = r.u32();
            uint32_t t = r.u32();
            if (seg >= m_.elems.size()) bad("unknown elem segment");
            need_table(t);
            if (m_.elems[seg].type != m_.tables[t].elem) bad("type mismatch");
            pop(ValType::I32);
            pop(ValType::I32);
            pop(ValType::I32);
            emit(OP_TABLE_INIT);
            emit(seg);
            emit(t);
            return;
        }
        case 13: {
            uint32_t seg = r.u32();
            if (seg >= m_.elems.size()) bad("unknown elem segment");
            emit(OP_ELEM_DROP);
            emit(seg);
            return;
        }
        case 14: {
            uint32_t dst = r.u32();
            uint32_t src = r.u32();
            need_table(dst);
            need_table(src);
            if (m_.tables[dst].elem != m_.tables[src].elem) bad("type mismatch");
            pop(ValType::I32);
            pop(ValType::I32);
            pop(ValType::I32);
            emit(OP_TABLE_COPY);
            emit(dst);
            emit(src);
            return;
        }
        case 15: case 16: case 17: {
            uint32_t t = r.u32();
            need_table(t);
            ValType et = m_.tables[t].elem;
            if (sub == 15) {
                pop(ValType::I32);
                pop(et);
                push(ValType::I32);
                emit(OP_TABLE_GROW);
            } else if (sub == 16) {
                push(ValType::I32);
                emit(OP_TABLE_SIZE);
            } else {
                pop(ValType::I32);
                pop(et);
                pop(ValType::I32);
                emit(OP_TABLE_FILL);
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
            pop(ValType::I32);
            push(ValType::V128);
            emit(OP_V128_LOAD);
            emit(off);
            return;
        }
        case SimdClass::LoadExt: case SimdClass::LoadSplat: case SimdClass::LoadZero: {
            uint32_t size = info.cls == SimdClass::LoadExt ? 8 : info.lanes;
            uint32_t off = memarg(r, lane_log2(size));
            pop(ValType::I32);
            push(ValType::V128);
            emit(info.cls == SimdClass::LoadExt     ? OP_V128_LOAD_EXT
                 : info.cls == SimdClass::LoadSplat ? OP_V128_LOAD_SPLAT
                                                    : OP_V128_LOAD_ZERO);
            emit(info.cls == SimdClass::LoadExt ? sub : size);
            emit(off);
            return;
        }
        case SimdClass::Store: {
            uint32_t off = memarg(r, 4);
            pop(ValType::V128);
            pop(ValType::I32);
            emit(OP_V128_STORE);
            emit(off);
            return;
        }
        case SimdClass::LoadLane: case SimdClass::StoreLane: {
            uint32_t off = memarg(r, lane_log2(info.lanes));
            uint8_t lane = r.u8();
            if (lane >= 16 / info.lanes) bad("invalid lane index");
            pop(ValType::V128);
            pop(ValType::I32);
            if (info.cls == SimdClass::LoadLane) push(ValType::V128);
            emit(info.cls == SimdClass::LoadLane ? OP_V128_LOAD_LANE : OP_V128_STORE_LANE);
            emit(info.lanes);
            emit(off);
            emit(lane);
            return;
        }
        case SimdClass::Const: {
            const uint8_t* b = r.bytes(16);
            push(ValType::V128);
            emit(OP_CONST128);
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
            pop(ValType::V128);
            pop(ValType::V128);
            push(ValType::V128);
            emit(OP_SHUFFLE);
            for (int i = 0; i < 4; ++i) {
                uint32_t w;
                std::memcpy(&w, b + 4 * i, 4);
                emit(w);
            }
            return;
        }
        case SimdClass::Un:
            op_unop(ValType::V128, ValType::V128, OP_SIMD_UN);
            emit(sub);
            return;
        case SimdClass::Bin:
            op_binop(ValType::V128, ValType::V128, OP_SIMD_BIN);
            emit(sub);
            return;
        case SimdClass::Tern:
            pop(ValType::V128);
            pop(ValType::V128);
            pop(ValType::V128);
            push(ValType::V128);
            emit(OP_SIMD_TERN);
            emit(sub);
            return;
        case SimdClass::Test:
            op_unop(ValType::V128, ValType::I32, OP_SIMD_TEST);
            emit(sub);
            return;
        case SimdClass::Shift:
            pop(ValType::I32);
            pop(ValType::V128);
            push(ValType::V128);
            emit(OP_SIMD_SHIFT);
            emit(sub);
            return;
        case SimdClass::Splat:
            op_unop(info.scalar, ValType::V128, OP_SIMD_SPLAT);
            emit(sub);
            return;
        case SimdClass::Extract: {
            uint8_t lane = r.u8();
            if (lane >= info.lanes) bad("invalid lane index");
            op_unop(ValType::V128, info.scalar, OP_SIMD_EXTRACT);
            emit(sub);
            emit(lane);
            return;
        }
        case SimdClass::Replace: {
            uint8_t lane = r.u8();
            if (lane >= info.lanes) bad("invalid lane index");
            pop(info.scalar);
            pop(ValType::V128);
            push(ValType::V128);
            emit(OP_SIMD_REPLACE);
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
