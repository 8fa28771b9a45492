// Random structured i32 programs, run by the runtime and by a direct
// evaluation of the same tree: results, traps, memory and globals must agree.
// The programs mix what the compiler treats specially: locals read while
// they are being rewritten (also through copies taken with local.tee), sums
// and masks feeding loads, stores, comparisons and branches, values carried
// by branches out of blocks, loops with early exits and continues, br_table,
// select and calls.

#include "wm/wasm/runtime.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <optional>
#include <random>
#include <vector>

using namespace wm::wasm;

namespace {

constexpr uint32_t kMemBytes = 65536;
constexpr uint32_t kParams = 2, kLocals = 2, kCounters = 3;  // counter locals follow the others
constexpr uint32_t kCounterBase = kParams + kLocals;

enum class K {
    Const, Local, Tee, Bin, Un, Select, Load, Call, GlobalGet, Block, If,  // values
    Set, Store, Drop, GlobalSet, VoidBlock, VoidIf, Loop, BrIf, BrIfValue, BrTable, Br, Return,  // statements
};

struct Node {
    K kind;
    uint32_t op = 0;       // opcode, local index, label depth
    uint32_t offset = 0;   // memory offset; loop count
    int32_t value = 0;     // constant
    std::vector<std::unique_ptr<Node>> kids;  // operands
    std::vector<std::unique_ptr<Node>> body, other;  // statement lists (then / else)
    std::vector<uint32_t> targets;            // br_table depths, default last
};
using P = std::unique_ptr<Node>;

struct Label {
    bool value;  // carries an i32
};

class Generator {
public:
    explicit Generator(uint32_t seed) : rng_(seed) {}

    P function_body() {
        labels_ = {{true}};  // the function's own label (only Return targets it)
        auto b = std::make_unique<Node>();
        b->kind = K::Block;
        b->body = stmts(3, 2 + pick(5));
        b->kids.push_back(expr(3));
        return b;
    }

private:
    std::mt19937 rng_;
    std::vector<Label> labels_;
    uint32_t loops_ = 0;

    uint32_t pick(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
    bool chance(uint32_t percent) { return pick(100) < percent; }
    P node(K k) {
        auto n = std::make_unique<Node>();
        n->kind = k;
        return n;
    }
    int32_t constant() {
        static const int32_t common[] = {0, 1, -1, 2, 3, 4, 8, 15, 31, 32, 48, 255, 256, 1024, 0xFFFF,
                                         INT32_MIN, INT32_MAX, -48, -4};
        return chance(70) ? common[pick(std::size(common))] : static_cast<int32_t>(rng_());
    }
    P cnst(int32_t v) {
        P n = node(K::Const);
        n->value = v;
        return n;
    }
    P local_get(uint32_t i) {
        P n = node(K::Local);
        n->op = i;
        return n;
    }
    P bin(uint32_t op, P a, P b) {
        P n = node(K::Bin);
        n->op = op;
        n->kids.push_back(std::move(a));
        n->kids.push_back(std::move(b));
        return n;
    }
    uint32_t writable_local() { return pick(kParams + kLocals); }
    // Mostly in bounds: (x & 0x3FF) + c, or x & 0xFFF; sometimes anything.
    P address(int depth) {
        switch (pick(4)) {
            case 0: return bin(0x6A, bin(0x71, expr(depth), cnst(0x3FF)), cnst(static_cast<int32_t>(pick(64))));
            case 1: return bin(0x71, expr(depth), cnst(0xFFF));
            case 2: return bin(0x6A, local_get(writable_local()), cnst(static_cast<int32_t>(pick(2000)) - 8));
            default: return expr(depth);
        }
    }
    std::vector<uint32_t> label_depths(bool value) {
        std::vector<uint32_t> out;
        for (size_t i = 1; i < labels_.size(); ++i)  // not the function label
            if (labels_[i].value == value) out.push_back(static_cast<uint32_t>(labels_.size() - 1 - i));
        return out;
    }

    // A local's value, plain or with a constant added or masked.
    P local_value(uint32_t i) {
        switch (pick(4)) {
            case 0: return bin(0x6A, local_get(i), cnst(constant()));
            case 1: return bin(0x71, local_get(i), cnst(constant()));
            default: return local_get(i);
        }
    }

    P expr(int depth) {
        if (depth <= 0 || chance(25)) {
            if (chance(50)) return local_get(pick(kParams + kLocals + kCounters));
            return cnst(constant());
        }
        switch (pick(15)) {
            case 13: case 14: {
                // Reads a local, then changes it before the read is used.
                uint32_t i = writable_local();
                P read = local_value(i);
                P tee = node(K::Tee);
                tee->op = i;
                tee->kids.push_back(expr(depth - 1));
                if (chance(30)) {
                    // A copy taken with local.tee; then the copy's local and
                    // the original are both rewritten before the copy is used.
                    uint32_t j = writable_local();
                    P copy = node(K::Tee);
                    copy->op = j;
                    copy->kids.push_back(local_get(i));
                    P other = node(K::Tee);
                    other->op = j;
                    other->kids.push_back(expr(depth - 1));
                    return bin(0x73, std::move(copy), bin(0x6A, std::move(other), std::move(tee)));
                }
                switch (pick(4)) {
                    case 0: {
                        P n = node(K::Select);
                        n->kids.push_back(std::move(read));
                        n->kids.push_back(std::move(tee));
                        n->kids.push_back(expr(depth - 1));
                        return n;
                    }
                    case 1: {
                        P n = node(K::Load);
                        n->op = 0x2D;
                        n->kids.push_back(bin(0x6A, bin(0x71, std::move(read), cnst(0xFF)), std::move(tee)));
                        return n;
                    }
                    case 2: {
                        P n = node(K::Call);
                        n->kids.push_back(std::move(read));
                        n->kids.push_back(std::move(tee));
                        return n;
                    }
                    default: {
                        static const uint32_t ops[] = {0x6A, 0x6B, 0x49, 0x48, 0x71, 0x73};
                        return bin(ops[pick(std::size(ops))], std::move(read), std::move(tee));
                    }
                }
            }
            case 0: case 1: case 2: {
                static const uint32_t ops[] = {0x6A, 0x6A, 0x6A, 0x6B, 0x6C, 0x71, 0x71, 0x72, 0x73, 0x74, 0x75,
                                               0x76, 0x77, 0x78, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C,
                                               0x4D, 0x4E, 0x4F, 0x6D, 0x6E, 0x6F, 0x70};
                uint32_t op = ops[pick(std::size(ops))];
                P a = expr(depth - 1);
                P b = chance(50) ? cnst(constant()) : expr(depth - 1);
                if (chance(15)) std::swap(a, b);
                return bin(op, std::move(a), std::move(b));
            }
            case 3: {
                // A character-class test: ((x + c) & 255) compared with a constant.
                P sum = bin(0x6A, expr(depth - 1), cnst(constant()));
                P masked = bin(0x71, std::move(sum), cnst(255));
                return bin(0x49 + 2 * pick(4), std::move(masked), cnst(static_cast<int32_t>(pick(260))));
            }
            case 4: {
                static const uint32_t ops[] = {0x45, 0x67, 0x68, 0x69, 0xC0, 0xC1, 0x1000, 0x1001, 0x1002};
                P n = node(K::Un);
                n->op = ops[pick(std::size(ops))];
                n->value = constant();
                n->kids.push_back(expr(depth - 1));
                return n;
            }
            case 5: {
                P n = node(K::Tee);
                n->op = writable_local();
                n->kids.push_back(expr(depth - 1));
                return n;
            }
            case 6: {
                P n = node(K::Select);
                for (int i = 0; i < 3; ++i) n->kids.push_back(expr(depth - 1));
                return n;
            }
            case 7: case 8: {
                static const uint32_t ops[] = {0x28, 0x2C, 0x2D, 0x2E, 0x2F};
                P n = node(K::Load);
                n->op = ops[pick(std::size(ops))];
                n->offset = chance(50) ? 0 : pick(40);
                n->kids.push_back(address(depth - 1));
                return n;
            }
            case 9: {
                P n = node(K::Call);
                n->kids.push_back(expr(depth - 1));
                n->kids.push_back(expr(depth - 1));
                return n;
            }
            case 10:
                return node(K::GlobalGet);
            case 11: {
                P n = node(K::Block);
                labels_.push_back({true});
                n->body = stmts(depth - 1, pick(3));
                n->kids.push_back(expr(depth - 1));
                labels_.pop_back();
                return n;
            }
            default: {
                P n = node(K::If);
                n->kids.push_back(expr(depth - 1));
                labels_.push_back({true});
                n->body = stmts(depth - 1, pick(3));
                n->kids.push_back(expr(depth - 1));
                n->other = stmts(depth - 1, pick(3));
                n->kids.push_back(expr(depth - 1));
                labels_.pop_back();
                return n;
            }
        }
    }

    std::vector<P> stmts(int depth, uint32_t n) {
        std::vector<P> out;
        for (uint32_t i = 0; i < n; ++i) {
            P s = stmt(depth, i + 1 == n);
            bool ends = s->kind == K::Br || s->kind == K::Return;
            out.push_back(std::move(s));
            if (ends) break;
        }
        return out;
    }

    P stmt(int depth, bool last) {
        switch (pick(depth > 0 ? 12 : 4)) {
            case 0: case 1: {
                P n = node(K::Set);
                n->op = writable_local();
                n->kids.push_back(expr(depth));
                return n;
            }
            case 2: {
                static const uint32_t ops[] = {0x36, 0x3A, 0x3B};
                P n = node(K::Store);
                n->op = ops[pick(std::size(ops))];
                n->offset = chance(50) ? 0 : pick(40);
                n->kids.push_back(address(depth));
                n->kids.push_back(expr(depth));
                return n;
            }
            case 3: {
                P n = node(chance(50) ? K::Drop : K::GlobalSet);
                n->kids.push_back(expr(depth));
                return n;
            }
            case 4: {
                P n = node(K::VoidBlock);
                labels_.push_back({false});
                n->body = stmts(depth - 1, 1 + pick(3));
                labels_.pop_back();
                return n;
            }
            case 5: {
                P n = node(K::VoidIf);
                n->kids.push_back(expr(depth - 1));
                labels_.push_back({false});
                n->body = stmts(depth - 1, pick(3));
                n->other = stmts(depth - 1, pick(3));
                labels_.pop_back();
                return n;
            }
            case 6: case 7: {
                if (loops_ >= kCounters) return stmt(0, last);
                P n = node(K::Loop);
                n->op = kCounterBase + loops_++;
                n->offset = pick(5);
                labels_.push_back({false});  // exit
                labels_.push_back({false});  // next iteration
                n->body = stmts(depth - 1, 1 + pick(4));
                labels_.pop_back();
                labels_.pop_back();
                --loops_;
                return n;
            }
            case 8: {
                auto depths = label_depths(false);
                if (depths.empty()) return stmt(0, last);
                P n = node(K::BrIf);
                n->op = depths[pick(static_cast<uint32_t>(depths.size()))];
                n->kids.push_back(expr(depth - 1));
                return n;
            }
            case 9: {
                auto depths = label_depths(true);
                if (depths.empty()) return stmt(0, last);
                P n = node(K::BrIfValue);
                n->op = depths[pick(static_cast<uint32_t>(depths.size()))];
                n->kids.push_back(expr(depth - 1));
                n->kids.push_back(expr(depth - 1));
                return n;
            }
            case 10: {
                auto depths = label_depths(false);
                if (depths.empty() || !last) return stmt(0, last);
                P n = node(K::BrTable);
                for (uint32_t i = 0, k = 1 + pick(4); i <= k; ++i)
                    n->targets.push_back(depths[pick(static_cast<uint32_t>(depths.size()))]);
                n->kids.push_back(chance(50) ? bin(0x6A, expr(depth - 1), cnst(static_cast<int32_t>(pick(5)) - 2))
                                             : expr(depth - 1));
                return n;
            }
            default: {
                if (!last) return stmt(0, last);
                auto depths = label_depths(true);
                if (!depths.empty() && chance(60)) {
                    P n = node(K::Br);
                    n->op = depths[pick(static_cast<uint32_t>(depths.size()))];
                    n->kids.push_back(expr(depth - 1));
                    return n;
                }
                P n = node(K::Return);
                n->kids.push_back(expr(depth - 1));
                return n;
            }
        }
    }
};

// ------------------------------------------------------------ encoding

void leb(std::vector<uint8_t>& out, uint32_t v) {
    do {
        uint8_t b = v & 0x7F;
        v >>= 7;
        out.push_back(b | (v ? 0x80 : 0));
    } while (v);
}
void sleb(std::vector<uint8_t>& out, int64_t v) {
    for (;;) {
        uint8_t b = v & 0x7F;
        v >>= 7;
        bool done = (v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40));
        out.push_back(done ? b : (b | 0x80));
        if (done) return;
    }
}

void emit(const Node& n, std::vector<uint8_t>& c);
void emit_all(const std::vector<P>& list, std::vector<uint8_t>& c) {
    for (const P& s : list) emit(*s, c);
}

uint32_t natural_align(uint32_t op) {
    switch (op) {
        case 0x28: case 0x36: return 2;
        case 0x2E: case 0x2F: case 0x3B: return 1;
        default: return 0;
    }
}

void emit(const Node& n, std::vector<uint8_t>& c) {
    switch (n.kind) {
        case K::Const: c.push_back(0x41); sleb(c, n.value); break;
        case K::Local: c.push_back(0x20); leb(c, n.op); break;
        case K::Tee: emit(*n.kids[0], c); c.push_back(0x22); leb(c, n.op); break;
        case K::Bin: emit(*n.kids[0], c); emit(*n.kids[1], c); c.push_back(static_cast<uint8_t>(n.op)); break;
        case K::Un:
            emit(*n.kids[0], c);
            if (n.op == 0x1000) {  // i32.wrap(i64.extend_u(x) + k)
                c.insert(c.end(), {0xAD, 0x42});
                sleb(c, n.value);
                c.insert(c.end(), {0x7C, 0xA7});
            } else if (n.op == 0x1001) {  // i32.wrap(i64.extend_u(x) >> 3)
                c.insert(c.end(), {0xAD, 0x42, 0x03, 0x88, 0xA7});
            } else if (n.op == 0x1002) {  // i32.wrap(i64.extend_s(x) >> 32)
                c.insert(c.end(), {0xAC, 0x42, 0x20, 0x88, 0xA7});
            } else {
                c.push_back(static_cast<uint8_t>(n.op));
            }
            break;
        case K::Select: for (const P& k : n.kids) emit(*k, c); c.push_back(0x1B); break;
        case K::Load:
            emit(*n.kids[0], c);
            c.push_back(static_cast<uint8_t>(n.op));
            leb(c, natural_align(n.op));
            leb(c, n.offset);
            break;
        case K::Call: emit(*n.kids[0], c); emit(*n.kids[1], c); c.insert(c.end(), {0x10, 0x00}); break;
        case K::GlobalGet: c.insert(c.end(), {0x23, 0x00}); break;
        case K::Block: c.insert(c.end(), {0x02, 0x7F}); emit_all(n.body, c); emit(*n.kids[0], c); c.push_back(0x0B); break;
        case K::If:
            emit(*n.kids[0], c);
            c.insert(c.end(), {0x04, 0x7F});
            emit_all(n.body, c);
            emit(*n.kids[1], c);
            c.push_back(0x05);
            emit_all(n.other, c);
            emit(*n.kids[2], c);
            c.push_back(0x0B);
            break;
        case K::Set: emit(*n.kids[0], c); c.push_back(0x21); leb(c, n.op); break;
        case K::Store:
            emit(*n.kids[0], c);
            emit(*n.kids[1], c);
            c.push_back(static_cast<uint8_t>(n.op));
            leb(c, natural_align(n.op));
            leb(c, n.offset);
            break;
        case K::Drop: emit(*n.kids[0], c); c.push_back(0x1A); break;
        case K::GlobalSet: emit(*n.kids[0], c); c.insert(c.end(), {0x24, 0x00}); break;
        case K::VoidBlock: c.insert(c.end(), {0x02, 0x40}); emit_all(n.body, c); c.push_back(0x0B); break;
        case K::VoidIf:
            emit(*n.kids[0], c);
            c.insert(c.end(), {0x04, 0x40});
            emit_all(n.body, c);
            c.push_back(0x05);
            emit_all(n.other, c);
            c.push_back(0x0B);
            break;
        case K::Loop:
            // counter = n; block $exit loop $next
            //   br_if $exit (counter == 0); counter -= 1; body; br $next end end
            c.push_back(0x41);
            sleb(c, n.offset);
            c.push_back(0x21);
            leb(c, n.op);
            c.insert(c.end(), {0x02, 0x40, 0x03, 0x40, 0x20});
            leb(c, n.op);
            c.insert(c.end(), {0x45, 0x0D, 0x01, 0x20});
            leb(c, n.op);
            c.insert(c.end(), {0x41, 0x01, 0x6B, 0x21});
            leb(c, n.op);
            emit_all(n.body, c);
            c.insert(c.end(), {0x0C, 0x00, 0x0B, 0x0B});
            break;
        case K::BrIf: emit(*n.kids[0], c); c.push_back(0x0D); leb(c, n.op); break;
        case K::BrIfValue:
            emit(*n.kids[0], c);
            emit(*n.kids[1], c);
            c.push_back(0x0D);
            leb(c, n.op);
            c.push_back(0x1A);
            break;
        case K::BrTable:
            emit(*n.kids[0], c);
            c.push_back(0x0E);
            leb(c, static_cast<uint32_t>(n.targets.size() - 1));
            for (uint32_t t : n.targets) leb(c, t);
            break;
        case K::Br: emit(*n.kids[0], c); c.push_back(0x0C); leb(c, n.op); break;
        case K::Return: emit(*n.kids[0], c); c.push_back(0x0F); break;
    }
}

std::vector<uint8_t> module_for(const Node& body) {
    std::vector<uint8_t> m = {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00};
    auto section = [&](uint8_t id, const std::vector<uint8_t>& content) {
        m.push_back(id);
        leb(m, static_cast<uint32_t>(content.size()));
        m.insert(m.end(), content.begin(), content.end());
    };
    section(1, {0x02, 0x60, 0x02, 0x7F, 0x7F, 0x01, 0x7F, 0x60, 0x00, 0x01, 0x7F});
    section(3, {0x03, 0x00, 0x00, 0x01});
    section(5, {0x01, 0x00, 0x01});
    section(6, {0x01, 0x7F, 0x01, 0x41, 0x00, 0x0B});
    section(7, {0x03, 0x03, 'r', 'u', 'n', 0x00, 0x01, 0x06, 'd', 'i', 'g', 'e', 's', 't', 0x00, 0x02,
                0x01, 'g', 0x03, 0x00});
    // helper(x, y) = x * 3 + y
    std::vector<uint8_t> helper = {0x00, 0x20, 0x00, 0x41, 0x03, 0x6C, 0x20, 0x01, 0x6A, 0x0B};
    std::vector<uint8_t> run = {0x01};
    leb(run, kLocals + kCounters);
    run.push_back(0x7F);
    emit_all(body.body, run);
    emit(*body.kids[0], run);
    run.push_back(0x0B);
    // digest(): FNV-1a over the words of the first 256 bytes
    std::vector<uint8_t> digest = {0x01, 0x02, 0x7F, 0x41};
    sleb(digest, static_cast<int32_t>(2166136261u));
    digest.insert(digest.end(), {0x21, 0x01, 0x03, 0x40, 0x20, 0x01, 0x20, 0x00, 0x28, 0x02, 0x00, 0x73, 0x41});
    sleb(digest, 16777619);
    digest.insert(digest.end(), {0x6C, 0x21, 0x01, 0x20, 0x00, 0x41, 0x04, 0x6A, 0x22, 0x00, 0x41});
    sleb(digest, 256);
    digest.insert(digest.end(), {0x49, 0x0D, 0x00, 0x0B, 0x20, 0x01, 0x0B});
    std::vector<uint8_t> code = {0x03};
    for (auto* f : {&helper, &run, &digest}) {
        leb(code, static_cast<uint32_t>(f->size()));
        code.insert(code.end(), f->begin(), f->end());
    }
    section(10, code);
    return m;
}

// ------------------------------------------------------------ evaluation

struct Trap {
    TrapKind kind;
};
struct Break {
    size_t level;
    uint32_t value;
};
struct Return {
    uint32_t value;
};

struct Evaluator {
    uint32_t locals[kParams + kLocals + kCounters] = {};
    std::vector<uint8_t> mem = std::vector<uint8_t>(kMemBytes, 0);
    uint32_t global = 0;
    size_t level = 0;  // labels in scope (the function's own is level 0)

    uint32_t load(uint32_t op, uint32_t addr, uint32_t offset) {
        uint32_t size = op == 0x28 ? 4 : (op == 0x2E || op == 0x2F) ? 2 : 1;
        uint64_t ea = uint64_t{addr} + offset;
        if (ea + size > kMemBytes) throw Trap{TrapKind::MemoryOutOfBounds};
        uint32_t v = 0;
        for (uint32_t i = 0; i < size; ++i) v |= uint32_t{mem[ea + i]} << (8 * i);
        if (op == 0x2C) v = static_cast<uint32_t>(static_cast<int8_t>(v));
        if (op == 0x2E) v = static_cast<uint32_t>(static_cast<int16_t>(v));
        return v;
    }
    void store(uint32_t op, uint32_t addr, uint32_t offset, uint32_t v) {
        uint32_t size = op == 0x36 ? 4 : op == 0x3B ? 2 : 1;
        uint64_t ea = uint64_t{addr} + offset;
        if (ea + size > kMemBytes) throw Trap{TrapKind::MemoryOutOfBounds};
        for (uint32_t i = 0; i < size; ++i) mem[ea + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    static uint32_t binop(uint32_t op, uint32_t a, uint32_t b) {
        int32_t sa = static_cast<int32_t>(a), sb = static_cast<int32_t>(b);
        switch (op) {
            case 0x46: return a == b;
            case 0x47: return a != b;
            case 0x48: return sa < sb;
            case 0x49: return a < b;
            case 0x4A: return sa > sb;
            case 0x4B: return a > b;
            case 0x4C: return sa <= sb;
            case 0x4D: return a <= b;
            case 0x4E: return sa >= sb;
            case 0x4F: return a >= b;
            case 0x6A: return a + b;
            case 0x6B: return a - b;
            case 0x6C: return a * b;
            case 0x6D:
                if (b == 0) throw Trap{TrapKind::IntegerDivideByZero};
                if (sa == INT32_MIN && sb == -1) throw Trap{TrapKind::IntegerOverflow};
                return static_cast<uint32_t>(sa / sb);
            case 0x6E:
                if (b == 0) throw Trap{TrapKind::IntegerDivideByZero};
                return a / b;
            case 0x6F:
                if (b == 0) throw Trap{TrapKind::IntegerDivideByZero};
                return sb == -1 ? 0 : static_cast<uint32_t>(sa % sb);
            case 0x70:
                if (b == 0) throw Trap{TrapKind::IntegerDivideByZero};
                return a % b;
            case 0x71: return a & b;
            case 0x72: return a | b;
            case 0x73: return a ^ b;
            case 0x74: return a << (b & 31);
            case 0x75: return static_cast<uint32_t>(sa >> (b & 31));
            case 0x76: return a >> (b & 31);
            case 0x77: return std::rotl(a, static_cast<int>(b & 31));
            default: return std::rotr(a, static_cast<int>(b & 31));
        }
    }
    uint32_t unop(const Node& n, uint32_t x) {
        switch (n.op) {
            case 0x45: return x == 0;
            case 0x67: return static_cast<uint32_t>(std::countl_zero(x));
            case 0x68: return static_cast<uint32_t>(std::countr_zero(x));
            case 0x69: return static_cast<uint32_t>(std::popcount(x));
            case 0xC0: return static_cast<uint32_t>(static_cast<int8_t>(x));
            case 0xC1: return static_cast<uint32_t>(static_cast<int16_t>(x));
            case 0x1000: return static_cast<uint32_t>(uint64_t{x} + static_cast<uint64_t>(int64_t{n.value}));
            case 0x1001: return x >> 3;
            default: return static_cast<int32_t>(x) < 0 ? ~0u : 0u;
        }
    }

    // Runs a labelled construct at the next level; a break to it yields its value.
    template <class F>
    uint32_t labelled(F body) {
        size_t mine = ++level;
        try {
            uint32_t v = body();
            --level;
            return v;
        } catch (const Break& b) {
            level = mine - 1;
            if (b.level != mine) throw;
            return b.value;
        }
    }
    void run_all(const std::vector<P>& list) {
        for (const P& s : list) exec(*s);
    }

    uint32_t eval(const Node& n) {
        switch (n.kind) {
            case K::Const: return static_cast<uint32_t>(n.value);
            case K::Local: return locals[n.op];
            case K::Tee: return locals[n.op] = eval(*n.kids[0]);
            case K::Bin: {
                uint32_t a = eval(*n.kids[0]);
                uint32_t b = eval(*n.kids[1]);
                return binop(n.op, a, b);
            }
            case K::Un: return unop(n, eval(*n.kids[0]));
            case K::Select: {
                uint32_t a = eval(*n.kids[0]);
                uint32_t b = eval(*n.kids[1]);
                return eval(*n.kids[2]) ? a : b;
            }
            case K::Load: return load(n.op, eval(*n.kids[0]), n.offset);
            case K::Call: {
                uint32_t a = eval(*n.kids[0]);
                uint32_t b = eval(*n.kids[1]);
                return a * 3 + b;
            }
            case K::GlobalGet: return global;
            case K::Block:
                return labelled([&] {
                    run_all(n.body);
                    return eval(*n.kids[0]);
                });
            case K::If: {
                bool c = eval(*n.kids[0]) != 0;
                return labelled([&] {
                    run_all(c ? n.body : n.other);
                    return eval(*n.kids[c ? 1 : 2]);
                });
            }
            default: exec(n); return 0;
        }
    }

    void exec(const Node& n) {
        switch (n.kind) {
            case K::Set: locals[n.op] = eval(*n.kids[0]); break;
            case K::Store: {
                uint32_t a = eval(*n.kids[0]);
                uint32_t v = eval(*n.kids[1]);
                store(n.op, a, n.offset, v);
                break;
            }
            case K::Drop: eval(*n.kids[0]); break;
            case K::GlobalSet: global = eval(*n.kids[0]); break;
            case K::VoidBlock: labelled([&] { run_all(n.body); return 0u; }); break;
            case K::VoidIf: {
                bool c = eval(*n.kids[0]) != 0;
                labelled([&] { run_all(c ? n.body : n.other); return 0u; });
                break;
            }
            case K::Loop: {
                locals[n.op] = n.offset;
                labelled([&] {  // exit
                    for (;;) {
                        // Ending the body or breaking to this label goes round again.
                        labelled([&] {
                            if (locals[n.op] == 0) throw Break{level - 1, 0};
                            locals[n.op] -= 1;
                            run_all(n.body);
                            return 0u;
                        });
                    }
                    return 0u;
                });
                break;
            }
            case K::BrIf:
                if (eval(*n.kids[0])) throw Break{level - n.op, 0};
                break;
            case K::BrIfValue: {
                uint32_t v = eval(*n.kids[0]);
                if (eval(*n.kids[1])) throw Break{level - n.op, v};
                break;
            }
            case K::BrTable: {
                uint32_t i = eval(*n.kids[0]);
                size_t last = n.targets.size() - 1;
                throw Break{level - n.targets[i < last ? i : last], 0};
            }
            case K::Br: throw Break{level - n.op, eval(*n.kids[0])};
            case K::Return: throw Return{eval(*n.kids[0])};
            default: eval(n); break;
        }
    }

    // The function: its body is the function-level label.
    std::optional<TrapKind> call(const Node& body, uint32_t a, uint32_t b, uint32_t& result) {
        locals[0] = a;
        locals[1] = b;
        try {
            run_all(body.body);
            result = eval(*body.kids[0]);
        } catch (const Return& r) {
            result = r.value;
        } catch (const Break& br) {
            result = br.value;  // only the function's own label is left
        } catch (const Trap& t) {
            return t.kind;
        }
        return std::nullopt;
    }
};

// Guard regions for bounds (the default where supported) or checks; machine
// code (where supported) or the interpreter.
class WasmRandomPrograms : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(WasmRandomPrograms, AgreeWithDirectEvaluation) {
    auto engine = std::make_shared<Engine>(EngineConfig{.epoch_interruption = true,
                                                        .fuel = true,
                                                        .guard_pages = std::get<0>(GetParam()),
                                                        .native_code = std::get<1>(GetParam())});
    const std::pair<uint32_t, uint32_t> args[] = {{0, 0}, {7, 1000}, {0xFFFFFFFFu, 0x80000000u}, {300, 41}};
    int traps = 0, compiled = 0;
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
        Generator gen(seed);
        P body = gen.function_body();
        std::vector<uint8_t> bytes = module_for(*body);
        auto module = Module::compile(engine, bytes);
        ASSERT_TRUE(module.ok()) << "seed " << seed << ": " << module.error();
        ++compiled;
        for (auto [a, b] : args) {
            Evaluator ref;
            uint32_t want = 0;
            std::optional<TrapKind> want_trap = ref.call(*body, a, b, want);

            Store store(engine);
            ASSERT_TRUE(store.set_fuel(10'000'000).ok());
            auto inst = Linker(engine).instantiate(store, module.value());
            ASSERT_TRUE(inst.ok()) << inst.error().message();
            const std::vector<Value> argv = {Value::i32(static_cast<int32_t>(a)), Value::i32(static_cast<int32_t>(b))};
            auto got = inst.value()->call(store, "run", argv);
            std::string where = "seed " + std::to_string(seed) + " args " + std::to_string(a) + "," + std::to_string(b);
            if (want_trap) {
                ++traps;
                ASSERT_FALSE(got.ok()) << where;
                ASSERT_EQ(run_error(got.error()).kind, RunError::Kind::Trap) << where << ": " << got.error().message();
                ASSERT_EQ(run_error(got.error()).trap, *want_trap) << where;
            } else {
                ASSERT_TRUE(got.ok()) << where << ": " << got.error().message();
                ASSERT_EQ(static_cast<uint32_t>(got.value()[0].as_i32()), want) << where;
            }
            // Memory (first 256 bytes) and the global as the evaluation left them.
            uint32_t h = 2166136261u;
            for (uint32_t i = 0; i < 256; i += 4) {
                uint32_t w = 0;
                for (uint32_t k = 0; k < 4; ++k) w |= uint32_t{ref.mem[i + k]} << (8 * k);
                h = (h ^ w) * 16777619u;
            }
            auto digest = inst.value()->call(store, "digest", {});
            ASSERT_TRUE(digest.ok()) << where;
            EXPECT_EQ(static_cast<uint32_t>(digest.value()[0].as_i32()), h) << where;
            EXPECT_EQ(static_cast<uint32_t>(inst.value()->get_global("g")->as_i32()), ref.global) << where;
        }
    }
    // The generator reaches traps and plain results alike.
    EXPECT_GT(traps, 100);
    EXPECT_EQ(compiled, 1500);
}

INSTANTIATE_TEST_SUITE_P(Bounds, WasmRandomPrograms, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "guarded" : "checked") +
                                    (std::get<1>(info.param) ? "_native" : "_interpreted");
                         });

}  // namespace
