// Spec files from TOML text to typed documents. A document that reads must
// read back equal from the value tree the document writer makes of it.
#include <nlohmann/json.hpp>

#include "fuzz_support.hpp"
#include "wm/spec/document.hpp"
#include "wm/spec/document_writer.hpp"
#include "wm/spec/toml_value.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto tree = wm::spec::read_spec_toml(wm::fuzz::text_of(data, size));
    if (!tree) return 0;
    auto document = wm::spec::read_spec_document(*tree);
    if (!document.ok()) return 0;
    auto again = wm::spec::read_spec_document(wm::spec::to_json_value(*document));
    wm::fuzz::check(again.ok(), "the written document does not read back");
    wm::fuzz::check(*again == *document, "the written document reads back as another document");
    return 0;
}
