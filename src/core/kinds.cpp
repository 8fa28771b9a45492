#include "wm/core/kinds.hpp"

#include <ostream>

namespace wm {

namespace {

constexpr std::array<std::string_view, kAgentKinds.size()> kAgentKindNames = {
    "telegraf", "elastic-agent", "wendlemarch-agent", "vector", "logstash", "alloy", "otelcol",
};

constexpr std::array<std::string_view, kSpecKinds.size()> kSpecKindNames = {
    "Layer",         "Route",          "Secret",   "Test",      "TestModule", "Monitor",
    "Suite",         "Usage",          "Workload", "RolloutPolicy", "ApprovalPolicy",
    "Settings",      "Placement",      "Template", "Targets",   "Pipeline",   "Attachment",
    "Environment",   "Destination",    "DataStream", "Fabric",
};

}  // namespace

std::string_view agent_kind_name(AgentKind kind) { return kAgentKindNames.at(ordinal(kind)); }

Result<AgentKind> agent_kind_from_name(std::string_view name) {
    for (AgentKind kind : kAgentKinds) {
        if (agent_kind_name(kind) == name) return kind;
    }
    return fail("unknown AgentKind " + std::string(name));
}

std::string_view spec_kind_name(SpecKind kind) { return kSpecKindNames.at(ordinal(kind)); }

Result<SpecKind> spec_kind_from_name(std::string_view name) {
    for (SpecKind kind : kSpecKinds) {
        if (spec_kind_name(kind) == name) return kind;
    }
    return fail("unknown SpecKind " + std::string(name));
}

std::string default_vector_config_text() { return "VECTOR_CONFIG=/etc/vector/wendlemarch.toml\n"; }

std::ostream& operator<<(std::ostream& out, AgentKind kind) { return out << agent_kind_name(kind); }
std::ostream& operator<<(std::ostream& out, SpecKind kind) { return out << spec_kind_name(kind); }

}  // namespace wm
