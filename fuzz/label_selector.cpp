// Label selectors in the short text form of the command line and in the table
// form (read here from JSON text). A selector read from either form must read
// back equal from the JSON form it writes.
#include <nlohmann/json.hpp>

#include "fuzz_support.hpp"
#include "wm/core/json.hpp"
#include "wm/core/selector.hpp"

namespace {

void check_written_form(const wm::LabelSelector& selector) {
    auto again = wm::LabelSelector::from_value(selector.to_json_value());
    wm::fuzz::check(again.ok(), "the written form of a selector does not read back");
    wm::fuzz::check(*again == selector, "the written form reads back as another selector");
    wm::LabelMap labels;
    for (const auto& [key, value] : selector.match_labels) labels.emplace(key, value);
    (void)selector.matches(labels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = wm::fuzz::text_of(data, size);
    if (auto parsed = wm::LabelSelector::parse(text); parsed.ok()) check_written_form(*parsed);
    if (auto value = wm::json::parse(text)) {
        if (auto read = wm::LabelSelector::from_value(*value); read.ok()) check_written_form(*read);
    }
    return 0;
}
