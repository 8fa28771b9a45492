#pragma once
// Strict RFC 4648 base64 (standard alphabet, "=" padding required, unused low
// bits of the last symbol zero). Errors read "{reason} at {position}" with the
// reason "invalid length", "invalid symbol", "non-zero trailing bits" or
// "invalid padding length" and the zero-based byte position of the fault.

#include <string>
#include <string_view>

#include "wm/core/result.hpp"

namespace wm::spec {

Result<std::string> decode_base64_strict(std::string_view text);

// Standard alphabet with padding.
std::string encode_base64(std::string_view bytes);

}  // namespace wm::spec
