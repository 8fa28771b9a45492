#pragma once
// Whether a text may stand as a cookie's value as a browser sends it back:
// at most 4,096 bytes, each a cookie octet (printable ASCII without blank,
// double quote, comma, semicolon and backslash). The empty text is accepted.
// The Test browser rules apply it to literal cookie values; the locale and
// time-zone values of a Test are tested by is_bcp47_tag and is_iana_time_zone
// (text_checks.hpp).

#include <cstddef>
#include <string_view>

namespace wm::spec {

inline constexpr std::size_t kMaxCookieValueBytes = 4'096;

bool is_cookie_value(std::string_view text);

}  // namespace wm::spec
