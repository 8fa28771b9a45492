#pragma once
// Sending with retries: the one place where a request leaves the program.
// GET and keyed POST requests are repeated after a failed attempt or a 503
// (at most 3 attempts); every request is repeated after a 429 (at most 5).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "wm/api/request.hpp"
#include "wm/core/interrupt.hpp"

namespace wm::api {

// Returns the last answer whatever its status, or throws the wm::Error of the
// last attempt that got no answer. Pauses go through `interrupt`; a Ctrl-C
// during a pause throws interrupted_error() (http_client.hpp). While a Watch
// of `interrupt` is held, each attempt carries it (ApiRequest::interrupt), so
// a Ctrl-C also stops a request in flight, which is then not repeated.
ApiResponse send_with_retry(ApiClient& client, ApiRequest request, Interrupt& interrupt = process_interrupt());

// Whether a failed or 503 attempt of this request may be repeated; POSTs to
// the agent listener and to the token endpoints may not.
bool is_retryable(const ApiRequest& request);

// The pause before repeating a 503 or 429 answer: its "retry-after" seconds
// (an optional "+" and digits), at most 10; 1 second when absent or unreadable.
std::chrono::seconds retry_after_time(const ApiResponse& response);

// A random version-4 UUID in its 36-character lower-case form.
std::string new_idempotency_key();

}  // namespace wm::api
