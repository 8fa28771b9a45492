#pragma once
// Test modules assembled at build time, and a scratch directory.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_dir.hpp"
#include "wm/plugins/plugin_error.hpp"

namespace wm::plugins::testing {

inline std::vector<std::uint8_t> test_module(const std::string& name) {
    std::ifstream in(std::filesystem::path(WM_PLUGIN_TEST_MODULES) / (name + ".wasm"), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) std::abort();  // the build did not assemble it
    return bytes;
}

// The plug-in failure that `result` carries; a failed test when it carries none.
template <class T>
const PluginError& failure(const Expected<T>& result) {
    static const PluginError none = PluginError::response("no plug-in failure");
    if (result.ok()) return none;
    const PluginError* found = PluginError::of(result.error());
    return found != nullptr ? *found : none;
}

// The scratch directory the API tests use too.
using wm::api::testing::TempDir;

}  // namespace wm::plugins::testing
