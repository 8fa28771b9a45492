// Serialized modules. The input is read as serialized data as it stands, and
// read as a module: when that compiles, its serialized form must load again
// and the same form with one byte changed (chosen by the input) must not.
#include <memory>
#include <span>
#include <vector>

#include "fuzz_support.hpp"
#include "wm/wasm/runtime.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wm::wasm::Module;
    static const auto engine = std::make_shared<const wm::wasm::Engine>();
    std::span<const std::uint8_t> bytes(data, size);
    (void)Module::deserialize(engine, bytes);

    auto module = Module::compile(engine, bytes);
    if (!module.ok()) return 0;
    std::vector<std::uint8_t> serialized = module.value()->serialize();
    wm::fuzz::check(Module::deserialize(engine, serialized).ok(), "a serialized module does not load");
    std::size_t where = 0;
    for (std::size_t i = 0; i < size && i < 4; ++i) where = where * 256 + data[i];
    serialized[where % serialized.size()] ^= 0x5a;
    wm::fuzz::check(!Module::deserialize(engine, serialized).ok(), "a changed serialized module loads");
    std::vector<std::uint8_t> cut(serialized.begin(), serialized.end() - 1);
    wm::fuzz::check(!Module::deserialize(engine, cut).ok(), "a truncated serialized module loads");
    return 0;
}
