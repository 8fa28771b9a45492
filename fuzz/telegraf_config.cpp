// Telegraf configurations: any text gives a layer (its document written,
// validated, credentials taken out) or an error; never a crash.
#include "fuzz_support.hpp"
#include "wm/importers/telegraf/telegraf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const wm::importers::ImportOptions options;
    auto layer = wm::importers::telegraf::import_telegraf_config("telegraf.conf", wm::fuzz::text_of(data, size),
                                                                 options);
    if (layer.ok()) wm::fuzz::check(!layer->text.empty(), "a layer without text");
    return 0;
}
