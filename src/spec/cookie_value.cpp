#include "wm/spec/cookie_value.hpp"

namespace wm::spec {

namespace {

// 0x21, 0x23-0x2B, 0x2D-0x3A, 0x3C-0x5B, 0x5D-0x7E.
constexpr bool is_cookie_octet(unsigned char c) {
    return c >= 0x21 && c <= 0x7E && c != '"' && c != ',' && c != ';' && c != '\\';
}

}  // namespace

bool is_cookie_value(std::string_view text) {
    if (text.size() > kMaxCookieValueBytes) return false;
    for (char c : text) {
        if (!is_cookie_octet(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace wm::spec
