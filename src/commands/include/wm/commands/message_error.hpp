#pragma once
// A command error made of one fixed message: "give --user or --team",
// "empty secret value". It is a plain error (exit code 1, "error: {message}"),
// never a usage error, and carries no cause and no server body.

#include <string_view>

#include "wm/core/error.hpp"

namespace wm::commands {

Error message_error(std::string_view message);

}  // namespace wm::commands
