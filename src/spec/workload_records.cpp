#include "wm/spec/workload_records.hpp"

#include "wm/spec/reader.hpp"

namespace wm::spec {

const RecordDef<WorkloadRoute>& WorkloadRoute::schema() {
    static const RecordDef<WorkloadRoute> def{
        "WorkloadRoute",
        {
            optional("name", &WorkloadRoute::name),
            optional("host", &WorkloadRoute::host),
        },
    };
    return def;
}

const RecordDef<WorkloadPort>& WorkloadPort::schema() {
    static const RecordDef<WorkloadPort> def{
        "WorkloadPort",
        {
            required("name", &WorkloadPort::name),
            required("port", &WorkloadPort::port),
            optional("protocol", &WorkloadPort::protocol),
            defaulted("routes", &WorkloadPort::routes),
        },
    };
    return def;
}

const RecordDef<Toleration>& Toleration::schema() {
    static const RecordDef<Toleration> def{
        "Toleration",
        {
            optional("key", &Toleration::key),
            optional("operator", &Toleration::operator_),
            optional("value", &Toleration::value),
            optional("effect", &Toleration::effect),
        },
    };
    return def;
}

const RecordDef<WorkloadSpread>& WorkloadSpread::schema() {
    static const RecordDef<WorkloadSpread> def{
        "WorkloadSpread",
        {
            required("topologyKey", &WorkloadSpread::topology_key),
            defaulted("maxSkew", &WorkloadSpread::max_skew, std::uint32_t{1}).always_written(),
            optional("whenUnsatisfiable", &WorkloadSpread::when_unsatisfiable),
        },
    };
    return def;
}

const RecordDef<WorkloadPodMonitor>& WorkloadPodMonitor::schema() {
    static const RecordDef<WorkloadPodMonitor> def{
        "WorkloadPodMonitor",
        {
            required("port", &WorkloadPodMonitor::port),
            optional("path", &WorkloadPodMonitor::path),
            optional("interval", &WorkloadPodMonitor::interval),
            optional("scrapeTimeout", &WorkloadPodMonitor::scrape_timeout),
        },
    };
    return def;
}

const RecordDef<WorkloadResources>& WorkloadResources::schema() {
    static const RecordDef<WorkloadResources> def{
        "WorkloadResources",
        {
            defaulted("requests", &WorkloadResources::requests),
            defaulted("limits", &WorkloadResources::limits),
        },
    };
    return def;
}

const RecordDef<WorkloadPersistence>& WorkloadPersistence::schema() {
    static const RecordDef<WorkloadPersistence> def{
        "WorkloadPersistence",
        {
            required("size", &WorkloadPersistence::size),
            optional("storageClass", &WorkloadPersistence::storage_class),
        },
    };
    return def;
}

const RecordDef<Workload>& Workload::schema() {
    static const RecordDef<Workload> def{
        "Workload",
        {
            required("connector", &Workload::connector),
            required("agentKind", &Workload::agent_kind),
            required("version", &Workload::version),
            optional("image", &Workload::image),
            defaulted("replicas", &Workload::replicas, std::uint32_t{1}).always_written(),
            defaulted("labels", &Workload::labels),
            defaulted("podAnnotations", &Workload::pod_annotations),
            defaulted("ports", &Workload::ports),
            optional("resources", &Workload::resources),
            optional("persistence", &Workload::persistence),
            defaulted("volumes", &Workload::volumes),
            optional("maxUnavailable", &Workload::max_unavailable),
            defaulted("nodeSelector", &Workload::node_selector),
            defaulted("tolerations", &Workload::tolerations),
            optional("priorityClassName", &Workload::priority_class_name),
            defaulted("topologySpread", &Workload::topology_spread),
            defaulted("env", &Workload::env),
            optional("podMonitor", &Workload::pod_monitor),
        },
    };
    return def;
}

}  // namespace wm::spec
