// The TOML text of a spec file to its value tree.
#include <nlohmann/json.hpp>

#include "fuzz_support.hpp"
#include "wm/spec/toml_value.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto result = wm::spec::parse_spec_toml(wm::fuzz::text_of(data, size));
    if (auto* error = std::get_if<wm::spec::SpecSyntaxError>(&result))
        wm::fuzz::check(!error->message.empty(), "a failed read without a message");
    return 0;
}
