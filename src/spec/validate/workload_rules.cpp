// The rules of a Workload: Vector run in a Kubernetes cluster by a connector.
// Groups in order: name, connector, agent kind, version, image, replicas,
// labels, pod annotations, ports and routes, topology spread, environment,
// pod monitor, resources, persistence, volumes, tolerations, priority class.

#include "workload_rules.hpp"

#include <set>
#include <string>

#include "wm/core/quoted.hpp"
#include "wm/core/selector.hpp"
#include "wm/core/names.hpp"
#include "wm/core/unicode.hpp"
#include "wm/spec/diagnostic.hpp"
#include "wm/spec/kubernetes_checks.hpp"
#include "wm/spec/text_checks.hpp"

namespace wm::spec {

namespace {

using NameSet = std::set<std::string, std::less<>>;

constexpr std::size_t kMaxNameBytes = 52;
constexpr std::size_t kMaxPortNameBytes = 15;
constexpr std::size_t kMaxRouteNameBytes = 63;
constexpr std::uint32_t kMaxReplicas = 100;
constexpr std::uint16_t kVectorApiPort = 8686;

// "<cluster>/<namespace>": a DNS name, then a namespace of at most 63 bytes
// of a-z, 0-9 and "-" not beginning or ending with "-"; either may be empty.
bool is_connector(std::string_view connector) {
    std::size_t slash = connector.find('/');
    if (slash == std::string_view::npos) return false;
    std::string_view ns = connector.substr(slash + 1);
    return is_dns_name(connector.substr(0, slash)) && (ns.empty() || is_dns_label(ns, 63));
}

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> allowed) {
    for (std::string_view a : allowed) {
        if (text == a) return true;
    }
    return false;
}

void check_identity(std::string_view file, std::string_view name, const Workload& w, Findings& findings) {
    if (!is_dns_label(name, kMaxNameBytes)) {
        add_finding(findings, file, "workload.name", "a Workload's name is a DNS label of at most 52 characters",
                    "metadata.name");
    }
    if (!is_connector(w.connector)) {
        add_finding(findings, file, "workload.connector",
                    "connector " + quoted(w.connector) + " is not <cluster>/<namespace>", "spec.connector");
    }
    if (w.agent_kind != AgentKind::Vector) {
        add_finding(findings, file, "workload.agent_kind", "Workloads run Vector", "spec.agentKind");
    }
    if (!parse_loose_version(w.version) || unicode::has_white_space(w.version)) {
        add_finding(findings, file, "workload.version", "version " + quoted(w.version) + " is not a Vector version",
                    "spec.version");
    }
    if (w.image && (w.image->empty() || w.image->find_first_of(" :@") != std::string::npos)) {
        add_finding(findings, file, "workload.image", "image is a repository without tag or digest", "spec.image");
    }
    if (w.replicas > kMaxReplicas) {
        add_finding(findings, file, "workload.replicas", "replicas is at most 100", "spec.replicas");
    }
}

void check_labels_and_annotations(std::string_view file, const Workload& w, Findings& findings) {
    for (const auto& [key, value] : w.labels) {
        if (key.starts_with("k8s.")) {
            add_finding(findings, file, "workload.labels",
                        "label " + quoted(key) + ": k8s.* labels come from the connector", "spec.labels");
        }
    }
    for (const auto& [key, value] : w.labels) {
        if (!check_label_key(key) || !is_valid_label_value(value)) {
            add_finding(findings, file, "workload.labels", "invalid label " + quoted(key), "spec.labels");
        }
    }
    for (const auto& [key, value] : w.pod_annotations) {
        if (!check_label_key(key)) {
            add_finding(findings, file, "workload.pod_annotations",
                        "annotation " + quoted(key) + " is not a key like example.com/name", "spec.podAnnotations");
        } else if (is_reserved_pod_annotation(key)) {
            add_finding(findings, file, "workload.pod_annotations",
                        "annotation " + quoted(key) + " is the connector's or changes the pods' security profile",
                        "spec.podAnnotations");
        }
    }
}

// Route names span every port: a given name must be a DNS label; a derived
// one ("<workload>-<port>") is only held to uniqueness when the Workload's
// own name is already reported.
void check_ports(std::string_view file, std::string_view name, const Workload& w, NameSet& port_names,
                 Findings& findings) {
    NameSet route_names;
    bool name_reported = !is_dns_label(name, kMaxNameBytes);
    for (const WorkloadPort& port : w.ports) {
        if (!is_dns_label(port.name, kMaxPortNameBytes) || !port_names.insert(port.name).second) {
            add_finding(findings, file, "workload.port",
                        "port name " + quoted(port.name) + " must be a unique DNS label of at most 15 characters",
                        "spec.ports");
        }
        if (port.port == 0 || port.port == kVectorApiPort) {
            add_finding(findings, file, "workload.port",
                        "port " + std::to_string(port.port) + " is not available (8686 is the Vector API's)",
                        "spec.ports");
        }
        if (port.protocol && (!is_one_of(*port.protocol, {"TCP", "UDP"}) ||
                              (*port.protocol == "UDP" && !port.routes.empty()))) {
            add_finding(findings, file, "workload.port",
                        "protocol " + quoted(*port.protocol) + ": TCP, or UDP without routes", "spec.ports");
        }
        for (const WorkloadRoute& route : port.routes) {
            std::string route_name = route.name ? *route.name : std::string(name) + "-" + port.name;
            bool comparable = is_dns_label(route_name, kMaxRouteNameBytes) || (!route.name && name_reported);
            if (!comparable || !route_names.insert(route_name).second) {
                add_finding(findings, file, "workload.route",
                            "route name " + wm::quoted(route_name) + " must be a unique DNS label of at most 63 characters",
                            "spec.ports");
            }
            if (route.host && !is_dns_name(*route.host)) {
                add_finding(findings, file, "workload.route", "route host " + quoted(*route.host) + " is not a DNS name",
                            "spec.ports");
            }
        }
    }
}

void check_topology_spread(std::string_view file, const Workload& w, Findings& findings) {
    for (const WorkloadSpread& spread : w.topology_spread) {
        bool ok = check_label_key(spread.topology_key) && spread.max_skew >= 1 && spread.max_skew <= 10 &&
                  (!spread.when_unsatisfiable ||
                   is_one_of(*spread.when_unsatisfiable, {"ScheduleAnyway", "DoNotSchedule"}));
        if (!ok) {
            add_finding(findings, file, "workload.topology_spread",
                        "topologySpread " + quoted(spread.topology_key) +
                            ": a label key, maxSkew 1 to 10, whenUnsatisfiable ScheduleAnyway or DoNotSchedule",
                        "spec.topologySpread");
        }
    }
}

void check_scheduling(std::string_view file, const Workload& w, Findings& findings) {
    for (const Toleration& toleration : w.tolerations) {
        bool ok = (!toleration.operator_ || is_one_of(*toleration.operator_, {"Equal", "Exists"})) &&
                  (!toleration.effect || is_one_of(*toleration.effect, {"NoSchedule", "PreferNoSchedule", "NoExecute"}));
        if (!ok) {
            add_finding(findings, file, "workload.toleration",
                        "a toleration's operator is Equal or Exists, its effect NoSchedule, PreferNoSchedule or "
                        "NoExecute",
                        "spec.tolerations");
        }
    }
    if (w.priority_class_name && !is_dns_name(*w.priority_class_name)) {
        add_finding(findings, file, "workload.priority_class", "priorityClassName is a DNS name",
                    "spec.priorityClassName");
    }
}

}  // namespace

void check_workload(std::string_view file, std::string_view name, const Workload& workload, Findings& findings) {
    NameSet port_names;
    check_identity(file, name, workload, findings);
    check_labels_and_annotations(file, workload, findings);
    check_ports(file, name, workload, port_names, findings);
    check_topology_spread(file, workload, findings);
    workload_rules::check_env(file, workload.env, findings);
    workload_rules::check_storage_and_monitoring(file, workload, port_names, findings);
    check_scheduling(file, workload, findings);
}

}  // namespace wm::spec
