#pragma once
// The text of an operating-system I/O error as the system prints it:
// "{description} (os error {n})", e.g. "No such file or directory (os error 2)".

#include <string>
#include <system_error>

#include "wm/core/error.hpp"

namespace wm {

std::string io_error_text(int errnum);
// For system and generic error codes the same form; other categories give
// their own message.
std::string io_error_text(const std::error_code& code);
// The text of the current errno.
std::string last_io_error_text();

// A plain error holding io_error_text(errnum), to be wrapped by its context.
Error io_error(int errnum);

}  // namespace wm
