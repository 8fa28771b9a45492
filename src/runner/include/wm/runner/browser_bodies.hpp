#pragma once
// JSON bodies of browser tests, built in memory for the caller to write: the
// typed values of an imported recording (the "typed_values" member of the
// import report). Object keys are in byte order.

#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/runner/recording_import.hpp"

namespace wm::runner {

// An array of { "length", "line", "selector" } objects, in list order.
Json serialize_typed_values(const std::vector<TypedValue>& values);

}  // namespace wm::runner
