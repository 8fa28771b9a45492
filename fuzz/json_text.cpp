// The strict JSON reader on any text; what it reads must come back unchanged
// through the compact and the pretty writer.
#include <nlohmann/json.hpp>

#include "fuzz_support.hpp"
#include "wm/core/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wm;
    wm::json::ReadError error;
    auto value = wm::json::parse(fuzz::text_of(data, size), error);
    if (!value) {
        fuzz::check(!error.message.empty(), "a failed read without a message");
        return 0;
    }
    for (const std::string& text : {wm::json::to_compact(*value), wm::json::to_pretty(*value)}) {
        wm::json::ReadError again_error;
        auto again = wm::json::parse(text, again_error);
        fuzz::check(again.has_value(), "the writer's text does not read back");
        fuzz::check(*again == *value, "the writer's text reads back as another value");
    }
    return 0;
}
