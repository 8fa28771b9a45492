#pragma once
// The baseline compiler: functions of the register form (internal.hpp) to
// x86-64 machine code, on 64-bit x86 Linux. A function is compiled when every
// one of its instructions is in the compiled set (integer and scalar float
// arithmetic, memory access, control, calls); the others stay with the
// interpreter, and calls cross between the two through the helpers of
// native_x64.cpp.

#include <exception>

#include "internal.hpp"

namespace wm::wasm {

// True when this build can compile to machine code.
bool native_code_supported();

// Machine code of a module: one read-only, executable mapping, released with
// the module.
struct NativeCode;

// Compiles the module's functions that can be compiled, for memories checked
// the way `config` sets up (guard regions or explicit checks); null when
// none can, or on other hosts.
std::shared_ptr<const NativeCode> compile_native(const ModuleData& m, const EngineConfig& config);

// Entry of defined function `index`, or null when it stays interpreted.
NativeFn native_entry(const NativeCode& code, uint32_t index);
// Whether the code leaves memory bounds to guard regions.
bool native_guarded(const NativeCode& code);

// Runs native function `func` with its arguments at `args` (its results go
// there). Traps come back as TrapException, host failures as they were thrown.
void run_native(Store& store, FuncInst* func, uint64_t* args, uint64_t* fuel, const uint64_t* deadline);

// The same from the interpreter, whose running call holds `held` frames.
void call_native(Store& store, FuncInst* func, uint64_t* args, uint32_t held, uint64_t* fuel,
                 const uint64_t* deadline);

}  // namespace wm::wasm
