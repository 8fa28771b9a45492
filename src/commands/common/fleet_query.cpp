#include "common/fleet_query.hpp"

#include "wm/commands/arg_helpers.hpp"

namespace wm::commands {

cli::Arg selector_arg() { return kSelector.arg().long_name("selector").value_name("SELECTOR"); }

cli::Arg measure_arg() {
    return kMeasure.arg().long_name("measure").value_name("MEASURE").possible_values(
        {"received", "sent", "discarded", "errors", "buffer_events", "buffer_bytes", "utilization"});
}

void check_selector(const std::optional<std::string>& selector) {
    if (selector) parse_selector_option(*selector);
}

}  // namespace wm::commands
