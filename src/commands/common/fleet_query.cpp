#include "common/fleet_query.hpp"

#include "wm/commands/arg_helpers.hpp"

namespace wm::commands {

cli::Arg selector_arg() { return kSelector.arg().long_name("selector").value_name("SELECTOR"); }

void check_selector(const std::optional<std::string>& selector) {
    if (selector) parse_selector_option(*selector);
}

}  // namespace wm::commands
