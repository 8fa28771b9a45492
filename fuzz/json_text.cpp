// The strict JSON reader on any text; what it reads must come back unchanged
// through the compact and the pretty writer.
#include <nlohmann/json.hpp>

#include "fuzz_support.hpp"
#include "wm/core/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wm;
    auto value = wm::json::parse(fuzz::text_of(data, size));
    if (!value) {
        const wm::json::ReadError* error = wm::json::ReadError::of(value.error());
        fuzz::check(error && !error->message.empty(), "a failed read without a message");
        return 0;
    }
    for (const std::string& text : {wm::json::to_compact(*value), wm::json::to_pretty(*value)}) {
        auto again = wm::json::parse(text);
        fuzz::check(again.ok(), "the writer's text does not read back");
        fuzz::check(*again == *value, "the writer's text reads back as another value");
    }
    return 0;
}
