// Glob patterns: the input is a pattern, a NUL byte and a text to match.
#include <algorithm>

#include "fuzz_support.hpp"
#include "wm/core/glob.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = wm::fuzz::text_of(data, size);
    auto cut = std::min(input.find('\0'), input.size());
    auto pattern = input.substr(0, cut);
    auto text = cut < input.size() ? input.substr(cut + 1) : pattern;
    auto glob = wm::Glob::compile(pattern);
    if (!glob.ok()) return 0;
    (void)glob->matches(text);
    (void)glob->matches(text, true);
    return 0;
}
