// Vector configurations: the first byte picks the reader (TOML, JSON, YAML),
// the rest is the text; any text gives a layer whose document reads back as
// TOML, or an error. Never a crash.
#include "fuzz_support.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/importers/vector/vector.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static constexpr const char* kNames[] = {"vector.toml", "vector.json", "vector.yaml"};
    const char* name = kNames[data[0] % 3];
    auto document = wm::importers::vector::parse_vector_config(name, wm::fuzz::text_of(data + 1, size - 1));
    if (!document.ok()) return 0;
    const wm::importers::ImportOptions options;
    auto layer = wm::importers::vector::import_vector_document(name, std::move(document).value(), options);
    if (layer.ok()) {
        wm::TomlReadOptions read;
        read.limits.max_bytes = read.limits.max_string_bytes = 64u << 20;
        read.limits.max_keys = 10'000'000;
        read.limits.max_depth = 256;
        wm::fuzz::check(wm::read_toml(layer->text, read).ok(), "a layer text that does not read back");
    }
    return 0;
}
