#pragma once
// The value type of the whole system: nlohmann::json with std::map objects
// (keys in ascending byte order) and separate signed, unsigned and float
// numbers. Include wm/core/json.hpp where values are built or read.

#include <nlohmann/json_fwd.hpp>

namespace wm {
using Json = nlohmann::json;
}
