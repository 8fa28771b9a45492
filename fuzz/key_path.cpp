// Dotted key paths: a path read from any text must read back equal from the
// text it writes, unless a segment holds a character that the writer escapes
// as a letter sequence (\t, \u{..}), which reads back as those letters.
#include "fuzz_support.hpp"
#include "wm/core/key_path.hpp"
#include "wm/core/quoted.hpp"

namespace {

bool written_as_letters(const std::string& segment) {
    const std::string text = wm::quoted(segment);
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != '\\') continue;
        if (text[i + 1] != '\\' && text[i + 1] != '"') return true;
        ++i;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parsed = wm::KeyPath::parse(wm::fuzz::text_of(data, size));
    if (!parsed.ok()) return 0;
    wm::fuzz::check(!parsed->segments.empty(), "a path without segments");
    auto again = wm::KeyPath::parse(parsed->to_text());
    wm::fuzz::check(again.ok(), "the written path does not read back");
    for (const auto& segment : parsed->segments)
        if (written_as_letters(segment)) return 0;
    wm::fuzz::check(*again == *parsed, "the written path reads back as another path");
    return 0;
}
