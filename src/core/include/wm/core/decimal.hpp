#pragma once
// Reading the unsigned decimal numbers of system files and schedules.

#include <cstdint>
#include <optional>
#include <string_view>

namespace wm {

// At most one leading "+", then one or more ASCII digits, at most 2^32 - 1;
// nothing for anything else (a sign "-", other characters, an empty text).
std::optional<std::uint32_t> read_u32_decimal(std::string_view text);

}  // namespace wm
