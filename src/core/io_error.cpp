#include "wm/core/io_error.hpp"

#include <cerrno>
#include <cstring>

namespace wm {

namespace {
// strerror_r comes in two flavours; these overloads take either result.
[[maybe_unused]] const char* description(int result, const char* buffer) { return result == 0 ? buffer : nullptr; }
[[maybe_unused]] const char* description(const char* result, const char*) { return result; }
}  // namespace

std::string io_error_text(int errnum) {
    char buffer[256] = {};
    const char* text = description(strerror_r(errnum, buffer, sizeof buffer), buffer);
    std::string out = text != nullptr && *text != '\0' ? text : "Unknown error " + std::to_string(errnum);
    return out + " (os error " + std::to_string(errnum) + ")";
}

std::string io_error_text(const std::error_code& code) {
    if (code.category() == std::system_category() || code.category() == std::generic_category()) {
        return io_error_text(code.value());
    }
    return code.message();
}

std::string last_io_error_text() { return io_error_text(errno); }

Error io_error(int errnum) { return Error::plain(io_error_text(errnum)); }

}  // namespace wm
