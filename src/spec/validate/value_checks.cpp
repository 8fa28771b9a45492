#include "wm/spec/value_checks.hpp"

#include <algorithm>

namespace wm::spec {

bool is_cookie_value(std::string_view text) {
    constexpr std::size_t kMaxCookieValueBytes = 4096;
    if (text.size() > kMaxCookieValueBytes) return false;
    return std::all_of(text.begin(), text.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return c == 0x21 || (c >= 0x23 && c <= 0x2B) || (c >= 0x2D && c <= 0x3A) || (c >= 0x3C && c <= 0x5B) ||
               (c >= 0x5D && c <= 0x7E);
    });
}

}  // namespace wm::spec
