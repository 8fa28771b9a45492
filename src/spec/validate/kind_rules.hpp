#pragma once
// The rules of each spec kind. validate_spec_document runs the rules every
// document shares, then the row of the kind table (kind_rules.cpp) for the
// document's kind. A kind's rules live in their own file in this folder
// (layer_rules.cpp, suite_rules.cpp, ...), read the kind's record and append
// their findings with add_finding (wm/spec/diagnostic.hpp), in their own order,
// never stopping early. To give a kind its rules: define the entry point
// declared below in the kind's file, and name it in the kind's row:
//
//     {SpecKind::Suite,
//      rules<Suite, check_suite>},

#include <string_view>
#include <variant>
#include <vector>

#include "wm/core/diagnostic.hpp"
#include "wm/spec/document.hpp"

namespace wm::spec {

using Findings = std::vector<Diagnostic>;

// --- entry points of the kinds' rules -------------------------------------------

// Layer and Route.
void check_layer(std::string_view file, const Layer& layer, Findings& findings);
void check_route(std::string_view file, const Route& route, Findings& findings);

// Settings, RolloutPolicy and Placement.
void check_settings(std::string_view file, const SettingsRecord& settings, Findings& findings);
void check_rollout_policy(std::string_view file, const RolloutPolicy& policy, Findings& findings);
void check_placement(std::string_view file, const Placement& placement, Findings& findings);

// Usage.
void check_usage(std::string_view file, const Usage& usage, Findings& findings);

// Pipeline, Attachment and Environment.
void check_pipeline(std::string_view file, const Pipeline& pipeline, Findings& findings);
void check_attachment(std::string_view file, const Attachment& attachment, Findings& findings);
void check_environment(std::string_view file, const Environment& environment, Findings& findings);

// Test.
void check_test(std::string_view file, const Test& test, Findings& findings);

// TestModule, Monitor and Suite.
void check_test_module(std::string_view file, const TestModule& module, Findings& findings);
void check_monitor(std::string_view file, const Monitor& monitor, Findings& findings);
void check_suite(std::string_view file, const Suite& suite, Findings& findings);

// Workload (it also reads the document's name), Targets.
void check_workload(std::string_view file, std::string_view name, const Workload& workload, Findings& findings);
void check_targets(std::string_view file, const Targets& targets, Findings& findings);

// Destination, DataStream and Fabric.
void check_destination(std::string_view file, const Destination& destination, Findings& findings);
void check_data_stream(std::string_view file, const DataStream& stream, Findings& findings);
void check_fabric(std::string_view file, const Fabric& fabric, Findings& findings);

// Template.
void check_template(std::string_view file, const Template& tmpl, Findings& findings);

// --- the kind table ---------------------------------------------------------------

namespace kind_rules {

using Rules = void (*)(std::string_view file, const SpecDocument& document, Findings& findings);

// A kind's rules over its record.
template <class Record, void (*Check)(std::string_view, const Record&, Findings&)>
void rules(std::string_view file, const SpecDocument& document, Findings& findings) {
    if (const auto* record = std::get_if<Record>(&document.body)) Check(file, *record, findings);
}

// A kind's rules over the document's name and its record.
template <class Record, void (*Check)(std::string_view, std::string_view, const Record&, Findings&)>
void named_rules(std::string_view file, const SpecDocument& document, Findings& findings) {
    if (const auto* record = std::get_if<Record>(&document.body)) {
        Check(file, document.metadata.name, *record, findings);
    }
}

// A kind with no rules beyond the shared ones.
inline void no_rules(std::string_view, const SpecDocument&, Findings&) {}

}  // namespace kind_rules

// Runs the rules of the document's kind.
void run_kind_rules(std::string_view file, const SpecDocument& document, Findings& findings);

}  // namespace wm::spec
