// MIB module texts, made UTF-8 as the MIB tool makes them: any text is read
// into a set of objects, with the names whose parent chain resolves nowhere.
#include <nlohmann/json.hpp>

#include "fuzz_support.hpp"
#include "wm/core/utf8.hpp"
#include "wm/importers/mib/model.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(wm::fuzz::text_of(data, size));
    if (!wm::utf8::is_valid(text)) text = wm::utf8::lossy(text);
    const wm::importers::mib::MibSource source{"fuzz.mib", text};
    auto set = wm::importers::mib::parse_mib_module({&source, 1});
    for (const auto& object : set.objects) (void)wm::importers::mib::mib_object_json(object);
    return 0;
}
