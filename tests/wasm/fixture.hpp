#pragma once
// Reads a module that the build assembled into WM_WASM_FIXTURE_DIR, and
// instantiates one.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "wm/wasm/runtime.hpp"

namespace wm::wasm::testing {

inline std::vector<std::uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(WM_WASM_FIXTURE_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// Compiles fixture `name` and instantiates it in `store` through `linker`;
// null (with a failed expectation) when either step fails.
inline Instance* instantiate_fixture(const std::shared_ptr<const Engine>& engine, Linker& linker, Store& store,
                                     const std::string& name) {
    auto module = Module::compile(engine, fixture(name));
    EXPECT_TRUE(module.ok()) << module.error();
    if (!module.ok()) return nullptr;
    auto inst = linker.instantiate(store, module.value());
    EXPECT_TRUE(inst.ok()) << inst.error().message();
    return inst.ok() ? inst.value() : nullptr;
}

}  // namespace wm::wasm::testing
