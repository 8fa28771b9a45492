// Runs one WebAssembly core test script, converted by wast2json into a JSON
// command list plus .wasm files, against the runtime.
//
//   wm_wasm_spec_runner FILE.json
//
// Prints each failing command with its line and ends with "N passed, N failed";
// the exit status is 1 when any command failed.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "wm/wasm/runtime.hpp"

using namespace wm::wasm;
using nlohmann::json;

namespace {

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

ValType type_of(const std::string& t) {
    if (t == "i32") return ValType::I32;
    if (t == "i64") return ValType::I64;
    if (t == "f32") return ValType::F32;
    if (t == "f64") return ValType::F64;
    if (t == "v128") return ValType::V128;
    if (t == "funcref") return ValType::FuncRef;
    if (t == "externref") return ValType::ExternRef;
    throw std::runtime_error("unknown value type " + t);
}

int lane_bits(const std::string& lane_type) {
    if (lane_type == "i8") return 8;
    if (lane_type == "i16") return 16;
    if (lane_type == "i32" || lane_type == "f32") return 32;
    return 64;
}

bool is_nan_pattern(const std::string& s) { return s.rfind("nan:", 0) == 0; }

// Builds v128 bits from lane strings (NaN patterns become canonical NaNs).
void v128_from_lanes(const json& v, uint64_t& lo, uint64_t& hi) {
    std::string lt = v["lane_type"];
    int bits = lane_bits(lt);
    uint8_t bytes[16] = {};
    const json& lanes = v["value"];
    for (size_t i = 0; i < lanes.size(); ++i) {
        std::string s = lanes[i];
        uint64_t x;
        if (is_nan_pattern(s)) x = bits == 32 ? 0x7FC00000ull : 0x7FF8000000000000ull;
        else x = std::stoull(s);
        std::memcpy(bytes + i * (bits / 8), &x, bits / 8);
    }
    std::memcpy(&lo, bytes, 8);
    std::memcpy(&hi, bytes + 8, 8);
}

Value parse_value(const json& v) {
    ValType t = type_of(v["type"]);
    Value out;
    out.type = t;
    if (t == ValType::V128) {
        v128_from_lanes(v, out.lo, out.hi);
        return out;
    }
    std::string s = v["value"];
    if (t == ValType::FuncRef || t == ValType::ExternRef) {
        out.lo = s == "null" ? 0 : std::stoull(s) + 1;
        return out;
    }
    out.lo = std::stoull(s);
    return out;
}

bool float_matches(uint64_t got, const std::string& want, int bits) {
    if (bits == 32) {
        uint32_t g = static_cast<uint32_t>(got);
        if (want == "nan:canonical") return (g & 0x7FFFFFFFu) == 0x7FC00000u;
        if (want == "nan:arithmetic") return (g & 0x7FC00000u) == 0x7FC00000u;
        return g == static_cast<uint32_t>(std::stoull(want));
    }
    if (want == "nan:canonical") return (got & 0x7FFFFFFFFFFFFFFFull) == 0x7FF8000000000000ull;
    if (want == "nan:arithmetic") return (got & 0x7FF8000000000000ull) == 0x7FF8000000000000ull;
    return got == std::stoull(want);
}

bool value_matches(const Value& got, const json& want) {
    ValType t = type_of(want["type"]);
    if (got.type != t) return false;
    switch (t) {
        case ValType::I32: return static_cast<uint32_t>(got.lo) == static_cast<uint32_t>(std::stoull(want["value"].get<std::string>()));
        case ValType::I64: return got.lo == std::stoull(want["value"].get<std::string>());
        case ValType::F32: return float_matches(got.lo, want["value"], 32);
        case ValType::F64: return float_matches(got.lo, want["value"], 64);
        case ValType::FuncRef:
        case ValType::ExternRef: {
            std::string s = want["value"];
            if (s == "null") return got.lo == 0;
            if (t == ValType::FuncRef) return got.lo != 0;
            return got.lo == std::stoull(s) + 1;
        }
        case ValType::V128: {
            std::string lt = want["lane_type"];
            int bits = lane_bits(lt);
            uint8_t bytes[16];
            std::memcpy(bytes, &got.lo, 8);
            std::memcpy(bytes + 8, &got.hi, 8);
            const json& lanes = want["value"];
            for (size_t i = 0; i < lanes.size(); ++i) {
                uint64_t x = 0;
                std::memcpy(&x, bytes + i * (bits / 8), bits / 8);
                std::string s = lanes[i];
                if (lt == "f32" || lt == "f64") {
                    if (!float_matches(x, s, bits)) return false;
                } else {
                    uint64_t mask = bits == 64 ? ~0ull : ((1ull << bits) - 1);
                    if ((x & mask) != (std::stoull(s) & mask)) return false;
                }
            }
            return true;
        }
    }
    return false;
}

std::string show(const Value& v) {
    std::ostringstream o;
    o << val_type_name(v.type) << ":0x" << std::hex << v.lo;
    if (v.type == ValType::V128) o << ":0x" << v.hi;
    return o.str();
}

class Runner {
public:
    Runner(std::string dir, bool native_code)
        : dir_(std::move(dir)),
          engine_(std::make_shared<Engine>(EngineConfig{.native_code = native_code})),
          store_(engine_),
          linker_(engine_) {
        define_spectest();
    }

    int run(const json& script) {
        for (const json& cmd : script["commands"]) {
            int line = cmd.value("line", 0);
            try {
                std::string err = execute(cmd);
                if (err.empty()) {
                    passed_++;
                } else if (err != "skip") {
                    failed_++;
                    std::cout << "line " << line << ": " << cmd["type"].get<std::string>() << ": " << err << "\n";
                }
            } catch (const std::exception& e) {
                failed_++;
                std::cout << "line " << line << ": harness error: " << e.what() << "\n";
            }
        }
        std::cout << passed_ << " passed, " << failed_ << " failed\n";
        return failed_ == 0 ? 0 : 1;
    }

private:
    std::string dir_;
    std::shared_ptr<const Engine> engine_;
    Store store_;
    Linker linker_;
    std::map<std::string, Instance*> named_;
    Instance* current_ = nullptr;
    int passed_ = 0, failed_ = 0;

    void define_spectest() {
        auto print = [](Caller&, std::span<const Value>, std::span<Value>) {};
        const ValType I = ValType::I32, L = ValType::I64, F = ValType::F32, D = ValType::F64;
        linker_.define_func("spectest", "print", FuncType{{}, {}}, print);
        linker_.define_func("spectest", "print_i32", FuncType{{I}, {}}, print);
        linker_.define_func("spectest", "print_i64", FuncType{{L}, {}}, print);
        linker_.define_func("spectest", "print_f32", FuncType{{F}, {}}, print);
        linker_.define_func("spectest", "print_f64", FuncType{{D}, {}}, print);
        linker_.define_func("spectest", "print_i32_f32", FuncType{{I, F}, {}}, print);
        linker_.define_func("spectest", "print_f64_f64", FuncType{{D, D}, {}}, print);
        linker_.define_extern("spectest", "global_i32", store_.new_global(I, false, Value::i32(666)));
        linker_.define_extern("spectest", "global_i64", store_.new_global(L, false, Value::i64(666)));
        linker_.define_extern("spectest", "global_f32", store_.new_global(F, false, Value::f32(666.6f)));
        linker_.define_extern("spectest", "global_f64", store_.new_global(D, false, Value::f64(666.6)));
        linker_.define_extern("spectest", "table", store_.new_table(ValType::FuncRef, 10, 20));
        linker_.define_extern("spectest", "memory", store_.new_memory(1, 2));
    }

    Instance* instance_for(const json& action) {
        if (action.contains("module")) {
            auto it = named_.find(action["module"].get<std::string>());
            if (it == named_.end()) throw std::runtime_error("unknown module name");
            return it->second;
        }
        if (!current_) throw std::runtime_error("no current module");
        return current_;
    }

    wm::Expected<std::vector<Value>> perform(const json& action) {
        Instance* inst = instance_for(action);
        std::string field = action["field"];
        if (action["type"] == "get") {
            auto g = inst->get_global(field);
            if (!g) return RunError::failed("no global " + field);
            return std::vector<Value>{*g};
        }
        std::vector<Value> args;
        for (const json& a : action["args"]) args.push_back(parse_value(a));
        return inst->call(store_, field, args);
    }

    std::shared_ptr<const Module> compile_file(const std::string& file, std::string* error) {
        auto bytes = read_file(dir_ + "/" + file);
        auto m = Module::compile(engine_, bytes);
        if (!m.ok()) {
            *error = m.error();
            return nullptr;
        }
        return m.value();
    }

    std::string execute(const json& cmd) {
        std::string type = cmd["type"];
        if (type == "module") {
            std::string err;
            auto m = compile_file(cmd["filename"], &err);
            if (!m) return "compile failed: " + err;
            auto inst = linker_.instantiate(store_, m);
            if (!inst.ok()) return "instantiate failed: " + inst.error().message();
            current_ = inst.value();
            if (cmd.contains("name")) named_[cmd["name"]] = current_;
            return "";
        }
        if (type == "register") {
            Instance* inst = current_;
            if (cmd.contains("name")) inst = named_.at(cmd["name"]);
            if (!inst) return "no module to register";
            linker_.define_instance(cmd["as"], *inst);
            return "";
        }
        if (type == "action") {
            auto r = perform(cmd["action"]);
            if (!r.ok()) return "action failed: " + r.error().message();
            return "";
        }
        if (type == "assert_return") {
            auto r = perform(cmd["action"]);
            if (!r.ok()) return "failed: " + r.error().message();
            const json& expected = cmd["expected"];
            if (r.value().size() != expected.size()) return "result count differs";
            for (size_t i = 0; i < expected.size(); ++i) {
                if (!value_matches(r.value()[i], expected[i]))
                    return "result " + std::to_string(i) + " is " + show(r.value()[i]) + ", expected " +
                           expected[i].dump();
            }
            return "";
        }
        if (type == "assert_trap" || type == "assert_exhaustion") {
            RunError err;
            if (cmd.contains("action")) {
                auto r = perform(cmd["action"]);
                if (r.ok()) return "no trap, expected " + cmd.value("text", std::string());
                err = run_error(r.error());
            } else {
                std::string cerr;
                auto m = compile_file(cmd["filename"], &cerr);
                if (!m) return "compile failed: " + cerr;
                auto inst = linker_.instantiate(store_, m);
                if (inst.ok()) return "instantiation did not trap";
                err = run_error(inst.error());
            }
            if (err.kind != RunError::Kind::Trap) return "expected a trap, got " + err.text();
            if (type == "assert_exhaustion" && err.trap != TrapKind::CallStackExhausted)
                return "expected stack exhaustion, got " + err.text();
            return "";
        }
        if (type == "assert_invalid" || type == "assert_malformed") {
            if (cmd.value("module_type", std::string("binary")) != "binary") return "skip";
            std::string err;
            auto m = compile_file(cmd["filename"], &err);
            if (m) return "module compiled, expected: " + cmd.value("text", std::string());
            return "";
        }
        if (type == "assert_unlinkable" || type == "assert_uninstantiable") {
            std::string err;
            auto m = compile_file(cmd["filename"], &err);
            if (!m) return "compile failed: " + err;
            auto inst = linker_.instantiate(store_, m);
            if (inst.ok()) return "instantiation succeeded, expected: " + cmd.value("text", std::string());
            if (type == "assert_uninstantiable" && run_error(inst.error()).kind != RunError::Kind::Trap)
                return "expected a trap, got " + inst.error().message();
            if (type == "assert_unlinkable" && run_error(inst.error()).kind != RunError::Kind::Link)
                return "expected a link error, got " + inst.error().message();
            return "";
        }
        return "unknown command " + type;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // --interpreter: no machine code, every function interpreted.
    bool native_code = true;
    if (argc == 3 && std::string_view(argv[1]) == "--interpreter") {
        native_code = false;
        ++argv;
        --argc;
    }
    if (argc != 2) {
        std::cerr << "usage: wm_wasm_spec_runner [--interpreter] FILE.json\n";
        return 2;
    }
    std::string path = argv[1];
    std::ifstream in(path);
    if (!in) {
        std::cerr << "cannot open " << path << "\n";
        return 2;
    }
    json script = json::parse(in);
    std::string dir = path.substr(0, path.find_last_of('/'));
    if (path.find('/') == std::string::npos) dir = ".";
    Runner runner(dir, native_code);
    return runner.run(script);
}
