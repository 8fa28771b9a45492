#pragma once
// Tests of the values that a Test's parameters may stand for in its browser
// settings. The locale test is is_bcp47_tag and the time-zone test
// is_iana_time_zone (text_checks.hpp).

#include <string_view>

namespace wm::spec {

// A cookie value: at most 4,096 bytes, each a cookie octet (0x21, 0x23..0x2B,
// 0x2D..0x3A, 0x3C..0x5B, 0x5D..0x7E): no blank, double quote, comma,
// semicolon, backslash, nor anything outside printable ASCII. Empty passes.
bool is_cookie_value(std::string_view text);

}  // namespace wm::spec
