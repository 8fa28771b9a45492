// TOML text to a value tree: through the shared reader (date-times kept as
// opaque values, as importers read them) and as a spec file.
#include <nlohmann/json.hpp>

#include "fuzz_support.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/spec/toml_value.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = wm::fuzz::text_of(data, size);
    auto tree = wm::read_toml(text, wm::TomlReadOptions{.date_times = wm::TomlDateTimes::Opaque});
    if (!tree.ok()) wm::fuzz::check(!tree.error().message().empty(), "a failed read without a message");
    auto result = wm::spec::read_spec_toml(text);
    if (!result) wm::fuzz::check(!result.error().message().empty(), "a failed read without a message");
    return 0;
}
