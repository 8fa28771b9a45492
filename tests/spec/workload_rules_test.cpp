// The rules of a Workload document, group by group, with the findings in the
// order the rules make them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rule_test_support.hpp"

namespace wm::spec {
namespace {

using Lines = std::vector<std::string>;

constexpr std::string_view kBase =
    "connector = \"eu-1.prod/observability\"\nagentKind = \"vector\"\nversion = \"0.41.1\"\n";

struct Case {
    std::string name;   // the Workload's name
    std::string extra;  // more keys of [spec]
    Lines want;
};

// The base keys are replaced where `extra` sets them again.
std::string spec_of(const std::string& extra) {
    std::string spec;
    for (std::string_view key : {"connector", "agentKind", "version"}) {
        std::string line_start = std::string(key) + " = ";
        if (extra.find(line_start) == 0 || extra.find("\n" + line_start) != std::string::npos) continue;
        std::size_t at = kBase.find(line_start);
        spec += std::string(kBase.substr(at, kBase.find('\n', at) + 1 - at));
    }
    return spec + extra;
}

void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rule_testing::expect_findings(SpecKind::Workload, c.name, {{spec_of(c.extra), c.want}});
    }
}

TEST(WorkloadRules, ValidWorkloadHasNoFindings) {
    run({{"vector-aggregator",
          "image = \"vector\"\nreplicas = 100\nlabels = { team = \"obs\" }\n"
          "podAnnotations = { \"monitoring/owner\" = \"obs\" }\n"
          "ports = [{ name = \"logs\", port = 9000, protocol = \"TCP\", routes = [{ host = \"logs.prod.\" }, "
          "{ name = \"other\", host = \"\" }] }, { name = \"metrics\", port = 9090, protocol = \"UDP\" }]\n"
          "topologySpread = [{ topologyKey = \"topology.kubernetes.io/zone\", maxSkew = 10, "
          "whenUnsatisfiable = \"DoNotSchedule\" }]\n"
          "env = [{ name = \"_X1\", value = \"\" }, { name = \"LOG_LEVEL\", valueFrom = { configMapKeyRef = "
          "{ name = \"app-config.\", key = \"log.level\" } } }]\n"
          "podMonitor = { port = \"metrics\", path = \"/metrics\", interval = \"1m30s\", scrapeTimeout = \"500ms\" }\n"
          "resources = { requests = { cpu = \"500m\", memory = \"256Mi\" }, limits = { cpu = \"2\", "
          "ephemeral-storage = \"1e3\" } }\n"
          "persistence = { size = \"10Gi\", storageClass = \"fast-ssd\" }\n"
          "volumes = [{ name = \"cache\", mountPath = \"/opt/data\", emptyDir = { sizeLimit = \"1Gi\", "
          "medium = \"Memory\" } }]\n"
          "tolerations = [{ key = \"k\", value = \"v\" }, { operator = \"Exists\", effect = \"NoExecute\" }]\n"
          "priorityClassName = \"high\"\n",
          {}}});
}

TEST(WorkloadRules, NameConnectorKindVersionImageReplicas) {
    const std::string name_finding = "workload.name|metadata.name|a Workload's name is a DNS label of at most 52 characters";
    auto connector = [](std::string_view c) {
        return "workload.connector|spec.connector|connector \"" + std::string(c) + "\" is not <cluster>/<namespace>";
    };
    const std::string image_finding = "workload.image|spec.image|image is a repository without tag or digest";
    run({
        {std::string(52, 'a'), "", {}},
        {std::string(53, 'a'), "", {name_finding}},
        {"Vector", "", {name_finding}},
        {"-edge", "", {name_finding}},
        {"edge-", "", {name_finding}},
        {"w", "connector = \"prod/\"", {}},
        {"w", "connector = \"/vector\"", {}},
        {"w", "connector = \"eu-1.prod\"", {connector("eu-1.prod")}},
        {"w", "connector = \"EU/observability\"", {connector("EU/observability")}},
        {"w", "connector = \"eu/obs/extra\"", {connector("eu/obs/extra")}},
        {"w", "connector = \"eu/-obs\"", {connector("eu/-obs")}},
        {"w", "connector = \"eu/" + std::string(64, 'n') + "\"", {connector("eu/" + std::string(64, 'n'))}},
        {"w", "agentKind = \"telegraf\"", {"workload.agent_kind|spec.agentKind|Workloads run Vector"}},
        {"w", "version = \"v0.41\"", {}},
        {"w", "version = \"0.41.1 \"", {"workload.version|spec.version|version \"0.41.1 \" is not a Vector version"}},
        {"w", "version = \"0.41.1\\u00a0\"",
         {"workload.version|spec.version|version \"0.41.1\\u{a0}\" is not a Vector version"}},
        {"w", "version = \"latest\"", {"workload.version|spec.version|version \"latest\" is not a Vector version"}},
        {"w", "image = \"timberio/vector\"", {}},
        {"w", "image = \"vector:0.41\"", {image_finding}},
        {"w", "image = \"reg:5000/vector\"", {image_finding}},
        {"w", "image = \"vector@sha256:ab\"", {image_finding}},
        {"w", "image = \"\"", {image_finding}},
        {"w", "image = \"my vector\"", {image_finding}},
        {"w", "replicas = 101", {"workload.replicas|spec.replicas|replicas is at most 100"}},
    });
}

TEST(WorkloadRules, LabelsAndAnnotations) {
    run({
        {"w", "labels = { \"k8s.cluster\" = \"a\" }",
         {"workload.labels|spec.labels|label \"k8s.cluster\": k8s.* labels come from the connector"}},
        // The first pass reports every k8s.* key before the second reports invalid ones.
        {"w", "labels = { \"k8s.X\" = \"a\", \"k8s.y\" = \"b\", zone = \"a\\tb\" }",
         {"workload.labels|spec.labels|label \"k8s.X\": k8s.* labels come from the connector",
          "workload.labels|spec.labels|label \"k8s.y\": k8s.* labels come from the connector",
          "workload.labels|spec.labels|invalid label \"k8s.X\"", "workload.labels|spec.labels|invalid label \"zone\""}},
        {"w", "podAnnotations = { \"Monitoring/owner\" = \"x\", \"openshift.io/required-scc\" = \"x\", "
              "\"wendlemarch.io/x\" = \"bad value\\u0000 is not tested\" }",
         {"workload.pod_annotations|spec.podAnnotations|annotation \"Monitoring/owner\" is not a key like "
          "example.com/name",
          "workload.pod_annotations|spec.podAnnotations|annotation \"openshift.io/required-scc\" is the connector's or "
          "changes the pods' security profile",
          "workload.pod_annotations|spec.podAnnotations|annotation \"wendlemarch.io/x\" is the connector's or changes "
          "the pods' security profile"}},
    });
}

TEST(WorkloadRules, PortsAndRoutes) {
    auto port_name = [](std::string_view n) {
        return "workload.port|spec.ports|port name \"" + std::string(n) +
               "\" must be a unique DNS label of at most 15 characters";
    };
    auto route_name = [](std::string_view n) {
        return "workload.route|spec.ports|route name \"" + std::string(n) +
               "\" must be a unique DNS label of at most 63 characters";
    };
    auto protocol = [](std::string_view p) {
        return "workload.port|spec.ports|protocol \"" + std::string(p) + "\": TCP, or UDP without routes";
    };
    const std::string long_name(60, 'a');
    run({
        {"w", "ports = [{ name = \"logs\", port = 1 }, { name = \"logs\", port = 2 }]", {port_name("logs")}},
        {"w", "ports = [{ name = \"a23456789012345\", port = 1 }, { name = \"a234567890123456\", port = 2 }]",
         {port_name("a234567890123456")}},
        {"w", "ports = [{ name = \"logs\", port = 8686 }, { name = \"zero\", port = 0 }]",
         {"workload.port|spec.ports|port 8686 is not available (8686 is the Vector API's)",
          "workload.port|spec.ports|port 0 is not available (8686 is the Vector API's)"}},
        {"w", "ports = [{ name = \"a\", port = 1, protocol = \"udp\" }]", {protocol("udp")}},
        {"w", "ports = [{ name = \"a\", port = 1, protocol = \"SCTP\" }]", {protocol("SCTP")}},
        {"w", "ports = [{ name = \"a\", port = 1, protocol = \"UDP\", routes = [{}] }]", {protocol("UDP")}},
        // Derived route names repeat across routes and ports.
        {"agg", "ports = [{ name = \"logs\", port = 1, routes = [{}, {}] }]", {route_name("agg-logs")}},
        {"agg", "ports = [{ name = \"a\", port = 1, routes = [{ name = \"x\" }] }, "
                "{ name = \"b\", port = 2, routes = [{ name = \"x\" }, { name = \"agg-a\" }] }]",
         {route_name("x")}},
        {"agg", "ports = [{ name = \"logs\", port = 1, routes = [{ name = \"Web\" }, { name = \"Web\" }] }]",
         {route_name("Web"), route_name("Web")}},
        // A derived name too long for a label is reported unless the Workload's name already was.
        {std::string(52, 'a'), "ports = [{ name = \"port-of-logs\", port = 1, routes = [{}] }]",
         {route_name(std::string(52, 'a') + "-port-of-logs")}},
        {long_name, "ports = [{ name = \"logs\", port = 1, routes = [{}] }]",
         {"workload.name|metadata.name|a Workload's name is a DNS label of at most 52 characters"}},
        {long_name, "ports = [{ name = \"logs\", port = 1, routes = [{}, {}] }]",
         {"workload.name|metadata.name|a Workload's name is a DNS label of at most 52 characters",
          route_name(long_name + "-logs")}},
        {"w", "ports = [{ name = \"a\", port = 1, routes = [{ host = \"Logs.prod\" }, { name = \"r\", host = \"-x\" }] }]",
         {"workload.route|spec.ports|route host \"Logs.prod\" is not a DNS name",
          "workload.route|spec.ports|route host \"-x\" is not a DNS name"}},
    });
}

TEST(WorkloadRules, SpreadTolerationsPriorityClass) {
    auto spread = [](std::string_view key) {
        return "workload.topology_spread|spec.topologySpread|topologySpread \"" + std::string(key) +
               "\": a label key, maxSkew 1 to 10, whenUnsatisfiable ScheduleAnyway or DoNotSchedule";
    };
    const std::string toleration =
        "workload.toleration|spec.tolerations|a toleration's operator is Equal or Exists, its effect NoSchedule, "
        "PreferNoSchedule or NoExecute";
    run({
        {"w", "topologySpread = [{ topologyKey = \"zone\", maxSkew = 0 }, { topologyKey = \"zone\", maxSkew = 11 }, "
              "{ topologyKey = \"zone\", whenUnsatisfiable = \"doNotSchedule\" }, { topologyKey = \"Zone\" }, "
              "{ topologyKey = \"zone\", maxSkew = 1, whenUnsatisfiable = \"ScheduleAnyway\" }]",
         {spread("zone"), spread("zone"), spread("zone"), spread("Zone")}},
        {"w", "tolerations = [{ operator = \"In\" }, { effect = \"NoEvict\" }, { operator = \"Equal\", "
              "effect = \"PreferNoSchedule\" }]",
         {toleration, toleration}},
        {"w", "priorityClassName = \"" + std::string(254, 'a') + "\"",
         {"workload.priority_class|spec.priorityClassName|priorityClassName is a DNS name"}},
    });
}

TEST(WorkloadRules, Environment) {
    auto not_unique = [](std::string_view n) {
        return "workload.env|spec.env|env name \"" + std::string(n) + "\" must be a unique identifier";
    };
    auto reserved = [](std::string_view n) {
        return "workload.env|spec.env|env name \"" + std::string(n) +
               "\": VECTOR_*, WENDLEMARCH_* and LD_* are reserved";
    };
    auto problem = [](std::string_view n, std::string_view p) {
        return "workload.env|spec.env|env \"" + std::string(n) + "\": " + std::string(p);
    };
    const std::string exactly_one =
        "valueFrom names exactly one of configMapKeyRef, secretKeyRef, fieldRef, resourceFieldRef";
    auto resource = [](std::string_view r) {
        return "resourceFieldRef \"" + std::string(r) +
               "\": limits or requests of cpu, memory, ephemeral-storage, a quantity as divisor";
    };
    run({
        // Step 2 still runs for a bad name.
        {"w", "env = [{ name = \"1X\" }, { name = \"MY-VAR\", value = \"\" }, { name = \"\\u00c4RGER\", value = \"\" }, "
              "{ name = \"\", value = \"\" }]",
         {not_unique("1X"), problem("1X", "names value or valueFrom"), not_unique("MY-VAR"), not_unique("\u00c4RGER"),
          not_unique("")}},
        {"w", "env = [{ name = \"LEVEL\", value = \"a\" }, { name = \"LEVEL\", value = \"b\" }]", {not_unique("LEVEL")}},
        {"w", "env = [{ name = \"VECTOR_LOG\", value = \"\" }, { name = \"WENDLEMARCH_TOKEN\", value = \"\" }, "
              "{ name = \"LD_PRELOAD\", value = \"\" }, { name = \"VECTOR\", value = \"\" }, { name = \"LD\", value = \"\" }, "
              "{ name = \"vector_log\", value = \"\" }]",
         {reserved("VECTOR_LOG"), reserved("WENDLEMARCH_TOKEN"), reserved("LD_PRELOAD")}},
        {"w", "env = [{ name = \"VECTOR_X\", value = \"\" }, { name = \"VECTOR_X\", value = \"\" }]",
         {reserved("VECTOR_X"), not_unique("VECTOR_X")}},
        {"w", "env = [{ name = \"A\", value = \"x\", valueFrom = { fieldRef = { fieldPath = \"metadata.name\" } } }, "
              "{ name = \"B\", valueFrom = {} }, "
              "{ name = \"C\", valueFrom = { configMapKeyRef = { name = \"a\", key = \"b\" }, fieldRef = { fieldPath = "
              "\"metadata.name\" } } }]",
         {problem("A", "names value or valueFrom, not both"), problem("B", exactly_one), problem("C", exactly_one)}},
        {"w", "env = [{ name = \"A\", valueFrom = { configMapKeyRef = { name = \"app-config\", key = \"..\" } } }, "
              "{ name = \"B\", valueFrom = { secretKeyRef = { name = \"app\", key = \"a/b\" } } }, "
              "{ name = \"C\", valueFrom = { secretKeyRef = { name = \"app\", key = \"\" } } }, "
              "{ name = \"D\", valueFrom = { secretKeyRef = { name = \"app\", key = \"" + std::string(254, 'k') + "\" } } }, "
              "{ name = \"E\", valueFrom = { configMapKeyRef = { name = \"App\", key = \"k\" } } }]",
         {problem("A", "\"app-config\"/\"..\" is not an object name and key"),
          problem("B", "\"app\"/\"a/b\" is not an object name and key"),
          problem("C", "\"app\"/\"\" is not an object name and key"),
          problem("D", "\"app\"/\"" + std::string(254, 'k') + "\" is not an object name and key"),
          problem("E", "\"App\"/\"k\" is not an object name and key")}},
        {"w", "env = [{ name = \"A\", valueFrom = { fieldRef = { fieldPath = \"metadata.labels['app']\" } } }, "
              "{ name = \"B\", valueFrom = { fieldRef = { fieldPath = \"status.podIP\" } } }, "
              "{ name = \"C\", valueFrom = { fieldRef = { fieldPath = \"metadata.labels\" } } }, "
              "{ name = \"D\", valueFrom = { fieldRef = { fieldPath = \"spec.containers\" } } }]",
         {problem("C", "fieldRef \"metadata.labels\" is not a pod field of the downward API"),
          problem("D", "fieldRef \"spec.containers\" is not a pod field of the downward API")}},
        {"w", "env = [{ name = \"A\", valueFrom = { resourceFieldRef = { resource = \"limits.memory\", divisor = \"1Mi\" } } }, "
              "{ name = \"B\", valueFrom = { resourceFieldRef = { resource = \"limits.memory\" } } }, "
              "{ name = \"C\", valueFrom = { resourceFieldRef = { resource = \"limits.memory\", divisor = \"1MB\" } } }, "
              "{ name = \"D\", valueFrom = { resourceFieldRef = { resource = \"limits.memory\", divisor = \"-1\" } } }, "
              "{ name = \"E\", valueFrom = { resourceFieldRef = { resource = \"memory\" } } }]",
         {problem("C", resource("limits.memory")), problem("D", resource("limits.memory")),
          problem("E", resource("memory"))}},
    });
}

TEST(WorkloadRules, PodMonitorResourcesPersistence) {
    auto duration = [](std::string_view key, std::string_view value) {
        return "workload.pod_monitor|spec.podMonitor." + std::string(key) + "|podMonitor " + std::string(key) + " \"" +
               std::string(value) + "\" is not a duration like 30s or 1m";
    };
    const std::string path_finding = "workload.pod_monitor|spec.podMonitor.path|podMonitor path is an absolute URL path";
    std::vector<Case> cases = {
        // A port refused by its own rule is not a port the monitor can use.
        {"w", "ports = [{ name = \"Metrics\", port = 9090 }]\npodMonitor = { port = \"Metrics\" }",
         {"workload.port|spec.ports|port name \"Metrics\" must be a unique DNS label of at most 15 characters",
          "workload.pod_monitor|spec.podMonitor.port|podMonitor port \"Metrics\" is not one of the Workload's ports"}},
        {"w", "podMonitor = { port = \"m\", path = \"/a b\", interval = \"30\", scrapeTimeout = \"1.5s\" }",
         {"workload.pod_monitor|spec.podMonitor.port|podMonitor port \"m\" is not one of the Workload's ports",
          path_finding, duration("interval", "30"), duration("scrapeTimeout", "1.5s")}},
        {"w", "ports = [{ name = \"m\", port = 1 }]\npodMonitor = { port = \"m\", path = \"metrics\" }", {path_finding}},
        {"w", "ports = [{ name = \"m\", port = 1 }]\npodMonitor = { port = \"m\", path = \"\" }", {path_finding}},
        {"w", "resources = { requests = { memory = \"256MB\", cpu = \"-1\" }, limits = { cpu = \"m\", gpu = \"1\" } }",
         {"workload.resources|spec.resources|cpu = \"-1\": cpu, memory or ephemeral-storage with a quantity",
          "workload.resources|spec.resources|memory = \"256MB\": cpu, memory or ephemeral-storage with a quantity",
          "workload.resources|spec.resources|cpu = \"m\": cpu, memory or ephemeral-storage with a quantity",
          "workload.resources|spec.resources|gpu = \"1\": cpu, memory or ephemeral-storage with a quantity"}},
        {"w", "persistence = { size = \"10GB\", storageClass = \"Fast\" }",
         {"workload.persistence|spec.persistence.size|size \"10GB\" is not a quantity",
          "workload.persistence|spec.persistence.storageClass|storageClass is a DNS name"}},
    };
    for (const char* good : {"30s", "1m30s", "500ms", "2h", "10m5s1ms"}) {
        cases.push_back({"w", "ports = [{ name = \"m\", port = 1 }]\npodMonitor = { port = \"m\", interval = \"" +
                                  std::string(good) + "\" }",
                         {}});
    }
    for (const char* bad : {"30S", "1d", "-5s", "", "5 s", "s", "5mss", "1h "}) {
        cases.push_back({"w", "ports = [{ name = \"m\", port = 1 }]\npodMonitor = { port = \"m\", interval = \"" +
                                  std::string(bad) + "\" }",
                         {duration("interval", bad)}});
    }
    run(cases);
}

TEST(WorkloadRules, Volumes) {
    auto volume = [](std::string_view message) { return "workload.volume|spec.volumes|" + std::string(message); };
    auto name_finding = [&](std::string_view n) {
        return volume("volume name \"" + std::string(n) + "\" is reserved, repeated or no DNS label");
    };
    auto mount = [&](std::string_view p) {
        return volume("mountPath \"" + std::string(p) +
                      "\" must be absolute and outside /etc/vector, /var/lib/vector, /var/run/secrets, /tmp");
    };
    const std::string projected_object_ok = "{ configMap = { name = \"app\", items = [{ key = \"a.yaml\", path = \"conf/app.yaml\" }] } }";
    std::vector<Case> cases = {
        {"w", "volumes = [{ name = \"data\", mountPath = \"/d\", secret = \"s\" }, "
              "{ name = \"tmp\", mountPath = \"/t\", secret = \"s\" }, "
              "{ name = \"identity\", mountPath = \"/i\", secret = \"s\" }, "
              "{ name = \"bootstrap\", mountPath = \"/b\", secret = \"s\" }, "
              "{ name = \"cache\", mountPath = \"/c\", secret = \"s\" }, "
              "{ name = \"cache\", mountPath = \"/c2\", secret = \"s\" }, "
              "{ name = \"Cache\", mountPath = \"/c3\", secret = \"s\" }]",
         {name_finding("data"), name_finding("tmp"), name_finding("identity"), name_finding("bootstrap"),
          name_finding("cache"), name_finding("Cache")}},
        // Both sources: the later steps still run for the volume.
        {"w", "volumes = [{ name = \"v\", mountPath = \"/v\", emptyDir = { medium = \"memory\" }, configMap = \"My-Config\" }]",
         {volume("volume \"v\" names exactly one of configMap, secret, persistentVolumeClaim, emptyDir, projected"),
          volume("volume \"v\": emptyDir medium is Memory or left out"),
          volume("volume \"v\": the object is a DNS name")}},
        {"w", "volumes = [{ name = \"v\", mountPath = \"/v\" }]",
         {volume("volume \"v\" names exactly one of configMap, secret, persistentVolumeClaim, emptyDir, projected")}},
        // Only the first empty-directory problem, and then no projection problem.
        {"w", "volumes = [{ name = \"v\", mountPath = \"/v\", emptyDir = { sizeLimit = \"1GB\", medium = \"disk\" }, "
              "projected = { sources = [] } }]",
         {volume("volume \"v\" names exactly one of configMap, secret, persistentVolumeClaim, emptyDir, projected"),
          volume("volume \"v\": emptyDir sizeLimit is not a quantity")}},
        {"w", "volumes = [{ name = \"v\", mountPath = \"/v\", projected = { sources = [] } }]",
         {volume("volume \"v\": projected has no sources")}},
        {"w", "volumes = [{ name = \"v\", mountPath = \"/v\", projected = { sources = [" + projected_object_ok +
                  ", { secret = { name = \"s\", items = [{ key = \"k\", path = \"k\" }] } }, "
                  "{ downwardAPI = { items = [{ path = \"labels\", fieldPath = \"metadata.labels\" }] } }] } }]",
         {}},
        // The first bad source ends the step.
        {"w", "volumes = [{ name = \"v\", mountPath = \"/v\", projected = { sources = [" + projected_object_ok +
                  ", { configMap = { name = \"app\", items = [{ key = \"k\", path = \"../x\" }] } }, {}] } }]",
         {volume("volume \"v\": projected \"app\": an object name, keys and relative paths without ..")}},
        {"w", "volumes = [{ name = \"v\", mountPath = \"/v\", projected = { sources = [{}] } }]",
         {volume("volume \"v\": a projected source names exactly one of configMap, secret, downwardAPI")}},
        {"w", "volumes = [{ name = \"v\", mountPath = \"/v\", projected = { sources = [{ secret = { name = \"S\" } }] } }]",
         {volume("volume \"v\": projected \"S\": an object name, keys and relative paths without ..")}},
        {"w", "volumes = [{ name = \"v\", mountPath = \"/v\", projected = { sources = [{ secret = { name = \"s\", "
              "items = [{ key = \"..\", path = \"x\" }] } }] } }]",
         {volume("volume \"v\": projected \"s\": an object name, keys and relative paths without ..")}},
        {"w", "volumes = [{ name = \"v\", mountPath = \"/v\", projected = { sources = [{ downwardAPI = { items = [] } }] } }, "
              "{ name = \"w\", mountPath = \"/w\", projected = { sources = [{ downwardAPI = { items = "
              "[{ path = \"n\", fieldPath = \"spec.nodeName\" }] } }] } }]",
         {volume("volume \"v\": projected downwardAPI: relative paths and metadata fields (name, namespace, uid, labels, "
                 "annotations)"),
          volume("volume \"w\": projected downwardAPI: relative paths and metadata fields (name, namespace, uid, labels, "
                 "annotations)")}},
        // Only the first bad object name is reported.
        {"w", "volumes = [{ name = \"v\", mountPath = \"/v\", secret = \"a_b\", persistentVolumeClaim = \"C\" }]",
         {volume("volume \"v\" names exactly one of configMap, secret, persistentVolumeClaim, emptyDir, projected"),
          volume("volume \"v\": the object is a DNS name")}},
    };
    for (const char* bad : {"/etc/vector", "/etc/vector/extra", "/tmp/x", "/data/../etc", "data", "", "/var/run/secrets"}) {
        cases.push_back({"w", "volumes = [{ name = \"v\", mountPath = \"" + std::string(bad) + "\", secret = \"s\" }]",
                         {mount(bad)}});
    }
    for (const char* good : {"/etc/vectors", "/tmp2", "/opt/data", "/"}) {
        cases.push_back({"w", "volumes = [{ name = \"v\", mountPath = \"" + std::string(good) + "\", secret = \"s\" }]", {}});
    }
    run(cases);
}

}  // namespace
}  // namespace wm::spec
