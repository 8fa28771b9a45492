#pragma once
// What an instance key of an agent's configuration must look like: the shape
// check that Layer and Template instances share, and the source type under
// which each ingest profile is published (sources.<type>[.<name>]).

#include <optional>
#include <string>
#include <string_view>

#include "wm/core/kinds.hpp"
#include "wm/spec/pipeline_records.hpp"

namespace wm::spec {

// Nothing when `key` is an acceptable instance key for `kind`, otherwise the
// message of the finding, the key shown quoted:
//   alloy:  <namespace>.<type>.<label>, every piece but the label lower_snake,
//           the label [a-z_][a-z0-9_]* (a type may hold dots);
//   others: <section>.<plugin>[.<name>] with the kind's sections, or
//           settings.<part>[.<lower_snake>...] with the kind's settings part;
//           elastic-agent inputs are inputs.<id>, otelcol pipelines are
//           pipelines.<traces|metrics|logs|profiles>[.<name>].
// wendlemarch-agent has no sections, so every key of it is refused.
std::optional<std::string> check_instance_key(AgentKind kind, std::string_view key);

// "prometheus_remote_write", "opentelemetry", "http_server", "kafka",
// "logstash" or "syslog".
std::string_view profile_source_type(InputProfile profile);

}  // namespace wm::spec
