#pragma once
// Reads a module that the build assembled into WM_WASM_FIXTURE_DIR.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wm::wasm::testing {

inline std::vector<std::uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(WM_WASM_FIXTURE_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace wm::wasm::testing
