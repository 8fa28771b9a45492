#include "wm/spec/policy_records.hpp"

#include "wm/spec/reader.hpp"

namespace wm::spec {

const RecordDef<AppliesTo>& AppliesTo::schema() {
    static const RecordDef<AppliesTo> def{"AppliesTo", {required("agentKinds", &AppliesTo::agent_kinds)}};
    return def;
}

const RecordDef<Window>& Window::schema() {
    static const RecordDef<Window> def{
        "Window",
        {
            required("days", &Window::days),
            required("from", &Window::from),
            required("to", &Window::to),
            required("timeZone", &Window::time_zone),
        },
    };
    return def;
}

const RecordDef<Stage>& Stage::schema() {
    static const RecordDef<Stage> def{
        "Stage",
        {
            required("name", &Stage::name),
            required("selector", &Stage::selector),
            optional("bakeTime", &Stage::bake_time),
            defaulted("windows", &Stage::windows),
            defaulted("approval", &Stage::approval, false),
        },
    };
    return def;
}

const RecordDef<Guardrails>& Guardrails::schema() {
    static const RecordDef<Guardrails> def{
        "Guardrails",
        {
            optional("minInSyncRatio", &Guardrails::min_in_sync_ratio),
            optional("maxHealthRegression", &Guardrails::max_health_regression),
            optional("maxNotReporting", &Guardrails::max_not_reporting),
        },
    };
    return def;
}

const RecordDef<RolloutPolicy>& RolloutPolicy::schema() {
    static const RecordDef<RolloutPolicy> def{
        "RolloutPolicy",
        {
            required("appliesTo", &RolloutPolicy::applies_to),
            required("stages", &RolloutPolicy::stages),
            defaulted("guardrails", &RolloutPolicy::guardrails).always_written(),
        },
    };
    return def;
}

const RecordDef<ApprovalPolicy>& ApprovalPolicy::schema() {
    static const RecordDef<ApprovalPolicy> def{
        "ApprovalPolicy",
        {
            required("anyHost", &ApprovalPolicy::any_host),
            defaulted("requireExternalRef", &ApprovalPolicy::require_external_ref, false),
            optional("externalRefPattern", &ApprovalPolicy::external_ref_pattern),
        },
    };
    return def;
}

const RecordDef<Placement>& Placement::schema() {
    static const RecordDef<Placement> def{
        "Placement",
        {
            required("among", &Placement::among),
            required("count", &Placement::count),
            optional("spread", &Placement::spread),
            required("label", &Placement::label),
            optional("grace", &Placement::grace),
        },
    };
    return def;
}

}  // namespace wm::spec
