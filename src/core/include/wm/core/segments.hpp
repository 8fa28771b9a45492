#pragma once
// Cutting a text at every occurrence of one character.

#include <string_view>
#include <vector>

namespace wm {

// The pieces between the occurrences of `separator`, in order, empty pieces
// included: "a..b" gives "a", "" and "b"; a text without the separator gives
// itself, and the empty text one empty piece. The pieces view `text`.
std::vector<std::string_view> split_into_segments(std::string_view text, char separator);

}  // namespace wm
