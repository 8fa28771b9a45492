// Alloy configuration texts read by the importer: any text gives a tree or
// an error, and the blocks to import are picked from the tree.
#include "fuzz_support.hpp"
#include "wm/importers/alloy/parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = wm::importers::alloy::parse_alloy(wm::fuzz::text_of(data, size));
    if (file.ok()) (void)wm::importers::alloy::select_component_blocks(*file);
    return 0;
}
