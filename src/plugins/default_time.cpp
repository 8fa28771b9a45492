#include "wm/plugins/clock_time.hpp"

#include <string>

namespace wm::plugins {

Expected<ClockTime> parse_default_time(std::string_view text) {
    auto parsed = parse_rfc3339(text);
    if (!parsed) return PluginError::invalid_request("default_time " + std::string(text) + ": " + parsed.error());
    return *parsed;
}

}  // namespace wm::plugins
