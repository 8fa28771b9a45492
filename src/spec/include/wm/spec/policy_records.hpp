#pragma once
// The records of RolloutPolicy, ApprovalPolicy and Placement documents: which
// agents a rollout concerns and the stages it passes, the approval rules of
// changes, and the hosts a placement picks.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wm/core/kinds.hpp"
#include "wm/core/selector.hpp"
#include "wm/spec/record_fwd.hpp"

namespace wm::spec {

struct AppliesTo {
    std::vector<AgentKind> agent_kinds;

    static const RecordDef<AppliesTo>& schema();
    bool operator==(const AppliesTo&) const = default;
};

// A time window in which a stage may proceed; every text as written.
struct Window {
    std::vector<std::string> days;
    std::string from;
    std::string to;
    std::string time_zone;

    static const RecordDef<Window>& schema();
    bool operator==(const Window&) const = default;
};

struct Stage {
    std::string name;
    LabelSelector selector;
    std::optional<std::string> bake_time;  // a duration text
    std::vector<Window> windows;
    bool approval = false;

    static const RecordDef<Stage>& schema();
    bool operator==(const Stage&) const = default;
};

// Health limits of a rollout, each a ratio; an absent one sets no limit.
struct Guardrails {
    std::optional<double> min_in_sync_ratio;
    std::optional<double> max_health_regression;
    std::optional<double> max_not_reporting;

    static const RecordDef<Guardrails>& schema();
    bool operator==(const Guardrails&) const = default;
};

struct RolloutPolicy {
    AppliesTo applies_to;
    std::vector<Stage> stages;
    Guardrails guardrails;

    static const RecordDef<RolloutPolicy>& schema();
    bool operator==(const RolloutPolicy&) const = default;
};

struct ApprovalPolicy {
    LabelSelector any_host;
    bool require_external_ref = false;
    std::optional<std::string> external_ref_pattern;

    static const RecordDef<ApprovalPolicy>& schema();
    bool operator==(const ApprovalPolicy&) const = default;
};

struct Placement {
    LabelSelector among;
    std::uint32_t count = 0;
    std::optional<std::string> spread;  // a label key
    std::map<std::string, std::string> label;
    std::optional<std::string> grace;  // a duration text

    static const RecordDef<Placement>& schema();
    bool operator==(const Placement&) const = default;
};

}  // namespace wm::spec
