#pragma once
// The instant a plug-in run shows on the module's wall clock (wm/core/
// clock_time.hpp), and the RFC 3339 texts of the requests' `default_time`.

#include <string_view>

#include "wm/core/clock_time.hpp"
#include "wm/plugins/plugin_error.hpp"

namespace wm::plugins {

using wm::clock_time_or_epoch;
using wm::ClockTime;
using wm::format_timestamp;
using wm::parse_rfc3339;
using wm::system_time_now;

// parse_rfc3339, failing with InvalidRequest "default_time {text}: {reason}".
Expected<ClockTime> parse_default_time(std::string_view text);

}  // namespace wm::plugins
