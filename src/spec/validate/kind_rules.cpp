// Which rules each spec kind has: one row per kind, in SpecKind order.

#include "kind_rules.hpp"

#include <array>

namespace wm::spec {

namespace {

using namespace kind_rules;

struct Row {
    SpecKind kind;
    Rules rules;
};

// Secret and ApprovalPolicy have no rules beyond the shared ones.
constexpr Row kKindRules[] = {
    {SpecKind::Layer,
     rules<Layer, check_layer>},
    {SpecKind::Route,
     rules<Route, check_route>},
    {SpecKind::Secret,
     no_rules},
    {SpecKind::Test,
     rules<Test, check_test>},
    {SpecKind::TestModule,
     rules<TestModule, check_test_module>},
    {SpecKind::Monitor,
     rules<Monitor, check_monitor>},
    {SpecKind::Suite,
     rules<Suite, check_suite>},
    {SpecKind::Usage,
     rules<Usage, check_usage>},
    {SpecKind::Workload,
     named_rules<Workload, check_workload>},
    {SpecKind::RolloutPolicy,
     rules<RolloutPolicy, check_rollout_policy>},
    {SpecKind::ApprovalPolicy,
     no_rules},
    {SpecKind::Settings,
     rules<SettingsRecord, check_settings>},
    {SpecKind::Placement,
     rules<Placement, check_placement>},
    {SpecKind::Template,
     rules<Template, check_template>},
    {SpecKind::Targets,
     rules<Targets, check_targets>},
    {SpecKind::Pipeline,
     rules<Pipeline, check_pipeline>},
    {SpecKind::Attachment,
     rules<Attachment, check_attachment>},
    {SpecKind::Environment,
     rules<Environment, check_environment>},
    {SpecKind::Destination,
     rules<Destination, check_destination>},
    {SpecKind::DataStream,
     rules<DataStream, check_data_stream>},
    {SpecKind::Fabric,
     rules<Fabric, check_fabric>},
};

constexpr bool rows_in_kind_order() {
    if (std::size(kKindRules) != kSpecKinds.size()) return false;
    for (std::size_t i = 0; i < kSpecKinds.size(); ++i) {
        if (kKindRules[i].kind != kSpecKinds[i]) return false;
    }
    return true;
}
static_assert(rows_in_kind_order(), "one row per SpecKind, in SpecKind order");

}  // namespace

void run_kind_rules(std::string_view file, const SpecDocument& document, Findings& findings) {
    kKindRules[ordinal(document.kind)].rules(file, document, findings);
}

}  // namespace wm::spec
