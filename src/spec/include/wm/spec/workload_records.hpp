#pragma once
// The records of a Workload document: an agent run as a Kubernetes workload,
// with its ports and routes, resources, persistence, scheduling, pod monitor,
// environment variables and volumes. Keys carry the Kubernetes names; values
// are kept as written (quantities and durations stay texts).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wm/core/kinds.hpp"
#include "wm/spec/record_fwd.hpp"

namespace wm::spec {

// --- environment variables ---------------------------------------------------

// A key of a ConfigMap or of a Kubernetes Secret.
struct WorkloadKeyRef {
    std::string name;
    std::string key;
    std::optional<bool> optional_;  // key `optional`; absent differs from false

    static const RecordDef<WorkloadKeyRef>& schema();
    bool operator==(const WorkloadKeyRef&) const = default;
};

struct WorkloadFieldRef {
    std::string field_path;

    static const RecordDef<WorkloadFieldRef>& schema();
    bool operator==(const WorkloadFieldRef&) const = default;
};

struct WorkloadResourceFieldRef {
    std::string resource;
    std::optional<std::string> divisor;  // a quantity text

    static const RecordDef<WorkloadResourceFieldRef>& schema();
    bool operator==(const WorkloadResourceFieldRef&) const = default;
};

// Where a variable's value comes from; the readers accept any combination.
struct WorkloadEnvSource {
    std::optional<WorkloadKeyRef> config_map_key_ref;
    std::optional<WorkloadKeyRef> secret_key_ref;
    std::optional<WorkloadFieldRef> field_ref;
    std::optional<WorkloadResourceFieldRef> resource_field_ref;

    static const RecordDef<WorkloadEnvSource>& schema();
    bool operator==(const WorkloadEnvSource&) const = default;
};

struct WorkloadEnv {
    std::string name;
    std::optional<std::string> value;
    std::optional<WorkloadEnvSource> value_from;

    static const RecordDef<WorkloadEnv>& schema();
    bool operator==(const WorkloadEnv&) const = default;
};

// --- volumes -------------------------------------------------------------------

struct WorkloadKeyPath {
    std::string key;
    std::string path;

    static const RecordDef<WorkloadKeyPath>& schema();
    bool operator==(const WorkloadKeyPath&) const = default;
};

struct WorkloadFieldPath {
    std::string path;
    std::string field_path;

    static const RecordDef<WorkloadFieldPath>& schema();
    bool operator==(const WorkloadFieldPath&) const = default;
};

struct WorkloadProjectedObject {
    std::string name;
    std::vector<WorkloadKeyPath> items;
    std::optional<bool> optional_;  // key `optional`; absent differs from false

    static const RecordDef<WorkloadProjectedObject>& schema();
    bool operator==(const WorkloadProjectedObject&) const = default;
};

struct WorkloadDownwardApi {
    std::vector<WorkloadFieldPath> items;

    static const RecordDef<WorkloadDownwardApi>& schema();
    bool operator==(const WorkloadDownwardApi&) const = default;
};

struct WorkloadProjection {
    std::optional<WorkloadProjectedObject> config_map;
    std::optional<WorkloadProjectedObject> secret;
    std::optional<WorkloadDownwardApi> downward_api;  // key `downwardAPI`

    static const RecordDef<WorkloadProjection>& schema();
    bool operator==(const WorkloadProjection&) const = default;
};

struct WorkloadProjected {
    std::vector<WorkloadProjection> sources;

    static const RecordDef<WorkloadProjected>& schema();
    bool operator==(const WorkloadProjected&) const = default;
};

struct WorkloadEmptyDir {
    std::optional<std::string> size_limit;  // a quantity text
    std::optional<std::string> medium;

    static const RecordDef<WorkloadEmptyDir>& schema();
    bool operator==(const WorkloadEmptyDir&) const = default;
};

// A mounted volume; its five sources are separate optional fields.
struct WorkloadVolume {
    std::string name;
    std::string mount_path;
    bool read_only = true;
    std::optional<std::string> config_map;
    std::optional<std::string> secret;
    std::optional<std::string> persistent_volume_claim;
    std::optional<WorkloadEmptyDir> empty_dir;
    std::optional<WorkloadProjected> projected;

    static const RecordDef<WorkloadVolume>& schema();
    bool operator==(const WorkloadVolume&) const = default;
};

// --- the workload and its other parts -----------------------------------------

struct WorkloadRoute {
    std::optional<std::string> name;
    std::optional<std::string> host;

    static const RecordDef<WorkloadRoute>& schema();
    bool operator==(const WorkloadRoute&) const = default;
};

struct WorkloadPort {
    std::string name;
    std::uint16_t port = 0;
    std::optional<std::string> protocol;
    std::vector<WorkloadRoute> routes;

    static const RecordDef<WorkloadPort>& schema();
    bool operator==(const WorkloadPort&) const = default;
};

struct Toleration {
    std::optional<std::string> key;
    std::optional<std::string> operator_;  // key `operator`
    std::optional<std::string> value;
    std::optional<std::string> effect;

    static const RecordDef<Toleration>& schema();
    bool operator==(const Toleration&) const = default;
};

struct WorkloadSpread {
    std::string topology_key;
    std::uint32_t max_skew = 1;
    std::optional<std::string> when_unsatisfiable;

    static const RecordDef<WorkloadSpread>& schema();
    bool operator==(const WorkloadSpread&) const = default;
};

struct WorkloadPodMonitor {
    std::string port;  // the name of one of the workload's ports
    std::optional<std::string> path;
    std::optional<std::string> interval;        // a duration text
    std::optional<std::string> scrape_timeout;  // a duration text

    static const RecordDef<WorkloadPodMonitor>& schema();
    bool operator==(const WorkloadPodMonitor&) const = default;
};

struct WorkloadResources {
    std::map<std::string, std::string> requests;  // resource name to quantity text
    std::map<std::string, std::string> limits;

    static const RecordDef<WorkloadResources>& schema();
    bool operator==(const WorkloadResources&) const = default;
};

struct WorkloadPersistence {
    std::string size;  // a quantity text
    std::optional<std::string> storage_class;

    static const RecordDef<WorkloadPersistence>& schema();
    bool operator==(const WorkloadPersistence&) const = default;
};

struct Workload {
    std::string connector;
    AgentKind agent_kind = AgentKind::Telegraf;
    std::string version;
    std::optional<std::string> image;
    std::uint32_t replicas = 1;
    std::map<std::string, std::string> labels;
    std::map<std::string, std::string> pod_annotations;
    std::vector<WorkloadPort> ports;
    std::optional<WorkloadResources> resources;
    std::optional<WorkloadPersistence> persistence;
    std::vector<WorkloadVolume> volumes;
    std::optional<std::uint32_t> max_unavailable;
    std::map<std::string, std::string> node_selector;
    std::vector<Toleration> tolerations;
    std::optional<std::string> priority_class_name;
    std::vector<WorkloadSpread> topology_spread;
    std::vector<WorkloadEnv> env;
    std::optional<WorkloadPodMonitor> pod_monitor;

    static const RecordDef<Workload>& schema();
    bool operator==(const Workload&) const = default;
};

}  // namespace wm::spec
