// Dotted key paths: a path read from any text must read back equal from the
// text it writes.
#include "fuzz_support.hpp"
#include "wm/core/key_path.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parsed = wm::KeyPath::parse(wm::fuzz::text_of(data, size));
    if (!parsed.ok()) return 0;
    wm::fuzz::check(!parsed->segments.empty(), "a path without segments");
    auto again = wm::KeyPath::parse(parsed->to_text());
    wm::fuzz::check(again.ok(), "the written path does not read back");
    wm::fuzz::check(*again == *parsed, "the written path reads back as another path");
    return 0;
}
