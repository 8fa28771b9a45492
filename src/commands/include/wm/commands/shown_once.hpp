#pragma once
// A credential whose secret the server shows in one reply only, the reply
// to its creation. The secret goes alone on standard output, so that a
// script can capture it, and a notice naming the credential goes to
// standard error.

#include <string_view>

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"

namespace wm::commands {

// Writes the reply's `token` as one line on standard output, then `notice`
// on standard error. A `token` that is missing, not a string, empty, or
// holds a byte a terminal would not show as typed (controls, invalid
// UTF-8) is no secret a script can store: nothing goes to standard output,
// the notice is written and the command fails with "the reply holds no
// token; revoke {id} and create another". When writing the secret fails,
// the notice is still written, so the credential can be revoked, before the
// write error ends the command.
void print_secret_once(const output::OutputContext& out, const Json& reply, std::string_view notice);

}  // namespace wm::commands
