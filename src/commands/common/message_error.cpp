#include "wm/commands/message_error.hpp"

#include <string>

namespace wm::commands {

Error message_error(std::string_view message) { return Error::plain(std::string(message)); }

}  // namespace wm::commands
