// The WebAssembly decoder and validator on any bytes, for both code forms the
// engine compiles (with and without interruption checks).
#include <memory>
#include <span>

#include "fuzz_support.hpp"
#include "wm/wasm/runtime.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wm::wasm::Engine;
    static const auto checked = std::make_shared<const Engine>(wm::wasm::EngineConfig{.fuel = true});
    static const auto plain =
        std::make_shared<const Engine>(wm::wasm::EngineConfig{.epoch_interruption = false, .fuel = false});
    std::span<const std::uint8_t> bytes(data, size);
    auto first = wm::wasm::Module::compile(checked, bytes);
    auto second = wm::wasm::Module::compile(plain, bytes);
    wm::fuzz::check(first.ok() == second.ok(), "the engines disagree on whether a module is valid");
    if (first.ok()) {
        (void)first.value()->imports();
        (void)first.value()->exports();
    }
    return 0;
}
