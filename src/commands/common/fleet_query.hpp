#pragma once
// What the fleet commands share: the --selector option, checked here and sent
// to the server as typed, the --measure option of the pipeline views, and the
// query pairs of their requests.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wm/commands/args.hpp"

namespace wm::commands {

inline constexpr ArgKey<std::optional<std::string>> kSelector{"selector"};

// --selector SELECTOR (no help text; callers add theirs).
cli::Arg selector_arg();

inline constexpr ArgKey<std::string> kMeasure{"measure"};

// --measure MEASURE, one of the component measures of a pipeline (received,
// sent, discarded, errors, buffer_events, buffer_bytes, utilization); the
// caller adds the default.
cli::Arg measure_arg();

// Parses the selector's short text form to refuse a malformed one before
// anything is sent: "invalid selector: {message}" (usage error). The server
// gets the text exactly as typed.
void check_selector(const std::optional<std::string>& selector);

// Query pairs in request order; pairs without a value are left out.
using QueryPairs = std::vector<std::pair<std::string, std::optional<std::string>>>;

}  // namespace wm::commands
