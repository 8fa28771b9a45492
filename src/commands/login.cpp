// `wendlectl login`: not part of this build yet.

#include "wm/commands/login.hpp"
#include "wm/core/error.hpp"

namespace wm::commands {

void run_login(const LoginArgs&, ProcessIo&, const api::EnvSettings&) {
    throw Error("login is not available in this build");
}

}  // namespace wm::commands
