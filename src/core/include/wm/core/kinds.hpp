#pragma once
// The two closed enumerations of the system: the agent kinds that hosts run
// and the kinds of spec objects. Each kind has exactly one name; parsing is an
// exact byte comparison (no trimming, case folding or aliases).

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "wm/core/result.hpp"

namespace wm {

enum class AgentKind { Telegraf, ElasticAgent, WendlemarchAgent, Vector, Logstash, Alloy, Otelcol };

inline constexpr std::array<AgentKind, 7> kAgentKinds = {
    AgentKind::Telegraf, AgentKind::ElasticAgent, AgentKind::WendlemarchAgent, AgentKind::Vector,
    AgentKind::Logstash, AgentKind::Alloy,        AgentKind::Otelcol,
};

enum class SpecKind {
    Layer,
    Route,
    Secret,
    Test,
    TestModule,
    Monitor,
    Suite,
    Usage,
    Workload,
    RolloutPolicy,
    ApprovalPolicy,
    Settings,
    Placement,
    Template,
    Targets,
    Pipeline,
    Attachment,
    Environment,
    Destination,
    DataStream,
    Fabric,
};

inline constexpr std::array<SpecKind, 21> kSpecKinds = {
    SpecKind::Layer,       SpecKind::Route,         SpecKind::Secret,         SpecKind::Test,
    SpecKind::TestModule,  SpecKind::Monitor,       SpecKind::Suite,          SpecKind::Usage,
    SpecKind::Workload,    SpecKind::RolloutPolicy, SpecKind::ApprovalPolicy, SpecKind::Settings,
    SpecKind::Placement,   SpecKind::Template,      SpecKind::Targets,        SpecKind::Pipeline,
    SpecKind::Attachment,  SpecKind::Environment,   SpecKind::Destination,    SpecKind::DataStream,
    SpecKind::Fabric,
};

// "telegraf", "elastic-agent", ... (lower case with hyphens).
std::string_view agent_kind_name(AgentKind kind);
// The kind named exactly `name`, else "unknown AgentKind {name}".
Result<AgentKind> agent_kind_from_name(std::string_view name);

// "Layer", "TestModule", ... (UpperCamelCase).
std::string_view spec_kind_name(SpecKind kind);
// The kind named exactly `name`, else "unknown SpecKind {name}".
Result<SpecKind> spec_kind_from_name(std::string_view name);

// Position in the order above.
inline constexpr std::size_t ordinal(AgentKind kind) { return static_cast<std::size_t>(kind); }
inline constexpr std::size_t ordinal(SpecKind kind) { return static_cast<std::size_t>(kind); }

// The line of the Vector defaults file that points the service at the managed
// configuration: "VECTOR_CONFIG=/etc/vector/wendlemarch.toml\n".
std::string default_vector_config_text();

// Writes the kind's name and nothing else.
std::ostream& operator<<(std::ostream& out, AgentKind kind);
std::ostream& operator<<(std::ostream& out, SpecKind kind);

}  // namespace wm
