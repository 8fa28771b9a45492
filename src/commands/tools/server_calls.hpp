#pragma once
// The API client and the Ctrl-C watch of a command's output context.

#include <string>

#include "wm/api/http_client.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/output/output_context.hpp"

namespace wm::commands::tools {

inline api::ApiClient& client_of(const output::OutputContext& ctx) {
    if (!ctx.api) throw Error(std::string(api::kNoServerMessage));
    return *ctx.api;
}

inline Interrupt& interrupt_of(const output::OutputContext& ctx) {
    return ctx.interrupt != nullptr ? *ctx.interrupt : process_interrupt();
}

}  // namespace wm::commands::tools
