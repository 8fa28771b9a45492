// Hiera path patterns: the input is a pattern, a NUL byte and a relative path.
#include <algorithm>
#include <vector>

#include "fuzz_support.hpp"
#include "wm/importers/hiera/hiera.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wm::importers::hiera::Capture;
    using wm::importers::hiera::PathSegment;
    auto input = wm::fuzz::text_of(data, size);
    auto cut = std::min(input.find('\0'), input.size());
    auto pattern = wm::importers::hiera::split_path_pattern(input.substr(0, cut));
    auto path = cut < input.size() ? input.substr(cut + 1) : input;
    const std::vector<Capture> before = {{"kept", "value"}};
    std::vector<Capture> captures = before;
    const bool matched = wm::importers::hiera::match_path_pattern(pattern, path, captures);
    if (!matched) {
        wm::fuzz::check(captures == before, "a failed match left captures behind");
        return 0;
    }
    const auto variables = std::count_if(pattern.begin(), pattern.end(), [](const PathSegment& segment) {
        return segment.kind == PathSegment::Kind::Variable;
    });
    wm::fuzz::check(captures.size() == before.size() + static_cast<std::size_t>(variables),
                    "one capture per variable");
    for (std::size_t i = before.size(); i < captures.size(); ++i) {
        const std::string& value = captures[i].value;
        wm::fuzz::check(!value.empty() && value.find('/') == std::string::npos, "a capture is one path piece");
    }
    return 0;
}
