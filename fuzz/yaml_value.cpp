// YAML configuration texts read by the importers: any text gives a value or an
// error under both schemas, within the alias, depth and document bounds.
#include "fuzz_support.hpp"
#include "wm/core/json.hpp"
#include "wm/importers/framework/yaml.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = wm::fuzz::text_of(data, size);
    (void)wm::importers::read_yaml_value("f.yaml", text);
    (void)wm::importers::read_yaml_value("f.yaml", text, wm::importers::YamlSchema::CoreWithYaml11Booleans);
    return 0;
}
