// Duration texts: any text gives a duration within its bounds or an error.
#include "fuzz_support.hpp"
#include "wm/core/duration.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parsed = wm::parse_duration(wm::fuzz::text_of(data, size));
    if (parsed.ok()) {
        wm::fuzz::check(parsed->nanos < 1'000'000'000, "nanoseconds past a whole second");
        wm::fuzz::check(parsed->seconds <= wm::kMaxDurationSeconds, "a duration past 100 years");
        wm::fuzz::check(parsed->seconds < wm::kMaxDurationSeconds || parsed->nanos == 0,
                        "a duration past 100 years");
    } else {
        wm::fuzz::check(!parsed.error().empty(), "a failed read without a message");
    }
    return 0;
}
