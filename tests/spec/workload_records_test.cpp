// Workload records: the workload, its ports, scheduling and pod monitor, and
// its environment variables and volumes.

#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/workload_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

constexpr const char* kFullWorkload = R"toml(
connector = "prod-eu/observability"
agentKind = "vector"
version = "0.40.1"
image = "registry.example.com/vector:0.40.1"
replicas = 3
maxUnavailable = 1
priorityClassName = "high"
labels = { app = "vector" }
podAnnotations = { "example.com/scrape" = "true" }
nodeSelector = { pool = "infra" }
resources = { requests = { cpu = "500m" }, limits = { memory = "1Gi" } }
persistence = { size = "10Gi", storageClass = "ssd" }
podMonitor = { port = "metrics", path = "/metrics", interval = "30s", scrapeTimeout = "10s" }

[[ports]]
name = "http"
port = 8080
protocol = "TCP"
routes = [{ name = "ingest", host = "ingest.example.com" }, {}]

[[tolerations]]
key = "dedicated"
operator = "Equal"
value = "infra"
effect = "NoSchedule"

[[topologySpread]]
topologyKey = "topology.kubernetes.io/zone"
maxSkew = 2
whenUnsatisfiable = "DoNotSchedule"

[[env]]
name = "LEVEL"
value = "info"

[[env]]
name = "TOKEN"
[env.valueFrom]
configMapKeyRef = { name = "cfg", key = "token", optional = false }
secretKeyRef = { name = "sec", key = "token", optional = true }
fieldRef = { fieldPath = "metadata.name" }
resourceFieldRef = { resource = "limits.memory", divisor = "1Mi" }

[[volumes]]
name = "data"
mountPath = "/data"
readOnly = false
configMap = "cfg"
secret = "sec"
persistentVolumeClaim = "claim"
emptyDir = { sizeLimit = "1Gi", medium = "Memory" }

[[volumes.projected.sources]]
configMap = { name = "cfg", items = [{ key = "a", path = "a.txt" }], optional = true }
secret = { name = "sec" }
downwardAPI = { items = [{ path = "labels", fieldPath = "metadata.labels" }] }
)toml";

TEST(WorkloadRecord, ReadsEveryField) {
    auto w = read_toml<Workload>(kFullWorkload);
    EXPECT_EQ(w.connector, "prod-eu/observability");
    EXPECT_EQ(w.agent_kind, AgentKind::Vector);
    EXPECT_EQ(w.version, "0.40.1");
    EXPECT_EQ(w.image, "registry.example.com/vector:0.40.1");
    EXPECT_EQ(w.replicas, 3u);
    EXPECT_EQ(w.max_unavailable, 1u);
    EXPECT_EQ(w.priority_class_name, "high");
    EXPECT_EQ(w.pod_annotations.at("example.com/scrape"), "true");
    EXPECT_EQ(w.node_selector.at("pool"), "infra");
    EXPECT_EQ(w.resources, (WorkloadResources{{{"cpu", "500m"}}, {{"memory", "1Gi"}}}));
    EXPECT_EQ(w.persistence, (WorkloadPersistence{"10Gi", "ssd"}));
    EXPECT_EQ(w.pod_monitor, (WorkloadPodMonitor{"metrics", "/metrics", "30s", "10s"}));
    ASSERT_EQ(w.ports.size(), 1u);
    EXPECT_EQ(w.ports[0].port, 8080u);
    EXPECT_EQ(w.ports[0].routes, (std::vector<WorkloadRoute>{{"ingest", "ingest.example.com"}, {}}));
    EXPECT_EQ(w.tolerations, (std::vector<Toleration>{{"dedicated", "Equal", "infra", "NoSchedule"}}));
    EXPECT_EQ(w.topology_spread,
              (std::vector<WorkloadSpread>{{"topology.kubernetes.io/zone", 2, "DoNotSchedule"}}));

    ASSERT_EQ(w.env.size(), 2u);
    EXPECT_EQ(w.env[0].value, "info");
    ASSERT_TRUE(w.env[1].value_from);
    const WorkloadEnvSource& from = *w.env[1].value_from;
    EXPECT_EQ(from.config_map_key_ref, (WorkloadKeyRef{"cfg", "token", false}));
    EXPECT_EQ(from.secret_key_ref, (WorkloadKeyRef{"sec", "token", true}));
    EXPECT_EQ(from.field_ref, WorkloadFieldRef{"metadata.name"});
    EXPECT_EQ(from.resource_field_ref, (WorkloadResourceFieldRef{"limits.memory", "1Mi"}));

    ASSERT_EQ(w.volumes.size(), 1u);
    const WorkloadVolume& v = w.volumes[0];
    EXPECT_FALSE(v.read_only);
    EXPECT_EQ(v.config_map, "cfg");
    EXPECT_EQ(v.secret, "sec");
    EXPECT_EQ(v.persistent_volume_claim, "claim");
    EXPECT_EQ(v.empty_dir, (WorkloadEmptyDir{"1Gi", "Memory"}));
    ASSERT_TRUE(v.projected);
    ASSERT_EQ(v.projected->sources.size(), 1u);
    const WorkloadProjection& p = v.projected->sources[0];
    EXPECT_EQ(p.config_map, (WorkloadProjectedObject{"cfg", {{"a", "a.txt"}}, true}));
    EXPECT_EQ(p.secret, (WorkloadProjectedObject{"sec", {}, std::nullopt}));
    EXPECT_EQ(p.downward_api, (WorkloadDownwardApi{{{"labels", "metadata.labels"}}}));

    expect_round_trip(w);
}

TEST(WorkloadRecord, SmallestWorkloadTakesTheDefaults) {
    auto w = read_json<Workload>(R"({"connector":"c","agentKind":"vector","version":"1"})");
    EXPECT_EQ(w.replicas, 1u);
    EXPECT_TRUE(w.labels.empty() && w.pod_annotations.empty() && w.node_selector.empty());
    EXPECT_TRUE(w.ports.empty() && w.volumes.empty() && w.tolerations.empty() && w.topology_spread.empty() &&
                w.env.empty());
    EXPECT_FALSE(w.image || w.resources || w.persistence || w.max_unavailable || w.priority_class_name ||
                 w.pod_monitor);
    EXPECT_EQ(read_json<Workload>(R"(["c","vector","1"])"), w);
    // replicas is always written, so a written 0 and a written default stay apart.
    EXPECT_EQ(written(w), R"({"agentKind":"vector","connector":"c","replicas":1,"version":"1"})");
    EXPECT_EQ(read_json<Workload>(R"({"connector":"","agentKind":"vector","version":"","replicas":0})").replicas,
              0u);
    EXPECT_FALSE(read_json<Workload>(R"({"connector":"c","agentKind":"vector","version":"1","maxUnavailable":null,
                                        "podMonitor":null})")
                     .pod_monitor);

    EXPECT_EQ(read_json<WorkloadSpread>(R"({"topologyKey":"zone"})").max_skew, 1u);
    EXPECT_EQ(read_json<Toleration>("[]"), Toleration{});
    EXPECT_EQ(read_json<WorkloadRoute>(R"(["web"])"), (WorkloadRoute{"web", std::nullopt}));
    EXPECT_EQ(read_json<WorkloadResources>("[]"), WorkloadResources{});
}

TEST(WorkloadRecord, Failures) {
    const FailureCase cases[] = {
        {R"({"agentKind":"vector"})", "missing field `connector`"},
        {R"({"connector":"c"})", "missing field `agentKind`"},
        {R"({"connector":"c","agentKind":"vector"})", "missing field `version`"},
        {R"([])", "invalid length 0, expected struct Workload with 18 elements"},
        {R"(["c","vector"])", "invalid length 2, expected struct Workload with 18 elements"},
        {R"({"connector":"c","agentKind":"Vector","version":"1"})",
         "agentKind: unknown variant `Vector`, expected one of `telegraf`, `elastic-agent`, `wendlemarch-agent`, "
         "`vector`, `logstash`, `alloy`, `otelcol`"},
        {R"({"connector":"c","agentKind":7,"version":"1"})",
         "agentKind: invalid type: integer `7`, expected string or map"},
        {R"({"connector":"c","agentKind":"vector","version":"1","replicas":4294967296})",
         "replicas: invalid value: integer `4294967296`, expected u32"},
        {R"({"connector":"c","agentKind":"vector","version":"1","replicas":-1})",
         "replicas: invalid value: integer `-1`, expected u32"},
        {R"({"connector":"c","agentKind":"vector","version":"1","replicas":"3"})",
         R"(replicas: invalid type: string "3", expected u32)"},
        {R"({"connector":"c","agentKind":"vector","version":"1","replicas":null})",
         "replicas: invalid type: null, expected u32"},
        {R"({"connector":"c","agentKind":"vector","version":"1","ports":[{"name":"a","port":1},{"name":"b","port":65536}]})",
         "ports[1].port: invalid value: integer `65536`, expected u16"},
        {R"({"connector":"c","agentKind":"vector","version":"1","ports":[{"name":"a"}]})",
         "ports[0]: missing field `port`"},
        {R"({"connector":"c","agentKind":"vector","version":"1","ports":[{"name":"a","port":1,"routes":[{"host":1}]}]})",
         "ports[0].routes[0].host: invalid type: integer `1`, expected a string"},
        {R"({"connector":"c","agentKind":"vector","version":"1","labels":{"app":1}})",
         "labels.app: invalid type: integer `1`, expected a string"},
        {R"({"connector":"c","agentKind":"vector","version":"1","podMonitor":{}})", "podMonitor: missing field `port`"},
        {R"({"connector":"c","agentKind":"vector","version":"1","persistence":{}})",
         "persistence: missing field `size`"},
        {R"({"connector":"c","agentKind":"vector","version":"1","resources":{"cpu":"1"}})",
         "resources.cpu: unknown field `cpu`, expected `requests` or `limits`"},
        {R"({"connector":"c","agentKind":"vector","version":"1","topologySpread":[{"maxSkew":1.0,"topologyKey":"z"}]})",
         "topologySpread[0].maxSkew: invalid type: floating point `1.0`, expected u32"},
        {R"({"connector":"c","agentKind":"vector","version":"1","Replicas":1})",
         "Replicas: unknown field `Replicas`, expected one of `connector`, `agentKind`, `version`, `image`, "
         "`replicas`, `labels`, `podAnnotations`, `ports`, `resources`, `persistence`, `volumes`, "
         "`maxUnavailable`, `nodeSelector`, `tolerations`, `priorityClassName`, `topologySpread`, `env`, "
         "`podMonitor`"},
        {R"({"connector":"c","agentKind":"vector","version":"1","env":[{"name":"A","valueFrom":{"secretKeyRef":{"name":"s","key":"k"},"fieldRef":{"fieldPath":"p","x":1}}}]})",
         "env[0].valueFrom.fieldRef.x: unknown field `x`, expected `fieldPath`"},
    };
    expect_failures<Workload>(cases);
}

TEST(WorkloadVolumeRecord, DefaultsAndCombinations) {
    auto v = read_json<WorkloadVolume>(R"({"name":"d","mountPath":"/d"})");
    EXPECT_TRUE(v.read_only);
    EXPECT_FALSE(v.config_map || v.secret || v.persistent_volume_claim || v.empty_dir || v.projected);
    EXPECT_EQ(read_json<WorkloadVolume>(R"(["d","/d"])"), v);
    EXPECT_EQ(written(v), R"({"mountPath":"/d","name":"d","readOnly":true})");
    // Several sources at once are the validator's business.
    auto both = read_json<WorkloadVolume>(R"({"name":"d","mountPath":"/d","configMap":"c","emptyDir":{}})");
    EXPECT_EQ(both.empty_dir, WorkloadEmptyDir{});
    EXPECT_EQ(read_json<WorkloadProjected>(R"({"sources":[]})"), WorkloadProjected{});
    EXPECT_EQ(read_json<WorkloadEnvSource>("[]"), WorkloadEnvSource{});
    EXPECT_TRUE(read_json<WorkloadProjectedObject>(R"({"name":"n"})").items.empty());
    EXPECT_FALSE(read_json<WorkloadKeyRef>(R"({"name":"n","key":"k","optional":null})").optional_);
    EXPECT_EQ(read_json<WorkloadEnv>(R"({"name":"A","value":"v","valueFrom":{}})").value, "v");
}

TEST(WorkloadVolumeRecord, Failures) {
    const FailureCase volume_cases[] = {
        {R"(["d"])", "invalid length 1, expected struct WorkloadVolume with 8 elements"},
        {R"({"name":"d","mountPath":"/d","readOnly":null})", "readOnly: invalid type: null, expected a boolean"},
        {R"({"name":"d","mountPath":"/d","readOnly":"yes"})",
         R"(readOnly: invalid type: string "yes", expected a boolean)"},
        {R"({"name":"d","mountPath":"/d","emptyDir":{"sizeLimit":1}})",
         "emptyDir.sizeLimit: invalid type: integer `1`, expected a string"},
        {R"({"name":"d","mountPath":"/d","projected":{}})", "projected: missing field `sources`"},
        {R"({"name":"d","mountPath":"/d","projected":[]})",
         "projected: invalid length 0, expected struct WorkloadProjected with 1 element"},
        {R"({"name":"d","mountPath":"/d","projected":{"sources":[{"downwardApi":{}}]}})",
         "projected.sources[0].downwardApi: unknown field `downwardApi`, expected one of `configMap`, `secret`, "
         "`downwardAPI`"},
        {R"({"name":"d","mountPath":"/d","projected":{"sources":[{"downwardAPI":{}}]}})",
         "projected.sources[0].downwardAPI: missing field `items`"},
        {R"({"name":"d","mountPath":"/d","projected":{"sources":[{"configMap":{"name":"c","items":[{"key":"a","path":"a"},{"path":"b"}]}}]}})",
         "projected.sources[0].configMap.items[1]: missing field `key`"},
        {R"({"name":"d","mountPath":"/d","projected":{"sources":[{"downwardAPI":{"items":[{"fieldPath":"f"}]}}]}})",
         "projected.sources[0].downwardAPI.items[0]: missing field `path`"},
        {R"({"name":"d","mountPath":"/d","bogus":1})",
         "bogus: unknown field `bogus`, expected one of `name`, `mountPath`, `readOnly`, `configMap`, `secret`, "
         "`persistentVolumeClaim`, `emptyDir`, `projected`"},
    };
    expect_failures<WorkloadVolume>(volume_cases);

    const FailureCase env_cases[] = {
        {R"({"value":"v"})", "missing field `name`"},
        {R"({"name":"A","valueFrom":[null,null,null,null,null]})", "valueFrom: invalid length 5, expected fewer elements in array"},
        {R"({"name":"A","valueFrom":{"configMapKeyRef":{}}})", "valueFrom.configMapKeyRef: missing field `name`"},
        {R"({"name":"A","valueFrom":{"configMapKeyRef":{"name":"c"}}})",
         "valueFrom.configMapKeyRef: missing field `key`"},
        {R"({"name":"A","valueFrom":{"resourceFieldRef":{"resource":"r","divisor":1}}})",
         "valueFrom.resourceFieldRef.divisor: invalid type: integer `1`, expected a string"},
        {R"({"name":"A","valueFrom":{"resourceFieldRef":{}}})", "valueFrom.resourceFieldRef: missing field `resource`"},
    };
    expect_failures<WorkloadEnv>(env_cases);
    EXPECT_EQ(read_failure<WorkloadKeyPath>(R"(["k"])"),
              "invalid length 1, expected struct WorkloadKeyPath with 2 elements");
}

}  // namespace
}  // namespace wm::spec
