#pragma once
// The writers of `agent enroll` for the pipeline agents: each turns the
// enrollment reply into the files its agent reads on this host (or, with
// --out, into that one file) and prints the report once everything is
// written. A writer stops at its first failure; files written before it
// stay.

#include <string>
#include <string_view>
#include <vector>

#include "wm/commands/agent.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::output {
struct OutputContext;
}

namespace wm::commands::enroll {

// The bootstrap, the client identity, VECTOR_CONFIG in /etc/default/vector
// and the service's systemd drop-in.
void write_vector_enrollment(const output::OutputContext& ctx, const EnrollArgs& args, const Json& reply,
                             std::string_view host);
// The settings block in logstash.yml, the environment block in the service's
// environment file, the client identity and the CA.
void write_logstash_enrollment(const output::OutputContext& ctx, const EnrollArgs& args, const Json& reply,
                               std::string_view host);
// The bootstrap, the client identity, CONFIG_FILE and CUSTOM_ARGS in the
// service's defaults file and the systemd drop-in.
void write_alloy_enrollment(const output::OutputContext& ctx, const EnrollArgs& args, const Json& reply,
                            std::string_view host);
// The supervisor configuration.
void write_otelcol_enrollment(const output::OutputContext& ctx, const EnrollArgs& args, const Json& reply,
                              std::string_view host);

// The reply's `flags` when it is an array of strings, else none; each flag
// must be `--name` or `--name=value` that the service's argument line
// passes on unchanged, else "the enrollment response has a flag that cannot
// be passed safely: {quoted flag}".
std::vector<std::string> alloy_service_flags(const Json& reply);

// The old defaults file without its CONFIG_FILE and CUSTOM_ARGS lines, then
// those two settings for the bootstrap and the flags.
std::string alloy_defaults_text(std::string_view old, const std::vector<std::string>& flags);

}  // namespace wm::commands::enroll
