#pragma once
// ASCII case for the readers that fold it themselves (globs, URL hosts and
// schemes); every other character stays as it is.

namespace wm::detail {

constexpr char32_t ascii_lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

}  // namespace wm::detail
