#pragma once
// Long-running server operations and the agents of one host.

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "wm/api/request.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/json_fwd.hpp"
#include "wm/core/kinds.hpp"

namespace wm::api {

// What an operation wait needs from the command that runs it.
struct OperationWait {
    ApiClient& client;
    // Writes one progress line (without its line break) to standard error.
    std::function<void(std::string_view)> eprintln;
    std::chrono::nanoseconds poll_interval = std::chrono::seconds(2);
    Interrupt& interrupt = process_interrupt();
};

// Follows the operation that `answer` started (its "id") until its "state" is
// "succeeded" or "failed", polling /api/v1/operations/{id}, and returns the
// final record; a failed operation is returned, not thrown. Prints a progress
// line ("merge running: 50%") whenever it changes. Errors: "no operation id
// in {compact answer}" (also for an empty id), a failed poll, a poll answer
// that is not JSON, "interrupted" on Ctrl-C.
Json wait_for_operation(const OperationWait& wait, const Json& answer);

// The progress line of an operation record: "{kind} {state}" or
// "{kind} {state}: {percent}%".
std::string operation_progress_line(const Json& record);

// The one agent of `host` (of `kind`, when given), from /api/v1/hosts/{host}.
// Errors: "host {} has no agents", "host {} has no {} agent",
// "host {} has several {} agents", and the usage error (exit code 2)
// "host {} has several agents; give --kind".
Json resolve_host_agent(ApiClient& client, std::string_view host, std::optional<AgentKind> kind,
                        Interrupt& interrupt = process_interrupt());

}  // namespace wm::api
