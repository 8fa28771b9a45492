#include "wm/spec/fabric_records.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {

// Each field carries its reading rule and when the writer leaves it out: an
// optional field when unset, a defaulted one when it holds its default.

const RecordDef<StageResources>& StageResources::schema() {
    static const RecordDef<StageResources> def{
        "StageResources",
        {
            defaulted("replicas", &StageResources::replicas, kDefaultStageReplicas).always_written(),
            optional("cpuRequest", &StageResources::cpu_request),
            optional("memoryRequest", &StageResources::memory_request),
            optional("memoryLimit", &StageResources::memory_limit),
        },
    };
    return def;
}

const RecordDef<FabricStage>& FabricStage::schema() {
    static const RecordDef<FabricStage> def{
        "FabricStage",
        {
            optional("label", &FabricStage::label),
            defaulted("agentKind", &FabricStage::agent_kind, AgentKind::Vector),
            defaulted("version", &FabricStage::version, std::string(kDefaultStageVersion)),
            defaulted("connectors", &FabricStage::connectors),
            optional("connectorSelector", &FabricStage::connector_selector),
            optional("hostSelector", &FabricStage::host_selector),
            optional("baseDomain", &FabricStage::base_domain),
            optional("portRange", &FabricStage::port_range),
            defaulted("entryWhen", &FabricStage::entry_when),
            optional("forwardTo", &FabricStage::forward_to),
            defaulted("isolateBy", &FabricStage::isolate_by),
            defaulted("sheddableGroups", &FabricStage::sheddable_groups),
            defaulted("replicasByGroup", &FabricStage::replicas_by_group),
            defaulted("priorityClasses", &FabricStage::priority_classes),
            defaulted("nodeSelector", &FabricStage::node_selector),
            defaulted("resources", &FabricStage::resources).always_written(),
        },
    };
    return def;
}

Expected<StageResources> StageResources::deserialize(const Json& value) {
    return read_value<StageResources>(value);
}
Expected<FabricStage> FabricStage::deserialize(const Json& value) { return read_value<FabricStage>(value); }

}  // namespace wm::spec
