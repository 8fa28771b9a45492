// OpenTelemetry Collector files: any text gives a layer whose document reads
// back as TOML, or an error; the supervisor's token reader answers or not.
// Never a crash.
#include "fuzz_support.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/importers/otelcol/otelcol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = wm::fuzz::text_of(data, size);
    const wm::importers::ImportOptions options;
    auto layer = wm::importers::otelcol::import_otelcol_config(text, "col.yaml", options);
    if (layer.ok()) {
        wm::TomlReadOptions read;
        read.limits.max_bytes = read.limits.max_string_bytes = 64u << 20;
        read.limits.max_keys = 10'000'000;
        read.limits.max_depth = 256;
        wm::fuzz::check(wm::read_toml(layer->text, read).ok(), "a layer text that does not read back");
    }
    (void)wm::importers::otelcol::read_supervisor_bearer_token(text);
    return 0;
}
