#pragma once
// Tests of the texts a target set's Infoblox query is written with.

#include <string_view>

namespace wm::spec {

// The name of an Infoblox extensible attribute: 1 to 128 bytes, no control
// character (U+0000..U+001F, U+007F..U+009F) and none of "=", "~", ",", "&".
bool is_extattr_name(std::string_view text);

// "a.b.c.d/n": a dotted quad (at most 15 bytes, four numbers 0 to 255 without
// leading zeros) and, after the first "/", a prefix length 0 to 32 (digits,
// an optional leading "+", leading zeros allowed). Host bits are not tested.
bool is_ipv4_cidr(std::string_view text);

}  // namespace wm::spec
